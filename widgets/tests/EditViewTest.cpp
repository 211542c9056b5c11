// The editing text view driven as a user drives it: keys, its dialogs found
// by their object names, the clipboard, and a print to PDF read back with
// pdftotext.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "widgets/PaintedPictures.h"
#include "widgets/TextView.h"
#include "widgets/models/RecordingHost.h"
#include "widgets/models/TextBuffer.h"
#include "widgets/models/TextEditor.h"
#include "widgets/tests/ClassDialect.h"
#include "widgets/tests/PdfText.h"

namespace {

using widgets::TextPos;

struct Editor {
    explicit Editor(const std::string& text)
    {
        buffer.LoadFromText(text);
        view.BindBuffer(&buffer);
        view.resize(640, 400);
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
        view.activateWindow();
        view.setFocus();
        QApplication::processEvents();
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (int l = 0; l < buffer.GetLineCount(); ++l)
            out.emplace_back(buffer.Line(l));
        return out;
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&view, static_cast<Qt::Key>(key), mods); }
    void Select(TextPos from, TextPos to)
    {
        view.Editor().SetAnchor(from);
        view.Editor().SetSelection(from, to);
        view.Editor().SetCursorPos(to);
    }
    // Answers the next modal dialog with `answer` once it is up.
    static void WhenModal(std::function<void(QDialog&)> answer)
    {
        QTimer::singleShot(0, [answer] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            answer(*dialog);
        });
    }
    template <class T>
    static T* Child(QDialog& d, const char* name)
    {
        T* w = d.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    widgets::RecordingHost host;
    widgets::CTextBuffer buffer;
    widgets::CEditView view{host, "STAPLEdit"};
};

TEST(EditView, TypingUndoesInStepsThatASpaceStarts)
{
    Editor e("");
    QTest::keyClicks(&e.view, QStringLiteral("ab cd"));
    EXPECT_EQ(e.Lines(), std::vector<std::string>{"ab cd"});
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), std::vector<std::string>{"ab"});
    EXPECT_EQ(e.view.Editor().UndoMenuText(), "&Undo Typing\tCtrl+Z");
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), std::vector<std::string>{""});
    EXPECT_EQ(e.view.Editor().UndoMenuText(), "&Undo\tCtrl+Z");
    e.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), std::vector<std::string>{"ab"});
    EXPECT_TRUE(e.buffer.IsModified());
}

TEST(EditView, EnterKeepsTheIndentAndBackspaceJoinsLines)
{
    Editor e("    LET A = 1;");
    e.Key(Qt::Key_End);
    e.Key(Qt::Key_Return);
    QTest::keyClicks(&e.view, QStringLiteral("B"));
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"    LET A = 1;", "    B"}));
    e.Key(Qt::Key_Home); // to the first non-blank
    e.Key(Qt::Key_Home); // to the line's start
    e.Key(Qt::Key_Backspace);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"    LET A = 1;    B"}));
}

// Enter's indent is an undo step of its own before the line break's; typed
// text over a selection takes the deletion into its step; Cut and Paste
// answer only when they have something to work on.
TEST(EditView, TheIndentUndoesBeforeTheBreakAndTypingOverASelectionUndoesWithIt)
{
    Editor e("\t\tSIR 8 TDI (01);");
    e.Key(Qt::Key_End);
    e.Key(Qt::Key_Return);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"\t\tSIR 8 TDI (01);", "\t\t"}));
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{2, 1}));
    EXPECT_EQ(e.view.Editor().UndoMenuText(), "&Undo Auto Indent\tCtrl+Z");
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"\t\tSIR 8 TDI (01);", ""}));
    EXPECT_EQ(e.view.Editor().UndoMenuText(), "&Undo Typing\tCtrl+Z");
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), std::vector<std::string>{"\t\tSIR 8 TDI (01);"});

    e.Select(TextPos{2, 0}, TextPos{5, 0}); // "SIR"
    QTest::keyClicks(&e.view, QStringLiteral("SDR"));
    EXPECT_EQ(e.Lines(), std::vector<std::string>{"\t\tSDR 8 TDI (01);"});
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), std::vector<std::string>{"\t\tSIR 8 TDI (01);"}) << "the deletion and the letters in one step";

    widgets::TextEditor& editor = e.view.Editor();
    editor.SetCursorPos(TextPos{0, 0});
    editor.SetSelection(TextPos{0, 0}, TextPos{0, 0});
    EXPECT_FALSE(editor.CommandEnabled(widgets::textcmd::kCut)) << "nothing selected";
    QApplication::clipboard()->clear();
    EXPECT_FALSE(editor.CommandEnabled(widgets::textcmd::kPaste)) << "no text to paste";
    QApplication::clipboard()->setText(QStringLiteral("x"));
    EXPECT_TRUE(editor.CommandEnabled(widgets::textcmd::kPaste));
    e.Select(TextPos{0, 0}, TextPos{2, 0});
    EXPECT_TRUE(editor.CommandEnabled(widgets::textcmd::kCut));
}

// The indent Enter copies is an undo step of its own, undone before the
// line break; Enter over a selection replaces it.
TEST(EditView, EnterTypesOverTheSelectionAndItsIndentUndoesFirst)
{
    Editor e(" \tA = 1;");
    e.Key(Qt::Key_End);
    e.Key(Qt::Key_Return);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{" \tA = 1;", " \t"}));
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{2, 1}));
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{" \tA = 1;", ""})) << "the indent goes first";
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), std::vector<std::string>{" \tA = 1;"}) << "then the line break";

    e.Select(TextPos{2, 0}, TextPos{5, 0}); // "A ="
    e.Key(Qt::Key_Return);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{" \t", " \t 1;"}));
}

// A block Tab selects its lines whole: up to the start of the line after
// the last one indented, or to the text's end when that is the last line.
TEST(EditView, ABlockTabSelectsTheLinesItIndented)
{
    const struct {
        const char* name;
        TextPos from, to;
        TextPos start, end;
    } cases[] = {
        {"ends_at_a_line_start", {3, 2}, {0, 5}, {0, 2}, {0, 5}},
        {"ends_inside_the_last_line", {1, 4}, {1, 6}, {0, 4}, {3, 6}},
    };
    for (const auto& c : cases) {
        Editor e("l0\nl1\nline2\nline3\nline4\nl5\nl6");
        e.Select(c.from, c.to);
        e.Key(Qt::Key_Tab);
        TextPos start, end;
        e.view.Editor().GetOrderedSelection(start, end);
        EXPECT_EQ(start, c.start) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
        EXPECT_EQ(e.view.Editor().GetCursorPos(), c.end) << c.name;
    }
}

