#pragma once

// What the benchmarks of whole program runs share: a program started with
// its arguments and environment in a folder, without terminal or output,
// and what a run cost it, measured by bench_launch beside the benches (a
// child's peak memory as the bench would read it includes what the bench
// itself held when the child started).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace programbench {

// What a run of a program cost it, from its start to its end.
struct Figures {
    bool ran = false;      // it started and ran to an exit
    int code = -1000;      // the exit code as the suite defines it (-N for 256 - N)
    double seconds = 0;    // wall time
    double cpuSeconds = 0; // user and system time: what the machine's other work weighs on least
    double peakMiB = 0;    // its own peak resident memory
};

struct RunOptions {
    const std::vector<std::string>* env = nullptr; // null: the bench's own
    std::string folder;                            // empty: the bench's
    bool quiet = true;                             // its error output dropped too
};

// The middle of the values (0 for none).
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The program's path as the shell would find it on PATH, or "" where none is.
inline std::string OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "";
    for (std::size_t at = 0; at <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', at), dirs.size());
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(at, end - at)) / program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        at = end + 1;
    }
    return "";
}

inline std::string LauncherPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bench_launch").string();
}

// Starts args[0] (found on PATH where it names no folder) with input and output on /dev/null, the error
// output too where quiet, and `report` (when not -1) as descriptor 3.
// Returns the child's pid, or -1 where it did not start.
inline pid_t Spawn(std::vector<std::string> args, const RunOptions& options, int report = -1)
{
    if (!args.empty() && args[0].find('/') == std::string::npos)
        args[0] = OnPath(args[0]);
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = options.env ? *options.env : std::vector<std::string>();
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (options.quiet)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (report >= 0)
        posix_spawn_file_actions_adddup2(&actions, report, 3);
    if (!options.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    pid_t pid = -1;
    const int spawned = args.empty() ? -1
                                     : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(),
                                                   options.env ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Runs the program through the launcher and reads its figures.
inline Figures Measure(const std::vector<std::string>& args, const RunOptions& options = {})
{
    std::vector<std::string> all = {LauncherPath()};
    all.insert(all.end(), args.begin(), args.end());
    Figures figures;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return figures;
    const pid_t pid = Spawn(std::move(all), options, report[1]);
    ::close(report[1]);
    std::string line;
    char buffer[256];
    for (ssize_t n; pid > 0 && (n = ::read(report[0], buffer, sizeof buffer)) != 0;)
        if (n > 0)
            line.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int launcher = 0;
    if (pid < 0 || ::waitpid(pid, &launcher, 0) != pid)
        return figures;
    int status = 0;
    long peakKiB = 0;
    long long user = 0, system = 0, wall = 0;
    if (std::sscanf(line.c_str(), "%d %ld %lld %lld %lld", &status, &peakKiB, &user, &system, &wall) != 5 ||
        !WIFEXITED(status))
        return figures;
    figures.ran = true;
    figures.code = static_cast<signed char>(WEXITSTATUS(status));
    figures.seconds = static_cast<double>(wall) / 1e6;
    figures.cpuSeconds = static_cast<double>(user + system) / 1e6;
    figures.peakMiB = static_cast<double>(peakKiB) / 1024.0;
    return figures;
}

// The exit code as the suite defines it; -1000 when the program did not run
// to an exit.
inline int RunProgram(const std::vector<std::string>& args, const RunOptions& options)
{
    const pid_t pid = Spawn(args, options);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1000;
    return static_cast<signed char>(WEXITSTATUS(status));
}

// The same with the environment and folder given, the error output kept.
// `peakMiB`, when given, gets the program's peak resident memory.
inline int RunProgram(std::vector<std::string> args, std::vector<std::string> env, const std::string& folder,
                      double* peakMiB = nullptr)
{
    const RunOptions options{&env, folder, false};
    if (!peakMiB)
        return RunProgram(args, options);
    const Figures figures = Measure(args, options);
    *peakMiB = figures.peakMiB;
    return figures.ran ? figures.code : -1000;
}

} // namespace programbench
