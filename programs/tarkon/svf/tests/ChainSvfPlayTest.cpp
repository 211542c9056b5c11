// The chain SVF that tarkon writes for examples/chain.xcf, played by the
// shared player on the "SIM" cable and by OpenOCD on sim_remote_bitbang:
// both boards end alike, U3 programmed with the example's rows.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "base/WholeFile.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "sim/tests/OpenOcdHarness.h"
#include "svfplayer/CablePort.h"
#include "svfplayer/SvfPlayer.h"

namespace {

TEST(ChainSvfPlay, OursAndOpenOcdLeaveTheBoardAlike)
{
    const std::string openocd = simtest::FindProgram("openocd");
    if (openocd.empty())
        GTEST_SKIP() << "OpenOCD is not installed";
    const std::string source = TARKON_SOURCE_DIR;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("chain_svf_play_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string svf = (dir / "chain.svf").string();
    const std::string command = "cd '" + source + "' && XDG_CONFIG_HOME='" + (dir / "config").string() + "' '" +
                                TARKON_BIN_DIR + "/tarkon' -if examples/chain.xcf -oft -svf -of '" + svf +
                                "' </dev/null >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string text;
    ASSERT_EQ(bkit::ReadRegularFile(svf, text, 1 << 26), bkit::WholeFile::kRead);

    const std::string boardFile = source + "/sim/boards/default.json";
    const nlohmann::json theirs = simtest::PlaySvf(openocd, boardFile, svf, (dir / "theirs.json").string());
    ASSERT_TRUE(theirs.is_object());

    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Load(boardFile, error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    {
        CInterface cable;
        svfplayer::CablePort port(cable);
        svfplayer::PlayerHost host;
        svfplayer::SvfPlayer player(port, host);
        EXPECT_EQ(player.Play(text, svfplayer::PlayOptions{}), 0) << "line " << player.LineNumber();
    }
    const nlohmann::json ours = nlohmann::json::parse(board->DumpState(), nullptr, false);
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
    simtest::ExpectSameDevices(theirs, ours);
    EXPECT_FALSE(ours["devices"][2]["fuseRows"].empty());
    std::filesystem::remove_all(dir);
}

} // namespace
