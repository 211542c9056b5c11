#include "svfplayer/PlayerPort.h"

#include <cstring>

namespace svfplayer {

void PlayerPort::WalkTms(const uint8_t* tms, int count)
{
    for (int i = 0; i < count; ++i) {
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
    const std::size_t bytes = static_cast<std::size_t>(r.bits + 7) / 8;
    if (r.tdi)
        std::memcpy(r.received, r.tdi, bytes);
    else
        std::memset(r.received, 0xFF, bytes);
}

} // namespace svfplayer
