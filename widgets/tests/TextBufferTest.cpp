// The editor's text buffer without a window: raw edits and how they move
// positions, marks and their notices, ranges, undo groups and the saved
// state, the line finder, and files loaded and saved.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "base/tests/NonRegularFiles.h"
#include "base/tests/Unprivileged.h"
#include "base/tests/TextFiles.h"
#include "widgets/models/TextBuffer.h"

namespace {

using testsupport::ReadText;
using testsupport::WriteText;

using widgets::CTextBuffer;
using widgets::TextPos;

// A view that records every notice.
struct Recorder : widgets::TextBufferView {
    struct Notice {
        std::uint32_t flags;
        int line;
    };
    std::vector<Notice> notices;
    std::vector<std::pair<int, std::string>> groups;
    // Each notice that carries a shift is applied to this position, as a real view would do with
    // its cursor; a test sets it before the edit and compares it afterwards.
    TextPos kept{0, 0}; // a position the view keeps
    void OnBufferChanged(widgets::TextBufferView*, const widgets::CEditShift* context, std::uint32_t flags,
                         int line) override
    {
        notices.push_back({flags, line});
        // The context may be null, when a notice has no shift to apply.
        if (context)
            context->AdjustPosition(kept);
    }
    void OnEditGroupDone(int action, const std::string& text) override { groups.emplace_back(action, text); }
};

// Lines beginning with '#' are comments; lines of a letter are statements.
struct HashDialect : widgets::TextDialect {
    bool IsCommentLine(std::string_view line) const override { return !line.empty() && line[0] == '#'; }
    // Only a capital first letter counts here, so the buffer's own rule for statements can be told
    // apart from the dialect's. The cast is needed because isupper is undefined for negative char
    // values.
    bool IsKeywordLine(std::string_view line) const override
    {
        return !line.empty() && std::isupper(static_cast<unsigned char>(line[0]));
    }
};

// Copies the lines out, so that a whole buffer can be compared with a list in one check.
std::vector<std::string> Lines(const CTextBuffer& b)
{
    std::vector<std::string> out;
    for (int l = 0; l < b.GetLineCount(); ++l)
        out.emplace_back(b.Line(l));
    return out;
}



TEST(TextBuffer, InsertSplitsAtCarriageReturnsOnly)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> lines;
        TextPos end;
    } cases[] = {
        {"line feed is a character", "A\nB", {"xA\nBy"}, {4, 0}},
        {"CR LF is one line end", "A\r\nB", {"xA", "By"}, {1, 1}},
        {"CR alone is one line end", "A\rB", {"xA", "By"}, {1, 1}},
        {"CR LF CR makes three lines", "\r\n\r", {"x", "", "y"}, {0, 2}},
    };
    for (const Case& c : cases) {
        CTextBuffer b;
        b.LoadFromText("xy");
        int line = 0, ch = 0;
        ASSERT_TRUE(b.RawInsert(nullptr, 0, 1, c.text, line, ch)) << c.name;
        EXPECT_EQ(Lines(b), c.lines) << c.name;
        // A TextPos holds the character first and the line second, while the edit calls take the
        // line first. Swapping them here would still compile.
        EXPECT_EQ((TextPos{ch, line}), c.end) << c.name;
        EXPECT_TRUE(b.IsModified());
    }
}

TEST(TextBuffer, EditsMoveTheViewsPositions)
{
    struct Case {
        const char* name;
        bool insert;
        TextPos from, to, point, moved;
    } cases[] = {
        {"delete: on the end line after the end", false, {3, 1}, {2, 4}, {7, 4}, {8, 1}},
        {"delete: inside the block", false, {3, 1}, {2, 4}, {1, 3}, {3, 1}},
        {"delete: below the block", false, {3, 1}, {2, 4}, {0, 9}, {0, 6}},
        {"delete: start line after the start", false, {3, 1}, {2, 4}, {5, 1}, {3, 1}},
        {"delete: before the start stays", false, {3, 1}, {2, 4}, {2, 1}, {2, 1}},
        {"insert: at the start stays", true, {3, 1}, {2, 3}, {3, 1}, {3, 1}},
        {"insert: after the start moves to the end line", true, {3, 1}, {2, 3}, {5, 1}, {4, 3}},
        {"insert: a later line moves down", true, {3, 1}, {2, 3}, {0, 4}, {0, 6}},
    };
    for (const Case& c : cases) {
        TextPos p = c.point;
        if (c.insert)
            widgets::CInsertShift(c.from, c.to).AdjustPosition(p);
        else
            widgets::CDeleteShift(c.from, c.to).AdjustPosition(p);
        EXPECT_EQ(p, c.moved) << c.name;
    }
}

