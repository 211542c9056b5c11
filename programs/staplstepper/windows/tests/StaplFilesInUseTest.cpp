// StaplStepper's writers pointed by keys at files in use: Save As, Log File
// Options, Convert SVF to STAPL and Print to a PDF file refuse another
// window's document, the suite's settings and logs under every name before
// any question of the program's (the print dialog's own may come first) or
// the converter; a Save through a hard or symbolic link reaches the one
// file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "base/tests/TextFiles.h"
#include "programs/staplstepper/shell/StaplCommands.h"
#include "programs/staplstepper/shell/StaplStepperDoc.h"
#include "programs/staplstepper/shell/StaplStepperStart.h"
#include "programs/staplstepper/windows/ChildFrame.h"
#include "programs/staplstepper/windows/ConvertSvfDialog.h"
#include "programs/staplstepper/windows/MainFrame.h"
#include "programs/staplstepper/windows/StaplStepperView.h"
#include "programs/staplstepper/windows/tests/StartPlacesFixture.h"
#include "stepper/windows/tests/StepperInUse.h"
#include "widgets/Menus.h"
#include "widgets/models/RecordingHost.h"
#include "widgets/tests/InUseWindows.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadText;
using testsupport::WriteText;

const char* const kProgram = "ACTION A = P;\r\nPROCEDURE P;\r\nENDPROC;\r\n";

// StaplStepper started in a folder of its own, with the suite's folders
// below it, a stand-in converter beside it that writes its output, and
// a.stp and b.stp open (b in front).
struct Stapl {
    Stapl()
    {
        fs::create_directories(dir.Path() + "/bin");
        converted = File("converted");
        WriteText(File("bin/svf2stp"), "#!/bin/sh\n"
                                       "out=\"\"\nwhile [ $# -gt 0 ]; do case \"$1\" in -of) out=\"$2\"; shift;; esac; "
                                       "shift; done\n"
                                       "printf 'ACTION A = P;\\n' > \"$out\"; touch \"" +
                                           converted + "\"\n");
        ::chmod(File("bin/svf2stp").c_str(), 0755);
        EXPECT_TRUE(staplstepper::PrepareStart(context, ui, staplstepper::CommandLine{}));
        stepper::StartLog(context, ui);
        frame = std::make_unique<staplstepper::CMainFrame>(context, host);
        frame->askSave = [](const std::string&) { return 0; };
        frame->askReplace = [this](const std::string& question) {
            replaceAsked.push_back(question);
            return true;
        };
        frame->resize(900, 700);
        frame->Start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        a = File("a.stp");
        b = File("b.stp");
        WriteText(a, kProgram);
        WriteText(b, kProgram);
        source = File("board.svf");
        WriteText(source, "SIR 8 TDI (FF);\r\n");
        EXPECT_TRUE(frame->OpenDocument(a));
        EXPECT_TRUE(frame->OpenDocument(b));
    }
    ~Stapl()
    {
        for (QMdiSubWindow* w : frame->Client()->subWindowList())
            if (auto* f = qobject_cast<staplstepper::CChildFrame*>(w))
                f->canClose = nullptr;
        frame.reset();
    }
    std::string File(const std::string& name) const { return dir.Path() + "/" + name; }

    bkit::PrivateTempDir dir{"staplinuse"};
    inusewin::SuiteFolders folders{dir.Path()};
    stapltest::QuietUi ui;
    staplstepper::StaplStepperContext context{stapltest::Places(dir.Path())};
    widgets::RecordingHost host;
    std::unique_ptr<staplstepper::CMainFrame> frame;
    std::string a, b, source, converted;
    std::vector<std::string> replaceAsked;
};

