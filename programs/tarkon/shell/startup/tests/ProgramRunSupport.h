#pragma once

// Programs started as users and the production front end start them: in the
// source folder (where the example's data file paths count from), with a
// profile of the test's own, no terminal, and their output in a file.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace programtest {

inline const std::string kSource = TARKON_SOURCE_DIR;
inline const std::string kTarkon = std::string(TARKON_BIN_DIR) + "/tarkon";

struct Started {
    pid_t pid = -1;
    std::string outPath;
    std::string errPath; // empty: the error stream goes into outPath too
};

// argv[0] is the program's path; env adds to the test's own environment.
// With apart, the error stream goes into a file of its own.
inline Started Start(const shelltest::TempFolder& folder, std::vector<std::string> argv, const std::string& tag,
                     std::vector<std::string> env = {}, bool apart = false)
{
    Started s;
    s.outPath = folder.File(tag + ".out");
    if (apart)
        s.errPath = folder.File(tag + ".err");
    env.insert(env.end(), {"XDG_CONFIG_HOME=" + folder.File("config"), "PATH=/usr/bin:/bin", "TMPDIR=" + folder.Path()});
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, s.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (apart)
        posix_spawn_file_actions_addopen(&actions, 2, s.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    else
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, kSource.c_str());
    if (posix_spawn(&s.pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0)
        s.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return s;
}

// tarkon with its arguments.
inline Started StartTarkon(const shelltest::TempFolder& folder, const std::vector<std::string>& args,
                           const std::string& tag, std::vector<std::string> env = {}, bool apart = false)
{
    std::vector<std::string> argv = {kTarkon};
    argv.insert(argv.end(), args.begin(), args.end());
    return Start(folder, std::move(argv), tag, std::move(env), apart);
}

// Long enough for any run of the tests; a run still going then is one that
// waits, and is killed.
inline constexpr auto kDeadline = std::chrono::seconds(120);

struct Ended {
    bool ended = false; // false: killed at the deadline, or never started
    int code = 1000;    // the exit code as the suite defines it
};

inline Ended Wait(const Started& s)
{
    Ended e;
    if (s.pid < 0)
        return e;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    int status = 0;
    while (waitpid(s.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(s.pid, SIGKILL);
            waitpid(s.pid, &status, 0);
            return e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    e.ended = true;
    if (WIFEXITED(status))
        e.code = static_cast<std::int8_t>(WEXITSTATUS(status));
    return e;
}

// U3's rows as the device takes the JEDEC file: the last fuse is shifted
// first, so the rows, most significant bit first, read the fuses from the end.
inline std::vector<std::string> RowsOfJedec(const std::string& path)
{
    std::istringstream in(shelltest::ReadText(path));
    std::string line;
    std::string fuses;
    bool inList = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!inList) {
            inList = line.rfind("L", 0) == 0;
            continue;
        }
        const bool last = line.find('*') != std::string::npos;
        fuses += line.substr(0, line.find('*'));
        if (last)
            break;
    }
    const std::string reversed(fuses.rbegin(), fuses.rend());
    std::vector<std::string> rows;
    for (std::size_t i = 0; i + 32 <= reversed.size(); i += 32) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08lX", std::stoul(reversed.substr(i, 32), nullptr, 2));
        rows.push_back(hex);
    }
    return rows;
}

} // namespace programtest
