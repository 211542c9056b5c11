// tarkon_fleet: the production station. Its work is started from its
// window; without one, start-up runs (settings, log) and the program says
// where the window is.

#include <cstdio>

#include "programs/fleet/FleetCables.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetSettings.h"
#include "programs/fleet/FleetUi.h"

int main(int argc, char** argv)
{
    (void)argc;
    fleet::ConsoleUi ui;
    fleet::FleetOutput output(ui);
    fleet::SystemCables cables;
    fleet::FleetSettings settings;
    if (!fleet::StartUp(fleet::StartPlaces::ForProcess(argv[0]), ui, output, cables, settings))
        return 1;
    std::fputs("tarkon_fleet: the production station is run from its window, which this build does not have yet "
               "(it comes with the Qt windows).\n",
               stderr);
    return 1;
}
