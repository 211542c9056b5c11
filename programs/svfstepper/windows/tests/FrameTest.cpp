// SvfStepper's windows on the offscreen platform: the main frame with its
// commands, the document window split into panes on one text, and Step,
// Go and Reset on the simulated board, run on a worker thread.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "base/PrivateTempDir.h"
#include "base/tests/TextFiles.h"
#include "cable/CableLink.h"
#include "cable/tests/LockHolder.h"
#include "cable/windows/CableSetupDialog.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "programs/svfstepper/debug/SvfLines.h"
#include "programs/svfstepper/player/SvfStepperPlayer.h"
#include "programs/svfstepper/shell/SvfCommands.h"
#include "programs/svfstepper/shell/SvfStepperDoc.h"
#include "programs/svfstepper/shell/SvfStepperStart.h"
#include "programs/svfstepper/windows/ChildFrame.h"
#include "programs/svfstepper/windows/MainFrame.h"
#include "programs/svfstepper/windows/SteppingRun.h"
#include "programs/svfstepper/windows/SvfOptionsDialog.h"
#include "programs/svfstepper/windows/SvfOutputDialog.h"
#include "programs/svfstepper/windows/SvfStepperView.h"
#include "programs/svfstepper/windows/TkeHexEditorDialog.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "rules/ConverterRunner.h"
#include "stepper/windows/tests/FrameLooks.h"
#include "stepper/windows/ManualTapDialog.h"
#include "stepper/windows/SrlFunctionsDialog.h"
#include "stepper/windows/TapDiagramView.h"
#include "platform/system/LogFile.h"
#include "platform/system/tests/ScopedEnv.h"
#include "widgets/DesktopFiles.h"
#include "widgets/DescView.h"
#include "widgets/DialogParts.h"
#include "widgets/HexEditCtrl.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "svfplayer/SvfPlayer.h"
#include "widgets/Menus.h"
#include "widgets/QtText.h"
#include "widgets/tests/DesktopStandIn.h"
#include "widgets/tests/HexEditorClosing.h"
#include "widgets/models/RecordingHost.h"
#include "base/tests/ReadOnlyFolder.h"
#include "widgets/models/TextEditor.h"

namespace {

using testsupport::ReadText;
using testsupport::WriteText;

namespace fs = std::filesystem;
using svfstepper::CChildFrame;
using svfstepper::CMainFrame;
namespace cmd = svfstepper::cmd;
namespace t = widgets::textcmd;

// The default board's IDCODEs, then a wait.
const char* const kChain = "! the three IDs\r\n"
                           "SIR 22 TDI (010101) TDO (010101) MASK (030303);\r\n"
                           "SDR 96 TDI (0)\r\n"
                           "  TDO (1A5C0EFB2B6D1EFB3C7E2EFB);\r\n"
                           "RUNTEST 10 TCK;\r\n";

// Stands in for the start-up boxes and questions, so PrepareStart and StartLog cannot stop a test
// at a dialog: texts are dropped and the log file question is answered with false.
struct QuietUi : svfstepper::StartupUi {
    void InfoBox(const std::string&) override {}
    void MessageBox(const std::string&) override {}
    bool AskLogFileOptions(stepper::StepperContext&, std::string&) override { return false; }
};

// All paths lie under the test's temporary folder, so the user's own settings and log are left
// alone. The ini path is the file Program writes before the start, and tests that need a help page
// or a converter work in bin, beside exePath.
svfstepper::StartPlaces Places(const std::string& root)
{
    svfstepper::StartPlaces p;
    p.exePath = root + "/bin/svfstepper";
    p.profilePath = root + "/config/tarkon/SvfStepper.ini";
    p.stateDir = root + "/state/tarkon";
    return p;
}

// A started program on the simulated board: its context, a recording host
// and the main frame.
struct Program {
    // The order counts. The folders, XDG_RUNTIME_DIR and the ini file have to be there before
    // PrepareStart, and the simulated board has to be current before a command can reach it. The
    // constructor returns after waiting for the window to be exposed, so tests can send keys at
    // once.
    Program()
    {
        platform::LptGateReset();
        fs::create_directories(dir.Path() + "/bin");
        fs::create_directories(dir.Path() + "/config/tarkon");
        fs::create_directories(dir.Path() + "/run");
        // The permissions are replaced, not added to: the XDG rules ask for a runtime folder that
        // its owner alone can enter.
        fs::permissions(dir.Path() + "/run", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (dir.Path() + "/run").c_str(), 1);
        WriteText(dir.Path() + "/config/tarkon/SvfStepper.ini", "[Port and Cable Setting]\r\nCable=SIM\r\n");
        std::string error;
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default", error);
        sim::SetCurrentBoard(board);
        svfstepper::PrepareStart(context, ui, svfstepper::CommandLine{});
        stepper::StartLog(context, ui);
        frame = std::make_unique<CMainFrame>(context, host);
        // These hooks replace modal boxes, which would block the test. Texts go to `shown`, an
        // unsaved edit is answered with 0, which is No, and a file dialog returns whatever the
        // test has put into `chosen`.
        frame->showBox = [this](const std::string& text) { shown.push_back(text); };
        frame->askSave = [](const std::string&) { return 0; };
        frame->chooseFile = [this](bool, const std::string&, const std::string&) { return chosen; };
        // The user takes the file chosen: Yes to replacing one that exists.
        frame->askReplace = [this](const std::string& question) {
            replaceAsked.push_back(question);
            return true;
        };
        frame->resize(900, 700);
        frame->Start();
        (void)QTest::qWaitForWindowExposed(frame.get());
    }
    // Takes things down in the order of their use: first the run, then the frame, then the engine
    // and the board that the run plays on.
    ~Program()
    {
        if (frame->Run()) {
            // A run still going (a test that failed mid-command, a wait for
            // the cable) is stopped first, and ends with its calls to the
            // windows answered.
            if (frame->Run()->Busy())
                frame->Run()->ResetAll();
            EXPECT_TRUE(QTest::qWaitFor([this] { return !frame->Run()->Busy(); }, 20000));
        }
        // The canClose hook is emptied in each child window first, so none of them asks it
        // anything while the frame is being destroyed.
        for (QMdiSubWindow* w : frame->Client()->subWindowList())
            if (auto* f = qobject_cast<CChildFrame*>(w))
                f->canClose = nullptr;
        frame.reset();
        engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
    }
    std::string File(const std::string& name) const { return dir.Path() + "/" + name; }
    QAction* Action(std::uint32_t id) { return frame->Actions().Find(id); }
    // Checks first that the command is enabled, so a test cannot pass by firing one that the user
    // could not reach. ASSERT_TRUE leaves this function alone; the calling test goes on after the
    // failure.
    void Trigger(std::uint32_t id)
    {
        ASSERT_TRUE(Action(id)->isEnabled()) << id;
        Action(id)->trigger();
    }
    CChildFrame* Child() { return frame->ActiveChild(); }
    widgets::TextEditor& Editor() { return Child()->GetEditView()->Editor(); }
    // Keeps events flowing while it waits, up to 20 seconds. A sleep would not do, because the
    // worker needs the GUI thread to reach the editor and the boxes. It also gives false when
    // there is no run.
    bool WaitIdle() { return QTest::qWaitFor([this] { return frame->Run() && !frame->Run()->Busy(); }, 20000); }
    std::string Log() const { return ReadText(context.LogFileName); }
    // Compares whole texts, line ends included, with the boxes the host recorded. Boxes that come
    // through the frame's showBox hook are in `shown` instead and are not found here.
    bool Boxed(const std::string& text) const
    {
        for (const std::string& b : host.boxes)
            if (b == text)
                return true;
        return false;
    }

    // The order of these members matters: `dir` comes before `context`, whose initializer takes
    // its path, and `context` and `host` come before `frame`, which is built on both. The engine
    // is held by pointer so that the destructor can end it after the frame.
    std::unique_ptr<cablelink::ScopedEngine> engine = std::make_unique<cablelink::ScopedEngine>();
    bkit::PrivateTempDir dir{"svfframe"};
    std::shared_ptr<sim::SimBoard> board;
    QuietUi ui;
    svfstepper::SvfStepperContext context{Places(dir.Path())};
    widgets::RecordingHost host;
    std::unique_ptr<CMainFrame> frame;
    std::vector<std::string> shown;
    std::string chosen;
    std::vector<std::string> replaceAsked;
};

// The first start is in the middle of the screen, with the program's
// picture at every size a desktop asks; Help > About shows every value whole.
TEST(SvfFrame, OpensCentredWithItsPictureAndAboutShowsEveryValueWhole)
{
    Program p;
    steppertest::ExpectCentredWithEveryIconSize(*p.frame);
    // The answer is set up before the command, because the dialog is modal and trigger() returns
    // after it has closed. `seen` then tells whether the dialog came up at all; without that check
    // the expectations inside could be skipped unnoticed.
    shellqt::AnswerNext<QDialog> about([](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("AboutDialog"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("About SvfStepper"));
        const std::pair<const char*, const char*> values[] = {{"company", "BRENVOK"},    {"comments", ""},
                                                              {"fileVersion", "1.0.0.0"}, {"productName", "SvfStepper"},
                                                              {"productVersion", "1.1"}};
        for (const auto& [name, value] : values) {
            auto* field = d.findChild<QLineEdit*>(QString::fromLatin1(name));
            ASSERT_NE(field, nullptr) << name;
            EXPECT_EQ(field->text(), QString::fromLatin1(value)) << name;
            EXPECT_TRUE(field->isReadOnly()) << name;
        }
        steppertest::ExpectEveryValueWhole(d);
        d.accept();
    });
    p.Action(cmd::kAbout)->trigger();
    EXPECT_TRUE(about.seen);
}

// Looks at the program as it stands right after the start: one untitled document that fills the
// workspace, the stepping commands ready, a picture for each tool bar command and the header in
// the log. The last part types a line and reads it back through the accessibility interface.
TEST(SvfFrame, StartsWithANewDocumentAndTheCommandsOfThisBuild)
{
    Program p;
    ASSERT_NE(p.Child(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(p.Child()->geometry(), p.frame->Client()->viewport()->rect()) << "the first window fills the workspace";
    EXPECT_EQ(p.Child()->Document().GetTitle(), "Svf File1");
    EXPECT_EQ(p.frame->windowTitle(), QStringLiteral("SvfStepper Version 1.1 - Svf File1"));
    for (std::uint32_t id : {cmd::kStep, cmd::kMiniStep, cmd::kGo, cmd::kReset, cmd::kSplit, cmd::kOutput, cmd::kCableSetup})
        EXPECT_TRUE(p.Action(id)->isEnabled()) << id;
    // The tool bar's list has zeros among its ids; they name no command, so there is no action to
    // look up.
    for (std::uint32_t id : svfstepper::SvfToolbar())
        if (id != 0) {
            EXPECT_FALSE(p.Action(id)->icon().isNull()) << id << " has its picture on the tool bar";
        }
    // The log header has a version of its own, 7.1, which differs from the 1.1 in the window's
    // title, so neither can be derived from the other.
    EXPECT_NE(p.Log().find("Svf Stepper Version 7.1"), std::string::npos);
    // A screen reader hears the document by its title and reads the line typed.
    QTest::keyClicks(p.Child()->GetEditView(), QStringLiteral("! a"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(p.Child()->GetEditView());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::EditableText);
    EXPECT_TRUE(face->text(QAccessible::Name).startsWith(QStringLiteral("Svf File1")));
    EXPECT_FALSE(face->state().readOnly);
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("! a"));
}

// Two different pages are involved: the first check is on the page among the built files, while
// the page the program should open lies beside the program path of the test's own folder.
TEST(SvfFrame, HelpOpensTheProgramsPageAndABoxSaysWhenNoViewerOpensIt)
{
    ASSERT_TRUE(fs::is_regular_file(TARKON_BIN_DIR "/webhelp/html/Svf Stepper/index.htm")) << "the page ships";
    Program p;
    const std::string page = p.File("bin/webhelp/html/Svf Stepper/index.htm");
    {
        // Records the paths opened while this block lasts. When it ends, opening a page depends on
        // the programs found through PATH again.
        widgetstest::DesktopStandIn viewer;
        p.Trigger(cmd::kHelpContents);
        p.frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(p.frame.get()));
        QTest::keyClick(p.frame.get(), Qt::Key_F1);
        EXPECT_EQ(viewer.Paths(), (std::vector<std::string>{page, page})) << "the menu item and F1 each open it";
        EXPECT_TRUE(p.host.boxes.empty());
    }
    // With a PATH that leads nowhere no viewer can be found, so the command has to answer with the
    // box that names the page.
    const platform::test::ScopedEnv path("PATH", "/nonexistent");
    p.Trigger(cmd::kHelpContents);
    EXPECT_TRUE(p.Boxed(widgets::NoViewerText(page)));
}

// A large file is read off the window's thread: the window's timers go on
// and its status line shows a bar while it opens; then keys reach the text,
// and the bar is gone.
TEST(SvfFrame, ALargeFileOpensWhileTheWindowGoesOnWithItsProgressShown)
{
    Program p;
    {
        std::ofstream out(p.File("large.svf"), std::ios::binary);
        // The line is 79 bytes with its CRLF, so 400,000 of them make about 31.6 million bytes,
        // enough for the reading to take a noticeable time.
        const std::string line = "SDR 64 TDI (0123456789ABCDEF) TDO (0123456789ABCDEF) MASK (FFFFFFFFFFFFFFFF);\r\n";
        for (int i = 0; i < 400000; ++i)
            out << line;
    }
    int ticks = 0;
    bool barShown = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        auto* bar = p.frame->findChild<QProgressBar*>(QStringLiteral("openProgress"));
        barShown = barShown || (bar && bar->isVisible());
    });
    // A timer of 0 fires whenever the event loop has nothing else to do, so `ticks` grows only if
    // OpenDocument lets events run while it reads. The bar is looked for at each tick because it
    // is gone again when the call returns.
    tick.start(0);
    ASSERT_NE(p.frame->OpenDocument(p.File("large.svf")), nullptr);
    tick.stop();
    EXPECT_GT(ticks, 0) << "the window's thread waited for the whole file";
    EXPECT_TRUE(barShown);
    EXPECT_EQ(p.frame->findChild<QProgressBar*>(QStringLiteral("openProgress")), nullptr);
    // The last line also ends in CRLF, which leaves an empty line after it: 400,000 + 1.
    EXPECT_EQ(p.Editor().Buffer()->GetLineCount(), 400001);
    EXPECT_TRUE(p.frame->isEnabled());
    p.Editor().PlaceCursor({0, 0});
    QTest::keyClicks(p.Child()->GetEditView(), QStringLiteral("! a"));
    // The three typed characters stand before the old "SDR", so the first five are "! a" and "SD".
    EXPECT_EQ(std::string(p.Editor().Buffer()->Line(0)).substr(0, 5), "! aSD");
}

