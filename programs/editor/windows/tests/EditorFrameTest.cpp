// qorEditor's windows driven as a user would: keys and clicks on the main
// frame, its data-file panes, the comparison dialog and the hex editor.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QMenu>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/PrivateTempDir.h"
#include "base/tests/InUseKinds.h"
#include "base/tests/ReadOnlyFolder.h"
#include "base/tests/TextFiles.h"
#include "programs/editor/DataFileDialect.h"
#include "programs/editor/EditorCommands.h"
#include "programs/editor/EditorDoc.h"
#include "programs/editor/EditorStart.h"
#include "programs/editor/windows/CompareDialog.h"
#include "programs/editor/windows/EditorView.h"
#include "programs/editor/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/HexEditCtrl.h"
#include "widgets/HexEditorDialog.h"
#include "widgets/Menus.h"
#include "widgets/QtText.h"
#include "widgets/SplitChildFrame.h"
#include "widgets/models/RecordingHost.h"
#include "widgets/models/TextEditor.h"
#include "widgets/tests/FileDialogAnswer.h"
#include "widgets/tests/HexEditorClosing.h"
#include "widgets/tests/PdfText.h"

namespace fs = std::filesystem;

namespace {

using editor::CMainFrame;
using testsupport::ReadText;
using testsupport::WriteText;
namespace cmd = editor::cmd;

// Each test makes one of these first and then calls Start. The frame runs over a recording host
// and a private folder, and its save question, file chooser and help opener are replaced by
// functions that answer from the members below or note what they were given, so none of the three
// opens a window.
struct Program {
    Program()
    {
        std::string message;
        // An ASSERT returns from its function, which a constructor does not allow, so a failed
        // preparation is recorded here and the frame is still built.
        EXPECT_TRUE(editor::PrepareEditor(context, TARKON_BIN_DIR, message)) << message;
        frame = std::make_unique<CMainFrame>(context, host);
        // These functions hold this. The unique_ptr and the written destructor leave Program
        // neither copyable nor movable, so the pointer stays good as long as the frame does.
        frame->askSave = [this](const std::string& q) {
            asked.push_back(q);
            return saveAnswer;
        };
        // One answer serves both opening and saving: a test sets chosen before it triggers either
        // command.
        frame->chooseFile = [this](bool, const std::string&) { return chosen; };
        frame->openHelp = [this](const std::string& path) { help = path; };
    }
    ~Program()
    {
        // A test may end with an edited document. Without its close hook a child frame has nothing
        // to consult, so tearing down the frame does not bring up the save question.
        for (QMdiSubWindow* w : frame->Client()->subWindowList())
            if (auto* f = qobject_cast<widgets::CSplitChildFrame*>(w))
                f->canCloseFrame = nullptr;
        // Members go in reverse order of declaration, so asked, chosen and help would be gone
        // before the frame whose functions use them. Resetting the frame here ends it while they
        // still exist.
        frame.reset();
    }
    // Only joins the name to the private folder; nothing is created, so the path can also stand
    // for a file that is missing.
    std::string File(const std::string& name) const { return dir.Path() + "/" + name; }
    // Returns the full path, so that the call can stand directly inside Start.
    std::string Write(const std::string& name, const std::string& text) const
    {
        WriteText(File(name), text);
        return File(name);
    }
    QAction* Action(std::uint32_t id) { return frame->Actions().Find(id); }
    // An ASSERT in a helper leaves only the helper: when the command is disabled the failure is
    // recorded, nothing is triggered, and the calling test goes on.
    void Trigger(std::uint32_t id)
    {
        // The enabled state is read right below, so it is brought up to date with the present
        // document first.
        frame->UpdateCommands();
        ASSERT_TRUE(Action(id)->isEnabled()) << id;
        Action(id)->trigger();
    }
    // Asked of the frame at each call and not kept, because the active view changes as windows
    // open and close. Tests that may have lost their window check it for null before they use
    // Editor.
    editor::CTView* View() { return frame->ActiveView(); }
    // The window shown, then the keys a user types to the end of its
    // second line.
    bool TypeAtTheEndOfTheSecondLine(const QString& text)
    {
        frame->show();
        // False means the window never came up and no key was sent, so callers put the call inside
        // an ASSERT.
        if (!QTest::qWaitForWindowExposed(frame.get()))
            return false;
        View()->setFocus();
        // A single Down reaches the second line only from the first, so the caret must not have
        // been moved off the first line before. With an empty text the call just places the caret.
        QTest::keyClick(View(), Qt::Key_Down);
        QTest::keyClick(View(), Qt::Key_End);
        QTest::keyClicks(View(), text);
        return true;
    }
    widgets::TextEditor& Editor() { return View()->Editor(); }

