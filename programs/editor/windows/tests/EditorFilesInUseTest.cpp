// qorEditor's writers pointed by keys at files in use: Save As, the
// comparison's report, the hex editor's Save and Print to a PDF file refuse
// another window's document, the suite's settings and its logs under every
// name before any question of the program's (the print dialog's own may
// come first); a Save through a hard or symbolic link reaches the one file.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "base/tests/TextFiles.h"
#include "programs/editor/EditorDoc.h"
#include "programs/editor/EditorStart.h"
#include "programs/editor/windows/CompareDialog.h"
#include "programs/editor/windows/EditorView.h"
#include "programs/editor/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/HexEditCtrl.h"
#include "widgets/HexEditorDialog.h"
#include "widgets/SplitChildFrame.h"
#include "widgets/models/RecordingHost.h"
#include "widgets/models/TextEditor.h"
#include "widgets/tests/InUseWindows.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadText;
using testsupport::WriteText;

// qorEditor started with a.jed as "qoreditor a.jed" does, in a folder of
// its own with the suite's folders below it.
struct Editor {
    Editor()
    {
        std::string message;
        EXPECT_TRUE(editor::PrepareEditor(context, TARKON_BIN_DIR, message)) << message;
        a = File("a.jed");
        b = File("b.jed");
        WriteText(a, u3);
        std::string other = u3;
        other.replace(other.find("DESIGN NAME: u3"), 15, "DESIGN NAME: u4");
        WriteText(b, other);
        frame = std::make_unique<editor::CMainFrame>(context, host);
        frame->askSave = [](const std::string&) { return 0; };
        frame->askReplace = [this](const std::string& question) {
            replaceAsked.push_back(question);
            return true;
        };
        EXPECT_TRUE(frame->Start(a));
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    ~Editor()
    {
        for (QMdiSubWindow* w : frame->Client()->subWindowList())
            if (auto* f = qobject_cast<widgets::CSplitChildFrame*>(w))
                f->canCloseFrame = nullptr;
        frame.reset();
    }
    std::string File(const std::string& name) const { return dir.Path() + "/" + name; }
    std::string Shown() { return frame->ActiveView()->Editor().Buffer()->Text(); }
    // The other file opened by File > Open, its name typed into the box.
    bool OpenB()
    {
        widgetstest::FileDialogAnswer open(b);
        if (!inusewin::MenuByKeys(frame.get(), Qt::Key_F, Qt::Key_O) || !open.seen)
            return false;
        EXPECT_FALSE(open.stuck) << open.typed;
        return frame->DocumentOf(frame->ActiveChild()) &&
               frame->DocumentOf(frame->ActiveChild())->GetPathName() == b;
    }

    bkit::PrivateTempDir dir{"qoreditorinuse"};
    inusewin::SuiteFolders folders{dir.Path()};
    editor::EditorContext context;
    widgets::RecordingHost host;
    std::string u3 = ReadText(std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed");
    std::string a, b;
    std::unique_ptr<editor::CMainFrame> frame;
    std::vector<std::string> replaceAsked;
};

// File > Print (or Print Preview's Print) of the window in front, its print
// dialog told to print to the PDF file target; the dialog's own question
// about an existing file answered Yes.
void PrintByKeys(Editor& e, const std::string& target, bool preview)
{
    inusewin::Boxes yes;
    inusewin::PrintAnswer print(target, preview);
    EXPECT_TRUE(inusewin::MenuByKeys(e.frame.get(), Qt::Key_F, preview ? Qt::Key_V : Qt::Key_P));
    EXPECT_TRUE(print.seen);
}

// "qoreditor a.jed", File > Open b.jed, File > Save As... a.jed: a.jed's
// window shows it, so it is refused before the question to replace it, and
// a.jed keeps its text; a free name is written.
TEST(EditorFilesInUse, SaveAsOverAnotherWindowsDocumentIsRefusedBeforeTheReplaceQuestion)
{
    Editor e;
    ASSERT_TRUE(e.OpenB());
    const std::string bText = ReadText(e.b);
    {
        widgetstest::FileDialogAnswer saveAs(e.a);
        ASSERT_TRUE(inusewin::MenuByKeys(e.frame.get(), Qt::Key_F, Qt::Key_A));
        ASSERT_TRUE(saveAs.seen);
        EXPECT_EQ(saveAs.title, "Save As");
    }
    EXPECT_EQ(e.host.boxes, std::vector<std::string>{"output file " + e.a + " is the document file.\r\n"});
    EXPECT_TRUE(e.replaceAsked.empty());
    EXPECT_EQ(ReadText(e.a), e.u3);
    EXPECT_EQ(e.frame->DocumentOf(e.frame->ActiveChild())->GetPathName(), e.b) << "b keeps its name";

    // a.jed's own window still shows a's text, and saves it as it was.
    widgets::CSplitChildFrame* aWindow = nullptr;
    for (QMdiSubWindow* w : e.frame->Client()->subWindowList())
        if (auto* f = qobject_cast<widgets::CSplitChildFrame*>(w); f && e.frame->DocumentOf(f)->GetPathName() == e.a)
            aWindow = f;
    ASSERT_TRUE(aWindow);
    e.frame->Client()->setActiveSubWindow(aWindow);
    EXPECT_NE(e.Shown().find("DESIGN NAME: u3\r"), std::string::npos);

    // A name no window shows is written without a question; b's file stays.
    e.frame->Client()->activateNextSubWindow();
    widgetstest::FileDialogAnswer fresh(e.File("c.jed"));
    ASSERT_TRUE(inusewin::MenuByKeys(e.frame.get(), Qt::Key_F, Qt::Key_A));
    EXPECT_TRUE(e.replaceAsked.empty());
    EXPECT_EQ(ReadText(e.File("c.jed")), bText);
    EXPECT_EQ(ReadText(e.b), bText);
}

// Every writer of the program pointed at every file in use, under every
// name: the refusal shown, no question to replace, no byte changed.
TEST(EditorFilesInUse, EveryWriterRefusesEveryFileInUseUnderEveryNameAndAsksNothing)
{
    Editor e;
    ASSERT_TRUE(e.OpenB());
    std::vector<inusewin::Kind> kinds = inusewin::SuiteKinds(e.folders, editor::kIniName);
    kinds.push_back({"another window's document", e.a, "document"});
    std::string chosen;
    e.frame->chooseFile = [&](bool save, const std::string&) { return save ? chosen : std::string(); };

    struct Writer {
        const char* name;
        bool byDialog; // the name goes through a file dialog
        std::function<void(const std::string& target)> point;
    };
    const Writer writers[] = {
        {"File > Save As", false,
         [&](const std::string& target) {
             chosen = target;
             EXPECT_TRUE(inusewin::MenuByKeys(e.frame.get(), Qt::Key_F, Qt::Key_A));
         }},
        {"the comparison's report", false,
         [&](const std::string& target) {
             shellqt::AnswerNext<editor::CCompareDlg> fill([&](editor::CCompareDlg& d) {
                 shellqt::TypeIn(d, "first", e.b);
                 shellqt::TypeIn(d, "second", e.b);
                 shellqt::TypeIn(d, "output", target);
                 QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("output")), Qt::Key_Return);
                 if (d.isVisible())
                     d.reject();
             });
             EXPECT_TRUE(inusewin::MenuByKeys(e.frame.get(), Qt::Key_C, Qt::Key_D));
             EXPECT_TRUE(fill.seen);
         }},
        {"the hex editor's Save", true,
         [&](const std::string& target) {
             // Its own save box names the file; a question there is a box.
             inusewin::Boxes boxes;
             widgetstest::FileDialogAnswer name(target);
             widgets::CHexEditorDlg hex(e.host, widgets::HexEditorTexts{});
             hex.show();
             QTest::mouseClick(hex.findChild<QPushButton*>(QStringLiteral("save")), Qt::LeftButton);
             EXPECT_TRUE(name.seen && !name.stuck);
             EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
         }},
        {"File > Print to a PDF file", true, [&](const std::string& target) { PrintByKeys(e, target, false); }},
        {"Print Preview's Print to a PDF file", true,
         [&](const std::string& target) { PrintByKeys(e, target, true); }},
    };
    const std::vector<std::string> folders = {e.dir.Path()};
    for (const inusewin::Kind& kind : kinds) {
        for (const inuse::Spelling& name : inuse::Spellings(kind.path)) {
            for (const Writer& w : writers) {
                SCOPED_TRACE(std::string(w.name) + " over " + kind.what + " as " + name.how);
                e.host.boxes.clear();
                e.host.questions.clear();
                e.replaceAsked.clear();
                const auto before = inusewin::SnapshotAll(folders);
                w.point(name.name);
                ASSERT_EQ(e.host.boxes.size(), 1u) << ::testing::PrintToString(e.host.boxes);
                EXPECT_TRUE(inusewin::NamesRefusal(e.host.boxes[0], "output", name.name, kind.role, w.byDialog))
                    << e.host.boxes[0];
                EXPECT_TRUE(e.replaceAsked.empty() && e.host.questions.empty())
                    << ::testing::PrintToString(e.host.questions);
                EXPECT_EQ(inuse::Changed(before, inusewin::SnapshotAll(folders)), std::vector<std::string>{});
            }
        }
    }
    // A file nobody holds is printed.
    e.host.boxes.clear();
    PrintByKeys(e, e.File("free.pdf"), false);
    EXPECT_TRUE(e.host.boxes.empty()) << ::testing::PrintToString(e.host.boxes);
    EXPECT_EQ(ReadText(e.File("free.pdf")).rfind("%PDF", 0), 0u);
}

