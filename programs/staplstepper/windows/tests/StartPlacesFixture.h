#pragma once

// A StaplStepper started in a folder of its own for tests and benchmarks:
// its places under the folder and a start-up that asks and shows nothing.

#include <string>

#include "programs/staplstepper/shell/StaplStepperStart.h"

namespace stapltest {

struct QuietUi : staplstepper::StartupUi {
    void InfoBox(const std::string&) override {}
    void MessageBox(const std::string&) override {}
    bool AskLogFileOptions(staplstepper::StaplStepperContext&, std::string&) override { return false; }
};

inline staplstepper::StartPlaces Places(const std::string& root)
{
    staplstepper::StartPlaces p;
    p.exePath = root + "/bin/staplstepper";
    p.profilePath = root + "/config/tarkon/StaplStepper.ini";
    p.stateDir = root + "/state/tarkon";
    return p;
}

} // namespace stapltest