TEST(TextBuffer, RawEditsTellTheViewsWhatChanged)
{
    CTextBuffer b;
    b.LoadFromText("one\r\ntwo\r\nthree");
    Recorder view;
    view.kept = {2, 2};
    b.AttachView(&view);
    int line = 0, ch = 0;
    b.RawInsert(&view, 1, 3, "!", line, ch);
    b.RawInsert(&view, 0, 0, "new\r\n", line, ch);
    EXPECT_EQ(view.kept, (TextPos{2, 3}));
    b.RawDelete(&view, 0, 1, 3, 1); // across lines
    EXPECT_EQ(Lines(b), std::vector<std::string>{"nhree"});
    EXPECT_EQ(view.kept, (TextPos{2, 0})) << "still before the 'r' of three";
    ASSERT_EQ(view.notices.size(), 3u);
    // An edit within one line is told with other flags than the two that change the number of
    // lines.
    EXPECT_EQ(view.notices[0].flags, 0x0101u);
    EXPECT_EQ(view.notices[1].flags, 0x0003u);
    EXPECT_EQ(view.notices[2].flags, 0x0003u);
    b.DetachView(&view);
    b.RawInsert(nullptr, 0, 0, "x", line, ch);
    EXPECT_EQ(view.notices.size(), 3u);
}

TEST(TextBuffer, MarksMoveWithoutChangingTheText)
{
    CTextBuffer b;
    b.LoadFromText(std::string(9, '\n'));
    Recorder view;
    b.AttachView(&view);
    b.SetLineMark(3, 0x4, true, true);
    // Forget the notices of the first mark, so that only those of the move are counted.
    view.notices.clear();
    b.SetLineMark(8, 0x4, true, true); // bookmark 2 moves from line 3
    ASSERT_EQ(view.notices.size(), 2u);
    EXPECT_EQ(view.notices[0].line, 3);
    EXPECT_EQ(view.notices[1].line, 8);
    EXPECT_EQ(view.notices[1].flags, 0x0300u);
    EXPECT_EQ(b.LineWithSingleMark(0x4), 8);

    view.notices.clear();
    // A mark that only one line may carry is a single bit, so 0x6 is neither set here nor found by
    // the lookup below.
    b.SetLineMark(5, 0x6, true, false); // two bits: nothing
    b.SetLineMark(8, 0x4, true, false); // already set: nothing
    EXPECT_TRUE(view.notices.empty());
    EXPECT_EQ(b.LineWithSingleMark(0x6), -1);
    // Line -1 names no line: the buffer looks up the one that has the mark and clears it there.
    b.SetLineMark(-1, 0x4, false, false); // the line that carries it
    EXPECT_EQ(b.FirstLineWithMark(0x4), -1);
    EXPECT_FALSE(b.IsModified());
    EXPECT_FALSE(b.CanUndo());
}

// Ranges are given as line and character of the start, then of the end. The buffer was loaded with
// plain line feeds, yet a copy joins lines with CR LF unless another line end is passed.
TEST(TextBuffer, RangesWithAndWithoutCommentLines)
{
    HashDialect dialect;
    CTextBuffer b(&dialect);
    b.LoadFromText("first\n# note\nmiddle\n#tail");
    EXPECT_EQ(b.CopyRange(0, 2, 0, 2), "");
    EXPECT_EQ(b.CopyRange(0, 2, 2, 3), "rst\r\n# note\r\nmid");
    EXPECT_EQ(b.CopyRange(0, 2, 2, 3, "\n"), "rst\n# note\nmid");
    EXPECT_EQ(b.CopyRangeWithoutComments(0, 2, 3, 5), "rst\r\nmiddle\r\n");
    // Here the range starts on the comment line: its text goes and its line end remains, so the
    // copy begins with an empty line.
    EXPECT_EQ(b.CopyRangeWithoutComments(1, 0, 2, 6), "\r\nmiddle") << "the first line keeps its line end";
}

