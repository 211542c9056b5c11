// Step and Go over an SVF text, with the shared player behind them.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "programs/svfstepper/debug/OutputStates.h"
#include "programs/svfstepper/debug/SteppingController.h"

namespace {

using svfstepper::SteppingController;
using svfstepper::SvfLines;

// An editor reduced to a cursor and lists of what it was told, so a test can check the order of
// marks, messages and stops.
class TestView : public svfstepper::SteppingView {
public:
    int CursorLine() const override { return cursor; }
    void PlaceCursor(int line) override { cursor = line; }
    // Marking moves the cursor as well. Repeated Steps rely on this: each starts at the cursor the
    // one before it left, and without the move they would run the same statement again.
    void MarkLine(int line) override
    {
        cursor = line;
        marked.push_back(line);
    }
    // "L:" marks a message that also goes to the log, "B:" one for the box alone, so the expected
    // strings check the log flag together with the text.
    void Message(const std::string& text, bool log) override { messages.push_back((log ? "L:" : "B:") + text); }
    void GoStopped(GoStop how) override { stops.push_back(how); }
    int cursor = 0;
    std::vector<GoStop> stops;
    std::vector<int> marked;
    std::vector<std::string> messages;
};

// Records what runs, and plays it on the null port.
class RecordingRunner : public svfstepper::StatementRunner {
public:
    // The members are built in the order they are declared: port and host before the player that
    // takes them, and the player before the inner runner that keeps a reference to it. Keep that
    // order when adding members.
    RecordingRunner() : player(port, host), inner(player, svfplayer::PlayOptions{}) {}
    int Run(const std::string& text, int line, bool last) override
    {
        // Noted before it plays, so a statement that fails is in the list too, as the last entry
        // of a failed Go.
        runs.push_back(std::to_string(line) + (last ? " last: " : ": ") + text);
        return inner.Run(text, line, last);
    }
    void EndRun() override
    {
        ++ended;
        inner.EndRun();
    }
    bool ComparesFailed() const override { return inner.ComparesFailed(); }
    svfplayer::NullPort port;
    svfplayer::PlayerHost host;
    svfplayer::SvfPlayer player;
    svfstepper::PlayerRunner inner;
    std::vector<std::string> runs;
    int ended = 0;
};

// Answers each statement with the next scripted result; a compare passed
// over shows as a 0 with the run's compares failed from then on.
class ScriptedRunner : public svfstepper::StatementRunner {
public:
    // The failure flag outlives the last statement and is cleared only when the next run begins,
    // so the controller can still ask ComparesFailed() after the run has ended.
    int Run(const std::string&, int, bool last) override
    {
        // A run ends with its last statement or a failure, as the player's.
        if (std::exchange(ended, false))
            failed = false;
        // at() throws when a test runs more statements than it scripted, which fails the test
        // instead of reading past the list.
        const int result = results.at(next++);
        failed = failed || result == kPassedOver;
        // A result of -11 ends the run and is returned as it is; kPassedOver sets the failure
        // flag, lets the run go on and is returned as 0.
        ended = last || (result != 0 && result != kPassedOver);
        return result == kPassedOver ? 0 : result;
    }
    void EndRun() override { failed = false; }
    bool ComparesFailed() const override { return failed; }
    static constexpr int kPassedOver = 1;
    std::vector<int> results;
    std::size_t next = 0;
    bool failed = false;
    bool ended = false;
};

// By 0-based line: 0 comment, 1 and 2 the SIR, 3 to 5 the LOOP block, 6 blank, 7 the RUNTEST. View
// and flags use these numbers, while the runner is given them plus one, so the SIR is recorded as
// "2:".
const char* const kFile = "! steps\nSIR 8 TDI (01)\n TDO (01);\nLOOP 2;\nSDR 8 TDI (00) TDO (00);\nENDLOOP;\n\n"
                          "RUNTEST 10 TCK;";

TEST(SteppingController, StepRunsOneStatementAtATime)
{
    SvfLines lines(kFile);
    TestView view;
    RecordingRunner runner;
    SteppingController control(lines, view, runner, false);
    for (int i = 0; i < 5; ++i)
        control.Step();
    // A step from a comment or blank line only moves on; the LOOP block is
    // one statement; the last line plays without a line end and ends the run.
    EXPECT_EQ(runner.runs, (std::vector<std::string>{
                               "2: SIR 8 TDI (01)\r\n TDO (01);",
                               "4: LOOP 2;\r\nSDR 8 TDI (00) TDO (00);\r\nENDLOOP;",
                               "8 last: RUNTEST 10 TCK;",
                           }));
    EXPECT_EQ(view.marked, (std::vector<int>{1, 3, 6, 7}));
    EXPECT_EQ(view.messages, (std::vector<std::string>{"L:Process Done. No Error.\r\n"}));
    // The statement sent with `last` set has ended the run inside the player's runner, with no
    // call from the test.
    EXPECT_FALSE(runner.inner.Started());
    EXPECT_EQ(runner.player.State(), svfplayer::kIdle);
}

struct RecordingTap : svfstepper::ManualTap {
    void Operate(const std::string& statement) override { operated.push_back(statement); }
    std::vector<std::string> operated;
};

// A Mini Step hands a statement that moves the TAP to the window and plays
// nothing; any other statement is the caller's to step.
TEST(SteppingController, MiniStepTakesTapStatementsByHandAndLeavesTheRestToStep)
{
    SvfLines lines("FREQUENCY 1E6 HZ;\nSDR 8 TDI (00);\nTRST OFF;\nLSDR 8 TDI (00);\nSTATE IDLE;");
    TestView view;
    RecordingRunner runner;
    RecordingTap tap;
    SteppingController control(lines, view, runner, false);
    // The cursor is on FREQUENCY, which does not move the TAP: the call returns false and leaves
    // the cursor where it is, so the Step below runs that same statement.
    EXPECT_FALSE(control.MiniStep(tap));
    EXPECT_TRUE(view.marked.empty()) << "the step that follows marks the next line";
    control.Step();
    EXPECT_TRUE(control.MiniStep(tap));
    EXPECT_EQ(view.marked, (std::vector<int>{1, 2}));
    EXPECT_FALSE(control.MiniStep(tap));
    control.Step();
    EXPECT_TRUE(control.MiniStep(tap));
    // LSDR was done by hand and STATE is now marked; the closing message must wait until that last
    // statement is done as well.
    EXPECT_TRUE(view.messages.empty());
    EXPECT_TRUE(control.MiniStep(tap));
    EXPECT_EQ(tap.operated, (std::vector<std::string>{"SDR 8 TDI (00);", "LSDR 8 TDI (00);", "STATE IDLE;"}));
    EXPECT_EQ(runner.runs, (std::vector<std::string>{"1: FREQUENCY 1E6 HZ;", "3: TRST OFF;"}));
    // The last statement by hand ends with the run's closing words.
    EXPECT_EQ(view.messages, (std::vector<std::string>{"L:Process Done. No Error.\r\n"}));
}

TEST(SteppingController, GoStopsAtABreakpointAndResumes)
{
    SvfLines lines(kFile);
    lines.SetLineFlag(6, svfstepper::kBreakpointFlag, true); // a blank line: moved to line 7
    TestView view;
    RecordingRunner runner;
    // Continue-on-error is on, which is why the closing message below says "Ignored Error"
    // although no compare failed.
    SteppingController control(lines, view, runner, true);
    control.Go();
    EXPECT_EQ(lines.GetLineFlags(7), svfstepper::kBreakpointFlag);
    EXPECT_EQ(control.ResumeLine(), 7);
    EXPECT_EQ(view.cursor, 7);
    ASSERT_EQ(view.messages.size(), 2u);
    // rfind with position 0 tests only for a prefix, so the rest of the wording may change without
    // breaking this test.
    EXPECT_EQ(view.messages[0].rfind("B:One or more breakpoint", 0), 0u);
    EXPECT_EQ(view.messages[1], "B:Breakpoint detected.\r\n");
    ASSERT_EQ(runner.runs.size(), 2u);
    // A breakpoint pauses the run without ending it: the next Go carries on in the same player
    // run.
    EXPECT_TRUE(runner.inner.Started());
    EXPECT_EQ(view.stops, std::vector<TestView::GoStop>{TestView::GoStop::Breakpoint});

    control.Go();
    ASSERT_EQ(runner.runs.size(), 3u);
    EXPECT_EQ(runner.runs[2], "8 last: RUNTEST 10 TCK;");
    EXPECT_EQ(view.messages.back(), "L:Process Done. Ignored Error.\r\n");
    EXPECT_EQ(control.ResumeLine(), 0);
    EXPECT_EQ(view.cursor, 0);
    EXPECT_EQ(view.stops.back(), TestView::GoStop::Done);
}

TEST(SteppingController, AFailedGoEndsTheRunAndNamesTheLine)
{
    SvfLines lines("SIR 8 TDI (01);\nSDR 8 TDI (00)\n TDO (FF);\nRUNTEST 10 TCK;\n");
    TestView view;
    RecordingRunner runner;
    SteppingController control(lines, view, runner, false);
    control.Go();
    EXPECT_EQ(view.messages, (std::vector<std::string>{"L:Process Error at line#:2\r\n"}));
    EXPECT_EQ(view.stops, std::vector<TestView::GoStop>{TestView::GoStop::Error});
    EXPECT_EQ(view.cursor, 1);
    EXPECT_FALSE(runner.inner.Started());
    EXPECT_EQ(runner.player.LineNumber(), 3); // the line that ends the failing statement
    EXPECT_EQ(runner.runs.size(), 2u);
}

// A LOOP block that fails is named by its ENDLOOP line, where the cursor
// stops; the player still counts the block's lines from its first.
TEST(SteppingController, AFailedLoopBlockInAGoStopsOnItsEndloopLine)
{
    SvfLines lines("SIR 8 TDI (01);\nLOOP 2;\nSDR 8 TDI (00) TDO (FF);\nENDLOOP;\nRUNTEST 10 TCK;\n");
    TestView view;
    RecordingRunner runner;
    SteppingController control(lines, view, runner, false);
    control.Go();
    EXPECT_EQ(view.messages, (std::vector<std::string>{"L:Process Error at line#:4\r\n"}));
    EXPECT_EQ(view.cursor, 3);
    EXPECT_EQ(runner.runs.back(), "2: LOOP 2;\r\nSDR 8 TDI (00) TDO (FF);\r\nENDLOOP;");
}

// The end of a pass names a failure met anywhere in it, by Step or Go,
// stopped at or passed over; the pass after it starts clean.
TEST(SteppingController, APassEndsWithTheFailuresItMet)
{
    constexpr int kFailed = -11;
    constexpr int kOver = ScriptedRunner::kPassedOver;
    struct Case {
        const char* name;
        bool go;
        bool continueOnError;
        std::vector<int> results;
        const char* end;
    };
    const char* const errors = "L:Process Done. There are errors (see log file for more details).\r\n";
    // In the first case the third statement opens a new run, which clears the runner's own flag.
    // The errors in the closing message can then come only from the record the controller keeps
    // for the whole pass. In the passed-over cases Run returns 0, so ComparesFailed() is the only
    // sign of the failure.
    const Case cases[] = {
        {"stepFailedThenPassed", false, false, {0, kFailed, 0}, errors},
        {"stepPassedOver", false, true, {0, kOver, 0}, errors},
        {"goPassedOver", true, true, {0, kOver, 0}, errors},
        {"stepClean", false, false, {0, 0, 0}, "L:Process Done. No Error.\r\n"},
        {"stepCleanPassingOver", false, true, {0, 0, 0}, "L:Process Done. Ignored Error.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SvfLines lines("RUNTEST 1 TCK;\nRUNTEST 2 TCK;\nRUNTEST 3 TCK;\n");
        TestView view;
        ScriptedRunner runner;
        runner.results = c.results;
        // The runner's position in the script carries over between passes, so the second pass
        // reads these three zeros and must close without errors.
        runner.results.insert(runner.results.end(), {0, 0, 0}); // the next pass
        SteppingController control(lines, view, runner, c.continueOnError);
        for (int pass = 0; pass < 2; ++pass) {
            view.messages.clear();
            view.cursor = 0;
            if (c.go)
                control.Go();
            else
                for (int i = 0; i < 3; ++i)
                    control.Step();
            ASSERT_FALSE(view.messages.empty());
            EXPECT_EQ(view.messages.back(), pass == 0 ? c.end
                                            : c.continueOnError ? "L:Process Done. Ignored Error.\r\n"
                                                                : "L:Process Done. No Error.\r\n");
        }
    }
}

// Breakpoints off statement lines with none after them go back to the
// statement before, said once for the Go.
TEST(SteppingController, StrayBreakpointsAfterTheLastStatementMoveBackWithOneMessage)
{
    SvfLines lines("RUNTEST 1 TCK;\nRUNTEST 2 TCK;\n! end\n\n! more");
    for (int line : {2, 4})
        lines.SetLineFlag(line, svfstepper::kBreakpointFlag, true);
    TestView view;
    RecordingRunner runner;
    SteppingController control(lines, view, runner, false);
    control.Go();
    EXPECT_EQ(lines.GetLineFlags(1), svfstepper::kBreakpointFlag);
    for (int line : {2, 4})
        EXPECT_EQ(lines.GetLineFlags(line), 0u) << line;
    EXPECT_EQ(view.messages, (std::vector<std::string>{
                                 "B:One or more breakpoint are not positioned on valid lines.\r\nThese breakpoint "
                                 "have been moved to the previous valid line",
                                 "B:Breakpoint detected.\r\n",
                             }));
    EXPECT_EQ(runner.runs, std::vector<std::string>{"1: RUNTEST 1 TCK;"});
}

// Where Go and Step start and what they run: a table of files, the
// breakpoints, the commands (s Step, g Go, a digit puts the cursor on that
// line first) and what reached the runner.
TEST(SteppingController, WhereGoAndStepStartAndWhatTheyRun)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<int> breakpoints;
        const char* commands;
        bool continueOnError;
        std::vector<std::string> runs;
        std::vector<std::string> messages;
    };
    const char* const loop = "LOOP 2;\nSDR 8 TDI (00) TDO (00);\nENDLOOP;\nRUNTEST 2 TCK;";
    const char* const five = "RUNTEST 1 TCK;\nRUNTEST 2 TCK;\nRUNTEST 3 TCK;\nRUNTEST 4 TCK;\nRUNTEST 5 TCK;";
    const Case cases[] = {
        {"a breakpoint on the first line or inside a loop never stops a Go",
         loop,
         {0, 1},
         "g",
         false,
         {"1: LOOP 2;\r\nSDR 8 TDI (00) TDO (00);\r\nENDLOOP;", "4 last: RUNTEST 2 TCK;"},
         {"L:Process Done. No Error.\r\n"}},
        {"a Step inside a loop runs its one statement, one on ENDLOOP that alone (which the player refuses)",
         loop,
         {},
         "1s2s",
         false,
         {"2: SDR 8 TDI (00) TDO (00);", "3: ENDLOOP;"},
         {"L:Processing Error (Check the log file for further details)\r\n"}},
        {"a cursor above the resume line resumes there",
         five,
         {2},
         "g0g",
         false,
         {"1: RUNTEST 1 TCK;", "2: RUNTEST 2 TCK;", "3: RUNTEST 3 TCK;", "4: RUNTEST 4 TCK;", "5 last: RUNTEST 5 TCK;"},
         {"B:Breakpoint detected.\r\n", "L:Process Done. No Error.\r\n"}},
        {"a cursor below the resume line skips the lines between",
         five,
         {2},
         "g4g",
         false,
         {"1: RUNTEST 1 TCK;", "2: RUNTEST 2 TCK;", "5 last: RUNTEST 5 TCK;"},
         {"B:Breakpoint detected.\r\n", "L:Process Done. No Error.\r\n"}},
        {"the last Step says errors are ignored when they would be",
         "RUNTEST 1 TCK;",
         {},
         "s",
         true,
         {"1 last: RUNTEST 1 TCK;"},
         {"L:Process Done. Ignored Error.\r\n"}},
        {"an empty text runs nothing and says nothing", "", {}, "gs", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SvfLines lines(c.text);
        for (int line : c.breakpoints)
            lines.SetLineFlag(line, svfstepper::kBreakpointFlag, true);
        TestView view;
        RecordingRunner runner;
        SteppingController control(lines, view, runner, c.continueOnError);
        for (const char* k = c.commands; *k; ++k) {
            if (*k == 's')
                control.Step();
            else if (*k == 'g')
                control.Go();
            else
                view.cursor = *k - '0';
        }
        EXPECT_EQ(runner.runs, c.runs);
        EXPECT_EQ(view.messages, c.messages);
    }
}

} // namespace

