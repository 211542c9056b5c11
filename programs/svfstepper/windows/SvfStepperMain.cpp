// svfstepper: edits SVF and TKE files and steps or runs them on a download
// cable. A hidden run ("/h") makes no window: it plays an SVF file or
// converts a TKE file and ends with the result; window mode needs a
// display, which is asked for before the toolkit starts.
#include <QMainWindow>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/OutOfMemory.h"
#include "programs/svfstepper/shell/SvfStepperStart.h"
#include "programs/svfstepper/windows/MainFrame.h"
#include "programs/svfstepper/windows/SvfPictures.h"
#include "stepper/windows/StepperMain.h"
#include "stepper/windows/StepperWidgetHost.h"

namespace {

int ProgramMain(int argc, char** argv)
{
    using namespace svfstepper;
    std::vector<std::string> args(argv + 1, argv + argc);
    const CommandLine line = ParseCommandLine(args);
    if (!line.valid) {
        std::fprintf(stderr, "%s: %s\n", kCommandName, line.error.c_str());
        return kExitFailed;
    }
    SvfStepperContext context(StartPlaces::ForProcess(argv[0], kIniName));
    if (line.hidden) {
        stepper::ConsoleStartupUi ui(kCommandName);
        return RunHidden(context, ui, line);
    }
    stepper::WindowStart start{kCommandName, "SvfStepper", ProgramIcon, {}, {}, {}};
    start.prepare = [&](stepper::StartupUi& ui) { return PrepareStart(context, ui, line); };
    start.makeFrame = [&](stepper::StepperWidgetHost& host) -> std::unique_ptr<QMainWindow> {
        return std::make_unique<CMainFrame>(context, host);
    };
    start.startFrame = [](QMainWindow& frame) { static_cast<CMainFrame&>(frame).Start(); };
    return stepper::RunWindows(argc, argv, context, start, kExitFailed);
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("svfstepper", svfstepper::kExitFailed, [&] { return ProgramMain(argc, argv); });
}
