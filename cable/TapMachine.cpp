// The TAP state machine: fixed TMS sequences between the stable states the
// engine tracks, the closing of a header/trailer stack, and the three
// states of the older protocol.

#include <optional>

#include "cable/Engine.h"
#include "platform/jtag/TapGraph.h"

namespace cablelink {

namespace {

using platform::jtag::ShortestPath;
using platform::jtag::TapState;
using platform::jtag::TmsPath;

constexpr int kAnyState = -1;
constexpr int kUnknownState = -2; // no state yet, or one the TAP graph does not know

// How a move gets from its state to its target.
enum class Via : uint8_t {
    Shortest,     // the shortest TMS path
    Reset,        // five clocks with TMS high, from wherever the TAP stands
    ThroughReset, // Test-Logic-Reset first: nothing says where the TAP stands
    Dwell,        // one clock with TMS low, staying
    Loop,         // with stacking: through the update state and back; else no clock
};

struct MoveRule {
    int target;
    int from;
    Via via;
    const char* line;       // the trace line; "%s" takes the name of the state moved from
    bool lineWithoutClocks; // the line is written also when no clock follows
};

// The first rule that matches a pair is the move; a pair without one has no path.
const MoveRule kMoves[] = {
    {RESET, kAnyState, Via::Reset, "%s->RESET\n", true},
    {IDLE, RESET, Via::Shortest, "%s->IDLE\n", true},
    {IDLE, IDLE, Via::Dwell, "%s->IDLE\n", true},
    {IDLE, kUnknownState, Via::ThroughReset, "%s->IDLE\n", true},
    {IDLE, kAnyState, Via::Shortest, "%s->IDLE\n", true},
    {PAUSE_IR, RESET, Via::Shortest, "RESET->PAUSE-IR\n", true},
    {PAUSE_IR, IDLE, Via::Shortest, "IDLE->PAUSE-IR\n", true},
    {PAUSE_IR, PAUSE_IR, Via::Loop, "PAUSE-IR->PAUSE-IR\n", true},
    {PAUSE_IR, PAUSE_DR, Via::Shortest, "PAUSE-DR->PAUSE-IR\n", true},
    {PAUSE_IR, SHIFT_DR, Via::Shortest, "SHIFT-DR->PAUSE-IR\n", true},
    {PAUSE_IR, SHIFT_IR, Via::Shortest, "SHIFT_IR->PAUSE-IR\n", true},
    {PAUSE_DR, RESET, Via::Shortest, "RESET->PAUSE-DR\n", true},
    {PAUSE_DR, IDLE, Via::Shortest, "IDLE->PAUSE-DR\n", true},
    {PAUSE_DR, PAUSE_IR, Via::Shortest, "PAUSE-IR->PAUSE-DR\n", true},
    {PAUSE_DR, PAUSE_DR, Via::Loop, "PAUSE-DR->PAUSE-DR\n", false},
    {PAUSE_DR, SHIFT_DR, Via::Shortest, "SHIFT-DR->PAUSE-DR\n", true},
    {PAUSE_DR, SHIFT_IR, Via::Shortest, "SHIFT-IR->PAUSE-DR\n", true},
    {SHIFT_DR, PAUSE_DR, Via::Shortest, "PAUSE-DR->SHIFT-DR\n", true},
    {SHIFT_DR, CAPTURE_DR, Via::Shortest, "CAPTURE-DR->SHIFT-DR\n", true},
    {SHIFT_IR, PAUSE_IR, Via::Shortest, "PAUSE-IR->SHIFT-IR\n", true},
    {CAPTURE_DR, PAUSE_DR, Via::Shortest, "PAUSE-DR->CAPTURE-DR\n", true},
};

std::optional<TapState> TapOf(int state)
{
    switch (state) {
    case RESET: return TapState::TestLogicReset;
    case IDLE: return TapState::RunTestIdle;
    case PAUSE_IR: return TapState::PauseIR;
    case PAUSE_DR: return TapState::PauseDR;
    case SHIFT_DR: return TapState::ShiftDR;
    case SHIFT_IR: return TapState::ShiftIR;
    case CAPTURE_DR: return TapState::CaptureDR;
    default: return std::nullopt;
    }
}

TmsPath Then(TmsPath first, TmsPath second)
{
    return {first.pattern | (second.pattern << first.clocks), first.clocks + second.clocks};
}

struct Move {
    TmsPath path;
    const char* line = nullptr; // the trace line's format, null for none
};

std::optional<Move> FindMove(int target, int from, bool stacking)
{
    const std::optional<TapState> to = TapOf(target);
    const std::optional<TapState> at = TapOf(from);
    for (const MoveRule& rule : kMoves) {
        if (rule.target != target)
            continue;
        if (rule.from != kAnyState && rule.from != (at ? from : kUnknownState))
            continue;
        Move m;
        switch (rule.via) {
        case Via::Shortest: m.path = ShortestPath(*at, *to); break;
        case Via::Reset: m.path = platform::jtag::kResetPath; break;
        case Via::ThroughReset:
            m.path = Then(platform::jtag::kResetPath, ShortestPath(TapState::TestLogicReset, *to));
            break;
        case Via::Dwell: m.path = {0, 1}; break;
        case Via::Loop:
            if (stacking) {
                const TapState update = *to == TapState::PauseIR ? TapState::UpdateIR : TapState::UpdateDR;
                m.path = Then(ShortestPath(*at, update), ShortestPath(update, *to));
            }
            break;
        }
        if (m.path.clocks > 0 || rule.lineWithoutClocks)
            m.line = rule.line;
        return m;
    }
    return std::nullopt;
}

} // namespace

int Engine::CloseStack(eStates target)
{
    EngineState& s = m_state;
    // The TAP leaves the shift and pause states of a register: the stack's
    // trailer goes out first, from the shift state, and the TAP comes back
    // to the pause state (where a cable that exits already stands).
    if (!s.drTrailerDone && target != SHIFT_DR && target != PAUSE_DR) {
        if (s.tdr.length <= 0) {
            s.drTrailerDone = true;
        } else if (s.currentState == PAUSE_DR) {
            JumpState(SHIFT_DR);
            ShiftTrailer(kScanDR);
            if (s.currentState != PAUSE_DR)
                JumpState(PAUSE_DR);
        } else if (s.currentState == SHIFT_DR) {
            m_active->Clock();
            m_active->SetPin(kPinTdi, 0);
            ShiftTrailer(kScanDR);
        } else {
            return kCableNoPath;
        }
    }
    if (!s.irTrailerDone && target != SHIFT_IR && target != PAUSE_IR) {
        if (s.tir.length <= 0) {
            s.irTrailerDone = true;
        } else if (s.currentState == PAUSE_IR) {
            JumpState(SHIFT_IR);
            ShiftTrailer(0);
            if (s.currentState != PAUSE_IR)
                JumpState(PAUSE_IR);
        } else if (s.currentState == SHIFT_IR) {
            m_active->Clock();
            m_active->SetPin(kPinTdi, 1);
            ShiftTrailer(0);
        } else {
            return kCableNoPath;
        }
    }
    return kCableOk;
}

int Engine::JumpOlderProtocol(eStates target)
{
    EngineState& s = m_state;
    if (target == s.currentState)
        return kCableOk;
    const char* suffix = nullptr;
    switch (target) {
    case qorIDLE: suffix = "->qorIDLE\n"; break;
    case qorEXECUTE: suffix = "->qorEXECUTE\n"; break;
    case qorSHIFT: suffix = "->qorSHIFT\n"; break;
    default: return kCableNoPath;
    }
    if (m_log.Tracing()) {
        if (!m_log.Opens())
            return kCableFailed;
        m_log.Trace(std::string(m_GetCurrentStateStr(static_cast<eStates>(s.currentState))) + suffix);
    }
    CableDriver& cable = *m_active;
    // These moves always go pin by pin: MODE is the TMS pin, SDI the TDI pin.
    if (target == qorIDLE) {
        cable.SetPin(kPinTdi, 0);
        cable.PinMove(0x1F, 5);
    } else {
        if (s.mixedChain) {
            for (int i = 0; i < 2; ++i) {
                cable.SetPin(kPinTms, 1);
                cable.SetPin(kPinTdi, 1);
                cable.Clock();
                cable.SetPin(kPinTdi, 0);
                cable.SetPin(kPinTms, 0);
            }
        }
        cable.SetPin(kPinTdi, 1);
        cable.PinMove(0x01, 1);
    }
    s.currentState = target;
    return kCableOk;
}

int Engine::JumpState(eStates target)
{
    EngineState& s = m_state;
    if (s.slaveSpi || s.i2c)
        return kCableOk;
    if (!s.Jtag())
        return JumpOlderProtocol(target);
    if (s.stacking) {
        if (const int r = CloseStack(target); r < 0)
            return r;
    }
    // A move whose trace is due and cannot be written is not made.
    if (m_log.Tracing() && !m_log.Opens())
        return kCableFailed;
    const int from = s.currentState;
    // The shift states are reached through a pause state (or Capture-DR),
    // each step a move of its own.
    if (target == SHIFT_DR && from != PAUSE_DR && from != CAPTURE_DR) {
        if (from == RESET) {
            if (const int r = JumpState(IDLE); r < 0)
                return r;
        }
        if (s.currentState == IDLE || s.currentState == PAUSE_IR) {
            if (const int r = JumpState(PAUSE_DR); r < 0)
                return r;
        }
    } else if (target == SHIFT_IR && from != PAUSE_IR) {
        if (from == RESET) {
            if (const int r = JumpState(IDLE); r < 0)
                return r;
        }
        if (s.currentState == IDLE || s.currentState == PAUSE_DR) {
            if (const int r = JumpState(PAUSE_IR); r < 0)
                return r;
        }
    }
    const std::optional<Move> m = FindMove(target, s.currentState, s.stacking);
    if (!m)
        return kCableNoPath;
    if (m->line && m_log.Tracing())
        m_log.Trace(Format(m->line, m_GetCurrentStateStr(static_cast<eStates>(s.currentState))));
    m_active->Move(m->path.pattern, m->path.clocks, target);
    s.currentState = target;
    return kCableOk;
}

void Engine::RawTmsShift(unsigned char pattern, unsigned short count)
{
    if (!m_state.i2c && count > 0)
        m_active->RawMove(pattern, count);
}

} // namespace cablelink

int fnJumpState(eStates target)
{
    return cablelink::Current().JumpState(target);
}
void fnUSBShiftState(unsigned char pattern, unsigned short count)
{
    cablelink::Current().RawTmsShift(pattern, count);
}
