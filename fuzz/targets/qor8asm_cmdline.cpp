// The Pelto-8 assembler's command line (qor8asm), run in process: the input
// is its argument vector, one argument a line. "$SRC" is a source using
// every instruction and "$EDIF" a netlist with memory initialisation
// properties (fuzz/FuzzArgs.h); the files a run writes stay in its folder,
// and an image for standard output goes nowhere.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzArgs.h"
#include "tools/qor8asm/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    const std::string src = fuzz::SourceDir();
    static const std::vector<fuzz::Fixture> fixtures = {
        {"$SRC", "every.s", src + "/tools/qor8asm/tests/data/every.s"},
        {"$EDIF", "prom.edf", src + "/fuzz/fixtures/pelto8/prom.edf"},
    };
    const fuzz::ArgumentRun run(data, size, fixtures);
    std::vector<std::string> args = {"qor8asm"};
    args.insert(args.end(), run.Args().begin(), run.Args().end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = pelto8::RunAssemblerCommandLine(static_cast<int>(args.size()), argv.data());
    fuzz::Require(rc == 0 || rc == 1 || rc == -1, "an exit code of the assembler's own");
    return 0;
}
