#pragma once

#include <cstdint>

// How a parallel port and a BRENVOK cable on it identify themselves, shared
// by the cable engine's port check and the port tester.
namespace platform {

// The port mode that bits 7-5 of the extended control register name:
// "SPP", "BiDir", "Fast", "ECP", "EPP", "Reserved", "Test" or "Config".
const char* PortModeName(uint16_t ecr);

// The loop-back signature of the cable's identification lines, from the
// status register read with data bit 6 driven high, then low: 0x20 when
// CB1 (paper end) follows the drive, 0x10 CB2 (select), 0x80 CB3 (busy,
// inverted), 0x40 when the CB3 line stays 0.
uint8_t CableSignature(uint8_t statusHigh, uint8_t statusLow);

} // namespace platform