    bkit::PrivateTempDir dir{"qoreditorwin"};
    editor::EditorContext context;
    widgets::RecordingHost host;
    // Declared after the folder, context and host, which are therefore built before it and
    // destroyed after it.
    std::unique_ptr<CMainFrame> frame;
    std::vector<std::string> asked;
    // What the save question returns. The test of a failing save sets 1 for Yes.
    int saveAnswer = 0;
    std::string chosen, help;
    // The sample that most JEDEC tests copy into their own folder. They rely on its second line
    // being "DESIGN NAME: u3" and on its lines ending in CR LF.
    std::string u3 = ReadText(std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed");
};

TEST(EditorFrame, StartsWithANewDocumentAndItsMenus)
{
    Program p;
    ASSERT_TRUE(p.frame->Start(""));
    // windowTitle gives back the text as it was set, with Qt's [*] placeholder still in it. The
    // star itself appears only in the title of the native window.
    EXPECT_EQ(p.frame->windowTitle(), QStringLiteral("qorEditor Version 1.1 - Output1[*]"));
    EXPECT_FALSE(p.frame->isWindowModified());
    // The first window is maximised, not the sliver the hidden workspace gave it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.frame->ActiveChild()->isMaximized(); }, 2000));
    // The maximised state can be set before the layout has run, so pending events are handled
    // before the two sizes are compared.
    QApplication::processEvents();
    EXPECT_EQ(p.frame->ActiveChild()->size(), p.frame->Client()->viewport()->size());
    QStringList titles;
    for (QAction* a : p.frame->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Command", "&Window", "&Help"}));
    p.frame->ActiveChild()->close();
    // Closing takes the subwindow out of the list through the event loop, hence the wait instead
    // of a direct check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.frame->Client()->subWindowList().isEmpty(); }, 2000));
    // The menu bar is exchanged when the commands are updated: without a document Edit, Command
    // and Window go and Options comes.
    p.frame->UpdateCommands();
    titles.clear();
    for (QAction* a : p.frame->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&View", "&Options", "&Help"}));
    auto* compare = p.frame->findChild<QToolButton*>(QStringLiteral("tool131"));
    ASSERT_TRUE(compare);
    EXPECT_EQ(compare->text(), QStringLiteral("Compare"));
}

TEST(EditorFrame, AFileThatCannotBeOpenedIsToldAndTheStartEnds)
{
    Program p;
    EXPECT_FALSE(p.frame->Start(p.File("none.jed")));
    // Exactly one box: the failure is told once, through the host, and Start answers false so that
    // the caller can end.
    ASSERT_EQ(p.host.boxes.size(), 1u);
    EXPECT_EQ(p.host.boxes[0], "Cannot open " + p.File("none.jed") + ".\r\n");
}

TEST(EditorFrame, AJedecFileEditedByKeysAndSavedDiffersOnlyInTheEdit)
{
    Program p;
    const std::string path = p.Write("u3.jed", p.u3);
    ASSERT_TRUE(p.frame->Start(path));
    // The X lands behind "DESIGN NAME: u3", which the title, the accessible text and the saved
    // file are then each checked for.
    ASSERT_TRUE(p.TypeAtTheEndOfTheSecondLine(QStringLiteral("X")));
    EXPECT_TRUE(p.frame->ActiveChild()->isWindowModified());
    // The title the desktop shows marks the edit, and the save takes the mark.
    ASSERT_TRUE(p.frame->windowHandle());
    // Qt puts a star in place of [*] in the native title while the window is modified, and nothing
    // once it is not.
    EXPECT_EQ(p.frame->windowHandle()->title(), QStringLiteral("qorEditor Version 1.1 - u3.jed*"));
    // A screen reader hears the file's window and the line edited, with the
    // caret after the letter typed.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(p.View());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::EditableText);
    EXPECT_TRUE(face->text(QAccessible::Name).contains(QStringLiteral("u3.jed"))) << face->text(QAccessible::Name).toStdString();
    EXPECT_TRUE(face->text(QAccessible::Value).endsWith(QStringLiteral("DESIGN NAME: u3X")));
    ASSERT_NE(face->textInterface(), nullptr);
    // The text from the start up to the caret ends in u3X only if the accessible caret stands
    // right behind the new letter.
    EXPECT_TRUE(face->textInterface()->text(0, face->textInterface()->cursorPosition()).endsWith(QStringLiteral("u3X")));
    QTest::keyClick(p.View(), Qt::Key_S, Qt::ControlModifier);
    std::string expected = p.u3;
    // "DESIGN NAME: u3" is 15 characters long, so the X goes in directly after it. The whole file
    // is compared, which also catches a changed line end or a lost last line.
    expected.insert(expected.find("DESIGN NAME: u3") + 15, "X");
    EXPECT_EQ(ReadText(path), expected);
    EXPECT_FALSE(p.frame->ActiveChild()->isWindowModified());
    EXPECT_EQ(p.frame->windowHandle()->title(), QStringLiteral("qorEditor Version 1.1 - u3.jed"));
}

// Find and Replace start from what the editor's own profile sections hold
// and keep the new values there; Go to reads its line by its label.
TEST(EditorFrame, FindReplaceAndGoToKeepTheirValuesInTheEditorsSections)
{
    Program p;
    // The profile is filled before the dialogs open, since they take their first values from it.
    // Keys in this map are the section, a slash and the entry name.
    p.host.profile["SvfEdit\\Find/FindWhat"] = "second";
    p.host.profile["SvfEdit\\Find/MatchCase"] = "1";
    p.host.profile["SvfEdit\\Replace/ReplaceWith"] = "QF9";
    ASSERT_TRUE(p.frame->Start(p.Write("notes.txt", "QF1 first\r\nQF2 second\r\nline three\r\n")));
    p.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frame.get()));
    p.View()->setFocus();

    // Set up before the key is sent, because the dialog is answered while keyClick is still
    // running. find.seen then tells whether a dialog came at all.
    shellqt::AnswerNext<QDialog> find([](QDialog& d) {
        auto* what = d.findChild<QLineEdit*>(QStringLiteral("findWhat"));
        EXPECT_EQ(what->text(), QStringLiteral("second"));
        EXPECT_TRUE(d.findChild<QCheckBox*>(QStringLiteral("matchCase"))->isChecked());
        what->setText(QStringLiteral("three"));
        QTest::keyClick(what, Qt::Key_Return);
    });
    QTest::keyClick(p.View(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(find.seen);
    // The match stays selected in the editor after the dialog is gone, which shows that Return in
    // the field started the search with the new text.
    EXPECT_EQ(p.Editor().SelectedText(), "three");
    EXPECT_EQ(p.host.profile["SvfEdit\\Find/FindWhat"], "three");
    EXPECT_EQ(p.host.profile["SvfEdit\\Find/MatchCase"], "1");

    shellqt::AnswerNext<QDialog> replace([](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("replaceWith"))->text(), QStringLiteral("QF9"));
        d.findChild<QLineEdit*>(QStringLiteral("findWhat"))->setText(QStringLiteral("QF2"));
        d.findChild<QLineEdit*>(QStringLiteral("replaceWith"))->setText(QStringLiteral("QF7"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("replaceAll")), Qt::LeftButton);
        // Replace All leaves the dialog open, so it is dismissed here. The values must be in the
        // profile all the same, although the dialog ends by a reject.
        d.reject();
    });
    // Find left the caret on the third line, below the QF2 that is to be replaced, so it goes back
    // to the top first.
    QTest::keyClick(p.View(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(p.View(), Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(replace.seen);
    // Buffer lines count from zero, so Line(1) is the second line of the file.
    EXPECT_EQ(std::string(p.Editor().Buffer()->Line(1)), "QF7 second");
    EXPECT_EQ(p.host.profile["SvfEdit\\Replace/FindWhat"], "QF2");
    EXPECT_EQ(p.host.profile["SvfEdit\\Replace/ReplaceWith"], "QF7");
    EXPECT_EQ(p.host.profile["SvfEdit\\Find/FindWhat"], "three") << "Replace keeps its own section";
    // Edit names the step after the Replace, and undoing it restores the text.
    QAction* undo = p.Action(stepper::TextCommandId(widgets::textcmd::kUndo));
    // The text of the action changes with the step that can be undone, so it is read only after
    // the replacement.
    EXPECT_EQ(undo->text().toStdString(), "&Undo Replace");
    p.Trigger(stepper::TextCommandId(widgets::textcmd::kUndo));
    EXPECT_EQ(std::string(p.Editor().Buffer()->Line(1)), "QF2 second");

    shellqt::AnswerNext<QDialog> goTo([](QDialog& d) {
        auto* line = d.findChild<QLineEdit*>(QStringLiteral("line"));
        EXPECT_EQ(line->accessibleName(), QStringLiteral("Go to what line :"));
        QTest::keyClicks(line, QStringLiteral("3"));
        QTest::keyClick(line, Qt::Key_Return);
    });
    p.Trigger(stepper::TextCommandId(widgets::textcmd::kGoTo));
    ASSERT_TRUE(goTo.seen);
    EXPECT_EQ(p.Editor().GetCursorPos().line, 2);
}

TEST(EditorFrame, ThePanesShowThePositionTheLineEndAndOverwriteWhereTypingReplaces)
{
    Program p;
    const std::string path = p.Write("u3.jed", p.u3);
    ASSERT_TRUE(p.frame->Start(path));
    // Typing nothing shows the window, gives the view the focus and puts the caret on the second
    // line.
    ASSERT_TRUE(p.TypeAtTheEndOfTheSecondLine(QString()));
    EXPECT_EQ(p.frame->Pane(editor::kPaneOverwrite)->text(), QString());
    QTest::keyClick(p.View(), Qt::Key_Home);
    // The panes are read only after pending events have run, here and after each Insert below.
    QApplication::processEvents();
    // The pane counts line and column from one, unlike GetCursorPos, whose line is used as a
    // zero-based index further down.
    EXPECT_EQ(p.frame->Pane(editor::kPanePosition)->text(), QStringLiteral("Ln 2, Col 1"));
    EXPECT_EQ(p.frame->Pane(editor::kPaneLineEnd)->text(), QStringLiteral("DOS"));
    QTest::keyClick(p.View(), Qt::Key_Insert);
    QApplication::processEvents();
    EXPECT_EQ(p.frame->Pane(editor::kPaneOverwrite)->text(), QStringLiteral("OVR"));
    const int line = p.Editor().GetCursorPos().line;
    // A copy of the line from before the key, so that the comparison still has the old text once
    // the buffer has changed.
    const std::string before(p.Editor().Line(line));
    QTest::keyClicks(p.View(), QStringLiteral("Q"));
    // The Q takes the place of the first character and the rest stays, so the line keeps its
    // length. Had it been inserted, the old first character would follow it.
    EXPECT_EQ(std::string(p.Editor().Line(line)), "Q" + before.substr(1));
    QTest::keyClick(p.View(), Qt::Key_Insert);
    QApplication::processEvents();
    EXPECT_EQ(p.frame->Pane(editor::kPaneOverwrite)->text(), QString());
}

// A JEDEC file in a read-only folder, edited by keys: Yes to "Save changes
// to ...?" at the window's close or at File > Exit, with a save that fails,
// keeps the window and the edit; once the folder takes the file, Exit saves
// it and closes.
TEST(EditorFrame, AYesWhoseSaveFailsKeepsTheWindowAndTheEdit)
{
    Program p;
    const std::string folder = p.File("media");
    fs::create_directories(folder);
    const std::string path = folder + "/u3.jed";
    WriteText(path, p.u3);
    ASSERT_TRUE(p.frame->Start(path));
    ASSERT_TRUE(p.TypeAtTheEndOfTheSecondLine(QStringLiteral("X")));
    // The folder is closed to writing only after the file has been written and opened, so that the
    // save is the first step to fail. Where the folder cannot be made read-only the test is
    // skipped with the reason.
    testsupport::ReadOnlyFolder media(folder);
    if (!media.Ready())
        GTEST_SKIP() << media.Why();
    p.saveAnswer = 1;
    // A QPointer turns null when its window is deleted, so the check in the loop can tell a kept
    // window from a destroyed one without touching freed memory.
    QPointer<QMdiSubWindow> window = p.frame->ActiveChild();
    for (const std::uint32_t id : {cmd::kClose, cmd::kExit}) {
        SCOPED_TRACE(id);
        // Both records are emptied for each command, so one question and one box are counted for
        // the close and again for the exit.
        p.asked.clear();
        p.host.boxes.clear();
        p.Trigger(id);
        QApplication::processEvents();
        // processEvents does not carry out deleteLater for objects released at this loop level.
        // Sending the deferred deletes explicitly makes a window that was wrongly closed really
        // disappear before it is looked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(p.asked, std::vector<std::string>{"Save changes to u3.jed?"});
        ASSERT_EQ(p.host.boxes.size(), 1u);
        EXPECT_NE(p.host.LastBox().find(media.Refusal()), std::string::npos) << p.host.LastBox();
        ASSERT_FALSE(window.isNull());
        ASSERT_NE(p.View(), nullptr);
        EXPECT_TRUE(p.frame->isVisible());
        EXPECT_TRUE(window->isWindowModified());
        EXPECT_NE(p.Editor().Line(1).find("u3X"), std::string::npos) << p.Editor().Line(1);
        // The file on disk must still be the untouched sample, so a failed save may not leave a
        // shortened or half-written one.
        EXPECT_EQ(ReadText(path), p.u3);
    }
    media.Release();
    // saveAnswer is still 1, so the same Yes now leads to a save that works, and the frame closes.
    p.Trigger(cmd::kExit);
    QApplication::processEvents();
    EXPECT_FALSE(p.frame->isVisible());
    EXPECT_NE(ReadText(path).find("DESIGN NAME: u3X"), std::string::npos);
}

TEST(EditorFrame, AComparisonOfAOneFuseChangeOpensItsReportAndF2ReachesTheErrorLine)
{
    Program p;
    ASSERT_TRUE(p.frame->Start(""));
    std::string changed = p.u3;
    // The 8 steps over the eight characters of "L00000" and its line end, and 34 * 3 + 5 goes 107
    // characters further into the fuse data. The character there must be a fuse digit, because the
    // next line turns 0 into 1 and anything else into 0.
    const std::size_t at = changed.find("L00000\r\n") + 8 + 34 * 3 + 5;
    changed[at] = changed[at] == '0' ? '1' : '0';
    const std::string a = p.Write("a.jed", p.u3);
    const std::string b = p.Write("b.jed", changed);
    // The report's name holds hyphens and hex digits, as "read-back" does.
    const std::string report = p.File("u3-read-back.out");
    // The function takes the three paths by reference, so they are declared before it. It fills
    // the fields by object name and presses OK as a user would.
    shellqt::AnswerNext<editor::CCompareDlg> fill([&](editor::CCompareDlg& d) {
        d.findChild<QLineEdit*>(QStringLiteral("first"))->setText(widgets::PathToQt(a));
        d.findChild<QLineEdit*>(QStringLiteral("second"))->setText(widgets::PathToQt(b));
        d.findChild<QLineEdit*>(QStringLiteral("output"))->setText(widgets::PathToQt(report));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    });
    p.Trigger(cmd::kCompare);
    ASSERT_TRUE(fill.seen);
    ASSERT_FALSE(p.host.boxes.empty());
    // The verdict is looked for in the last box, so boxes shown before it do not matter.
    EXPECT_NE(p.host.boxes.back().find("are different."), std::string::npos) << p.host.boxes.back();
    ASSERT_TRUE(p.frame->ActiveChild());
    EXPECT_EQ(p.frame->ActiveChild()->windowTitle(), QStringLiteral("u3-read-back.out[*]"));
    widgets::CTextBuffer* buffer = p.Editor().Buffer();
    // FirstLineWithMark gives a negative number when no line has the mark. This check comes first
    // so that a report without marks is told as such.
    ASSERT_GE(buffer->FirstLineWithMark(editor::kErrorLine), 0) << "the report keeps its error lines";
    std::string marked;
    int markedLines = 0;
    // Flags are bits, so the mark is tested with & and a line may have others as well. The marked
    // lines are collected to be shown when the count is wrong.
    for (int l = 0; l < buffer->GetLineCount(); ++l)
        if (buffer->GetLineFlags(l) & editor::kErrorLine) {
            marked += std::string(buffer->Line(l)) + "\n";
            ++markedLines;
        }
    EXPECT_EQ(markedLines, 1) << "only the changed fuse's row:\n" << marked;
    // The two file names differ as well, a.jed and b.jed, but the lines that give them must not
    // count as errors.
    EXPECT_EQ(marked.find("FILE NAME:"), std::string::npos) << marked;
    p.View()->setFocus();
    // F2 moves the caret to the marked line. The checks below ask that this line has the mark and
    // shows a plus or minus, and that it holds no "//".
    QTest::keyClick(p.View(), Qt::Key_F2);
    const int line = p.Editor().GetCursorPos().line;
    const std::string text(buffer->Line(line));
    EXPECT_TRUE(buffer->GetLineFlags(line) & editor::kErrorLine) << text;
    EXPECT_NE(text.find_first_of("+-"), std::string::npos) << "the line of the changed fuse: " << text;
    EXPECT_EQ(text.find("//"), std::string::npos) << text;
}

TEST(EditorFrame, ABitstreamOfNoKnownDeviceIsAReadOnlyDumpThatIsNeverSaved)
{
    Program p;
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 16 characters, the zero and 0x7F make 18.
    const std::string bit = p.Write("top.bit", std::string("0123456789ABCDEF\x00\x7F", 18));
    ASSERT_TRUE(p.frame->Start(bit));
    p.frame->UpdateCommands();
    EXPECT_FALSE(p.Action(cmd::kSave)->isEnabled());
    EXPECT_FALSE(p.Action(cmd::kSaveAs)->isEnabled());
    const std::string before = std::string(p.Editor().Buffer()->Line(0));
    p.View()->setFocus();
    // The keys go to a read-only view, so the first line must be the same before and after them.
    QTest::keyClicks(p.View(), QStringLiteral("zz"));
    EXPECT_EQ(std::string(p.Editor().Buffer()->Line(0)), before);
    EXPECT_EQ(p.frame->Pane(editor::kPaneReadOnly)->text(), QStringLiteral("Read"));
    // The dump must live in the window alone: for top.bit no file top.bit_ may appear in the
    // folder.
    EXPECT_FALSE(fs::exists(bit + "_")) << "no listing beside the user's file";
}

// A bit text whose device is unknown opens as itself: Save As under another
// bit-text name copies its text, header lines included, and so does the
// next Ctrl+S of the new file.
TEST(EditorFrame, ABitTextOpenedAsItselfIsSavedAsItsTextUnderANewName)
{
    Program p;
    const std::string text = "Tarkon ASCII Bitstream\r\nCreated by bitgen 2.4\r\nDesign name: top\r\n"
                             "Part: qx200 (no such device)\r\nBits: 16\r\n01011010\r\n11110000\r\n";
    const std::string rbt = p.Write("top.rbt", text);
    ASSERT_TRUE(p.frame->Start(rbt));
    // An ASSERT, since the rest of the test means nothing if the window shows a dump in place of
    // the file's own lines.
    ASSERT_EQ(p.Editor().Line(0), "Tarkon ASCII Bitstream") << "opened as the file itself";
    p.chosen = p.File("copy.rbt");
    p.Trigger(cmd::kSaveAs);
    EXPECT_TRUE(p.host.boxes.empty()) << p.host.LastBox();
    EXPECT_EQ(ReadText(p.File("copy.rbt")), text);
    // After Save As the window belongs to copy.rbt. The caret has not moved since the file was
    // opened, so the X goes to the end of the second line, behind "2.4".
    ASSERT_TRUE(p.TypeAtTheEndOfTheSecondLine(QStringLiteral("X")));
    QTest::keyClick(p.View(), Qt::Key_S, Qt::ControlModifier);
    std::string edited = text;
    edited.insert(edited.find("2.4") + 3, "X");
    EXPECT_EQ(ReadText(p.File("copy.rbt")), edited);
    // The last save may touch only the copy; the file that was opened first keeps its text.
    EXPECT_EQ(ReadText(rbt), text);
}

// Opening a file that a window shows, under any of its names, brings that
// window back with its edit, which Ctrl+S then saves.
TEST(EditorFrame, OpeningAnOpenFileAgainShowsItsWindowAndItsEditSaves)
{
    Program p;
    const std::string path = p.Write("u3.jed", p.u3);
    ASSERT_TRUE(p.frame->Start(path));
    ASSERT_TRUE(p.TypeAtTheEndOfTheSecondLine(QStringLiteral("X")));
    QMdiSubWindow* window = p.frame->ActiveChild();
    for (const inuse::Spelling& s : inuse::Spellings(path)) {
        SCOPED_TRACE(s.how);
        // A new document is brought to the front in each round, so that the return of the file's
        // window can be seen as a change of the active one.
        p.Trigger(cmd::kNew);
        QMdiSubWindow* other = p.frame->ActiveChild();
        ASSERT_NE(other, window);
        // The same file under another of its names, which must lead to the window already there
        // and not to a second one.
        p.chosen = s.name;
        p.Trigger(cmd::kOpen);
        EXPECT_EQ(p.frame->ActiveChild(), window);
        EXPECT_EQ(p.frame->Client()->subWindowList().size(), 2) << "the new document and the file's one window";
        EXPECT_TRUE(window->isWindowModified());
        EXPECT_NE(p.Editor().Line(1).find("u3X"), std::string::npos) << p.Editor().Line(1);
        // The new document is closed and its deletion carried out before the next round, otherwise
        // the count of two windows would grow with each name tried.
        other->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    p.chosen = path;
    p.Trigger(cmd::kOpen);
    ASSERT_EQ(p.frame->ActiveChild(), window);
    QTest::keyClick(p.View(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(p.host.boxes.empty()) << p.host.LastBox();
    EXPECT_NE(ReadText(path).find("DESIGN NAME: u3X"), std::string::npos);
    EXPECT_FALSE(window->isWindowModified());
}

// A file named on the command line from its own folder stays in the recent
// list as the file it was, and opens from there in another folder.
TEST(EditorFrame, AFileNamedFromItsFolderReopensFromTheRecentListElsewhere)
{
    Program p;
    const std::string path = p.Write("u3.jed", p.u3);
    const fs::path elsewhere = fs::current_path();
    // The current folder belongs to the whole process, so it is put back before the result of
    // Start is asserted. A failure would otherwise leave the tests that follow in this folder.
    fs::current_path(p.dir.Path());
    const bool started = p.frame->Start("u3.jed");
    fs::current_path(elsewhere);
    ASSERT_TRUE(started);
    const std::string recent = p.host.GetProfileString("Recent File List", "File1", "");
    EXPECT_TRUE(fs::path(recent).is_absolute()) << recent;
    std::error_code ec;
    // equivalent compares the files and not the spelling, so a path that goes through a link
    // passes too. With the error code it answers false for a missing file instead of throwing.
    EXPECT_TRUE(fs::equivalent(recent, path, ec)) << recent;
    p.frame->ActiveChild()->close();
    // The window is really gone before the recent entry is used, so the view found afterwards
    // comes from a new opening and not from the old window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    p.Trigger(cmd::kRecentFile);
    EXPECT_TRUE(p.host.boxes.empty()) << p.host.LastBox();
    ASSERT_NE(p.View(), nullptr);
    EXPECT_EQ(p.Editor().Line(1), "DESIGN NAME: u3");
}

TEST(EditorFrame, HexEditorWindowsAreIndependentAndSaveTheEditedByte)
{
    Program p;
    ASSERT_TRUE(p.frame->Start(""));
    p.Trigger(cmd::kHexEditor);
    p.Trigger(cmd::kHexEditor);
    const auto editors = p.frame->findChildren<widgets::CHexEditorDlg*>();
    ASSERT_EQ(editors.size(), 2);
    // The editor deletes itself after it closes, so it is watched through a QPointer that the wait
    // below can test for null.
    QPointer<widgets::CHexEditorDlg> editor = editors[0];
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Hex Editor"));
    const std::string path = p.Write("data.bin", std::string("\x01\x02\x03", 3));
    ASSERT_TRUE(editor->Load(path));
    const std::uint8_t changed = 0xAB;
    // One byte is changed at offset 1, counted from zero: 01 02 03 becomes 01 AB 03.
    editor->HexEdit().Editor().SetData(&changed, 1, 1);
    // The host's Yes to the question asked on closing, set before the click because the answer is
    // needed while the click is handled.
    p.host.answer = true;
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    EXPECT_EQ(p.host.questions.back(), "Do you want to save changes?");
    EXPECT_EQ(ReadText(path), std::string("\x01\xAB\x03", 3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 2000));
    // Closing one window must leave the other open.
    EXPECT_EQ(p.frame->findChildren<widgets::CHexEditorDlg*>().size(), 1);
}

TEST(EditorFrame, HexEditorEscAndTheCloseBoxAskForTypedBytes)
{
    Program p;
    ASSERT_TRUE(p.frame->Start(""));
    // The closing checks are shared with other users of the hex editor; this test supplies only
    // the host, a way to open a window and a folder for files.
    testsupport::CheckHexEditorClosing(
        p.host,
        [&]() -> widgets::CHexEditorDlg* {
            // The window just opened is found as the one not in the list from before, since
            // earlier editors may still be children of the frame.
            const auto before = p.frame->findChildren<widgets::CHexEditorDlg*>();
            p.Trigger(cmd::kHexEditor);
            for (auto* e : p.frame->findChildren<widgets::CHexEditorDlg*>())
                if (!before.contains(e))
                    return e;
            return nullptr;
        },
        p.dir.Path());
}

TEST(EditorFrame, TheHexEditorMakesAMissingFileEmpty)
{
    Program p;
    widgets::CHexEditorDlg* editor = nullptr;
    ASSERT_TRUE(p.frame->Start(""));
    p.Trigger(cmd::kHexEditor);
    editor = p.frame->findChild<widgets::CHexEditorDlg*>();
    ASSERT_TRUE(editor);
    // The name typed into Load file's chooser, as a user does; a box that
    // refuses it is recorded and closed.
    std::vector<std::string> refusals;
    // A message box would hold the click on Load in its own event loop without end. The timer also
    // fires inside that loop, notes the text and closes the box, so a refusal becomes a failed
    // check and not a hang.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            refusals.push_back(box->text().toStdString());
            box->close();
        }
    });
    boxes.start(5);
    // Made before the click, because the chooser runs while the click is still being handled.
    widgetstest::FileDialogAnswer chooser(p.File("new.bin"));
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("load")), Qt::LeftButton);
    ASSERT_TRUE(chooser.seen);
    // The message is built only when the check fails, so front is never called on an empty list.
    EXPECT_TRUE(refusals.empty()) << refusals.front();
    ASSERT_TRUE(fs::exists(p.File("new.bin")));
    // Loading a name that does not exist creates the file with no bytes and leaves the editor
    // unmodified.
    EXPECT_EQ(fs::file_size(p.File("new.bin")), 0u);
    EXPECT_TRUE(editor->Bytes().empty());
    EXPECT_FALSE(editor->Modified());
}

TEST(EditorFrame, CompareBrowseButtonsProposeTheReportAndOpenTheMaskForIscFiles)
{
    Program p;
    widgets::RecordingHost host;
    // The dialog is used here without being run, so its buttons can be clicked one after another
    // and the fields read in between.
    editor::CCompareDlg dialog(p.context, host);
    std::vector<std::string> filters;
    std::string next = "/data/Top.isc";
    // next is taken by reference, so each assignment to it changes what the following Browse
    // returns. The blanks around the path check that the dialog trims them.
    dialog.chooseFile = [&](const std::string&, const std::string& filter, bool) {
        filters.push_back(filter);
        return "  " + next + " ";
    };
    auto* mask = dialog.findChild<QLineEdit*>(QStringLiteral("mask"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("firstBrowse")), Qt::LeftButton);
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("first"))->text(), QStringLiteral("/data/Top.isc"));
    // The report is proposed beside the first file under the same name, with .out in place of
    // .isc.
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("output"))->text(), QStringLiteral("/data/Top.out"));
    EXPECT_FALSE(mask->isEnabled());
    next = "/data/other.isc";
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("secondBrowse")), Qt::LeftButton);
    // Once the first file is an .isc, the chooser for the second offers only that kind.
    EXPECT_EQ(filters.back(), "Data File (*.isc;)|*.isc;||");
    EXPECT_TRUE(mask->isEnabled()) << "an ISC compare may take a mask";
    next = "/data/m.mska";
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("maskBrowse")), Qt::LeftButton);
    EXPECT_EQ(mask->text(), QStringLiteral("/data/m.mska"));
    // next is still the mask's path, and the dialog takes it as the new first file, which is
    // enough to see the mask emptied and disabled.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("firstBrowse")), Qt::LeftButton);
    EXPECT_TRUE(mask->text().isEmpty()) << "a new first file clears the mask";
    EXPECT_FALSE(mask->isEnabled());
    // The filter's pairs of label and patterns, split by bars and semicolons, become Qt's form
    // with the patterns separated by blanks in the brackets.
    EXPECT_EQ(editor::QtFilter("Data File (*.jed;*.isc)|*.jed;*.isc||"), QStringLiteral("Data File (*.jed *.isc)"));
}

