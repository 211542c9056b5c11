// The player live on the "SIM" cable: scans compared against the simulated
// board, and the shared third-party SVF files played on a board with their
// device's IDCODE.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/WholeFile.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "svfplayer/CablePort.h"
#include "svfplayer/SvfPlayer.h"

namespace {

using svfplayer::PlayOptions;
using svfplayer::SvfPlayer;

class LogHost : public svfplayer::PlayerHost {
public:
    bool LogOpen() const override { return true; }
    void Log(const std::string& text) override { log += text; }
    std::string log;
};

class SvfOnSim : public ::testing::Test {
protected:
    void TearDown() override
    {
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
    }
    void UseBoard(const std::string& json)
    {
        std::string error;
        board = sim::SimBoard::Parse(json, "test board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        fnSetCable("SIM");
    }
    void UseBoardFile(const std::string& relative)
    {
        std::string error;
        board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/" + relative, error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        fnSetCable("SIM");
    }
    int Play(const std::string& text, PlayOptions options = PlayOptions{})
    {
        CInterface cable;
        svfplayer::CablePort port(cable);
        SvfPlayer player(port, host);
        const int r = player.Play(text, options);
        line = player.LineNumber();
        compareFailed = player.CompareFailed();
        return r;
    }

    std::shared_ptr<sim::SimBoard> board;
    LogHost host;
    int line = 0;
    bool compareFailed = false;
};

// The default board, U1 (IR 6) nearest TDI: IDCODE in all three, then the
// three IDs, U3's first.
const char* const kIdcodes =
    "SIR 22 TDI (010101) TDO (010101) MASK (030303);\n"
    "SDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFB);\n";

TEST_F(SvfOnSim, ReadsTheBoardsIdcodes)
{
    UseBoard(sim::DefaultBoardText());
    EXPECT_EQ(Play(kIdcodes), 0) << host.log;
    EXPECT_FALSE(compareFailed);
    EXPECT_EQ(host.log, "");
    EXPECT_EQ(board->Chain().State(), sim::TapState::RunTestIdle);
}

TEST_F(SvfOnSim, AWrongIdcodeFailsWithItsLineAndBits)
{
    UseBoard(sim::DefaultBoardText());
    EXPECT_EQ(Play("SIR 22 TDI (010101);\n\nSDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFA);\n"), -11);
    EXPECT_EQ(line, 3);
    EXPECT_TRUE(compareFailed);
    EXPECT_NE(host.log.find("Line3"), std::string::npos) << host.log;
    EXPECT_NE(host.log.find("Bits Error 0001: Expected: 0 Received: 1\r\n"), std::string::npos) << host.log;
}

TEST_F(SvfOnSim, HeadersAndTrailersBypassTheOtherDevices)
{
    // U2 alone: U1 (6 bits) is the instruction trailer, U3 (8) the header,
    // one bypass bit each side of the data.
    UseBoard(sim::DefaultBoardText());
    EXPECT_EQ(Play("HIR 8; TIR 6; HDR 1; TDR 1;\n"
                   "SIR 8 TDI (03);\n"
                   "SDR 32 TDI (0) TDO (CAFE0001);\n"),
              0)
        << host.log;
}

TEST_F(SvfOnSim, StuckTdoFailsEveryCheck)
{
    UseBoard(sim::DefaultBoardText());
    board->Chain().SetStuckTdo(true);
    EXPECT_EQ(Play(kIdcodes), -11);
    EXPECT_EQ(line, 1);
}

std::string Fixture(const char* name)
{
    std::string text;
    const std::string path = std::string(TARKON_SOURCE_DIR) + "/svfplayer/tests/data/" + name;
    EXPECT_EQ(bkit::ReadRegularFile(path, text, 1 << 20), bkit::WholeFile::kRead) << path;
    return text;
}

long DrUpdates(const sim::SimBoard& board)
{
    return static_cast<long>(board.Chain().Device(0).Stats().drUpdates);
}

// After TRST ON the TAP is in Test-Logic-Reset and the player plays on from
// there: with TRST wired, and (by five clocks with TMS high) without.
TEST_F(SvfOnSim, TrstOnPlaysOnFromTestLogicReset)
{
    UseBoardFile("sim/boards/pelmor.json");
    EXPECT_EQ(Play(Fixture("trst_reset.svf")), 0) << host.log;
    EXPECT_EQ(DrUpdates(*board), 1);

    UseBoard(sim::DefaultBoardText());
    EXPECT_EQ(Play("STATE IDLE;\nSIR 22 TDI (3FFFFF);\nTRST ON;\nTRST OFF;\n"
                   "SDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFB);\n"),
              0)
        << host.log;
}

// RUNTEST in Pause-DR clocks there, also when it ends there; STATE DRPAUSE
// in Pause-DR keeps its pass through Update-DR and Capture-DR.
TEST_F(SvfOnSim, RunTestInPauseDrUpdatesNothing)
{
    UseBoardFile("sim/boards/pelmor.json");
    EXPECT_EQ(Play(Fixture("runtest_pause.svf")), 0) << host.log;
    EXPECT_EQ(DrUpdates(*board), 1) << "only the move to Run-Test/Idle at the end";
    EXPECT_EQ(board->Chain().State(), sim::TapState::RunTestIdle);
    EXPECT_EQ(Play("STATE DRPAUSE;\nSTATE DRPAUSE;\n"), 0) << host.log;
    EXPECT_EQ(DrUpdates(*board), 2);
}

std::string SharedSvf(const char* name)
{
    return std::string(TARKON_TESTDATA_DIR) + "/svf/" + name;
}

TEST_F(SvfOnSim, SharedEraseFilePlaysAndPasses)
{
    std::string text;
    if (bkit::ReadRegularFile(SharedSvf("xc2c256_erase_ise142.svf"), text, 1 << 24) != bkit::WholeFile::kRead)
        GTEST_SKIP() << "shared SVF files absent";
    UseBoardFile("sim/boards/svf_ir8.json");
    EXPECT_EQ(Play(text), 0) << host.log;
    EXPECT_FALSE(compareFailed);
}

TEST_F(SvfOnSim, SharedProgramFileGoesOnAfterFailedVerifies)
{
    std::string text;
    if (bkit::ReadRegularFile(SharedSvf("xc2c256_ise142.svf"), text, 1 << 24) != bkit::WholeFile::kRead)
        GTEST_SKIP() << "shared SVF files absent";
    UseBoardFile("sim/boards/svf_ir8.json");
    // The board has no fuse array: the ID checks pass, the verify reads of
    // the array fail, and continue-on-error plays the file to its end.
    EXPECT_EQ(Play(text), -11);
    PlayOptions o;
    o.continueOnError = true;
    host.log.clear();
    EXPECT_EQ(Play(text, o), 0);
    EXPECT_TRUE(compareFailed);
    EXPECT_EQ(line, 2973);
    EXPECT_NE(host.log.find("Bits Error"), std::string::npos);
}

} // namespace
