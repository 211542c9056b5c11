/*
 * Builds the default TMS walk and pause move from single pin writes and pulses, and lets the null
 * port echo its input.
 */
#include "svfplayer/PlayerPort.h"

#include <cstring>

namespace svfplayer {

void PlayerPort::WalkTms(const uint8_t* tms, int count)
{
    for (int i = 0; i < count; ++i) {
        // The level must stand before the pulse, since the TAP samples TMS on TCK's rising edge.
        SetPins(kPinTms, tms[i]);
        TckPulse();
    }
}

void PlayerPort::ExitToPause()
{
    SetPins(kPinTdi, 0);
    SetPins(kPinTms, 0);
    TckPulse();
}

void NullPort::Shift(const ShiftRequest& r)
{
    if (!r.received)
        return;
    // Rounds up: 9 bits give 2 bytes; the spare byte stays untouched.
    const std::size_t bytes = static_cast<std::size_t>(r.bits + 7) / 8;
    if (r.tdi && bytes >= 8 && bytes <= 16) {
        // A scan of 57 to 128 bits in two words that may overlap, without a call.
        uint64_t head, tail;
        std::memcpy(&head, r.tdi, 8);
        // With 72 bits, bytes is 9, so this word starts at byte 1.
        std::memcpy(&tail, r.tdi + bytes - 8, 8);
        std::memcpy(r.received, &head, 8);
        std::memcpy(r.received + bytes - 8, &tail, 8);
    } else if (r.tdi)
        std::memcpy(r.received, r.tdi, bytes);
    else
        std::memset(r.received, 0xFF, bytes);
}

} // namespace svfplayer