TEST(EditorFrame, AnEmptyDocumentPrintsOnePageOfOne)
{
    // The printed page is read back with pdftotext. A shell result other than zero means the tool
    // is not there, and the test is skipped.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no pdftotext";
    Program p;
    ASSERT_TRUE(p.frame->Start(""));
    const std::string pdf = p.File("out.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(widgets::PathToQt(pdf));
    p.View()->Print(printer);
    // Even a document without text gives one page, and its "Page 1/1" needs the total to be known
    // when the page is drawn.
    EXPECT_EQ(p.View()->PrintedPageCount(), 1);
    EXPECT_NE(widgetstest::PdfText(pdf).find("Page 1/1"), std::string::npos);
}

TEST(EditorFrame, ASplitPaneShowsTheEditsOfTheFirstAtOnce)
{
    Program p;
    ASSERT_TRUE(p.frame->Start(""));
    widgets::CSplitChildFrame* child = p.frame->ActiveChild();
    ASSERT_EQ(child->AllPanes().size(), 1u);
    // The command is a switch: one pane becomes four, and the second call at the end goes back to
    // one. The pointers taken in between are not used after that.
    p.Trigger(cmd::kSplit);
    ASSERT_EQ(child->AllPanes().size(), 4u);
    widgets::CTextView* first = child->AllPanes()[0];
    widgets::CTextView* last = child->AllPanes()[3];
    first->setFocus();
    QTest::keyClicks(first, QStringLiteral("DATA"));
    EXPECT_EQ(std::string(last->Editor().Line(0)), "DATA") << "one buffer under both panes";
    p.Trigger(cmd::kSplit);
    EXPECT_EQ(child->AllPanes().size(), 1u);
}

TEST(EditorFrame, HelpTopicsOfTheMenuWithoutADocumentAndF1OpenThePageAndTheWindowHasItsIcon)
{
    Program p;
    ASSERT_TRUE(p.frame->Start(""));
    EXPECT_FALSE(p.frame->windowIcon().isNull());
    // Qt delivers shortcuts to the active window only, so F1 is sent after the frame has become
    // active.
    p.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.frame.get()));
    const std::string page = std::string(TARKON_BIN_DIR) + "/webhelp/html/qorEditor/index.htm";
    QTest::keyClick(p.frame.get(), Qt::Key_F1);
    EXPECT_EQ(p.help, page);
    // Emptied so that the second check cannot pass on the path left by F1.
    p.help.clear();
    // The new document closed: the menu without one, Help > Help Topics by keys.
    p.frame->Client()->closeAllSubWindows();
    p.frame->UpdateCommands();
    QStringList items;
    for (QAction* top : p.frame->menuBar()->actions())
        if (top->text() == QStringLiteral("&Help"))
            for (QAction* a : top->menu()->actions())
                items << a->text();
    EXPECT_TRUE(items.contains(QStringLiteral("&Help Topics"))) << items.join('|').toStdString();
    // Alt+H opens the Help menu by its underlined letter. The wait is for the popup, since the
    // next key has to go to the menu and not to the frame.
    QTest::keyClick(p.frame.get(), Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_H);
    EXPECT_EQ(p.help, page);
}

TEST(EditorFrame, TheMarginHidesAndHelpOpensItsPage)
{
    Program p;
    ASSERT_TRUE(p.frame->Start(""));
    ASSERT_TRUE(p.View()->MarginShown());
    p.Trigger(cmd::kLineNumber);
    EXPECT_FALSE(p.View()->MarginShown());
    // Hiding the margin leaves a width of 1, not 0.
    EXPECT_EQ(p.View()->MarginWidth(), 1);
    p.Trigger(cmd::kHelp);
    EXPECT_EQ(p.help, std::string(TARKON_BIN_DIR) + "/webhelp/html/qorEditor/index.htm");
    // Other checks compare only the path; this one makes sure that the page is really there in the
    // folder of the built program.
    EXPECT_TRUE(fs::exists(p.help));
}

} // namespace