// File > Save As over a.stp while a.stp's own window shows it: refused
// before the question to replace it; a.stp keeps its text.
TEST(StaplFilesInUse, SaveAsOverAnotherWindowsDocumentIsRefusedBeforeTheReplaceQuestion)
{
    Stapl s;
    WriteText(s.b, "ACTION B = P;\r\nPROCEDURE P;\r\nENDPROC;\r\n");
    widgetstest::FileDialogAnswer saveAs(s.a);
    ASSERT_TRUE(inusewin::MenuByKeys(s.frame.get(), Qt::Key_F, Qt::Key_A));
    ASSERT_TRUE(saveAs.seen);
    EXPECT_EQ(saveAs.title, "Save As");
    EXPECT_EQ(s.host.boxes, std::vector<std::string>{"output file " + s.a + " is the document file.\r\n"});
    EXPECT_TRUE(s.replaceAsked.empty());
    EXPECT_EQ(ReadText(s.a), kProgram);
    EXPECT_EQ(s.frame->ActiveChild()->Document().GetPathName(), s.b);
}

// Every writer of the program pointed at every file in use, under every
// name: the refusal shown, no question to replace, the converter not run,
// no byte changed.
TEST(StaplFilesInUse, EveryWriterRefusesEveryFileInUseUnderEveryNameAndAsksNothing)
{
    Stapl s;
    std::vector<inusewin::Kind> kinds = inusewin::SuiteKinds(s.folders, "StaplStepper.ini");
    kinds.push_back({"another window's document", s.a, "document"});
    std::vector<inusewin::Kind> all = kinds;
    all.push_back({"the running log", s.context.LogFileName, "log"});
    // The log may keep its name; a document is the log's "input" file.
    std::vector<inusewin::Kind> forLog = kinds;
    for (inusewin::Kind& k : forLog)
        if (k.role == "document")
            k.role = "input";

    struct Writer {
        const char* name;
        std::string prefix;
        std::function<void(const std::string& target)> point;
        std::vector<inusewin::Kind> kinds;
        std::vector<std::string> questions; // the ones the path asks before the name
    };
    // A new document run by F5: Yes to saving it names it in "Save Data
    // File"; the run does not open when that save is refused.
    staplstepper::CChildFrame* untitled = s.frame->NewDocument();
    ASSERT_NE(untitled, nullptr);
    const QPointer<QMdiSubWindow> untitledWindow = untitled;
    ASSERT_TRUE(s.frame->OpenDocument(s.b)); // b in front again
    const std::string modified = "The current file has been modified.\r\nDo you want to save the changes?";
    const Writer writers[] = {
        {"File > Save As", "output", [&](const std::string& target) { steppertest::SaveAsByKeys(*s.frame, target); },
         all},
        {"Log File Options", "log",
         [&](const std::string& target) { EXPECT_TRUE(steppertest::LogOptionsByKeys(*s.frame, target)); }, forLog},
        {"Convert SVF to STAPL", "output",
         [&](const std::string& target) {
             shellqt::AnswerNext<staplstepper::CConvertSVFtoSTAPLDlg> convert([&](staplstepper::CConvertSVFtoSTAPLDlg& d) {
                 shellqt::TypeIn(d, "source", s.source);
                 shellqt::TypeIn(d, "output", target);
                 QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("output")), Qt::Key_Return);
                 EXPECT_FALSE(d.Running()) << "the converter was started";
                 // A conversion started all the same ends before Close.
                 EXPECT_TRUE(inusewin::WaitFor([&] { return !d.Running(); }, 20000));
                 QTest::keyClick(&d, Qt::Key_Escape);
             });
             const auto windows = s.frame->Client()->subWindowList().size();
             EXPECT_TRUE(inusewin::MenuByKeys(s.frame.get(), Qt::Key_C, Qt::Key_S));
             EXPECT_TRUE(convert.seen);
             EXPECT_EQ(s.frame->Client()->subWindowList().size(), windows) << "the refused output was opened";
         },
         all},
        {"F5's Save Data File", "output",
         [&](const std::string& target) {
             ASSERT_FALSE(untitledWindow.isNull());
             s.frame->Client()->setActiveSubWindow(untitledWindow);
             auto* view = s.frame->ActiveChild()->GetEditView();
             view->setFocus();
             if (!s.frame->ActiveChild()->Document().IsModified())
                 QTest::keyClicks(view, QStringLiteral("ACTION A = P;"));
             std::string title;
             s.frame->chooseFile = [&](bool, const std::string&, const std::string& t) {
                 title = t;
                 return target;
             };
             s.frame->activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(s.frame.get()));
             QTest::keyClick(view, Qt::Key_F5);
             // The run asks from its own thread: its questions come by the
             // event loop, and its end enables Go again.
             QAction* go = s.frame->Actions().Find(staplstepper::cmd::kGo);
             EXPECT_TRUE(inusewin::WaitFor([&] { return !s.host.boxes.empty() && go->isEnabled(); }, 20000))
                 << ::testing::PrintToString(s.host.questions);
             EXPECT_EQ(title, "Save Data File");
             EXPECT_TRUE(s.frame->ActiveChild()->Document().GetPathName().empty());
             EXPECT_TRUE(s.frame->ActiveChild()->Document().IsModified());
         },
         all, {modified}},
        {"File > Print to a PDF file", "output",
         [&](const std::string& target) { steppertest::PrintByKeys(*s.frame, target, false); }, all, {}},
        {"Print Preview's Print to a PDF file", "output",
         [&](const std::string& target) { steppertest::PrintByKeys(*s.frame, target, true); }, all, {}},
    };
    const std::vector<std::string> folders = {s.dir.Path()};
    for (const Writer& w : writers) {
        for (const inusewin::Kind& kind : w.kinds) {
            for (const inuse::Spelling& name : inuse::Spellings(kind.path)) {
                SCOPED_TRACE(std::string(w.name) + " over " + kind.what + " as " + name.how);
                s.host.boxes.clear();
                s.host.questions.clear();
                s.replaceAsked.clear();
                const auto before = inusewin::SnapshotAll(folders);
                w.point(name.name);
                ASSERT_EQ(s.host.boxes.size(), 1u) << ::testing::PrintToString(s.host.boxes);
                EXPECT_TRUE(inusewin::NamesRefusal(s.host.boxes[0], w.prefix, name.name, kind.role, false))
                    << s.host.boxes[0];
                EXPECT_TRUE(s.replaceAsked.empty());
                EXPECT_EQ(s.host.questions, w.questions);
                EXPECT_EQ(inuse::Changed(before, inusewin::SnapshotAll(folders)), std::vector<std::string>{});
                EXPECT_FALSE(fs::exists(s.converted)) << "the converter ran";
            }
        }
    }
}

