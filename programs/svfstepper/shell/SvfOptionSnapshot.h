#pragma once

// The options a Step or Go takes from "Svf Stepper Options" when it starts
// (the player keeps those of a run's first statement).

#include "programs/svfstepper/player/SvfStepperPlayer.h"
#include "stepper/StepperSettings.h"

namespace svfstepper {

inline constexpr const char* kOptionsSection = "Svf Stepper Options";

// Every key read afresh; a number that does not read is 0, a missing
// frequency 1 and a missing vendor "JTAG STANDARD"; a vendor or start state
// that matches a list item in another letter case is that item; a start
// state other than "TLR" is Run-Test/Idle; the composite file only while
// it is written.
StatementRecord ReadOptionSnapshot(stepper::StepperSettings& settings);

} // namespace svfstepper
