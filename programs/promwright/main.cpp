#include <unistd.h>

#include <string>
#include <vector>

#include "platform/system/OutOfMemory.h"
#include "programs/promwright/app/ExitCodes.h"
#include "platform/system/StopSignals.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/app/Startup.h"

namespace {

int ProgramMain(int argc, char** argv)
{
    // A generation has no point to stop at: Ctrl-C or SIGTERM ends the
    // program at once, after its private folder and any output not yet in
    // place are removed; the user's older files stay as they were.
    const platform::StopSignals stopSignals(nullptr);
    std::vector<std::string> args(argv, argv + argc);
    promwright::ConsoleUi ui(stdout, stderr, STDIN_FILENO);
    const promwright::StartupPaths paths{promwright::ProgramDirectory(), promwright::DefaultIniFile(), {}};
    return promwright::PromwrightMain(args, ui, paths);
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("promwright", promwright::kExitModel, [&] { return ProgramMain(argc, argv); });
}
