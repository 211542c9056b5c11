// SvfStepper's writers pointed by keys at files in use: Save As, Log File
// Options, the SVF Options' composite file, the TKE editor's Save and Print
// to a PDF file refuse another window's document, the suite's settings and
// logs under every name before any question of the program's (the print
// dialog's own may come first); a Save through a hard or symbolic link
// reaches the one file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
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
#include "programs/svfstepper/shell/SvfStepperDoc.h"
#include "programs/svfstepper/shell/SvfStepperStart.h"
#include "programs/svfstepper/windows/ChildFrame.h"
#include "programs/svfstepper/windows/MainFrame.h"
#include "programs/svfstepper/windows/SvfStepperView.h"
#include "rules/ConverterRunner.h"
#include "stepper/windows/tests/StepperInUse.h"
#include "widgets/models/RecordingHost.h"
#include "widgets/tests/InUseWindows.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadText;
using testsupport::WriteText;

struct QuietUi : svfstepper::StartupUi {
    void InfoBox(const std::string&) override {}
    void MessageBox(const std::string& text) override { said.push_back(text); }
    bool AskLogFileOptions(stepper::StepperContext&, std::string&) override { return false; }
    std::vector<std::string> said;
};

svfstepper::StartPlaces Places(const std::string& root)
{
    svfstepper::StartPlaces p;
    p.exePath = root + "/bin/svfstepper";
    p.profilePath = root + "/config/tarkon/SvfStepper.ini";
    p.stateDir = root + "/state/tarkon";
    return p;
}

const char* const kText = "! a chain of one\r\nRUNTEST 10 TCK;\r\n";

// SvfStepper started in a folder of its own, with the suite's folders
// below it, a.svf and b.svf open (b in front).
struct Svf {
    Svf()
    {
        fs::create_directories(dir.Path() + "/bin");
        fs::create_directories(dir.Path() + "/run");
        fs::permissions(dir.Path() + "/run", fs::perms::owner_all);
        WriteText(Places(dir.Path()).profilePath, "[Port and Cable Setting]\r\nCable=SIM\r\n");
        EXPECT_TRUE(svfstepper::PrepareStart(context, ui, svfstepper::CommandLine{}));
        stepper::StartLog(context, ui);
        frame = std::make_unique<svfstepper::CMainFrame>(context, host);
        frame->showBox = [this](const std::string& text) { host.boxes.push_back(text); };
        frame->askSave = [](const std::string&) { return 0; };
        frame->askReplace = [this](const std::string& question) {
            replaceAsked.push_back(question);
            return true;
        };
        frame->resize(900, 700);
        frame->Start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        a = File("a.svf");
        b = File("b.svf");
        WriteText(a, kText);
        WriteText(b, "! the other\r\n");
        EXPECT_TRUE(frame->OpenDocument(a));
        EXPECT_TRUE(frame->OpenDocument(b));
    }
    ~Svf()
    {
        for (QMdiSubWindow* w : frame->Client()->subWindowList())
            if (auto* f = qobject_cast<svfstepper::CChildFrame*>(w))
                f->canClose = nullptr;
        frame.reset();
    }
    std::string File(const std::string& name) const { return dir.Path() + "/" + name; }
    void Clear()
    {
        host.boxes.clear();
        host.questions.clear();
        replaceAsked.clear();
    }

    bkit::PrivateTempDir dir{"svfinuse"};
    inusewin::SuiteFolders folders{dir.Path()};
    platform::test::ScopedEnv runtime{"XDG_RUNTIME_DIR", (dir.Path() + "/run").c_str()};
    QuietUi ui;
    svfstepper::SvfStepperContext context{Places(dir.Path())};
    widgets::RecordingHost host;
    std::unique_ptr<svfstepper::CMainFrame> frame;
    std::string a, b;
    std::vector<std::string> replaceAsked;
};

// File > Save As over a.svf while a.svf's own window shows it: refused
// before the question to replace it; a.svf keeps its text.
TEST(SvfFilesInUse, SaveAsOverAnotherWindowsDocumentIsRefusedBeforeTheReplaceQuestion)
{
    Svf s;
    widgetstest::FileDialogAnswer saveAs(s.a);
    ASSERT_TRUE(inusewin::MenuByKeys(s.frame.get(), Qt::Key_F, Qt::Key_A));
    ASSERT_TRUE(saveAs.seen);
    EXPECT_EQ(saveAs.title, "Save As");
    EXPECT_EQ(s.host.boxes, std::vector<std::string>{"output file " + s.a + " is the document file.\r\n"});
    EXPECT_TRUE(s.replaceAsked.empty());
    EXPECT_EQ(ReadText(s.a), kText);
    EXPECT_EQ(s.frame->ActiveChild()->Document().GetPathName(), s.b);
}

