// Tarkon's SVF player entry end to end: the cable that "Port and Cable
// Setting" names ("SIM", the simulated board), the messages and the log,
// and tester vector files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "programs/tarkon/cablescan/tests/BoardTestSupport.h"
#include "programs/tarkon/svf/ProcessSVFFile.h"
#include "svfplayer/tests/GoldenFile.h"
#include "svfplayer/tests/LargeSvf.h"

namespace {

class ProcessSvf : public dialogstest::BoardTest {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = shell.folder.File(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The chain executor's call: live, caller's headers, reset at start.
    int Live(const std::string& svf, int continueOnError = 0)
    {
        return ProcessSVFFile(shell.context, svf.c_str(), 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                              continueOnError, 1, &compareFailed, 0, "", "JTAG STANDARD", 1, 0, 0, 0, 0);
    }
    int compareFailed = -1;
};

const char* const kIdcodes = "SIR 22 TDI (010101);\nSDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFB);\n";

TEST_F(ProcessSvf, PlaysOnTheSimulatedBoard)
{
    EXPECT_EQ(Live(Write("ids.svf", kIdcodes)), 0) << shell.Console();
    EXPECT_EQ(compareFailed, 0);
    EXPECT_EQ(board->Chain().State(), sim::TapState::RunTestIdle);
}

TEST_F(ProcessSvf, AFailedCompareNamesTheFileAndLine)
{
    shell.UseLog();
    const std::string svf = Write("bad.svf", "SIR 22 TDI (010101);\nSDR 96 TDI (0) TDO (0);\n");
    EXPECT_EQ(Live(svf), -11);
    EXPECT_EQ(compareFailed, 1);
    const std::string log = shell.Log();
    EXPECT_NE(log.find("File " + svf + ": fail at line#:2(Check the log file for further details)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("--------------Line2--------------:"), std::string::npos) << log;
}

TEST_F(ProcessSvf, CallersHeadersBypassTheOtherDevices)
{
    // U2 alone: U3 ahead of it (IR 8, one bypass bit), U1 behind (IR 6).
    const std::string svf = Write("u2.svf", "SIR 8 TDI (03);\nSDR 32 TDI (0) TDO (CAFE0001);\n");
    EXPECT_EQ(ProcessSVFFile(shell.context, svf.c_str(), 6, nullptr, 1, nullptr, 8, nullptr, 1, nullptr, 0, 1, 0, 1,
                             &compareFailed, 0, "", "JTAG STANDARD", 1, 0, 0, 0, 0),
              0)
        << shell.Console();
}

TEST_F(ProcessSvf, RefusalsEndWithTheirMessages)
{
    shell.UseLog();
    EXPECT_EQ(Live(shell.folder.File("none.svf")), -1);
    EXPECT_NE(shell.Log().find("Cannot open to read."), std::string::npos);
    EXPECT_EQ(Live(Write("cut.svf", "SIR 22 TDI (010101)")), -1);
    EXPECT_NE(shell.Log().find("The file ends inside a statement."), std::string::npos);
    EXPECT_NE(shell.Log().find("fail at line#:1"), std::string::npos);
}

TEST_F(ProcessSvf, ACableThatDoesNotStartStopsTheRun)
{
    board->SetPowered(false);
    const std::string svf = Write("ids.svf", kIdcodes);
    EXPECT_EQ(Live(svf), kSvfCableNotStarted);
    // Continuing after errors does not mean playing on a dead cable.
    EXPECT_EQ(Live(svf, 1), kSvfCableNotStarted);
}

TEST_F(ProcessSvf, TesterVectorsGoToTheOutputFile)
{
    const std::string svf = Write("ids.svf", "// first\nSDR 2 TDI (1);\n");
    const std::string out = shell.folder.File("out.vec");
    EXPECT_EQ(ProcessSVFFile(shell.context, svf.c_str(), 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, 1,
                             &compareFailed, 0, out.c_str(), "BRENVOK", 1, 0, 1, 1, 2),
              0);
    std::ifstream in(out, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // QOREN low and TRST high from the project's pins, in every line.
    EXPECT_EQ(text.substr(0, 8), "01C0X1\r\n") << text;
    EXPECT_NE(text.find("N$ first\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n', 0), text.find("\r\n", 0) + 1);

    EXPECT_EQ(ProcessSVFFile(shell.context, svf.c_str(), 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, 1,
                             &compareFailed, 0, shell.folder.File("no/such/dir/out.vec").c_str(), "BRENVOK", 1, 0,
                             1, 0, 0),
              -1);
}

// The clocks on the board and the messages, as the reference build played
// the large file: its failing line is the one counted by the text.
TEST_F(ProcessSvf, ALargeFilePlaysAsRecorded)
{
    goldens::GoldenFile golden(std::string(TARKON_SOURCE_DIR) + "/programs/tarkon/svf/tests/data/golden_plays.txt");
    shell.UseLog();
    int failingLine = 0;
    const std::string svf = Write("large.svf", svfplayertest::LargeSvf(failingLine));
    for (int carryOn : {0, 1}) {
        const std::size_t logged = shell.Log().size();
        board->Chain().ClearTrace();
        board->Chain().SetTracing(true);
        const int r = Live(svf, carryOn);
        board->Chain().SetTracing(false);
        const std::string edges = svfplayertest::TraceText(board->Chain().Trace());
        board->Chain().ClearTrace();
        EXPECT_EQ(r, carryOn ? 0 : -11);
        EXPECT_EQ(compareFailed, 1);
        std::string log = shell.Log().substr(logged);
        if (!carryOn) {
            EXPECT_NE(log.find("fail at line#:" + std::to_string(failingLine) + "("), std::string::npos) << log;
        }
        for (std::size_t at; (at = log.find(svf)) != std::string::npos;)
            log.replace(at, svf.size(), "<file>");
        golden.Check(carryOn ? "large.continue" : "large",
                     std::to_string(r) + " " + goldens::Digest(log) + " " + std::to_string(edges.size()) + " " +
                         goldens::Digest(edges));
    }
}

} // namespace
