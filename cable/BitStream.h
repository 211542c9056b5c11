#pragma once

#include <memory>

// The TDI or TDO bits of one scan. The bytes are in row order: the first
// byte holds the leftmost hexadecimal digits and the first bit of the scan is
// bit 0 of the last byte, so the sequential operations start at the last byte
// and move towards byte 0.
class jtagShiftBitStream {
public:
    jtagShiftBitStream();
    ~jtagShiftBitStream();

    // Copies hold their own bytes; no two streams own one array.
    jtagShiftBitStream(const jtagShiftBitStream& other);
    jtagShiftBitStream& operator=(const jtagShiftBitStream& other);

    // Replaces the array by one of (bits + 7) / 8 bytes (not cleared) and puts
    // the cursor on its last byte; returns the array.
    unsigned char* InitBuffer(int bits);
    int GetBufferBitSize();
    void ResetIndex();
    unsigned char ReadByte(int index);
    bool WriteByte(int index, unsigned char value);
    unsigned char SequentialRead();
    bool SequentialWrite(unsigned char value);

private:
    // In 64 bits: a bit size near the top of int must not overflow.
    int ByteCount() const { return static_cast<int>((static_cast<long long>(m_bitSize) + 7) / 8); }

    std::unique_ptr<unsigned char[]> m_data;
    int m_bitSize;
    int m_index;
};
