// What the editor's buffer knows of SVF: the colouring of keywords, scan
// lengths, comments and quoted text, lines cut at a NUL, and the line model
// as a view of the editor's own buffer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/svfstepper/debug/SvfDialect.h"
#include "stepper/tests/ColouringRecord.h"
#include "programs/svfstepper/debug/SvfLines.h"

namespace {

using svfstepper::SvfDialect;
using widgets::ColorBlock;

// The colour of each character, "." normal, "K" keyword, "C" comment, "L"
// scan length, "Q" quoted, "H" a "#" line.
std::string Colours(std::string_view line, std::uint32_t state = 0, std::uint32_t* after = nullptr)
{
    std::vector<ColorBlock> blocks;
    const std::uint32_t next = SvfDialect::Instance().ScanLineColors(state, line, &blocks);
    if (after)
        *after = next;
    std::string out(line.size(), '?');
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const int end = b + 1 < blocks.size() ? blocks[b + 1].start : static_cast<int>(line.size());
        char c = '?';
        switch (blocks[b].color) {
        case svfstepper::kNormalText: c = '.'; break;
        case svfstepper::kKeyword: c = 'K'; break;
        case svfstepper::kComment: c = 'C'; break;
        case svfstepper::kScanLength: c = 'L'; break;
        case svfstepper::kQuoted: c = 'Q'; break;
        case svfstepper::kHashLine: c = 'H'; break;
        }
        for (int i = blocks[b].start; i < end && i < static_cast<int>(line.size()); ++i)
            out[static_cast<std::size_t>(i)] = c;
    }
    return out;
}

TEST(SvfColouring, KeywordsScanLengthsAndComments)
{
    struct Case {
        const char* line;
        const char* colours;
    } cases[] = {
        {"SIR 8 TDI (01);", "KKK.L.KKK......"},
        {"STATE IDLE;", "KKKKK......"},
        {"RUNTEST 10 TCK;", "KKKKKKK........"},
        {"sir 8 TDI (01);", "....L.KKK......"},
        {"XSIR SIRX;", ".........."},
        {"SDR 8 TDI (00); ! note", "KKK.L.KKK.......CCCCCC"},
        {"SDR 8 TDI (00); // x", "KKK.L.KKK.......CCCC"},
        {"! SIR 8 TDI (01);", "CCCCCCCCCCCCCCCCC"},
        {"PIOMAP (IN A \"x\");", "KKKKKK.......QQQ.."},
        // A word right before "!" keeps the normal colour; the first "/" of
        // "//" ends the word as any other character does.
        {"SIR!x", "...CC"},
        {"TRST//", "KKKKCC"},
        {"# SIR 8", "HHHHHHH"},
        {"SIR /* c */ 8", "KKK.CCCCCCC.."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Colours(c.line), c.colours) << c.line;
}

TEST(SvfColouring, ALineCommentEndingInABackslashGoesOn)
{
    std::uint32_t state = 0;
    Colours("! goes on \\", 0, &state);
    EXPECT_EQ(Colours("SIR", state), "CCC");
    Colours("! ends here", 0, &state);
    EXPECT_EQ(Colours("SIR", state), "KKK");
}

TEST(SvfBuffer, ALoadedLineEndsAtItsFirstNul)
{
    widgets::CTextBuffer buffer(&SvfDialect::Instance());
    buffer.LoadFromText(std::string("SIR 8\0lost;\r\nSDR 8 TDI (00);\r\n", 30));
    ASSERT_EQ(buffer.GetLineCount(), 3);
    EXPECT_EQ(buffer.Line(0), "SIR 8");
    EXPECT_EQ(buffer.Line(1), "SDR 8 TDI (00);");
    widgets::CTextBuffer plain;
    plain.LoadFromText(std::string("a\0b", 3));
    EXPECT_EQ(plain.GetLineLength(0), 3) << "other texts keep their NULs";
}

TEST(SvfBuffer, TheLineModelSharesTheEditorsBufferAndMarks)
{
    widgets::CTextBuffer buffer(&SvfDialect::Instance());
    buffer.LoadFromText("! c\r\nSIR 8 TDI (01);\r\nRUNTEST 1 TCK;");
    svfstepper::SvfLines lines(buffer);
    lines.SetLineFlag(1, svfstepper::kBreakpointFlag, true);
    EXPECT_EQ(buffer.GetLineFlags(1), widgets::kBreakpointMark);
    EXPECT_EQ(buffer.GetNextBreakpointLine(0), 1);
    EXPECT_EQ(lines.GetNextValidLine(1), 2);
    EXPECT_EQ(lines.GetTextWithoutComments({0, 0}, {0, 2}), "\r\nSIR 8 TDI (01);\r\n");
}

// The colouring as recorded: single lines from every start state, lines of
// hundreds of words, and every STAPL and SVF file of the tree and of the
// shared test data.
const std::string kRecord = std::string(TARKON_SOURCE_DIR) + "/programs/svfstepper/debug/tests/data/colouring.rec";

TEST(SvfColouring, AsRecorded)
{
    testsupport::ExpectColouringRecord(SvfDialect::Instance(), kRecord);
}

} // namespace
