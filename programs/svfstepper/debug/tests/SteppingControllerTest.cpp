// Step and Go over an SVF text, with the shared player behind them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/svfstepper/debug/SteppingController.h"

namespace {

using svfstepper::SteppingController;
using svfstepper::SvfLines;

class TestView : public svfstepper::SteppingView {
public:
    int CursorLine() const override { return cursor; }
    void PlaceCursor(int line) override { cursor = line; }
    void MarkLine(int line) override
    {
        cursor = line;
        marked.push_back(line);
    }
    void Message(const std::string& text, bool log) override { messages.push_back((log ? "L:" : "B:") + text); }
    int cursor = 0;
    std::vector<int> marked;
    std::vector<std::string> messages;
};

// Records what runs, and plays it on the null port.
class RecordingRunner : public svfstepper::StatementRunner {
public:
    RecordingRunner() : player(port, host), inner(player, svfplayer::PlayOptions{}) {}
    int Run(const std::string& text, int line, bool last) override
    {
        runs.push_back(std::to_string(line) + (last ? " last: " : ": ") + text);
        return inner.Run(text, line, last);
    }
    void EndRun() override
    {
        ++ended;
        inner.EndRun();
    }
    svfplayer::NullPort port;
    svfplayer::PlayerHost host;
    svfplayer::SvfPlayer player;
    svfstepper::PlayerRunner inner;
    std::vector<std::string> runs;
    int ended = 0;
};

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
    EXPECT_FALSE(control.MiniStep(tap));
    EXPECT_TRUE(view.marked.empty()) << "the step that follows marks the next line";
    control.Step();
    EXPECT_TRUE(control.MiniStep(tap));
    EXPECT_EQ(view.marked, (std::vector<int>{1, 2}));
    EXPECT_FALSE(control.MiniStep(tap));
    control.Step();
    EXPECT_TRUE(control.MiniStep(tap));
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
    SteppingController control(lines, view, runner, true);
    control.Go();
    EXPECT_EQ(lines.GetLineFlags(7), svfstepper::kBreakpointFlag);
    EXPECT_EQ(control.ResumeLine(), 7);
    EXPECT_EQ(view.cursor, 7);
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(view.messages[0].rfind("B:One or more breakpoint", 0), 0u);
    EXPECT_EQ(view.messages[1], "B:Breakpoint detected.\r\n");
    ASSERT_EQ(runner.runs.size(), 2u);
    EXPECT_TRUE(runner.inner.Started());

    control.Go();
    ASSERT_EQ(runner.runs.size(), 3u);
    EXPECT_EQ(runner.runs[2], "8 last: RUNTEST 10 TCK;");
    EXPECT_EQ(view.messages.back(), "L:Process Done. Ignored Error.\r\n");
    EXPECT_EQ(control.ResumeLine(), 0);
    EXPECT_EQ(view.cursor, 0);
}

TEST(SteppingController, AFailedGoEndsTheRunAndNamesTheLine)
{
    SvfLines lines("SIR 8 TDI (01);\nSDR 8 TDI (00)\n TDO (FF);\nRUNTEST 10 TCK;\n");
    TestView view;
    RecordingRunner runner;
    SteppingController control(lines, view, runner, false);
    control.Go();
    EXPECT_EQ(view.messages, (std::vector<std::string>{"L:Process Error at line#:2\r\n"}));
    EXPECT_EQ(view.cursor, 1);
    EXPECT_FALSE(runner.inner.Started());
    EXPECT_EQ(runner.player.LineNumber(), 3); // the line that ends the failing statement
    EXPECT_EQ(runner.runs.size(), 2u);
}

} // namespace

namespace {

// Asks for a stop while its second statement plays, as Reset All does
// from the window's thread.
class StoppingRunner : public RecordingRunner {
public:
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
    control.Go();
    EXPECT_EQ(runner.runs.size(), 2u) << "the stop holds until the reset";
    runner.control = nullptr;
    control.ResetAll();
    control.Go();
    EXPECT_FALSE(control.Stopped());
    EXPECT_EQ(view.messages.back(), "L:Process Done. No Error.\r\n");
}

} // namespace
