// bench_launch PROGRAM [ARG...]: runs the program with this process's
// input, output and environment and, once it has ended, writes one line
// of what it cost on descriptor 3:
//
//   <wait status> <peak resident KiB> <user us> <system us> <wall us>
//
// and exits with the program's code (127 where it could not be started).
// A child's peak memory as its parent reads it includes what the parent
// held when the child started, and a bench holds much: the benches start
// the programs they measure through this one, which is linked statically
// and uses nothing but the C library, so that what it holds is far below
// any program's own.

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

long long Microseconds(const timeval& t)
{
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
}

long long Microseconds(const timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fputs("Usage: bench_launch PROGRAM [ARG...]\n", stderr);
        return 2;
    }
    // The report is the launcher's alone.
    fcntl(3, F_SETFD, FD_CLOEXEC);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0)
        return 127;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 127;
    clock_gettime(CLOCK_MONOTONIC, &end);
    dprintf(3, "%d %ld %lld %lld %lld\n", status, usage.ru_maxrss, Microseconds(usage.ru_utime),
            Microseconds(usage.ru_stime), Microseconds(end) - Microseconds(start));
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}
