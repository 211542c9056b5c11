#pragma once

#include <cstdint>
#include <string>

// A register value as a text of '0' and '1', most significant bit first: the
// last character is bit 0 and the length is the width. Construction from bits
// or hexadecimal text checks the characters; plain copy, append and the
// radix-2 form take them as they stand.
class BsBitString {
public:
    BsBitString() = default;
    // Radix 2: the text unchanged; radix 16: four bits per digit; any other
    // radix: BsErrorBadParameter. A null text is empty.
    BsBitString(const char* text, int radix);
    BsBitString(const std::string& text, int radix) : BsBitString(text.c_str(), radix) {}
    // `width` copies of '0' or '1' (anything else: BsErrorBadParameter).
    BsBitString(int width, char bit);

    // Every character '0' or '1', else BsErrorBadParameter.
    static BsBitString FromBits(const char* text);
    static BsBitString FromBits(const std::string& text) { return FromBits(text.c_str()); }
    static BsBitString FromHex(const std::string& text) { return BsBitString(text, 16); }
    static BsBitString Validated(const BsBitString& other) { return FromBits(other.m_bits); }

    const std::string& Text() const { return m_bits; }
    const char* c_str() const { return m_bits.c_str(); }
    int Length() const { return static_cast<int>(m_bits.size()); }
    bool IsEmpty() const { return m_bits.empty(); }
    // The character at a position below the length; NUL for an empty string.
    char At(int position) const;
    // A validated copy of at most `count` characters from `position`
    // (std::out_of_range beyond the length).
    BsBitString Substring(int position, int count) const;
    // (width + 3) / 4 digits from bit 0 upward; '1' counts, anything else not.
    std::string Hex(bool lowerCase = false) const;

    // value -1: all '1'; value 0: all '0'; false when empty; other values
    // BsErrorBadParameter.
    bool AllEqual(int value) const;
    bool NotAllEqual(int value) const { return !AllEqual(value); }

    BsBitString& Append(const BsBitString& other);
    BsBitString& Append(const std::string& bits);
    BsBitString& operator+=(const BsBitString& other) { return Append(other); }

    // In place; each returns the receiver.
    BsBitString& Resize(int width);
    BsBitString& Add(int32_t value);
    BsBitString& Subtract(int32_t value);
    BsBitString& ShiftRight(int count);
    BsBitString& ShiftLeft(int count);
    BsBitString& And(const BsBitString& other);
    BsBitString& Xor(const BsBitString& other);
    BsBitString& Invert();

    BsBitString Inverted() const { return BsBitString(*this).Invert(); }
    BsBitString Anded(const BsBitString& other) const { return BsBitString(*this).And(other); }
    BsBitString Xored(const BsBitString& other) const { return BsBitString(*this).Xor(other); }

    bool operator==(const BsBitString& other) const { return m_bits == other.m_bits; }
    bool operator!=(const BsBitString& other) const { return m_bits != other.m_bits; }

private:
    // Toward bit 0 for a positive count, toward the first character for a negative one.
    BsBitString& Shift(int towardBitZero);

    std::string m_bits;
};

// The CRC-32 register of a flow's data CRC: each bit enters at the low end;
// when the bit shifted out at the top was 1 the register takes 0x04C11DB7.
class BsCrc32Register {
public:
    explicit BsCrc32Register(uint32_t start = 0) : m_value(start) {}
    unsigned Shift(unsigned bit);
    uint32_t Value() const { return m_value; }
    void Set(uint32_t value) { m_value = value; }

private:
    uint32_t m_value;
};

// The ISC data file's transmission CRC register (bit-reflected CRC-16 of
// ITU-T V.41); carriage returns leave it unchanged.
class BsTransmissionCrc {
public:
    explicit BsTransmissionCrc(uint16_t start = 0xFFFF) : m_value(start) {}
    void Add(char character);
    uint16_t Value() const { return m_value; }
    void Set(uint16_t value) { m_value = value; }

private:
    uint16_t m_value;
};

// True when the hexadecimal text has no bit set at position `width` or above
// (bit 0 the lowest bit of the last digit).
bool BsHexFitsWidth(const std::string& hex, int width);
