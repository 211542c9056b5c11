// OpenOCD, an independent JTAG host, drives the simulated board through
// sim_remote_bitbang: it must find the chain and play an SVF file on it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/tests/OpenOcdHarness.h"

namespace fs = std::filesystem;

namespace {

using simtest::Child;
using simtest::FindProgram;

// The words of the scan_chain table row of a tap (" 0 u3.tap Y ..."), from
// its name on.
std::vector<std::string> TapRow(const std::string& output, const std::string& tap)
{
    // Splits the output into lines and each line into words. The first row whose name matches
    // wins, and no match gives an empty vector, so a missing tap shows up as a failed comparison
    // in the caller.
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string index;
        std::vector<std::string> row;
        // Table rows start with a number; blank lines, headings and log lines do not and are
        // passed over. From " 0 u3.tap Y" the index takes "0" and the row starts at "u3.tap".
        if (!(words >> index) || index.find_first_not_of("0123456789") != std::string::npos)
            continue;
        for (std::string w; words >> w;)
            row.push_back(w);
        if (!row.empty() && row[0] == tap)
            return row;
    }
    return {};
}

// Gives each test its own directory and server. When an ASSERT leaves a test early, TearDown
// removes the directory first, and then the destructor of m_run kills the server, which leaves no
// process behind.
class OpenOcd : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_openocd = FindProgram("openocd");
        if (m_openocd.empty())
            GTEST_SKIP() << "openocd is not installed";
        // The process id and the test name keep tests that run at the same time in separate
        // processes out of each other's files.
        m_dir = fs::temp_directory_path() / ("simocd-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when m_dir is still empty and there is nothing
        // to remove.
        if (!m_dir.empty())
            fs::remove_all(m_dir);
    }

    int StartServer(const std::string& board) { return m_run.StartServer(board, DumpPath()); }
    int RunOpenOcd(int port, const std::vector<std::string>& commands, std::string& output)
    {
        return simtest::RemoteBitbangRun::RunOpenOcd(m_openocd, port, commands, output);
    }
    nlohmann::json StopServer() { return m_run.StopServer(); }

    // The server writes this file as it ends, so its content counts only after StopServer.
    std::string DumpPath() const { return (m_dir / "state.json").string(); }
    static std::string DefaultBoard() { return std::string(TARKON_SOURCE_DIR) + "/sim/boards/default.json"; }
    static std::string Svf() { return std::string(TARKON_SOURCE_DIR) + "/sim/tests/data/program_u3.svf"; }

    std::string m_openocd;
    fs::path m_dir;
    simtest::RemoteBitbangRun m_run;
};

