#pragma once

#include <cstddef>
#include <cstdint>

// The two loops behind the block CRC functions of Crc.h, apart, so that tests
// and benchmarks can hold each against the bit-serial forms and against the
// other. The functions of Crc.h take the fold where the CPU has it and the
// run is long enough, and the sliced tables otherwise; both give the same
// registers. Registers are in the functions' own forms (the 16-bit ones in
// the low bits).
namespace bkit::crcloops {

enum class Kind { kCrc16, kCcitt, kCrc32 };

// Sixteen bytes per step through sliced tables, any length.
std::uint32_t Sliced(Kind kind, std::uint32_t reg, const std::uint8_t* data, std::size_t count, bool reverse);
// The carry-less-multiply fold for whole 16-byte blocks of a run of 64 bytes
// or more, the tables for the rest; the tables alone where the CPU lacks it.
std::uint32_t Folded(Kind kind, std::uint32_t reg, const std::uint8_t* data, std::size_t count, bool reverse);
// Whether this CPU has the carry-less multiply the fold needs.
bool FoldAvailable();

} // namespace bkit::crcloops
