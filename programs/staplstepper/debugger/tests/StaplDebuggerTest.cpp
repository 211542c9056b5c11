// The debugger's run model: line tests, options, Step, Go with
// breakpoints, the reports of a run's end, and the save question.

#include <gtest/gtest.h>

#include "programs/staplstepper/debugger/StaplDebugger.h"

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
    EXPECT_EQ(dbg.Step(), stapl::kStepDone);
    EXPECT_NE(out.messages.find("Expected CRC not found"), std::string::npos);
    EXPECT_NE(out.messages.find("NOTE \"CREATOR\" = \"me\"\r\n"), std::string::npos);
    EXPECT_EQ(dbg.CurrentLine(), 4);
    int steps = 1;
    int rc;
    while ((rc = dbg.Step()) == stapl::kStepDone)
        ++steps;
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(steps + 1, 9); // INTEGER, FOR, then PRINT and NEXT three times, EXIT
    EXPECT_FALSE(dbg.Running());
    EXPECT_NE(out.messages.find("Exit code = 0 ... Process Done. No Error.\r\n"), std::string::npos);
}

TEST_F(Debugger, GoStopsAtABreakpointInEveryPassAndMovesMisplacedOnes)
{
    Load(kLoop);
    doc.SetMark(6, staplstepper::kBreakpointMark, true); // an empty line: moves to NEXT
    int hits = 0;
    int rc = dbg.Go();
    while (rc == stapl::kBreakpoint) {
        EXPECT_EQ(dbg.CurrentLine(), 7);
        ++hits;
        rc = dbg.Go();
    }
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(hits, 3);
    EXPECT_TRUE(doc.HasBreakpoint(7));
    EXPECT_FALSE(doc.HasBreakpoint(6));
    const std::string pass = "Breakpoint detected.\r\n";
    EXPECT_NE(out.messages.find("1\r\n" + pass + "2\r\n" + pass + "3\r\n" + pass + "Exit code = 0"),
              std::string::npos)
        << out.messages;
}

TEST_F(Debugger, ReportsErrorsWithTheirLine)
{
    Load("ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nI = 1 / 0;\nENDPROC;\n");
    EXPECT_EQ(dbg.Go(), stapl::kDivideByZero);
    EXPECT_NE(out.messages.find("Process Error at line4: divide by zero.\r\n"), std::string::npos) << out.messages;
    EXPECT_FALSE(dbg.Running());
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

TEST_F(Debugger, NoActionChosenOpensNoRun)
{
    Load(kLoop);
    dbg.SetAction("Action Selection...");
    EXPECT_EQ(dbg.Go(), 0);
    EXPECT_NE(out.messages.find("Please select an Action.\r\n"), std::string::npos);
    EXPECT_FALSE(dbg.Running());
}

TEST_F(Debugger, NoToSavingRunsTheEditedText)
{
    Load("ACTION A = P;\nPROCEDURE P;\nPRINT \"edited\";\nENDPROC;\n");
    doc.modified = true;
    ui.answer = false;
    dbg.Go();
    EXPECT_NE(ui.questions.find("The current file has been modified."), std::string::npos);
    EXPECT_EQ(ui.saves, 0);
    EXPECT_NE(out.messages.find("edited\r\n"), std::string::npos);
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

} // namespace