// The refusal covers the raw insert as well as the edits with undo, and a refused edit must leave
// no undo record, since undoing it would change text that was never edited.
TEST(TextBuffer, ReadOnlyRefusesEveryEdit)
{
    CTextBuffer b;
    b.LoadFromText("text");
    b.SetReadOnly(true);
    int line = 0, ch = 0;
    EXPECT_FALSE(b.InsertWithUndo(nullptr, 0, 0, "x", line, ch, widgets::kActionTyping));
    EXPECT_FALSE(b.DeleteWithUndo(nullptr, 0, 0, 0, 2, widgets::kActionDelete));
    EXPECT_FALSE(b.RawInsert(nullptr, 0, 0, "x", line, ch));
    EXPECT_EQ(b.UndoRecordCount(), 0);
    EXPECT_EQ(Lines(b), std::vector<std::string>{"text"});
    EXPECT_FALSE(b.IsModified());
}

// Starts each test with an empty loaded text, so undo position 0 is the unmodified state. The view
// is attached after the load and hears only of what the test does.
class Undo : public ::testing::Test {
protected:
    void SetUp() override
    {
        b.LoadFromText("");
        b.AttachView(&view);
    }
    void Type(const std::string& text, bool merge = false)
    {
        b.OpenUndoGroup(merge);
        int line = 0, ch = 0;
        for (char c : text) {
            b.InsertWithUndo(&view, 0, b.GetLineLength(0), std::string(1, c), line, ch, widgets::kActionTyping);
        }
        b.CloseUndoGroup(&view);
    }
    CTextBuffer b;
    Recorder view;
    TextPos at;
};

// Four characters typed in two calls make the first step and "e" the second, so two undos empty
// the text. An undo puts the cursor where the text was inserted, a redo after it: character 0,
// then character 4.
TEST_F(Undo, AGroupUndoesAndRedoesInOneStep)
{
    Type("abc");
    Type("d", true); // joins the group before it
    Type("e");
    EXPECT_EQ(b.Line(0), "abcde");
    std::string text;
    b.UndoStepText(text);
    EXPECT_EQ(text, "Typing");
    ASSERT_TRUE(b.Undo(at));
    EXPECT_EQ(b.Line(0), "abcd");
    ASSERT_TRUE(b.Undo(at));
    EXPECT_EQ(b.Line(0), "");
    EXPECT_EQ(at, (TextPos{0, 0}));
    EXPECT_FALSE(b.CanUndo());
    EXPECT_FALSE(b.IsModified()) << "back at the loaded text";
    ASSERT_TRUE(b.Redo(at));
    EXPECT_EQ(b.Line(0), "abcd");
    EXPECT_EQ(at, (TextPos{4, 0}));
    EXPECT_TRUE(b.IsModified());
    // The last finished group is still "e": the undos and the redo have not reported a later one.
    EXPECT_EQ(view.groups.back(), (std::pair<int, std::string>{widgets::kActionTyping, "e"}));
}

// The Edit menu names a step by the action of its first record.
TEST_F(Undo, EachStepIsNamedByTheActionThatOpenedIt)
{
    // The last entry is a number without a name, which must give an empty label.
    const std::pair<int, const char*> actions[] = {
        {widgets::kActionUnknown, "Unknown"},
        {widgets::kActionPaste, "Paste"},
        {widgets::kActionDeleteSelection, "Delete Selection"},
        {widgets::kActionCut, "Cut"},
        {widgets::kActionTyping, "Typing"},
        {widgets::kActionBackspace, "Backspace"},
        {widgets::kActionIndent, "Indent"},
        {widgets::kActionDragAndDrop, "Drag And Drop"},
        {widgets::kActionReplace, "Replace"},
        {widgets::kActionDelete, "Delete"},
        {widgets::kActionAutoIndent, "Auto Indent"},
        {11, ""},
    };
    int line = 0, ch = 0;
    for (const auto& [action, label] : actions) {
        b.OpenUndoGroup();
        b.InsertWithUndo(&view, 0, 0, "x", line, ch, action);
        // A second record with another action in the same group shows that the first one names the
        // step.
        b.InsertWithUndo(&view, 0, 0, "y", line, ch, widgets::kActionTyping);
        b.CloseUndoGroup(&view);
        // Filled beforehand, so that a call which left the text alone for an unnamed action would
        // be noticed.
        std::string text = "stale";
        b.UndoStepText(text);
        EXPECT_EQ(text, label) << action;
        b.Undo(at);
        b.RedoStepText(text);
        EXPECT_EQ(text, label) << action;
        b.Redo(at);
    }
}

