// OpenOCD, an independent JTAG host, drives the simulated board through
// sim_remote_bitbang: it must find the chain and play an SVF file on it.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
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

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string FindProgram(const std::string& name)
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

// The words of the scan_chain table row of a tap (" 0 u3.tap Y ..."), from
// its name on.
std::vector<std::string> TapRow(const std::string& output, const std::string& tap)
{
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string index;
        std::vector<std::string> row;
        if (!(words >> index) || index.find_first_not_of("0123456789") != std::string::npos)
            continue;
        for (std::string w; words >> w;)
            row.push_back(w);
        if (!row.empty() && row[0] == tap)
            return row;
    }
    return {};
}

class OpenOcd : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_openocd = FindProgram("openocd");
        if (m_openocd.empty())
            GTEST_SKIP() << "openocd is not installed";
        m_dir = fs::temp_directory_path() / ("simocd-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        if (!m_dir.empty())
            fs::remove_all(m_dir);
    }

    // Starts the server on a free port and returns the port (0 on failure).
    int StartServer(const std::string& board)
    {
        const std::string server = std::string(TARKON_BIN_DIR) + "/sim_remote_bitbang";
        if (!m_server.Start({server, "--port", "0", "--board", board, "--dump-state", DumpPath()}))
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
    int RunOpenOcd(int port, const std::vector<std::string>& commands, std::string& output)
    {
        std::vector<std::string> args = {m_openocd,
                                         "-c", "adapter driver remote_bitbang",
                                         "-c", "remote_bitbang host 127.0.0.1",
                                         "-c", "remote_bitbang port " + std::to_string(port),
                                         "-c", "transport select jtag",
                                         "-c", "jtag newtap u3 tap -irlen 8 -expected-id 0x3c7e2efb",
                                         "-c", "jtag newtap u2 tap -irlen 8 -expected-id 0x2b6d1efb",
                                         "-c", "jtag newtap u1 tap -irlen 6 -expected-id 0x1a5c0efb",
                                         "-c", "init"};
        for (const std::string& c : commands) {
            args.push_back("-c");
            args.push_back(c);
        }
        args.push_back("-c");
        args.push_back("shutdown");
        Child openocd;
        if (!openocd.Start(args))
            return -1;
        const int rc = openocd.Wait(std::chrono::seconds(60));
        output = openocd.Output();
        return rc;
    }

    // Stops the server and reads the state it leaves.
    nlohmann::json StopServer()
    {
        m_server.Signal(SIGTERM);
        EXPECT_EQ(m_server.Wait(std::chrono::seconds(10)), 0) << m_server.Output();
        std::ifstream in(DumpPath());
        if (!in)
            return nlohmann::json();
        return nlohmann::json::parse(in, nullptr, false);
    }

    std::string DumpPath() const { return (m_dir / "state.json").string(); }
    static std::string DefaultBoard() { return std::string(TARKON_SOURCE_DIR) + "/sim/boards/default.json"; }
    static std::string Svf() { return std::string(TARKON_SOURCE_DIR) + "/sim/tests/data/program_u3.svf"; }

    std::string m_openocd;
    fs::path m_dir;
    Child m_server;
};

TEST_F(OpenOcd, ScanChainFindsTheDevicesWithTheirIdcodesAndIrLengths)
{
    const int port = StartServer(DefaultBoard());
    ASSERT_NE(port, 0) << m_server.Output();
    std::string out;
    ASSERT_EQ(RunOpenOcd(port, {"scan_chain"}, out), 0) << out;
    struct Tap {
        const char* name;
        const char* idcode;
        const char* irlen;
    };
    for (const Tap& t : {Tap{"u3.tap", "0x3c7e2efb", "8"}, Tap{"u2.tap", "0x2b6d1efb", "8"},
                         Tap{"u1.tap", "0x1a5c0efb", "6"}}) {
        const std::vector<std::string> expected = {t.name, "Y", t.idcode, t.idcode, t.irlen, "0x01", "0x03"};
        EXPECT_EQ(TapRow(out, t.name), expected) << out;
        EXPECT_NE(out.find(std::string("tap/device found: ") + t.idcode), std::string::npos) << out;
    }
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    const nlohmann::json state = StopServer();
    ASSERT_TRUE(state.is_object());
    EXPECT_GT(state["risingEdges"].get<uint64_t>(), 0u);
}

