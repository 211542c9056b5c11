#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace testsupport {

// The user and group a check runs as when the tests run as root: permission
// bits do not stop root, so what they guard is checked as an ordinary user.
inline constexpr uid_t kUnprivilegedId = 65534;

// What RunUnprivileged gives when the check could not run.
inline constexpr int kNotRun = -1;

// As root, hands a path to the user the checks run as, so that only its
// permission bits decide what that user may do with it. True when it is
// theirs (always true when not running as root).
inline bool GiveToCheckUser(const std::string& path)
{
    return ::geteuid() != 0 || ::chown(path.c_str(), kUnprivilegedId, kUnprivilegedId) == 0;
}

// Runs check in a forked child and returns its result (0 to 254). As root,
// the child first drops every privilege for good (groups, then group and
// user ids) to kUnprivilegedId. kNotRun when the child could not be started,
// could not drop its privileges or did not end normally.
inline int RunUnprivileged(const std::function<int()>& check)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return kNotRun;
    if (pid == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
             ::setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0))
            ::_exit(255);
        const int result = check();
        ::_exit(result >= 0 && result < 255 ? result : 254);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return kNotRun;
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return kNotRun;
    return WEXITSTATUS(status);
}

// A folder in which a test makes a folder of its own that the check user
// can reach: the temporary folder where that user may search it and every
// folder on its path, else the first such of the system's shared temporary
// folders (a private TMPDIR stops that user at its door). The temporary
// folder when none is (the check then fails as it would there).
inline std::filesystem::path CheckUserTempBase()
{
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    // Searching a folder as that user checks every folder above it too.
    for (const std::filesystem::path& base : {temp, std::filesystem::path("/tmp"), std::filesystem::path("/var/tmp")})
        if (!base.empty() && RunUnprivileged([&] { return ::access(base.c_str(), X_OK) == 0 ? 0 : 1; }) == 0)
            return base;
    return temp.empty() ? std::filesystem::path("/tmp") : temp;
}

} // namespace testsupport
