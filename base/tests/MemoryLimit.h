#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>

namespace testsupport {

// The sanitizers reserve far more address space than any limit a memory
// check sets, so such checks are skipped in their builds.
inline constexpr bool kSanitizedBuild =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// 256 MiB: the address space a small bad input is given.
inline constexpr size_t kSmallInputAddressSpace = size_t{256} << 20;

// How a limited child ended.
struct LimitedEnd {
    bool exited = false; // ended normally, with code
    int code = 0;        // exit code (0 to 255) when exited
    int signal = 0;      // the signal that killed it, else 0
};

// Runs body in a forked child whose address space is limited to bytes and
// reports how it ended: body's result as the exit code, or the signal that
// killed it (an allocation that aborts, a crash). The child ends with _exit,
// so nothing of the parent's runs twice.
inline LimitedEnd RunWithAddressLimit(size_t bytes, const std::function<int()>& body)
{
    LimitedEnd end;
    const pid_t pid = ::fork();
    if (pid < 0)
        return end;
    if (pid == 0) {
        const rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(254);
        ::_exit(body() & 0xFF);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return end;
    if (WIFEXITED(status)) {
        end.exited = true;
        end.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}

} // namespace testsupport
