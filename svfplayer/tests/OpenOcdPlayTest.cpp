// The player and OpenOCD, an independent SVF player, play the same files on
// fresh simulated boards and must leave them alike.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/WholeFile.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "sim/tests/OpenOcdHarness.h"
#include "svfplayer/CablePort.h"
#include "svfplayer/SvfPlayer.h"

namespace {

// One file to compare on one board. The name becomes part of the test's name and of a temporary
// file's name, so it must be unique and hold only letters, digits and underscores.
struct Case {
    const char* name;
    std::string svf;
    std::string board;
    std::vector<std::string> taps; // from TDO back to TDI
    bool continueOnError;
};

// GoogleTest finds this through the argument's type and shows the case by its name instead of its
// raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class NoHost : public svfplayer::PlayerHost {};

class SvfAgainstOpenOcd : public ::testing::TestWithParam<Case> {};

TEST_P(SvfAgainstOpenOcd, BoardsEndAlike)
{
    const Case& c = GetParam();
    const std::string openocd = simtest::FindProgram("openocd");
    if (openocd.empty())
        GTEST_SKIP() << "OpenOCD is not installed";
    std::string text;
    if (bkit::ReadRegularFile(c.svf, text, 1 << 24) != bkit::WholeFile::kRead)
        GTEST_SKIP() << c.svf << " is absent";

    // Process id and case name keep tests that run in parallel from sharing a dump.
    const std::string dump = (std::filesystem::temp_directory_path() /
                              ("svfplayer_openocd_" + std::to_string(::getpid()) + "_" + c.name + ".json"))
                                 .string();
    // The board after OpenOCD's commands (none: its start alone, which scans
    // the chain's IDCODEs through Update-DR).
    const auto openOcdBoard = [&](const std::vector<std::string>& commands) {
        // Each call starts its own server and so a new board. EXPECT is used because the lambda
        // returns a value, which ASSERT does not allow.
        simtest::RemoteBitbangRun run;
        const int tcp = run.StartServer(c.board, dump);
        EXPECT_NE(tcp, 0) << run.ServerOutput();
        std::string out;
        EXPECT_EQ(simtest::RemoteBitbangRun::RunOpenOcd(openocd, tcp, c.taps, commands, out), 0) << out;
        // With -ignore_error OpenOCD goes on past failed compares and says so.
        if (!commands.empty() && !c.continueOnError) {
            EXPECT_NE(out.find("svf file programmed successfully"), std::string::npos) << out;
        }
        // Without a server the result is a null value, which the is_object checks after each call
        // turn into the end of the test.
        const nlohmann::json state = tcp != 0 ? run.StopServer() : nlohmann::json();
        std::filesystem::remove(dump);
        return state;
    };
    const std::string command = std::string("svf -quiet ") + (c.continueOnError ? "-ignore_error " : "") + c.svf;
    const nlohmann::json theirs = openOcdBoard({command});
    ASSERT_TRUE(theirs.is_object());
    // The start-up alone is measured so that its Update-DR passes can be taken off OpenOCD's count
    // further down.
    const nlohmann::json started = openOcdBoard({});
    ASSERT_TRUE(started.is_object());

    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Load(c.board, error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    {
        // The inner scope destroys player, port and cable before the state is dumped and the cable
        // and board are withdrawn.
        CInterface cable;
        svfplayer::CablePort port(cable);
        NoHost host;
        svfplayer::SvfPlayer player(port, host);
        svfplayer::PlayOptions o;
        o.continueOnError = c.continueOnError;
        EXPECT_EQ(player.Play(text, o), 0);
    }
    // With exceptions turned off, text that does not parse gives a discarded value instead of
    // throwing past the clean-up below.
    const nlohmann::json ours = nlohmann::json::parse(board->DumpState(), nullptr, false);
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
    simtest::ExpectSameDevices(theirs, ours);
    // No Update-DR pass that OpenOCD's play does not make, nor one fewer.
    for (std::size_t i = 0; i < theirs["devices"].size() && i < ours["devices"].size(); ++i) {
        const auto updates = [i](const nlohmann::json& board) {
            return board["devices"][i]["counters"]["drUpdates"].get<long>();
        };
        // If OpenOCD's start alone makes 1 update and its whole run 5, the player must have made
        // 4. The player's board needs no such deduction, as the play is all that ran on it.
        EXPECT_EQ(updates(theirs) - updates(started), updates(ours)) << theirs["devices"][i]["name"];
    }
}

// The instruction registers add up to 8 + 8 + 6 = 22 bits, the length of an SIR that spans this
// whole chain.
const std::vector<std::string> kDefaultTaps = {"jtag newtap u3 tap -irlen 8 -expected-id 0x3c7e2efb",
                                               "jtag newtap u2 tap -irlen 8 -expected-id 0x2b6d1efb",
                                               "jtag newtap u1 tap -irlen 6 -expected-id 0x1a5c0efb"};
const std::vector<std::string> kIr8Taps = {"jtag newtap u1 tap -irlen 8 -expected-id 0xf6d4f093"};
// The board's TRST line is wired: OpenOCD drives it for TRST ON.
const std::vector<std::string> kPelmorTaps = {"reset_config trst_only",
                                              "jtag newtap p1 tap -irlen 5 -expected-id 0x0a1b2efb"};

std::string Source(const char* relative)
{
    return std::string(TARKON_SOURCE_DIR) + "/" + relative;
}
// Files from the shared test data, which may not be installed; the test then skips, whereas Source
// names files of the source tree.
std::string Shared(const char* name)
{
    return std::string(TARKON_TESTDATA_DIR) + "/svf/" + name;
}

// Only vendor_program goes on past failed compares, so for it OpenOCD's success message is not
// asked for and the final state of the boards decides.
INSTANTIATE_TEST_SUITE_P(
    Files, SvfAgainstOpenOcd,
    ::testing::Values(Case{"fixture", Source("svfplayer/tests/data/openocd_fixture.svf"),
                           Source("sim/boards/default.json"), kDefaultTaps, false},
                      Case{"vendor_erase", Shared("xc2c256_erase_ise142.svf"), Source("sim/boards/svf_ir8.json"),
                           kIr8Taps, false},
                      Case{"vendor_program", Shared("xc2c256_ise142.svf"), Source("sim/boards/svf_ir8.json"),
                           kIr8Taps, true},
                      Case{"trst_reset", Source("svfplayer/tests/data/trst_reset.svf"),
                           Source("sim/boards/pelmor.json"), kPelmorTaps, false},
                      Case{"runtest_pause", Source("svfplayer/tests/data/runtest_pause.svf"),
                           Source("sim/boards/pelmor.json"), kPelmorTaps, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
