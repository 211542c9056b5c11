// What the algorithm processor writes for U3's programming, as a TKE 12.1
// file (a repeat block whose rows follow it) and as the turbo memory stream,
// played by the TKE player on the simulated board.

#include <memory>
#include <vector>

#include "algorithm/runner/tests/SimBoardTest.h"
#include "algorithm/tests/ProgramSequence.h"
#include "tkprocessor/TKProcessor.h"

namespace runnertest {
namespace {

// Runs the simulated fuse algorithm with its output sent to a TKE file or a memory buffer, plays
// the result with Tarkon and reads U3's rows back from the simulated board. WriteFile is the
// shared first half of the file tests: two callbacks open and close the output around the run, and
// the path comes back for the player. Success is judged by Tarkon's return code, the cable error
// it reports and the state of the board.
class TkePlayerOnRunnerOutput : public SimBoardTest {
protected:
    std::vector<std::string> U3Rows() const { return U3()["fuseRows"].get<std::vector<std::string>>(); }

    std::string WriteFile(const char* name, const char* operation, bool compress)
    {
        const std::string file = program->dir.File(name);
        SvpPort port;
        Output tke;
        tke.open = [&](SvpRunner& r) { return r.WriteTKE(1, file.c_str(), 100000, "U3", compress, true, false); };
        tke.close = [](SvpRunner& r) { return r.WriteTKE(0, nullptr, 0, nullptr, false, false, false); };
        const RunResult r = RunAlgorithmWith(port, *program, SimFuseAlgorithm(), operation, FuseRowsData(), tke);
        EXPECT_EQ(r.rc, 0) << r.error;
        return file;
    }
};

TEST_F(TkePlayerOnRunnerOutput, TheFileOfARunProgramsTheDevice)
{
    for (const bool compress : {false, true}) {
        // Each pass needs a board of its own: the first playback leaves U3 programmed, and the
        // check for erased rows below would then fail for the compressed file.
        UseBoard(sim::DefaultBoardText());
        const std::string file = WriteFile(compress ? "c.tke" : "u3.tke", "Erase,Program,Verify", compress);
        ASSERT_EQ(U3Rows(), std::vector<std::string>(8, "FFFFFFFF")) << "writing the file drives nothing";
        int cableError = -1;
        EXPECT_EQ(Tarkon(file.c_str(), 0, nullptr, LogPath().c_str(), 0, 0, &cableError, 0), kTkePlayed) << compress;
        EXPECT_EQ(cableError, 0);
        EXPECT_EQ(U3Rows(), svptest::FuseRows()) << compress;
        EXPECT_EQ(U3()["counters"]["programsLost"], 0);
    }
}

TEST_F(TkePlayerOnRunnerOutput, AVerifyOfFusesThatDifferFails)
{
    ASSERT_EQ(RunAlgorithm(*program, SimFuseAlgorithm(), "Erase,Program,Verify", FuseRowsData()).rc, 0);
    // The device is programmed before the fault goes on, so the played verify fails on readback
    // and not on blank fuses.
    board->Chain().Device(2).SetReadbackFault(true);
    const std::string file = WriteFile("verify.tke", "Verify Only", false);
    int cableError = 0;
    EXPECT_EQ(Tarkon(file.c_str(), 0, nullptr, LogPath().c_str(), 0, 0, &cableError, 0), kTkeVerifyFailed);
    // The same file again with 1 as the fifth argument: the player now returns kTkePlayed, and the
    // failure shows only in cableError.
    EXPECT_EQ(Tarkon(file.c_str(), 0, nullptr, LogPath().c_str(), 1, 0, &cableError, 0), kTkePlayed);
    EXPECT_NE(cableError, 0);
}

TEST_F(TkePlayerOnRunnerOutput, TheMemoryStreamProgramsTheDevice)
{
    SvpPort port;
    Output memory;
    memory.open = [](SvpRunner& r) { return r.WriteTKE(true, 4096); };
    memory.close = [](SvpRunner& r) { return r.WriteTKE(false, 0); };
    const RunResult r = RunAlgorithmWith(port, *program, SimFuseAlgorithm(), "Erase,Program,Verify", FuseRowsData(),
                                         memory);
    ASSERT_EQ(r.rc, 0) << r.error;
    // An assert and not an expect, because the buffer goes straight to the player.
    ASSERT_NE(port.GetTKEBuffer(), nullptr);
    int cableError = -1;
    EXPECT_EQ(Tarkon(port.GetTKEBuffer(), 0, nullptr, LogPath().c_str(), 0, 0, &cableError, 0), kTkePlayed);
    EXPECT_EQ(cableError, 0);
    EXPECT_EQ(U3Rows(), svptest::FuseRows());
}

} // namespace
} // namespace runnertest
