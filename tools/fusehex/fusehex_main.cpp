// fusehex: a JEDEC fuse file into a fuse image of its part's rows.

#include <string>
#include <vector>

#include "platform/system/OutOfMemory.h"
#include "tools/fusehex/FuseHex.h"

namespace {

int ProgramMain(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return fusehex::Run(args, stdout);
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("fusehex", -3, [&] { return ProgramMain(argc, argv); });
}
