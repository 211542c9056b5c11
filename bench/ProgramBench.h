#pragma once

// What the benchmarks of whole program runs share: a program started with
// its arguments and environment in a folder, without terminal or output.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

namespace programbench {

// The exit code as the suite defines it; -1000 when the program did not run
// to an exit. `peakMiB`, when given, gets the program's peak resident memory.
inline int RunProgram(std::vector<std::string> args, std::vector<std::string> env, const std::string& folder,
                      double* peakMiB = nullptr)
{
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        return -1000;
    if (peakMiB)
        *peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return static_cast<signed char>(WEXITSTATUS(status));
}

} // namespace programbench
