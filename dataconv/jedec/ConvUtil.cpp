/*
 * Tests characters, trims text in place, reverses, reads and clears bits, and prints bit rows as
 * "0" and "1" text. The functions share no changing state: the hex and text tests go to jesd3,
 * byte reversal reads a table built at compile time, and the trimmers rest on Kept.
 */
#include "dataconv/jedec/ConvUtil.h"

#include <array>
#include <cstring>

#include "base/BByteBuffer.h"
#include "fusemap/jesd3/Jesd3.h"

bool IsDigitChar(int c)
{
    return c >= '0' && c <= '9';
}

bool IsHexChar(int c)
{
    return jesd3::HexValue(c) >= 0;
}

bool IsBlank(int c)
{
    return c == ' ' || c == '\t';
}

bool IsTextChar(int c)
{
    return jesd3::IsTextChar(c);
}

int HexDigitValue(int c)
{
    return jesd3::HexValue(c);
}

namespace {
constexpr std::array<std::uint8_t, 256> MakeReversedBytes()
{
    std::array<std::uint8_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned r = 0;
        for (int i = 0; i < 8; ++i)
            r |= ((b >> i) & 1u) << (7 - i);
        // For example 0x12 (00010010) becomes 0x48 (01001000).
        t[b] = static_cast<std::uint8_t>(r);
    }
    return t;
}
constexpr std::array<std::uint8_t, 256> kReversedBytes = MakeReversedBytes();
} // namespace

std::uint8_t ReversedByte(std::uint8_t b)
{
    return kReversedBytes[b];
}

namespace {
bool Kept(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 33 && u <= 126;
}
} // namespace

void TrimRight(char* text)
{
    if (!text)
        return;
    std::size_t n = std::strlen(text);
    while (n > 0 && !Kept(text[n - 1]))
        --n;
    text[n] = '\0';
}

void TrimLeft(char* text)
{
    if (!text)
        return;
    std::size_t i = 0;
    while (text[i] && !Kept(text[i]))
        ++i;
    // The two ranges overlap, so memmove is needed. The + 1 carries the terminator along; a text
    // with nothing to keep shrinks to that terminator alone.
    std::memmove(text, text + i, std::strlen(text + i) + 1);
}

void TrimRight(std::string& text)
{
    while (!text.empty() && !Kept(text.back()))
        text.pop_back();
}

void TrimLeft(std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && !Kept(text[i]))
        ++i;
    text.erase(0, i);
}

int TestRowBit(const uint16_t* rows, unsigned long row, unsigned long bit, unsigned long width)
{
    if (!rows)
        return 0;
    // Rounds up to whole words: a width of 20 takes 2, so row 1, bit 17 is read from rows[3],
    // shifted right by 14.
    const unsigned long words = (width + 15) / 16;
    const uint16_t w = rows[row * words + bit / 16];
    return (w >> (15 - bit % 16)) & 1;
}

void ClearBufferBit(uint8_t* buffer, unsigned long bit, int keep)
{
    if (!buffer || keep)
        return;
    buffer[bit / 8] = static_cast<uint8_t>(buffer[bit / 8] & ~(0x80u >> (bit % 8)));
}

void WriteBitString(unsigned long count, const BByteBuffer* row, std::string& out)
{
    unsigned long written = 0;
    auto put = [&](int bit) {
        out += bit ? '1' : '0';
        ++written;
        // 60 is also a multiple of 4, so this test comes first; otherwise the line would end in a
        // blank.
        if (written % 60 == 0)
            out += '\n';
        else if (written % 4 == 0)
            out += ' ';
    };
    if (!row) {
        for (unsigned long i = 0; i < count; ++i)
            put(1);
        out += '\n';
        return;
    }
    const unsigned total = row->GetTotalSize();
    // Count 10 in a two-byte row gives a skip of 6, leaving the low two bits of the first byte and
    // the whole second one.
    int skip = count % 8 ? static_cast<int>(8 - count % 8) : 0;
    for (unsigned i = 0; i < total; ++i) {
        const unsigned char b = row->ReadData(static_cast<int>(i));
        for (int k = 7; k >= 0; --k) {
            if (skip > 0) {
                --skip;
                continue;
            }
            put((b >> k) & 1);
        }
    }
}
