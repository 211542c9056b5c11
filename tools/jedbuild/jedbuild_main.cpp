// jedbuild: a read-back SVF or composite file into the device's JEDEC file.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/system/OutOfMemory.h"
#include "platform/system/OwnPath.h"
#include "tools/jedbuild/JedBuild.h"

namespace {

int ProgramMain(int argc, char** argv)
{
    // The support files and the database stand beside the program itself.
    const std::string self = platform::OwnExecutablePath();
    jedbuild::Environment env;
    std::error_code ec;
    env.programDir = self.empty() ? std::filesystem::current_path(ec).string()
                                  : std::filesystem::path(self).parent_path().string();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return jedbuild::Run(args, env);
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("jedbuild", -1, [&] { return ProgramMain(argc, argv); });
}
