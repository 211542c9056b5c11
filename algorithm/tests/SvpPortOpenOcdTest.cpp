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
#include "algorithm/tests/SvfCheck.h"

namespace fs = std::filesystem;

namespace {

class SvpPortOpenOcd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (svftest::OpenOcd().empty())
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
    const nlohmann::json played = svftest::CheckWrittenSvf(svf, DefaultBoard(), (m_dir / "state.json").string());
    ASSERT_TRUE(played.is_object());

    svftest::ExpectSameDevices(live, played);
    const nlohmann::json& u3 = played["devices"][2];
    EXPECT_EQ(u3["fuseRows"].get<std::vector<std::string>>(), svptest::FuseRows());
    EXPECT_EQ(u3["secured"], true);
    EXPECT_EQ(u3["state"], "Run-Test/Idle");
    EXPECT_EQ(u3["counters"]["programsLost"], 0);
}

// Reads the chain's IDCODEs twice: first under a mask that compares no bit,
// then without a mask, which compares every bit. A player keeps the last
// MASK given, so the file must carry the second mask for the second compare
// to fail where the live one fails.
int VerifyIdcodesTwice(SvpPort& port, const char* second)
{
    int r = port.InitInterface(JTAG_1149_1);
    r |= port.InitState(STATE_UNDEFINED);
    r |= port.State(IDLE);
    r |= port.SDRVerify(96, svptest::Filled(12, 0).get(), svptest::Row("1A5C0EFB2B6D1EFB3C7E2EFB").get(),
                        svptest::Filled(12, 0x00).get());
    const int last = port.SDRVerify(96, svptest::Filled(12, 0).get(), svptest::Row(second).get(), nullptr);
    return r != 0 ? r : last;
}

TEST_F(SvpPortOpenOcd, AnUnmaskedVerifyAfterAMaskedOneComparesEveryBit)
{
    struct Case {
        const char* second;
        bool matches;
    };
    const Case cases[] = {
        {"1A5C0EFB2B6D1EFB3C7E2EFB", true},
        {"1A5C0EFB2B6D1EFB3C7E2EFA", false}, // U3's IDCODE one bit off
    };
    int n = 0;
    for (const Case& c : cases) {
        svptest::ResetEngineSettings();
        std::string error;
        std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Load(DefaultBoard(), error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        fnSetCable("SIM");
        {
            SvpPort port;
            EXPECT_EQ(VerifyIdcodesTwice(port, c.second), c.matches ? 0 : kSvpFailed) << c.second;
        }
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);

        svptest::ResetEngineSettings();
        const std::string svf = (m_dir / ("idcodes" + std::to_string(++n) + ".svf")).string();
        {
            SvpPort port;
            port.SetSVFFilename(svf.c_str());
            ASSERT_EQ(port.WriteSVF(1, true), 0);
            ASSERT_EQ(VerifyIdcodesTwice(port, c.second), 0);
            ASSERT_EQ(port.WriteSVF(0, false), 0);
        }
        EXPECT_TRUE(svftest::LintPasses(svf));
        const svftest::Played played =
            svftest::PlayOnFreshBoard(svf, DefaultBoard(), (m_dir / "state.json").string());
        EXPECT_TRUE(played.state.is_object()) << played.output;
        EXPECT_EQ(played.Succeeded(), c.matches) << c.second << "\n" << played.output;
    }
}

} // namespace
