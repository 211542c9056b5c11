// jedbuild: a read-back SVF or composite file into the device's JEDEC file.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tools/jedbuild/JedBuild.h"

int main(int argc, char** argv)
{
    // The support files and the database stand beside the program itself.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    jedbuild::Environment env;
    env.programDir = ec ? std::filesystem::current_path(ec).string() : self.parent_path().string();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return jedbuild::Run(args, env);
}
