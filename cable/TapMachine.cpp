// The TAP state machine: fixed TMS sequences between the stable states the
// engine tracks, and the three states of the older protocol.

#include "cable/EngineState.h"

namespace cablelink {

namespace {

struct Move {
    int result = 0;        // 0, or -2 when no path is defined
    unsigned pattern = 0;  // TMS bits, bit 0 first
    int clocks = 0;
    std::string line;      // the trace line, empty for none
};

bool KnownState(int state)
{
    return (state >= RESET && state <= SHIFT_IR) || state == CAPTURE_DR;
}

Move Jtag(int target, int from, bool stacking)
{
    Move m;
    auto set = [&m](unsigned pattern, int clocks, std::string line) {
        m.pattern = pattern;
        m.clocks = clocks;
        m.line = std::move(line);
    };
    const std::string name = m_GetCurrentStateStr(static_cast<eStates>(from));
    switch (target) {
    case RESET:
        set(0xFF, 5, name + "->RESET\n");
        return m;
    case IDLE:
        if (from == RESET || from == IDLE)
            set(0x00, 1, name + "->IDLE\n");
        else if (!KnownState(from))
            // Nothing says where the TAP stands: only Test-Logic-Reset is
            // reachable from anywhere, so go through it.
            set(0x1F, 6, name + "->IDLE\n");
        else
            set(0x03, 3, name + "->IDLE\n");
        return m;
    case PAUSE_IR:
        switch (from) {
        case RESET: set(0x16, 6, "RESET->PAUSE-IR\n"); return m;
        case IDLE: set(0x0B, 5, "IDLE->PAUSE-IR\n"); return m;
        case PAUSE_IR:
            if (stacking)
                set(0x2F, 7, "PAUSE-IR->PAUSE-IR\n");
            else
                set(0, 0, "PAUSE-IR->PAUSE-IR\n");
            return m;
        case PAUSE_DR: set(0x2F, 7, "PAUSE-DR->PAUSE-IR\n"); return m;
        case SHIFT_DR: set(0x2F, 7, "SHIFT-DR->PAUSE-IR\n"); return m;
        case SHIFT_IR: set(0x01, 2, "SHIFT_IR->PAUSE-IR\n"); return m;
        default: break;
        }
        break;
    case PAUSE_DR:
        switch (from) {
        case RESET: set(0x0A, 5, "RESET->PAUSE-DR\n"); return m;
        case IDLE: set(0x05, 4, "IDLE->PAUSE-DR\n"); return m;
        case PAUSE_IR: set(0x17, 6, "PAUSE-IR->PAUSE-DR\n"); return m;
        case PAUSE_DR:
            if (stacking)
                set(0x17, 6, "PAUSE-DR->PAUSE-DR\n");
            return m;
        case SHIFT_DR: set(0x01, 2, "SHIFT-DR->PAUSE-DR\n"); return m;
        case SHIFT_IR: set(0x17, 6, "SHIFT-IR->PAUSE-DR\n"); return m;
        default: break;
        }
        break;
    case SHIFT_DR:
        if (from == PAUSE_DR) {
            set(0x01, 2, "PAUSE-DR->SHIFT-DR\n");
            return m;
        }
        if (from == CAPTURE_DR) {
            set(0x00, 1, "CAPTURE-DR->SHIFT-DR\n");
            return m;
        }
        break;
    case SHIFT_IR:
        if (from == PAUSE_IR) {
            set(0x01, 2, "PAUSE-IR->SHIFT-IR\n");
            return m;
        }
        break;
    case CAPTURE_DR:
        if (from == PAUSE_DR) {
            set(0x07, 4, "PAUSE-DR->CAPTURE-DR\n");
            return m;
        }
        break;
    default:
        break;
    }
    m.result = -2;
    return m;
}

void ClockMove(const Move& m, bool jtag)
{
    EngineState& s = State();
    if (jtag && m.clocks > 0 && s.ftdiOpen) {
        JTAG_MoveToNewState(s.ftdiHandle, m.pattern, static_cast<unsigned long>(m.clocks));
        return;
    }
    if (jtag && m.clocks > 0 && s.ezusbOpen) {
        const unsigned char pattern = static_cast<unsigned char>(m.pattern & 0xFF);
        if (s.frequency < 800.0f)
            boolUSBShiftStatewDelay(&s.usbHandle, pattern, m.clocks);
        else
            boolUSBShiftState(&s.usbHandle, pattern, m.clocks);
        return;
    }
    for (int i = 0; i < m.clocks; ++i) {
        SetPin(kPinTms, (m.pattern >> i) & 1);
        fnTClock();
    }
    SetPin(kPinTdi, 0);
    SetPin(kPinTms, 0);
}

void TellFtdi(int target)
{
    EngineState& s = State();
    if (!s.ftdiOpen)
        return;
    unsigned long code = 0;
    switch (target) {
    case RESET: code = FTC_STATE_RESET; break;
    case IDLE: code = FTC_STATE_IDLE; break;
    case PAUSE_DR: code = FTC_STATE_PAUSE_DR; break;
    case PAUSE_IR: code = FTC_STATE_PAUSE_IR; break;
    case SHIFT_DR: code = FTC_STATE_SHIFT_DR; break;
    case SHIFT_IR: code = FTC_STATE_SHIFT_IR; break;
    default: return;
    }
    JTAG_SetCurrentJTAGState(s.ftdiHandle, code);
}

// Closes a pending stack before the TAP leaves the shift and pause states.
int CloseStack(int target)
{
    EngineState& s = State();
    if (!s.drTrailerDone && target != SHIFT_DR && target != PAUSE_DR) {
        if (s.tdr.length <= 0) {
            s.drTrailerDone = true;
        } else if (s.currentState == PAUSE_DR) {
            fnJumpState(SHIFT_DR);
            ShiftTrailer(kScanDR);
            fnJumpState(PAUSE_DR);
        } else if (s.currentState == SHIFT_DR) {
            fnTClock();
            SetPin(kPinTdi, 0);
            ShiftTrailer(kScanDR);
        } else {
            return -2;
        }
    }
    if (!s.irTrailerDone && target != SHIFT_IR && target != PAUSE_IR) {
        if (s.tir.length <= 0) {
            s.irTrailerDone = true;
        } else if (s.currentState == PAUSE_IR) {
            fnJumpState(SHIFT_IR);
            ShiftTrailer(0);
            fnJumpState(PAUSE_IR);
        } else if (s.currentState == SHIFT_IR) {
            fnTClock();
            SetPin(kPinTdi, 1);
            ShiftTrailer(0);
        } else {
            return -2;
        }
    }
    return 0;
}

int JumpIsp(int target)
{
    EngineState& s = State();
    if (target == s.currentState)
        return 0;
    Move m;
    switch (target) {
    case qorIDLE:
        m.line = std::string(m_GetCurrentStateStr(static_cast<eStates>(s.currentState))) + "->qorIDLE\n";
        break;
    case qorEXECUTE:
    case qorSHIFT:
        m.line = std::string(m_GetCurrentStateStr(static_cast<eStates>(s.currentState))) +
                 (target == qorEXECUTE ? "->qorEXECUTE\n" : "->qorSHIFT\n");
        break;
    default:
        return -2;
    }
    if (Tracing())
        Trace(m.line);
    if (target == qorIDLE) {
        SetPin(kPinTdi, 0);
        m.pattern = 0xFF;
        m.clocks = 5;
    } else {
        if (s.mixedChain) {
            for (int i = 0; i < 2; ++i) {
                SetPin(kPinTms, 1);
                SetPin(kPinTdi, 1);
                fnTClock();
                SetPin(kPinTdi, 0);
                SetPin(kPinTms, 0);
            }
        }
        SetPin(kPinTdi, 1);
        m.pattern = 0x01;
        m.clocks = 1;
    }
    ClockMove(m, false);
    s.currentState = target;
    return 0;
}

} // namespace

} // namespace cablelink

