// tarkon_fleet: the production station, run from its window. Without a
// display, start-up runs (settings, log) and the program says why it
// cannot go on.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/OutOfMemory.h"
#include "programs/fleet/FleetCables.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetSettings.h"
#include "programs/fleet/FleetUi.h"
#ifdef TARKON_HAS_WINDOWS
#include "programs/fleet/windows/FleetWindowsApp.h"
#include "platform/system/DisplayCheck.h"
#endif

namespace {

int ProgramMain(int argc, char** argv)
{
#ifdef TARKON_HAS_WINDOWS
    // Qt ends the process when it finds no display: ask first.
    if (platform::DisplayAvailable())
        return fleet::RunWindows(argc, argv);
#endif
    fleet::ConsoleUi ui;
    fleet::FleetOutput output(ui);
    fleet::SystemCables cables;
    fleet::FleetSettings settings;
    const std::string job = fleet::JobArgument(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (!fleet::StartUp(fleet::StartPlaces::ForProcess(argv[0]), ui, output, cables, settings, job))
        return 1;
#ifdef TARKON_HAS_WINDOWS
    std::fputs("tarkon_fleet: no display; the production station runs in its window (set DISPLAY).\n", stderr);
#else
    std::fputs("tarkon_fleet: this build has no windows; the production station runs in its window.\n", stderr);
#endif
    return 1;
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("tarkon_fleet", 1, [&] { return ProgramMain(argc, argv); });
}