// Split turns one pane into four, and from four back into one. The panes share one buffer, so text
// typed in the first shows in the last, while each of the two keeps its own cursor.
TEST(SvfFrame, SplitPanesShowOneTextAndScrollOnTheirOwn)
{
    Program p;
    WriteText(p.File("x.svf"), kChain);
    ASSERT_NE(p.frame->OpenDocument(p.File("x.svf")), nullptr);
    p.Trigger(cmd::kSplit);
    CChildFrame* child = p.Child();
    ASSERT_EQ(child->Panes().size(), 4u);
    svfstepper::CSvfStepperView* first = child->Panes()[0];
    svfstepper::CSvfStepperView* last = child->Panes()[3];
    last->Editor().PlaceCursor({0, 4});
    first->setFocus();
    QTest::keyClicks(first, QStringLiteral("! a"));
    EXPECT_EQ(std::string(last->Editor().Buffer()->Line(0)), "! a! the three IDs");
    EXPECT_EQ(first->Editor().GetCursorPos().line, 0);
    EXPECT_EQ(last->Editor().GetCursorPos().line, 4);
    p.Trigger(cmd::kSplit);
    EXPECT_EQ(child->Panes().size(), 1u);
}

// A bar dragged to the window's edge and let go takes its row or column of
// panes away: two panes one above the other, or side by side, then one.
TEST(SvfFrame, ABarDraggedToTheEdgeLeavesTwoPanesThatScrollOnTheirOwn)
{
    Program p;
    std::string text;
    // With 200 lines the text is far longer than a pane, so the scroll values set below are within
    // the bar's range and are not cut down.
    for (int i = 0; i < 200; ++i)
        text += "RUNTEST " + std::to_string(i + 1) + " TCK;\r\n";
    WriteText(p.File("long.svf"), text);
    ASSERT_NE(p.frame->OpenDocument(p.File("long.svf")), nullptr);
    CChildFrame* child = p.Child();
    child->showMaximized();
    // Drags the bar of the named splitter; `towards` is +1 for the right or bottom edge and -1 for
    // the left or top. A horizontal splitter sets its panes side by side, so its bar moves in x,
    // and a vertical one's in y.
    const auto drag = [&](const char* splitterName, int towards) {
        auto* splitter = child->findChild<QSplitter*>(QString::fromLatin1(splitterName));
        ASSERT_TRUE(splitter) << splitterName;
        QWidget* handle = splitter->handle(1);
        const QPoint from = handle->rect().center();
        const bool across = splitter->orientation() == Qt::Horizontal;
        // The distance is the splitter's whole width or height, so the bar reaches the edge from
        // wherever it stood.
        const int far = towards * (across ? splitter->width() : splitter->height());
        const QPoint to = across ? from + QPoint(far, 0) : from + QPoint(0, far);
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        QTest::mouseMove(handle, to);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    };
    const auto layout = [&] { return std::make_pair(child->Rows(), child->Columns()); };

    p.Trigger(cmd::kSplit);
    ASSERT_EQ(child->Panes().size(), 4u);
    drag("row0", +1); // the column bar to the right edge
    ASSERT_TRUE(QTest::qWaitFor([&] { return child->Panes().size() == 2; }, 2000));
    EXPECT_EQ(layout(), std::make_pair(2, 1)) << "one above the other";
    std::vector<svfstepper::CSvfStepperView*> panes = child->Panes();
    // The remaining panes are laid out again through the event loop; a scroll value set earlier
    // could meet a range that still belongs to the old size.
    QTest::qWait(50);
    panes[0]->verticalScrollBar()->setValue(120);
    EXPECT_EQ(panes[0]->verticalScrollBar()->value(), 120);
    EXPECT_EQ(panes[1]->verticalScrollBar()->value(), 0);

    // From two panes Split goes to four, not to one; the way back to a single pane starts from
    // four.
    p.Trigger(cmd::kSplit);
    ASSERT_EQ(child->Panes().size(), 4u);
    drag("splitter", +1); // the row bar to the bottom
    ASSERT_TRUE(QTest::qWaitFor([&] { return child->Panes().size() == 2; }, 2000));
    EXPECT_EQ(layout(), std::make_pair(1, 2)) << "side by side";
    panes = child->Panes();
    QTest::qWait(50);
    // The left pane's place is taken as it is, since the split decides it. The test requires that
    // it stays there while the right pane scrolls 40 lines further.
    const int left = panes[0]->verticalScrollBar()->value();
    panes[1]->verticalScrollBar()->setValue(left + 40);
    EXPECT_EQ(panes[0]->verticalScrollBar()->value(), left);
    EXPECT_EQ(panes[1]->verticalScrollBar()->value(), left + 40);

    drag("row0", -1); // the last bar to the left edge: the left pane goes
    ASSERT_TRUE(QTest::qWaitFor([&] { return child->Panes().size() == 1; }, 2000));
    EXPECT_EQ(child->Panes()[0], panes[1]) << "the pane left standing stays";
    EXPECT_EQ(child->Panes()[0]->verticalScrollBar()->value(), left + 40);
}

// View Log File, Clear Log File and what they say when the log or its
// viewer is not there.
TEST(SvfFrame, TheLogIsShownAndClearedAndItsFailuresSaid)
{
    Program p;
    const std::string name = p.context.LogFileName;
    std::vector<std::string> viewed;
    bool viewerStarts = true;
    // The hook's result says whether the viewer started, so flipping viewerStarts brings up the
    // launch failure without touching the system.
    p.frame->viewFile = [&](const std::string& path) {
        viewed.push_back(path);
        return viewerStarts;
    };
    p.Trigger(cmd::kViewLog);
    EXPECT_EQ(viewed, std::vector<std::string>{name});
    EXPECT_TRUE(p.host.boxes.empty());

    viewerStarts = false;
    p.Trigger(cmd::kViewLog);
    EXPECT_EQ(p.host.boxes, std::vector<std::string>{"Error launching external text editor to view file.\r\n"});

    p.context.log->Write("a line");
    p.Trigger(cmd::kClearLog);
    const std::string log = p.Log();
    EXPECT_EQ(log.find("a line"), std::string::npos) << log;
    // rfind with position 0 can match at the very start alone, so this says that the cleared log
    // begins with the header and not just that it contains it.
    EXPECT_EQ(log.rfind("\t\t\tBrenvok\r\n\t\t\t  Svf Stepper Version 7.1\r\n", 0), 0u) << log;

    // Another run holding the log: nothing cleared, nothing added, and said.
    p.context.log->Write("another line");
    const std::string held = p.Log();
    {
        // A second CLogFile on the same name plays the other run. It goes out of scope before the
        // log is read again, so the comparison below sees the file after both have finished with
        // it.
        CLogFile other(CLogFile::Hooks{}, name);
        ASSERT_TRUE(other.IsOpen());
        p.host.boxes.clear();
        p.Trigger(cmd::kClearLog);
    }
    EXPECT_EQ(p.Log(), held);
    EXPECT_EQ(p.host.boxes, std::vector<std::string>{"\r\nThe log file " + name +
                                                     " is in use by another run and was not cleared.\r\n"});

    p.host.boxes.clear();
    // The file itself is taken away, so the failure now comes before any viewer is tried. That is
    // why `viewed` stays at 2, one entry from each of the two earlier View Log commands.
    fs::remove(name);
    p.Trigger(cmd::kViewLog);
    EXPECT_EQ(p.host.boxes,
              std::vector<std::string>{"\r\nError opening Report file\r\n" + name + ".\r\nNo OPEN is done.\r\n"});
    EXPECT_EQ(viewed.size(), 2u) << "no viewer for a log that is not there";
}

// Log File Options: OK with the name in use leaves the log as it is; another
// name starts that file with the header.
TEST(SvfFrame, LogFileOptionsMovesTheLogOnlyToAnotherName)
{
    Program p;
    const std::string name = p.context.LogFileName;
    // Queues the answer before the command is given: the dialog is modal, and the zero timer fires
    // inside its event loop. `file` is captured by value because answer() has returned by the time
    // the lambda runs.
    const auto answer = [](const std::string& file) {
        QTimer::singleShot(0, [file] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit*>(QStringLiteral("fileName"))->setText(QString::fromStdString(file));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        });
    };
    p.context.log->Write("a line");
    const std::string before = p.Log();
    answer(name);
    p.frame->OnCommand(cmd::kLogOptions);
    EXPECT_EQ(p.context.LogFileName, name);
    EXPECT_EQ(p.Log(), before) << "no second header";

    const std::string moved = p.File("moved.log");
    answer(moved);
    p.frame->OnCommand(cmd::kLogOptions);
    EXPECT_EQ(p.context.LogFileName, moved);
    EXPECT_EQ(ReadText(moved).rfind("\t\t\tBrenvok\r\n\t\t\t  Svf Stepper Version 7.1\r\n", 0), 0u);
    EXPECT_EQ(ReadText(name), before) << "the old log keeps its lines";
}

