#pragma once

// The IEEE 1149.1 TAP controller: its sixteen states, the state after each
// TCK edge, and the shortest TMS sequence from any state to any other.

#include <cstdint>

namespace platform::jtag {

enum class TapState : uint8_t {
    TestLogicReset,
    RunTestIdle,
    SelectDRScan,
    CaptureDR,
    ShiftDR,
    Exit1DR,
    PauseDR,
    Exit2DR,
    UpdateDR,
    SelectIRScan,
    CaptureIR,
    ShiftIR,
    Exit1IR,
    PauseIR,
    Exit2IR,
    UpdateIR,
};

constexpr int kTapStateCount = 16;

// The state after a rising TCK edge with the given TMS.
constexpr TapState NextTapState(TapState state, bool tms)
{
    using S = TapState;
    switch (state) {
    case S::TestLogicReset: return tms ? S::TestLogicReset : S::RunTestIdle;
    case S::RunTestIdle: return tms ? S::SelectDRScan : S::RunTestIdle;
    case S::SelectDRScan: return tms ? S::SelectIRScan : S::CaptureDR;
    case S::CaptureDR: return tms ? S::Exit1DR : S::ShiftDR;
    case S::ShiftDR: return tms ? S::Exit1DR : S::ShiftDR;
    case S::Exit1DR: return tms ? S::UpdateDR : S::PauseDR;
    case S::PauseDR: return tms ? S::Exit2DR : S::PauseDR;
    case S::Exit2DR: return tms ? S::UpdateDR : S::ShiftDR;
    case S::UpdateDR: return tms ? S::SelectDRScan : S::RunTestIdle;
    case S::SelectIRScan: return tms ? S::TestLogicReset : S::CaptureIR;
    case S::CaptureIR: return tms ? S::Exit1IR : S::ShiftIR;
    case S::ShiftIR: return tms ? S::Exit1IR : S::ShiftIR;
    case S::Exit1IR: return tms ? S::UpdateIR : S::PauseIR;
    case S::PauseIR: return tms ? S::Exit2IR : S::PauseIR;
    case S::Exit2IR: return tms ? S::UpdateIR : S::ShiftIR;
    case S::UpdateIR: return tms ? S::SelectDRScan : S::RunTestIdle;
    }
    return S::TestLogicReset;
}

// "Test-Logic-Reset", "Run-Test/Idle", "Shift-DR" ...
const char* TapStateName(TapState state);

// A TMS sequence: `clocks` TCK pulses, TMS of pulse i in bit i of `pattern`.
struct TmsPath {
    uint32_t pattern = 0;
    int clocks = 0;
};

// Five pulses with TMS high reach Test-Logic-Reset from every state.
inline constexpr TmsPath kResetPath{0x1F, 5};

// The shortest TMS sequence from one state to another; no clocks from a
// state to itself. Every pair has exactly one such sequence.
TmsPath ShortestPath(TapState from, TapState to);

// The state that a sequence leads to.
constexpr TapState Walk(TapState from, TmsPath path)
{
    for (int i = 0; i < path.clocks; ++i)
        from = NextTapState(from, (path.pattern >> i) & 1);
    return from;
}

} // namespace platform::jtag
