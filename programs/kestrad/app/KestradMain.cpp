// The kestrad program: a one-device project in, the programmer unit set up
// and the device programmed, the suite's exit code out.

#include <string>
#include <vector>

#include "programs/kestrad/app/KestradApp.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/ExitReport.h"

int main(int argc, char** argv)
{
    tarkon::ShellContext context;
    kestrad::CKestradApp app(context);
    const std::vector<std::string> args(argv, argv + argc);
    return tarkon::ReportExitCode(context, "kestrad", app.InitInstance(args));
}
