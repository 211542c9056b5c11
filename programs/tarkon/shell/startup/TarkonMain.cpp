// The tarkon program: a chain file in, an output file or the suite's exit
// code out. The exit status keeps eight bits, so -N arrives as 256 - N.

#include <string>
#include <vector>

#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/startup/TarkonApp.h"

int main(int argc, char** argv)
{
    tarkon::ShellContext context;
    tarkon::CTarkonApp app(context);
    const std::vector<std::string> args(argv, argv + argc);
    return tarkon::ReportExitCode(context, "tarkon", app.InitInstance(args));
}
