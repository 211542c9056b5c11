#pragma once

// Text and row helpers of the algorithm processor.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/BByteBuffer.h"
#include "base/Blanks.h"

class SVFDataField;

namespace svprunner {

constexpr std::size_t npos = std::string_view::npos;

using bkit::Trim;
using bkit::TrimEnd;
using bkit::TrimStart;

// The text up to its first ";" (all of it when there is none).
inline std::string_view CutAtSemicolon(std::string_view text)
{
    return text.substr(0, text.find(';'));
}

// The text without one trailing ";" and the blanks around it.
inline std::string_view WithoutSemicolon(std::string_view text)
{
    text = TrimEnd(text);
    if (!text.empty() && text.back() == ';')
        text.remove_suffix(1);
    return TrimEnd(text);
}

inline std::size_t FindBlankOrTab(std::string_view text)
{
    return text.find_first_of(" \t");
}

// True when the word stands in the text, compared without regard to case
// (A-Z), at a position after the first character.
bool ContainsAfterFirst(std::string_view text, std::string_view word);

// The decimal number at the start of the text (after blanks, with an
// optional sign); 0 when there is none. Values beyond int are clamped.
int LeadingDecimal(std::string_view text);

// Byte i of the n-byte view of a buffer whose value is right-aligned (bit 0
// in its last byte): the buffer's byte (size - n + i), 0 where the buffer
// is shorter.
unsigned char AlignedByte(const BByteBuffer& buffer, int n, int i);

inline int ByteCount(const BByteBuffer& buffer)
{
    return static_cast<int>(buffer.GetTotalSize());
}

// Appends one byte at the end of a chain.
void AppendByte(BByteBuffer& buffer, unsigned char byte);

// Overwrites every byte of the row with the right-aligned value: the value's
// low-order bytes where both have them, 0 in front of a shorter value.
void StoreAligned(BByteBuffer& row, const BByteBuffer& value);

// The first row of a field as print and the programming checks see it: the
// row's last (width + 7) / 8 bytes, each most significant bit first, as
// '0' and '1' (bits), or as hexadecimal text (hex). The field's row pointer
// is left where it was.
std::string FirstRowBits(SVFDataField& field);
std::string FirstRowHex(SVFDataField& field);

// A number as the written outputs give it: decimal, no leading zeros.
inline std::string Num(long long v)
{
    return std::to_string(v);
}

} // namespace svprunner
