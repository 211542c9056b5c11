// The debugger's run model: line tests, options, Step, Go with
// breakpoints, the reports of a run's end, and the save question.

#include <gtest/gtest.h>

#include "base/PrivateTempDir.h"
#include "programs/staplstepper/debugger/ManualTapTexts.h"
#include "programs/staplstepper/debugger/StaplDebugger.h"
#include "staplrunner/QorStapl.h"

namespace {

using staplstepper::StaplDocument;

TEST(LineTests, StatementAndKeywordLines)
{
    struct Case {
        const char* text;
        bool statement;
        bool keyword;
    } cases[] = {
        {"  let x = 1;", true, false}, {"CRC 1A2B;", true, true}, {"REM note", true, true},
        {"'comment", false, false},    {"!bang", false, false},     {"// slashes", false, false},
        {"IF", false, true},           {"IFX = 1;", true, true},   {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StaplDocument::IsStatementLine(c.text), c.statement) << c.text;
        EXPECT_EQ(StaplDocument::IsKeywordLine(c.text), c.keyword) << c.text;
    }
}

TEST(LineTests, SearchesAndBreakpoints)
{
    StaplDocument d;
    d.SetText("ACTION A = P;\n' c\nPROCEDURE P;\n\nPRINT 1;\n\n\n\nENDPROC;\n\n");
    EXPECT_EQ(d.GetNextValidLine(0), 2);
    EXPECT_EQ(d.GetNextValidLine(8), -1);
    EXPECT_EQ(d.GetPrevValidLine(0), 8); // wraps once
    d.SetMark(2, staplstepper::kBreakpointMark, true);
    d.SetMark(9, staplstepper::kBreakpointMark, true);
    EXPECT_EQ(d.GetNextBreakpointLine(2), 9);
    EXPECT_EQ(d.GetNextBreakpointLine(9), 2);
    EXPECT_EQ(d.GetNextBreakpointLine(5), 9);
    EXPECT_EQ(d.GetPrevBreakpointLine(9), 2);
}

TEST(Options, ReadFromTheProfileSection)
{
    platform::Settings settings;
    settings.Parse("[Stapl Stepper Options]\nHIR=3\nTDR=2\nIgnore Data Option=TRUE\nContinueOnError Option=FALSE\n"
                   "StartTAP Option=RTI\n");
    const auto o = staplstepper::ReadStaplStepperOptions(settings);
    EXPECT_EQ(o.hir, 3);
    EXPECT_EQ(o.tdr, 2);
    EXPECT_EQ(o.tir, 0);
    EXPECT_TRUE(o.ignoreHeaderTrailer);
    EXPECT_FALSE(o.continueOnError);
    EXPECT_FALSE(o.startAtReset);
    EXPECT_TRUE(staplstepper::ReadStaplStepperOptions(platform::Settings{}).startAtReset);
}

class Ui : public staplstepper::DebuggerUi {
public:
    bool AskYesNo(const std::string& q) override
    {
        questions += q;
        return answer;
    }
    bool Save() override { return ++saves, true; }
    bool answer = false;
    int saves = 0;
    std::string questions;
};

class Debugger : public ::testing::Test {
protected:
    void Load(const std::string& text)
    {
        doc.SetText(text);
        dbg.SetAction("A \"the action\"");
    }
    StaplDocument doc;
    stapl::RecordingBackend tap;
    stapl::RecordingOutput out;
    Ui ui;
    staplstepper::StaplDebugger dbg{doc, tap, out, ui};
};

const char* kLoop = "NOTE \"CREATOR\" \"me\";\n"   // line 0
                    "ACTION A = P;\n"             // 1
                    "PROCEDURE P;\n"              // 2
                    "INTEGER I;\n"                // 3
                    "FOR I = 1 TO 3;\n"           // 4
                    "PRINT I;\n"                  // 5
                    "\n"                          // 6
                    "NEXT I;\n"                   // 7
                    "EXIT 0;\n"                   // 8
                    "ENDPROC;\n";                 // 9

TEST_F(Debugger, StepWalksTheStatementsAndEndsWithTheExitCode)
{
    Load(kLoop);
    // The NOTE, then the ACTION, which enters the procedure and runs none of it.
    EXPECT_EQ(dbg.Step(), stapl::kStepDone);
    EXPECT_NE(out.messages.find("Expected CRC not found"), std::string::npos);
    EXPECT_NE(out.messages.find("NOTE \"CREATOR\" = \"me\"\r\n"), std::string::npos);
    EXPECT_EQ(dbg.CurrentLine(), 1);
    EXPECT_EQ(dbg.Step(), stapl::kStepDone);
    EXPECT_EQ(dbg.CurrentLine(), 3);
    EXPECT_EQ(dbg.Step(), stapl::kStepDone);
    EXPECT_EQ(dbg.CurrentLine(), 4);
    int steps = 3;
    int rc;
    while ((rc = dbg.Step()) == stapl::kStepDone)
        ++steps;
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(steps + 1, 11); // NOTE, ACTION, INTEGER, FOR, then PRINT and NEXT three times, EXIT
    EXPECT_FALSE(dbg.Running());
    EXPECT_NE(out.messages.find("Exit code = 0 ... Process Done. No Error.\r\n"), std::string::npos);
}

// A document whose last line has no line end, saved, run and opened again:
// the run finds the CRC statement the save wrote.
TEST_F(Debugger, ASavedDocumentPassesItsOwnCrcCheckAndSoDoesItsReopenedFile)
{
    const bkit::PrivateTempDir dir{"staplcrc"};
    const std::string path = dir.Path() + "/new1.stp";
    Load("ACTION A = P;\r\nPROCEDURE P;\r\nPRINT 1;\r\nENDPROC;");
    ASSERT_TRUE(doc.Buffer().SaveToFile(path)) << doc.Buffer().LastError();
    EXPECT_EQ(dbg.Go(), 0);
    EXPECT_NE(out.messages.find("CRC matched"), std::string::npos) << out.messages;
    EXPECT_EQ(out.messages.find("Expected CRC not found"), std::string::npos) << out.messages;

    out.messages.clear();
    dbg.Reset();
    ASSERT_TRUE(doc.Buffer().LoadFromFile(path));
    dbg.SetAction("A \"the action\"");
    EXPECT_EQ(dbg.Go(), 0);
    EXPECT_NE(out.messages.find("CRC matched"), std::string::npos) << out.messages;
    EXPECT_NE(out.messages.find("Exit code = 0 ... Process Done. No Error."), std::string::npos) << out.messages;
}

TEST_F(Debugger, GoStopsOnceAtABreakpointInALoopAndMovesMisplacedOnes)
{
    Load(kLoop);
    doc.SetMark(6, staplstepper::kBreakpointMark, true); // an empty line: moves to NEXT
    ASSERT_EQ(dbg.Go(), stapl::kBreakpoint);
    EXPECT_EQ(dbg.CurrentLine(), 7);
    EXPECT_TRUE(doc.HasBreakpoint(7));
    EXPECT_FALSE(doc.HasBreakpoint(6));
    // The later passes of the loop run through the line the run stopped on.
    EXPECT_EQ(dbg.Go(), 0);
    const std::string moved = "One or more breakpoints are not positioned on valid lines.\r\nThese breakpoints have "
                              "been moved to the next valid line\r\n";
    EXPECT_EQ(out.messages.find(moved), out.messages.rfind(moved)) << "told once, at the Go that moved it";
    EXPECT_NE(out.messages.find(moved), std::string::npos);
    EXPECT_NE(out.messages.find("1\r\nBreakpoint detected.\r\n2\r\n3\r\nExit code = 0"), std::string::npos)
        << out.messages;
}

// Go passes every breakpoint up to the line the run stands on, or up to
// the caret when the user moved it further down; above it a caret leaves
// the run's own line.
TEST_F(Debugger, GoStopsOnlyBelowTheLastStopOrTheCaret)
{
    struct Case {
        const char* name;
        std::vector<int> breakpoints;
        std::vector<int> carets; // one per Go after the first
        std::vector<int> stops;  // the lines the Gos stop on, in order
    };
    const Case cases[] = {
        {"two in the loop", {5, 7}, {-1, -1}, {5, 7}},
        {"caret below the stop", {4, 5, 8}, {6, -1}, {4, 8}},
        {"caret above the stop", {4, 5, 8}, {0, -1}, {4, 5, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dbg.Reset();
        Load(kLoop);
        for (int line = 0; line < doc.LineCount(); ++line)
            doc.SetMark(line, staplstepper::kBreakpointMark, false);
        for (int line : c.breakpoints)
            doc.SetMark(line, staplstepper::kBreakpointMark, true);
        std::vector<int> stops;
        int rc = dbg.Go(4); // no run yet: the caret is not looked at
        for (size_t i = 0; rc == stapl::kBreakpoint; ++i) {
            stops.push_back(dbg.CurrentLine());
            rc = dbg.Go(i < c.carets.size() ? c.carets[i] : -1);
        }
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(stops, c.stops);
    }
}

// After Steps, Go goes on from the line the Steps reached.
TEST_F(Debugger, GoAfterAStepPassesTheBreakpointOfTheStepsLine)
{
    Load(kLoop);
    doc.SetMark(5, staplstepper::kBreakpointMark, true);
    while (dbg.CurrentLine() != 5)
        ASSERT_EQ(dbg.Step(), stapl::kStepDone);
    EXPECT_EQ(dbg.Go(), 0);
    EXPECT_EQ(out.messages.find("Breakpoint detected."), std::string::npos) << out.messages;
}

// The statements outside the procedures are lines a Go stops on too.
TEST_F(Debugger, GoStopsAtABreakpointOnTheActionBeforeItsProcedureRuns)
{
    Load(kLoop);
    doc.SetMark(1, staplstepper::kBreakpointMark, true);
    EXPECT_EQ(dbg.Go(), stapl::kBreakpoint);
    EXPECT_EQ(dbg.CurrentLine(), 1);
    EXPECT_EQ(out.messages.find("1\r\n"), std::string::npos) << out.messages;
    EXPECT_EQ(dbg.Go(), 0);
    EXPECT_NE(out.messages.find("Breakpoint detected.\r\n1\r\n2\r\n3\r\nExit code = 0"), std::string::npos)
        << out.messages;
}

// A window's Esc can come before the Go's worker has opened the run.
TEST_F(Debugger, AStopAskedBeforeTheGoOpensItsRunHoldsUntilCleared)
{
    Load(kLoop);
    dbg.Stop();
    EXPECT_EQ(dbg.Go(), stapl::kPaused);
    EXPECT_TRUE(dbg.Running()) << "the run pauses where it stopped";
    EXPECT_EQ(dbg.CurrentLine(), 0) << "before the NOTE";
    EXPECT_EQ(out.messages.find("Exit code"), std::string::npos) << out.messages;
    EXPECT_NE(out.messages.find("Process stopped by the user.\r\n"), std::string::npos) << out.messages;
    EXPECT_EQ(out.messages.find("Breakpoint detected."), std::string::npos) << "a stop is no breakpoint";
    dbg.ClearStop();
    EXPECT_EQ(dbg.Go(), 0);
    EXPECT_NE(out.messages.find("1\r\n2\r\n3\r\nExit code = 0"), std::string::npos) << out.messages;
}

// A true IF and its THEN statement are one Step, which marks the line
// that runs next (as every Step does), not the THEN statement just run:
// the mark is where the following Step or Go starts.
TEST_F(Debugger, AStepRunsATrueIfWithItsThenStatementAndMarksTheLineAfter)
{
    struct Case {
        const char* name;
        const char* ifStatement; // from line 3 on
        int next;                // the line of PRINT "after"
    };
    const Case cases[] = {
        {"then on the same line", "IF I == 1 THEN PRINT \"then\";\n", 4},
        {"then on a line of its own", "IF I == 1 THEN\n  PRINT \"then\";\n", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out.messages.clear();
        Load(std::string("ACTION A = P;\nPROCEDURE P;\nINTEGER I = 1;\n") + c.ifStatement +
             "PRINT \"after\";\nEXIT 0;\nENDPROC;\n");
        ASSERT_EQ(dbg.Step(), stapl::kStepDone); // ACTION
        ASSERT_EQ(dbg.Step(), stapl::kStepDone); // INTEGER
        ASSERT_EQ(dbg.Step(), stapl::kStepDone); // IF and PRINT "then"
        EXPECT_NE(out.messages.find("then\r\n"), std::string::npos) << out.messages;
        EXPECT_EQ(out.messages.find("after"), std::string::npos);
        EXPECT_EQ(dbg.CurrentLine(), c.next);
        ASSERT_EQ(dbg.Step(), stapl::kStepDone);
        EXPECT_NE(out.messages.find("then\r\nafter\r\n"), std::string::npos) << "the next Step runs the marked line";
        dbg.Reset();
    }
}

// The action's procedures one after the other: after the first one's
// ENDPROC the next Step starts the second.
TEST_F(Debugger, StepsWalkTheActionsProceduresInTurn)
{
    Load("ACTION B = Q;\n"       // 0
         "ACTION A = P, Q;\n"    // 1
         "PROCEDURE P;\n"        // 2
         "PRINT \"p\";\n"        // 3
         "ENDPROC;\n"            // 4
         "PROCEDURE Q;\n"        // 5
         "PRINT \"q\";\n"        // 6
         "ENDPROC;\n");          // 7
    // After each Step: the line that runs next, and whether P and Q have
    // printed. The action not chosen and the chosen one take a Step each.
    const struct {
        int line;
        bool first, second;
    } steps[] = {{1, false, false}, {3, false, false}, {4, true, false}, {6, true, false}, {7, true, true}};
    for (const auto& [line, first, second] : steps) {
        ASSERT_EQ(dbg.Step(), stapl::kStepDone);
        EXPECT_EQ(dbg.CurrentLine(), line);
        EXPECT_EQ(out.messages.find("p\r\n") != std::string::npos, first) << line;
        EXPECT_EQ(out.messages.find("q\r\n") != std::string::npos, second) << line;
    }
    // The last ENDPROC ends the program.
    EXPECT_EQ(dbg.Step(), 0);
    EXPECT_FALSE(dbg.Running());
    EXPECT_NE(out.messages.find("p\r\nq\r\nExit code = 0 ... Process Done. No Error.\r\n"), std::string::npos)
        << out.messages;
}

// A procedure of the chosen ACTION's list that cannot be entered is told
// on that ACTION's line, not on another ACTION's or on none.
TEST_F(Debugger, AnActionsProcedureThatCannotBeEnteredIsToldOnItsLine)
{
    for (const char* list : {"Z", "P"}) {
        out.messages.clear();
        doc.SetText(std::string("ACTION B = P;\nACTION A = ") + list + ";\nPROCEDURE P USES D;\nEXIT 0;\nENDPROC;\n");
        dbg.SetAction("A");
        EXPECT_EQ(dbg.Go(), stapl::kUndefined) << list;
        EXPECT_NE(out.messages.find("Process Error at line2: undefined symbol.\r\n"), std::string::npos)
            << list << ": " << out.messages;
    }
}

// The debugger sets no line of the cable from a VECTOR: one over mapped
// signals fails at its line, also over TRST, which a player would drive;
// with no signal mapped a VECTOR does nothing and its compare passes.
TEST_F(Debugger, AVectorOverMappedSignalsIsRefused)
{
    struct Case {
        const char* vmap;   // line 4
        const char* vector; // line 5
        int rc;
        const char* said;
    };
    const Case cases[] = {
        {"VMAP \"TCK\", \"TDI\";", "VECTOR #00, #11;", stapl::kInternal, "Process Error at line5: internal error.\r\n"},
        {"VMAP \"TRST\";", "VECTOR #1, #0;", stapl::kInternal, "Process Error at line5: internal error.\r\n"},
        {"", "VECTOR #00, #11, COMPARE #00, #00, R;", 0, "1\r\nExit code = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vector);
        out.messages.clear();
        tap.lines.clear();
        Load(std::string("ACTION A = P;\nPROCEDURE P;\nBOOLEAN R;\n") + c.vmap + "\n" + c.vector +
             "\nPRINT R;\nEXIT 0;\nENDPROC;\n");
        EXPECT_EQ(dbg.Go(), c.rc);
        EXPECT_NE(out.messages.find(c.said), std::string::npos) << out.messages;
        for (const std::string& line : tap.lines)
            EXPECT_EQ(line.find("TRST"), std::string::npos) << line;
    }
}

TEST_F(Debugger, ReportsErrorsWithTheirLine)
{
    Load("ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nI = 1 / 0;\nENDPROC;\n");
    EXPECT_EQ(dbg.Go(), stapl::kDivideByZero);
    EXPECT_NE(out.messages.find("Process Error at line4: divide by zero.\r\n"), std::string::npos) << out.messages;
    EXPECT_FALSE(dbg.Running());
}

// Before the chosen ACTION stand the NOTEs and the other ACTIONs: a NOTE
// behind an ACTION is a phase error where the steps reach it, and a Go
// says so before it runs anything.
TEST_F(Debugger, ANoteBehindAnActionIsAPhaseError)
{
    const char* text = "ACTION B = P;\n"      // line 1
                       "NOTE \"K\" \"V\";\n"  // 2
                       "ACTION A = P;\n"      // 3
                       "PROCEDURE P;\nPRINT \"ran\";\nENDPROC;\n";
    Load(text);
    EXPECT_EQ(dbg.Step(), stapl::kStepDone);
    EXPECT_EQ(dbg.CurrentLine(), 1);
    EXPECT_EQ(dbg.Step(), stapl::kPhase);
    EXPECT_NE(out.messages.find("Process Error at line2: unexpected statement type (phase error).\r\n"),
              std::string::npos)
        << out.messages;
    EXPECT_FALSE(dbg.Running());
    Load(text);
    out.messages.clear();
    EXPECT_EQ(dbg.Go(), stapl::kPhase);
    EXPECT_NE(out.messages.find("Process Error at line2: "), std::string::npos) << out.messages;
    EXPECT_EQ(out.messages.find("ran"), std::string::npos) << out.messages;
    // The first ACTION is reached before the NOTE.
    Load(text);
    dbg.SetAction("B");
    out.messages.clear();
    EXPECT_EQ(dbg.Go(), 0);
    EXPECT_NE(out.messages.find("ran\r\n"), std::string::npos) << out.messages;
}

TEST_F(Debugger, ExitCodesTakeTheLanguagesTexts)
{
    Load("ACTION A = P;\nPROCEDURE P;\nEXIT 6;\nENDPROC;\n");
    dbg.Go();
    EXPECT_NE(out.messages.find("Exit code = 6 ... Unrecognized device\r\n"), std::string::npos);
}

TEST_F(Debugger, ContinueOnErrorWithFailedComparesSaysSo)
{
    Load("ACTION A = P;\nPROCEDURE P;\nBOOLEAN R;\nDRSCAN 4, #0000, COMPARE #1111, #1111, R;\nEXIT 0;\nENDPROC;\n");
    staplstepper::StaplStepperOptions o;
    o.continueOnError = true;
    dbg.SetOptions(o);
    dbg.Go();
    EXPECT_NE(out.messages.find("Process Done. There are errors (see log file for more details)."),
              std::string::npos)
        << out.messages;
}

// A command whose run does not open says why and returns that, never the
// 0 of a program that ran to its end.
TEST_F(Debugger, NoActionChosenOpensNoRun)
{
    Load(kLoop);
    dbg.SetAction("Action Selection...");
    EXPECT_EQ(dbg.Go(), staplstepper::kRunNotOpened);
    EXPECT_NE(out.messages.find("Please select an Action.\r\n"), std::string::npos);
    EXPECT_FALSE(dbg.Running());
    EXPECT_EQ(dbg.Step(), staplstepper::kRunNotOpened);
    EXPECT_FALSE(dbg.Running());

    Load("ACTION A = P;\nPROCEDURE P;\nEXIT 0;\nENDPROC;\nACTION A = P;\n");
    dbg.SetAction("A");
    out.messages.clear();
    const int rc = dbg.Go();
    EXPECT_GT(rc, 0) << "the file's error";
    EXPECT_NE(out.messages.find(std::string("Process Error at line5: ") + stapl::ErrorText(rc)), std::string::npos)
        << out.messages;
    EXPECT_EQ(dbg.FailedLine(), 4);
    EXPECT_FALSE(dbg.Running());
}

// A text whose first line is empty is no program to run: nothing is
// shifted, nothing said, and the next command finds no run either.
TEST_F(Debugger, AnEmptyFirstLineOpensNoRun)
{
    Load("\nACTION A = P;\nPROCEDURE P;\nPRINT \"ran\";\nENDPROC;\n");
    for (int go = 0; go < 2; ++go) {
        EXPECT_EQ(go ? dbg.Go() : dbg.Step(), staplstepper::kRunNotOpened);
        EXPECT_FALSE(dbg.Running());
    }
    EXPECT_EQ(out.messages.find("ran"), std::string::npos) << out.messages;
    EXPECT_TRUE(tap.lines.empty());
}

TEST_F(Debugger, NoToSavingRunsTheEditedText)
{
    Load("ACTION A = P;\nPROCEDURE P;\nPRINT \"edited\";\nENDPROC;\n");
    doc.SetModified(true);
    ui.answer = false;
    dbg.Go();
    EXPECT_NE(ui.questions.find("The current file has been modified."), std::string::npos);
    EXPECT_EQ(ui.saves, 0);
    EXPECT_NE(out.messages.find("edited\r\n"), std::string::npos);
}

TEST_F(Debugger, NoToSavingTakesTheEditsBackAndRunsTheTextAsRead)
{
    Load("ACTION A = P;\nPROCEDURE P;\nPRINT \"read\";\nENDPROC;\n");
    doc.SetModified(false);
    int endLine = 0, endChar = 0;
    ASSERT_TRUE(doc.Buffer().InsertWithUndo(nullptr, 2, 7, "un", endLine, endChar, widgets::kActionTyping));
    ASSERT_TRUE(doc.Modified());
    ui.answer = false;
    dbg.Go();
    EXPECT_EQ(ui.saves, 0);
    EXPECT_NE(out.messages.find("read\r\n"), std::string::npos) << out.messages;
    EXPECT_EQ(out.messages.find("unread"), std::string::npos) << out.messages;
    EXPECT_FALSE(doc.Modified());
    EXPECT_TRUE(doc.Buffer().CanRedo()) << "Redo brings the edit back";
}

// The Manual TAP Operations window as a user drives it: it records what it
// was handed and leaves the TAP where the user clocked it.
class HandTap : public stapl::ManualTap {
public:
    void Operate(const std::string& statement, const std::string& operation, stapl::TapState& state,
                 bool& known) override
    {
        texts.Open(statement, operation, state, known);
        statuses.push_back(texts.Status());
        operations.push_back(operation);
        state = leaveIn;
        known = true;
    }
    staplstepper::ManualTapTexts texts;
    std::vector<std::string> statuses, operations;
    stapl::TapState leaveIn = stapl::TapState::PauseDR;
};

TEST_F(Debugger, MiniStepHandsScansStatesAndWaitsToTheManualTap)
{
    Load("ACTION A = P;\nPROCEDURE P;\nBOOLEAN R = 0;\nINTEGER I;\n"
         "DRSCAN 8, $A5;\n"                             // line 4
         "IRSCAN 4, #0101, COMPARE #1010, #1111, R;\n"   // 5
         "STATE IDLE, DRPAUSE;\n"                        // 6
         "WAIT 100 CYCLES, 10 USEC;\n"                   // 7
         "I = 2;\n"                                      // 8
         "STATE IDLE;\n"                                 // 9
         "EXIT 0;\nENDPROC;\n");
    HandTap hand;
    int rc;
    while ((rc = dbg.MiniStep(hand)) == stapl::kStepDone && dbg.CurrentLine() != 9) {
    }
    ASSERT_EQ(rc, stapl::kStepDone);
    const std::vector<std::string> expected = {
        "SDR 8 TDI(A5);\r\n",
        "SIR 4 TDI(5)\r\n\tTDO(A)\r\n\tMASK(F);\r\n",
        "IDLE DRPAUSE ",
        "RUNTEST\tIDLE\t\t1.00E-05\tSEC;\r\n",
    };
    EXPECT_EQ(hand.operations, expected);
    EXPECT_EQ(hand.statuses.front(), "Ready. (assumes device was left in Test-Logic-Reset)")
        << "the run had not yet moved the TAP";
    EXPECT_EQ(hand.statuses.back(), "Ready. (assumes device was left in Pause-DR)");
    EXPECT_EQ(hand.texts.LogBox(), "WAIT 100 CYCLES, 10 USEC;");
    EXPECT_TRUE(tap.lines.empty()) << "nothing went to the cable: " << tap.lines.front();
    int32_t r = 0;
    ASSERT_TRUE(dbg.Run()->Scalar("R", r));
    EXPECT_EQ(r, 1) << "a compare done by hand counts as passed";
    // The assignment of line 8 ran as in a Step; the next move the run makes
    // itself starts where the user left the TAP.
    int32_t i = 0;
    ASSERT_TRUE(dbg.Run()->Scalar("I", i));
    EXPECT_EQ(i, 2);
    EXPECT_EQ(dbg.Step(), stapl::kStepDone);
    ASSERT_FALSE(tap.lines.empty());
    EXPECT_EQ(tap.lines.front(), "MOVE DRPAUSE IDLE");
}

TEST_F(Debugger, MiniStepOfAWaitMovesOnlyToANamedEndState)
{
    Load("ACTION A = P;\nPROCEDURE P;\nWAIT IDLE, 5 CYCLES, IRPAUSE;\nEXIT 0;\nENDPROC;\n");
    HandTap hand;
    hand.leaveIn = stapl::TapState::RunTestIdle;
    ASSERT_EQ(dbg.MiniStep(hand), stapl::kStepDone); // the ACTION
    EXPECT_TRUE(hand.operations.empty());
    ASSERT_EQ(dbg.MiniStep(hand), stapl::kStepDone);
    ASSERT_EQ(hand.operations.size(), 1u);
    EXPECT_EQ(hand.operations[0], "RUNTEST\tIDLE\t5\tTCK;\r\n");
    ASSERT_EQ(tap.lines.size(), 1u) << "no clocks, only the move to IRPAUSE";
    EXPECT_EQ(tap.lines[0], "MOVE IDLE IRPAUSE");
}

TEST(ManualTapTexts, LogBoxKeepsUnderItsLimit)
{
    struct Case {
        const char* name;
        std::size_t before;
        bool appended;
    } cases[] = {{"room left", 19970, true}, {"at the limit", 19990, false}};
    for (const Case& c : cases) {
        staplstepper::ManualTapTexts t;
        t.Open("", "", stapl::TapState::RunTestIdle, true);
        t.Append(std::string(c.before, 'x'));
        t.Append(">:" + std::string(20, 'y'));
        EXPECT_EQ(t.LogBox().size(), c.appended ? c.before + 20 : 20u) << c.name;
        EXPECT_EQ(t.LogBox().substr(t.LogBox().size() - 20), std::string(20, 'y')) << c.name;
    }
}

TEST(ManualTapTexts, PinLinesFollowTheCablesLayout)
{
    using staplstepper::ManualTapTexts;
    // TMS and TCK high, TDO high.
    EXPECT_EQ(ManualTapTexts::PinLine(0x04 | 0x02, false, true), "\r\n00101H");
    // The same pins where a USB cable keeps them.
    EXPECT_EQ(ManualTapTexts::PinLine(0x04 | 0x01, true, false), "\r\n00101L");
    EXPECT_EQ(ManualTapTexts::PinLine(0x10 | 0x08, false, false), "\r\n11000L");
    // The pin buttons read the same bits: on a USB cable TCK is bit 1, TDI
    // bit 8 and QOREN bit 2; TMS and TRST lie where their codes are.
    const std::pair<unsigned char, uint32_t> usb[] = {{2, 1}, {1, 8}, {8, 2}, {4, 4}, {16, 16}};
    for (const auto& [pin, bit] : usb) {
        EXPECT_EQ(ManualTapTexts::PinMask(pin, true), bit) << int(pin);
        EXPECT_EQ(ManualTapTexts::PinMask(pin, false), pin) << int(pin);
    }
}

TEST(ActionBox, EntriesNameEveryActionWithItsDescription)
{
    StaplDocument doc;
    doc.SetText("ACTION PROGRAM \"Program the device\" = P;\nACTION VERIFY = P;\nPROCEDURE P;\nENDPROC;\n");
    const std::vector<std::string> entries = staplstepper::ActionEntries(doc);
    EXPECT_EQ(entries, (std::vector<std::string>{"PROGRAM \"Program the device\"", "VERIFY"}));
    // The entry chosen names its action.
    EXPECT_EQ(stapl::ActionOfOperation(entries[0]), "PROGRAM");
    doc.SetText("");
    EXPECT_EQ(staplstepper::ActionEntries(doc), std::vector<std::string>{"Action Selection..."});
    // A malformed ACTION, or a fault after the actions, keeps those before it.
    for (const char* tail : {"ACTION 1B = P;\n", "ACTION C;\n", "PROCEDURE P;\nA: B: PRINT 1;\nENDPROC;\n",
                             "PROCEDURE P;\nPRINT 1"}) {
        doc.SetText(std::string("ACTION VERIFY \"Verify\" = P;\n") + tail);
        EXPECT_EQ(staplstepper::ActionEntries(doc), std::vector<std::string>{"VERIFY \"Verify\""}) << tail;
    }
    doc.SetText("ACTION 1B = P;\nACTION VERIFY = P;\nPROCEDURE P;\nENDPROC;\n");
    EXPECT_EQ(staplstepper::ActionEntries(doc), std::vector<std::string>{"Action Selection..."});
}

TEST_F(Debugger, ResetAbandonsTheRun)
{
    Load(kLoop);
    dbg.Step();
    ASSERT_TRUE(dbg.Running());
    dbg.Reset();
    EXPECT_FALSE(dbg.Running());
    EXPECT_EQ(dbg.CurrentLine(), -1);
}

// A Jam 1 program (no ACTION, no PROCEDURE) names the form of a BOOLEAN
// array's data by a keyword, or lists the values; element 0 comes first.
struct Jam1DataCase {
    const char* name;
    const char* program;
    int rc;
    const char* message; // printed, or the error's report
};

const Jam1DataCase jam1DataCases[] = {
    {"CommaList", "BOOLEAN V[4] = 1, 1, 0, 0;\nPRINT INT(V[3..0]);\n", 0, "3\r\n"},
    {"CommaListOfExpressions", "BOOLEAN B = 1;\nBOOLEAN V[3] = 0, b, !B;\nPRINT INT(V[2..0]);\n", 0, "2\r\n"},
    {"CommaListShortOfTheCount", "BOOLEAN V[4] = 1, 0;\n", 3, "Process Error at line1: syntax error.\r\n"},
    {"CommaListBeyondTheCount", "BOOLEAN V[2] = 1, 0, 1;\n", 3, "Process Error at line1: syntax error.\r\n"},
    {"CommaListOfAnInteger", "BOOLEAN V[2] = 1, 2;\n", 12, "Process Error at line1: type mismatch.\r\n"},
    {"BinFirstDigitIsElementZero", "BOOLEAN V[8] = BIN 10000000;\nPRINT V[0], V[7];\n", 0, "10\r\n"},
    {"BinKeywordInAnyCase", "BOOLEAN V[4] = bin 11 00;\nPRINT INT(V[3..0]);\n", 0, "3\r\n"},
    {"BinOfAnotherCount", "BOOLEAN V[8] = BIN 1010;\n", 3, "Process Error at line1: syntax error.\r\n"},
    {"BinNeedsABlank", "BOOLEAN V[4] = BIN1010;\n", 3, "Process Error at line1: syntax error.\r\n"},
    {"HexFirstDigitIsTheLowElements", "BOOLEAN V[8] = HEX 1F;\nPRINT INT(V[7..0]);\n", 0, "241\r\n"},
    {"HexPartialTopDigit", "BOOLEAN V[6] = HEX 1F;\nPRINT INT(V[5..0]);\n", 0, "49\r\n"},
    {"HexOfAnotherCount", "BOOLEAN V[8] = HEX 1;\n", 3, "Process Error at line1: syntax error.\r\n"},
    {"RlcRunsAndLiteralBits", "BOOLEAN V[20] = RLC I8 A4 Q8 z3;\nPRINT INT(V[19..0]);\n", 0, "1036543\r\n"},
    {"RlcLengthOfTwoDigits", "BOOLEAN V[70] = RLC B10 J06;\nPRINT V[63], V[64], V[69];\n", 0, "011\r\n"},
    {"RlcBeyondTheCount", "BOOLEAN V[8] = RLC I9;\n", 3, "Process Error at line1: syntax error.\r\n"},
    {"RlcEmptyBlockPastTheCount", "BOOLEAN V[8] = RLC I8 A0;\n", 3, "Process Error at line1: syntax error.\r\n"},
    {"RlcShortOfTheCount", "BOOLEAN V[8] = RLC I7;\n", 3, "Process Error at line1: syntax error.\r\n"},
    {"RlcWrongBlockLetter", "BOOLEAN V[8] = RLC F8;\n", 3, "Process Error at line1: syntax error.\r\n"},
    {"RlcWrongDigit", "BOOLEAN V[8] = RLC I#;\n", 3, "Process Error at line1: syntax error.\r\n"},
    {"RlcLiteralCutShort", "BOOLEAN V[8] = RLC Q8z;\n", 3, "Process Error at line1: syntax error.\r\n"},
    {"AcaDecompressed", "BOOLEAN V[8] = ACA 10000eK0;\nPRINT INT(V[7..0]);\n", 0, "165\r\n"},
    {"AcaOfAnotherSize", "BOOLEAN V[16] = ACA 10000eK0;\n", 3, "Process Error at line1: syntax error.\r\n"},
    // Behind a THEN the data are read from the statement's own text.
    {"BinBehindAThen", "IF 1 == 1 THEN BOOLEAN V[4] = BIN 1100;\nPRINT INT(V[3..0]);\n", 0, "3\r\n"},
    {"StaplPrefixIsNotJam1", "BOOLEAN V[4] = #1010;\n", 3, "Process Error at line1: syntax error.\r\n"},
    {"UnknownKeyword", "BOOLEAN V[4] = OCT 17;\n", 3, "Process Error at line1: syntax error.\r\n"},
    {"IntegerFirstValueIsElementZero", "INTEGER N[3] = 1, 2, 3;\nPRINT N[0], N[2];\n", 0, "13\r\n"},
};

class Jam1Data : public Debugger, public ::testing::WithParamInterface<Jam1DataCase> {};

TEST_P(Jam1Data, GoReadsTheArraysData)
{
    const Jam1DataCase& c = GetParam();
    Load(std::string(c.program) + "EXIT 0;\n");
    EXPECT_EQ(dbg.Go(), c.rc);
    EXPECT_NE(out.messages.find(c.message), std::string::npos) << out.messages;
}

INSTANTIATE_TEST_SUITE_P(Forms, Jam1Data, ::testing::ValuesIn(jam1DataCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Data longer than a statement holds are read from the file all the same.
TEST_F(Debugger, Jam1DataLongerThanAStatementHolds)
{
    const std::string digits = "1" + std::string(69998, '0') + "1";
    Load("BOOLEAN V[70000] = BIN " + digits + ";\nPRINT V[0], V[1], V[69999];\nEXIT 0;\n");
    EXPECT_EQ(dbg.Go(), 0);
    EXPECT_NE(out.messages.find("101\r\n"), std::string::npos) << out.messages.substr(0, 400);
}

} // namespace
