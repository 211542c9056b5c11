#pragma once

#include <cstddef>
#include <string_view>

// What the suite's text readers take for a blank: every byte outside the
// printable ASCII range '!' to '~' (spaces, control characters, bytes above
// 0x7E).
namespace bkit {

inline bool IsBlank(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x21 || u > 0x7E;
}

// The text without its leading / trailing blanks.
inline std::string_view TrimStart(std::string_view s)
{
    const char* p = s.data();
    const char* const end = p + s.size();
    while (p != end && IsBlank(*p))
        ++p;
    return std::string_view(p, static_cast<std::size_t>(end - p));
}

inline std::string_view TrimEnd(std::string_view s)
{
    const char* const begin = s.data();
    const char* end = begin + s.size();
    while (end != begin && IsBlank(end[-1]))
        --end;
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// The text without its blanks at both ends.
inline std::string_view Trim(std::string_view s)
{
    return TrimEnd(TrimStart(s));
}

// The text without spaces, tabs and line ends at both ends; other bytes, those
// of a UTF-8 text among them, are kept.
inline std::string_view TrimSpace(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace bkit