// Configuration > Log File Options naming Tarkon's settings: refused, the
// settings unchanged, nothing appended, and the next start leaves
// Tarkon.ini whole.
TEST(SvfFilesInUse, LogFileOptionsRefuseTarkonsSettingsAndTheNextStartLeavesThemWhole)
{
    Svf s;
    const std::string tarkonIni = s.folders.Config("Tarkon.ini");
    WriteText(tarkonIni, "[Recent File List]\r\nFile1=/chains/board.xcf\r\n");
    const auto before = inusewin::SnapshotAll({s.dir.Path()});
    EXPECT_TRUE(steppertest::LogOptionsByKeys(*s.frame, tarkonIni));
    EXPECT_EQ(s.host.boxes, std::vector<std::string>{"log file " + tarkonIni + " is the settings file.\r\n"});
    EXPECT_EQ(inuse::Changed(before, inusewin::SnapshotAll({s.dir.Path()})), std::vector<std::string>{});
    EXPECT_NE(s.context.LogFileName, tarkonIni);

    QuietUi ui;
    svfstepper::SvfStepperContext again{Places(s.dir.Path())};
    ASSERT_TRUE(svfstepper::PrepareStart(again, ui, svfstepper::CommandLine{}));
    stepper::StartLog(again, ui);
    EXPECT_EQ(again.LogFileName, s.context.LogFileName);
    EXPECT_EQ(ReadText(tarkonIni), "[Recent File List]\r\nFile1=/chains/board.xcf\r\n");
}

