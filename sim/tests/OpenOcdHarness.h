#pragma once

// Runs OpenOCD, an independent JTAG host, against sim_remote_bitbang: the
// server on a free port, OpenOCD with the default board's three taps, and
// the board's state as the server leaves it. Used by every test that has
// OpenOCD play a file on the simulated board.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace simtest {

inline std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return dir + "/" + name;
    return std::string();
}

// A child process whose stdout and stderr come back through one pipe.
class Child {
public:
    using Clock = std::chrono::steady_clock;

    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Start(const std::vector<std::string>& args)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int r = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_out = fds[0];
        return r == 0;
    }

    ~Child()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }

    // Reads output until `done` holds for it, the output ends or time runs out.
    template <typename Pred>
    bool ReadUntil(Pred done, std::chrono::seconds limit)
    {
        const auto end = Clock::now() + limit;
        while (!done(m_text)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buf[4096];
            const ssize_t n = read(m_out, buf, sizeof buf);
            if (n <= 0)
                return done(m_text);
            m_text.append(buf, static_cast<size_t>(n));
        }
        return true;
    }

    // Waits for the end; kills the child when it takes longer than `limit`.
    int Wait(std::chrono::seconds limit)
    {
        ReadUntil([](const std::string&) { return false; }, limit);
        const auto end = Clock::now() + std::chrono::seconds(2);
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (Clock::now() > end) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                m_pid = -1;
                return -1;
            }
            usleep(10000);
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Signal(int sig)
    {
        if (m_pid > 0)
            kill(m_pid, sig);
    }

    const std::string& Output() const { return m_text; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_text;
};

// sim_remote_bitbang serving one board, and OpenOCD talking to it.
class RemoteBitbangRun {
public:
    // Starts the server on a free port and returns the port (0 on failure);
    // the server writes the board's state to `dumpPath` when it ends.
    // `options` go to the server after its own.
    int StartServer(const std::string& board, const std::string& dumpPath,
                    const std::vector<std::string>& options = {})
    {
        m_dump = dumpPath;
        std::vector<std::string> args = {std::string(TARKON_BIN_DIR) + "/sim_remote_bitbang",
                                         "--port", "0", "--board", board, "--dump-state", m_dump};
        args.insert(args.end(), options.begin(), options.end());
        if (!m_server.Start(args))
            return 0;
        static const std::string ready = "listening on 127.0.0.1:";
        const bool ok = m_server.ReadUntil(
            [&](const std::string& text) {
                const size_t at = text.find(ready);
                return at != std::string::npos && text.find('\n', at) != std::string::npos;
            },
            std::chrono::seconds(10));
        if (!ok)
            return 0;
        const std::string& text = m_server.Output();
        return std::atoi(text.c_str() + text.find(ready) + ready.size());
    }

    // Runs OpenOCD with the default board's three taps, declared from TDO.
    static int RunOpenOcd(const std::string& openocd, int port, const std::vector<std::string>& commands,
                          std::string& output)
    {
        return RunOpenOcd(openocd, port,
                          {"jtag newtap u3 tap -irlen 8 -expected-id 0x3c7e2efb",
                           "jtag newtap u2 tap -irlen 8 -expected-id 0x2b6d1efb",
                           "jtag newtap u1 tap -irlen 6 -expected-id 0x1a5c0efb"},
                          commands, output);
    }

    // Runs OpenOCD with the given tap declarations (from TDO back to TDI).
    static int RunOpenOcd(const std::string& openocd, int port, const std::vector<std::string>& taps,
                          const std::vector<std::string>& commands, std::string& output)
    {
        std::vector<std::string> args = {openocd,
                                         "-c", "adapter driver remote_bitbang",
                                         "-c", "remote_bitbang host 127.0.0.1",
                                         "-c", "remote_bitbang port " + std::to_string(port),
                                         "-c", "transport select jtag"};
        for (const std::string& t : taps) {
            args.push_back("-c");
            args.push_back(t);
        }
        args.push_back("-c");
        args.push_back("init");
        for (const std::string& c : commands) {
            args.push_back("-c");
            args.push_back(c);
        }
        args.push_back("-c");
        args.push_back("shutdown");
        Child child;
        if (!child.Start(args))
            return -1;
        const int rc = child.Wait(std::chrono::seconds(60));
        output = child.Output();
        return rc;
    }

    // Ends the server; its exit status.
    int EndServer()
    {
        m_server.Signal(SIGTERM);
        return m_server.Wait(std::chrono::seconds(10));
    }

    // Stops the server and reads the state it leaves.
    nlohmann::json StopServer()
    {
        EXPECT_EQ(EndServer(), 0) << m_server.Output();
        std::ifstream in(m_dump);
        if (!in)
            return nlohmann::json();
        return nlohmann::json::parse(in, nullptr, false);
    }

    const std::string& ServerOutput() const { return m_server.Output(); }

private:
    std::string m_dump;
    Child m_server;
};

// Plays the SVF file with OpenOCD on a fresh board of the file given and
// returns the board's state afterwards (not an object when the server did
// not run); the play must succeed.
inline nlohmann::json PlaySvf(const std::string& openocd, const std::string& board, const std::string& svf,
                              const std::string& dumpPath)
{
    RemoteBitbangRun run;
    const int tcp = run.StartServer(board, dumpPath);
    EXPECT_NE(tcp, 0) << run.ServerOutput();
    if (tcp == 0)
        return nlohmann::json();
    std::string out;
    EXPECT_EQ(RemoteBitbangRun::RunOpenOcd(openocd, tcp, {"svf -quiet " + svf}, out), 0) << out;
    EXPECT_NE(out.find("svf file programmed successfully"), std::string::npos) << out;
    return run.StopServer();
}

// The devices of two board states (DumpState) agree in what a JTAG host
// can change: TAP state, instruction, fuse rows, security, programming
// mode, address and busy flag.
inline void ExpectSameDevices(const nlohmann::json& expected, const nlohmann::json& actual)
{
    ASSERT_EQ(actual["devices"].size(), expected["devices"].size());
    for (size_t i = 0; i < expected["devices"].size(); ++i) {
        const nlohmann::json& a = expected["devices"][i];
        const nlohmann::json& b = actual["devices"][i];
        const std::string name = a["name"];
        for (const char* key : {"state", "instruction", "fuseRows", "secured", "programmingMode", "address", "busy"})
            EXPECT_EQ(a.value(key, nlohmann::json()), b.value(key, nlohmann::json())) << name << " " << key;
    }
}

} // namespace simtest
