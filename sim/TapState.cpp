/*
 * Steps the JTAG TAP state machine by one rising TCK edge and turns a state into its standard
 * name; neither function keeps anything between calls.
 */
#include "sim/TapState.h"

namespace sim {

// Five clocks with TMS high reach Test-Logic-Reset from any state; from ShiftDR they pass Exit1DR,
// UpdateDR, SelectDRScan and SelectIRScan on the way.
TapState NextTapState(TapState state, bool tms)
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

const char* TapStateName(TapState state)
{
    // Indexed by the numeric value of the state, so the order must match the enumeration; a value
    // outside it gives a question mark.
    static const char* const names[kTapStateCount] = {
        "Test-Logic-Reset", "Run-Test/Idle", "Select-DR-Scan", "Capture-DR",
        "Shift-DR",         "Exit1-DR",      "Pause-DR",       "Exit2-DR",
        "Update-DR",        "Select-IR-Scan", "Capture-IR",    "Shift-IR",
        "Exit1-IR",         "Pause-IR",      "Exit2-IR",       "Update-IR",
    };
    const int i = static_cast<int>(state);
    return i >= 0 && i < kTapStateCount ? names[i] : "?";
}

} // namespace sim