// The movement keys that scroll or leave a selection: a page moves the
// text and the cursor by a screen less a line, Ctrl+Up and Ctrl+Down scroll
// without the cursor, a selection collapses to its side, and a column is
// kept across a tab (before it in its first half, behind it after).
TEST(EditView, PagesScrollsAndSelectionsMoveTheCursorAsTheKeysSay)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    text += "ab\tc\nabcdefgh\nabcdefgh";
    Editor e(text);
    widgets::TextEditor& ed = e.view.Editor();
    const int page = ed.ScreenLines() - 1;
    ASSERT_GT(page, 2);
    e.Key(Qt::Key_Right);
    e.Key(Qt::Key_PageDown);
    EXPECT_EQ(ed.GetCursorPos(), (TextPos{1, page}));
    EXPECT_EQ(ed.TopLine(), page);
    e.Key(Qt::Key_PageDown, Qt::ShiftModifier);
    TextPos s, end;
    ed.GetOrderedSelection(s, end);
    EXPECT_EQ(s, (TextPos{1, page}));
    EXPECT_EQ(end, (TextPos{1, 2 * page}));
    e.Key(Qt::Key_Left);
    EXPECT_EQ(ed.GetCursorPos(), (TextPos{1, page})) << "Left goes to the selection's start";
    e.Key(Qt::Key_PageUp);
    EXPECT_EQ(ed.GetCursorPos(), (TextPos{1, 0}));
    EXPECT_EQ(ed.TopLine(), 0);

    e.Key(Qt::Key_Down, Qt::ControlModifier);
    e.Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(ed.TopLine(), 2);
    EXPECT_EQ(ed.GetCursorPos(), (TextPos{1, 0})) << "Ctrl+Down scrolls only";
    e.Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(ed.TopLine(), 1);

    e.Key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    ed.GetOrderedSelection(s, end);
    EXPECT_EQ(end, (TextPos{8, 202}));
    e.Key(Qt::Key_Down);
    EXPECT_EQ(ed.GetCursorPos(), (TextPos{8, 202})) << "Down from the selection's end, on the last line";
    e.Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(ed.GetCursorPos(), (TextPos{0, 0}));

    // "ab\tc": the tab spans columns 2 to 4.
    const struct {
        int column;
        TextPos up;
    } across[] = {{2, {2, 200}}, {3, {3, 200}}, {5, {4, 200}}};
    for (const auto& c : across) {
        ed.PlaceCursor(TextPos{c.column, 201});
        e.Key(Qt::Key_Up);
        EXPECT_EQ(ed.GetCursorPos(), c.up) << "column " << c.column;
    }
}

TEST(EditView, TabAndShiftTabWorkOnWholeLinesOfASelection)
{
    Editor e("l0\nl1\nline2\nline3\nline4\nl5");
    e.Select(TextPos{3, 2}, TextPos{0, 4}); // line 4 from its start: left out
    e.Key(Qt::Key_Tab);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"l0", "l1", "\tline2", "\tline3", "line4", "l5"}));
    e.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"l0", "l1", "line2", "line3", "line4", "l5"}));
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.Lines()[2], "\tline2") << "one undo step takes the whole unindent back";
    EXPECT_EQ(e.Lines()[3], "\tline3");
}

TEST(EditView, ReplaceAllStaysInTheSelectionAndSaysSoOnce)
{
    Editor e("ab 0\nab 1\nab ab 2\nab 3\nab 4\nab 5");
    e.Select(TextPos{0, 2}, TextPos{4, 4});
    Editor::WhenModal([](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("ReplaceDialog"));
        QLineEdit* what = Editor::Child<QLineEdit>(d, "findWhat");
        what->setText(QStringLiteral("ab"));
        Editor::Child<QLineEdit>(d, "replaceWith")->setText(QStringLiteral("xyz"));
        QTest::mouseClick(Editor::Child<QPushButton>(d, "replaceAll"), Qt::LeftButton);
        QTest::mouseClick(Editor::Child<QPushButton>(d, "cancel"), Qt::LeftButton);
    });
    e.Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"ab 0", "ab 1", "xyz xyz 2", "xyz 3", "xyz 4", "ab 5"}));
    EXPECT_EQ(e.host.boxes, std::vector<std::string>{"Cannot find string\"ab\""});
    TextPos s, end;
    e.view.Editor().GetOrderedSelection(s, end);
    EXPECT_EQ(s, (TextPos{0, 2}));
    EXPECT_EQ(end, (TextPos{5, 4})) << "the block again, with its last line's replacement";
    EXPECT_EQ(e.host.profile["STAPLEdit\\Replace/ReplaceWith"], "xyz");

    // One Undo takes the whole Replace All back, one Redo makes it again.
    const std::vector<std::string> replaced = e.Lines();
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"ab 0", "ab 1", "ab ab 2", "ab 3", "ab 4", "ab 5"}));
    EXPECT_FALSE(e.buffer.IsModified());
    EXPECT_FALSE(e.buffer.CanUndo());
    e.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), replaced);
}

// A replacement that holds the text it replaces is not replaced again, as
// each search starts after the replacement; a Replace search never wraps;
// a Find on a selection over lines keeps the text to find it had.
TEST(EditView, ReplaceAllGoesOnAfterEachReplacementAndNeverWraps)
{
    Editor e("ab ab\nzz");
    e.view.Editor().SetCursorPos(TextPos{0, 0});
    Editor::WhenModal([](QDialog& d) {
        EXPECT_FALSE(Editor::Child<QRadioButton>(d, "selection")->isEnabled()) << "no selection: the whole file";
        Editor::Child<QLineEdit>(d, "findWhat")->setText(QStringLiteral("ab"));
        Editor::Child<QLineEdit>(d, "replaceWith")->setText(QStringLiteral("xaby"));
        QTest::mouseClick(Editor::Child<QPushButton>(d, "replaceAll"), Qt::LeftButton);
        QTest::mouseClick(Editor::Child<QPushButton>(d, "cancel"), Qt::LeftButton);
    });
    e.Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"xaby xaby", "zz"}));
    EXPECT_EQ(e.host.boxes, std::vector<std::string>{"Cannot find string\"ab\""});

    e.host.boxes.clear();
    e.view.Editor().SetCursorPos(TextPos{0, 1});
    Editor::WhenModal([](QDialog& d) {
        Editor::Child<QLineEdit>(d, "findWhat")->setText(QStringLiteral("xaby"));
        QTest::mouseClick(Editor::Child<QPushButton>(d, "ok"), Qt::LeftButton);
        QTest::mouseClick(Editor::Child<QPushButton>(d, "cancel"), Qt::LeftButton);
    });
    e.Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(e.host.boxes, std::vector<std::string>{"Cannot find string\"xaby\""}) << "the match above is not wrapped to";
    EXPECT_FALSE(e.view.Editor().HasSelection());

    e.host.profile["STAPLEdit\\Find/FindWhat"] = "zz";
    e.Select(TextPos{2, 0}, TextPos{1, 1});
    Editor::WhenModal([](QDialog& d) {
        EXPECT_EQ(Editor::Child<QLineEdit>(d, "findWhat")->text(), QStringLiteral("zz"));
        QTest::mouseClick(Editor::Child<QPushButton>(d, "cancel"), Qt::LeftButton);
    });
    e.Key(Qt::Key_F, Qt::ControlModifier);
}

