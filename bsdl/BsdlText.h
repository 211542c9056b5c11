#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/Blanks.h"

// Small text helpers of the BSDL readers. BSDL words are case-blind, so every
// comparison here ignores the case of A to Z and changes no text.
namespace bsdl {

inline char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

inline std::string UpperCopy(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = UpperAscii(c);
    return out;
}

inline std::string LowerCopy(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Tab, line feed, carriage return and space.
inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A character of a VHDL identifier.
inline bool IsWordChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

// A VHDL identifier: a letter, then letters, digits and '_'.
inline bool IsIdentifier(std::string_view s)
{
    if (s.empty() || !IsLetter(s.front()))
        return false;
    for (char c : s)
        if (!IsWordChar(c))
            return false;
    return true;
}

// The first byte from p on, before end, that is one of the bytes of set (a
// few bytes other than NUL); end for none. Eight bytes are looked at a time,
// so that long runs of other text cost little.
template <std::size_t N>
inline const char* FindAnyOf(const char* p, const char* end, const char (&set)[N])
{
    static_assert(N >= 2, "the set holds a byte or more");
    static_assert(std::endian::native == std::endian::little, "the words are read little-endian");
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const auto firstHit = [&set](std::uint64_t word) {
        std::uint64_t hits = 0;
        for (std::size_t k = 0; k + 1 < N; ++k) {
            const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(set[k]));
            // The lowest byte of x that is zero gets 0x80, and no byte below
            // it does (a borrow only runs upwards from a zero byte).
            hits |= (x - kOnes) & ~x;
        }
        hits &= kHigh;
        return hits == 0 ? 8 : std::countr_zero(hits) >> 3;
    };
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (const int at = firstHit(word); at < 8)
            return p + at;
        p += 8;
    }
    if (p == end)
        return end;
    // The last few bytes, padded with NUL, which the set does not hold.
    std::uint64_t word = 0;
    std::memcpy(&word, p, static_cast<std::size_t>(end - p));
    const int at = firstHit(word);
    return at < end - p ? p + at : end;
}

inline std::string_view Trim(std::string_view s)
{
    return bkit::Trim(s);
}

// The text holds white space somewhere.
inline bool HasSpace(std::string_view s)
{
    return FindAnyOf(s.data(), s.data() + s.size(), " \t\n\r") != s.data() + s.size();
}

// A decimal number of digits only, at most nine of them (no cell, port or
// length of a real device comes near); false for anything else.
inline bool ParseCount(std::string_view s, long& value)
{
    if (s.empty() || s.size() > 9)
        return false;
    long v = 0;
    for (char c : s) {
        if (!IsDigit(c))
            return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

} // namespace bsdl
