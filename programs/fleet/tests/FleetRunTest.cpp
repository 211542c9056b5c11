// The production run with scripted children in virtual time.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/system/Clock.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetUi.h"
#include "programs/fleet/FleetView.h"
#include "programs/fleet/JOBProject.h"
#include "programs/fleet/tests/FleetTestSupport.h"
#include "programs/fleet/tests/ScriptedChildren.h"

namespace {

using fleet::BoardState;
using fleet::ChildStatus;
using fleettest::ScriptedChildren;

// Drives FleetView::Download through whole production runs without starting a real process.
// Scripted children end after a given number of virtual seconds, so start times and elapsed times
// can be compared exactly. A test sets boards up through the view, adds scripts by port, calls
// Download, and then reads the outcome from the recorded ui, the job's counters, the log and the
// list of started children. Scripts have to be added before Download, which returns when the run
// is over.
class FleetRun : public ::testing::Test {
protected:
    FleetRun()
    {
        m_out.SetLogFileName(m_folder.File("Tarkon_Fleet.log"));
        m_out.SetViewReady(true);
    }

    // Checks boards at the positions given (in that list order), each set up
    // with its own FTDI port.
    void Boards(std::initializer_list<int> positions, bool serial = true)
    {
        for (int k : positions) {
            // The toggle comes before the setup, so the boards enter the job in the order of the
            // list; the parallel test relies on this with 3, 1, 2.
            m_view.ToggleBoard(k);
            fleet::BoardSetup s;
            s.file = m_folder.File("board" + std::to_string(k) + ".xcf");
            s.cable = "USB2";
            s.port = "FTUSB-" + std::to_string(k - 1);
            m_view.ApplyBoardSetup(k, s);
        }
        // A new view is in serial mode, so one click on the mode button makes it parallel.
        if (!serial)
            m_view.ClickModeButton();
    }
    // Searches by position because the index in the chain follows the order of adding: after
    // Boards({3, 1, 2}), board 3 is at index 0. A position that was not set up throws, which fails
    // the test.
    JOBChainBoard& Board(int k)
    {
        JOBChain* chain = m_view.Project()->GetChain(0);
        for (int i = 0; i < chain->GetBoardCount(); ++i)
            if (chain->GetBoard(i)->GetPos() == k)
                return *chain->GetBoard(i);
        throw std::runtime_error("no board");
    }
    // Lower case, unlike the text given to the setup: children receive the port as "ftusb-0", and
    // scripts are matched by what the child receives.
    static std::string Port(int k) { return "ftusb-" + std::to_string(k - 1); }
    // Scripts for one port are used in the order added, and the last one serves further starts
    // too. A single failing script therefore fails the board in each pass.
    void Script(int k, ScriptedChildren::Script s) { m_children.Add(Port(k), s); }
    std::vector<std::string> StartedPorts() const
    {
        std::vector<std::string> ports;
        for (const auto& s : m_children.started)
            ports.push_back(s.port);
        return ports;
    }
    std::string Log() const { return fleettest::ReadText(m_folder.File("Tarkon_Fleet.log")); }

