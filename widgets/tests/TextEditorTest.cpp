// The editor's model of a long line as the view paints it: the layout is
// coloured once, gives every piece its screen column, finds the pieces of
// a screen's columns without a walk over the line, and goes with an edit
// of its line or one above it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "widgets/models/TextBuffer.h"
#include "widgets/models/TextEditor.h"
#include "widgets/tests/ClassDialect.h"

namespace {

using testsupport::ClassDialect;
using widgets::LineLayout;
using widgets::TextEditor;

struct QuietPort : widgets::TextEditorPort {
    void RepaintLines(int, int) override {}
    void ScrollPositionChanged() override {}
    void ScrollRangesChanged() override {}
    void CaretChanged() override {}
    void Message(const std::string&) override {}
    std::optional<std::string> ClipboardText() override { return std::nullopt; }
    bool SetClipboardText(const std::string&) override { return false; }
};

// The screen column of every character of a line (tab stops of four), one
// more for the line's end: what the layout's columns must be.
std::vector<int> ColumnsByHand(std::string_view line)
{
    std::vector<int> columns{0};
    for (char c : line)
        columns.push_back(c == '\t' ? (columns.back() / 4 + 1) * 4 : columns.back() + 1);
    return columns;
}

struct Editing {
    explicit Editing(std::string text)
    {
        buffer.LoadFromText(std::move(text));
        editor.BindBuffer(&buffer);
        editor.SetScreen(40, 100);
    }
    ClassDialect dialect;
    widgets::CTextBuffer buffer{&dialect};
    QuietPort port;
    TextEditor editor{port};
};

TEST(TextEditor, ALongLineIsColouredOnceAndAScreenOfItsPiecesIsFoundByColumn)
{
    std::string line;
    while (line.size() < 300000)
        line += line.size() % 1000 < 5 ? "\tx1\t " : "ab12 ";
    line += std::string(1000, 'z'); // one block longer than a piece
    Editing e(line);
    const std::vector<int> columns = ColumnsByHand(line);

    const LineLayout& layout = e.editor.Layout(0);
    EXPECT_EQ(e.editor.ColouringRuns(), 1);
    ASSERT_EQ(layout.length, static_cast<int>(line.size()));
    EXPECT_EQ(layout.columns, columns.back());
    for (std::size_t i = 0; i < layout.pieces.size(); ++i) {
        const widgets::LinePiece& p = layout.pieces[i];
        ASSERT_EQ(p.column, columns[static_cast<std::size_t>(p.start)]) << "piece " << i;
        ASSERT_EQ(p.color, ClassDialect::ColourOf(line[static_cast<std::size_t>(p.start)])) << "piece " << i;
        ASSERT_GT(layout.EndOf(i), p.start);
        ASSERT_LE(layout.EndOf(i) - p.start, LineLayout::kPieceChars);
    }
    for (int ch : {0, 1, 5, 1000, 1001, 150003, static_cast<int>(line.size())})
        EXPECT_EQ(e.editor.ColumnOfChar(0, ch), columns[static_cast<std::size_t>(ch)]) << ch;
    EXPECT_EQ(e.editor.ExpandedAt(0, 1000, 5, columns[1000]), std::string(4 - columns[1000] % 4, ' ') + "x1   ");

    // A screen of 100 columns from the middle, and from the end.
    for (const int from : {columns[150001], columns[150002] - 1, columns.back() - 10}) {
        const auto [first, end] = TextEditor::PiecesInColumns(layout, from, from + 100);
        ASSERT_LT(first, end);
        EXPECT_LE(end - first, 101u) << "no piece is empty, so at most one a column";
        EXPECT_LE(layout.pieces[first].column, from);
        EXPECT_GT(first + 1 < layout.pieces.size() ? layout.pieces[first + 1].column : layout.columns, from);
        EXPECT_LT(layout.pieces[end - 1].column, from + 100);
        EXPECT_TRUE(end == layout.pieces.size() || layout.pieces[end].column >= from + 100);
    }
    e.editor.Layout(0);
    EXPECT_EQ(e.editor.ColouringRuns(), 1) << "a kept layout is not coloured again";
}

TEST(TextEditor, AnEditRecoloursItsLineAndTheLinesBelowAndAMarkRecoloursNothing)
{
    Editing e("a\nx\ny");
    for (int l = 0; l < 3; ++l)
        EXPECT_EQ(e.editor.Layout(l).pieces.at(0).color, 7);
    const long long runs = e.editor.ColouringRuns();
    e.buffer.SetLineMark(1, widgets::kBreakpointMark, true, false);
    e.editor.Layout(1);
    EXPECT_EQ(e.editor.ColouringRuns(), runs);

    int line = 0, ch = 0;
    ASSERT_TRUE(e.buffer.InsertWithUndo(nullptr, 0, 1, "{", line, ch, widgets::kActionTyping));
    EXPECT_EQ(e.editor.Layout(1).pieces.at(0).color, 11) << "the line below takes the new state";
    EXPECT_EQ(e.editor.Layout(2).pieces.at(0).color, 7);
    EXPECT_EQ(e.editor.Layout(0).pieces.size(), 2u);
}

// The keyboard's moves, each from a place in a small text: words of
// letters, digits and underscores, blanks, other signs, lines of other
// lengths.
TEST(TextEditor, KeyboardMovesLandWhereTheyShould)
{
    using widgets::TextPos;
    struct Case {
        const char* name;
        TextPos from;
        void (TextEditor::*move)(bool);
        TextPos to;
    } cases[] = {
        {"word right stops at the sign", {0, 0}, &TextEditor::MoveWordRight, {7, 0}},
        {"word right from the sign to the last letter", {7, 0}, &TextEditor::MoveWordRight, {9, 0}},
        {"word right at a line's end goes over the next line's first word", {10, 0}, &TextEditor::MoveWordRight,
         {5, 1}},
        {"word right at an end before an empty line stops on it", {2, 2}, &TextEditor::MoveWordRight, {0, 3}},
        {"word right at the end of the text stays", {4, 5}, &TextEditor::MoveWordRight, {4, 5}},
        {"word left over blanks to the word's start", {9, 1}, &TextEditor::MoveWordLeft, {5, 1}},
        {"word left at a line's start goes into the line above", {0, 1}, &TextEditor::MoveWordLeft, {9, 0}},
        {"left at the text's start stays", {0, 0}, &TextEditor::MoveCharLeft, {0, 0}},
        {"right at the text's end stays", {4, 5}, &TextEditor::MoveCharRight, {4, 5}},
        {"right at a line's end goes to the next line", {10, 0}, &TextEditor::MoveCharRight, {0, 1}},
        {"home goes to the first non-blank", {6, 4}, &TextEditor::MoveHome, {3, 4}},
        {"home from there goes to the line's start", {3, 4}, &TextEditor::MoveHome, {0, 4}},
        {"home on an empty line", {0, 3}, &TextEditor::MoveHome, {0, 3}},
    };
    for (const Case& c : cases) {
        Editing e("word_1 + b\nabc  defgh\nxy\n\n   abc\nlast");
        e.editor.PlaceCursor(c.from);
        (e.editor.*c.move)(false);
        EXPECT_EQ(e.editor.GetCursorPos(), c.to) << c.name;
    }
}

// Up and Down aim at the column the cursor had before it met a shorter
// line; Shift extends the selection from the anchor.
TEST(TextEditor, UpAndDownKeepTheirColumnAcrossAShortLine)
{
    using widgets::TextPos;
    Editing e("abcdefgh\nab\nabcdefgh");
    e.editor.PlaceCursor(TextPos{6, 2});
    e.editor.MoveLineUp(false);
    EXPECT_EQ(e.editor.GetCursorPos(), (TextPos{2, 1})) << "the short line's end";
    e.editor.MoveLineUp(true);
    EXPECT_EQ(e.editor.GetCursorPos(), (TextPos{6, 0})) << "the column again";
    TextPos s, end;
    e.editor.GetOrderedSelection(s, end);
    EXPECT_EQ(s, (TextPos{6, 0}));
    EXPECT_EQ(end, (TextPos{2, 1}));
}

// A page is a screen less one line, the cursor no further right than its
// new line's end; Ctrl+Up and Ctrl+Down scroll and leave the cursor.
TEST(TextEditor, PagesMoveAScreenLessALineAndCtrlArrowsScrollAlone)
{
    using widgets::TextPos;
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += (i == 9 ? std::string("ab") : "line " + std::to_string(i)) + "\n";
    Editing e(text);
    e.editor.SetScreen(10, 80);
    e.editor.PlaceCursor(TextPos{5, 0});
    e.editor.MovePageDown(false);
    EXPECT_EQ(e.editor.TopLine(), 9);
    EXPECT_EQ(e.editor.GetCursorPos(), (TextPos{2, 9})) << "the short line's end";
    e.editor.MovePageUp(true);
    EXPECT_EQ(e.editor.TopLine(), 0);
    EXPECT_EQ(e.editor.GetCursorPos(), (TextPos{2, 0}));
    TextPos s, end;
    e.editor.GetOrderedSelection(s, end);
    EXPECT_EQ(s, (TextPos{2, 0}));
    EXPECT_EQ(end, (TextPos{2, 9})) << "Shift extends from the anchor";

    e.editor.ScrollDown();
    e.editor.ScrollDown();
    EXPECT_EQ(e.editor.TopLine(), 2);
    e.editor.ScrollUp();
    EXPECT_EQ(e.editor.TopLine(), 1);
    EXPECT_EQ(e.editor.GetCursorPos(), (TextPos{2, 0})) << "scrolling leaves the cursor";
    e.editor.ScrollUp();
    e.editor.ScrollUp();
    EXPECT_EQ(e.editor.TopLine(), 0) << "not above the first line";
}

// The scroll offsets follow the text: a cut above the top line pulls it up
// with the text, a cursor one column past the screen's edge still shows, the
// next one scrolls, and a text that fits comes back to its top.
TEST(TextEditor, ScrollOffsetsFollowEditsTheCursorAndATextThatFits)
{
    using widgets::TextPos;
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += std::string(90, 'a' + i % 26) + "\n";
    Editing e(text);
    e.editor.SetScreen(5, 80);
    e.editor.SetTopLine(15);
    e.editor.ScrollToLine(TextPos{0, 15});
    ASSERT_EQ(e.editor.TopLine(), 15);
    ASSERT_TRUE(e.buffer.DeleteWithUndo(nullptr, 10, 0, 20, 0, widgets::kActionDelete));
    EXPECT_EQ(e.editor.TopLine(), 10) << "the top line went with the cut";

    e.editor.ScrollToLine(TextPos{80, 10});
    EXPECT_EQ(e.editor.FirstColumn(), 0) << "one past the edge shows";
    e.editor.ScrollToLine(TextPos{81, 10});
    EXPECT_EQ(e.editor.FirstColumn(), 1);
    e.editor.ScrollToLine(TextPos{0, 10});
    EXPECT_EQ(e.editor.FirstColumn(), 0);

    e.editor.SetScreen(100, 200);
    e.editor.FitScroll();
    EXPECT_EQ(e.editor.TopLine(), 0) << "everything fits";
}

// The text's width (the horizontal scroll range) after each kind of edit:
// a typed key measures its line alone, the widest line narrowing and a cut
// of lines measure every line again, tabs to their stops.
TEST(TextEditor, TheWidestLineFollowsEveryEdit)
{
    using widgets::TextPos;
    Editing e("ab\n\tabcdef\nxyz\n123456789\n");
    EXPECT_EQ(e.editor.WidestLine(), 10) << "a tab to its stop of four";
    EXPECT_EQ(e.buffer.WidestColumns(4), 10);
    EXPECT_EQ(e.buffer.WidestColumns(8), 14) << "measured again for another tab size";

    e.editor.PlaceCursor(TextPos{3, 2});
    for (char c : std::string("defghijk"))
        e.editor.TypeChar(c);
    EXPECT_EQ(e.editor.WidestLine(), 11) << "a typed line wider than the rest";
    e.editor.PlaceCursor(TextPos{0, 0});
    e.editor.DeleteForward();
    EXPECT_EQ(e.editor.WidestLine(), 11) << "a narrower line that was not the widest";
    e.editor.PlaceCursor(TextPos{11, 2});
    e.editor.Backspace();
    e.editor.Backspace();
    EXPECT_EQ(e.editor.WidestLine(), 10) << "the widest narrowed: the next one";
    ASSERT_TRUE(e.buffer.DeleteWithUndo(nullptr, 1, 0, 2, 0, widgets::kActionDelete));
    EXPECT_EQ(e.editor.WidestLine(), 9) << "the widest line cut away";
    TextPos at;
    ASSERT_TRUE(e.buffer.Undo(at));
    EXPECT_EQ(e.editor.WidestLine(), 10) << "and back";
    EXPECT_EQ(e.buffer.WidestColumns(4), 10);
    e.buffer.Clear();
    e.buffer.SetupNew();
    EXPECT_EQ(e.editor.WidestLine(), 0);
}

} // namespace
