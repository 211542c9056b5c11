// svf2stp on the simulated board: each SVF file of the repository and of
// the shared test files converted, the STAPL played by the STAPL player and
// the SVF by the SVF player on two copies of one board, which must end
// alike and fail at the same scan; broken and suite-only statements refused
// with their line and nothing written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "algorithm/tests/StaplCheck.h"
#include "algorithm/tests/SvfCheck.h"
#include "algorithm/tests/SvpTestUtil.h"
#include "base/PrivateTempDir.h"
#include "base/tests/BrokenSvf.h"
#include "base/tests/TextFiles.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "rules/ConverterRunner.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "staplrunner/CableBackend.h"
#include "staplrunner/StaplProgram.h"
#include "staplrunner/StaplRun.h"
#include "staplrunner/tests/ReferenceEntry.h"
#include "svfplayer/CablePort.h"
#include "svfplayer/SvfPlayer.h"
#include "tools/svf2stp/SvfToStapl.h"

namespace {

namespace fs = std::filesystem;
using testsupport::WriteText;

std::string ReadText(const fs::path& path)
{
    return testsupport::ReadText(path.string());
}

// A board file's path (its BSDL files lie beside it).
std::string BoardFile(const char* name)
{
    return (fs::path(TARKON_SOURCE_DIR) / "sim/boards" / name).string();
}

// The default chain whose U3 reads every fuse row back with bit 0 inverted.
std::string FailingVerifyBoard()
{
    nlohmann::json board = nlohmann::json::parse(sim::DefaultBoardText());
    board["faults"]["readbackFault"] = "U3";
    return board.dump();
}

// How a play ended: its result (0, or the failure) and, for a failed
// compare, the SVF line of the scan.
struct Ending {
    bool passed = false;
    int failedLine = 0;
    nlohmann::json board;
};

class Svf2Stapl : public ::testing::Test {
protected:
    void SetUp() override { svptest::ResetEngineSettings(); }
    void TearDown() override
    {
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
        svptest::ResetEngineSettings();
    }
    std::string Path(const std::string& name) const { return dir.Path() + "/" + name; }
    // A board description, or the path of a board file.
    void UseBoard(const std::string& json)
    {
        std::string error;
        board = json.rfind("{", 0) == 0 ? sim::SimBoard::Parse(json, "test board", error)
                                        : sim::SimBoard::Load(json, error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        fnSetCable("SIM");
    }

    Ending PlaySvf(const std::string& text, const std::string& boardJson)
    {
        UseBoard(boardJson);
        Ending e;
        CInterface cable;
        svfplayer::CablePort port(cable);
        svfplayer::PlayerHost host;
        svfplayer::SvfPlayer player(port, host);
        const int rc = player.Play(text, svfplayer::PlayOptions{});
        e.passed = rc == 0;
        EXPECT_TRUE(rc == 0 || rc == svfplayer::kPlayMismatch) << "SVF player: " << rc << " " << player.ErrorText();
        if (rc == svfplayer::kPlayMismatch)
            e.failedLine = player.LineNumber();
        // The STAPL player ends every run in Test-Logic-Reset: so does this side.
        svfplayer::SvfPlayer reset(port, host);
        EXPECT_EQ(reset.Play("STATE RESET;\n", svfplayer::PlayOptions{}), 0);
        e.board = nlohmann::json::parse(board->DumpState());
        return e;
    }

    // `reference`: scans entered as the standard's reference player enters
    // them.
    Ending PlayStapl(const std::string& text, const std::string& boardJson, bool reference = false)
    {
        UseBoard(boardJson);
        Ending e;
        stapl::StaplProgram program;
        EXPECT_EQ(program.Load(text), 0) << "line " << program.ErrorLine();
        stapl::CableBackend cable;
        stapltest::ReferenceEntryBackend entered(cable);
        stapl::RecordingOutput out;
        stapl::StaplRun run(program, reference ? static_cast<stapl::TapBackend&>(entered) : cable, out);
        stapl::RunRequest request;
        request.action = svf2stp::kActionName;
        int rc = run.Init(request);
        if (rc == 0)
            rc = run.Go();
        EXPECT_EQ(rc, 0) << stapl::ErrorText(rc) << " at line " << run.ErrorLine() << "\n" << out.messages;
        e.passed = rc == 0 && run.ExitCode() == 0;
        if (rc == 0 && run.ExitCode() != 0) {
            EXPECT_EQ(run.ExitCode(), 11) << out.messages;
            const std::string mark = "Verification Failure at SVF line ";
            const std::size_t at = out.messages.find(mark);
            EXPECT_NE(at, std::string::npos) << out.messages;
            if (at != std::string::npos)
                e.failedLine = std::stoi(out.messages.substr(at + mark.size()));
        }
        e.board = nlohmann::json::parse(board->DumpState());
        return e;
    }

    // Converts the file; on success, checks the STAPL and plays both on the
    // board, which must end alike.
    enum Expected { kEither, kPasses, kFails };
    void ExpectSameOnBoard(const fs::path& svf, const std::string& boardJson, Expected expected = kEither)
    {
        const std::string stp = Path(svf.stem().string() + ".stp");
        std::string message;
        const int rc = svf2stp::Convert({svf.string(), stp, true}, message);
        if (rc == svf2stp::kNotConverted) {
            // Refused at a line, writing nothing: a statement of the suite's
            // own players, or one the SVF player refuses as well, there.
            EXPECT_FALSE(fs::exists(stp));
            ASSERT_EQ(message.rfind("line ", 0), 0u) << message;
            if (message.find("has no STAPL form") != std::string::npos)
                return;
            svfplayer::NullPort port;
            svfplayer::PlayerHost host;
            svfplayer::SvfPlayer player(port, host);
            EXPECT_NE(player.Play(ReadText(svf), svfplayer::PlayOptions{}), 0) << message;
            EXPECT_EQ(std::stoi(message.substr(5)), player.LineNumber()) << message;
            return;
        }
        ASSERT_EQ(rc, svf2stp::kConverted) << message;
        const std::string text = ReadText(stp);
        const std::vector<std::string> errors = svptest::CheckStapl(text);
        EXPECT_TRUE(errors.empty()) << errors.front();

        const Ending s = PlaySvf(ReadText(svf), boardJson);
        const Ending t = PlayStapl(text, boardJson);
        EXPECT_EQ(t.passed, s.passed);
        EXPECT_EQ(t.failedLine, s.failedLine);
        if (expected != kEither) {
            EXPECT_EQ(s.passed, expected == kPasses) << "the SVF player on this board";
        }
        if (expected == kFails) {
            EXPECT_GT(s.failedLine, 0) << "the board was to fail a verify";
        }
        svftest::ExpectSameDevices(s.board, t.board);
    }

    bkit::PrivateTempDir dir{"svf2stp"};
    std::shared_ptr<sim::SimBoard> board;
};

// The SVF files of the source tree, outside the build folders.
std::vector<fs::path> RepositorySvfFiles()
{
    std::vector<fs::path> files;
    const fs::path root(TARKON_SOURCE_DIR);
    for (const auto& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || name.rfind("build", 0) == 0 || name[0] == '.')
            continue;
        for (const auto& e : fs::recursive_directory_iterator(top.path()))
            if (e.is_regular_file() && e.path().extension() == ".svf")
                files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(Svf2Stapl, RepositoryFilesLeaveTheBoardAsTheSvfPlayerDoes)
{
    const auto files = RepositorySvfFiles();
    ASSERT_FALSE(files.empty());
    for (const fs::path& svf : files) {
        SCOPED_TRACE(svf.string());
        ExpectSameOnBoard(svf, sim::DefaultBoardText());
    }
}

// Files on the boards they were written for, where their scans pass and
// program, and on a board whose device fails verification.
TEST_F(Svf2Stapl, FilesOnTheirBoardsEndAlikeAndAFailedVerifyStopsBothAtItsScan)
{
    struct Case {
        const char* file;
        std::string board;
        bool fails;
    };
    const Case cases[] = {
        {"sim/tests/data/program_u3.svf", sim::DefaultBoardText(), false},
        {"sim/tests/data/program_u3.svf", FailingVerifyBoard(), true},
        {"tools/svf2stp/tests/data/pause_scans.svf", sim::DefaultBoardText(), false},
        {"svfplayer/tests/data/trst_reset.svf", BoardFile("pelmor.json"), false},
        {"svfplayer/tests/data/runtest_pause.svf", BoardFile("pelmor.json"), false},
        {"ieee1532/tests/data/cpld1532_program.svf", BoardFile("cpld1532.json"), false},
        {"ieee1532/tests/data/cpld1532_chain2_read.svf", BoardFile("cpld1532_chain2.json"), false},
        {"programs/tarkon/svf/tests/data/kordel4_chain.svf", BoardFile("kordel4.json"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.fails ? " on a failing board" : ""));
        ExpectSameOnBoard(fs::path(TARKON_SOURCE_DIR) / c.file, c.board, c.fails ? kFails : kPasses);
    }
}

// A data scan over 64,000 bits is one STAPL statement, which the suite's
// player and the standard's reference player both play as the SVF player
// does: a bit that fails far into the scan fails it at its line.
TEST_F(Svf2Stapl, ALongScanIsOneStatementThatEveryPlayerComparesAlike)
{
    // After reset the chain's data register is the three IDCODEs (96 bits),
    // then the zeros shifted in.
    const std::string ids = "1A5C0EFB2B6D1EFB3C7E2EFB";
    const int bits = 100000;
    for (const bool wrongBit : {false, true}) {
        SCOPED_TRACE(wrongBit ? "a wrong bit near the end" : "every bit as read");
        std::string tdo = std::string(bits / 4 - ids.size(), '0') + ids;
        if (wrongBit)
            tdo[1] = '1';
        const fs::path svf = Path(wrongBit ? "long_wrong.svf" : "long.svf");
        WriteText(svf, "STATE RESET;\nSDR " + std::to_string(bits) + " TDI (0) TDO (" + tdo + ");\nSTATE IDLE;\n");
        ExpectSameOnBoard(svf, sim::DefaultBoardText(), wrongBit ? kFails : kPasses);
        const std::string stapl = ReadText(Path(svf.stem().string() + ".stp"));
        EXPECT_NE(stapl.find("DRSCAN " + std::to_string(bits) + ", "), std::string::npos);
        const Ending s = PlaySvf(ReadText(svf), sim::DefaultBoardText());
        const Ending reference = PlayStapl(stapl, sim::DefaultBoardText(), true);
        EXPECT_EQ(reference.passed, !wrongBit);
        EXPECT_EQ(reference.failedLine, s.failedLine);
        svftest::ExpectSameDevices(s.board, reference.board);
    }
}

// Exit2-DR to Update-DR is one clock: the STAPL moves pass Update-DR once,
// with no second Capture-DR and Update-DR that would program a row.
TEST_F(Svf2Stapl, AStatePathFromExit2DrPassesUpdateDrOnce)
{
    const fs::path svf = Path("exit2.svf");
    WriteText(svf, "STATE RESET;\nENDDR DRPAUSE;\nSDR 32 TDI (12345678);\nSTATE DREXIT2 DRUPDATE IDLE;\n"
                   "RUNTEST 10 TCK;\nSDR 32 TDI (0);\n");
    ExpectSameOnBoard(svf, sim::DefaultBoardText(), kPasses);
    const std::string stapl = ReadText(Path("exit2.stp"));
    const std::size_t scan = stapl.find("DRSCAN 32, $12345678");
    ASSERT_NE(scan, std::string::npos) << stapl;
    const std::string between = stapl.substr(scan, stapl.find("DRSCAN", scan + 1) - scan);
    EXPECT_EQ(between.find("DRCAPTURE"), std::string::npos) << between;
    EXPECT_NE(between.find("WAIT"), std::string::npos) << between;
}

TEST_F(Svf2Stapl, SharedFilesLeaveTheBoardAsTheSvfPlayerDoes)
{
    const fs::path shared = fs::path(TARKON_TESTDATA_DIR) / "svf";
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(shared, ec))
        if (e.is_regular_file() && e.path().extension() == ".svf")
            files.push_back(e.path());
    if (files.empty())
        GTEST_SKIP() << "no shared SVF files in " << shared;
    std::sort(files.begin(), files.end());
    for (const fs::path& svf : files) {
        SCOPED_TRACE(svf.filename().string());
        // The program file fails its first verify on this board, which
        // has no fuse array.
        ExpectSameOnBoard(svf, BoardFile("svf_ir8.json"), svf.filename() == "xc2c256_ise142.svf" ? kFails : kPasses);
    }
}

TEST_F(Svf2Stapl, BrokenLinesAreRefusedWithTheirLineAndWriteNothing)
{
    for (const auto& broken : bkittest::kBrokenSvfLines) {
        SCOPED_TRACE(broken.what);
        const std::string svf = Path("broken.svf"), stp = Path("broken.stp");
        WriteText(svf, bkittest::BrokenSvf(broken));
        WriteText(stp, "kept");
        std::string message;
        EXPECT_EQ(svf2stp::Convert({svf, stp, false}, message), svf2stp::kNotConverted);
        EXPECT_EQ(message.rfind("line " + std::to_string(bkittest::kBrokenSvfLineNumber) + ":", 0), 0u) << message;
        EXPECT_EQ(ReadText(stp), "kept");
    }
    for (const auto& odd : bkittest::kOddSvfLines) {
        SCOPED_TRACE(odd.what);
        const std::string svf = Path("odd.svf"), stp = Path("odd.stp");
        WriteText(svf, bkittest::BrokenSvf(odd));
        std::string message;
        EXPECT_EQ(svf2stp::Convert({svf, stp, false}, message), svf2stp::kConverted) << message;
        EXPECT_TRUE(svptest::CheckStapl(ReadText(stp)).empty());
    }
}

TEST_F(Svf2Stapl, StatementsWithoutAStaplFormAreRefusedAtTheirLine)
{
    struct Case {
        const char* what;
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"a loop of the suite's players", "SIR 8 TDI (FF);\nLOOP 3;\nSDR 8 TDI (00);\nENDLOOP;\n", 2},
        {"a retried scan", "SIR 8 TDI (FF);\nSDR 8 TDI (00);\nLCOUNT 3;\nLSDR 8 TDI (00) TDO (00);\n", 3},
        {"a data scan with a DMASK", "SIR 8 TDI (FF);\n\nSDR 8 TDI (00) DMASK (FF);\n", 3},
        {"an enable pin", "QOREN ON;\n", 1},
        {"a PIO vector", "STATE IDLE;\nPIO (HLX);\n", 2},
        {"a scan while TRST holds the reset", "TRST ON;\nSIR 8 TDI (FF);\n", 2},
        {"a file that ends outside the stable states", "STATE IDLE;\nSTATE DRSELECT;\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string svf = Path("x.svf"), stp = Path("x.stp");
        WriteText(svf, c.text);
        std::string message;
        EXPECT_EQ(svf2stp::Convert({svf, stp, false}, message), svf2stp::kNotConverted);
        EXPECT_EQ(message.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << message;
        EXPECT_FALSE(fs::exists(stp));
    }
}

TEST_F(Svf2Stapl, CommentsBecomePrintStatementsOnlyWhenAsked)
{
    const std::string svf = Path("c.svf"), stp = Path("c.stp");
    WriteText(svf, "! erase the \"array\"\nSTATE IDLE;\n");
    std::string message;
    ASSERT_EQ(svf2stp::Convert({svf, stp, false}, message), svf2stp::kConverted) << message;
    EXPECT_EQ(ReadText(stp).find("PRINT \"\terase"), std::string::npos);
    ASSERT_EQ(svf2stp::Convert({svf, stp, true}, message), svf2stp::kConverted) << message;
    const std::string text = ReadText(stp);
    EXPECT_NE(text.find("PRINT \"\terase the 'array'\";"), std::string::npos) << text;
    EXPECT_TRUE(svptest::CheckStapl(text).empty());
}

// The program as StaplStepper runs it: its arguments and exit codes.
TEST_F(Svf2Stapl, TheProgramTakesItsCommandLineAndEndsWithItsCode)
{
    const std::string tool = std::string(TARKON_BIN_DIR) + "/svf2stp";
    const std::string svf = Path("p.svf"), stp = Path("p.stp");
    WriteText(svf, "STATE RESET;\nSIR 8 TDI (FF);\nSDR 1 TDI (0) TDO (0);\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {"no arguments", {}, svf2stp::kUsage},
        {"no output", {"-if", svf}, svf2stp::kUsage},
        {"an unknown option", {"-if", svf, "-of", stp, "-x"}, svf2stp::kUsage},
        {"the output is the input", {"-if", svf, "-of", svf}, svf2stp::kUsage},
        {"a missing input", {"-if", Path("none.svf"), "-of", stp}, svf2stp::kInputUnreadable},
        {"an output in a missing folder", {"-if", svf, "-of", Path("no/p.stp")}, svf2stp::kOutputFailed},
        {"a conversion", {"-if", svf, "-of", stp, "-comment"}, svf2stp::kConverted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string output;
        const rules::ProcessResult r = rules::RunProcess(tool, c.args, dir.Path(), output);
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exitCode, c.code) << output;
        EXPECT_FALSE(output.empty());
    }
    EXPECT_EQ(ReadText(svf).substr(0, 5), "STATE") << "the input is never written";
    EXPECT_NE(ReadText(stp).find("ACTION RUN_SVF"), std::string::npos);
}

} // namespace
