/*
 * Builds the station's core and its window as locals of one function, then runs the event loop
 * until the program ends. Each object is declared after those it takes by reference, so it is
 * destroyed before them. A start-up that fails ends with exit code 1 before the view or the frame
 * exists.
 */
#include "programs/fleet/windows/FleetWindowsApp.h"

#include <QApplication>

#include <algorithm>

#include "platform/system/Clock.h"
#include "programs/fleet/ChildLauncher.h"
#include "programs/fleet/FleetCables.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetSettings.h"
#include "programs/fleet/FleetView.h"
#include "programs/fleet/windows/FileOptionsDialog.h"
#include "programs/fleet/windows/FleetMainFrame.h"
#include "programs/fleet/windows/FleetPictures.h"
#include "programs/fleet/windows/FleetWidgetHost.h"
#include "programs/fleet/windows/QtFleetUi.h"

namespace fleet {

int RunWindows(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(FleetIcon());
    QtFleetUi ui;
    FleetOutput output(ui);
    SystemCables cables;
    FleetSettings settings;
    // A log that cannot be written asks for another before the window is
    // there.
    FleetWidgetHost host(settings, output);
    // The job named at start is no log either.
    const std::string job = JobArgument(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    // StartUp can reach the dialog through ui; without this function QtFleetUi::FileOptions
    // answers false, as for a cancelled dialog.
    ui.fileOptionsDialog = [&settings, &host, &job](std::string& logName) {
        return RunFileOptions(settings, host, logName, nullptr, job);
    };
    if (!StartUp(StartPlaces::ForProcess(argv[0]), ui, output, cables, settings, job))
        return 1;
    SystemChildLauncher children;
    FleetView view(ui, output, children, cables, platform::GetClock(),
                   {settings.programDir, settings.TarkonSetting()});
    CMainFrame frame({settings, output, cables, ui, view});
    frame.show();
    if (!job.empty())
        view.OpenJobAsking(job);
    // Comes after the job is opened, so that the commands are set for it.
    frame.UpdateCommands();
    return QApplication::exec();
}

} // namespace fleet
