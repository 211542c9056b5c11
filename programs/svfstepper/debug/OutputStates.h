#pragma once

// How SvfStepper's output view shows the player's TAP state: its name in
// the state box and the state marked in the diagram.

#include <optional>

#include "platform/jtag/TapGraph.h"

namespace svfstepper {

struct OutputState {
    const char* text;
    // The state marked in the diagram; none for "Unknown" (no state is
    // marked).
    std::optional<platform::jtag::TapState> picture;
};

// The player's state code (svfplayer::PlayerTapState, -1 and 0 unknown);
// none for the two Select states and codes out of range: what is shown
// stays.
std::optional<OutputState> OutputStateOf(int state);

} // namespace svfstepper