TEST(EditView, EachReplaceIsOneUndoStepAfterTheTypingBeforeIt)
{
    Editor e("ab ab");
    e.Key(Qt::Key_End);
    QTest::keyClicks(&e.view, QStringLiteral(" x"));
    e.view.Editor().SetCursorPos(TextPos{0, 0});
    Editor::WhenModal([](QDialog& d) {
        Editor::Child<QLineEdit>(d, "findWhat")->setText(QStringLiteral("ab"));
        Editor::Child<QLineEdit>(d, "replaceWith")->setText(QStringLiteral("c"));
        QPushButton* replace = Editor::Child<QPushButton>(d, "replace");
        QTest::mouseClick(replace, Qt::LeftButton); // finds the first
        QTest::mouseClick(replace, Qt::LeftButton); // replaces it, finds the second
        QTest::mouseClick(replace, Qt::LeftButton); // replaces that
        QTest::mouseClick(Editor::Child<QPushButton>(d, "cancel"), Qt::LeftButton);
    });
    e.Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), std::vector<std::string>{"c c x"});
    EXPECT_EQ(e.view.Editor().UndoMenuText(), "&Undo Replace\tCtrl+Z");
    EXPECT_EQ(e.view.Editor().RedoMenuText(), "&Redo\tCtrl+Y");
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.view.Editor().RedoMenuText(), "&Redo Replace\tCtrl+Y");
    EXPECT_EQ(e.Lines(), std::vector<std::string>{"c ab x"});
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), std::vector<std::string>{"ab ab x"});
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), std::vector<std::string>{"ab ab"}) << "the typing is a step of its own";
}

TEST(EditView, FindStartsFromTheSelectionAndFThreeGoesOn)
{
    Editor e("IRSCAN IR;\nDRIR IR\nnone");
    e.Select(TextPos{7, 0}, TextPos{9, 0}); // "IR"
    Editor::WhenModal([](QDialog& d) {
        EXPECT_EQ(Editor::Child<QLineEdit>(d, "findWhat")->text(), QStringLiteral("IR"));
        QTest::mouseClick(Editor::Child<QCheckBox>(d, "wholeWord"), Qt::LeftButton);
        QTest::mouseClick(Editor::Child<QPushButton>(d, "ok"), Qt::LeftButton);
    });
    e.Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(e.view.Editor().SelectedText(), "IR");
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{7, 1})) << "the whole word after the start";
    e.Key(Qt::Key_F3);
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{9, 0})) << "wrapped to the top";
    EXPECT_EQ(e.host.profile["STAPLEdit\\Find/WholeWord"], "1");
    e.view.Editor().SetLastSearch("absent", 0);
    e.Key(Qt::Key_F3);
    EXPECT_EQ(e.host.LastBox(), "Cannot find string\"absent\"");
}

// A failed Find says so, stays open and starts again from the top; Up
// then searches backwards and wraps round to the end.
TEST(EditView, FindUpWrapsAndAFailureKeepsTheDialogOpen)
{
    Editor e("DR one\nIR two\nIR three");
    e.view.Editor().SetCursorPos(TextPos{0, 1});
    Editor::WhenModal([](QDialog& d) {
        QLineEdit* what = Editor::Child<QLineEdit>(d, "findWhat");
        QPushButton* next = Editor::Child<QPushButton>(d, "ok");
        what->setText(QStringLiteral("absent"));
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        what->setText(QStringLiteral("IR"));
        QTest::mouseClick(Editor::Child<QRadioButton>(d, "up"), Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
    });
    e.Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(e.host.boxes, std::vector<std::string>{"Cannot find string\"absent\""});
    EXPECT_EQ(e.view.Editor().SelectedText(), "IR");
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{2, 2})) << "from the top, where nothing lies above: round to the last line";
}

// With nothing to find, Find Next is off but Replace and Replace All still
// answer, each with its message, and the text stays as it was.
TEST(EditView, ReplaceWithNothingToFindSaysSoAndChangesNothing)
{
    Editor e("ab ab");
    Editor::WhenModal([](QDialog& d) {
        Editor::Child<QLineEdit>(d, "findWhat")->clear();
        Editor::Child<QLineEdit>(d, "replaceWith")->setText(QStringLiteral("x"));
        EXPECT_FALSE(Editor::Child<QPushButton>(d, "ok")->isEnabled());
        // Without a selection the scope is the whole file alone.
        EXPECT_FALSE(Editor::Child<QRadioButton>(d, "selection")->isEnabled());
        EXPECT_TRUE(Editor::Child<QRadioButton>(d, "wholeFile")->isChecked());
        QPushButton* replace = Editor::Child<QPushButton>(d, "replace");
        QPushButton* all = Editor::Child<QPushButton>(d, "replaceAll");
        EXPECT_TRUE(replace->isEnabled());
        EXPECT_TRUE(all->isEnabled());
        QTest::mouseClick(replace, Qt::LeftButton);
        QTest::mouseClick(all, Qt::LeftButton);
        QTest::mouseClick(Editor::Child<QPushButton>(d, "cancel"), Qt::LeftButton);
    });
    e.Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), std::vector<std::string>{"ab ab"});
    EXPECT_EQ(e.host.boxes, std::vector<std::string>(2, "Cannot find string\"\""));
    EXPECT_FALSE(e.buffer.IsModified());
}

TEST(EditView, GoToALineThatIsNotThereSaysSoAndStays)
{
    Editor e("a\nb\nc\nd");
    Editor::WhenModal([](QDialog& d) {
        QLineEdit* line = Editor::Child<QLineEdit>(d, "line");
        QPushButton* ok = Editor::Child<QPushButton>(d, "ok");
        EXPECT_FALSE(ok->isEnabled()) << "nothing typed yet";
        QTest::keyClicks(line, QStringLiteral("0"));
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        line->clear();
        QTest::keyClicks(line, QStringLiteral("3"));
        QTest::keyClick(line, Qt::Key_Return);
    });
    e.view.OnCommand(widgets::textcmd::kGoTo); // Ctrl+G is the frame's key
    EXPECT_EQ(e.host.boxes, std::vector<std::string>{"Cannot find line0"});
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{0, 2}));
}

TEST(EditView, CtrlTwoSetsTheBookmarkAltTwoReturnsTo)
{
    Editor e("0\n1\n2\n3\n4\n5\n6");
    for (int i = 0; i < 5; ++i)
        e.Key(Qt::Key_Down);
    e.Key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(e.buffer.GetLineFlags(5), 0x4u) << "bookmark 2";
    e.Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(e.view.Editor().GetCursorPos().line, 0);
    e.Key(Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{0, 5}));
    e.Key(Qt::Key_8, Qt::ControlModifier); // bookmark 8 on the same line
    EXPECT_EQ(e.buffer.GetLineFlags(5), 0x104u);
    e.view.OnCommand(widgets::textcmd::kClearBookmarks);
    EXPECT_EQ(e.buffer.GetLineFlags(5), 0u) << "every bookmark gone";
    EXPECT_FALSE(e.buffer.IsModified());
}

// Before any search in the view, Find starts from what the profile kept;
// closing it by Cancel still makes its text the one F3 looks for.
TEST(EditView, FindStartsFromTheProfileAndCancelKeepsItsText)
{
    Editor e("xx\nAbc abc");
    e.host.profile["STAPLEdit\\Find/MatchCase"] = "1";
    e.host.profile["STAPLEdit\\Find/FindWhat"] = "abc";
    EXPECT_FALSE(e.view.IsCommandEnabled(widgets::textcmd::kFindNext));
    Editor::WhenModal([](QDialog& d) {
        EXPECT_EQ(Editor::Child<QLineEdit>(d, "findWhat")->text(), QStringLiteral("abc"));
        EXPECT_TRUE(Editor::Child<QCheckBox>(d, "matchCase")->isChecked());
        EXPECT_FALSE(Editor::Child<QCheckBox>(d, "wholeWord")->isChecked());
        EXPECT_TRUE(Editor::Child<QRadioButton>(d, "down")->isChecked());
        d.reject();
    });
    e.Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(e.view.IsCommandEnabled(widgets::textcmd::kFindNext));
    e.Key(Qt::Key_F3);
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{7, 1})) << "match case passes over Abc";
}

