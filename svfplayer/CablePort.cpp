#include "svfplayer/CablePort.h"

#include <vector>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/StopAwareWaits.h"

namespace svfplayer {

namespace {

uint8_t Reversed(uint8_t b)
{
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

} // namespace

bool CablePort::IsBulk() const
{
    return fnGetUSBSupport();
}

void CablePort::SetPins(uint8_t mask, int level)
{
    m_cable.qor_setpin(mask, level ? 1 : 0);
}

void CablePort::TckPulse()
{
    // USB cables are clocked through their bulk calls only.
    if (!IsBulk())
        fnTClock();
}

// A stop cuts a long run of clocks or a wait short; the player ends its
// play at the next statement.
void CablePort::ClockN(int count)
{
    cablelink::RunTckUnlessStopped(count);
}

void CablePort::WaitMs(int ms)
{
    cablelink::DelayUnlessStopped(static_cast<float>(ms));
}

void CablePort::SetProg(int level)
{
    jtagSetPROG(level ? HIGH : LOW);
}

void CablePort::DeclareIdle()
{
    fnSetCurrentState(IDLE);
}

void CablePort::SetFrequency(float kHz)
{
    PlayerPort::SetFrequency(kHz);
    fnSetFrequency(kHz);
}

void CablePort::Flush()
{
    fnSetBufferAcess();
}

void CablePort::WalkTms(const uint8_t* tms, int count)
{
    if (!IsBulk()) {
        PlayerPort::WalkTms(tms, count);
        return;
    }
    // The state shift takes up to eight levels, the first in bit 0 (both
    // USB cables clock the pattern from its low bit up).
    for (int at = 0; at < count; at += 8) {
        const int n = count - at < 8 ? count - at : 8;
        unsigned char pattern = 0;
        for (int i = 0; i < n; ++i)
            if (tms[at + i])
                pattern = static_cast<unsigned char>(pattern | (1u << i));
        fnUSBShiftState(pattern, static_cast<unsigned short>(n));
    }
}

void CablePort::ExitToPause()
{
    if (!IsBulk()) {
        PlayerPort::ExitToPause();
        return;
    }
    // An EZ-USB pump that leaves the shift state ends in Pause by itself;
    // the FTDI cable's stops in Exit1, one clock short of it.
    if (fnGetFTUSBSupport()) {
        const uint8_t low = 0;
        WalkTms(&low, 1);
    }
}

void CablePort::Shift(const ShiftRequest& r)
{
    if (r.bits <= 0)
        return;
    if (IsBulk()) {
        std::vector<unsigned char> captured;
        if (r.received)
            captured.assign(static_cast<std::size_t>(r.bits + 7) / 8, 0);
        fnUSBPumpData(r.tdi, r.received ? captured.data() : nullptr, r.bits, r.exitOnLast ? 1 : 0,
                      r.received ? 1 : 0);
        for (std::size_t i = 0; i < captured.size(); ++i)
            r.received[i] = Reversed(captured[i]);
        return;
    }
    for (int i = 0; i < r.bits; ++i) {
        // TDO shows the bit before the clock that moves it on.
        if (r.received)
            SetScanBit(r.received, i, GetTDOBit() & 1);
        SetPins(kPinTdi, r.tdi ? ScanBit(r.tdi, i) : 1);
        if (r.exitOnLast && i + 1 == r.bits)
            SetPins(kPinTms, 1);
        fnTClock();
    }
}

} // namespace svfplayer
