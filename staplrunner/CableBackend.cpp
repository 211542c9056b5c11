#include "staplrunner/CableBackend.h"

#include <algorithm>
#include <cmath>

#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/StopAwareWaits.h"

namespace stapl {

namespace {

using platform::jtag::ShortestPath;
using platform::jtag::TmsPath;
using platform::jtag::Walk;

// Clocks run between two looks at a stop.
constexpr int64_t kClockSlice = int64_t{1} << 16;

// The cable engine follows only its own few states.
eStates Tracked(TapState s)
{
    switch (s) {
    case TapState::TestLogicReset: return RESET;
    case TapState::RunTestIdle: return IDLE;
    case TapState::PauseDR: return PAUSE_DR;
    case TapState::PauseIR: return PAUSE_IR;
    case TapState::ShiftDR: return SHIFT_DR;
    case TapState::ShiftIR: return SHIFT_IR;
    default: return STATE_UNDEFINED;
    }
}

} // namespace

CableBackend::CableBackend(double maxHertz) : m_maxHertz(maxHertz), m_savedKHz(fnGetFrequency()) {}

CableBackend::~CableBackend()
{
    Flush();
    // A program's FREQUENCY lasts for its run only.
    fnSetFrequency(m_savedKHz);
    // The engine's own idea of the TAP state is stale after a run: the next
    // user starts from reset.
    fnSetCurrentState(STATE_UNDEFINED);
}

int CableBackend::Clock(TmsPath path, TapState to)
{
    if (path.clocks > 0)
        cablelink::Current().Cable().Move(path.pattern, path.clocks, Tracked(to));
    return kTapOk;
}

int CableBackend::Move(TapState from, TmsPath path)
{
    const TapState to = Walk(from, path);
    const AfterShift after = m_after;
    m_after = AfterShift::None;
    if (after == AfterShift::LastBitPending) {
        // The scan's last bit goes with the first clock, TMS high, into Exit1.
        return Clock(TmsPath{(path.pattern << 1) | 1u, path.clocks + 1}, to);
    }
    if (after == AfterShift::AtPause)
        return Clock(ShortestPath(m_afterIr ? TapState::PauseIR : TapState::PauseDR, to), to);
    return Clock(path, to);
}

int CableBackend::Shift(const Scan& scan)
{
    Move(scan.from, scan.entry);
    cablelink::ShiftRequest r;
    r.ir = scan.ir;
    r.bits = scan.bits;
    r.tdi = scan.tdi->data();
    r.tdo = scan.tdo ? scan.tdo->data() : nullptr;
    r.tdoForCaller = scan.tdo != nullptr;
    r.last = cablelink::LastBit::Exit;
    cablelink::CableDriver& cable = cablelink::Current().Cable();
    if (cable.Shift(r) != kCableOk)
        return kTapFailed;
    m_after = cable.ExitsToPause() ? AfterShift::AtPause : AfterShift::LastBitPending;
    m_afterIr = scan.ir;
    return kTapOk;
}

int CableBackend::Clocks(TapState state, int64_t count)
{
    Move(state, TmsPath{});
    // Test-Logic-Reset holds only with TMS high.
    if (state == TapState::TestLogicReset) {
        for (; count > 0; count -= 32)
            Clock(TmsPath{0xFFFFFFFFu, static_cast<int>(std::min<int64_t>(count, 32))}, state);
        return kTapOk;
    }
    // In slices, so that a stop cuts a long run short.
    while (count > 0) {
        if (cablelink::StopAsked())
            return kTapStopped;
        const int n = static_cast<int>(std::min<int64_t>(count, kClockSlice));
        cablelink::Current().Cable().RunClocks(n);
        count -= n;
    }
    return kTapOk;
}

int CableBackend::WaitUs(TapState state, int64_t us)
{
    Move(state, TmsPath{});
    // Rounded up to the engine's millisecond delays, never shorter.
    const float ms = static_cast<float>(std::ceil(static_cast<double>(us) / 1000.0));
    return cablelink::DelayUnlessStopped(ms) ? kTapOk : kTapStopped;
}

int CableBackend::Trst(bool asserted)
{
    jtagSetTRST(asserted ? LOW : HIGH);
    return kTapOk;
}

int CableBackend::Flush()
{
    if (m_after == AfterShift::LastBitPending) {
        const TapState exit1 = m_afterIr ? TapState::Exit1IR : TapState::Exit1DR;
        Move(exit1, TmsPath{});
    }
    m_after = AfterShift::None;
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