// Two undos leave one record of three. The new edit discards "b" and "c" and adds its own, which
// makes two records and the text "ax".
TEST_F(Undo, AnEditAfterUndoDropsWhatCouldBeRedone)
{
    Type("a");
    Type("b");
    Type("c");
    b.Undo(at);
    b.Undo(at);
    EXPECT_TRUE(b.CanRedo());
    Type("x");
    EXPECT_FALSE(b.CanRedo());
    EXPECT_EQ(b.UndoRecordCount(), 2);
    EXPECT_EQ(b.Line(0), "ax");
}

// The flag follows the place in the undo history, not only the last action: undoing back to the
// saved place clears it, and redoing past it sets it again.
TEST_F(Undo, UndoingToTheSavedTextClearsTheModifiedFlag)
{
    bkit::PrivateTempDir dir("textbuffer");
    Type("a");
    ASSERT_TRUE(b.SaveToFile(dir.Path() + "/saved.txt"));
    EXPECT_FALSE(b.IsModified());
    Type("b");
    EXPECT_TRUE(b.IsModified());
    b.Undo(at);
    EXPECT_FALSE(b.IsModified());
    b.Redo(at);
    EXPECT_TRUE(b.IsModified());
}

TEST_F(Undo, TheSavedTextLostWithRedoStepsIsNeverReachedAgain)
{
    bkit::PrivateTempDir dir("textbuffer");
    Type("a");
    Type("b");
    ASSERT_TRUE(b.SaveToFile(dir.Path() + "/saved.txt")); // "ab" at position 2
    b.Undo(at);
    b.Undo(at);
    // This edit discards the redo steps that led to "ab", so the saved place is gone from the
    // history. If its number 2 were kept, the flag would clear as soon as two new steps had been
    // typed.
    Type("x");
    Type("y"); // "xy", again at position 2
    // Leave position 2 and come back by redo, the way in which a saved place is normally
    // recognised.
    b.Undo(at);
    b.Redo(at);
    EXPECT_EQ(b.Line(0), "xy");
    EXPECT_TRUE(b.IsModified()) << "\"xy\" was never saved";
}

TEST_F(Undo, TheOldestGroupGoesAtTheLimitAndTheSavedTextWithIt)
{
    Type("abc"); // one group of three records over the loaded, empty text
    // One record a turn, so the history ends exactly at the limit with "abc" still its oldest
    // group.
    while (b.UndoRecordCount() < CTextBuffer::kUndoLimit)
        Type("x");
    Type("y");
    // The limit is 1024: the whole group of three goes, not just one record, and "y" adds one,
    // 1024 - 3 + 1 = 1022. Dropping a part of the group would leave a step that undoes only some
    // of its characters.
    EXPECT_EQ(b.UndoRecordCount(), 1022);
    while (b.CanUndo())
        b.Undo(at);
    EXPECT_EQ(b.Line(0), "abc");
    EXPECT_TRUE(b.IsModified()) << "the file holds \"\", and the undo that reached it is gone";
}

TEST_F(Undo, ASaveAfterTheDroppedGroupIsStillReached)
{
    bkit::PrivateTempDir dir("textbuffer");
    Type("abc");
    while (b.UndoRecordCount() < CTextBuffer::kUndoLimit)
        Type("x");
    // The saved place is the end of a full history, position 1024. Dropping the three records of
    // "abc" moves it to 1021, and the buffer has to follow that shift for the undo of "y" to find
    // it.
    ASSERT_TRUE(b.SaveToFile(dir.Path() + "/saved.txt"));
    Type("y"); // drops "abc"
    EXPECT_TRUE(b.IsModified());
    b.Undo(at);
    EXPECT_FALSE(b.IsModified()) << "back at the saved text";
}

