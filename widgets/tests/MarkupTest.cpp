/*
 * Feeds short markup strings to CMarkupDoc and checks the lines and runs that come out. The table
 * cases flatten a parsed document into one string through Texts, so line breaks and run boundaries
 * are compared along with the words. The single tests then read flags, sizes, colours and faces
 * from individual runs, and call the static value readers directly with default system values. The
 * last test parses the built-in introduction page and checks its overall structure.
 */
#include <gtest/gtest.h>

#include <string>

#include "widgets/models/MarkupDoc.h"

namespace {

// A COLORREF holds red in its lowest byte, so the markup value "800000" is expected as 0x000080.
// Black and this grey read the same in either byte order.
constexpr COLORREF kWindowText = 0x000000;
constexpr COLORREF kBtnFace = 0xC0C0C0;

// Brackets enclose a line and parentheses a run. An empty line thus shows as "[]", while a
// document without lines gives an empty string.
std::string Texts(const CMarkupDoc& doc)
{
    std::string out;
    for (std::size_t i = 0; i < doc.GetLineCount(); ++i) {
        out += "[";
        for (const auto& run : doc.GetLine(i))
            out += "(" + run->m_strText + ")";
        out += "]";
    }
    return out;
}

struct Case {
    const char* name;
    const char* markup;
    const char* lines;
};

class MarkupText : public ::testing::TestWithParam<Case> {};

TEST_P(MarkupText, Lines)
{
    CMarkupDoc doc;
    doc.Parse(GetParam().markup);
    EXPECT_EQ(Texts(doc), GetParam().lines);
}

// In the escape case %41 becomes "A", %0A leaves nothing in the text, and %G1 loses its percent
// sign and the "G" but keeps the "1", which makes "Ax1". In the blanks case the space before
// "bold" survives because it opens a later run, not the line.
const Case kTextCases[] = {
    {"BeforeTheBodyShowsNothing", "<b>bold</b><body></body>", ""},
    {"TwoBreaksGiveTwoEmptyLines", "<body>a<br><br><br>b</body>", "[(a)][][][(b)]"},
    {"NoFinalEmptyLine", "<body>a<br></body>", "[(a)]"},
    {"LeadingBlanksDropBlankRunsFold", "<body>   two \r\n  words  <b> bold</b></body>", "[(two words )( bold)]"},
    {"PercentEscapes", "<body>%41%0Ax%G1</body>", "[(Ax1)]"},
    {"ATrailingPercentEndsTheText", "<body>end%", "[(end)]"},
    {"APercentAndOneHexDigitAtTheEnd", "<body>end%4", "[(end)]"},
    {"HighBytesStayText", "<body>Tarkon\xae System\xa0X</body>", "[(Tarkon\xae System\xa0X)]"},
    {"UnknownTagsAndHeadingClosesAreSkipped", "<body><blink>a</h4>b</blink></body>", "[(a)(b)]"},
    {"AnUnterminatedTagEndsTheText", "<body>a<font color=\"00ff00>b", "[(a)]"},
    {"TextAfterTheBodyIsDropped", "<body>in</body>out", "[(in)]"},
};
INSTANTIATE_TEST_SUITE_P(Markup, MarkupText, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Markup, BoldInsideTheBodyIsEightPointWindowTextLeftAligned)
{
    CMarkupDoc doc;
    doc.Parse("<body><b>bold</b></body>");
    ASSERT_EQ(doc.GetLineCount(), 1u);
    const CMarkupRun& run = *doc.GetLine(0).at(0);
    EXPECT_EQ(run.m_nFlags, CMarkupRun::Bold);
    EXPECT_EQ(run.m_nSize, 8);
    EXPECT_EQ(run.m_crText, kWindowText);
    EXPECT_EQ(doc.GetFace(), "DejaVu Sans"); // the default GUI font's face
}

TEST(Markup, ACentredHeadingThenALeftWord)
{
    CMarkupDoc doc;
    doc.Parse("<body><center><h4>Title</h></center><br>word</body>");
    ASSERT_EQ(doc.GetLineCount(), 2u);
    const CMarkupRun& heading = *doc.GetLine(0).at(0);
    EXPECT_EQ(heading.m_nSize, 14);
    EXPECT_EQ(heading.m_nFlags & CMarkupRun::AlignMask, CMarkupRun::Center);
    const CMarkupRun& word = *doc.GetLine(1).at(0);
    EXPECT_EQ(word.m_nSize, 8);
    EXPECT_EQ(word.m_nFlags & CMarkupRun::AlignMask, 0u);
}

TEST(Markup, ColoursFacesAndSizes)
{
    const MarkupSystem sys = MarkupSystem::Defaults();
    struct ColourCase {
        const char* value;
        bool read;
        COLORREF colour;
    };
    // Six digits are needed, so "#0F0" is refused, while digits after the sixth are ignored, as in
    // "00FF00AA". System colour names match in any case.
    const ColourCase colours[] = {
        {"#00FF00", true, 0x00FF00}, {"00ff00", true, 0x00FF00}, {" #00FF00", true, 0x00FF00},
        {"#0F0", false, 0},          {"800000", true, 0x000080}, {"COLOR_btnface", true, kBtnFace},
        {"COLOR_NOSUCH", false, 0},  {"00FF00AA", true, 0x00FF00},
    };
    for (const ColourCase& c : colours) {
        // The odd starting value shows that a refused colour leaves the output untouched.
        COLORREF got = 0x123456;
        EXPECT_EQ(CMarkupDoc::ReadColor(c.value, sys, got), c.read) << c.value;
        EXPECT_EQ(got, c.read ? c.colour : 0x123456u) << c.value;
    }
    EXPECT_EQ(CMarkupDoc::ReadFace("default_gui_font", sys), "DejaVu Sans");
    EXPECT_EQ(CMarkupDoc::ReadFace("Courier", sys), "Courier");
    EXPECT_EQ(CMarkupDoc::ReadSize("  +12pt"), 12);
    EXPECT_EQ(CMarkupDoc::ReadSize("-3"), -3);
    EXPECT_EQ(CMarkupDoc::ReadSize("x"), 0);

    CMarkupDoc doc;
    doc.Parse("<body bgcolor=COLOR_BTNFACE><font color=\"#00FF00\" size=12 face=DEFAULT_GUI_FONT>g</font>n</body>");
    EXPECT_EQ(doc.GetBackColor(), kBtnFace);
    const CMarkupRun& green = *doc.GetLine(0).at(0);
    EXPECT_EQ(green.m_crText, 0x00FF00u);
    EXPECT_EQ(green.m_nSize, 12);
    EXPECT_EQ(green.m_strFace, "DejaVu Sans");
    const CMarkupRun& after = *doc.GetLine(0).at(1);
    EXPECT_EQ(after.m_crText, kWindowText);
    EXPECT_EQ(after.m_nSize, 8);
}

TEST(Markup, QuotedValuesFoldLineBreaksAndTheFirstAttributeCounts)
{
    CMarkupDoc doc;
    // The line break inside the quotes becomes one space. Attribute names match in any case, so
    // COLOR repeats color and its red is ignored.
    doc.Parse("<body><font face=\"Deja\r\nVu\" face=Other color=00FF00 COLOR=FF0000>x</font></body>");
    const CMarkupRun& run = *doc.GetLine(0).at(0);
    EXPECT_EQ(run.m_strFace, "Deja Vu");
    EXPECT_EQ(run.m_crText, 0x00FF00u);
}

TEST(Markup, TheIntroductionPageHasItsStructure)
{
    CMarkupDoc doc;
    doc.Parse(FpgaLoaderIntroductionPage());
    ASSERT_GE(doc.GetLineCount(), 10u);
    const CMarkupRun& title = *doc.GetLine(0).at(0);
    EXPECT_EQ(title.m_strText, "FPGA Loader");
    EXPECT_EQ(title.m_nSize, 14);
    EXPECT_EQ(title.m_nFlags, CMarkupRun::Center | CMarkupRun::Underline);
    EXPECT_EQ(title.m_crText, 0x000080u);
    EXPECT_EQ(doc.GetBackColor(), kBtnFace);
    int sections = 0;
    for (std::size_t i = 0; i < doc.GetLineCount(); ++i) {
        for (const auto& run : doc.GetLine(i)) {
            // Both bits must be set. The title is underlined but not bold, so it isn't counted as
            // a section.
            if ((run->m_nFlags & (CMarkupRun::Bold | CMarkupRun::Underline)) ==
                (CMarkupRun::Bold | CMarkupRun::Underline))
                ++sections;
        }
    }
    EXPECT_EQ(sections, 4);
}

} // namespace
