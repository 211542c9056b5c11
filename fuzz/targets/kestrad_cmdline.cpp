// Kestrad's start with its command line, as the program starts: the input is
// the argument vector, one argument a line, with "$XCF", "$XCF1532" and
// "$DIR" for a project, an IEEE 1532 project and the run's folder
// (fuzz/FuzzArgs.h). Settings, the working folder's probe and the log (the
// -logfile a line names included) stay in the run's folder; the start goes
// up to the download, which needs the unit, and no further. No window: a
// start without arguments says so.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzArgs.h"
#include "programs/kestrad/app/KestradApp.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/startup/CommandLineSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string src = fuzz::SourceDir();
    static const std::vector<fuzz::Fixture> fixtures = {
        {"$XCF", "kestrad.xcf", src + "/examples/kestrad.xcf"},
        {"$XCF1532", "kestrad1532.xcf", src + "/examples/kestrad1532.xcf"},
        {"$DLD", "chain.dld", src + "/programs/tarkon/shell/startup/tests/data/legacy.dld"},
    };
    static std::FILE* sink = std::fopen("/dev/null", "w");
    const fuzz::ArgumentRun run(data, size, fixtures);
    std::vector<std::string> args{"kestrad"};
    args.insert(args.end(), run.Args().begin(), run.Args().end());

    tarkon::ShellContext context;
    context.consoleOut = sink;
    context.errorOut = sink;
    context.consoleIn = -1;
    kestrad::CKestradApp app(context);
    app.SetProgramPath(std::string(fuzz::ProgramDir()) + "/kestrad");
    // The working folder is the run's: the profile says so.
    context.profilePath = run.Folder() + "/Kestrad.ini";
    context.registryPath = run.Folder() + "/Registry.ini";
    std::ofstream(context.profilePath) << "[Directory]\nWorking Directory=" << run.Folder() << "\n";
    bool download = false;
    const int rc = app.Start(args, download);
    fuzz::Require(!download || rc == tarkon::kExitSuccess, "a start that reaches the download has succeeded");
    fuzz::Require(!download || !app.CommandLine().inputFile.empty(), "the download has its input file");
    fuzz::Require(rc <= tarkon::kExitSuccess, "a start ends with 0 or one of the suite's negative codes");
    return 0;
}