// Log File Options naming the open document: refused with the reason, the
// dialog stays, and neither the document nor the log in force changes.
TEST(SvfFrame, LogFileOptionsRefuseTheOpenDocument)
{
    Program p;
    const std::string name = p.context.LogFileName;
    const std::string document = p.File("x.svf");
    WriteText(document, kChain);
    ASSERT_NE(p.frame->OpenDocument(document), nullptr);
    const std::string text = ReadText(document);
    bool stayed = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The added "./" spells the open document's path in another way, so comparing the two
        // texts would not find them equal; the box quotes the name as it was typed.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileName"))->setText(QString::fromStdString(p.File("./x.svf")));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        // Read straight after the click on OK: a dialog that had accepted the name would be hidden
        // by now. The reject() that follows is needed to end the modal loop, or OnCommand would
        // not return.
        stayed = dialog->isVisible();
        dialog->reject();
    });
    p.frame->OnCommand(cmd::kLogOptions);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(p.host.boxes.size(), 1u);
    EXPECT_EQ(p.host.boxes[0], "log file " + p.File("./x.svf") + " is the input file " + document + ".\r\n");
    EXPECT_EQ(ReadText(document), text);
    EXPECT_EQ(p.context.LogFileName, name);
    EXPECT_EQ(p.context.settings.Read("Log File Options", "Name"), name) << "nothing stored";
}

// Read Only: turning it on says so and refuses typing; turning it off says
// nothing and lets the text change again.
TEST(SvfFrame, ReadOnlyIsSaidWhenTurnedOnAndRefusesTyping)
{
    Program p;
    WriteText(p.File("x.svf"), kChain);
    ASSERT_NE(p.frame->OpenDocument(p.File("x.svf")), nullptr);
    const std::string first = std::string(p.Editor().Buffer()->Line(0));
    p.Trigger(cmd::kReadOnly);
    EXPECT_EQ(p.host.boxes, std::vector<std::string>{"Document now read-only!"});
    EXPECT_TRUE(p.Action(cmd::kReadOnly)->isChecked());
    QTest::keyClicks(p.Child()->GetEditView(), QStringLiteral("x"));
    EXPECT_EQ(std::string(p.Editor().Buffer()->Line(0)), first);

    p.Trigger(cmd::kReadOnly);
    EXPECT_EQ(p.host.boxes.size(), 1u) << "turning it off says nothing";
    EXPECT_FALSE(p.Action(cmd::kReadOnly)->isChecked());
    QTest::keyClicks(p.Child()->GetEditView(), QStringLiteral("x"));
    EXPECT_EQ(std::string(p.Editor().Buffer()->Line(0)), "x" + first);
}

// A paste over a selection is one step of Edit > Undo, named after the
// deleted selection that begins it.
TEST(SvfFrame, APasteOverASelectionUndoesInOneStep)
{
    Program p;
    WriteText(p.File("x.svf"), kChain);
    ASSERT_NE(p.frame->OpenDocument(p.File("x.svf")), nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("RUNTEST 1 TCK;"));
    p.Editor().SetSelection({2, 0}, {15, 0});
    p.Trigger(t::kPaste);
    EXPECT_EQ(std::string(p.Editor().Buffer()->Line(0)), "! RUNTEST 1 TCK;");
    p.frame->UpdateCommands();
    EXPECT_EQ(p.Action(t::kUndo)->text(), QStringLiteral("&Undo Delete Selection"));
    p.Trigger(t::kUndo);
    EXPECT_EQ(std::string(p.Editor().Buffer()->Line(0)), "! the three IDs");
    // Undo being disabled after a single use shows that the deletion and the insertion were one
    // step; a second step would still be waiting here.
    EXPECT_FALSE(p.Action(t::kUndo)->isEnabled());
}

// Takes one run through its stages: a Go that stops at a breakpoint, a Step over the statement
// there, and a Go to the end. The run keeps its cable across the first stop and gives it back
// after the last statement.
TEST(SvfFrame, BreakpointStepAndGoPlayOnTheBoard)
{
    Program p;
    WriteText(p.File("x.svf"), kChain);
    ASSERT_NE(p.frame->OpenDocument(p.File("x.svf")), nullptr);
    // A breakpoint on the SDR statement.
    p.Editor().PlaceCursor({0, 2});
    QTest::keyClick(p.Child()->GetEditView(), Qt::Key_F2, Qt::ControlModifier);
    ASSERT_TRUE(p.Child()->Document().Buffer().GetLineFlags(2) & svfstepper::kBreakpointFlag);

    p.Trigger(cmd::kGo);
    // Read before any event is handled, so the command has to be disabled by the time the trigger
    // returns and not at some later update.
    EXPECT_FALSE(p.Action(cmd::kGo)->isEnabled()) << "no second run while one plays";
    ASSERT_TRUE(p.WaitIdle());
    ASSERT_EQ(p.shown, std::vector<std::string>{"Breakpoint detected.\r\n"});
    EXPECT_EQ(p.Editor().GetCursorPos().line, 2);
    EXPECT_TRUE(p.frame->Run()->HoldsCable());
    EXPECT_FALSE(p.Child()->Document().Buffer().IsReadOnlyMode()) << "editable again between statements";

    p.Trigger(cmd::kStep);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_EQ(p.Editor().GetCursorPos().line, 4) << "the next statement is marked";
    EXPECT_EQ(p.Editor().SelectedText(), "RUNT");
    EXPECT_NE(p.frame->Run()->TapState(), 0);

    p.Trigger(cmd::kGo);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_TRUE(p.Boxed("Process Done. No Error.\r\n")) << p.Log();
    EXPECT_FALSE(p.frame->Run()->HoldsCable()) << "the last statement gives the cable back";
}

// A window closed while its run stands at a breakpoint lets go of the
// cable, so that another program waiting for it can go on.
TEST(SvfFrame, ClosingTheWindowOfAStoppedRunLetsGoOfTheCable)
{
    Program p;
    WriteText(p.File("x.svf"), kChain);
    ASSERT_NE(p.frame->OpenDocument(p.File("x.svf")), nullptr);
    p.Editor().PlaceCursor({0, 2});
    QTest::keyClick(p.Child()->GetEditView(), Qt::Key_F2, Qt::ControlModifier);
    p.Trigger(cmd::kGo);
    ASSERT_TRUE(p.WaitIdle());
    ASSERT_TRUE(p.frame->Run()->HoldsCable()) << "stopped at the breakpoint";
    // The lock is tried from outside the run, and failing to get it shows that the run has it. The
    // temporary ends with this statement, so it does not stand in the way of the check after the
    // close.
    EXPECT_FALSE(cabletest::LockHolder("CableLinkParallel", 0).Holding()) << "the stopped run holds the cable";
    // QPointer turns null when the window is really deleted, which may come later through the
    // event loop; a plain pointer could not tell a deleted window from a hidden one.
    const QPointer<CChildFrame> closing(p.Child());
    p.Trigger(cmd::kClose);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([] { return cabletest::LockHolder("CableLinkParallel", 0).Holding(); }, 5000))
        << "the cable is free again";
    EXPECT_EQ(p.frame->Run(), nullptr);
}

// Reset during a Go that waits for a cable another program holds, with no
// wait message to answer, ends the wait: no statement runs.
TEST(SvfFrame, ResetEndsAGoWaitingForTheCable)
{
    Program p;
    WriteText(p.File("x.svf"), kChain);
    ASSERT_NE(p.frame->OpenDocument(p.File("x.svf")), nullptr);
    // The test itself holds the lock, so the Go cannot get past its wait. Being declared after
    // Program, this object is destroyed first, and the lock is free before Program's destructor
    // waits for the run.
    cabletest::LockHolder other("CableLinkParallel", 60000);
    ASSERT_TRUE(other.Holding());
    p.Trigger(cmd::kGo);
    // Gives the worker time to reach the wait. Busy after 200 ms means the Go is still trying,
    // with its one comment and three short statements unplayed.
    QTest::qWait(200);
    ASSERT_TRUE(p.frame->Run()->Busy()) << "the Go waits for the cable";
    p.Trigger(cmd::kReset);
    ASSERT_TRUE(p.WaitIdle()) << "the wait went on";
    EXPECT_FALSE(p.frame->Run()->HoldsCable());
    EXPECT_EQ(p.Editor().GetCursorPos().line, 0) << "back at the top";
}

// In a file longer than the view: a Go's breakpoint stop and each step's
// marked statement are brought into view.
TEST(SvfFrame, TheStatementThatRunsNextIsInView)
{
    Program p;
    std::string text = "STATE RESET;\r\n";
    for (int i = 1; i < 200; ++i)
        text += "RUNTEST " + std::to_string(i) + " TCK;\r\n";
    WriteText(p.File("long.svf"), text);
    ASSERT_NE(p.frame->OpenDocument(p.File("long.svf")), nullptr);
    p.Child()->Document().Buffer().SetLineMark(119, svfstepper::kBreakpointFlag, true, false);
    const widgets::TextEditor& editor = p.Editor();
    ASSERT_GT(editor.ScreenLines(), 5);
    ASSERT_LT(editor.ScreenLines(), 100) << "the file is longer than the view";
    // The range is half open: with a top line of 100 and 20 lines on the screen, 100 to 119 are in
    // view and 120 is not.
    const auto inView = [&](int line) {
        return line >= editor.TopLine() && line < editor.TopLine() + editor.ScreenLines();
    };
    p.Trigger(cmd::kGo);
    ASSERT_TRUE(p.WaitIdle());
    ASSERT_EQ(p.shown, std::vector<std::string>{"Breakpoint detected.\r\n"});
    EXPECT_EQ(editor.GetCursorPos(), (widgets::TextPos{0, 119}));
    EXPECT_TRUE(inView(119)) << "top " << editor.TopLine();
    for (int step = 1; step <= 4; ++step) {
        p.Trigger(cmd::kStep);
        ASSERT_TRUE(p.WaitIdle());
        EXPECT_EQ(editor.GetCursorPos().line, 119 + step);
        EXPECT_EQ(editor.SelectedText(), "RUNT");
        EXPECT_TRUE(inView(119 + step)) << "top " << editor.TopLine();
    }
}

// F11 marks the next statement: its first four characters selected, no
// more than a shorter line holds, and the cursor at the line's start.
TEST(SvfFrame, AStepMarksTheNextStatementWithTheCursorAtItsStart)
{
    Program p;
    WriteText(p.File("short.svf"), "STATE RESET;\r\nSIR\r\n 8 TDI (00);\r\nSTATE IDLE;\r\n");
    ASSERT_NE(p.frame->OpenDocument(p.File("short.svf")), nullptr);
    widgets::CTextView* view = p.Child()->GetEditView();
    const widgets::TextEditor& editor = p.Editor();
    const auto selected = [&] {
        widgets::TextPos from, to;
        editor.GetOrderedSelection(from, to);
        return std::make_pair(from, to);
    };
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F11);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_EQ(editor.GetCursorPos(), (widgets::TextPos{0, 1}));
    EXPECT_EQ(selected(), std::make_pair(widgets::TextPos{0, 1}, widgets::TextPos{3, 1})) << "SIR is three long";
    EXPECT_EQ(p.frame->Pane(svfstepper::kPanePosition)->text(), QStringLiteral("Ln 2, Col 1"));
    QTest::keyClick(view, Qt::Key_F11);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_EQ(editor.GetCursorPos(), (widgets::TextPos{0, 3}));
    EXPECT_EQ(editor.SelectedText(), "STAT");
}

