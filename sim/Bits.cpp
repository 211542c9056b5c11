/*
 * Converts register values between Bits, integers, text and packed bytes. Element 0 stays the
 * least significant bit throughout, so text, which is written most significant first, is indexed
 * from its far end. The functions share no state, and only ParseBits can reject its input.
 */
#include "sim/Bits.h"

#include <cctype>

namespace sim {

Bits BitsFromValue(uint64_t value, int length)
{
    Bits bits(length > 0 ? length : 0, 0);
    // Shifting a 64-bit value by 64 or more is undefined, so a longer register keeps zeros from
    // bit 64 up.
    for (int i = 0; i < length && i < 64; ++i)
        bits[i] = (value >> i) & 1;
    return bits;
}

uint64_t BitsToValue(const Bits& bits)
{
    uint64_t value = 0;
    for (size_t i = 0; i < bits.size() && i < 64; ++i)
        if (bits[i])
            value |= uint64_t{1} << i;
    return value;
}

static int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseBits(const std::string& text, int length, Bits& out)
{
    if (length < 0)
        return false;
    std::string t;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '_')
            t += c;
    Bits bits(length, 0);
    // A bare "0x" is too short for this branch and fails below, as 'x' is no binary digit.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        int bit = 0;
        for (size_t i = t.size(); i-- > 2;) {
            const int d = HexDigit(t[i]);
            if (d < 0)
                return false;
            // With length 5, "0x1F" fits: F fills bits 0 to 3, 1 sets bit 4, and the zeros above
            // are dropped. "0x3F" fails, as it sets bit 5.
            for (int j = 0; j < 4; ++j, ++bit) {
                const bool set = (d >> j) & 1;
                if (bit < length)
                    bits[bit] = set;
                else if (set)
                    return false; // more than the register holds
            }
        }
        out = std::move(bits);
        return true;
    }
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B'))
        t = t.substr(2);
    if (static_cast<int>(t.size()) != length)
        return false;
    for (int i = 0; i < length; ++i) {
        const char c = t[length - 1 - i];
        if (c != '0' && c != '1')
            return false;
        bits[i] = c == '1';
    }
    out = std::move(bits);
    return true;
}

std::string BitsToHex(const Bits& bits)
{
    static const char digits[] = "0123456789ABCDEF";
    const size_t n = (bits.size() + 3) / 4;
    std::string text(n, '0');
    for (size_t k = 0; k < n; ++k) {
        int d = 0;
        for (int j = 0; j < 4; ++j) {
            const size_t i = 4 * k + j;
            if (i < bits.size() && bits[i])
                d |= 1 << j;
        }
        // Five bits 10011 make two digits, "13"; the missing top bits of the last group count as
        // 0.
        text[n - 1 - k] = digits[d];
    }
    return text;
}

std::string BitsToBinary(const Bits& bits)
{
    std::string text(bits.size(), '0');
    for (size_t i = 0; i < bits.size(); ++i)
        text[bits.size() - 1 - i] = bits[i] ? '1' : '0';
    return text;
}

Bits BitsFromBytes(const uint8_t* bytes, int length)
{
    Bits bits(length > 0 ? length : 0, 0);
    for (int i = 0; i < length; ++i)
        bits[i] = (bytes[i / 8] >> (i % 8)) & 1;
    return bits;
}

void BitsToBytes(const Bits& bits, uint8_t* bytes)
{
    // The caller's buffer must hold this many bytes. They are cleared first because the loop below
    // only sets bits.
    const size_t n = (bits.size() + 7) / 8;
    for (size_t k = 0; k < n; ++k)
        bytes[k] = 0;
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            bytes[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
}

} // namespace sim
