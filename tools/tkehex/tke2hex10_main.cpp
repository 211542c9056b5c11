// tke2hex10: a TKE file into C arrays and tke_file.h.

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/system/OutOfMemory.h"
#include "tools/tkehex/Tke2Hex.h"

namespace {

int ProgramMain(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tkehex::Run(tkehex::Dialect::kTke10, args, stdout, STDIN_FILENO);
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("tke2hex10", 1, [&] { return ProgramMain(argc, argv); });
}
