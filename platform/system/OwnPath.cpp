#include "platform/system/OwnPath.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string OwnExecutablePath()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

} // namespace platform
