/*
 * Translates the player's TAP state code into the label and diagram state to show, through a
 * single switch that keeps nothing between calls. Each code is matched by name rather than cast,
 * so the player's numbering and that of the diagram's states need not agree.
 */
#include "programs/svfstepper/debug/OutputStates.h"

#include "svfplayer/SvfPlayer.h"

namespace svfstepper {

std::optional<OutputState> OutputStateOf(int state)
{
    using T = platform::jtag::TapState;
    namespace p = svfplayer;
    switch (state) {
    case -1:
    // An engaged result with an empty picture: the caller gets a text to show, whereas the default
    // case gives it nothing at all.
    case p::kUnknown: return OutputState{"Unknown", std::nullopt};
    case p::kReset: return OutputState{"Test-Logic-Reset", T::TestLogicReset};
    case p::kIdle: return OutputState{"Run-Test/Idle", T::RunTestIdle};
    case p::kDrCapture: return OutputState{"Capture-DR", T::CaptureDR};
    case p::kIrCapture: return OutputState{"Capture-IR", T::CaptureIR};
    case p::kDrExit1: return OutputState{"Exit1-DR", T::Exit1DR};
    case p::kIrExit1: return OutputState{"Exit1-IR", T::Exit1IR};
    case p::kDrExit2: return OutputState{"Exit2-DR", T::Exit2DR};
    case p::kIrExit2: return OutputState{"Exit2-IR", T::Exit2IR};
    case p::kDrPause: return OutputState{"Pause-DR", T::PauseDR};
    case p::kIrPause: return OutputState{"Pause-IR", T::PauseIR};
    case p::kDrUpdate: return OutputState{"Update-DR", T::UpdateDR};
    case p::kIrUpdate: return OutputState{"Update-IR", T::UpdateIR};
    case p::kDrShift: return OutputState{"Shift-DR", T::ShiftDR};
    case p::kIrShift: return OutputState{"Shift-IR", T::ShiftIR};
    default: return std::nullopt;
    }
}

} // namespace svfstepper
