#pragma once

#include <cstddef>
#include <cstdint>

// The suite's checksums.
//
// CRC-16: reflected polynomial 0xA001, caller-given start value, no final
// inversion (start 0 is CRC-16/ARC, start 0xFFFF is CRC-16/MODBUS).
//
// CRC-CCITT: reflected polynomial 0x8408, start 0xFFFF, complemented on
// return (CRC-16/X-25). CRC-32: polynomial 0x04C11DB7, most significant bit
// first, start 0, no final inversion.
//
// The CRC-CCITT and CRC-32 running registers are PROCESS-WIDE and unguarded:
// one computation of each kind may run at a time in a process, on one
// thread. Each computation starts with its init function; without it a
// computation continues from whatever the register holds (0 after loading).
//
// Every byte-fed function can first reverse the bit order of each byte
// (bit 0 becomes bit 7, and so on) when its flag is true.

// CRC-16 of count bytes from data, starting from start; count 0 or below
// returns start. Table-driven, sixteen bytes per step.
unsigned short get_crc_16(unsigned short start, const char* data, int count, bool reverse);
// The same value, computed bit by bit.
unsigned short get_crc_16_slow(unsigned short start, const char* data, int count, bool reverse);

// CRC-CCITT register = 0xFFFF.
void init_crc_ccitt();
// Feeds the one byte that byte points to into the CRC-CCITT register.
void get_crc_ccitt(const char* byte, bool reverse);
// Complement of the CRC-CCITT register; the register is not changed.
unsigned short return_crc_ccitt();

// CRC-32 register = 0.
void init_crc32();
// Feeds count bytes from data into the CRC-32 register; count 0 or below
// feeds nothing.
void get_crc_32(const char* data, int count, bool reverse);
// Feeds one bit (the argument's lowest bit) into the CRC-32 register. The bit
// enters at the low end: this is the plain division of the bit sequence,
// without the 32 zero bits the byte-wise form appends implicitly.
void get_bit_crc_32(unsigned char bit);
// The current CRC-32 register (no final inversion); not changed.
unsigned long return_crc32();

// The same functions for unsigned byte data (byte buffers, file images).
inline unsigned short get_crc_16(unsigned short start, const unsigned char* data, int count, bool reverse)
{
    return get_crc_16(start, reinterpret_cast<const char*>(data), count, reverse);
}
inline unsigned short get_crc_16_slow(unsigned short start, const unsigned char* data, int count, bool reverse)
{
    return get_crc_16_slow(start, reinterpret_cast<const char*>(data), count, reverse);
}
inline void get_crc_ccitt(const unsigned char* byte, bool reverse)
{
    get_crc_ccitt(reinterpret_cast<const char*>(byte), reverse);
}
inline void get_crc_32(const unsigned char* data, int count, bool reverse)
{
    get_crc_32(reinterpret_cast<const char*>(data), count, reverse);
}

// Pure register steps behind the functions above, for callers that keep
// their own register (and for measuring table against bit-serial forms).
namespace bkit {
// One byte into a CRC-CCITT register, table-driven and bit-serial.
std::uint16_t CrcCcittByte(std::uint16_t reg, std::uint8_t byte);
std::uint16_t CrcCcittByteSlow(std::uint16_t reg, std::uint8_t byte);
// count bytes into a CRC-CCITT register, as count CrcCcittByte steps.
std::uint16_t CrcCcittBytes(std::uint16_t reg, const std::uint8_t* data, std::size_t count);
// count bytes into a CRC-32 register (byte-wise form), table-driven and
// bit-serial; both give the same register.
std::uint32_t Crc32Bytes(std::uint32_t reg, const std::uint8_t* data, std::size_t count);
std::uint32_t Crc32BytesSlow(std::uint32_t reg, const std::uint8_t* data, std::size_t count);
// One bit into a CRC-32 register, as get_bit_crc_32.
std::uint32_t Crc32Bit(std::uint32_t reg, unsigned bit);
// count bytes into a CRC-16 register (the register of get_crc_16); the same
// value as get_crc_16.
std::uint16_t Crc16Bytes(std::uint16_t reg, const std::uint8_t* data, std::size_t count, bool reverse);
// One byte into a CRC-16 register, as Crc16Bytes.
std::uint16_t Crc16Byte(std::uint16_t reg, std::uint8_t byte, bool reverse);
} // namespace bkit
