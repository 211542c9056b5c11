#pragma once

// The simulated devices follow the one TAP graph of the code base.

#include "platform/jtag/TapGraph.h"

namespace sim {

using platform::jtag::kTapStateCount;
using platform::jtag::NextTapState;
using platform::jtag::TapState;
using platform::jtag::TapStateName;

} // namespace sim