// Follows the Output window through a Step, a Go to a breakpoint, a Step from there, a Reset and a
// Go to the end. The bit number tells the two kinds of run apart: a Step writes it, so the 22 of
// the SIR has to outlast the Go's 96-bit SDR.
TEST(SvfFrame, OutputViewShowsEachStepAndOnlyTheStopsOfAGo)
{
    Program p;
    WriteText(p.File("x.svf"), "! the IDs, left in Pause-DR\r\n"
                               "SIR 22 TDI (010101) TDO (010101) MASK (030303);\r\n"
                               "ENDDR DRPAUSE;\r\n"
                               "SDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFB);\r\n"
                               "STATE IRPAUSE;\r\n"
                               "! end\r\n");
    ASSERT_NE(p.frame->OpenDocument(p.File("x.svf")), nullptr);
    p.Trigger(cmd::kOutput);
    QPointer<svfstepper::CSvfOutputDlg> out = p.frame->OutputDialog();
    ASSERT_TRUE(out);
    EXPECT_FALSE(p.Action(cmd::kOutput)->isEnabled()) << "one view at a time";
    EXPECT_EQ(out->windowTitle(), QStringLiteral("Output"));
    EXPECT_EQ(out->StateText(), "") << "nothing is shown before the player moves";
    EXPECT_EQ(out->Digit("bitNumber"), 0);

    p.Editor().PlaceCursor({0, 1});
    p.Trigger(cmd::kStep);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return out->StateText() == "Run-Test/Idle"; }, 2000)) << out->StateText();
    EXPECT_EQ(out->Digit("bitNumber"), 22);

    // A breakpoint on STATE: the Go stops with the TAP in Pause-DR.
    p.Editor().PlaceCursor({0, 4});
    QTest::keyClick(p.Child()->GetEditView(), Qt::Key_F2, Qt::ControlModifier);
    // The ENDDR and the SDR are played before the breakpoint. ENDDR DRPAUSE makes the scan come to
    // rest in Pause-DR instead of Run-Test/Idle, a state that could not be left over from the Step
    // before.
    p.Trigger(cmd::kGo);
    EXPECT_TRUE(out->Busy()) << "the picture goes round during the Go";
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_EQ(p.shown.back(), "Breakpoint detected.\r\n");
    EXPECT_FALSE(out->Busy());
    EXPECT_EQ(out->StateText(), "Pause-DR");
    EXPECT_EQ(out->Picture()->Current(), platform::jtag::TapState::PauseDR);
    // A display value sent by the worker would arrive through the event loop, so it gets 50 ms to
    // do so; reading the digit at once could miss a late write.
    QTest::qWait(50);
    EXPECT_EQ(out->Digit("bitNumber"), 22) << "the Go's 96-bit scan was not written into the view";

    // A Step on the breakpoint line: the statement's moves are shown.
    p.Trigger(cmd::kStep);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return out->StateText() == "Pause-IR"; }, 2000)) << out->StateText();

    p.Trigger(cmd::kReset);
    EXPECT_TRUE(QTest::qWaitFor([&] { return out->Digit("bitNumber") == 0; }, 2000)) << "Reset All clears the view";

    // A Go to the end shows Run-Test/Idle wherever the TAP rests.
    QTest::keyClick(p.Child()->GetEditView(), Qt::Key_F2, Qt::ControlModifier | Qt::ShiftModifier);
    p.Trigger(cmd::kGo);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_TRUE(p.Boxed("Process Done. No Error.\r\n")) << p.Log();
    EXPECT_EQ(out->StateText(), "Run-Test/Idle");
    EXPECT_EQ(out->Picture()->Current(), platform::jtag::TapState::RunTestIdle);

    // Closing deletes the dialog, and after that the Output command can be used again. The Go that
    // follows has to run to its end with no window to report to.
    out->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return out.isNull(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kOutput)->isEnabled(); }, 2000));
    p.Trigger(cmd::kGo);
    ASSERT_TRUE(p.WaitIdle()) << "a Go with the view closed";
}

// After Reset All the player no longer knows where the TAP is: a Go that
// stops before any move says "Unknown" and marks no state, rather than the
// state of the run before.
TEST(SvfFrame, AGoStoppedBeforeAnyMoveMarksNoState)
{
    Program p;
    WriteText(p.File("u.svf"), "! start\r\n"
                               "ENDDR DRPAUSE;\r\n"
                               "SDR 8 TDI (00);\r\n"
                               "RUNTEST 1 TCK;\r\n");
    ASSERT_NE(p.frame->OpenDocument(p.File("u.svf")), nullptr);
    p.Trigger(cmd::kOutput);
    QPointer<svfstepper::CSvfOutputDlg> out = p.frame->OutputDialog();
    ASSERT_TRUE(out);
    p.Editor().PlaceCursor({0, 1});
    // This Step plays the ENDDR, which sets the end state. The second one plays the scan and
    // brings the TAP to Pause-DR, which gives the picture the mark that the later stop has to
    // remove.
    p.Trigger(cmd::kStep);
    ASSERT_TRUE(p.WaitIdle());
    p.Trigger(cmd::kStep);
    ASSERT_TRUE(p.WaitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return out->StateText() == "Pause-DR"; }, 2000)) << out->StateText();
    ASSERT_TRUE(out->Picture()->Marked());

    // The Go starts at the top again and stops on the first statement.
    p.Trigger(cmd::kReset);
    ASSERT_TRUE(p.WaitIdle());
    p.Child()->Document().Buffer().SetLineMark(1, svfstepper::kBreakpointFlag, true, false);
    p.Trigger(cmd::kGo);
    ASSERT_TRUE(p.WaitIdle());
    ASSERT_EQ(p.shown.back(), "Breakpoint detected.\r\n");
    EXPECT_EQ(out->StateText(), "Unknown");
    EXPECT_FALSE(out->Picture()->Marked());
    // Goes through all sixteen TAP states, since a button left checked would show a state even
    // though the picture reports no mark.
    for (int s = 0; s < 16; ++s)
        EXPECT_FALSE(out->Picture()->Button(static_cast<platform::jtag::TapState>(s))->isChecked()) << s;

    // The next move marks its state again.
    p.Trigger(cmd::kStep);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return out->Picture()->Marked(); }, 2000));
}

// One wrong digit in the expected TDO makes the SDR fail on an otherwise good file. The failure
// has to show in three places: the box, the cursor and the document's status window, which goes on
// collecting when a Step fails at the same statement.
TEST(SvfFrame, AFailingStatementIsSaidAndLogged)
{
    Program p;
    std::string text = kChain;
    // Changes the last digit from B (1011) to A (1010), a difference of a single bit. The bracket
    // in the search text pins it to the end of the value.
    text.replace(text.find("2EFB)"), 5, "2EFA)");
    WriteText(p.File("bad.svf"), text);
    ASSERT_NE(p.frame->OpenDocument(p.File("bad.svf")), nullptr);
    p.Trigger(cmd::kGo);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_TRUE(p.Boxed("Process Error at line#:3\r\n")) << p.Log();
    EXPECT_EQ(p.Editor().GetCursorPos().line, 2);
    // The document window's status window keeps what the runs said.
    widgets::CColorEdit* status = p.Child()->GetStatusPane()->m_editStatus;
    // The cursor still stands on the failing statement, so the Step fails there too; its text is
    // added below the first one, and the comparison holds both.
    p.Trigger(cmd::kStep);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_EQ(status->toPlainText(),
              QStringLiteral("Process Error at line#:3\nProcessing Error (Check the log file for further details)\n"));
    EXPECT_TRUE(status->isReadOnly());
    status->Clear();
    EXPECT_TRUE(status->toPlainText().isEmpty());
    EXPECT_TRUE(status->isReadOnly()) << "cleared, it stays read-only";
}

// A Go or a Step on a cable type that names no cable plays nothing, not
// even with Continue on Error: a box and the log say why.
TEST(SvfFrame, ACableTypeThatNamesNoCableIsRefusedAtGoAndStep)
{
    Program p;
    WriteText(p.File("x.svf"), "SIR 22 TDI (010101);\r\nSDR 96 TDI (0);\r\nRUNTEST 10 TCK;\r\n");
    ASSERT_NE(p.frame->OpenDocument(p.File("x.svf")), nullptr);
    const std::string refused = "\r\nCable NARV Serial is not supported.\r\n";
    // The same checks run without and with Continue on Error, which must not turn a missing cable
    // into a run that fails its way to the end. The ini file is rewritten while the program runs,
    // so the commands have to read it when they start.
    for (const char* options : {"", "[Svf Stepper Options]\r\nContinueOnError Option=TRUE\r\n"}) {
        SCOPED_TRACE(options);
        WriteText(p.File("config/tarkon/SvfStepper.ini"),
                  std::string("[Port and Cable Setting]\r\nCable=NARV Serial\r\n") + options);
        for (const std::uint32_t command : {cmd::kGo, cmd::kStep}) {
            p.shown.clear();
            p.host.boxes.clear();
            p.Trigger(command);
            ASSERT_TRUE(p.WaitIdle());
            // Exactly one: the refusal comes once for the command and not once for each of the
            // file's three statements.
            EXPECT_EQ(std::count(p.shown.begin(), p.shown.end(), refused), 1) << command;
            EXPECT_FALSE(p.Boxed("Process Done. No Error.\r\n")) << command;
            EXPECT_FALSE(p.frame->Run()->HoldsCable()) << command;
            EXPECT_EQ(p.board->Chain().RisingEdges(), 0u) << command << ": nothing reached the board";
        }
    }
    EXPECT_NE(p.Log().find(refused), std::string::npos) << p.Log();
    // The counterpart: with SIM back in the ini file the same text plays to its end and clocks the
    // board, so the refusals above came from the cable type and not from the file.
    WriteText(p.File("config/tarkon/SvfStepper.ini"), "[Port and Cable Setting]\r\nCable=SIM\r\n");
    p.Editor().PlaceCursor({0, 0});
    p.Trigger(cmd::kGo);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_TRUE(p.Boxed("Process Done. No Error.\r\n")) << p.Log();
    EXPECT_GT(p.board->Chain().RisingEdges(), 0u);
}

// A SOURCE whose PROM data cannot load says why in a box, then the step
// says it failed; the log keeps the cause.
TEST(SvfFrame, ASourceThatLoadsNothingSaysWhyInABox)
{
    Program p;
    // One row for each kind of failure: the file to write, its single statement and the exact box
    // expected for it.
    const struct {
        const char* file;
        const char* text;
        const char* box;
    } cases[] = {
        {"bit.svf", "SOURCE PROMFILE \"data.bit\";\r\n", "\r\nFile data.bit is invalid or not supported.\r\n"},
        {"buff.svf", "SOURCE PROMBUFF \"0\" \"00\";\r\n", "\r\nInvalid PROBUFF syntax.\r\n"},
    };
    for (const auto& c : cases) {
        // `shown` is compared as a whole list below, so texts from the case before must be gone.
        p.shown.clear();
        WriteText(p.File(c.file), c.text);
        ASSERT_NE(p.frame->OpenDocument(p.File(c.file)), nullptr);
        p.Trigger(cmd::kStep);
        ASSERT_TRUE(p.WaitIdle());
        // The cause comes through the frame's showBox and the failed step through the host, so the
        // two are looked for in different lists.
        EXPECT_EQ(p.shown, std::vector<std::string>{c.box}) << c.file;
        EXPECT_TRUE(p.Boxed("Processing Error (Check the log file for further details)\r\n")) << c.file;
        EXPECT_NE(p.Log().find(c.box), std::string::npos) << p.Log();
    }
}