    // Members are constructed in the order written here. The output needs the ui, the children
    // need the clock, and the view needs all of these, so the view has to stay last.
    fleettest::Folder m_folder;
    platform::VirtualClock m_clock{1767000000};
    fleet::RecordingUi m_ui;
    fleet::FleetOutput m_out{m_ui};
    ScriptedChildren m_children{m_clock};
    fleettest::FakeCables m_cables;
    fleet::FleetView m_view{m_ui, m_out, m_children, m_cables, m_clock, {"/opt/fleet", ""}};
};

TEST_F(FleetRun, SerialBoardsRunOneAfterAnotherWithTheirOwnArguments)
{
    Boards({1, 2});
    Script(1, {10, ChildStatus::Exited, 0});
    // A positive exit code is still a pass; the failing exit codes in these tests are negative.
    Script(2, {4, ChildStatus::Exited, 3});
    m_view.Download();

    ASSERT_EQ(m_children.started.size(), 2u);
    const auto& first = m_children.started[0];
    EXPECT_EQ(first.program, "/opt/fleet/tarkon");
    EXPECT_EQ(first.workDir, "/opt/fleet");
    const std::vector<std::string> args = {"-if", m_folder.File("board1.xcf"), "-ct", "usb2", "-pa", "ftusb-0",
                                           "-logfile", m_folder.File("Tarkon_Board1.log")};
    EXPECT_EQ(first.args, args);
    EXPECT_DOUBLE_EQ(first.at, 0);
    EXPECT_DOUBLE_EQ(m_children.started[1].at, 10); // after the first child's end was seen
    // The job holds the texts as the children got them.
    EXPECT_STREQ(Board(1).GetCable(), "usb2");
    EXPECT_STREQ(Board(1).GetPortAdd(), "ftusb-0");

    EXPECT_EQ(m_ui.Board(1).state, BoardState::Pass);
    EXPECT_EQ(m_ui.Board(2).state, BoardState::Pass);
    EXPECT_EQ(Board(1).GetPassCounter(), 1);
    EXPECT_EQ(m_ui.Board(2).pass, 1);
    // The process counter rises once for the pass, not once for each of the two boards.
    EXPECT_EQ(m_view.Project()->GetCounter(), 1);
    EXPECT_EQ(m_ui.processCounter, 1);
    EXPECT_EQ(m_ui.title.back(), '*'); // counters changed the job
    EXPECT_EQ(m_cables.releases, 2 + 1); // the probe's, then after each child
    // The four scripted seconds appear as 00:04, and the exit code of 3 is reported although the
    // board passed.
    EXPECT_NE(m_ui.status.find("\r\nProcessing Board2: Start.\r\n\r\n\tProcess Successfull.\r\n"
                               "\tElapsed time:(00:04)\r\n\tReturn Code = 3\r\n"),
              std::string::npos)
        << m_ui.status;
    EXPECT_NE(Log().find("Processing number 1 of 1 times\r\n"), std::string::npos) << Log();
    EXPECT_EQ(m_ui.statusBar, "Ready");
}

// The three seconds are waited before each start, the first included, so the children begin at 3
// and 6. Board 3 then runs until 23 and board 1 until 8, so results arrive in another order than
// the starts.
TEST_F(FleetRun, ParallelChildrenStartThreeSecondsApartInListOrder)
{
    Boards({3, 1, 2}, false);
    Board(2).SetActive(false); // still waited for
    Script(3, {20});
    Script(1, {2});
    m_view.Download();
    // The inactive board 2 gets no child, but its place in the list does not hold up the others.
    ASSERT_EQ(StartedPorts(), (std::vector<std::string>{Port(3), Port(1)}));
    EXPECT_DOUBLE_EQ(m_children.started[0].at, 3);
    EXPECT_DOUBLE_EQ(m_children.started[1].at, 6);
    EXPECT_EQ(m_ui.Board(1).state, BoardState::Pass);
    EXPECT_EQ(m_ui.Board(3).state, BoardState::Pass);
    EXPECT_NE(m_ui.status.find("\r\nProcessing Board3: \r\n\r\n\tProcess Successfull."), std::string::npos);
    EXPECT_EQ(fleettest::Count(m_ui.status, "Start."), 1) << "only the check's start line in this mode";
    EXPECT_EQ(m_cables.releases, 1); // the probe's only: children hold their cables
}

// Covers three ways to fail: a code with a known text, a code without one, and an end by signal.
TEST_F(FleetRun, ExitCodesAreJudgedAndShown)
{
    Boards({1, 2, 3});
    m_view.SetStopOnError(0); // no stops: every board runs
    Script(1, {1, ChildStatus::Exited, -11});
    Script(2, {1, ChildStatus::Exited, -21});
    Script(3, {1, ChildStatus::Signalled});
    m_view.Download();
    EXPECT_EQ(m_children.started.size(), 3u);
    EXPECT_NE(m_ui.status.find("\r\n\tError Code = -11 (Verification Failed.)\r\n"), std::string::npos);
    // A code without a text gets no error line, yet the board fails and is counted like the others
    // below.
    EXPECT_EQ(m_ui.status.find("Error Code = -21"), std::string::npos);
    EXPECT_NE(m_ui.status.find("signal SIGSEGV"), std::string::npos) << m_ui.status;
    for (int k : {1, 2, 3}) {
        EXPECT_EQ(m_ui.Board(k).state, BoardState::Fail) << k;
        EXPECT_EQ(Board(k).GetFailCounter(), 1) << k;
    }
    EXPECT_EQ(fleettest::Count(m_ui.status, "\tProcess Unsuccessfull.\r\n"), 3);
}

// Board 1 fails in both passes, but the stop applies when the failures of this download reach the
// limit exactly: 1 matches in pass 1, 2 no longer does in pass 2. With the stored counter of 7 in
// the sum, pass 1 would not have stopped.
TEST_F(FleetRun, TheStopTestCountsThisDownloadsFailures)
{
    Boards({1, 2});
    m_view.SetRepetitions(2);
    Board(1).SetFailCounter(7); // failures of earlier runs do not count
    Script(1, {1, ChildStatus::Exited, -7});
    m_view.Download();
    // Pass 1: board 1's first failure stops the pass; pass 2: its second does not.
    EXPECT_EQ(StartedPorts(), (std::vector<std::string>{Port(1), Port(1), Port(2)}));
    // The stored 7 plus the two failures of this download.
    EXPECT_EQ(Board(1).GetFailCounter(), 9);
    EXPECT_EQ(Board(2).GetPassCounter(), 1);
    EXPECT_EQ(m_cables.releases, 1 + 2); // none after the stopping failure
}

// In parallel mode a stop does not cut off the other children. Board 2 fails after one second, yet
// boards 1 and 3 finish and are counted, and the second pass still takes place, which makes six
// starts.
TEST_F(FleetRun, AParallelStopWaitsForTheRunningChildrenAndCountsThem)
{
    Boards({1, 2, 3}, false);
    m_view.SetRepetitions(2);
    Script(1, {30});
    Script(2, {1, ChildStatus::Exited, -5}); // ends first, and stops the pass
    Script(2, {1});
    Script(3, {5});
    m_view.Download();
    EXPECT_EQ(m_children.started.size(), 6u);
    EXPECT_EQ(Board(1).GetPassCounter(), 2);
    EXPECT_EQ(Board(2).GetFailCounter(), 1);
    EXPECT_EQ(Board(2).GetPassCounter(), 1);
    EXPECT_EQ(Board(3).GetPassCounter(), 2);
    // The second pass starts only once the first pass's children are all done.
    EXPECT_DOUBLE_EQ(m_children.started[3].at, m_children.ended[2].second + 3);
}

TEST_F(FleetRun, AParallelStartThatFailsSkipsTheRemainingBoards)
{
    Boards({1, 2, 3}, false);
    Script(1, {10});
    // The last value makes the start itself fail, so the port never shows up among the started
    // children.
    Script(2, {1, ChildStatus::Exited, 0, true});
    m_view.Download();
    EXPECT_EQ(StartedPorts(), (std::vector<std::string>{Port(1)}));
    EXPECT_EQ(m_ui.Board(2).state, BoardState::Fail);
    EXPECT_EQ(Board(1).GetPassCounter(), 1); // still waited for
    // No child ran for board 3, so no result replaced the state its row had been given.
    EXPECT_EQ(m_ui.Board(3).state, BoardState::Started);
}

TEST_F(FleetRun, AStartThatFailsOrAChildThatCannotBeQueriedFailsTheBoard)
{
    Boards({1, 2});
    // With a stop limit in force, board 1's failure could end the pass before board 2 is tried.
    m_view.SetStopOnError(0);
    Script(1, {1, ChildStatus::Exited, 0, true});
    // The child starts but its status cannot be read; without a result to judge, the board counts
    // as failed.
    Script(2, {1, ChildStatus::Lost});
    m_view.Download();
    EXPECT_NE(m_ui.status.find("\tNo such file or directory\r\n\r\n"), std::string::npos) << m_ui.status;
    EXPECT_EQ(m_ui.Board(1).state, BoardState::Fail);
    EXPECT_EQ(m_ui.Board(2).state, BoardState::Fail);
    EXPECT_EQ(Board(2).GetFailCounter(), 1);
}

// The counter already stands at the maximum of 5, and the question comes before the pass. Answer 1
// is Yes: the counter is reset and the pass makes it 1. Answer 0 is No: the pass makes it 6.
// Answer 2 is Cancel: no child starts and it stays 5.
TEST_F(FleetRun, TheMaximumQuestionResetsContinuesOrStops)
{
    struct Case {
        int answer;
        int counter;
        size_t children;
    };
    for (const Case c : {Case{0, 6, 1}, Case{1, 1, 1}, Case{2, 5, 0}}) {
        // Each case builds its own station, because counters, log and recorded questions would
        // otherwise carry over into the next.
        fleettest::Folder folder;
        fleet::RecordingUi ui;
        fleet::FleetOutput out(ui);
        out.SetLogFileName(folder.File("fleet.log"));
        platform::VirtualClock clock;
        ScriptedChildren children(clock);
        fleettest::FakeCables cables;
        fleet::FleetView view(ui, out, children, cables, clock, {"/opt/fleet", ""});
        view.ToggleBoard(1);
        view.ApplyBoardSetup(1, {"/b.xcf", "", "", "USB2", "FTUSB-0", ""});
        // Equal to the maximum is enough to be asked, although the question speaks of exceeding
        // it.
        view.Project()->SetCounter(5);
        view.SetMaxProcessCounter(5);
        ui.answers = {c.answer};
        view.Download();
        EXPECT_EQ(view.Project()->GetCounter(), c.counter) << c.answer;
        EXPECT_EQ(children.started.size(), c.children) << c.answer;
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_EQ(ui.questions[0], "Exceeded the setting maximum number process counter of 5.\r\nClick 'Yes' to reset "
                                   "all counters, 'No' to continue or 'Cancel' to stop.");
        const std::string log = fleettest::ReadText(folder.File("fleet.log"));
        // The totals are logged for all three answers and with the count from before a reset, so
        // Yes does not lose the old figures.
        EXPECT_NE(log.find("\r\nTotal Process: 5\r\n\r\nBoard1:\r\nPASS: 0\r\nFAILED: 0\r\n"), std::string::npos)
            << log;
    }
}

TEST_F(FleetRun, EscapeEndsTheRunBetweenPasses)
{
    Boards({1});
    m_view.SetRepetitions(3);
    // Looks at the Esc key are counted from zero: look 0 comes before the first pass and look 1
    // before the second.
    m_ui.escapeAtLook = 1; // seen before the second pass
    Script(1, {70});
    m_view.Download();
    EXPECT_EQ(m_children.started.size(), 1u);
    EXPECT_NE(m_ui.status.find("\r\nProcess aborted by user.\r\n"), std::string::npos);
    // Virtual time moves by the child's 70 seconds, which the log writes as 1 minute and 10
    // seconds.
    EXPECT_NE(Log().find("\r\n\tElapsed time: 01 min, 10 sec\r\n\r\n"), std::string::npos) << Log();
    EXPECT_EQ(m_ui.statusBar, "Ready");
}

// The window's Esc (or its close) comes as the run starts, before the
// worker has reached the run: the stop still ends it before its first pass.
TEST_F(FleetRun, AStopAskedBeforeTheRunBeginsEndsItBeforeItsFirstPass)
{
    Boards({1});
    m_view.SetRepetitions(3);
    Script(1, {70});
    // Abort has to be remembered until Download looks for it; clearing the request at the start of
    // the run would lose it.
    m_view.Abort();
    m_view.Download();
    EXPECT_TRUE(m_children.started.empty());
    EXPECT_NE(m_ui.status.find("\r\nProcess aborted by user.\r\n"), std::string::npos) << m_ui.status;
    // No child ran, so the virtual clock did not move.
    EXPECT_NE(Log().find("\r\n\tElapsed time: 00 sec\r\n\r\n"), std::string::npos) << Log();
    // The stop was used up: the next run goes ahead.
    m_view.Download();
    // One start for each of the three repetitions shows that the earlier stop left nothing behind.
    EXPECT_EQ(m_children.started.size(), 3u);
}

TEST_F(FleetRun, MinutesOfALongRunIncludeTheHours)
{
    Boards({1});
    Script(1, {4000});
    m_view.Download();
    // 4000 seconds are 66 whole minutes (3960 seconds) and 40 seconds; the hour is not split off.
    EXPECT_NE(m_ui.status.find("\tElapsed time:(66:40)\r\n"), std::string::npos) << m_ui.status;
}

TEST_F(FleetRun, CountersWrapAtSixteenBits)
{
    Boards({1});
    // The highest 16-bit value, so one more pass makes 65536, which is stored as 0.
    Board(1).SetPassCounter(65535);
    // No script was added: a child without one ends as a pass.
    m_view.Download();
    EXPECT_EQ(Board(1).GetPassCounter(), 0);
}

TEST_F(FleetRun, TheProcessWindowOptionAddsDashO)
{
    Boards({1});
    m_view.SetProcessWindow(true);
    m_view.Download();
    ASSERT_EQ(m_children.started.size(), 1u);
    // The option is appended after the usual arguments, so it has to be the last one.
    EXPECT_EQ(m_children.started[0].args.back(), "-o");
}

// A board of a hand-written job at a position outside 1 to 8 has no row: a
// serial pass programs it all the same and counts it; a parallel pass
// starts no child for it.
TEST_F(FleetRun, ABoardWithoutARowRunsOnlyInSerialMode)
{
    for (const bool serial : {true, false}) {
        SCOPED_TRACE(serial ? "serial" : "parallel");
        // Children, ui and view are new for each mode, so starts and counters from the serial
        // round cannot reach the parallel one.
        fleettest::ScriptedChildren children{m_clock};
        fleet::RecordingUi ui;
        fleet::FleetOutput out{ui};
        out.SetViewReady(true);
        fleet::FleetView view{ui, out, children, m_cables, m_clock, {"/opt/fleet", ""}};
        view.ToggleBoard(1);
        view.ApplyBoardSetup(1, {m_folder.File("board1.xcf"), "", "", "USB2", "FTUSB-0", ""});
        // Added straight to the chain, as reading a job would do, since the view's own board calls
        // go by row. Position 9 is the first one past the last row.
        JOBChainBoard* extra = view.Project()->GetChain(0)->NewBoard();
        extra->SetPos(9);
        extra->SetActive(true);
        extra->SetFile(m_folder.File("board9.xcf").c_str());
        extra->SetCable("USB2");
        extra->SetPortAdd("FTUSB-8");
        if (!serial)
            view.ClickModeButton();
        view.Download();
        std::vector<std::string> ports;
        for (const auto& started : children.started)
            ports.push_back(started.port);
        EXPECT_EQ(ports, serial ? (std::vector<std::string>{"ftusb-0", "ftusb-8"}) : std::vector<std::string>{"ftusb-0"});
        // The counter lives in the job's board and not in a row, so the serial pass is counted
        // even without a row to show it.
        EXPECT_EQ(extra->GetPassCounter(), serial ? 1 : 0);
        EXPECT_EQ(ui.Board(1).state, BoardState::Pass);
        if (serial) {
            EXPECT_NE(ui.status.find("\r\nProcessing Board9: Start.\r\n"), std::string::npos) << ui.status;
        }
    }
}

} // namespace
