// The authored algorithm of the simulated board's fuse-array device, run
// live on the "SIM" cable and written as SVF: the board shows the result.

#include <nlohmann/json.hpp>

#include <filesystem>

#include "algorithm/SvpPort.h"
#include "algorithm/runner/tests/SimBoardTest.h"
#include "fusedata/SvpDataCodec.h"

namespace runnertest {
namespace {

using ::testing::HasSubstr;

using LiveRunnerTest = SimBoardTest;

TEST_F(LiveRunnerTest, EraseProgramVerifyProgramsTheFuseArray)
{
    RunResult r = RunAlgorithm(*program, SimFuseAlgorithm(), "Erase,Program,Verify", FuseRowsData());
    ASSERT_EQ(r.rc, 0) << r.error;
    const nlohmann::json u3 = U3();
    EXPECT_EQ(u3["fuseRows"].get<std::vector<std::string>>(), svptest::FuseRows());
    EXPECT_EQ(u3["programmingMode"], false);
    EXPECT_EQ(u3["counters"]["programsLost"], 0);
    EXPECT_EQ(RunAlgorithm(*program, SimFuseAlgorithm(), "Verify Only", FuseRowsData()).rc, 0);
}

TEST_F(LiveRunnerTest, AVerifyAgainstFusesThatDifferFails)
{
    ASSERT_EQ(RunAlgorithm(*program, SimFuseAlgorithm(), "Erase,Program,Verify", FuseRowsData()).rc, 0);
    board->Chain().Device(2).SetReadbackFault(true);
    RunResult r = RunAlgorithm(*program, SimFuseAlgorithm(), "Verify Only", FuseRowsData());
    EXPECT_EQ(r.rc, SvpRunner::kErrCable);
    EXPECT_THAT(r.error, HasSubstr("Failed in Function fnVerify"));
    EXPECT_THAT(r.allErrors, HasSubstr("A scan, loop delay or programming check failed on the cable."));
}

TEST_F(LiveRunnerTest, ReadBackSavesTheRowsTheDeviceHolds)
{
    ASSERT_EQ(RunAlgorithm(*program, SimFuseAlgorithm(), "Erase,Program,Verify", FuseRowsData()).rc, 0);
    ASSERT_EQ(RunAlgorithm(*program, SimFuseAlgorithm(), "Read and Save JEDEC", FuseRowsData()).rc, 0);
    SvpDataCodec codec;
    ASSERT_EQ(codec.InitSvpDataFile("SimFuse_U3.bjd", program->dir.Path().c_str(), "READ"), 0);
    ASSERT_EQ(codec.Read(), 0);
    SVFDataField* rows = codec.GetSvpData()->GetDataField("FuseArray_TDI");
    ASSERT_NE(rows, nullptr);
    std::vector<std::string> read;
    for (int r = 1; r <= rows->GetRowCount(); ++r)
        read.push_back(Hex(rows->GetRow(r)));
    EXPECT_EQ(read, svptest::FuseRows());
}

// The displays of the chain view read the ID code and the status register
// from the read-back file.
TEST_F(LiveRunnerTest, DisplayIdAndReadDoneBitSaveWhatTheDisplaysRead)
{
    struct Case {
        const char* operation;
        const char* field;
        std::string value;
    } const cases[] = {{"Display ID", "ID", "3C7E2EFB"}, {"Read DONE Bit", "DONE_BIT", "00"}};
    for (const Case& c : cases) {
        std::filesystem::remove(program->dir.File("SimFuse_U3.bjd"));
        ASSERT_EQ(RunAlgorithm(*program, SimFuseAlgorithm(), c.operation, FuseRowsData()).rc, 0) << c.operation;
        SvpDataCodec codec;
        ASSERT_EQ(codec.InitSvpDataFile("SimFuse_U3.bjd", program->dir.Path().c_str(), "READ"), 0) << c.operation;
        ASSERT_EQ(codec.Read(), 0);
        SVFDataField* field = codec.GetSvpData()->GetDataField(c.field);
        ASSERT_NE(field, nullptr) << c.operation;
        EXPECT_EQ(Hex(field->GetRow(1)), c.value) << c.operation;
    }
}

TEST_F(LiveRunnerTest, TheAlgorithmsLoopPollsTheBusyRegisterUntilReady)
{
    RunResult r = RunAlgorithm(*program, kFixtures + "/PollBusy.svp", "Loop Erase", nullptr);
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_EQ(U3()["busy"], false);
    // About ten passes of ten clocks each failed before the device was ready.
    const std::string log = ReadFile(LogPath());
    const std::size_t at = log.find("Number of Loop = ");
    ASSERT_NE(at, std::string::npos) << log;
    const int failures = std::atoi(log.c_str() + at + 17);
    EXPECT_GE(failures, 5);
    EXPECT_LE(failures, 10);
    EXPECT_THAT(log, HasSubstr("/30"));
}

TEST_F(LiveRunnerTest, ALoopThatEndsBeforeTheDeviceIsReadyFails)
{
    RunResult r = RunAlgorithm(*program, kFixtures + "/PollBusy.svp", "Short Loop Erase", nullptr);
    EXPECT_EQ(r.rc, SvpRunner::kErrCable);
    EXPECT_EQ(U3()["busy"], true);
}

TEST_F(LiveRunnerTest, ThePortsPollingScanWaitsForTheBusyRegisterToo)
{
    RunResult r = RunAlgorithm(*program, kFixtures + "/PollBusy.svp", "Polling Erase", nullptr);
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_EQ(U3()["busy"], false);
}

TEST_F(LiveRunnerTest, WithoutACableTheRunFailsWithTheEnginesCode)
{
    fnSetCable("");
    RunResult r = RunAlgorithm(*program, SimFuseAlgorithm(), "Display ID", FuseRowsData());
    EXPECT_EQ(r.rc, kSvpNoCable);
}

TEST_F(LiveRunnerTest, TheSvfOfARunPassesTheCheckerAndLeavesTheFusesAlone)
{
    const std::string svf = program->dir.File("program_u3.svf");
    RunResult r = RunAlgorithm(*program, SimFuseAlgorithm(), "Erase,Program,Verify", FuseRowsData(), svf);
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_TRUE(svftest::LintPasses(svf));
    const std::string text = ReadFile(svf);
    EXPECT_THAT(text, HasSubstr("! Program the fuse rows\r\n"));
    EXPECT_THAT(text, HasSubstr("SDR\t32\tTDI  (DEADBEEF);"));
    // Only the declared pins were set on the cable.
    EXPECT_EQ(U3()["fuseRows"].get<std::vector<std::string>>(), std::vector<std::string>(8, "FFFFFFFF"));
}

// A state that SVF players cannot stop in fails the file's writing with
// the instruction named, where the live run walks the TAP there.
TEST_F(LiveRunnerTest, AStateThatSvfCannotHoldFailsTheSvfWithItsInstruction)
{
    std::string text = ReadFile(SimFuseAlgorithm());
    const std::size_t at = text.find("STATE IDLE;", text.find("function fnInit"));
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 11, "STATE DRCAPTURE;");
    const std::string algorithm = program->dir.File("Capture.svp");
    WriteFile(algorithm, text);
    ASSERT_EQ(RunAlgorithm(*program, algorithm, "Display ID", FuseRowsData()).rc, 0);
    const std::string svf = program->dir.File("capture.svf");
    RunResult r = RunAlgorithm(*program, algorithm, "Display ID", FuseRowsData(), svf);
    EXPECT_LT(r.rc, 0);
    EXPECT_THAT(r.allErrors, HasSubstr("STATE DRCAPTURE"));
}

} // namespace
} // namespace runnertest
