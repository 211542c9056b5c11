// SvfStepper's entries on the "SIM" cable: whole files, stepping runs with
// their composite file, and what a run does with the cable.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/WholeFile.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "programs/svfstepper/player/SvfStepperPlayer.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "svfplayer/tests/GoldenFile.h"
#include "svfplayer/tests/LargeSvf.h"

namespace {

namespace fs = std::filesystem;
using svfstepper::StatementRecord;
using svfstepper::StepperPlayer;

class RecordingHost : public svfstepper::StepperHost {
public:
    bool LogOpen() const override { return true; }
    void Log(const std::string& text) override { log += text; }
    void LogStamped(const std::string& text) override { log += "[stamp]" + text; }
    void MessageBox(const std::string& text) override { boxes += text; }
    bool ShowsOutput() const override { return shows; }
    void ShowState(int state) override { states.push_back(state); }
    void ShowValue(svfplayer::Shown display, int value) override
    {
        values[display] = value;
        if (display == svfplayer::Shown::Tms)
            tmsShown += value ? '1' : '0';
    }
    std::string log;
    std::string boxes;
    bool shows = false;
    std::vector<int> states;
    std::map<svfplayer::Shown, int> values;
    std::string tmsShown;
};

class Starter : public svfstepper::CableStarter {
public:
    bool Start(CInterface&) override
    {
        ++starts;
        return ready;
    }
    bool Refused() const override { return refused; }
    bool ready = true;
    bool refused = false;
    int starts = 0;
};

// The default board, U1 (IR 6) nearest TDI: IDCODE in all three, then the
// three IDs, U3's first.
const char* const kSelectIdcodes = "SIR 22 TDI (010101) TDO (010101) MASK (030303);";
const char* const kReadIds = "SDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFB);";
const char* const kWrongIds = "SDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFA);";

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class StepperOnSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        fnSetCable("SIM");
        dir = fs::temp_directory_path() / ("svfstepper_player_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
        fs::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    int File(const std::string& path, int continueOnError = 0)
    {
        return player.ProcessSVFFile(path, 0, 0, 0, 0, 0, 0, continueOnError, 1, 1);
    }
    StatementRecord Record(const std::string& text, int line, bool last)
    {
        StatementRecord r;
        r.text = text;
        r.lineNumber = line;
        r.lastStatement = last;
        r.writeComposite = !composite.empty();
        r.compositeFile = composite;
        return r;
    }

    std::shared_ptr<sim::SimBoard> board;
    fs::path dir;
    RecordingHost host;
    Starter starter;
    StepperPlayer player{host, starter};
    std::string composite;
};

TEST_F(StepperOnSim, WholeFileResultsAndMessages)
{
    struct Case {
        const char* name;
        std::string text;
        int result;
        const char* message; // "" for none
    } cases[] = {
        {"pass.svf", std::string(kSelectIdcodes) + "\n" + kReadIds + "\n", 0, ""},
        {"a.svf", std::string(kSelectIdcodes) + "\n!\n!\n" + kWrongIds + "\n", -11,
         ": fail at line#:4(Check the log file for further details)\r\n"},
        {"open.svf", std::string(kSelectIdcodes) + "\nSDR 8 TDI (00", -1, ": fail at line#:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingHost{};
        const std::string path = Write(c.name, c.text);
        EXPECT_EQ(File(path), c.result) << host.log;
        if (*c.message) {
            const std::string text = "File " + path + c.message;
            EXPECT_NE(host.boxes.find(text), std::string::npos) << host.boxes;
            EXPECT_NE(host.log.find("[stamp]" + text), std::string::npos) << host.log;
        } else {
            EXPECT_EQ(host.boxes, "");
        }
        EXPECT_EQ(board->Chain().State(), sim::TapState::RunTestIdle);
    }
}

TEST_F(StepperOnSim, WholeFileThatCannotBeReadFails)
{
    // Played as nothing, the command line would end with success.
    const std::string path = (dir / "missing.svf").string();
    EXPECT_EQ(File(path), -1);
    EXPECT_NE(host.boxes.find("File " + path + ": \r\nCannot open to read.\r\n"), std::string::npos);
    EXPECT_EQ(File(dir.string()), -1);
}

TEST_F(StepperOnSim, CableNotReady)
{
    starter.ready = false;
    const std::string path = Write("pass.svf", std::string(kSelectIdcodes) + "\n");
    EXPECT_EQ(File(path), svfstepper::kCableNotReady);
    composite = (dir / "out.cmp").string();
    EXPECT_EQ(player.ProcessSVFStatement(Record(kSelectIdcodes, 1, false)), svfstepper::kCableNotReady);
    EXPECT_FALSE(player.StepRunStarted());
    EXPECT_FALSE(player.HoldsCable());
    // The composite file created for the run is removed again.
    EXPECT_FALSE(fs::exists(composite));
}

// Continue on Error plays on past a cable that failed its test, but not on
// settings whose cable type names no cable.
TEST_F(StepperOnSim, ContinueOnErrorPlaysOnlyPastACableThatFailedItsTest)
{
    starter.ready = false;
    const std::string path = Write("pass.svf", std::string(kSelectIdcodes) + "\n");
    StatementRecord first = Record(kSelectIdcodes, 1, false);
    first.continueOnError = true;
    EXPECT_EQ(File(path, 1), 0) << host.log;
    EXPECT_EQ(player.ProcessSVFStatement(first), 0) << host.log;
    EXPECT_TRUE(player.HoldsCable());
    player.ResetSVFPlayer();

    starter.refused = true;
    EXPECT_EQ(File(path, 1), svfstepper::kCableNotReady);
    EXPECT_EQ(player.ProcessSVFStatement(first), svfstepper::kCableNotReady);
    EXPECT_FALSE(player.StepRunStarted());
    EXPECT_FALSE(player.HoldsCable());
}

TEST_F(StepperOnSim, SteppingRunHoldsTheCableToItsLastStatement)
{
    EXPECT_EQ(player.ProcessSVFStatement(Record(kSelectIdcodes, 1, false)), 0) << host.log;
    EXPECT_TRUE(player.StepRunStarted());
    EXPECT_TRUE(player.HoldsCable());
    EXPECT_EQ(player.ProcessSVFStatement(Record("", 2, false)), 0);
    // The TAP and the selected instructions carry over between statements.
    EXPECT_EQ(player.ProcessSVFStatement(Record(kReadIds, 2, true)), 0) << host.log;
    EXPECT_FALSE(player.StepRunStarted());
    EXPECT_FALSE(player.HoldsCable());
    EXPECT_EQ(starter.starts, 1);
    EXPECT_EQ(host.boxes, "");

    // The next statement starts a new run on a fresh cable object.
    EXPECT_EQ(player.ProcessSVFStatement(Record(kWrongIds, 7, false)), -11);
    EXPECT_EQ(starter.starts, 2);
    EXPECT_NE(host.log.find("Line7"), std::string::npos) << host.log;
    EXPECT_TRUE(player.HoldsCable());
    // A failure keeps the run and its cable until the last step or Reset.
    EXPECT_EQ(player.ProcessSVFStatement(Record("STATE DRPAUSE;", 8, false)), 0);
    EXPECT_EQ(starter.starts, 2);
    EXPECT_EQ(board->Chain().State(), sim::TapState::PauseDR);
    player.ResetSVFPlayer();
    EXPECT_FALSE(player.HoldsCable());
    EXPECT_FALSE(player.StepRunStarted());
    // Seven clocks with TMS high and one low (Run-Test/Idle), then the
    // older protocol's execute clocks, two high and two low.
    EXPECT_EQ(board->Chain().State(), sim::TapState::ShiftIR) << "the reset clocks were given";
    // The run after a reset starts from Test-Logic-Reset again.
    EXPECT_EQ(player.ProcessSVFStatement(Record(kSelectIdcodes, 1, false)), 0) << host.log;
    EXPECT_EQ(player.ProcessSVFStatement(Record(kReadIds, 2, true)), 0) << host.log;
    EXPECT_EQ(starter.starts, 3);
}

TEST_F(StepperOnSim, AShownOutputViewHearsEveryStatementOfAStep)
{
    using svfplayer::Shown;
    host.shows = true;
    ASSERT_EQ(player.ProcessSVFStatement(Record(kSelectIdcodes, 1, false)), 0) << host.log;
    // The start's reset (out of Unknown, only its last clock is known to
    // arrive), then the scan through Shift-IR and Pause-IR to its end
    // state, clock by clock.
    ASSERT_GE(host.states.size(), 12u);
    EXPECT_EQ(std::vector<int>(host.states.begin(), host.states.begin() + 7),
              (std::vector<int>{svfplayer::kUnknown, svfplayer::kUnknown, svfplayer::kUnknown, svfplayer::kUnknown,
                                svfplayer::kUnknown, svfplayer::kUnknown, svfplayer::kReset}));
    EXPECT_EQ(std::vector<int>(host.states.end() - 6, host.states.end()),
              (std::vector<int>{svfplayer::kIrShift, svfplayer::kIrExit1, svfplayer::kIrPause, svfplayer::kIrExit2,
                                svfplayer::kIrUpdate, svfplayer::kIdle}));
    EXPECT_EQ(host.values[Shown::BitNumber], 22);
    EXPECT_EQ(host.values[Shown::Expected], 0);
    // A failing compare leaves its first wrong bit shown (the last digit
    // differs in its lowest bit).
    EXPECT_EQ(player.ProcessSVFStatement(Record(kWrongIds, 2, false)), -11);
    EXPECT_EQ(host.values[Shown::BitNumber], 1);
    EXPECT_EQ(host.values[Shown::Expected], 0);
    EXPECT_EQ(host.values[Shown::Actual], 1);
    // A move shows every state it passes and the TMS level of each clock.
    host.states.clear();
    host.tmsShown.clear();
    EXPECT_EQ(player.ProcessSVFStatement(Record("STATE IRPAUSE;", 3, false)), 0);
    EXPECT_EQ(host.states, (std::vector<int>{svfplayer::kDrSelect, svfplayer::kIrSelect, svfplayer::kIrCapture,
                                             svfplayer::kIrExit1, svfplayer::kIrPause}));
    EXPECT_EQ(host.tmsShown, "11010");
    EXPECT_EQ(player.ProcessSVFStatement(Record("RUNTEST 10 TCK;", 3, false)), 0);
    EXPECT_EQ(host.values[Shown::RunTest], 1);
    EXPECT_EQ(host.values[Shown::Tms], 0);
    player.ResetSVFPlayer();
    for (const auto& [display, value] : host.values)
        EXPECT_EQ(value, 0) << static_cast<int>(display) << " cleared by the reset";

    // Without the view nothing is told.
    host = RecordingHost{};
    ASSERT_EQ(player.ProcessSVFStatement(Record(kSelectIdcodes, 1, true)), 0) << host.log;
    EXPECT_TRUE(host.states.empty());
    EXPECT_TRUE(host.values.empty());
}

// The cable setup's OK between two statements: the cable goes with no
// clock, and the next statement starts a run on a cable taken afresh.
TEST_F(StepperOnSim, ADroppedCableIsTakenAfreshByTheNextStatement)
{
    composite = (dir / "x.cmp").string();
    ASSERT_EQ(player.ProcessSVFStatement(Record("STATE DRPAUSE;", 1, false)), 0) << host.log;
    fnSetBufferAcess(); // what the statement queued reaches the board
    const uint64_t edges = board->Chain().RisingEdges();
    player.DropCable();
    EXPECT_FALSE(player.HoldsCable());
    EXPECT_FALSE(player.StepRunStarted());
    EXPECT_EQ(board->Chain().RisingEdges(), edges) << "nothing clocked";
    EXPECT_EQ(board->Chain().State(), sim::TapState::PauseDR);
    EXPECT_NE(ReadAll(composite).find("1  STATE DRPAUSE"), std::string::npos) << "the dropped run's copy is kept";
    ASSERT_EQ(player.ProcessSVFStatement(Record(kSelectIdcodes, 1, false)), 0) << host.log;
    EXPECT_EQ(starter.starts, 2);
    EXPECT_EQ(player.ProcessSVFStatement(Record(kReadIds, 2, true)), 0) << host.log;
    EXPECT_NE(ReadAll(composite).find("PASS"), std::string::npos);
}

// Reset in the middle of a run closes its composite copy: what was played
// is on disk, and the next run writes its own file rather than leaving the
// old one open.
TEST_F(StepperOnSim, AResetRunsCompositeCopyIsClosedWithWhatItPlayed)
{
    composite = (dir / "reset.cmp").string();
    ASSERT_EQ(player.ProcessSVFStatement(Record("STATE DRPAUSE;", 1, false)), 0) << host.log;
    player.ResetSVFPlayer();
    EXPECT_NE(ReadAll(composite).find("1  STATE DRPAUSE"), std::string::npos) << "the reset run's copy is written out";
    composite = (dir / "next.cmp").string();
    ASSERT_EQ(player.ProcessSVFStatement(Record(kSelectIdcodes, 1, false)), 0) << host.log;
    EXPECT_EQ(player.ProcessSVFStatement(Record(kReadIds, 2, true)), 0) << host.log;
    EXPECT_NE(ReadAll(composite).find("PASS"), std::string::npos);
    EXPECT_EQ(ReadAll((dir / "reset.cmp").string()).find("PASS"), std::string::npos);
}

const char* const kSelectQuietly = "SIR 22 TDI (010101);";

TEST_F(StepperOnSim, CompositeFileOfAPassingRun)
{
    composite = (dir / "RUN.CMP").string();
    ASSERT_EQ(player.ProcessSVFStatement(Record(std::string("  ") + kSelectQuietly + "\r\n", 1, false)), 0);
    ASSERT_EQ(player.ProcessSVFStatement(Record(std::string(kReadIds) + "\nRUNTEST 10 TCK;", 2, true)), 0);
    const std::string text = ReadAll(composite);
    EXPECT_EQ(text, "1  SIR 22 \r\n\tTDI (010101)\r\n"
                    "2  SDR 96 \r\n\tTDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFB)\r\n\r\nRUNTEST 10 TCK\r\n"
                    "\tRSP (1A5C0EFB2B6D1EFB3C7E2EFB)\r\n\r\n"
                    "\r\n! Test Result:  PASS\r\n");
    EXPECT_NE(host.boxes.find("File " + composite + " built.\r\n"), std::string::npos);
}

TEST_F(StepperOnSim, CompositeFileOfAFailingRunEndsAtTheFailure)
{
    composite = (dir / "RUN.CMP").string();
    ASSERT_EQ(player.ProcessSVFStatement(Record(kSelectQuietly, 1, false)), 0);
    ASSERT_EQ(player.ProcessSVFStatement(Record(kWrongIds, 2, false)), -11);
    // Played on in the same run: nothing more reaches the file.
    ASSERT_EQ(player.ProcessSVFStatement(Record("RUNTEST 10 TCK;", 3, true)), 0);
    EXPECT_EQ(ReadAll(composite), "1  SIR 22 \r\n\tTDI (010101)\r\n"
                                  "2  SDR 96 \r\n\tTDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFA)\r\n"
                                      "\tRSP (1A5C0EFB2B6D1EFB3C7E2EFB)\r\n"
                                      "\tCMP (000000000000000000000001)\r\n"
                                      "\tRMSK (FFFFFFFFFFFFFFFFFFFFFFFE)\r\n\r\n"
                                      "\r\n! Test Result:  FAIL\r\n");
}

// Under Continue on Error a failed compare lets the run play on to its
// end, and the copy still ends in FAIL.
TEST_F(StepperOnSim, CompositeFileOfARunThatPassedOverErrorsEndsInFail)
{
    const struct {
        const char* name;
        std::string scan;
    } cases[] = {
        {"a wrong ID", kWrongIds},
        {"no wrong bit", kReadIds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        composite = (dir / "GO_ON.CMP").string();
        StatementRecord first = Record(kSelectQuietly, 1, false);
        first.continueOnError = true;
        ASSERT_EQ(player.ProcessSVFStatement(first), 0);
        EXPECT_EQ(player.ProcessSVFStatement(Record(c.scan, 2, false)), 0) << host.log;
        ASSERT_EQ(player.ProcessSVFStatement(Record("RUNTEST 10 TCK;", 3, true)), 0);
        const std::string text = ReadAll(composite);
        const bool clean = c.scan == kReadIds;
        EXPECT_NE(text.find("3  RUNTEST 10 TCK\r\n"), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.rfind("\r\n! Test Result:")),
                  clean ? "\r\n! Test Result:  PASS\r\n" : "\r\n! Test Result:  FAIL\r\n");
    }
}

// The copy of each statement: its ";" and line ends as line feeds, each TDI
// on a line of its own after a TAB, numbered with its line when it names a
// statement (a comment too), unnumbered otherwise.
TEST_F(StepperOnSim, CompositeFileCopiesEachStatementNumbered)
{
    composite = (dir / "COPY.CMP").string();
    ASSERT_EQ(player.ProcessSVFStatement(Record("! Reads the IDs", 1, false)), 0);
    ASSERT_EQ(player.ProcessSVFStatement(Record("! The SIR selects IDCODE", 2, false)), 0);
    ASSERT_EQ(player.ProcessSVFStatement(Record("SIR 22 TDI (3FFFFF);\r\nSIR 22 TDI (010101);", 12, false)), 0)
        << host.log;
    ASSERT_EQ(player.ProcessSVFStatement(Record("PIOMAP (IN A);", 14, true)), 0);
    EXPECT_EQ(ReadAll(composite), "! Reads the IDs\r\n"
                                  "2  ! The SIR selects IDCODE\r\n"
                                  "12  SIR 22 \r\n\tTDI (3FFFFF)\r\n\r\nSIR 22 \r\n\tTDI (010101)\r\n"
                                  "14  PIOMAP (IN A)\r\n"
                                  "\r\n! Test Result:  PASS\r\n");
}

TEST_F(StepperOnSim, CompositeFileCarriesTheRmaskOfADataScan)
{
    composite = (dir / "RMASK.CMP").string();
    ASSERT_EQ(player.ProcessSVFStatement(Record("SIR 22 TDI (010101) TDO (010101) RMASK (3);", 1, false)), 0);
    ASSERT_EQ(player.ProcessSVFStatement(
                  Record("SDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFB) RMASK (FFFF0000);", 2, true)),
              0)
        << host.log;
    const std::string text = ReadAll(composite);
    EXPECT_NE(text.find("\tRSP (1A5C0EFB2B6D1EFB3C7E2EFB)\r\n\tRMASK (0000000000000000FFFF0000)\r\n\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("\tRMASK (000003)"), std::string::npos) << "an instruction scan writes no RMASK line";
}

TEST_F(StepperOnSim, LongReceivedValuesGoOnOverContinuationLines)
{
    composite = (dir / "LONG.CMP").string();
    // All three devices in BYPASS: 400 zeros come back, 100 digits.
    ASSERT_EQ(player.ProcessSVFStatement(Record("SIR 22 TDI (3FFFFF);", 1, false)), 0);
    ASSERT_EQ(player.ProcessSVFStatement(Record("SDR 400 TDI (0) TDO (0);", 2, true)), 0) << host.log;
    const std::string text = ReadAll(composite);
    const std::string expected = "\tRSP (" + std::string(78, '0') + "\r\n\t\t " + std::string(22, '0') + ")\r\n\r\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(StepperOnSim, DataCrcIsShownAndWrittenAtTheEnd)
{
    composite = (dir / "CRC.CMP").string();
    // U3's IDCODE read back under CMASK; a scan without TDO feeds nothing.
    ASSERT_EQ(player.ProcessSVFStatement(Record(kSelectIdcodes, 1, false)), 0);
    ASSERT_EQ(player.ProcessSVFStatement(Record("SDR 96 TDI (0) TDO (0) MASK (0) CMASK (FFFFFFFF);", 2, true)), 0)
        << host.log;
    // The low IDCODE word 3C7E2EFB that CMASK keeps, least significant bit
    // first, then the 64 bits it masks off as zeros, through the plain
    // CRC-32 division (polynomial 04C11DB7, no final inversion).
    const std::string crc = "D7CE5E16";
    EXPECT_NE(host.boxes.find("Data CRC Calculation: " + crc + "\r\n"), std::string::npos) << host.boxes;
    const std::string text = ReadAll(composite);
    EXPECT_NE(text.find("\r\n! Test Result:  PASS\r\n! Data CRC Calculation: " + crc + "\r\n"), std::string::npos)
        << text;
}

// Writing the composite file does not skip a polled scan: its count and
// its tries are played, and a poll that never passes fails the run.
TEST_F(StepperOnSim, CompositeFileKeepsThePolledScans)
{
    composite = (dir / "POLL.CMP").string();
    ASSERT_EQ(player.ProcessSVFStatement(Record(kSelectIdcodes, 1, false)), 0) << host.log;
    EXPECT_EQ(player.ProcessSVFStatement(
                  Record("LCOUNT 2; LSDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFA);", 2, false)),
              -11);
    EXPECT_NE(host.log.find("LSDR 96 "), std::string::npos) << host.log;
    EXPECT_NE(ReadAll(composite).find("! Test Result:  FAIL"), std::string::npos);
}

TEST_F(StepperOnSim, CompositeFileThatCannotBeWrittenStartsNoRun)
{
    composite = (dir / "no" / "such" / "OUT.CMP").string();
    EXPECT_EQ(player.ProcessSVFStatement(Record(kSelectIdcodes, 1, false)), svfstepper::kCompositeNotOpened);
    EXPECT_NE(host.boxes.find("File " + composite + ": \r\nCannot open to write.\r\n"), std::string::npos);
    EXPECT_FALSE(player.StepRunStarted());
    EXPECT_EQ(starter.starts, 0);
    // The next step tries again.
    composite = (dir / "OUT.CMP").string();
    EXPECT_EQ(player.ProcessSVFStatement(Record(kSelectIdcodes, 1, true)), 0);
    EXPECT_TRUE(fs::exists(composite));
}

TEST_F(StepperOnSim, SlaveSpiMovesClockNothing)
{
    const sim::TapState before = board->Chain().State();
    player.SetSlaveSpiMode(true);
    EXPECT_EQ(File(Write("moves.svf", "STATE IDLE;\nSTATE DRPAUSE;\nSTATE IRPAUSE;\n")), 0) << host.log;
    EXPECT_EQ(board->Chain().State(), before);
    player.SetSlaveSpiMode(false);
    EXPECT_EQ(File(Write("moves.svf", "STATE IDLE;\nSTATE DRPAUSE;\n")), 0) << host.log;
    EXPECT_EQ(board->Chain().State(), sim::TapState::PauseDR);
}

class LinesView : public svfstepper::SteppingView {
public:
    int CursorLine() const override { return cursor; }
    void PlaceCursor(int line) override { cursor = line; }
    void MarkLine(int line) override { cursor = line; }
    void Message(const std::string& text, bool) override { messages += text; }
    int cursor = 0;
    std::string messages;
};

TEST_F(StepperOnSim, GoPlaysTheFileThroughTheSteppingRun)
{
    composite = (dir / "GO.CMP").string();
    svfstepper::SvfLines lines(std::string("! ids\n") + kSelectQuietly + "\n" + kReadIds + "\n");
    LinesView view;
    svfstepper::StepperRunner runner(player, Record("", 0, false));
    svfstepper::SteppingController control(lines, view, runner, false);
    control.Go();
    EXPECT_EQ(view.messages, "Process Done. No Error.\r\n") << host.log;
    EXPECT_FALSE(player.HoldsCable());
    const std::string text = ReadAll(composite);
    EXPECT_NE(text.find("\r\n! Test Result:  PASS\r\n"), std::string::npos) << text;

    // A failing Go ends the run and gives the cable back.
    svfstepper::SvfLines wrong(std::string(kSelectQuietly) + "\n" + kWrongIds + "\nRUNTEST 1 TCK;\n");
    svfstepper::SteppingController again(wrong, view, runner, false);
    view.messages.clear();
    again.Go();
    EXPECT_NE(view.messages.find("at line#:2"), std::string::npos) << view.messages;
    EXPECT_FALSE(player.HoldsCable());
    EXPECT_FALSE(player.StepRunStarted());
}

// Stepped statement by statement, a compare that failed long before the
// last statement is named at the end of the pass, stopped at or passed over;
// the composite file says FAIL for both.
TEST_F(StepperOnSim, AStepPassWithAFailedCompareEndsWithItsErrors)
{
    struct Case {
        const char* name;
        bool continueOnError;
        const char* stepSays; // the failing statement's own message
    };
    const Case cases[] = {
        {"stopsAtIt", false, "Processing Error (Check the log file for further details)\r\n"},
        {"passesOverIt", true, ""},
    };
    const std::string text = std::string(kSelectQuietly) + "\n" + kWrongIds + "\nRUNTEST 1 TCK;\nRUNTEST 2 TCK;\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        composite = (dir / (std::string(c.name) + ".cmp")).string();
        svfstepper::SvfLines lines(text);
        LinesView view;
        StatementRecord options = Record("", 0, false);
        options.continueOnError = c.continueOnError;
        svfstepper::StepperRunner runner(player, options);
        svfstepper::SteppingController control(lines, view, runner, c.continueOnError);
        control.ResetAll();
        control.Step();
        control.Step();
        EXPECT_EQ(view.messages, c.stepSays) << host.log;
        control.Step();
        control.Step();
        EXPECT_EQ(view.messages,
                  std::string(c.stepSays) + "Process Done. There are errors (see log file for more details).\r\n")
            << host.log;
        EXPECT_NE(ReadAll(composite).find("! Test Result:  FAIL"), std::string::npos) << ReadAll(composite);
        EXPECT_EQ(ReadAll(composite).find("PASS"), std::string::npos) << ReadAll(composite);

    }
}

TEST_F(StepperOnSim, SharedEraseFilePlaysAsAWholeFile)
{
    const std::string path = std::string(TARKON_TESTDATA_DIR) + "/svf/xc2c256_erase_ise142.svf";
    if (!fs::exists(path))
        GTEST_SKIP() << "shared SVF files absent";
    std::string error;
    board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/sim/boards/svf_ir8.json", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    EXPECT_EQ(File(path), 0) << host.log;
    EXPECT_EQ(host.boxes, "");
}

// A file of a few MB plays as the reference build played it: the clocks
// on the board, the log, the failing line.
TEST_F(StepperOnSim, ALargeFilePlaysAsRecorded)
{
    goldens::GoldenFile golden(std::string(TARKON_SOURCE_DIR) +
                               "/programs/svfstepper/player/tests/data/golden_plays.txt");
    // A fresh cable engine and port, whatever ran before in the process.
    const cablelink::ScopedEngine engine;
    platform::LptGateReset();
    fnSetCable("SIM");
    int failingLine = 0;
    const std::string path = Write("large.svf", svfplayertest::LargeSvf(failingLine));
    for (int carryOn : {0, 1}) {
        host = RecordingHost{};
        board->Chain().ClearTrace();
        board->Chain().SetTracing(true);
        const int r = File(path, carryOn);
        board->Chain().SetTracing(false);
        const std::string edges = svfplayertest::TraceText(board->Chain().Trace());
        board->Chain().ClearTrace();
        EXPECT_EQ(r, carryOn ? 0 : -11);
        if (!carryOn) {
            EXPECT_NE(host.boxes.find("fail at line#:" + std::to_string(failingLine) + "("), std::string::npos)
                << host.boxes;
        }
        std::string messages = host.log + "|" + host.boxes;
        for (std::size_t at; (at = messages.find(path)) != std::string::npos;)
            messages.replace(at, path.size(), "<file>");
        golden.Check(carryOn ? "large.continue" : "large",
                     std::to_string(r) + " " + goldens::Digest(messages) + " " + std::to_string(edges.size()) + " " +
                         goldens::Digest(edges));
    }
}

} // namespace