// A LOOP block whose scan never agrees fails at its ENDLOOP line, where the
// cursor stops.
TEST(SvfFrame, AFailingLoopBlockIsNamedByItsEndloopLine)
{
    Program p;
    WriteText(p.File("loop.svf"), "SIR 22 TDI (010101);\r\nLOOP 3;\r\nSDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFA);\r\n"
                                  "ENDLOOP;\r\nRUNTEST 10 TCK;\r\n");
    ASSERT_NE(p.frame->OpenDocument(p.File("loop.svf")), nullptr);
    p.Trigger(cmd::kGo);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_TRUE(p.Boxed("Process Error at line#:4\r\n")) << p.Log();
    EXPECT_EQ(p.Editor().GetCursorPos().line, 3);
}

// Cable and I/O Port Setup between two Steps: the slave SPI box takes
// effect at its click (Cancel keeps it), OK drops the run's cable and the
// next Step takes it afresh; no setup while a statement plays.
TEST(SvfFrame, CableSetupBetweenStepsDropsTheRunsCableAtOk)
{
    Program p;
    WriteText(p.File("x.svf"), kChain);
    ASSERT_NE(p.frame->OpenDocument(p.File("x.svf")), nullptr);
    p.Editor().PlaceCursor({0, 1});
    p.Trigger(cmd::kStep);
    EXPECT_FALSE(p.Action(cmd::kCableSetup)->isEnabled()) << "the cable is in use";
    ASSERT_TRUE(p.WaitIdle());
    ASSERT_TRUE(p.frame->Run()->HoldsCable()) << (p.shown.empty() ? std::string() : p.shown.front()) << p.Log();
    EXPECT_TRUE(p.Action(cmd::kCableSetup)->isEnabled());

    bool opened = false;
    // Opens the setup once and answers it with the key: Escape for Cancel, Return for OK. The
    // answer is queued before the command because the dialog is modal. `opened` is cleared at each
    // call, so a dialog that did not come up is noticed by the caller.
    const auto setup = [&](bool clickSlaveSpi, Qt::Key key) {
        opened = false;
        QTimer::singleShot(0, [&, clickSlaveSpi, key] {
            auto* dialog = qobject_cast<CCableSetupDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            opened = true;
            EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("cableType"))->currentText(), QStringLiteral("SIM"));
            auto* slaveSpi = dialog->findChild<QCheckBox*>(QStringLiteral("slaveSpi"));
            ASSERT_NE(slaveSpi, nullptr);
            EXPECT_FALSE(slaveSpi->isChecked()) << "unchecked at every opening";
            // Aims 8 pixels from the left edge, at the box itself. A click in the middle of a wide
            // check box can land beyond its text, where it does nothing.
            if (clickSlaveSpi)
                QTest::mouseClick(slaveSpi, Qt::LeftButton, {}, QPoint(8, slaveSpi->height() / 2));
            QTest::keyClick(dialog, key);
        });
        p.Trigger(cmd::kCableSetup);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 20000));
    };
    setup(true, Qt::Key_Escape);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(p.context.SlaveSpiMode) << "Cancel keeps the click";
    EXPECT_TRUE(p.frame->Run()->HoldsCable()) << "Cancel leaves the run alone";

    // The mode is still on from the first opening, but the box opens unchecked all the same, so an
    // OK without a click turns the mode off.
    setup(false, Qt::Key_Return);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(p.context.SlaveSpiMode) << "OK takes the box as it stands";
    EXPECT_FALSE(p.frame->Run()->HoldsCable()) << "OK drops the run's cable";
    EXPECT_EQ(p.context.settings.Read("Port and Cable Setting", "Cable"), "SIM");

    p.Trigger(cmd::kStep);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_TRUE(p.frame->Run()->HoldsCable()) << "taken afresh";
    EXPECT_TRUE(p.shown.empty()) << p.shown.front();
}

// OK in Cable Setup with nothing touched keeps a port the box does not
// list (an address typed by hand, a USB cable's name): shown as it is
// stored, stored again as it was.
TEST(SvfFrame, CableSetupOkUntouchedKeepsAPortTheBoxDoesNotList)
{
    Program p;
    // One port is written as an address and the other as a cable's name. The ini file changes
    // under the running program, so the dialog has to read the port when it opens.
    for (const std::string port : {"3F8", "EzUSB-1"}) {
        const std::string ini = "[Port and Cable Setting]\r\nPort=" + port + "\r\nCable=SIM\r\n";
        WriteText(p.File("config/tarkon/SvfStepper.ini"), ini);
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CCableSetupDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->findChild<QComboBox*>(QStringLiteral("port"))->currentText();
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        p.Trigger(cmd::kCableSetup);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 20000));
        EXPECT_EQ(shown.toStdString(), port);
        EXPECT_EQ(p.context.settings.Read("Port and Cable Setting", "Port"), port);
        EXPECT_EQ(p.context.settings.Read("Port and Cable Setting", "Cable"), "SIM");
        EXPECT_TRUE(p.host.boxes.empty()) << p.host.boxes.front();
    }
}

// Reset during a Go works as a request: the Go ends between two statements, and then the reset is
// done, giving back the cable and sending the cursor to the top. All of that has to be over once
// the run is idle.
TEST(SvfFrame, ResetAllStopsAGoBetweenStatements)
{
    Program p;
    std::string text = "SIR 22 TDI (010101);\r\n";
    // So many short statements keep the Go busy long enough for the Reset to reach it in the
    // middle; with a handful it could finish first.
    for (int i = 0; i < 20000; ++i)
        text += "RUNTEST 1 TCK;\r\n";
    WriteText(p.File("long.svf"), text);
    ASSERT_NE(p.frame->OpenDocument(p.File("long.svf")), nullptr);
    p.Trigger(cmd::kGo);
    ASSERT_TRUE(p.frame->Run()->Busy());
    p.Trigger(cmd::kReset);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_FALSE(p.Boxed("Process Done. No Error.\r\n")) << "the Go stopped before its end";
    EXPECT_FALSE(p.frame->Run()->HoldsCable()) << "Reset gave the cable back";
    EXPECT_EQ(p.Editor().GetCursorPos().line, 0);
}

// A file in a read-only folder, edited: Yes to "Save changes to ...?" at the
// window's close or at File > Exit, with a save that fails, keeps the window
// and the edit; once the folder takes the file, Exit saves it and closes.
TEST(SvfFrame, AYesWhoseSaveFailsKeepsTheWindowAndTheEdit)
{
    Program p;
    const std::string folder = p.File("media");
    fs::create_directories(folder);
    WriteText(folder + "/ids.svf", kChain);
    ASSERT_NE(p.frame->OpenDocument(folder + "/ids.svf"), nullptr);
    // Typed while the folder still takes files, so the document counts as modified before the
    // first close is tried.
    QTest::keyClicks(p.Child()->GetEditView(), QStringLiteral("X"));
    testsupport::ReadOnlyFolder media(folder);
    // Where the folder cannot be made to refuse a write, the save would go through and the test
    // would say nothing, so it is skipped with the reason.
    if (!media.Ready())
        GTEST_SKIP() << media.Why();
    std::vector<std::string> questions;
    // Answers Yes (1) each time and keeps the questions, so the test can tell that each command
    // asked exactly once.
    p.frame->askSave = [&](const std::string& question) {
        questions.push_back(question);
        return 1;
    };
    QPointer<CChildFrame> window = p.Child();
    for (const std::uint32_t id : {cmd::kClose, cmd::kExit}) {
        SCOPED_TRACE(id);
        questions.clear();
        p.host.boxes.clear();
        p.Action(id)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(questions, std::vector<std::string>{"Save changes to ids.svf?"});
        ASSERT_EQ(p.host.boxes.size(), 1u);
        EXPECT_NE(p.host.LastBox().find(media.Refusal()), std::string::npos) << p.host.LastBox();
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(p.frame->isVisible());
        EXPECT_TRUE(window->Document().IsModified());
        EXPECT_EQ(window->GetEditView()->Editor().Line(0), "X! the three IDs");
        // The file must still hold its first text to the last byte; a save that emptied it before
        // failing would show here.
        EXPECT_EQ(ReadText(folder + "/ids.svf"), kChain);
    }
    // The hook still answers Yes, so with the folder open to writing the same Exit now saves the
    // edit and goes through.
    media.Release();
    p.Action(cmd::kExit)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(p.frame->isVisible());
    EXPECT_EQ(ReadText(folder + "/ids.svf").rfind("X! the three IDs", 0), 0u);
}

// File > Exit during a Go: the run stops, the unsaved edit is asked about
// as at any Exit, and the program ends; Cancel there keeps it open.
TEST(SvfFrame, ExitDuringAGoStopsTheRunAndExitsAskingAboutTheEdits)
{
    // The answer -1 is Cancel and 0 is No. Each gets a Program of its own, since No ends the
    // program.
    for (const int answer : {-1, 0}) {
        SCOPED_TRACE(answer);
        Program p;
        std::vector<std::string> asked;
        p.frame->askSave = [&](const std::string& question) {
            asked.push_back(question);
            return answer;
        };
        std::string text = "SIR 22 TDI (010101);\r\n";
        for (int i = 0; i < 20000; ++i)
            text += "RUNTEST 1 TCK;\r\n";
        WriteText(p.File("long.svf"), text);
        ASSERT_NE(p.frame->OpenDocument(p.File("long.svf")), nullptr);
        // The typed "! a" makes the first line a comment, so the SIR is not played; the 20,000
        // waits behind it still make the Go long enough to be caught running.
        QTest::keyClicks(p.Child()->GetEditView(), QStringLiteral("! a"));
        ASSERT_TRUE(p.Child()->Document().IsModified());
        p.Trigger(cmd::kGo);
        ASSERT_TRUE(p.frame->Run()->Busy());
        p.Trigger(cmd::kExit);
        // The run has to end first, and that needs the event loop, so the question is waited for
        // and not expected as soon as the command returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 20000)) << "the edit is asked about";
        EXPECT_EQ(asked, std::vector<std::string>{"Save changes to long.svf?"});
        EXPECT_FALSE(p.frame->Run()->Busy()) << "the run stopped first";
        EXPECT_FALSE(p.Boxed("Process Done. No Error.\r\n")) << "the Go stopped before its end";
        // With Cancel the window must stay, and something that should not happen cannot be waited
        // for, so a wrong close gets 100 ms to show itself.
        QTest::qWait(100);
        EXPECT_EQ(p.frame->isVisible(), answer < 0) << "Cancel keeps the program, No ends it";
        EXPECT_EQ(ReadText(p.File("long.svf")), text) << "No leaves the file as it was";
    }
}