// Ctrl+S of a file with a second name writes the one file both names show;
// a Save through a symbolic link replaces the file it points at and leaves
// the link a link.
TEST(StaplFilesInUse, SaveThroughAHardOrASymbolicLinkReachesTheOneFile)
{
    Stapl s;
    const std::string target = s.File("linked.stp");
    WriteText(target, kProgram);
    const std::string hard = s.File("hard.stp");
    fs::create_hard_link(target, hard);
    const std::string soft = s.File("soft.stp");
    fs::create_symlink("linked.stp", soft);
    for (const std::string& name : {hard, soft, target}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(s.frame->OpenDocument(name));
        auto* view = s.frame->ActiveChild()->GetEditView();
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("'x"));
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(s.host.boxes.empty()) << ::testing::PrintToString(s.host.boxes);
        const std::string text = ReadText(target);
        EXPECT_EQ(text.rfind("'x", 0), 0u) << text;
        EXPECT_EQ(ReadText(hard), text);
        EXPECT_EQ(fs::hard_link_count(target), 2u);
        EXPECT_TRUE(fs::is_symlink(soft));
        const QPointer<QMdiSubWindow> window = s.frame->ActiveChild();
        window->close();
        ASSERT_TRUE(inusewin::WaitFor([&] { return window.isNull(); }));
    }
}

} // namespace