using cablelink::State;

int fnJumpState(eStates target)
{
    cablelink::EngineState& s = State();
    if (s.slaveSpi || s.i2c)
        return 0;
    if (s.protocol != JTAG_1149_1)
        return cablelink::JumpIsp(target);
    if (s.stacking) {
        const int r = cablelink::CloseStack(target);
        if (r < 0)
            return r;
    }
    const int from = s.currentState;
    // The shift states are reached through a pause state (or Capture-DR),
    // each step a move of its own.
    if (target == SHIFT_DR && from != PAUSE_DR && from != CAPTURE_DR) {
        if (from == RESET) {
            if (int r = fnJumpState(IDLE); r < 0)
                return r;
        }
        if (s.currentState == IDLE || s.currentState == PAUSE_IR) {
            if (int r = fnJumpState(PAUSE_DR); r < 0)
                return r;
        }
    } else if (target == SHIFT_IR && from != PAUSE_IR) {
        if (from == RESET) {
            if (int r = fnJumpState(IDLE); r < 0)
                return r;
        }
        if (s.currentState == IDLE || s.currentState == PAUSE_DR) {
            if (int r = fnJumpState(PAUSE_IR); r < 0)
                return r;
        }
    }
    const cablelink::Move m = cablelink::Jtag(target, s.currentState, s.stacking);
    if (m.result < 0)
        return m.result;
    if (!m.line.empty() && cablelink::Tracing())
        cablelink::Trace(m.line);
    cablelink::ClockMove(m, true);
    if (m.clocks > 0 && s.ftdiOpen)
        cablelink::TellFtdi(target);
    s.currentState = target;
    return 0;
}

void fnUSBShiftState(unsigned char pattern, unsigned short count)
{
    cablelink::EngineState& s = State();
    if (s.i2c || count == 0)
        return;
    if (s.ftdiOpen) {
        JTAG_MoveToNewState(s.ftdiHandle, pattern, count);
    } else if (s.ezusbOpen) {
        if (s.frequency < 800.0f)
            boolUSBShiftStatewDelay(&s.usbHandle, pattern, count);
        else
            boolUSBShiftState(&s.usbHandle, pattern, count);
    }
}