TEST_F(OpenOcd, SvfReadsIdcodesAndProgramsTheFuseArray)
{
    const int port = StartServer(DefaultBoard());
    ASSERT_NE(port, 0) << m_server.Output();
    std::string out;
    ASSERT_EQ(RunOpenOcd(port, {"svf -quiet " + Svf()}, out), 0) << out;
    EXPECT_NE(out.find("svf file programmed successfully"), std::string::npos) << out;

    const nlohmann::json state = StopServer();
    ASSERT_TRUE(state.is_object());
    const nlohmann::json& u3 = state["devices"][2];
    ASSERT_EQ(u3["name"], "U3");
    const std::vector<std::string> rows = {"01234567", "89ABCDEF", "FFFF0000", "0000FFFF",
                                           "DEADBEEF", "00000000", "FFFFFFFF", "5A5AA5A5"};
    EXPECT_EQ(u3["fuseRows"].get<std::vector<std::string>>(), rows);
    EXPECT_EQ(u3["counters"]["erases"], 1);
    EXPECT_EQ(u3["counters"]["programs"], 8);
    EXPECT_EQ(u3["counters"]["programsLost"], 0);
    EXPECT_EQ(u3["counters"]["reads"], 8);
    EXPECT_EQ(u3["programmingMode"], false);
    EXPECT_EQ(u3["state"], "Test-Logic-Reset");
}

TEST_F(OpenOcd, SvfVerifyFailsOnADeviceThatReadsBackWrong)
{
    std::ifstream in(DefaultBoard());
    nlohmann::json board = nlohmann::json::parse(in);
    board["faults"] = {{"readbackFault", "U3"}};
    const std::string path = (m_dir / "faulty.json").string();
    std::ofstream(path) << board.dump();

    const int port = StartServer(path);
    ASSERT_NE(port, 0) << m_server.Output();
    std::string out;
    EXPECT_NE(RunOpenOcd(port, {"svf -quiet " + Svf()}, out), 0) << out;
    EXPECT_NE(out.find("tdo check error"), std::string::npos) << out;
    const nlohmann::json state = StopServer();
    ASSERT_TRUE(state.is_object());
    // The rows were programmed; only their read-back is wrong.
    EXPECT_EQ(state["devices"][2]["fuseRows"][1], "89ABCDEF");
}

} // namespace

namespace {

TEST(RemoteBitbangProgram, BadOptionsAndBoardsAreRefused)
{
    const std::string server = std::string(TARKON_BIN_DIR) + "/sim_remote_bitbang";
    struct Case {
        std::vector<std::string> args;
        int rc;
        const char* message;
    };
    const Case cases[] = {
        {{"--port", "abc"}, 2, "\"abc\" is not a port number."},
        {{"--port", "70000"}, 2, "\"70000\" is not a port number."},
        {{"--board", "x.json"}, 2, "Usage: sim_remote_bitbang"},
        {{"--port", "0", "--verbose"}, 2, "unknown option \"--verbose\"."},
        {{"--port", "0", "--board", "/nonexistent/board.json"}, 1,
         "/nonexistent/board.json: cannot open the board description"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {server};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Child child;
        ASSERT_TRUE(child.Start(args));
        EXPECT_EQ(child.Wait(std::chrono::seconds(10)), c.rc) << child.Output();
        EXPECT_NE(child.Output().find(c.message), std::string::npos) << child.Output();
    }
}

} // namespace