// Presses OK four times and puts right one value after each refusal: the frequency, the composite
// file's name, an emptied length. What OK has stored before a refusal stays stored, so the profile
// shows how far each press came.
TEST(SvfFrame, SvfOptionsSavesInTurnAndStaysOpenAtTheFirstValueNotValid)
{
    Program p;
    p.Trigger(cmd::kOptions);
    QPointer<svfstepper::CSvfOptionsDlg> dialog = p.frame->OptionsDialog();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(p.Action(cmd::kOptions)->isEnabled()) << "one dialog at a time";
    auto* frequency = dialog->findChild<QComboBox*>(QStringLiteral("frequency"));
    auto* vendor = dialog->findChild<QComboBox*>(QStringLiteral("vendor"));
    auto* composite = dialog->findChild<QCheckBox*>(QStringLiteral("writeComposite"));
    auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("compositeFile"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok"));
    ASSERT_TRUE(frequency && vendor && composite && path && ok);
    EXPECT_FALSE(path->isEnabled());
    const std::string section = "Svf Stepper Options/";

    // The frequency comes before the vendor and the composite rows in OK's order, so this refusal
    // leaves its entry out of the profile.
    frequency->setEditText(QStringLiteral("12"));
    ok->click();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(p.host.boxes.back(), "Default frequency is not Valid.\r\n");
    EXPECT_EQ(p.host.profile.count(section + "frequency"), 0u) << "nothing stored";

    frequency->setEditText(QStringLiteral("10"));
    vendor->setEditText(QStringLiteral("xilinx"));
    composite->click();
    EXPECT_TRUE(path->isEnabled());
    // Neither this file nor the Run.cmp used further down exists, yet that one is taken and this
    // one refused: the name's ending makes the difference.
    path->setText(widgets::PathToQt(p.File("run.txt")));
    ok->click();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(p.host.boxes.back(), "File" + p.File("run.txt") + ": Not Found or Invalid.\r\n");
    EXPECT_EQ(p.host.profile[section + "Vendor"], "xilinx");
    // The check box is stored before the name is looked at, so TRUE stays in the profile although
    // the file name was turned down.
    EXPECT_EQ(p.host.profile[section + "Write Composite file"], "TRUE");
    EXPECT_EQ(p.host.profile.count(section + "Composite Filename"), 0u);

    // An emptied length is stored as 0, and the dialog stays for a number.
    auto* hir = dialog->findChild<QLineEdit*>(QStringLiteral("hir"));
    ASSERT_TRUE(hir);
    hir->clear();
    path->setText(widgets::PathToQt(p.File("Run.cmp")));
    ok->click();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(p.host.boxes.back(), "Please enter an integer.");
    EXPECT_EQ(p.host.profile[section + "HIR"], "0");
    EXPECT_EQ(p.host.profile[section + "Composite Filename"], p.File("Run.cmp")) << "the path as typed";

    QTest::keyClicks(hir, QStringLiteral("3"));
    ok->click();
    // QPointer turns null when the dialog is deleted, so this also rules out one that was merely
    // hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 2000)) << "OK closes it";
    EXPECT_EQ(p.host.profile[section + "HIR"], "3");
    EXPECT_EQ(p.host.profile[section + "frequency"], "10");
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kOptions)->isEnabled(); }, 2000));
}

// Each TKE command opens another editor, while SVF Options can be open once at a time. Leaving one
// editor deletes that window and must not disturb its sibling or the options dialog.
TEST(SvfFrame, TkeEditorWindowsAreIndependentAndLeaveTheOptionsDialogAlone)
{
    Program p;
    p.Trigger(cmd::kOptions);
    p.Trigger(cmd::kTkeEditor);
    p.Trigger(cmd::kTkeEditor);
    const auto editors = p.frame->findChildren<svfstepper::CTkeHexEditorDlg*>();
    ASSERT_EQ(editors.size(), 2);
    QPointer<svfstepper::CTkeHexEditorDlg> first = editors[0];
    first->findChild<QPushButton*>(QStringLiteral("exit"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 2000));
    // Brings the commands up to date at once, so the check on the Options command sees the state
    // after the editor has gone.
    p.frame->UpdateCommands();
    EXPECT_TRUE(p.frame->OptionsDialog()) << "closing the hex editor leaves SVF Options open";
    EXPECT_FALSE(p.Action(cmd::kOptions)->isEnabled());
    EXPECT_EQ(p.frame->findChildren<svfstepper::CTkeHexEditorDlg*>().size(), 1);
}

// Works on the dialog directly, with the host's recorded answers in place of boxes: first an
// editor without a file, then a loaded and changed one, then one left as it was loaded.
TEST(SvfFrame, TkeHexEditorLoadsSavesAndAsksOnlyForChangedBytes)
{
    Program p;
    svfstepper::CTkeHexEditorDlg editor(p.host);
    editor.SetModeless(false);
    EXPECT_EQ(editor.FilePath(), "noname");
    // Save right away asks for a name and writes no byte.
    editor.chooseSave = [&] { return p.File("new.tke"); };
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(ReadText(p.File("new.tke")), "");

    WriteText(p.File("a.tke"), std::string("\x01\x02\x03", 3));
    // A loaded file has its name already, so asking for one is an error; the hook reports that as
    // a failure in place of giving a path.
    editor.chooseSave = [] { ADD_FAILURE() << "a loaded file is saved in place"; return std::string(); };
    ASSERT_TRUE(editor.Load(p.File("a.tke")));
    EXPECT_EQ(editor.Bytes(), (std::vector<std::uint8_t>{1, 2, 3}));
    const std::uint8_t changed = 0xAB;
    // Writes a single byte at offset 1, which turns 01 02 03 into 01 AB 03. The host's answer set
    // below is Yes, so Exit has to save it into the same file.
    editor.HexEdit().Editor().SetData(&changed, 1, 1);
    ASSERT_TRUE(editor.Modified());
    p.host.answer = true;
    editor.Exit();
    EXPECT_EQ(p.host.questions.back(), "Do you want to save changes?");
    EXPECT_EQ(ReadText(p.File("a.tke")), std::string("\x01\xAB\x03", 3));

    // The host keeps the earlier questions, so the number so far is noted and the second editor
    // must not add to it.
    const std::size_t asked = p.host.questions.size();
    svfstepper::CTkeHexEditorDlg again(p.host);
    again.SetModeless(false);
    ASSERT_TRUE(again.Load(p.File("a.tke")));
    again.Exit();
    EXPECT_EQ(p.host.questions.size(), asked) << "unchanged bytes ask nothing";
    // A failed Load leaves the path of the file loaded before, so a later save would not go to a
    // name that could not be read.
    EXPECT_FALSE(again.Load(p.File("none.tke")));
    EXPECT_EQ(again.FilePath(), p.File("a.tke"));
}

// The closing checks are shared with other programs' hex editors; this test supplies the host, a
// way to open an editor and a folder for files.
TEST(SvfFrame, TkeHexEditorEscAndTheCloseBoxAskForTypedBytes)
{
    Program p;
    testsupport::CheckHexEditorClosing(
        p.host,
        [&]() -> widgets::CHexEditorDlg* {
            // The frame may still hold editors opened earlier, so the new one is found by
            // comparing the lists before and after the command. Null goes back when the command
            // opened none.
            const auto before = p.frame->findChildren<svfstepper::CTkeHexEditorDlg*>();
            p.Trigger(cmd::kTkeEditor);
            for (auto* e : p.frame->findChildren<svfstepper::CTkeHexEditorDlg*>())
                if (!before.contains(e))
                    return e;
            return nullptr;
        },
        p.dir.Path());
}

// The converter here is a script that sleeps 0.2 seconds and then fails. The sleep shows whether
// the window goes on during a conversion; the failure has to leave the old target file, the edit
// and the keyboard focus as they were.
TEST(SvfFrame, ATkeSaveRunsTheConverterOffTheWindowsThreadAndSaysAFailure)
{
    Program p;
    // A stand-in converter beside the program that refuses.
    const std::string converter = p.File("bin/TarkonEmbedded/Version10/svf2tke10");
    fs::create_directories(fs::path(converter).parent_path());
    WriteText(converter, "#!/bin/sh\nsleep 0.2\nexit 1\n");
    fs::permissions(converter, fs::perms::owner_all);
    WriteText(p.File("x.svf"), kChain);
    ASSERT_NE(p.frame->OpenDocument(p.File("x.svf")), nullptr);
    QTest::keyClicks(p.Child()->GetEditView(), QStringLiteral("! a"));
    WriteText(p.File("old.tke"), "old");
    // Answers the Save As dialog with the existing file; the .tke name is what sends the text
    // through the converter.
    p.chosen = p.File("old.tke");
    int painted = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { ++painted; });
    // A tick each 20 ms gives about ten during the script's 200 ms. Asking for more than two
    // leaves room for a slow machine and still fails if the window's thread is blocked.
    ticks.start(20);
    // The command returns when the conversion is over, so its results are checked below without a
    // wait.
    p.Trigger(cmd::kSaveAs);
    EXPECT_GT(painted, 2) << "the window went on while the converter ran";
    ASSERT_FALSE(p.host.boxes.empty());
    EXPECT_NE(p.host.boxes.back().find("svf2tke10 ended with code 1"), std::string::npos) << p.host.boxes.back();
    EXPECT_TRUE(p.Child()->Document().IsModified());
    EXPECT_EQ(ReadText(p.File("old.tke")), "old");
    EXPECT_TRUE(p.frame->isEnabled());
    EXPECT_FALSE(p.Child()->Document().Buffer().IsReadOnlyMode());
    // The keys go on to the text where they went before the save.
    EXPECT_EQ(QApplication::focusWidget(), p.Child()->GetEditView());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("b"));
    EXPECT_EQ(p.Editor().Line(0).substr(0, 4), "! ab");
}