TEST(EditView, ABookmarkMovesToItsNewLineAndFindPreviousLooksRightFirst)
{
    Editor e("x1\nab ab\nx3\nx4\nx5\nx6\nx7\nx8\nx9\nx10\nx11\nx12\nx13");
    e.Key(Qt::Key_3, Qt::ControlModifier);
    e.Key(Qt::Key_Down);
    e.Key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(e.buffer.GetLineFlags(0), 0u) << "bookmark 3 left its old line";
    EXPECT_EQ(e.buffer.GetLineFlags(1), 0x8u);

    EXPECT_FALSE(e.view.IsCommandEnabled(widgets::textcmd::kFindNext)) << "no search made in this view yet";
    e.view.Editor().SetLastSearch("ab", 0);
    e.view.Editor().SetCursorPos(TextPos{1, 1}); // inside the first "ab"
    e.Key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(e.view.Editor().SelectedText(), "ab");
    TextPos s, end;
    e.view.Editor().GetOrderedSelection(s, end);
    EXPECT_EQ(s, (TextPos{3, 1})) << "the later match on the cursor's line comes first";

    EXPECT_TRUE(e.view.Editor().GoToLine("12abc"));
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{0, 11}));
    EXPECT_FALSE(e.view.Editor().GoToLine("14"));
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{0, 11}));
}

// The view tells of each selection it shows, and of Copy's having
// something to take only when that turns.
TEST(EditView, SelectionSignalsFollowTheKeys)
{
    Editor e("abc\ndef");
    std::vector<std::string> told;
    QObject::connect(&e.view, &widgets::CTextView::selectionChanged, [&](bool on) { told.push_back(on ? "sel" : "none"); });
    QObject::connect(&e.view, &widgets::CTextView::copyAvailable, [&](bool on) { told.push_back(on ? "copy" : "nocopy"); });
    e.Key(Qt::Key_Right);
    EXPECT_TRUE(told.empty()) << "a move without a selection tells nothing";
    e.Key(Qt::Key_Right, Qt::ShiftModifier);
    e.Key(Qt::Key_Down, Qt::ShiftModifier);
    e.Key(Qt::Key_Left);
    EXPECT_EQ(told, (std::vector<std::string>{"sel", "copy", "sel", "none", "nocopy"}));
}

TEST(EditView, TheMouseSelectsLinesFromTheMarginWordsByDoubleClickAndRightClickMovesTheCursor)
{
    Editor e("first line\nsecond word here\nthird");
    QWidget* area = e.view.viewport();
    const int middle = e.view.LineHeight() / 2;
    const QPoint margin(e.view.MarginWidth() / 2, e.view.PositionToPoint(TextPos{0, 1}).y() + middle);
    QTest::mouseClick(area, Qt::LeftButton, {}, margin);
    EXPECT_EQ(e.view.Editor().SelectedText(), "second word here\r\n") << "the margin takes the whole line";
    QTest::mouseClick(area, Qt::LeftButton, Qt::ControlModifier, margin);
    EXPECT_EQ(e.view.Editor().SelectedText(), "first line\r\nsecond word here\r\nthird") << "Ctrl: all the text";

    const QPoint word = e.view.PositionToPoint(TextPos{8, 1}) + QPoint(1, middle);
    QTest::mouseDClick(area, Qt::LeftButton, {}, word);
    QTest::mouseRelease(area, Qt::LeftButton, {}, word);
    EXPECT_EQ(e.view.Editor().SelectedText(), "word");

    // Inside the selection a right-click keeps it; outside it moves the cursor.
    QTest::mouseClick(area, Qt::RightButton, {}, word);
    EXPECT_EQ(e.view.Editor().SelectedText(), "word");
    const QPoint third = e.view.PositionToPoint(TextPos{2, 2}) + QPoint(1, middle);
    QTest::mouseClick(area, Qt::RightButton, {}, third);
    EXPECT_EQ(e.view.Editor().SelectedText(), "");
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{2, 2}));

    e.view.ShowMargin(false);
    EXPECT_EQ(e.view.MarginWidth(), 1);
    EXPECT_EQ(e.view.PositionToPoint(TextPos{0, 0}).x(), 1) << "the text starts one pixel from the edge";
}

// Ctrl with a click widens to whole words, in the margin to the whole
// text; Shift extends from where the selection was anchored.
TEST(EditView, CtrlAndShiftClicksWidenAndExtendTheSelection)
{
    Editor e("first line\nsecond word here\nthird");
    QWidget* area = e.view.viewport();
    const int middle = e.view.LineHeight() / 2;
    const auto at = [&](TextPos p) { return e.view.PositionToPoint(p) + QPoint(1, middle); };
    QTest::mouseClick(area, Qt::LeftButton, Qt::ControlModifier, at(TextPos{9, 1}));
    EXPECT_EQ(e.view.Editor().SelectedText(), "word");
    QTest::mouseClick(area, Qt::LeftButton, {}, at(TextPos{2, 0}));
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, at(TextPos{3, 2}));
    EXPECT_EQ(e.view.Editor().SelectedText(), "rst line\r\nsecond word here\r\nthi");
    const QPoint margin(e.view.MarginWidth() / 2, at(TextPos{0, 1}).y());
    QTest::mouseClick(area, Qt::LeftButton, Qt::ControlModifier, margin);
    EXPECT_EQ(e.view.Editor().SelectedText(), "first line\r\nsecond word here\r\nthird");
}

// After a double click, or from a Ctrl+click, the selection drawn on grows
// by whole words.
TEST(EditView, ADragAfterADoubleClickOrACtrlClickTakesWholeWords)
{
    Editor e("first line\nsecond word here\nthird");
    QWidget* area = e.view.viewport();
    const int middle = e.view.LineHeight() / 2;
    const auto at = [&](int ch, int line) { return e.view.PositionToPoint(TextPos{ch, line}) + QPoint(1, middle); };
    const auto drag = [&](QPoint to) {
        QMouseEvent move(QEvent::MouseMove, to, area->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    };
    QTest::mouseDClick(area, Qt::LeftButton, {}, at(8, 1));
    EXPECT_EQ(e.view.Editor().SelectedText(), "word");
    drag(at(13, 1));
    EXPECT_EQ(e.view.Editor().SelectedText(), "word here");
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{16, 1})) << "at the word's end";

    QTest::mousePress(area, Qt::LeftButton, Qt::ControlModifier, at(2, 0));
    EXPECT_EQ(e.view.Editor().SelectedText(), "first");
    drag(at(2, 1));
    EXPECT_EQ(e.view.Editor().SelectedText(), "first line\r\nsecond");
}

