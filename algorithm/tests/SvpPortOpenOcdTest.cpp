// The SVF that the execution interface writes for an algorithm run, played
// by OpenOCD (an independent SVF player) on a fresh simulated board, must
// leave that board as the same calls leave it live on the "SIM" cable.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "algorithm/SvpPort.h"
#include "algorithm/tests/ProgramSequence.h"
#include "algorithm/tests/SvpTestUtil.h"
#include "cable/ports/LptGate.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "sim/tests/OpenOcdHarness.h"

namespace fs = std::filesystem;

namespace {

class SvpPortOpenOcd : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_openocd = simtest::FindProgram("openocd");
        if (m_openocd.empty())
            GTEST_SKIP() << "openocd is not installed";
        m_dir = fs::temp_directory_path() / ("svpport-ocd-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
        platform::LptGateReset();
        if (!m_dir.empty())
            fs::remove_all(m_dir);
    }

    static std::string DefaultBoard() { return std::string(TARKON_SOURCE_DIR) + "/sim/boards/default.json"; }

    std::string m_openocd;
    fs::path m_dir;
};

TEST_F(SvpPortOpenOcd, TheSvfOfARunLeavesTheBoardAsTheLiveRunDoes)
{
    // Live, on the "SIM" cable.
    svptest::ResetEngineSettings();
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Load(DefaultBoard(), error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    {
        SvpPort port;
        ASSERT_EQ(svptest::ProgramU3(port), 0);
    }
    const nlohmann::json live = nlohmann::json::parse(board->DumpState());

    // The same calls written as SVF.
    svptest::ResetEngineSettings();
    const std::string svf = (m_dir / "program_u3.svf").string();
    {
        SvpPort port;
        port.SetSVFFilename(svf.c_str());
        ASSERT_EQ(port.WriteSVF(1, true), 0);
        ASSERT_EQ(svptest::ProgramU3(port), 0);
        ASSERT_EQ(port.WriteSVF(0, false), 0);
    }

    // Played by OpenOCD on a fresh board.
    const nlohmann::json played =
        simtest::PlaySvf(m_openocd, DefaultBoard(), svf, (m_dir / "state.json").string());
    ASSERT_TRUE(played.is_object());

    simtest::ExpectSameDevices(live, played);
    const nlohmann::json& u3 = played["devices"][2];
    EXPECT_EQ(u3["fuseRows"].get<std::vector<std::string>>(), svptest::FuseRows());
    EXPECT_EQ(u3["secured"], true);
    EXPECT_EQ(u3["state"], "Run-Test/Idle");
    EXPECT_EQ(u3["counters"]["programsLost"], 0);
}

} // namespace
