#pragma once

#include <cstddef>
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

inline std::string_view Trim(std::string_view s)
{
    return bkit::Trim(s);
}

// The text holds white space somewhere.
inline bool HasSpace(std::string_view s)
{
    for (char c : s)
        if (IsSpace(c))
            return true;
    return false;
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
