#pragma once

#include <cstdint>

namespace bkit {

// The longest instruction register a JTAG device may have here. Real devices
// have from 2 to a few dozen bits (a multi-die part joins its dies' registers);
// anything beyond this is a damaged file or record, refused where a length is
// taken, before a pattern or a run is built from it.
inline constexpr int kMaxInstructionLength = 1024;

// The most devices a chain may hold: its positions are 16-bit numbers.
inline constexpr int kMaxChainDevices = 65535;

inline bool IsInstructionLength(std::int64_t length)
{
    return length >= 1 && length <= kMaxInstructionLength;
}

} // namespace bkit