TEST(EditView, BreakpointsToggleAndAreVisited)
{
    Editor e("a\nb\nc\nd\ne");
    e.Key(Qt::Key_F2, Qt::ControlModifier);
    e.Key(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(e.buffer.GetLineFlags(0), 0u) << "toggled twice: none";
    EXPECT_FALSE(e.view.IsCommandEnabled(widgets::textcmd::kNextBreakpoint));
    EXPECT_FALSE(e.view.IsCommandEnabled(widgets::textcmd::kClearBreakpoints));
    e.Key(Qt::Key_Down);
    e.Key(Qt::Key_F2, Qt::ControlModifier);
    for (int i = 0; i < 2; ++i)
        e.Key(Qt::Key_Down);
    e.Key(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_TRUE(e.view.IsCommandEnabled(widgets::textcmd::kNextBreakpoint));
    e.Key(Qt::Key_F2);
    EXPECT_EQ(e.view.Editor().GetCursorPos().line, 1) << "wraps to the first";
    e.Key(Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(e.view.Editor().GetCursorPos().line, 3);
    e.Key(Qt::Key_F2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(e.view.IsCommandEnabled(widgets::textcmd::kNextBreakpoint));
}

TEST(EditView, TheClipboardHoldsLineFeedsAndGivesLinesBack)
{
    Editor e("one\ntwo");
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    EXPECT_FALSE(e.view.IsCommandEnabled(widgets::textcmd::kCopy));
    e.Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept")) << "nothing selected, nothing copied";
    e.Key(Qt::Key_A, Qt::ControlModifier);
    e.Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
    QApplication::clipboard()->setText(QStringLiteral("x\ny"));
    e.Key(Qt::Key_End, Qt::ControlModifier);
    e.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"one", "twox", "y"}));
}

TEST(EditView, InsertTogglesOverwriteWhereTypingReplacesAndEnterMovesDown)
{
    Editor e("abcd\nefgh");
    e.Key(Qt::Key_Insert);
    EXPECT_TRUE(e.view.Editor().CommandChecked(widgets::textcmd::kOverwrite));
    QTest::keyClicks(&e.view, QStringLiteral("XY"));
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"XYcd", "efgh"}));
    e.Key(Qt::Key_Return); // not on the last line: only down to the next line's start
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"XYcd", "efgh"}));
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{0, 1}));
    e.Key(Qt::Key_End);
    QTest::keyClicks(&e.view, QStringLiteral("i")); // past the line's end it appends
    e.Key(Qt::Key_Return);                          // on the last line it breaks the line
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"XYcd", "efghi", ""}));
    e.Key(Qt::Key_Insert);
    EXPECT_FALSE(e.view.Editor().CommandChecked(widgets::textcmd::kOverwrite));
    e.Key(Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(&e.view, QStringLiteral("Z"));
    EXPECT_EQ(e.Lines()[0], "ZXYcd");
}

TEST(EditView, KeysAtTheTextsEdgesAndAPasteTypedOnUndoAsTheyShould)
{
    Editor e("ab\ncd");
    e.Key(Qt::Key_Backspace); // start of the first line
    e.Key(Qt::Key_End, Qt::ControlModifier);
    e.Key(Qt::Key_Delete); // end of the last line
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_FALSE(e.buffer.CanUndo());

    // A letter typed after a paste joins the paste's undo step.
    QApplication::clipboard()->setText(QStringLiteral("PQ"));
    e.Key(Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(&e.view, QStringLiteral("r"));
    EXPECT_EQ(e.Lines()[1], "cdPQr");
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.Lines()[1], "cd");

    // Shift+Tab over whole lines takes at most a tab's width of blanks.
    Editor u("      x\n \ty\nz");
    u.Select(TextPos{0, 0}, TextPos{1, 2});
    u.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(u.Lines(), (std::vector<std::string>{"  x", "y", "z"}));
}

// Delete and Backspace over a selection take it away as one Delete, which
// the Undo menu names; Undo gives the text back.
TEST(EditView, DeleteAndBackspaceOverASelectionUndoAsDelete)
{
    for (const int key : {int(Qt::Key_Delete), int(Qt::Key_Backspace)}) {
        Editor e("abcd\nef");
        e.Select(TextPos{1, 0}, TextPos{1, 1});
        e.Key(key);
        EXPECT_EQ(e.Lines(), std::vector<std::string>{"af"}) << key;
        EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{1, 0})) << key;
        EXPECT_EQ(e.view.Editor().UndoMenuText(), "&Undo Delete\tCtrl+Z") << key;
        e.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(e.Lines(), (std::vector<std::string>{"abcd", "ef"})) << key;
    }
}

// On one line Tab in overwrite mode and Shift+Tab move the cursor from tab
// stop to tab stop and change nothing; the other keys of Cut, Paste and Undo
// do what theirs do, and the menu tells what Redo would do.
TEST(EditView, TabAndShiftTabOnOneLineMoveAndTheOtherEditKeysWork)
{
    Editor e("ab\tcdefgh\n  \tx\nlast");
    e.Key(Qt::Key_Insert);
    e.Key(Qt::Key_Tab);
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{3, 0})) << "just after the tab met";
    e.Key(Qt::Key_Tab);
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{7, 0})) << "four columns on";
    e.Key(Qt::Key_Insert);
    e.Key(Qt::Key_Backtab, Qt::ShiftModifier); // column 8: one stop lower
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{3, 0}));
    e.Key(Qt::Key_Left);
    e.Key(Qt::Key_Backtab, Qt::ShiftModifier); // column 2: down to the stop at 0
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{0, 0}));
    e.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{0, 0}));
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"ab\tcdefgh", "  \tx", "last"}));
    EXPECT_FALSE(e.buffer.CanUndo());

    e.Select(TextPos{3, 0}, TextPos{5, 0});
    e.Key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("cd"));
    EXPECT_EQ(e.Lines()[0], "ab\tefgh");
    e.Key(Qt::Key_End);
    e.Key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(e.Lines()[0], "ab\tefghcd");
    e.Key(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(e.Lines()[0], "ab\tefgh");
    EXPECT_EQ(e.view.Editor().RedoMenuText(), "&Redo Paste\tCtrl+Y");
    e.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e.view.Editor().RedoMenuText(), "&Redo\tCtrl+Y");

    // Two blanks and a tab are one tab stop of indent.
    e.Select(TextPos{0, 1}, TextPos{1, 2});
    e.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"ab\tefghcd", "x", "last"}));

    // A key typed while the mouse button is down goes nowhere.
    const QPoint at = e.view.PositionToPoint(TextPos{0, 2}) + QPoint(1, e.view.LineHeight() / 2);
    QTest::mousePress(e.view.viewport(), Qt::LeftButton, {}, at);
    QTest::keyClicks(&e.view, QStringLiteral("q"));
    QTest::mouseRelease(e.view.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(e.Lines()[2], "last");
    QTest::keyClicks(&e.view, QStringLiteral("q"));
    EXPECT_EQ(e.Lines()[2], "qlast");
}

TEST(EditView, AReadOnlyBufferTakesNoKeys)
{
    Editor e("text");
    e.buffer.SetReadOnly(true);
    QTest::keyClicks(&e.view, QStringLiteral("abc"));
    e.Key(Qt::Key_Delete);
    e.Key(Qt::Key_Return);
    EXPECT_EQ(e.Lines(), std::vector<std::string>{"text"});
}

TEST(EditView, PrintsPagesWithTheirFootersAndWrapsLongLines)
{
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no pdftotext";
    std::string text = "FIRSTWORD";
    for (int i = 0; i < 60; ++i)
        text += " word" + std::to_string(i);
    text += " LASTWORD\n";
    for (int i = 0; i < 150; ++i)
        text += "line " + std::to_string(i) + "\n";
    Editor e(text);
    bkit::PrivateTempDir dir("editprint");
    const std::string pdf = dir.Path() + "/out.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    e.view.Print(printer);
    ASSERT_GE(e.view.PrintedPageCount(), 2);
    const std::string printed = widgetstest::PdfText(pdf);
    EXPECT_NE(printed.find("Page 1/" + std::to_string(e.view.PrintedPageCount())), std::string::npos) << printed;
    EXPECT_NE(printed.find("Page 2/"), std::string::npos);
    // The long line is wrapped: its first and last words stand on different lines.
    const std::size_t first = printed.find("FIRSTWORD"), last = printed.find("LASTWORD");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(last, std::string::npos);
    EXPECT_NE(printed.substr(first, last - first).find('\n'), std::string::npos);
    EXPECT_NE(printed.find("line 149"), std::string::npos);
}

