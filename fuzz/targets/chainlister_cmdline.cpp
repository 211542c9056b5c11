// The chain lister's command line (chainlister), run in process: the input
// is its argument vector, one argument a line: the program's folder, the
// chain or device-list file, the flag and the list to write. "$PROGDIR" is
// the folder of the fuzz programs, with its device database and DTDs;
// "$XCF" and "$NOJTAG" are chain files, "$LST" a device list
// (fuzz/FuzzArgs.h). The list a run writes stays in its folder.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzArgs.h"
#include "programs/bridge/ChainList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string src = fuzz::SourceDir();
    static const std::vector<fuzz::Fixture> fixtures = {
        {"$XCF", "chain.xcf", src + "/examples/chain.xcf"},
        {"$NOJTAG", "nojtag.xcf", src + "/programs/bridge/tests/data/nojtag.xcf"},
        {"$LST", "list.lst", src + "/programs/bridge/tests/data/list.lst"},
    };
    static std::FILE* null = std::fopen("/dev/null", "w+");
    const fuzz::ArgumentRun run(data, size, fixtures);
    std::vector<std::string> args = run.Args();
    for (std::string& a : args)
        if (a == "$PROGDIR")
            a = fuzz::ProgramDir();
    const int rc = chainlister::Run(args, null, null);
    fuzz::Require(rc >= -8 && rc <= 8, "an exit code of the lister's own");
    return 0;
}
