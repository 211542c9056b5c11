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
    simtest::RemoteBitbangRun run;
    const int tcp = run.StartServer(DefaultBoard(), (m_dir / "state.json").string());
    ASSERT_NE(tcp, 0) << run.ServerOutput();
    std::string out;
    EXPECT_EQ(simtest::RemoteBitbangRun::RunOpenOcd(m_openocd, tcp, {"svf -quiet " + svf}, out), 0) << out;
    EXPECT_NE(out.find("svf file programmed successfully"), std::string::npos) << out;
    const nlohmann::json played = run.StopServer();
    ASSERT_TRUE(played.is_object());

    ASSERT_EQ(played["devices"].size(), live["devices"].size());
    for (size_t i = 0; i < live["devices"].size(); ++i) {
        const nlohmann::json& a = live["devices"][i];
        const nlohmann::json& b = played["devices"][i];
        const std::string name = a["name"];
        for (const char* key : {"state", "instruction", "fuseRows", "secured", "programmingMode", "address", "busy"})
            EXPECT_EQ(a.value(key, nlohmann::json()), b.value(key, nlohmann::json())) << name << " " << key;
    }
    const nlohmann::json& u3 = played["devices"][2];
    EXPECT_EQ(u3["fuseRows"].get<std::vector<std::string>>(), svptest::FuseRows());
    EXPECT_EQ(u3["secured"], true);
    EXPECT_EQ(u3["state"], "Run-Test/Idle");
    EXPECT_EQ(u3["counters"]["programsLost"], 0);
}

} // namespace