TEST_F(OpenOcd, ScanChainFindsTheDevicesWithTheirIdcodesAndIrLengths)
{
    const int port = StartServer(DefaultBoard());
    ASSERT_NE(port, 0) << m_run.ServerOutput();
    std::string out;
    ASSERT_EQ(RunOpenOcd(port, {"scan_chain"}, out), 0) << out;
    struct Tap {
        const char* name;
        const char* idcode;
        const char* irlen;
    };
    for (const Tap& t : {Tap{"u3.tap", "0x3c7e2efb", "8"}, Tap{"u2.tap", "0x2b6d1efb", "8"},
                         Tap{"u1.tap", "0x1a5c0efb", "6"}}) {
        // The IDCODE stands twice because the table shows the one read from the chain and then the
        // one declared. The last two words are OpenOCD's default IR capture value and mask, which
        // the tap declarations leave alone.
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
    ASSERT_NE(port, 0) << m_run.ServerOutput();
    std::string out;
    ASSERT_EQ(RunOpenOcd(port, {"svf -quiet " + Svf()}, out), 0) << out;
    EXPECT_NE(out.find("svf file programmed successfully"), std::string::npos) << out;

    const nlohmann::json state = StopServer();
    ASSERT_TRUE(state.is_object());
    // The dump lists devices from the TDI end, the reverse of the tap declarations given to
    // OpenOCD, so U3 comes last; the name check guards the index.
    const nlohmann::json& u3 = state["devices"][2];
    ASSERT_EQ(u3["name"], "U3");
    const std::vector<std::string> rows = {"01234567", "89ABCDEF", "FFFF0000", "0000FFFF",
                                           "DEADBEEF", "00000000", "FFFFFFFF", "5A5AA5A5"};
    EXPECT_EQ(u3["fuseRows"].get<std::vector<std::string>>(), rows);
    // One erase covers the whole array, then each of the eight rows is programmed once and read
    // back once.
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
    // The nested braces make a JSON object with the single key "readbackFault", not an array.
    board["faults"] = {{"readbackFault", "U3"}};
    const std::string path = (m_dir / "faulty.json").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // server opens it.
    std::ofstream(path) << board.dump();

    const int port = StartServer(path);
    ASSERT_NE(port, 0) << m_run.ServerOutput();
    std::string out;
    // A start failure or a timeout also returns a nonzero value (-1); the message checked next
    // shows that the verify was what failed.
    EXPECT_NE(RunOpenOcd(port, {"svf -quiet " + Svf()}, out), 0) << out;
    EXPECT_NE(out.find("tdo check error"), std::string::npos) << out;
    const nlohmann::json state = StopServer();
    ASSERT_TRUE(state.is_object());
    // The rows were programmed; only their read-back is wrong.
    EXPECT_EQ(state["devices"][2]["fuseRows"][1], "89ABCDEF");
}

// OpenOCD writes a long play without waiting for the board, and gives up
// ("Error on socket 'remote_bitbang_putc'") as soon as its socket will not
// take more: rounds of short scans and waits, then many long waits, each
// tens of megabytes of moves, with the board's clocking held up after every
// slice as a busy machine holds it up. All of it is clocked.
TEST_F(OpenOcd, ALongPlayKeepsUpWithTheHost)
{
    const std::string svf = (m_dir / "rounds.svf").string();
    // The scans take 3 * 300 * (10 + 53 + 320) = 344,700 clocks and the waits 40 * 500,000 =
    // 20,000,000. The final check asks for at least their sum, since resets and moves between TAP
    // states add more.
    constexpr int kRounds = 3, kScans = 300, kWaits = 40, kWaitClocks = 500000;
    {
        // The enclosing block closes the stream, so the whole file is on disk before OpenOCD reads
        // it.
        std::ofstream out(svf);
        // A fixed seed, used without a library distribution, gives the same data on every run.
        std::mt19937 random(98);
        const char* const hex = "0123456789ABCDEF";
        for (int round = 0; round < kRounds; ++round)
            for (int i = 0; i < kScans; ++i) {
                out << "SIR 10 TDI (012);\nRUNTEST 53 TCK;\nSDR 320 TDI (";
                // 80 hex digits make up the 320 bits of the SDR.
                for (int d = 0; d < 80; ++d)
                    out << hex[random() % 16];
                out << ");\n";
            }
        for (int i = 0; i < kWaits; ++i)
            out << "RUNTEST " << kWaitClocks << " TCK;\n";
    }
    const int port = m_run.StartServer(DefaultBoard(), DumpPath(), {"--clock-pause-us", "100"});
    ASSERT_NE(port, 0) << m_run.ServerOutput();
    std::string out;
    // RunOpenOcd allows the play 60 seconds; one that takes longer is killed and returns -1.
    EXPECT_EQ(RunOpenOcd(port, {"svf -quiet " + svf}, out), 0) << out;
    // Each scan step writes three SVF commands (SIR, RUNTEST, SDR), so the count is 3 * 3 * 300 +
    // 40 = 2740.
    const std::string commands = std::to_string(3 * kRounds * kScans + kWaits);
    EXPECT_NE(out.find("svf file programmed successfully for " + commands + " commands with 0 errors"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    const nlohmann::json state = StopServer();
    ASSERT_TRUE(state.is_object());
    // Every clock of the scans and waits reached the board.
    EXPECT_GE(state["risingEdges"].get<uint64_t>(),
              uint64_t(kRounds) * kScans * (10 + 53 + 320) + uint64_t(kWaits) * kWaitClocks);
}

} // namespace

namespace {

// These tests use no fixture because they need no OpenOCD and so run where it is not installed.
TEST(RemoteBitbangProgram, BadOptionsAndBoardsAreRefused)
{
    const std::string server = std::string(TARKON_BIN_DIR) + "/sim_remote_bitbang";
    struct Case {
        std::vector<std::string> args;
        // A command line that is refused ends with 2, a board file that cannot be opened with 1.
        int rc;
        const char* message;
    };
    const Case cases[] = {
        {{"--port", "abc"}, 2, "\"abc\" is not a port number."},
        {{"--port", "70000"}, 2, "\"70000\" is not a port number."},
        {{"--port", "0", "--clock-pause-us", "-5"}, 2, "\"-5\" is not a pause of 0 to 1000000 microseconds."},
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
        // A server that accepted the options would keep running; Wait then kills it and returns
        // -1, which matches no case.
        EXPECT_EQ(child.Wait(std::chrono::seconds(10)), c.rc) << child.Output();
        EXPECT_NE(child.Output().find(c.message), std::string::npos) << child.Output();
    }
}

// The state dump goes into a FIFO for the reader at its other end: the FIFO
// stays one, and no temporary file is left beside it.
TEST(RemoteBitbangProgram, TheStateDumpReachesAReaderThroughAFifo)
{
    const fs::path dir = fs::temp_directory_path() / ("simfifo-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string fifo = (dir / "state").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string text;
    // Opening a FIFO for reading blocks until a writer opens it, so the reader needs its own
    // thread. It reads until the writer closes, and `text` belongs to it until the join.
    std::thread reader([&] {
        std::ifstream in(fifo);
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    });
    simtest::RemoteBitbangRun run;
    const int port = run.StartServer(std::string(TARKON_SOURCE_DIR) + "/sim/boards/default.json", fifo);
    // EXPECT rather than ASSERT from here to the join: returning with the thread still joinable
    // would terminate the whole test program.
    EXPECT_NE(port, 0) << run.ServerOutput();
    // StopServer would open the dump path itself and, on a FIFO with no writer left, wait forever;
    // EndServer only stops the process.
    EXPECT_EQ(run.EndServer(), 0) << run.ServerOutput();
    // Should the server not have written, a reader still waiting sees the end.
    const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // With no reader at the other end the non-blocking open fails and there is nothing to close.
    if (unblock >= 0)
        ::close(unblock);
    reader.join();
    // Parsing without exceptions turns empty or broken text into a value that is not an object,
    // which the next check reports.
    const nlohmann::json state = nlohmann::json::parse(text, nullptr, false);
    EXPECT_TRUE(state.is_object()) << text;
    // A dump written to a temporary file and renamed over the path would leave a regular file
    // here.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

} // namespace
