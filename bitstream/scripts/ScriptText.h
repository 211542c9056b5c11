#pragma once

// Text helpers of the script reader and interpreter: the blanks they trim
// are the utility library's (every byte outside '!' to '~').

#include <string>
#include <string_view>

#include "base/BCString.h"
#include "base/Blanks.h"

namespace xfp {

inline std::string TrimLeft(std::string_view s)
{
    while (!s.empty() && bkit::IsBlank(s.front()))
        s.remove_prefix(1);
    return std::string(s);
}

inline std::string TrimRight(std::string_view s)
{
    while (!s.empty() && bkit::IsBlank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

inline std::string Trim(std::string_view s)
{
    return std::string(bkit::Trim(s));
}

inline bool Contains(std::string_view s, std::string_view part)
{
    return s.find(part) != std::string_view::npos;
}

// The text after the first c, or the whole text when there is none.
inline std::string AfterFirst(const std::string& s, char c)
{
    const std::size_t p = s.find(c);
    return p == std::string::npos ? s : s.substr(p + 1);
}

// The value of a hex digit of either case; 0 for any other character.
inline unsigned HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return 0;
}

// Decimal reading in the manner of the C library's atoi: leading blanks, a
// sign, the digits up to the first other character; 0 without digits. The
// value wraps in 32 bits instead of overflowing.
inline int DecimalValue(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    unsigned value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        value = value * 10u + static_cast<unsigned>(s[i] - '0');
    return static_cast<int>(negative ? 0u - value : value);
}

inline std::string AsString(const BCString& s)
{
    return std::string(s.c_str(), static_cast<std::size_t>(s.GetLength()));
}

} // namespace xfp
