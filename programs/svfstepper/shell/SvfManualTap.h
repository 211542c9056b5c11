#pragma once

// What SvfStepper's Manual TAP Operations window reads of the player: the
// padding of a shift by hand (the run's HDR, HIR, TDR and TIR with their
// data, ENDDR and ENDIR) and the state it assumes the board was left in.

#include "programs/svfstepper/player/SvfStepperPlayer.h"
#include "stepper/TapBitDriver.h"

namespace svfstepper {

// While no run is open: no padding, and the end states a run starts with.
stepper::TapPadding ManualPadding(const StepperPlayer& player);

// The window's starting state for the player's TAP state: Test-Logic-Reset
// for Unknown and the two Select states, which the player never rests in.
stepper::TapState ManualStartState(int playerState);

} // namespace svfstepper