namespace {

// Asks for a stop while its second statement plays, as Reset All does
// from the window's thread.
class StoppingRunner : public RecordingRunner {
public:
    // One recorded run means the second statement is about to play. The request is made from
    // inside Run, on the Go's own thread, so the moment is the same each time and the test needs
    // no second thread.
    int Run(const std::string& text, int line, bool last) override
    {
        if (runs.size() == 1 && control)
            control->RequestStop();
        return RecordingRunner::Run(text, line, last);
    }
    SteppingController* control = nullptr;
};

TEST(SteppingController, AStopAskedDuringGoEndsItBeforeTheNextStatementUntilReset)
{
    SvfLines lines(kFile);
    TestView view;
    StoppingRunner runner;
    SteppingController control(lines, view, runner, false);
    runner.control = &control;
    control.Go();
    EXPECT_TRUE(control.Stopped());
    EXPECT_EQ(runner.runs.size(), 2u) << "the statement playing ends, no further one starts";
    EXPECT_TRUE(view.messages.empty()) << "a stopped Go says nothing";
    EXPECT_TRUE(view.stops.empty());
    // Were the request cleared by a new Go, the RUNTEST left in the text would run here and the
    // count would rise to 3.
    control.Go();
    EXPECT_EQ(runner.runs.size(), 2u) << "the stop holds until the reset";
    // Disarmed so that the runner cannot ask for another stop; the reset then clears the standing
    // request and the last Go can reach the end of the text.
    runner.control = nullptr;
    control.ResetAll();
    control.Go();
    EXPECT_FALSE(control.Stopped());
    EXPECT_EQ(view.messages.back(), "L:Process Done. No Error.\r\n");
}

} // namespace

namespace {

// An empty result means the view keeps what it shows, which differs from "Unknown": codes -1 and 0
// do give a text, only without a picture.
TEST(OutputStates, SelectStatesAndCodesOutOfRangeLeaveTheViewAlone)
{
    struct Case {
        int code;
        const char* text; // null: nothing shown
        bool pictured;
    } cases[] = {
        {-1, "Unknown", false}, {0, "Unknown", false},       {svfplayer::kDrPause, "Pause-DR", true},
        {svfplayer::kDrSelect, nullptr, false}, {svfplayer::kIrSelect, nullptr, false},
        {svfplayer::kDrUpdate, "Update-DR", true}, {17, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto shown = svfstepper::OutputStateOf(c.code);
        // The assert ends the test on a mismatch, so inside the branch below c.text is never null.
        ASSERT_EQ(shown.has_value(), c.text != nullptr);
        if (shown) {
            EXPECT_STREQ(shown->text, c.text);
            EXPECT_EQ(shown->picture.has_value(), c.pictured);
        }
    }
}

} // namespace