// Every writer of the program pointed at every file in use, under every
// name: the refusal shown, no question to replace, no byte changed.
TEST(SvfFilesInUse, EveryWriterRefusesEveryFileInUseUnderEveryNameAndAsksNothing)
{
    Svf s;
    std::vector<inusewin::Kind> kinds = inusewin::SuiteKinds(s.folders, "SvfStepper.ini");
    kinds.push_back({"another window's document", s.a, "document"});
    const inusewin::Kind log{"the running log", s.context.LogFileName, "log"};
    // The composite file's name must hold ".cmp": a document so named.
    const inusewin::Kind composite{"another window's .cmp document", s.File("held.cmp"), "document"};
    WriteText(composite.path, "! held\r\n");
    ASSERT_TRUE(s.frame->OpenDocument(composite.path));
    ASSERT_TRUE(s.frame->OpenDocument(s.b));

    struct Writer {
        const char* name;
        std::string prefix; // the refusal's first word
        bool byDialog;
        std::function<void(const std::string& target)> point;
        std::vector<inusewin::Kind> kinds;
    };
    // A document read from a TKE file saves through svf2tke10 into the
    // target its Save asks for every time.
    const std::string converter = s.File("bin/TarkonEmbedded/Version10/svf2tke10");
    fs::create_directories(fs::path(converter).parent_path());
    fs::create_symlink(std::string(TARKON_BIN_DIR) + "/TarkonEmbedded/Version10/svf2tke10", converter);
    for (const char* name : {"t", "held"})
        ASSERT_TRUE(rules::RunProcess(converter, {"-infile", s.a, "-outfile", s.File(std::string(name) + ".tke")},
                                      s.dir.Path())
                        .Succeeded());
    const inusewin::Kind heldTke{"another window's TKE document", s.File("held.tke"), "document"};
    ASSERT_TRUE(s.frame->OpenDocument(heldTke.path));
    ASSERT_TRUE(s.frame->OpenDocument(s.File("t.tke")));
    const QPointer<QMdiSubWindow> tkeWindow = s.frame->ActiveChild();
    ASSERT_TRUE(s.frame->ActiveChild()->Document().IsTke());
    ASSERT_TRUE(s.frame->OpenDocument(s.b));

    std::vector<inusewin::Kind> all = kinds;
    all.push_back(log);
    all.push_back(composite);
    std::vector<inusewin::Kind> forTke = all;
    forTke.push_back(heldTke);
    // The log may keep its name; a document is the log's "input" file.
    std::vector<inusewin::Kind> forLog = kinds;
    for (inusewin::Kind& k : forLog)
        if (k.role == "document")
            k.role = "input";
    const Writer writers[] = {
        {"File > Save As", "output", false,
         [&](const std::string& target) { steppertest::SaveAsByKeys(*s.frame, target); }, all},
        {"Log File Options", "log", false,
         [&](const std::string& target) { EXPECT_TRUE(steppertest::LogOptionsByKeys(*s.frame, target)); }, forLog},
        {"the SVF Options' composite file", "output", false,
         [&](const std::string& target) {
             ASSERT_TRUE(inusewin::MenuByKeys(s.frame.get(), Qt::Key_C, Qt::Key_O));
             QPointer<QDialog> d;
             ASSERT_TRUE(inusewin::WaitFor([&] {
                 d = s.frame->findChild<QDialog*>(QStringLiteral("SvfOptionsDialog"));
                 return d && d->isVisible();
             }));
             auto* write = d->findChild<QCheckBox*>(QStringLiteral("writeComposite"));
             ASSERT_TRUE(write);
             if (!write->isChecked()) {
                 write->setFocus();
                 QTest::keyClick(write, Qt::Key_Space);
             }
             ASSERT_TRUE(write->isChecked());
             shellqt::TypeIn(*d, "compositeFile", target);
             QTest::keyClick(d->findChild<QLineEdit*>(QStringLiteral("compositeFile")), Qt::Key_Return);
             EXPECT_TRUE(d->isVisible()) << "a refused file keeps the options open";
             d->close();
             ASSERT_TRUE(inusewin::WaitFor([&] { return d.isNull(); }));
         },
         {composite}},
        {"the TKE editor's Save", "output", true,
         [&](const std::string& target) { steppertest::HexSaveByKeys(*s.frame, Qt::Key_C, Qt::Key_T, target); }, all},
        {"a TKE document's Ctrl+S", "output", false,
         [&](const std::string& target) {
             ASSERT_FALSE(tkeWindow.isNull());
             s.frame->Client()->setActiveSubWindow(tkeWindow);
             auto* view = s.frame->ActiveChild()->GetEditView();
             view->setFocus();
             QTest::keyClicks(view, QStringLiteral("!"));
             s.frame->chooseTkeTarget = [target](const std::string&) { return target; };
             s.frame->activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(s.frame.get()));
             QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
             s.frame->chooseTkeTarget = [](const std::string&) { return std::string(); };
         },
         forTke},
        {"File > Print to a PDF file", "output", true,
         [&](const std::string& target) { steppertest::PrintByKeys(*s.frame, target, false); }, all},
        {"Print Preview's Print to a PDF file", "output", true,
         [&](const std::string& target) { steppertest::PrintByKeys(*s.frame, target, true); }, all},
    };
    const std::vector<std::string> folders = {s.dir.Path()};
    for (const Writer& w : writers) {
        for (const inusewin::Kind& kind : w.kinds) {
            for (const inuse::Spelling& name : inuse::Spellings(kind.path)) {
                SCOPED_TRACE(std::string(w.name) + " over " + kind.what + " as " + name.how);
                s.Clear();
                const auto before = inusewin::SnapshotAll(folders);
                w.point(name.name);
                ASSERT_EQ(s.host.boxes.size(), 1u) << ::testing::PrintToString(s.host.boxes);
                EXPECT_TRUE(inusewin::NamesRefusal(s.host.boxes[0], w.prefix, name.name, kind.role, w.byDialog))
                    << s.host.boxes[0];
                EXPECT_TRUE(s.replaceAsked.empty() && s.host.questions.empty())
                    << ::testing::PrintToString(s.host.questions);
                EXPECT_EQ(inuse::Changed(before, inusewin::SnapshotAll(folders)), std::vector<std::string>{});
            }
        }
    }
}

// Ctrl+S of a file with a second name writes the one file both names show;
// a Save through a symbolic link replaces the file it points at and leaves
// the link a link.
TEST(SvfFilesInUse, SaveThroughAHardOrASymbolicLinkReachesTheOneFile)
{
    Svf s;
    const std::string target = s.File("linked.svf");
    WriteText(target, kText);
    const std::string hard = s.File("hard.svf");
    fs::create_hard_link(target, hard);
    const std::string soft = s.File("soft.svf");
    fs::create_symlink("linked.svf", soft);
    for (const std::string& name : {hard, soft, target}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(s.frame->OpenDocument(name));
        auto* view = s.frame->ActiveChild()->GetEditView();
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("! x"));
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(s.host.boxes.empty()) << ::testing::PrintToString(s.host.boxes);
        const std::string text = ReadText(target);
        EXPECT_EQ(text.rfind("! x", 0), 0u) << text;
        EXPECT_EQ(ReadText(hard), text);
        EXPECT_EQ(fs::hard_link_count(target), 2u);
        EXPECT_TRUE(fs::is_symlink(soft));
        const QPointer<QMdiSubWindow> window = s.frame->ActiveChild();
        window->close();
        ASSERT_TRUE(inusewin::WaitFor([&] { return window.isNull(); }));
    }
}

} // namespace
