#pragma once

// The Manual TAP Operations window's texts are the steppers' shared ones.

#include "stepper/ManualTapTexts.h"

namespace staplstepper {
using stepper::ManualTapTexts;
}
