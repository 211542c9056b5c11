/*
 * Tests how the editor reads data files: the colour of each character, the lines that count as
 * differences, and the way a bit listing turns back into digits. Colours() spreads the scanner's
 * blocks into one letter per character, so that an expected string lines up with its source line.
 * The state returned for one line is passed into the next, which is how a block comment or a
 * backslash-ended brace stays in force. Marker and bit text cases load a buffer through Fill() and
 * then query it, while LineHasMarker takes bare strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/editor/DataFileDialect.h"

namespace {

using editor::DataFileDialect;
using widgets::ColorBlock;

// The colour of every character of the lines, one letter per colour index
// ('0' brackets, 'n' normal, 'k' keyword, 'c' comment, 'd' difference,
// 'b' inside brackets, 'r' inside braces).
std::vector<std::string> Colours(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    std::uint32_t state = 0;
    for (const std::string& line : lines) {
        std::vector<ColorBlock> blocks;
        state = DataFileDialect::Instance().ScanLineColors(state, line, &blocks);
        // A character before the first block, or in a block of an index not listed below, keeps
        // its '?'. No expected string holds a '?', so such a gap fails the test.
        std::string colours(line.size(), '?');
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            const int end = b + 1 < blocks.size() ? blocks[b + 1].start : static_cast<int>(line.size());
            char letter = '?';
            switch (blocks[b].color) {
            case 0: letter = '0'; break;
            case 2: letter = 'n'; break;
            case 6: letter = 'k'; break;
            case 7: letter = 'c'; break;
            case 8: letter = 'd'; break;
            case 11: letter = 'b'; break;
            case 17: letter = 'r'; break;
            }
            for (int i = blocks[b].start; i < end && i < static_cast<int>(line.size()); ++i)
                colours[static_cast<std::size_t>(i)] = letter;
        }
        out.push_back(colours);
    }
    return out;
}

struct ColourCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> colours;
};

class DataColouring : public ::testing::TestWithParam<ColourCase> {};

TEST_P(DataColouring, ColoursEveryCharacterAsTheRulesSay)
{
    EXPECT_EQ(Colours(GetParam().lines), GetParam().colours);
}

const ColourCase kColourCases[] = {
    {"KeywordAndBangCommentFromTheBlankBefore", {"IDCODE = 1234; ! id"}, {"kkkkkknnnnnnnnccccc"}},
    {"KeywordsIgnoreCaseButNotLongerWords",
     {"idcode Idcode IDCODE1 IDCODE.X"},
     {"kkkkkknkkkkkknnnnnnnnnnnnnnnnn"}},
    {"BlockCommentRunsOverLinesUpToItsEnd",
     {"a /* x", "y */ DATA"},
     {"nncccc", "ccccnkkkk"}},
    {"BraceDoesNotCarryWithoutBackslash", {"{ab", "cd"}, {"0rr", "nn"}},
    {"BraceCarriesOverABackslash", {"{a\\", "cd"}, {"0rr", "rr"}},
    {"PlusFirstIsADifferenceMinusFirstIsNot", {"+1", "-1 -2", "--x"}, {"dn", "nnndn", "ccc"}},
    {"BracketedTextAndItsBrackets", {"a[12]b"}, {"n0bb0n"}},
    {"SignsInBracketsAreTheBracketsText", {"[my-a+b] -x {c-d}"}, {"0bbbbbb0ndnn0rrr0"}},
    {"SlashCommentInTheLine", {"DATA // c"}, {"kkkkncccc"}},
    // Bytes from 128 up are no letters, whatever the locale.
    {"BytesAbove127EndAWord", {"\303\251DATA\351\377ON"}, {"nnkkkknnkk"}},
    {"RunsOverEightCharactersAStep",
     {"        ieee_1532_data=xyzxyzxyzxyz-ABCDEFGHIJKLMNOPDATA idcode"},
     {"nnnnnnnnkkkkkkkkkkkkkknnnnnnnnnnnnndnnnnnnnnnnnnnnnnnnnnnkkkkkk"}},
};

INSTANTIATE_TEST_SUITE_P(Lines, DataColouring, ::testing::ValuesIn(kColourCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataColouring, AnEmptyLineCarriesOnlyABlockComment)
{
    std::vector<ColorBlock> blocks;
    // The incoming state has the bits 0x10, 0x04, 0x02 and 0x01 set and just 0x04 may come out, so
    // nothing but the block comment outlives an empty line.
    EXPECT_EQ(DataFileDialect::Instance().ScanLineColors(0x17, "", &blocks), 0x04u);
    EXPECT_TRUE(blocks.empty());
}

// A buffer of the given lines.
void Fill(widgets::CTextBuffer& b, const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() ? "\r\n" : "");
    // A failed ASSERT returns from Fill() alone, and the calling test goes on with the buffer as
    // it is.
    ASSERT_TRUE(b.LoadFromText(text, 0));
}