TEST_F(Undo, ADeletedRangeComesBackExactlyWithItsCarriageReturns)
{
    b.LoadFromText("a\rb\ncd\nef"); // line feeds end lines, the CR is text
    ASSERT_EQ(Lines(b), (std::vector<std::string>{"a\rb", "cd", "ef"}));
    ASSERT_TRUE(b.DeleteWithUndo(nullptr, 0, 1, 2, 1, widgets::kActionDelete));
    EXPECT_EQ(Lines(b), std::vector<std::string>{"af"});
    ASSERT_TRUE(b.Undo(at));
    EXPECT_EQ(Lines(b), (std::vector<std::string>{"a\rb", "cd", "ef"}));
    EXPECT_EQ(at, (TextPos{1, 2}));
}

TEST(TextBuffer, LineFinderSearchesByTheDialectAndBreakpoints)
{
    HashDialect dialect;
    CTextBuffer b(&dialect);
    b.LoadFromText("A\n#x\nB\n\nc\n\n\n\nD\n\n");
    EXPECT_EQ(b.GetNextValidLine(0), 2);
    EXPECT_EQ(b.GetNextValidLine(8), -1) << "no wrap-around";
    EXPECT_EQ(b.GetPrevValidLine(0), 8) << "wraps once";
    // The dialect doesn't accept a small letter as a keyword, so "c" is found by the buffer's own
    // rule.
    EXPECT_EQ(b.GetNextStatementLine(2), 4) << "a letter first counts";
    EXPECT_EQ(b.ValidateLine(1), -1);
    b.SetLineMark(2, widgets::kBreakpointMark, true, false);
    b.SetLineMark(9, widgets::kBreakpointMark, true, false);
    struct Case {
        // Both directions wrap around and pass over the starting line's own mark: from 9 the next
        // is 2, and from 2 the one before is 9.
        int from, next, prev;
    } cases[] = {{2, 9, 9}, {9, 2, 2}, {5, 9, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(b.GetNextBreakpointLine(c.from), c.next) << c.from;
        EXPECT_EQ(b.GetPrevBreakpointLine(c.from), c.prev) << c.from;
    }
}

TEST(TextFiles, LoadKeepsEveryLineAndFindsTheLineEnd)
{
    struct Case {
        const char* name;
        std::string bytes;
        // 0 is CR LF, also taken when no line end is found, 1 is LF CR and 2 is LF alone. The mode
        // is settled from the first 32768 bytes, so a line feed just behind them doesn't split the
        // text.
        int mode;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF with an empty line", "A\r\n\r\nB\r\n", 0, {"A", "", "B", ""}},
        {"LF alone", "A\nB", 2, {"A", "B"}},
        {"LF then CR", "A\n\rB\n\r", 1, {"A", "B", ""}},
        {"CR alone is one line", "A\rB\r", 0, {"A\rB\r"}},
        // The CR before a CR LF is text; the CR LF still ends the line.
        {"CR before CR LF", "a\r\r\nb", 0, {"a\r", "b"}},
        {"empty", "", 0, {""}},
        {"no LF in the first block", std::string(32768, 'x') + "\nB", 0, {std::string(32768, 'x') + "\nB"}},
        // The first block alone tells: its last byte LF is a plain LF end even
        // though a CR follows in the next block.
        {"LF ending the first block", std::string(32767, 'x') + "\n\rB", 2, {std::string(32767, 'x'), "\rB"}},
    };
    for (const Case& c : cases) {
        CTextBuffer b;
        ASSERT_TRUE(b.LoadFromText(c.bytes)) << c.name;
        EXPECT_EQ(b.GetLineEndMode(), c.mode) << c.name;
        EXPECT_EQ(Lines(b), c.lines) << c.name;
        // The image gives back the loaded bytes whatever the line ends were.
        EXPECT_EQ(b.ProgramImage(), c.bytes) << c.name;
        EXPECT_FALSE(b.IsModified()) << c.name;
    }
}

class Files : public ::testing::Test {
protected:
    bkit::PrivateTempDir dir{"textfiles"};
    // Built from dir, which must therefore stay declared above it.
    std::string path = dir.Path() + "/file.txt";
};

TEST_F(Files, AnUnchangedSaveWritesTheSameBytes)
{
    // One CR LF stands among plain line feeds; a save that wrote all line ends alike would change
    // the bytes.
    const std::string bytes = "one\n\n\ttwo\r\nthree\n";
    WriteText(path, bytes);
    CTextBuffer b;
    ASSERT_TRUE(b.LoadFromFile(path));
    EXPECT_FALSE(b.IsReadOnlyMode());
    ASSERT_TRUE(b.SaveToFile(dir.Path() + "/copy.txt"));
    EXPECT_EQ(ReadText(dir.Path() + "/copy.txt"), bytes);
    EXPECT_EQ(b.ProgramImage(), bytes);
    // The first five characters are "one" and two line feeds, so two lines end before offset 5.
    EXPECT_EQ(b.CountLinesTo(5), 2);
}

// Permission bits stop only an ordinary user: as root, the checks run as one.
TEST_F(Files, AFailedSaveKeepsTheOldFileAndTheModifiedText)
{
    WriteText(path, "old\n");
    ASSERT_TRUE(testsupport::GiveToCheckUser(dir.Path()) && testsupport::GiveToCheckUser(path));
    // Each step that goes wrong returns its own number, which the check at the end explains; 0
    // means that all held.
    const int result = testsupport::RunUnprivileged([&] {
        CTextBuffer b;
        if (!b.LoadFromFile(path))
            return 1;
        int line = 0, ch = 0;
        b.InsertWithUndo(nullptr, 0, 0, "new ", line, ch, widgets::kActionTyping);
        ::chmod(dir.Path().c_str(), 0500); // no file can be made beside it
        // The result is kept until the folder can be written again, so that none of the returns
        // below leaves it locked.
        const bool saved = b.SaveToFile(path);
        ::chmod(dir.Path().c_str(), 0700);
        if (saved)
            return 2;
        if (b.LastError().find(path) == std::string::npos)
            return 3;
        if (ReadText(path) != "old\n")
            return 4;
        // The image is still that of the file, although the text now begins with "new ": it must
        // not take over an edit that was never saved.
        if (!b.IsModified() || b.ProgramImage() != "old\n")
            return 5;
        return 0;
    });
    EXPECT_EQ(result, 0) << "1 no load, 2 saved, 3 no reason, 4 the old file changed, 5 the text counts as saved";
}

// The load itself succeeds, and the buffer turns read-only because the file's mode forbids
// writing; from then on an edit is refused. A missing file is different: it fails to load, and the
// error names it.
TEST_F(Files, AFileThatCannotBeWrittenIsReadOnly)
{
    WriteText(path, "text\n");
    ::chmod(path.c_str(), 0444);
    ASSERT_TRUE(testsupport::GiveToCheckUser(dir.Path()) && testsupport::GiveToCheckUser(path));
    const int result = testsupport::RunUnprivileged([&] {
        CTextBuffer b;
        if (!b.LoadFromFile(path))
            return 1;
        if (!b.IsReadOnlyMode())
            return 2;
        int line = 0, ch = 0;
        if (b.InsertWithUndo(nullptr, 0, 0, "x", line, ch, widgets::kActionTyping))
            return 3;
        return 0;
    });
    EXPECT_EQ(result, 0) << "1 no load, 2 not read-only, 3 edited";
    CTextBuffer b;
    EXPECT_FALSE(b.LoadFromFile(dir.Path() + "/missing.txt"));
    EXPECT_NE(b.LastError().find("missing.txt"), std::string::npos);
}

// A FIFO nobody writes, an endless device or a folder is refused at once by
// what it is, and the text already loaded stays.
TEST_F(Files, OnlyARegularFileLoads)
{
    WriteText(path, "one\ntwo\n");
    CTextBuffer b;
    ASSERT_TRUE(b.LoadFromFile(path));
    // Taken before the refused loads, to show that none of them replaces the text or the path.
    const int lines = b.GetLineCount();
    const bkittest::NonRegularFiles others;
    const std::string fifo = others.Dir() + "/fifo";
    const std::pair<std::string, std::string> cases[] = {
        {fifo, "it is a FIFO (a named pipe), not a regular file"},
        {"/dev/zero", "it is a device or socket, not a regular file"},
        {others.Dir(), "it is a folder, not a file"},
    };
    for (const auto& [file, words] : cases) {
        EXPECT_FALSE(b.LoadFromFile(file)) << file;
        EXPECT_EQ(b.LastError(), "Cannot open " + file + ": " + words) << file;
        EXPECT_EQ(b.GetFilePath(), path) << file;
        EXPECT_EQ(b.GetLineCount(), lines) << file;
    }
}

} // namespace