// One empty line prints one page with its footer; the profile's margins
// shape the pages, and Page Setup stores them only when left with OK.
// Page Setup offers the margins alone, from the profile, and keeps them
// only on OK.
TEST(EditView, PageSetupGreysThePaperAndKeepsTheMarginsOnlyOnOk)
{
    widgets::RecordingHost host;
    host.profile["Edit\\PageSetup/LeftMargin"] = "2500";
    bool greyed = false, marginShown = false;
    const auto next = [&](bool accept) {
        QTimer::singleShot(0, [&, accept] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto combos = dialog->findChildren<QComboBox*>(QStringLiteral("pageSizeCombo"));
            combos += dialog->findChildren<QComboBox*>(QStringLiteral("paperSource"));
            const auto radios = dialog->findChildren<QRadioButton*>();
            greyed = !combos.isEmpty() && !radios.isEmpty();
            for (QComboBox* c : combos)
                greyed = greyed && !c->isEnabled();
            for (QRadioButton* r : radios)
                greyed = greyed && !r->isEnabled();
            for (QDoubleSpinBox* margin : dialog->findChildren<QDoubleSpinBox*>(QStringLiteral("leftMargin")))
                marginShown = std::abs(margin->value() - 25.0) < 0.01;
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
    };
    next(false);
    widgets::CTextView::PageSetupDialog(host, "Edit", nullptr);
    EXPECT_TRUE(greyed) << "paper size and orientation are greyed";
    EXPECT_TRUE(marginShown) << "the left margin of the profile, 25 mm";
    EXPECT_EQ(host.profile.count("Edit\\PageSetup/TopMargin"), 0u) << "Cancel writes nothing";
    next(true);
    widgets::CTextView::PageSetupDialog(host, "Edit", nullptr);
    EXPECT_EQ(host.profile["Edit\\PageSetup/LeftMargin"], "2500");
    EXPECT_EQ(host.profile["Edit\\PageSetup/TopMargin"], "1000");
}

TEST(EditView, MarginsComeFromThePageSetupAndAnEmptyTextIsOnePage)
{
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no pdftotext";
    bkit::PrivateTempDir dir("editmargins");
    const auto print = [&](Editor& e, const char* name) {
        const std::string pdf = dir.Path() + "/" + name;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        e.view.Print(printer);
        return widgetstest::PdfText(pdf);
    };
    {
        Editor e("");
        EXPECT_NE(print(e, "empty.pdf").find("Page 1/1"), std::string::npos);
        EXPECT_EQ(e.view.PrintedPageCount(), 1);
    }
    {
        // The left margin is in hundredths of millimetres: 30 mm in place
        // of 10 mm moves the text 20 mm (56.7 points) right.
        Editor e("MARGINWORD");
        const auto left = [&](const char* name) {
            print(e, name);
            std::string html;
            const std::string command = "pdftotext -bbox '" + dir.Path() + "/" + name + "' - 2>/dev/null";
            if (std::FILE* f = ::popen(command.c_str(), "r")) {
                char chunk[4096];
                for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
                    html.append(chunk, n);
                ::pclose(f);
            }
            const std::size_t word = html.find(">MARGINWORD<");
            const std::size_t at = html.rfind("xMin=\"", word);
            return word == std::string::npos || at == std::string::npos ? -1.0 : std::atof(html.c_str() + at + 6);
        };
        const double near = left("near.pdf");
        e.host.profile["STAPLEdit\\PageSetup/LeftMargin"] = "3000";
        const double far = left("far.pdf");
        ASSERT_GT(near, 0);
        EXPECT_NEAR(far - near, 20 * 72 / 25.4, 1.5);
    }
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "line " + std::to_string(i) + "\n";
    Editor e(text);
    print(e, "default.pdf");
    const int pages = e.view.PrintedPageCount();
    e.host.profile["STAPLEdit\\PageSetup/TopMargin"] = "8000";
    e.host.profile["STAPLEdit\\PageSetup/BottomMargin"] = "8000";
    EXPECT_NE(print(e, "wide.pdf").find("line 149"), std::string::npos);
    EXPECT_GT(e.view.PrintedPageCount(), pages) << "80 mm at top and bottom leave room for fewer lines a page";

    const auto before = e.host.profile;
    Editor::WhenModal([](QDialog& d) { d.reject(); });
    e.view.OnCommand(57605);
    EXPECT_EQ(e.host.profile, before) << "Cancel stores nothing";
    Editor::WhenModal([](QDialog& d) { d.accept(); });
    e.view.OnCommand(57605);
    EXPECT_EQ(e.host.profile["STAPLEdit\\PageSetup/TopMargin"], "8000");
    EXPECT_EQ(e.host.profile["STAPLEdit\\PageSetup/LeftMargin"], "1000") << "the default taken and kept";
}

// A view over a coloured text, shown with the focus.
struct ColouredEditor {
    explicit ColouredEditor(std::string text, bool focus = true)
    {
        buffer.LoadFromText(std::move(text));
        view.BindBuffer(&buffer);
        view.resize(640, 200);
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
        if (focus) {
            view.activateWindow();
            view.setFocus();
        }
        QApplication::processEvents();
    }
    QImage Picture() { return view.viewport()->grab().toImage(); }

    testsupport::ClassDialect dialect;
    widgets::CTextBuffer buffer{&dialect};
    widgets::RecordingHost host;
    widgets::CEditView view{host, "STAPLEdit"};
};

std::string MegabyteLine()
{
    std::string line;
    while (line.size() < (1u << 20))
        line += line.size() % 4096 == 0 ? "\t7 " : "ab12 A5 ";
    return line;
}

TEST(EditView, AMegabyteLineIsColouredOnceAndPaintedOnlyWhereItShows)
{
    ColouredEditor e(MegabyteLine());
    widgets::TextEditor& editor = e.view.Editor();
    const int columns = editor.ScreenColumns() + 2;
    // Shown, typed into in the middle, and shown again.
    e.view.viewport()->repaint();
    EXPECT_EQ(editor.ColouringRuns(), 1);
    EXPECT_LE(e.view.Tally().charsLaidOut, 2 * columns * e.view.Tally().paints);
    editor.PlaceCursor(TextPos{500001, 0});
    const std::string around = std::string(e.buffer.Line(0).substr(500000, 2));
    QTest::keyClick(&e.view, Qt::Key_X);
    QApplication::processEvents();
    e.view.viewport()->repaint();
    EXPECT_EQ(e.buffer.Line(0).substr(500000, 3), around.substr(0, 1) + "x" + around.substr(1));
    EXPECT_EQ(editor.ColouringRuns(), 2) << "the edited line coloured once more";
    EXPECT_LE(e.view.Tally().charsLaidOut, 2 * columns * e.view.Tally().paints)
        << "no characters laid out beyond the screen";

    // The caret's own blink repaints the caret's cell and colours nothing.
    const widgets::CTextView::PaintTally before = e.view.Tally();
    QTRY_VERIFY_WITH_TIMEOUT(e.view.Tally().paints > before.paints, 3000);
    const QPoint at = e.view.PositionToPoint(editor.GetCursorPos());
    EXPECT_EQ(e.view.Tally().lastRect, QRect(at.x(), at.y(), 2, e.view.LineHeight()));
    EXPECT_EQ(e.view.Tally().rows - before.rows, e.view.Tally().paints - before.paints) << "one row a blink";
    EXPECT_EQ(editor.ColouringRuns(), 2);
}

TEST(EditView, ALongLineScrolledAlongLooksAsItsShownTextWouldAtTheLineStart)
{
    // Far along the line, where a block starts at a tab stop, with a
    // selection across blocks.
    const std::string line = MegabyteLine();
    ColouredEditor along(line, false);
    int ch = 700000;
    const auto colour = [&](int at) { return testsupport::ClassDialect::ColourOf(line[static_cast<std::size_t>(at)]); };
    while (along.view.Editor().ColumnOfChar(0, ch) % 4 != 0 || colour(ch) == colour(ch - 1))
        ++ch;
    ColouredEditor start(line.substr(static_cast<std::size_t>(ch), 400), false);
    const int column = along.view.Editor().ColumnOfChar(0, ch);
    along.view.Editor().SetFirstColumn(column);
    for (ColouredEditor* e : {&along, &start}) {
        const int from = e == &along ? ch : 0;
        e->view.Editor().SetSelectionWithoutFocus(true);
        e->view.Editor().SetSelection(TextPos{from + 7, 0}, TextPos{from + 19, 0});
    }
    const QImage a = along.Picture(), b = start.Picture();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "the same pixels";
    EXPECT_FALSE(a == ColouredEditor(line.substr(static_cast<std::size_t>(ch) + 1, 400), false).Picture()) << "and not any text's";
}

// What a user sees of the marks and the selection: a breakpoint line teal
// with white text to the right edge and the yellow arrow in the margin; a
// selected line end, and a selected empty line, one black cell.
TEST(EditView, ABreakpointLineIsTealAndASelectedLineEndIsOneBlackCell)
{
    Editor e("abcde\n\nlast\nbreak here\n");
    e.buffer.SetLineMark(3, widgets::kBreakpointMark, true, false);
    e.view.Editor().SetSelectionWithoutFocus(true); // drawn whether the window has the focus or not
    e.Select(TextPos{2, 0}, TextPos{2, 2});
    e.view.viewport()->repaint();
    const QImage shot = e.view.viewport()->grab().toImage();
    const int w = e.view.CharWidth(), h = e.view.LineHeight(), margin = e.view.MarginWidth();
    const auto at = [&](int x, int line) { return shot.pixelColor(x, line * h + h / 2); };
    const QColor teal(0, 128, 128), black(0, 0, 0), base = at(margin + 8 * w, 0);
    EXPECT_NE(base, black);

    EXPECT_EQ(at(shot.width() - 3, 3), teal) << "the whole row";
    bool white = false; // the text's strokes, nothing like the teal ground
    for (int x = margin; x < margin + 10 * w && !white; ++x)
        for (int y = 3 * h; y < 4 * h && !white; ++y)
            white = shot.pixelColor(x, y).red() > 200;
    EXPECT_TRUE(white);
    const QColor arrow = at(margin / 2, 3);
    EXPECT_GT(arrow.red(), 200);
    EXPECT_GT(arrow.green(), 150);
    EXPECT_LT(arrow.blue(), 100) << "yellow";
    EXPECT_NE(at(margin / 2, 0), arrow) << "no mark, no picture";

    EXPECT_EQ(at(margin + 5 * w + w / 2, 0), black) << "the selected line end";
    EXPECT_EQ(at(margin + 6 * w + w / 2, 0), base) << "one cell only";
    EXPECT_EQ(at(margin + w / 2, 1), black) << "the selected empty line";
    EXPECT_EQ(at(margin + w + w / 2, 1), base);
    EXPECT_EQ(at(margin + 4 * w + w / 2, 2), base) << "the selection ends before the last line's end";
}

// The margin shows the picture of the first mark a line has: the breakpoint
// before any bookmark, bookmark 0 a disc of its own, bookmarks 10 and 11 none.
// A view with no text shows one empty line.
TEST(EditView, TheMarginShowsTheFirstMarksPictureAndAViewWithoutTextOneEmptyLine)
{
    Editor e("zero\none\nboth\nten\nplain");
    const std::uint32_t marks[] = {0x1, 0x2, widgets::kBreakpointMark | 0x20, 0x400, 0};
    for (int line = 0; line < 5; ++line)
        for (std::uint32_t bit = 1; bit; bit <<= 1)
            if (marks[line] & bit)
                e.buffer.SetLineMark(line, bit, true, false);
    ASSERT_EQ(e.buffer.GetLineFlags(2), marks[2]);
    e.view.viewport()->repaint();
    const QImage shot = e.view.viewport()->grab().toImage();
    const int h = e.view.LineHeight(), margin = e.view.MarginWidth();
    const auto cell = [&](int line) { return shot.copy(0, line * h, margin, h); };
    const auto cyan = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.red() < 80 && c.green() > 150 && c.blue() > 180)
                    return true;
        return false;
    };
    EXPECT_TRUE(cyan(cell(0))) << "bookmark 0";
    EXPECT_TRUE(cyan(cell(1)));
    EXPECT_NE(cell(0), cell(1)) << "each with its digit";
    EXPECT_FALSE(cyan(cell(2))) << "the breakpoint's arrow comes first";
    EXPECT_NE(cell(2), cell(4));
    EXPECT_EQ(cell(3), cell(4)) << "bookmark 10 has no picture";

    widgets::RecordingHost host;
    widgets::CTextView bare(host, "STAPLEdit");
    bare.resize(200, 100);
    EXPECT_EQ(bare.Editor().GetLineCount(), 1);
    EXPECT_EQ(bare.Editor().GetLineLength(0), 0);
    const QImage empty = bare.viewport()->grab().toImage();
    const QColor ground = empty.pixelColor(empty.width() - 2, 1);
    for (int x = bare.MarginWidth(); x < empty.width(); x += 3)
        for (int y = 0; y < empty.height(); y += 3)
            ASSERT_EQ(empty.pixelColor(x, y), ground) << x << "," << y << ": nothing is drawn";
}