TEST(ErrorLines, MarkersBeforeAHexDigitMarkAndNavigationWraps)
{
    widgets::CTextBuffer b(&DataFileDialect::Instance());
    Fill(b, {"header", "+ 1A", "-- 12 comment", "[x] 3", "// [4]", "- zz", "", "row - f",
             "FILE NAME:   /tmp/u3-read-back.cmp", " FILE NAME: - 1"});
    editor::MarkErrorLines(b);
    std::vector<int> marked;
    for (int l = 0; l < b.GetLineCount(); ++l)
        if (b.GetLineFlags(l) & editor::kErrorLine)
            marked.push_back(l);
    EXPECT_EQ(marked, (std::vector<int>{1, 3, 7, 9})) << "the report's name line is no difference";
    EXPECT_EQ(editor::FindNextErrorLine(b, 0), 1);
    EXPECT_EQ(editor::FindNextErrorLine(b, 1), 3) << "from an error line the search starts behind it";
    EXPECT_EQ(editor::FindNextErrorLine(b, 9), 1) << "wraps round";
    EXPECT_EQ(editor::FindPrevErrorLine(b, 1), 9) << "wraps round backwards";
    EXPECT_EQ(editor::FindPrevErrorLine(b, 5), 3);

    widgets::CTextBuffer none(&DataFileDialect::Instance());
    Fill(none, {"a", "b"});
    editor::MarkErrorLines(none);
    // With nothing marked, the search that wraps round still has to end, and gives -1.
    EXPECT_EQ(editor::FindNextErrorLine(none, 0), -1);
    EXPECT_EQ(editor::FindPrevErrorLine(none, 1), -1);
}

// The first marker of a line decides, whichever of the set it is.
TEST(ErrorLines, AnyMarkerOfTheSetBeforeAHexDigit)
{
    struct Case {
        const char* line;
        std::string_view markers;
        bool marked;
    };
    // The hex digit may stand far behind the marker: in the first case '-' is the marker and the
    // closing 1 its digit. Digits in front do not count, as in "ab [ xyz", nor do markers inside a
    // comment.
    const Case cases[] = {
        {"x - y [ z + 1", editor::kErrorMarkers, true},
        {"1 2 3 -", editor::kErrorMarkers, false},
        {"- 1 [ x", editor::kErrorMarkers, true},
        {"ab [ xyz", editor::kErrorMarkers, false},
        {"+f", editor::kErrorMarkers, true},
        {"--[1", editor::kErrorMarkers, false},
        {"//+1", editor::kErrorMarkers, false},
        {"-/1", editor::kErrorMarkers, true},
        {"x + 1", "[", false},
        {"x + 1 [", "[", false},
        {"x [ 1 +", "+", false},
        {"0123456789 long text before a marker: - then a digit 7", editor::kErrorMarkers, true},
        {"", editor::kErrorMarkers, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::LineHasMarker(c.line, c.markers), c.marked) << c.line << " with " << c.markers;
}

TEST(BitText, ListingLinesBecomeTheirDigits)
{
    widgets::CTextBuffer b(&DataFileDialect::Instance());
    Fill(b, {"// Header Frame", " 1111 0000 ", "", "#note", "--Xilinx text", "//Row1", " 1010 ab 01 ", "x"});
    // Empty lines and those starting with // or # drop out, and a leading -- is cut while its text
    // stays. Other lines keep just their 0 and 1 characters, so " 1010 ab 01 " becomes 101001, and
    // the final "x" leaves no line at all.
    EXPECT_EQ(editor::BitTextImage(b, -1), "11110000\r\nXilinx text\r\n101001\r\n");
    EXPECT_EQ(editor::BitTextImage(b, 2), "11110000\nXilinx text\n101001\n");
}

// A long line of one piece again and again, then an end, colours as the
// piece and the end do on their own: the keyword that a comment cuts at
// the end loses its colour however many blocks lie before it.
struct LongCase {
    const char* name;
    std::string piece, pieceColours;
    std::string end, endColours;
};

class LongDataLines : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongDataLines, ColourAsTheirPiecesDo)
{
    const LongCase& c = GetParam();
    // The short line is checked first, so that a failure of the long one points to its length and
    // not to the colour rules.
    ASSERT_EQ(Colours({c.piece + c.end}), std::vector<std::string>{c.pieceColours + c.endColours});
    std::string line, colours;
    for (int i = 0; i < 40000; ++i) {
        line += c.piece;
        colours += c.pieceColours;
    }
    // EXPECT_TRUE on the comparison keeps a failure from printing both strings, which run to over
    // 100000 characters.
    EXPECT_TRUE(Colours({line + c.end}) == std::vector<std::string>{colours + c.endColours});
}

// In the first case the comment starts at the character before the '!', here the last A of DATA,
// so the three letters left are no keyword and turn normal.
const LongCase kLongCases[] = {
    {"KeywordsThenOneABangCuts", "DATA ", "kkkkn", "DATA! x", "nnncccc"},
    {"DifferencesThenAKeywordBeforeASlashComment", "+0 ", "dnn", "IDCODE//", "kkkkkkcc"},
    {"HexPairsThenAKeywordInAComment", "A5 ", "nnn", "x //DATA", "nncccccc"},
    {"BracketsThenAKeywordAfterABlockComment", "[ab] ", "0bb0n", "/*a*/DATA", "ccccckkkk"},
};

INSTANTIATE_TEST_SUITE_P(Lines, LongDataLines, ::testing::ValuesIn(kLongCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
