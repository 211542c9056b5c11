// The SVF that the algorithm processor writes for the fuse-array device,
// played by OpenOCD (an independent SVF player) over remote_bitbang on a
// fresh simulated board, leaves the board as the live run on the "SIM"
// cable does.

#include <nlohmann/json.hpp>

#include "algorithm/runner/tests/LiveRun.h"
#include "algorithm/tests/SvpTestUtil.h"
#include "cable/ports/LptGate.h"
#include "platform/system/Clock.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace runnertest {
namespace {

std::string DefaultBoard()
{
    return std::string(TARKON_SOURCE_DIR) + "/sim/boards/default.json";
}

TEST(SvpRunnerOpenOcd, TheSvfOfAnAlgorithmRunLeavesTheBoardAsTheLiveRunDoes)
{
    if (svftest::OpenOcd().empty())
        GTEST_SKIP() << "openocd is not installed";
    ProgramDir program;

    // Live, on the "SIM" cable.
    svptest::ResetEngineSettings();
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Load(DefaultBoard(), error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    {
        platform::VirtualClock clock;
        platform::ScopedClock scoped(clock);
        RunResult r = RunAlgorithm(program, SimFuseAlgorithm(), "Erase,Program,Verify", FuseRowsData());
        ASSERT_EQ(r.rc, 0) << r.error;
    }
    const nlohmann::json live = nlohmann::json::parse(board->DumpState());

    // The same operation written as SVF; loading still sets the declared
    // pins on the cable, here on a board of its own.
    svptest::ResetEngineSettings();
    std::shared_ptr<sim::SimBoard> scratch = sim::SimBoard::Load(DefaultBoard(), error);
    ASSERT_TRUE(scratch) << error;
    sim::SetCurrentBoard(scratch);
    const std::string svf = program.dir.File("program_u3.svf");
    RunResult r = RunAlgorithm(program, SimFuseAlgorithm(), "Erase,Program,Verify", FuseRowsData(), svf);
    ASSERT_EQ(r.rc, 0) << r.error;
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
    platform::LptGateReset();

    // Played by OpenOCD on a fresh board.
    const nlohmann::json played = svftest::CheckWrittenSvf(svf, DefaultBoard(), program.dir.File("state.json"));
    ASSERT_TRUE(played.is_object());

    svftest::ExpectSameDevices(live, played);
    const nlohmann::json& u3 = played["devices"][2];
    EXPECT_EQ(u3["fuseRows"].get<std::vector<std::string>>(), svptest::FuseRows());
    EXPECT_EQ(u3["counters"]["programsLost"], 0);
}

} // namespace
} // namespace runnertest