// The pointer tells what a click does: the margin's arrow (whole lines),
// the plain arrow over selected text (a drag), the I-beam elsewhere.
TEST(EditView, ThePointerShowsWhatAClickThereDoes)
{
    Editor e("first line\nsecond line");
    e.Select(TextPos{0, 1}, TextPos{6, 1});
    QWidget* area = e.view.viewport();
    const int middle = e.view.LineHeight() / 2;
    QTest::mouseMove(area, QPoint(e.view.MarginWidth() / 2, middle));
    EXPECT_EQ(area->cursor().shape(), Qt::BitmapCursor);
    EXPECT_FALSE(area->cursor().pixmap().isNull());
    EXPECT_EQ(area->cursor().hotSpot(), QPoint(widgets::kMarginCursorHotX, widgets::kMarginCursorHotY));
    QTest::mouseMove(area, e.view.PositionToPoint(TextPos{2, 1}) + QPoint(1, middle));
    EXPECT_EQ(area->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(area, e.view.PositionToPoint(TextPos{2, 0}) + QPoint(1, middle));
    EXPECT_EQ(area->cursor().shape(), Qt::IBeamCursor);
}

// Text dropped from another program goes in at the pointer and is
// selected; a drag of the view's own selection dropped inside it moves
// nothing, and one dropped elsewhere is one undo step.
TEST(EditView, DroppedTextIsSelectedAndADragOntoItsOwnSelectionMovesNothing)
{
    Editor e("abc def\nxyz");
    QMimeData data;
    data.setText(QStringLiteral("NEW"));
    const QPoint point = e.view.PositionToPoint(TextPos{1, 1}) + QPoint(1, e.view.LineHeight() / 2);
    // Entered first, as a drag does: the drop goes to the widget that took it.
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view.viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"abc def", "xNEWyz"}));
    EXPECT_EQ(e.view.Editor().SelectedText(), "NEW");
    EXPECT_EQ(e.view.Editor().GetCursorPos(), (TextPos{4, 1}));

    widgets::TextEditor& editor = e.view.Editor();
    e.Select(TextPos{0, 0}, TextPos{3, 0});
    editor.BeginDrag();
    EXPECT_FALSE(editor.DropText(TextPos{1, 0}, "abc", true));
    editor.EndDrag(false);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"abc def", "xNEWyz"}));

    e.Select(TextPos{0, 0}, TextPos{3, 0});
    editor.BeginDrag();
    ASSERT_TRUE(editor.DropText(TextPos{7, 0}, "abc", true));
    editor.EndDrag(true);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{" defabc", "xNEWyz"}));
    EXPECT_EQ(editor.UndoMenuText(), "&Undo Drag And Drop\tCtrl+Z");
    editor.UndoStep();
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"abc def", "xNEWyz"}));

    // A copy (Ctrl held) leaves the dragged text where it was.
    e.Select(TextPos{0, 0}, TextPos{3, 0});
    editor.BeginDrag();
    ASSERT_TRUE(editor.DropText(TextPos{7, 0}, "abc", true));
    editor.EndDrag(false);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"abc defabc", "xNEWyz"}));
}

