// The kestrad program: without arguments its window; with a one-device
// project on the command line the unit set up and the device programmed,
// the suite's exit code out.

#include <string>
#include <vector>

#include "platform/system/OutOfMemory.h"
#include "programs/kestrad/app/KestradApp.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#ifdef TARKON_HAS_WINDOWS
#include "programs/kestrad/windows/KestradWindowsApp.h"
#endif

namespace {

int ProgramMain(int argc, char** argv)
{
    tarkon::ShellContext context;
    const std::vector<std::string> args(argv, argv + argc);
#ifdef TARKON_HAS_WINDOWS
    kestrad::QtKestradWindows windows(argc, argv);
#endif
    kestrad::CKestradApp app(context);
#ifdef TARKON_HAS_WINDOWS
    app.SetWindows(&windows);
#endif
    return tarkon::ReportExitCode(context, "kestrad", app.InitInstance(args));
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("kestrad", -11, [&] { return ProgramMain(argc, argv); });
}
