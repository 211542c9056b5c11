/*
 * Turns what the player knows into the terms of the manual TAP window. ManualPadding takes lengths
 * and bits from the open run's options and passes its two end states through EndState;
 * ManualStartState translates a current state by a wider table. The two tables differ in their
 * fallback: EndState gives -1 for a state it does not list, ManualStartState gives
 * Test-Logic-Reset.
 */
#include "programs/svfstepper/shell/SvfManualTap.h"

#include "svfplayer/SvfPlayer.h"

namespace svfstepper {

namespace {

using stepper::TapState;

// The player's states that a shift may end in, as the window numbers them
// (-1 for any other).
int EndState(int playerState)
{
    switch (playerState) {
    case svfplayer::kReset: return static_cast<int>(TapState::TestLogicReset);
    case svfplayer::kIdle: return static_cast<int>(TapState::RunTestIdle);
    case svfplayer::kDrPause: return static_cast<int>(TapState::PauseDR);
    case svfplayer::kIrPause: return static_cast<int>(TapState::PauseIR);
    case svfplayer::kDrShift: return static_cast<int>(TapState::ShiftDR);
    case svfplayer::kIrShift: return static_cast<int>(TapState::ShiftIR);
    default: return -1;
    }
}

} // namespace

stepper::TapPadding ManualPadding(const StepperPlayer& player)
{
    stepper::TapPadding t;
    const svfplayer::SvfPlayer* p = player.Player();
    // Player() is null while no run is open, so it must be tested before the options are read
    // through it.
    if (!p) {
        // Before any statement the player's shifts end in Run-Test/Idle.
        t.drEnd = t.irEnd = EndState(svfplayer::kIdle);
        return t;
    }
    const svfplayer::PlayOptions& o = p->Options();
    // Each length goes with the bits copied below it; take both from the same option, or a shift
    // would be padded with another field's data.
    t.drHeader = o.hdr.length;
    t.irHeader = o.hir.length;
    t.drTrailer = o.tdr.length;
    t.irTrailer = o.tir.length;
    t.drHeaderBits = o.hdr.bits;
    t.irHeaderBits = o.hir.bits;
    t.drTrailerBits = o.tdr.bits;
    t.irTrailerBits = o.tir.bits;
    // The end states come from the player itself, not from the options that hold the padding.
    t.drEnd = EndState(p->EndDrState());
    t.irEnd = EndState(p->EndIrState());
    return t;
}

TapState ManualStartState(int playerState)
{
    switch (playerState) {
    case svfplayer::kIdle: return TapState::RunTestIdle;
    case svfplayer::kDrCapture: return TapState::CaptureDR;
    case svfplayer::kIrCapture: return TapState::CaptureIR;
    case svfplayer::kDrExit1: return TapState::Exit1DR;
    case svfplayer::kIrExit1: return TapState::Exit1IR;
    case svfplayer::kDrExit2: return TapState::Exit2DR;
    case svfplayer::kIrExit2: return TapState::Exit2IR;
    case svfplayer::kDrPause: return TapState::PauseDR;
    case svfplayer::kIrPause: return TapState::PauseIR;
    case svfplayer::kDrUpdate: return TapState::UpdateDR;
    case svfplayer::kIrUpdate: return TapState::UpdateIR;
    case svfplayer::kDrShift: return TapState::ShiftDR;
    case svfplayer::kIrShift: return TapState::ShiftIR;
    // The player's kReset lands here too, having no case of its own.
    default: return TapState::TestLogicReset;
    }
}

} // namespace svfstepper
