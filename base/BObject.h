#pragma once

#include <vector>

// Common base of the utility library and of the suite's model classes: a
// virtual destructor, so owners delete elements through a BObject pointer,
// and a few stateless character and bit-string helpers.
class BObject {
public:
    BObject() = default;
    BObject(const BObject&) {}
    BObject& operator=(const BObject&) { return *this; }
    virtual ~BObject();

    static bool IsHexDigit(char c);
    static bool IsWhiteSpace(char c);
    static unsigned char Flip(unsigned char b);
    // Bit strings: bit 7 of byte 0 is the first bit, bit 0 of the last byte the last.
    static void PushBitLeft(bool bit, std::vector<unsigned char>& bits);
    static void PushBitRight(bool bit, std::vector<unsigned char>& bits);
};