// Text dragged over the view: near its bottom edge the text scrolls a line
// at a time, Ctrl makes the drop a copy, and a read-only view takes none.
TEST(EditView, ADragNearTheEdgeScrollsAndCtrlCopies)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    Editor e(text);
    QMimeData data;
    data.setText(QStringLiteral("NEW"));
    const QPoint middle(e.view.MarginWidth() + 40, e.view.viewport()->height() / 2);
    const QPoint bottom(middle.x(), e.view.viewport()->height() - 2);
    QDragEnterEvent enter(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view.viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    for (int i = 0; i < 2; ++i) {
        QDragMoveEvent move(bottom, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(e.view.viewport(), &move);
        EXPECT_TRUE(move.isAccepted());
        EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    }
    EXPECT_EQ(e.view.Editor().TopLine(), 2);
    QDragMoveEvent still(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view.viewport(), &still);
    EXPECT_EQ(e.view.Editor().TopLine(), 2) << "away from the edges nothing scrolls";

    e.buffer.SetReadOnly(true);
    QDragMoveEvent refused(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view.viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// The bars as a user clicks them: a page keeps one line of the last in
// view, the far end leaves one free line below the text, and the thumb
// dragged to its end shows the last screenful, not one line alone.
TEST(EditView, TheScrollBarsPageByAScreenLessALineAndEndOnTheLastScreenful)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    text += std::string(300, 'x');
    Editor e(text);
    widgets::TextEditor& ed = e.view.Editor();
    const int lines = ed.GetLineCount(), screen = ed.ScreenLines(), columns = ed.ScreenColumns();
    ASSERT_GT(screen, 2);
    ASSERT_LT(screen, lines);
    QScrollBar* v = e.view.verticalScrollBar();
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(ed.TopLine(), screen - 1);
    v->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(ed.TopLine(), lines - screen + 1);
    v->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(ed.TopLine(), lines - screen + 1 - (screen - 1));
    v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(ed.TopLine(), lines - 2 * screen + 3);
    EXPECT_EQ(v->maximum(), lines - screen) << "the thumb's end is the last screenful";
    v->setValue(v->maximum());
    EXPECT_EQ(ed.TopLine(), lines - screen);
    v->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(ed.TopLine(), 0);

    QScrollBar* h = e.view.horizontalScrollBar();
    EXPECT_EQ(h->maximum(), 300 - columns);
    h->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(ed.FirstColumn(), 300 - columns + 1);
    EXPECT_EQ(ed.TopLine(), 0) << "the other bar keeps its place";
    h->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(ed.FirstColumn(), 300 - columns + 1 - (columns - 1));
}

// A click lands before the character it hits: on a tab's cells before the
// tab, on the letter after it before the letter.
TEST(EditView, AClickOnATabsCellsLandsBeforeTheTab)
{
    Editor e("\tab");
    const auto at = [&](int column) {
        return e.view.PointToPosition(QPoint(e.view.PositionToPoint(TextPos{0, 0}).x() +
                                                 column * (e.view.PositionToPoint(TextPos{2, 0}).x() -
                                                           e.view.PositionToPoint(TextPos{1, 0}).x()) + 1,
                                             1));
    };
    EXPECT_EQ(e.view.Editor().ColumnOfChar(0, 1), 4);
    EXPECT_EQ(e.view.Editor().ColumnOfChar(0, 2), 5);
    EXPECT_EQ(at(2), (TextPos{0, 0}));
    EXPECT_EQ(at(4), (TextPos{1, 0}));
    EXPECT_EQ(at(40), (TextPos{3, 0})) << "past the end: the line's end";
}

// A selection drawn with the mouse past the view's bottom scrolls the text
// by itself, three lines a step when the pointer is more than a line below,
// and the selection follows to the line under the pointer.
TEST(EditView, ASelectionDrawnBelowTheViewScrollsTheTextOnItsOwn)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    Editor e(text);
    QWidget* area = e.view.viewport();
    const QPoint start = e.view.PositionToPoint(TextPos{2, 1}) + QPoint(1, e.view.LineHeight() / 2);
    QTest::mousePress(area, Qt::LeftButton, {}, start);
    QCursor::setPos(area->mapToGlobal(QPoint(start.x(), area->height() + 3 * e.view.LineHeight())));
    if (QCursor::pos() != area->mapToGlobal(QPoint(start.x(), area->height() + 3 * e.view.LineHeight())))
        GTEST_SKIP() << "this platform does not move the pointer";
    QTRY_VERIFY_WITH_TIMEOUT(e.view.Editor().TopLine() > 0, 3000);
    EXPECT_EQ(e.view.Editor().TopLine() % 3, 0) << "three lines a step";
    TextPos s, end;
    e.view.Editor().GetOrderedSelection(s, end);
    EXPECT_EQ(s, (TextPos{2, 1}));
    EXPECT_EQ(end, e.view.Editor().GetCursorPos());
    EXPECT_GE(end.line, e.view.Editor().TopLine() + e.view.Editor().ScreenLines() - 1) << "the line at the bottom";
    QTest::mouseRelease(area, Qt::LeftButton, {}, start);
}

} // namespace
