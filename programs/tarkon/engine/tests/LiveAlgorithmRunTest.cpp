// ExecuteSVP on the "SIM" cable with the simulated board's own algorithm:
// the board shows what the engine's run did.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "algorithm/runner/tests/SimBoardTest.h"
#include "programs/tarkon/engine/tests/EngineTestSupport.h"

namespace {

// Joins the simulated board of the base fixture to an engine shell with three devices. Fuse rows
// are handed to the engine directly, so no data file is read for them.
class LiveAlgorithmRun : public runnertest::SimBoardTest {
protected:
    void SetUp() override
    {
        runnertest::SimBoardTest::SetUp();
        s = std::make_unique<enginetest::EngineShell>();
        s->Chain({"SF-256", "SF-256", "SF-256"});
        s->view->m_strStartDir = program->dir.Path().string();
        s->engine->SetFuseData(runnertest::FuseRowsData(), nullptr);
    }
    // The shell goes first, since it was set up with the base fixture's program folder and runs on
    // its board.
    void TearDown() override
    {
        s.reset();
        runnertest::SimBoardTest::TearDown();
    }
    // Gives 0 on success and a negative code on failure.
    int Run(const char* operation) { return s->engine->ExecuteSVP(runnertest::SimFuseAlgorithm(), operation, 1, 1); }
    std::unique_ptr<enginetest::EngineShell> s;
};

TEST_F(LiveAlgorithmRun, ProgramsTheDeviceAndVerifiesIt)
{
    ASSERT_EQ(Run("Erase,Program,Verify"), 0) << s->Pane();
    EXPECT_EQ(U3()["fuseRows"].get<std::vector<std::string>>(), svptest::FuseRows());
    EXPECT_EQ(Run("Verify Only"), 0);
}

TEST_F(LiveAlgorithmRun, AFailingVerifyShowsTheProcessorsText)
{
    ASSERT_EQ(Run("Erase,Program,Verify"), 0);
    // Set only after a good programming run, so the failure can come from the readback alone.
    // Index 2 is U3, the device that was programmed.
    board->Chain().Device(2).SetReadbackFault(true);
    EXPECT_LT(Run("Verify Only"), 0);
    EXPECT_NE(s->Pane().find("Failed in Function fnVerify"), std::string::npos) << s->Pane();
}

TEST_F(LiveAlgorithmRun, AMissingAlgorithmFileFailsWithTheLoadersCode)
{
    EXPECT_LT(s->engine->ExecuteSVP(std::string(program->dir.File("none.svp")), "Verify Only", 1, 1), 0);
    EXPECT_FALSE(s->Pane().empty());
}

} // namespace
