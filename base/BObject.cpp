#include "base/BObject.h"

BObject::~BObject() = default;

bool BObject::IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool BObject::IsWhiteSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

unsigned char BObject::Flip(unsigned char b)
{
    unsigned char r = 0;
    for (int i = 0; i < 8; ++i) {
        r = static_cast<unsigned char>((r >> 1) | (b & 0x80));
        b = static_cast<unsigned char>(b << 1);
    }
    return r;
}

void BObject::PushBitLeft(bool bit, std::vector<unsigned char>& bits)
{
    unsigned carry = bit ? 1u : 0u;
    for (auto& byte : bits) {
        unsigned out = byte & 1u;
        byte = static_cast<unsigned char>((byte >> 1) | (carry << 7));
        carry = out;
    }
    bits.push_back(carry ? 0xFF : 0x7F);
}

void BObject::PushBitRight(bool bit, std::vector<unsigned char>& bits)
{
    unsigned carry = bit ? 1u : 0u;
    for (auto it = bits.rbegin(); it != bits.rend(); ++it) {
        unsigned out = (*it >> 7) & 1u;
        *it = static_cast<unsigned char>((*it << 1) | carry);
        carry = out;
    }
    bits.insert(bits.begin(), carry ? 0xFF : 0xFE);
}
