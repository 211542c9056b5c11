#pragma once

#include <cstdint>

namespace sim {

// The sixteen states of the IEEE 1149.1 TAP controller.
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
TapState NextTapState(TapState state, bool tms);

// "Test-Logic-Reset", "Run-Test/Idle", "Shift-DR" ...
const char* TapStateName(TapState state);

} // namespace sim
