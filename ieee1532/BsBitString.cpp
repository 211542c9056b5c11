#include "ieee1532/BsBitString.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "base/Crc.h"
#include "ieee1532/BsErrors.h"

namespace {

int HexValue(char c)
{
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

BsBitString::BsBitString(const char* text, int radix)
{
    if (radix != 2 && radix != 16)
        throw BsErrorBadParameter();
    if (text == nullptr)
        return;
    if (radix == 2) {
        m_bits = text;
        return;
    }
    const std::string hex(text);
    m_bits.assign(hex.size() * 4, '0');
    for (size_t i = 0; i < hex.size(); ++i) {
        const int v = HexValue(hex[i]);
        if (v < 0)
            throw BsErrorBadParameter();
        for (int b = 0; b < 4; ++b)
            if (v & (8 >> b))
                m_bits[i * 4 + static_cast<size_t>(b)] = '1';
    }
}

BsBitString::BsBitString(int width, char bit)
{
    if (bit != '0' && bit != '1')
        throw BsErrorBadParameter();
    if (width > 0)
        m_bits.assign(static_cast<size_t>(width), bit);
}

BsBitString BsBitString::FromBits(const char* text)
{
    BsBitString b;
    if (text == nullptr)
        return b;
    b.m_bits = text;
    if (b.m_bits.find_first_not_of("01") != std::string::npos)
        throw BsErrorBadParameter();
    return b;
}

char BsBitString::At(int position) const
{
    if (position < 0 || position >= Length())
        return '\0';
    return m_bits[static_cast<size_t>(position)];
}

BsBitString BsBitString::Substring(int position, int count) const
{
    if (position < 0 || position > Length())
        throw std::out_of_range("BsBitString::Substring");
    return FromBits(m_bits.substr(static_cast<size_t>(position), count < 0 ? 0 : static_cast<size_t>(count)));
}

std::string BsBitString::Hex(bool lowerCase) const
{
    static const char upper[] = "0123456789ABCDEF";
    static const char lower[] = "0123456789abcdef";
    const char* digits = lowerCase ? lower : upper;
    const int n = Length();
    std::string out(static_cast<size_t>((n + 3) / 4), '0');
    for (int d = 0; d < (n + 3) / 4; ++d) {
        int value = 0;
        for (int b = 0; b < 4; ++b) {
            const int pos = n - 1 - (d * 4 + b);
            if (pos >= 0 && m_bits[static_cast<size_t>(pos)] == '1')
                value |= 1 << b;
        }
        out[out.size() - 1 - static_cast<size_t>(d)] = digits[value];
    }
    return out;
}

bool BsBitString::AllEqual(int value) const
{
    if (value != -1 && value != 0)
        throw BsErrorBadParameter();
    if (m_bits.empty())
        return false;
    return m_bits.find_first_not_of(value == -1 ? '1' : '0') == std::string::npos;
}

BsBitString& BsBitString::Append(const BsBitString& other)
{
    m_bits += other.m_bits;
    return *this;
}

BsBitString& BsBitString::Append(const std::string& bits)
{
    m_bits += bits;
    return *this;
}

BsBitString& BsBitString::Resize(int width)
{
    if (width < 0)
        width = 0;
    const int n = Length();
    if (width < n)
        m_bits.erase(0, static_cast<size_t>(n - width));
    else if (width > n)
        m_bits.insert(0, static_cast<size_t>(width - n), '0');
    return *this;
}

BsBitString& BsBitString::Add(int32_t value)
{
    if (value == 0)
        return *this;
    int64_t v = value;
    int carry = 0;
    for (size_t i = m_bits.size(); i-- > 0;) {
        const int bit = m_bits[i] == '1' ? 1 : 0;
        const int sum = bit + static_cast<int>(v & 1) + carry;
        m_bits[i] = static_cast<char>('0' + sum % 2);
        carry = sum > 1 ? 1 : 0;
        v >>= 1; // arithmetic: a negative value supplies ones above
    }
    return *this;
}

BsBitString& BsBitString::Subtract(int32_t value)
{
    return Add(static_cast<int32_t>(-static_cast<int64_t>(value)));
}

BsBitString& BsBitString::ShiftRight(int count)
{
    return Shift(count);
}

BsBitString& BsBitString::ShiftLeft(int count)
{
    return Shift(-count);
}

BsBitString& BsBitString::Shift(int towardBitZero)
{
    const int n = Length();
    const int count = towardBitZero < 0 ? -towardBitZero : towardBitZero;
    if (count == 0)
        return *this;
    if (count >= n) {
        m_bits.assign(static_cast<size_t>(n), '0');
        return *this;
    }
    if (towardBitZero > 0) {
        m_bits.erase(static_cast<size_t>(n - count));
        m_bits.insert(0, static_cast<size_t>(count), '0');
    } else {
        m_bits.erase(0, static_cast<size_t>(count));
        m_bits.append(static_cast<size_t>(count), '0');
    }
    return *this;
}

BsBitString& BsBitString::And(const BsBitString& other)
{
    const int n = std::max(Length(), other.Length());
    std::string out(static_cast<size_t>(n), '0');
    for (int k = 0; k < n; ++k) { // k: bit number from bit 0
        const char a = k < Length() ? m_bits[static_cast<size_t>(Length() - 1 - k)] : '0';
        const char b = k < other.Length() ? other.m_bits[static_cast<size_t>(other.Length() - 1 - k)] : '0';
        out[static_cast<size_t>(n - 1 - k)] = (a == '1' && b == '1') ? '1' : '0';
    }
    m_bits = std::move(out);
    return *this;
}

BsBitString& BsBitString::Xor(const BsBitString& other)
{
    const int n = std::max(Length(), other.Length());
    std::string out(static_cast<size_t>(n), '0');
    for (int k = 0; k < n; ++k) {
        const bool inA = k < Length();
        const bool inB = k < other.Length();
        const char a = inA ? m_bits[static_cast<size_t>(Length() - 1 - k)] : '0';
        const char b = inB ? other.m_bits[static_cast<size_t>(other.Length() - 1 - k)] : '0';
        char r;
        if (inA && inB)
            r = ((a == '1') != (b == '1')) ? '1' : '0';
        else
            r = inA ? a : b; // the longer operand's higher bits come through
        out[static_cast<size_t>(n - 1 - k)] = r;
    }
    m_bits = std::move(out);
    return *this;
}

BsBitString& BsBitString::Invert()
{
    for (char& c : m_bits)
        c = static_cast<char>(97 - c);
    return *this;
}

unsigned BsCrc32Register::Shift(unsigned bit)
{
    m_value = bkit::Crc32Bit(m_value, bit & 1u);
    return bit & 1u;
}

void BsTransmissionCrc::Add(char character)
{
    if (character == '\r')
        return;
    m_value = bkit::CrcCcittByte(m_value, static_cast<uint8_t>(character));
}

bool BsHexFitsWidth(const std::string& hex, int width)
{
    const int n = static_cast<int>(hex.size());
    for (int d = 0; d < n; ++d) {
        const int v = HexValue(hex[static_cast<size_t>(n - 1 - d)]);
        if (v <= 0)
            continue;
        for (int b = 0; b < 4; ++b)
            if ((v & (1 << b)) && d * 4 + b >= width)
                return false;
    }
    return true;
}
