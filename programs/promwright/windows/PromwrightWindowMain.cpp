// promwright: with arguments a file generation on the console; without,
// the window, which needs a display (asked for before the toolkit starts).
#include <unistd.h>

#include <QApplication>

#include <string>
#include <vector>

#include "platform/system/OutOfMemory.h"
#include "programs/promwright/app/ExitCodes.h"
#include "platform/system/DisplayCheck.h"
#include "platform/system/StopSignals.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/app/Startup.h"
#include "programs/promwright/windows/PromwrightFrame.h"
#include "programs/promwright/windows/QtPromwrightUi.h"

namespace {

int ProgramMain(int argc, char** argv)
{
    const platform::StopSignals stopSignals(nullptr);
    std::vector<std::string> args(argv, argv + argc);
    promwright::StartupPaths paths{promwright::ProgramDirectory(), promwright::DefaultIniFile(), {}};
    if (args.size() > 1 || !platform::DisplayAvailable()) {
        if (args.size() <= 1)
            paths.noWindow = "There is no display to show Promwright's window on; the command line runs without one.";
        promwright::ConsoleUi ui(stdout, stderr, STDIN_FILENO);
        return promwright::PromwrightMain(args, ui, paths);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Promwright"));
    promwright::QtPromwrightUi ui(app);
    return promwright::PromwrightMain(args, ui, paths, [&](PromwrightMainWindow& core) {
        promwright::PromwrightWidgetHost host(core.GetIniFile(), ui);
        promwright::CPromwrightFrame frame(core, ui, host);
        frame.show();
        return QApplication::exec();
    });
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("promwright", promwright::kExitModel, [&] { return ProgramMain(argc, argv); });
}
