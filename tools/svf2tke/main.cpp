// svf2tke8 ... svf2tke12: one source, built once per program.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/OutOfMemory.h"
#include "tools/tke/SvfToTke.h"

namespace {

constexpr const char* kProgramNames[] = {"svf2tke8", "svf2tke9", "svf2tke10", "svf2tke11", "svf2tke12"};
constexpr const char* kProgramName = kProgramNames[SVF2TKE_PROGRAM];
// svf2tke8 and svf2tke9 end every failure with 1.
constexpr int kOutOfMemoryCode = SVF2TKE_PROGRAM <= 1 ? 1 : tke::kErrMemory;

int ProgramMain(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_DFL);
    std::vector<std::string> args(argv + 1, argv + argc);
    return tke::RunProgram(static_cast<tke::Program>(SVF2TKE_PROGRAM), args, [](const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
    });
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain(kProgramName, kOutOfMemoryCode, [&] { return ProgramMain(argc, argv); });
}