// Save of a file with a second name writes the one file both names show;
// a Save through a symbolic link replaces the file it points at and leaves
// the link a link.
TEST(EditorFilesInUse, SaveThroughAHardOrASymbolicLinkReachesTheOneFile)
{
    Editor e;
    const std::string hard = e.File("hard.jed");
    fs::create_hard_link(e.b, hard);
    const std::string soft = e.File("soft.jed");
    fs::create_symlink("b.jed", soft);
    for (const std::string& name : {hard, soft, e.b}) {
        SCOPED_TRACE(name);
        e.frame->chooseFile = [&](bool, const std::string&) { return name; };
        ASSERT_TRUE(inusewin::MenuByKeys(e.frame.get(), Qt::Key_F, Qt::Key_O));
        auto* view = e.frame->ActiveView();
        ASSERT_TRUE(view);
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("* x*"));
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(e.host.boxes.empty()) << ::testing::PrintToString(e.host.boxes);
        const std::string text = ReadText(name);
        EXPECT_EQ(text.rfind("* x*", 0), 0u) << "the save wrote the typed text";
        EXPECT_EQ(ReadText(e.b), text);
        EXPECT_EQ(ReadText(hard), text);
        EXPECT_EQ(fs::hard_link_count(e.b), 2u);
        EXPECT_TRUE(fs::is_symlink(soft));
        // The window gone, its document is no longer in use.
        const QPointer<QMdiSubWindow> window = e.frame->ActiveChild();
        window->close();
        ASSERT_TRUE(inusewin::WaitFor([&] { return window.isNull(); }));
    }
}

} // namespace
