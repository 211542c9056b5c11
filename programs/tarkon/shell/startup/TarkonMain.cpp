// The tarkon program: a chain file in, an output file or the suite's exit
// code out; without one (or with -w) its main window. The exit status keeps
// eight bits, so -N arrives as 256 - N.

#include <string>
#include <vector>

#include "platform/system/OutOfMemory.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/startup/TarkonApp.h"
#ifdef TARKON_HAS_WINDOWS
#include "programs/tarkon/chainview/windows/ChainListWindow.h"
#include "programs/tarkon/dialogs/windows/ShellDialogOpeners.h"
#include "programs/tarkon/generators/windows/GeneratorWindows.h"
#include "programs/tarkon/shell/windows/QtStartupWindows.h"
#endif

namespace {

int ProgramMain(int argc, char** argv)
{
    tarkon::ShellContext context;
    tarkon::CTarkonApp app(context);
#ifdef TARKON_HAS_WINDOWS
    // The chain window library brings its chain list through the factory,
    // the dialog and generator libraries the dialogs of the main window.
    chainwindows::ChainWindows chainWindows(context);
    tarkon::ShellDialogOpeners openers = dialogwindows::MakeShellDialogOpeners(context);
    generatorwindows::AddShellDialogOpeners(openers, context);
    tarkon::QtStartupWindows windows(argc, argv, chainWindows.Factory(), std::move(openers));
    app.SetStartupWindows(&windows);
#endif
    const std::vector<std::string> args(argv, argv + argc);
    return tarkon::ReportExitCode(context, "tarkon", app.InitInstance(args));
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("tarkon", tarkon::kExitVerifyFailed, [&] { return ProgramMain(argc, argv); });
}
