/*
 * Finds where the running program lies: OwnExecutablePath reads the kernel's link to the
 * executable, and ProgramDirectory turns such a path into the folder that holds it.
 */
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

std::string ProgramDirectory(const std::string& exePath)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(exePath);
    if (!path.has_parent_path())
        return fs::current_path(ec).string();
    const fs::path absolute = fs::absolute(path, ec);
    // Run from /w, "bin/../app/run" becomes /w/bin/../app/run and then /w/app. The normalizing
    // works on the text alone and resolves no symbolic links. If absolute fails, the path is used
    // as given.
    return (ec ? path : absolute).parent_path().lexically_normal().string();
}

} // namespace platform
