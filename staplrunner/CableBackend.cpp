#include "staplrunner/CableBackend.h"

#include <algorithm>
#include <cmath>

#include "cable/CableLink.h"

namespace stapl {

CableBackend::~CableBackend()
{
    // The engine keeps its own idea of the TAP state: a run leaves the TAP
    // where the engine cannot follow it, so the next user starts from reset.
    fnSetCurrentState(STATE_UNDEFINED);
}

int CableBackend::Move(TapState, platform::jtag::TmsPath path)
{
    for (int i = 0; i < path.clocks; ++i) {
        jtagSetTMS((path.pattern >> i) & 1 ? HIGH : LOW);
        fnTClock();
    }
    jtagSetTMS(LOW);
    return kTapOk;
}

int CableBackend::Shift(const Scan& scan)
{
    Move(scan.from, scan.entry);
    if (scan.tdo)
        std::fill(scan.tdo->begin(), scan.tdo->end(), 0);
    for (int i = 0; i < scan.bits; ++i) {
        jtagSetTDI(GetBit(*scan.tdi, i) ? HIGH : LOW);
        if (i + 1 == scan.bits)
            jtagSetTMS(HIGH);
        if (scan.tdo && GetTDOBit())
            SetBit(*scan.tdo, i, true);
        fnTClock();
    }
    jtagSetTMS(LOW);
    jtagSetTDI(LOW);
    return kTapOk;
}

int CableBackend::Clocks(TapState, int64_t count)
{
    while (count > 0) {
        const int n = static_cast<int>(std::min<int64_t>(count, 1 << 30));
        RunTCK(n);
        count -= n;
    }
    return kTapOk;
}

int CableBackend::WaitUs(TapState, int64_t us)
{
    // Rounded up to the engine's millisecond delays, never shorter.
    const double ms = std::ceil(static_cast<double>(us) / 1000.0);
    fnDelay(static_cast<float>(ms));
    return kTapOk;
}

int CableBackend::Trst(bool asserted)
{
    jtagSetTRST(asserted ? LOW : HIGH);
    return kTapOk;
}

int CableBackend::Flush()
{
    fnSetBufferAcess();
    return kTapOk;
}

int CableBackend::Frequency(double hertz)
{
    if (hertz <= 0)
        return kTapOk;
    const double capped = m_maxHertz > 0 ? std::min(hertz, m_maxHertz) : hertz;
    fnSetFrequency(static_cast<float>(capped / 1000.0));
    return kTapOk;
}

} // namespace stapl
