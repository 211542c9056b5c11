#pragma once

// Text helpers of the vector script processor: the script's blanks are the
// bytes outside 0x21..0x7E (base/Blanks.h), numbers are read as C's atoi
// and atof read them, hex is written in upper case.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Blanks.h"

namespace vecscript {

inline std::string Trim(std::string_view s)
{
    return std::string(bkit::Trim(s));
}
inline std::string TrimLeft(std::string_view s)
{
    return std::string(bkit::TrimStart(s));
}
inline std::string TrimRight(std::string_view s)
{
    return std::string(bkit::TrimEnd(s));
}

// The leading decimal number of a text (blanks first skipped, an optional
// sign); 0 when there is none. Saturates instead of overflowing.
int ToInt(std::string_view s);
// The leading decimal fraction of a text, as atof reads it; 0 when none.
double ToDouble(std::string_view s);

// The first position of any of the characters, or npos.
size_t FindAny(std::string_view s, std::string_view chars);

bool Contains(std::string_view s, std::string_view what);
bool StartsWith(std::string_view s, std::string_view what);

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Two upper-case hex digits.
std::string Hex2(unsigned value);

uint8_t ReverseBits(uint8_t b);
// The low 24 bits of a value in reversed bit order (bit 0 becomes bit 23).
uint32_t Reverse24(uint32_t value);

} // namespace vecscript