// A document opened from a TKE file: every Save asks for its target
// ("Browse  TKE  Files") and writes only that; Cancel writes nothing and,
// at the close question, keeps the window with its edit. The document
// keeps its TKE name.
TEST(SvfFrame, ATkeDocumentIsSavedOnlyWhereTheUserChoosesEachTime)
{
    Program p;
    const std::string converter = p.File("bin/TarkonEmbedded/Version10/svf2tke10");
    fs::create_directories(fs::path(converter).parent_path());
    // The real converter is linked in beside the test's program and first makes c2.tke from the
    // SVF text, so the document opened below is a proper TKE file.
    fs::create_symlink(std::string(TARKON_BIN_DIR) + "/TarkonEmbedded/Version10/svf2tke10", converter);
    WriteText(p.File("c2.svf"), kChain);
    ASSERT_TRUE(rules::RunProcess(converter, {"-infile", p.File("c2.svf"), "-outfile", p.File("c2.tke")}, p.File(""))
                    .Succeeded());
    const std::string original = ReadText(p.File("c2.tke"));
    ASSERT_NE(p.frame->OpenDocument(p.File("c2.tke")), nullptr);
    svfstepper::CSvfStepperDoc& document = p.Child()->Document();
    std::vector<std::string> asked;
    std::string target;
    // Stands for the dialog that asks where to save. It notes the path offered and returns
    // `target`, which starts empty, and an empty path means Cancel.
    p.frame->chooseTkeTarget = [&](const std::string& path) {
        asked.push_back(path);
        return target;
    };
    QTest::keyClick(p.Child()->GetEditView(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(p.Child()->GetEditView(), QStringLiteral("// edited"));
    QTest::keyClick(p.Child()->GetEditView(), Qt::Key_Return);
    ASSERT_TRUE(document.IsModified());

    p.Trigger(cmd::kSave); // cancelled
    EXPECT_EQ(ReadText(p.File("c2.tke")), original);
    EXPECT_TRUE(document.IsModified());

    target = p.File("c3.svf");
    p.Trigger(cmd::kSave);
    EXPECT_EQ(ReadText(p.File("c3.svf")).rfind("// edited", 0), 0u) << ReadText(p.File("c3.svf"));
    EXPECT_EQ(ReadText(p.File("c2.tke")), original);
    EXPECT_FALSE(document.IsModified());
    // Saving to c3.svf clears the modified mark but does not rename the document, so the next Save
    // offers c2.tke again.
    EXPECT_EQ(document.GetPathName(), p.File("c2.tke"));

    // The edit went out as SVF only: the TKE file chosen now gets it too.
    target = p.File("c2.tke");
    p.Trigger(cmd::kSave);
    const std::string saved = ReadText(p.File("c2.tke"));
    EXPECT_NE(saved, original);
    // The comment can be read in the TKE file as plain text, so the edit can be searched for
    // without converting it back.
    EXPECT_NE(saved.find("edited"), std::string::npos);
    EXPECT_EQ(asked, (std::vector<std::string>(3, p.File("c2.tke"))));

    QTest::keyClicks(p.Child()->GetEditView(), QStringLiteral("X"));
    p.frame->askSave = [](const std::string&) { return 1; };
    // Yes to the question followed by Cancel at the target: the save did not take place, so the
    // close must not either. This is the fourth time a target is asked for.
    target.clear();
    QPointer<CChildFrame> window = p.Child();
    p.Trigger(cmd::kClose);
    QApplication::processEvents();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->Document().IsModified());
    EXPECT_EQ(ReadText(p.File("c2.tke")), saved);
    EXPECT_EQ(asked.size(), 4u);
}

// Mini Step on the simulated board: the SDR of the IDCODEs by hand, the
// player left as it was.
const char* const kByHand = "STATE RESET;\r\n"
                            "STATE IDLE;\r\n"
                            "SDR 96 TDI (FFFFFFFFFFFFFFFFFFFFFFFF)\r\n"
                            "  TDO (1A5C0EFB2B6D1EFB3C7E2EFB) SMASK (FFFFFFFFFFFFFFFFFFFFFFFF);\r\n"
                            "RUNTEST 10 TCK;\r\n";

// Finds a control by its type and object name. A missing one is recorded as a failure with its
// name, and the result is null.
template <class T>
T* Child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Two Steps bring the player to Run-Test/Idle with the SDR next; the scan is then done by hand in
// the Manual TAP window. The cursor goes on to the next statement, while the player's own idea of
// the TAP state must not change.
TEST(SvfFrame, MiniStepShiftsTheIdcodesByHandAndLeavesThePlayersState)
{
    Program p;
    WriteText(p.File("x.svf"), kByHand);
    ASSERT_NE(p.frame->OpenDocument(p.File("x.svf")), nullptr);
    for (int i = 0; i < 2; ++i) {
        p.Trigger(cmd::kStep);
        ASSERT_TRUE(p.WaitIdle());
    }
    ASSERT_EQ(p.Editor().GetCursorPos().line, 2);
    ASSERT_EQ(p.frame->Run()->TapState(), svfplayer::kIdle);

    std::string status, log, bits, caption;
    std::string readBack;
    stepper::TapState shown = stepper::TapState::TestLogicReset;
    // The handlers are nested as the dialogs are, each set up before the click that opens its
    // dialog. What they see is copied out, since both dialogs have closed by the time the
    // expectations after the command are checked.
    shellqt::AnswerNext<stepper::CManualTAPDlg> manual([&](stepper::CManualTAPDlg& d) {
        status = d.Status();
        log = d.LogBox();
        shellqt::AnswerNext<stepper::CSrlFunctionsDlg> srl([&](stepper::CSrlFunctionsDlg& s) {
            caption = widgets::FromQt(s.windowTitle());
            bits = widgets::FromQt(Child<QLineEdit>(s, "bits")->text());
            // With this choice the shift does not rest in Shift-DR but walks on to the ENDDR
            // state. The file sets none, so that is Run-Test/Idle.
            QTest::mouseClick(Child<QRadioButton>(s, "endsState"), Qt::LeftButton);
            Child<QCheckBox>(s, "writeLog")->setChecked(true);
            QTest::mouseClick(Child<QPushButton>(s, "execute"), Qt::LeftButton);
            readBack = s.ReadBack();
        });
        QTest::mouseClick(Child<QRadioButton>(d, "state209"), Qt::LeftButton);
        EXPECT_TRUE(srl.seen);
        shown = d.State();
        QTest::mouseClick(Child<QPushButton>(d, "done"), Qt::LeftButton);
    });
    p.Trigger(cmd::kMiniStep);
    ASSERT_TRUE(manual.seen);
    EXPECT_EQ(status, "Ready. (assumes device was left in Run-Test/Idle)");
    EXPECT_EQ(log, "SDR 96 TDI (FFFFFFFFFFFFFFFFFFFFFFFF)\r\n  TDO (1A5C0EFB2B6D1EFB3C7E2EFB) "
                   "SMASK (FFFFFFFFFFFFFFFFFFFFFFFF);");
    EXPECT_EQ(caption, "Data Register Shift Operations");
    EXPECT_EQ(bits, "96");
    EXPECT_EQ(readBack, "1A5C0EFB2B6D1EFB3C7E2EFB");
    // The shift ended in the player's ENDDR state.
    EXPECT_EQ(shown, stepper::TapState::RunTestIdle);
    // The board is asked as well, because the window shows where it takes the TAP to be; the two
    // agree only if the TMS moves were right.
    EXPECT_EQ(p.board->Chain().State(), sim::TapState::RunTestIdle);
    // The log's record, numbered; the mask is the end of SMASK.
    EXPECT_NE(p.Log().find("\r\n--------------Line1--------------:\r\nSDR 96\tTDI (FFFFFFFFFFFFFFFFFFFFFFFF) "
                           "\r\nExpected TDO(1A5C0EFB2B6D1EFB3C7E2EFB)\r\nExpected MASK(FFFFFFFFFFFFFFFFFFFFFFFF)"
                           "\r\nActual   TDO (1A5C0EFB2B6D1EFB3C7E2EFB) \r\n"),
              std::string::npos)
        << p.Log();
    // Nothing went to the player: its state stands, and the next statement is marked.
    EXPECT_EQ(p.frame->Run()->TapState(), svfplayer::kIdle);
    EXPECT_EQ(p.Editor().GetCursorPos().line, 4);
    EXPECT_TRUE(p.shown.empty());

    // The RUNTEST is by hand too; after the last statement the run's end is said.
    shellqt::AnswerNext<stepper::CManualTAPDlg> idle(
        [&](stepper::CManualTAPDlg& d) { QTest::mouseClick(Child<QPushButton>(d, "done"), Qt::LeftButton); });
    p.Trigger(cmd::kMiniStep);
    ASSERT_TRUE(idle.seen);
    EXPECT_TRUE(p.Boxed("Process Done. No Error.\r\n"));
}

// A shift by hand in the Mini Step's window: Shift-DR, "Ends state" and
// Execute; what the shift tool showed and read back and where the TAP
// stood after it; `then` goes on in the window before Done.
struct DrShiftByHand {
    // The command is passed in, so the menu item and Ctrl+F11 can both be tried. The handlers hold
    // locals by reference, which works because command() returns after the window has closed. If
    // no window came up, `seen` stays false and the other members keep their first values.
    void Run(Program& p, const std::function<void()>& command)
    {
        shellqt::AnswerNext<stepper::CManualTAPDlg> manual([&](stepper::CManualTAPDlg& d) {
            shellqt::AnswerNext<stepper::CSrlFunctionsDlg> srl([&](stepper::CSrlFunctionsDlg& s) {
                pattern = widgets::FromQt(Child<QLineEdit>(s, "pattern")->text());
                QTest::mouseClick(Child<QRadioButton>(s, "endsState"), Qt::LeftButton);
                QTest::mouseClick(Child<QPushButton>(s, "execute"), Qt::LeftButton);
                readBack = s.ReadBack();
            });
            QTest::mouseClick(Child<QRadioButton>(d, "state209"), Qt::LeftButton);
            ASSERT_TRUE(srl.seen);
            // The window's state and the board's are taken together, before `then` can move the
            // TAP on.
            afterShift = d.State();
            boardAfterShift = p.board->Chain().State();
            if (then)
                then(d);
            QTest::mouseClick(Child<QPushButton>(d, "done"), Qt::LeftButton);
        });
        command();
        seen = manual.seen;
    }
    std::function<void(stepper::CManualTAPDlg&)> then;
    bool seen = false;
    std::string pattern, readBack;
    stepper::TapState afterShift = stepper::TapState::TestLogicReset;
    sim::TapState boardAfterShift = sim::TapState::TestLogicReset;
};

// A Mini Step as the first command: no run is open, so the shift's
// "Ends state" walks on to the end state a run starts with, Run-Test/Idle,
// and the diagram says so; the next move from there ends where the diagram
// and the board agree.
TEST(SvfFrame, MiniStepFirstEndsTheShiftInRunTestIdleAsTheDiagramSays)
{
    Program p;
    WriteText(p.File("x.svf"), kByHand);
    ASSERT_NE(p.frame->OpenDocument(p.File("x.svf")), nullptr);
    // No Step comes before this, so the player has neither a cable nor a known state, and the
    // window starts from its own assumption.
    p.Editor().PlaceCursor({0, 2});
    stepper::TapState afterPause = stepper::TapState::TestLogicReset;
    sim::TapState boardAfterPause = sim::TapState::TestLogicReset;
    DrShiftByHand shift;
    shift.then = [&](stepper::CManualTAPDlg& d) {
        // Pause-DR is reached by TMS moves counted from where the window takes the TAP to be. Had
        // the shift left the board in another state, the same moves would end somewhere else
        // there, and the two states below would differ.
        QTest::mouseClick(Child<QRadioButton>(d, "state213"), Qt::LeftButton);
        afterPause = d.State();
        boardAfterPause = p.board->Chain().State();
    };
    shift.Run(p, [&] { p.Trigger(cmd::kMiniStep); });
    ASSERT_TRUE(shift.seen);
    EXPECT_EQ(shift.readBack, "1A5C0EFB2B6D1EFB3C7E2EFB") << "the shift read the IDCODEs";
    EXPECT_EQ(shift.afterShift, stepper::TapState::RunTestIdle);
    EXPECT_EQ(shift.boardAfterShift, sim::TapState::RunTestIdle);
    EXPECT_EQ(afterPause, stepper::TapState::PauseDR);
    EXPECT_EQ(boardAfterPause, sim::TapState::PauseDR);
}

// SVF leaves out a value's leading zeros: Ctrl+F11 on "SDR 34 TDI (0)" fills
// the shift's buffer with 34 zero bits, and Execute shifts them.
TEST(SvfFrame, MiniStepOnAShortValueShiftsTheScansWidth)
{
    Program p;
    WriteText(p.File("x.svf"), "SDR 34 TDI (0);\r\n");
    ASSERT_NE(p.frame->OpenDocument(p.File("x.svf")), nullptr);
    p.Editor().PlaceCursor({0, 0});
    DrShiftByHand shift;
    shift.Run(p, [&] { QTest::keyClick(p.Child()->GetEditView(), Qt::Key_F11, Qt::ControlModifier); });
    ASSERT_TRUE(shift.seen);
    // Eight hex digits hold 32 bits, so 34 bits take nine digits. In the value read back, the low
    // 32 bits are 3C7E2EFB and the two above them are the lowest of 2B6D1EFB; its last digit B is
    // 1011, which puts a 3 in front.
    EXPECT_EQ(shift.pattern, "000000000");
    EXPECT_TRUE(p.shown.empty()) << p.shown.front();
    // The low 34 bits of the three IDCODEs after reset.
    EXPECT_EQ(shift.readBack, "33C7E2EFB");
    EXPECT_EQ(shift.afterShift, stepper::TapState::RunTestIdle);
    EXPECT_EQ(shift.boardAfterShift, sim::TapState::RunTestIdle);
}

// Before any Step the player holds no cable: the window brings one up from
// the settings without a word, and the next Step takes the cable afresh.
TEST(SvfFrame, MiniStepWithoutACableBringsOneUpAndTheNextStepTakesItsOwn)
{
    Program p;
    WriteText(p.File("x.svf"), kByHand);
    ASSERT_NE(p.frame->OpenDocument(p.File("x.svf")), nullptr);
    p.Editor().PlaceCursor({0, 2});
    std::string status;
    // Neither the lamp nor a TAP state is expected to be -1, so a handler that did not get this
    // far shows in the checks below.
    int lamp = -1;
    int clocked = -1;
    shellqt::AnswerNext<stepper::CManualTAPDlg> manual([&](stepper::CManualTAPDlg& d) {
        status = d.Status();
        lamp = Child<widgets::CLed>(d, "cableStatus")->m_nColour;
        QTest::mouseClick(Child<QRadioButton>(d, "state203"), Qt::LeftButton); // TLR's own loop
        shellqt::AnswerNext<QDialog> idle([&](QDialog& r) {
            EXPECT_EQ(r.objectName(), QStringLiteral("RunTestIdleDialog"));
            QTest::mouseClick(Child<QPushButton>(r, "clock"), Qt::LeftButton);
            QTest::keyClick(&r, Qt::Key_Return); // does not close it
            EXPECT_TRUE(r.isVisible());
            QTest::keyClick(&r, Qt::Key_Escape);
        });
        QTest::mouseClick(Child<QRadioButton>(d, "state204"), Qt::LeftButton);
        EXPECT_TRUE(idle.seen);
        clocked = static_cast<int>(d.State());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    p.Trigger(cmd::kMiniStep);
    ASSERT_TRUE(manual.seen);
    // With no run open the window assumes Test-Logic-Reset; in the test with two Steps before it,
    // the same line named Run-Test/Idle.
    EXPECT_EQ(status, "Ready. (assumes device was left in Test-Logic-Reset)");
    EXPECT_EQ(lamp, 16) << "green: the cable came up";
    EXPECT_EQ(clocked, static_cast<int>(stepper::TapState::RunTestIdle));
    EXPECT_EQ(p.board->Chain().State(), sim::TapState::RunTestIdle);
    EXPECT_TRUE(p.host.boxes.empty());
    EXPECT_EQ(p.Editor().GetCursorPos().line, 4);
    ASSERT_NE(p.frame->Run()->Player().Cable(), nullptr) << "the window's cable stays the player's";
    // Bringing up a cable for the window does not count as starting a run. The player has a cable
    // but no run and no TAP state, so the next Step begins a run of its own instead of going on
    // with one.
    EXPECT_FALSE(p.frame->Run()->Player().StepRunStarted());
    EXPECT_EQ(p.frame->Run()->TapState(), 0);

    // A Step from the SDR: the run starts on a cable of its own and reads the IDCODEs.
    p.Editor().PlaceCursor({0, 2});
    p.Trigger(cmd::kStep);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_TRUE(p.shown.empty()) << p.shown.front();
    EXPECT_TRUE(p.frame->Run()->Player().StepRunStarted());
    EXPECT_EQ(p.frame->Run()->TapState(), svfplayer::kIdle);
}


// Breakpoints set by keys on the comments after the last statement: F5
// moves them to that statement with one box that says so, then stops there.
TEST(SvfFrame, GoMovesBreakpointsAfterTheLastStatementBackAndSaysSoOnce)
{
    Program p;
    WriteText(p.File("x.svf"), std::string(kChain) + "! end\r\n\r\n! more\r\n");
    ASSERT_NE(p.frame->OpenDocument(p.File("x.svf")), nullptr);
    QWidget* view = p.Child()->GetEditView();
    for (int line : {5, 7}) {
        p.Editor().PlaceCursor({0, line});
        QTest::keyClick(view, Qt::Key_F2, Qt::ControlModifier);
    }
    QTest::keyClick(view, Qt::Key_F5);
    ASSERT_TRUE(p.WaitIdle());
    EXPECT_EQ(p.shown, (std::vector<std::string>{"One or more breakpoint are not positioned on valid lines.\r\nThese "
                                                 "breakpoint have been moved to the previous valid line",
                                                 "Breakpoint detected.\r\n"}));
    auto& buffer = p.Child()->Document().Buffer();
    EXPECT_TRUE(buffer.GetLineFlags(4) & svfstepper::kBreakpointFlag);
    for (int line : {5, 7})
        EXPECT_FALSE(buffer.GetLineFlags(line) & svfstepper::kBreakpointFlag) << line;
    EXPECT_EQ(p.Editor().GetCursorPos().line, 4);
    EXPECT_EQ(p.Log().find("moved to the previous valid line"), std::string::npos) << "the box is not logged";
}

// "Advanced >>" unfolds the output view to its state picture and reads
// "Advanced <<", which folds it back.
TEST(SvfFrame, TheOutputViewsAdvancedButtonUnfoldsAndFoldsThePicture)
{
    Program p;
    p.Trigger(cmd::kOutput);
    QPointer<svfstepper::CSvfOutputDlg> out = p.frame->OutputDialog();
    ASSERT_TRUE(out);
    // The folded height is measured below and compared at the end, so the window has to be on the
    // screen with its size settled first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(out.data()));
    auto* advanced = Child<QPushButton>(*out, "advanced");
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(advanced->text(), QStringLiteral("Advanced >>"));
    EXPECT_FALSE(out->Picture()->isVisible()) << "it opens folded";
    const int folded = out->height();
    advanced->setFocus();
    QTest::keyClick(advanced, Qt::Key_Space);
    EXPECT_EQ(advanced->text(), QStringLiteral("Advanced <<"));
    EXPECT_TRUE(out->Unfolded());
    EXPECT_TRUE(out->Picture()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return out->height() > folded; }, 2000)) << out->height();
    QTest::keyClick(advanced, Qt::Key_Space);
    EXPECT_EQ(advanced->text(), QStringLiteral("Advanced >>"));
    EXPECT_FALSE(out->Picture()->isVisible());
    // The height must come back to exactly what it was; the resize may need the event loop, hence
    // the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return out->height() == folded; }, 2000)) << out->height();
    EXPECT_TRUE(out->isVisible()) << "the button changes nothing but the size";
}

// With every document closed the stepping commands have no text to run;
// the two dialogs stay at hand.
TEST(SvfFrame, SteppingCommandsNeedADocumentTheDialogsDoNot)
{
    Program p;
    ASSERT_TRUE(p.Action(cmd::kStep)->isEnabled());
    p.frame->Client()->closeAllSubWindows();
    // The windows may be deleted through the event loop and not by the call itself, so the empty
    // list is waited for before the commands are looked at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.frame->Client()->subWindowList().isEmpty(); }, 2000));
    QApplication::processEvents();
    p.frame->UpdateCommands();
    for (std::uint32_t id : {cmd::kStep, cmd::kGo, cmd::kReset, cmd::kMiniStep})
        EXPECT_FALSE(p.Action(id)->isEnabled()) << id;
    EXPECT_TRUE(p.Action(cmd::kOptions)->isEnabled());
    EXPECT_TRUE(p.Action(cmd::kOutput)->isEnabled());
    p.Trigger(cmd::kOptions);
    EXPECT_TRUE(p.frame->OptionsDialog()) << "SVF Options opens without a document";
}

// What the status bar says of the stepping commands, and the SVF Options
// dialog's check boxes and tips.
TEST(SvfFrame, SteppingCommandsAndTheOptionsDialogSayTheirOwnWords)
{
    Program p;
    struct Tip {
        std::uint32_t id;
        const char* text;
    };
    const Tip tips[] = {
        {cmd::kStep, "Step Over SVF Line"},
        {cmd::kGo, "Process SVF File"},
        {cmd::kReset, "Reset All"},
        {cmd::kMiniStep, "Manual Stepping the TAP Machine"},
        {cmd::kOptions, "Process Setup Options"},
        {cmd::kOutput, "Process Output Dialog"},
        {stepper::TextCommandId(t::kGoTo), "Go to a specified location"},
    };
    for (const Tip& tip : tips)
        EXPECT_EQ(widgets::FromQt(p.Action(tip.id)->statusTip()), tip.text) << tip.id;

    p.Trigger(cmd::kOptions);
    QPointer<svfstepper::CSvfOptionsDlg> dialog = p.frame->OptionsDialog();
    ASSERT_TRUE(dialog);
    struct Box {
        const char* name;
        const char* text;
        const char* tip;
    };
    // Object name, text and tool tip of each box. Two of them, ignoreHeaderTrailer and
    // continueOnError, come from the shared dialog, and the other three are added by
    // CSvfOptionsDlg. An empty tip means that none is expected.
    const Box boxes[] = {
        {"syntaxChecker", "Disable SVF Syntax Checker", ""},
        {"ignoreHeaderTrailer", "Ignore IR and DR Header/Trailer in SVF", "Ignore IR and DR Header/Trailer in SVF"},
        {"continueOnError", "Continue on Error", "Continue on Error"},
        {"mixedChain", "Mixed Chain", "Mixed Chain"},
        {"writeComposite", "Writing Composite File", ""},
    };
    for (const Box& b : boxes) {
        auto* box = Child<QCheckBox>(*dialog, b.name);
        ASSERT_NE(box, nullptr);
        // The "&" marks the keyboard shortcut and is not shown as part of the words, so it is
        // taken out before comparing.
        EXPECT_EQ(widgets::FromQt(box->text().remove(QLatin1Char('&'))), b.text) << b.name;
        EXPECT_EQ(widgets::FromQt(box->toolTip()), b.tip) << b.name;
    }

    // Clearing "Writing Composite File" empties its path; checked again, the
    // field is empty.
    auto* composite = Child<QCheckBox>(*dialog, "writeComposite");
    auto* path = Child<QLineEdit>(*dialog, "compositeFile");
    composite->setFocus();
    QTest::keyClick(composite, Qt::Key_Space);
    ASSERT_TRUE(path->isEnabled());
    QTest::keyClicks(path, QStringLiteral("run.cmp"));
    composite->setFocus();
    QTest::keyClick(composite, Qt::Key_Space);
    EXPECT_FALSE(path->isEnabled());
    EXPECT_TRUE(path->text().isEmpty());
    // Checked a second time, the box enables the field again, and the "run.cmp" typed earlier must
    // not come back.
    QTest::keyClick(composite, Qt::Key_Space);
    EXPECT_TRUE(path->isEnabled());
    EXPECT_TRUE(path->text().isEmpty());
    // Leaves the box off, so the composite file plays no part in the presses of OK that follow.
    QTest::keyClick(composite, Qt::Key_Space);

    // The arrow keys step a length up to 100; a larger one typed is taken.
    auto* hir = Child<QLineEdit>(*dialog, "hir");
    hir->setFocus();
    hir->selectAll();
    // At 100 the Up key has reached its limit and changes nothing; the limit is the arrows' alone,
    // as the 250 typed afterwards is stored in the end.
    QTest::keyClicks(hir, QStringLiteral("100"));
    QTest::keyClick(hir, Qt::Key_Up);
    EXPECT_EQ(hir->text(), QStringLiteral("100"));
    hir->selectAll();
    QTest::keyClicks(hir, QStringLiteral("250"));
    // A vendor not in the list is refused; Esc then keeps what OK stored
    // before it.
    auto* vendor = Child<QComboBox>(*dialog, "vendor");
    vendor->setEditText(QStringLiteral("ACME"));
    // Return acts as OK. The frequency is stored before the vendor is checked and the lengths
    // after it, so the refusal leaves an entry for the frequency and none for HIR.
    QTest::keyClick(dialog.data(), Qt::Key_Return);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(p.host.boxes.back(), "SVF Vendor is not Valid.\r\n");
    EXPECT_EQ(p.host.profile["Svf Stepper Options/frequency"], "1");
    QTest::keyClick(dialog.data(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 2000));
    EXPECT_EQ(p.host.profile["Svf Stepper Options/frequency"], "1");
    EXPECT_EQ(p.host.profile.count("Svf Stepper Options/HIR"), 0u) << "the lengths come after the vendor";

    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kOptions)->isEnabled(); }, 2000));
    // This is a new dialog object, so its controls are looked up again; the pointers taken from
    // the first one went with it. The 250 typed there was not stored and has to be typed once
    // more.
    p.Trigger(cmd::kOptions);
    dialog = p.frame->OptionsDialog();
    ASSERT_TRUE(dialog);
    Child<QComboBox>(*dialog, "vendor")->setEditText(QStringLiteral("XILINX"));
    hir = Child<QLineEdit>(*dialog, "hir");
    hir->selectAll();
    QTest::keyClicks(hir, QStringLiteral("250"));
    QTest::keyClick(dialog.data(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 2000));
    EXPECT_EQ(p.host.profile["Svf Stepper Options/HIR"], "250");
}

} // namespace

