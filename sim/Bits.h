#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// A register value, one element (0 or 1) per bit. Element 0 is the least
// significant bit, the one a scan shifts first.
using Bits = std::vector<uint8_t>;

Bits BitsFromValue(uint64_t value, int length);

// The low 64 bits as a number.
uint64_t BitsToValue(const Bits& bits);

// Reads a value of `length` bits from a text: "0x..." hexadecimal, or a
// string of exactly `length` binary digits, most significant first, with an
// optional "0b". A hexadecimal value may be shorter than the register (zeros
// above) but may not set bits above it. False with `out` untouched on error.
bool ParseBits(const std::string& text, int length, Bits& out);

// Hexadecimal digits, most significant first, (length + 3) / 4 of them.
std::string BitsToHex(const Bits& bits);

// Binary digits, most significant first.
std::string BitsToBinary(const Bits& bits);

// Bytes in shift order: bit j of byte k is bit 8k + j.
Bits BitsFromBytes(const uint8_t* bytes, int length);
void BitsToBytes(const Bits& bits, uint8_t* bytes);

} // namespace sim
