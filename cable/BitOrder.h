#pragma once

// Bytes whose bits go the other way round: the I2C bus and the bulk shifts
// send the most significant bit first, the scans the least.

namespace cablelink {

inline unsigned char ReverseBits(unsigned char b)
{
    b = static_cast<unsigned char>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<unsigned char>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = static_cast<unsigned char>((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

} // namespace cablelink
