#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/OutOfMemory.h"
#include "programs/bridge/ChainList.h"

namespace {

int ProgramMain(int argc, char** argv)
{
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return chainlister::Run(args, stdout, stderr);
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("chainlister", 1, [&] { return ProgramMain(argc, argv); });
}
