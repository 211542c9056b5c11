// The stepping control's view of an SVF text: statement lines, the next
// statement (LOOP blocks as one), statement texts without comment lines.

#include <gtest/gtest.h>

#include <string>

#include "programs/svfstepper/debug/SvfLines.h"

namespace {

using svfstepper::SvfLines;
using svfstepper::TextPoint;

// Lines:                0            1                 2          3            4
const char* const kText = "! header\r\nSIR 8 TDI (01)\r\n TDO (FF);\r\n// SDR note\r\nLOOP 3;\r\n"
                          // 5                        6                7          8
                          "SDR 8 TDI (00) TDO (00);\r\nENDLOOP;\r\n\r\nRUNTEST 10 TCK;";

TEST(SvfLines, StatementLinesByTheirWords)
{
    const SvfLines lines(kText);
    ASSERT_EQ(lines.GetLineCount(), 9);
    struct Case {
        int line;
        int valid;
    };
    // A comment that mentions a word counts; a continuation line does not.
    const Case cases[] = {{0, -1}, {1, 1}, {2, -1}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, -1}, {8, 8}, {9, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(lines.ValidateLine(c.line), c.valid) << c.line;
    EXPECT_FALSE(SvfLines::IsStatementLine(" (0123456789ABCDEF);"));
    EXPECT_TRUE(SvfLines::IsStatementLine("xSIRx"));
}

TEST(SvfLines, NextStatementTakesLoopBlocksWhole)
{
    const SvfLines lines(kText);
    struct Case {
        int line;
        int next;
    };
    const Case cases[] = {
        {0, 1}, {1, 3}, {2, 3}, {4, 7}, // the LOOP line: the line after its ENDLOOP
        {6, 7},                         // ENDLOOP itself: the next line, statement or not
        {8, -1}, {-1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lines.GetNextValidLine(c.line), c.next) << c.line;
    EXPECT_EQ(SvfLines("LOOP 2;\nSDR 1 TDI (1);\nENDLOOP  ;\n").GetNextValidLine(0), -1);
    EXPECT_EQ(SvfLines("LOOP 2;\nENDLOOP;").GetNextValidLine(0), 2); // the line count
    EXPECT_EQ(lines.GetPrevValidLine(1), 8);                           // wraps once from the end
    EXPECT_EQ(lines.GetPrevValidLine(3), 1);
    EXPECT_TRUE(lines.IsLastValidLine(8));
    EXPECT_FALSE(lines.IsLastValidLine(6));
}

TEST(SvfLines, StatementTextLeavesCommentLinesOut)
{
    const SvfLines lines(kText);
    EXPECT_EQ(lines.GetTextWithoutComments({0, 0}, {0, 3}), "\r\nSIR 8 TDI (01)\r\n TDO (FF);\r\n");
    EXPECT_EQ(lines.GetText({0, 1}, {0, 3}), "SIR 8 TDI (01)\r\n TDO (FF);\r\n");
    EXPECT_EQ(lines.GetTextWithoutComments({0, 3}, {0, 4}), "\r\n");
    // The last statement has no line end; an end past the text stops there.
    EXPECT_EQ(lines.GetTextWithoutComments({0, 8}, {0, 9}), "RUNTEST 10 TCK;");
    EXPECT_EQ(lines.GetTextWithoutComments({0, 4}, {0, 7}), "LOOP 3;\r\nSDR 8 TDI (00) TDO (00);\r\nENDLOOP;\r\n");
}

TEST(SvfLines, BreakpointFlagsTakeOneBitAtATime)
{
    SvfLines lines(kText);
    lines.SetLineFlag(1, svfstepper::kBreakpointFlag, true);
    lines.SetLineFlag(2, 0, true);
    lines.SetLineFlag(2, 0x3, true);
    EXPECT_EQ(lines.GetLineFlags(1), svfstepper::kBreakpointFlag);
    EXPECT_EQ(lines.GetLineFlags(2), 0u);
    lines.SetLineFlag(1, svfstepper::kBreakpointFlag, false);
    EXPECT_EQ(lines.GetLineFlags(1), 0u);
}

} // namespace
