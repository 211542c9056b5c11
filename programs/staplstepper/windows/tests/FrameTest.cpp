// StaplStepper's windows on the offscreen platform: the main frame with its
// documents, commands and panes, the document window's splitters, the log
// commands, and the Convert SVF to STAPL dialog with a stand-in converter
// that runs on a worker thread.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "base/tests/TextFiles.h"
#include "cable/CableSetting.h"
#include "cable/Engine.h"
#include "cable/tests/LockHolder.h"
#include "cable/windows/CableSetupDialog.h"
#include "platform/system/tests/ScopedEnv.h"
#include "programs/staplstepper/shell/StaplCommands.h"
#include "programs/staplstepper/shell/StaplStepperDoc.h"
#include "programs/staplstepper/shell/StaplStepperStart.h"
#include "programs/staplstepper/windows/ChildFrame.h"
#include "programs/staplstepper/windows/ConvertSvfDialog.h"
#include "programs/staplstepper/windows/DebugRun.h"
#include "programs/staplstepper/windows/MainFrame.h"
#include "programs/staplstepper/windows/OutputInfoDialog.h"
#include "widgets/EditListBox.h"
#include "widgets/StatusControls.h"
#include "widgets/models/SevenSegment.h"
#include "programs/staplstepper/windows/StaplStepperView.h"
#include "programs/staplstepper/windows/tests/StartPlacesFixture.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "staplrunner/StaplProgram.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "stepper/windows/tests/FrameLooks.h"
#include "stepper/windows/StepperOptionsDialog.h"
#include "widgets/BiSplitterWnd.h"
#include "widgets/DescView.h"
#include "widgets/ListBoxView.h"
#include "widgets/TextView.h"
#include "widgets/Menus.h"
#include "base/tests/ReadOnlyFolder.h"
#include "widgets/models/RecordingHost.h"

namespace {

using testsupport::ReadText;
using testsupport::WriteText;

namespace fs = std::filesystem;
using staplstepper::CChildFrame;
using staplstepper::CMainFrame;
namespace cmd = staplstepper::cmd;

const std::string kAero = std::string(TARKON_TESTDATA_DIR) + "/stapl/aero-rtf-recovery.jam";



using stapltest::Places;
using stapltest::QuietUi;

// A started program: its context, a recording host and the main frame.
template <class Host>
struct ProgramWith {
    ProgramWith()
    {
        fs::create_directories(dir.Path() + "/bin");
        staplstepper::PrepareStart(context, ui, staplstepper::CommandLine{});
        stepper::StartLog(context, ui);
        frame = std::make_unique<CMainFrame>(context, host);
        frame->viewFile = [this](const std::string& path) {
            viewed.push_back(path);
            return true;
        };
        frame->openUrl = [this](const QUrl& url) { urls.push_back(url); };
        frame->askSave = [this](const std::string& question) {
            questions.push_back(question);
            return saveAnswer;
        };
        frame->chooseFile = [this](bool, const std::string&, const std::string& title) {
            titles.push_back(title);
            return chosen;
        };
        frame->resize(900, 700);
        frame->Start();
        (void)QTest::qWaitForWindowExposed(frame.get());
    }
    ~ProgramWith()
    {
        // A run still going (a test that failed mid-command, a wait for the
        // cable) is stopped and ends here, its calls to the windows answered:
        // once the windows are going, nothing would answer them.
        std::vector<QPointer<staplstepper::CDebugRun>> runs;
        for (staplstepper::CDebugRun* run : frame->Client()->findChildren<staplstepper::CDebugRun*>()) {
            run->Stop();
            runs.emplace_back(run);
        }
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (const auto& run : runs)
                    if (run && run->Busy())
                        return false;
                return true;
            },
            20000))
            << "a run did not stop";
        for (QMdiSubWindow* w : frame->Client()->subWindowList())
            if (auto* f = qobject_cast<CChildFrame*>(w))
                f->canClose = nullptr;
    }
    std::string File(const std::string& name) const { return dir.Path() + "/" + name; }
    QAction* Action(std::uint32_t id) { return frame->Actions().Find(id); }
    CChildFrame* Child() { return frame->ActiveChild(); }
    widgets::CTextBuffer& Buffer() { return Child()->Document().Buffer(); }
    void Keys(const QString& text) { QTest::keyClicks(Child()->GetEditView(), text); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Child()->GetEditView(), static_cast<Qt::Key>(key), mods); }
    std::string Log() const { return ReadText(context.LogFileName); }

    bkit::PrivateTempDir dir{"staplframe"};
    QuietUi ui;
    staplstepper::StaplStepperContext context{Places(dir.Path())};
    Host host;
    std::unique_ptr<CMainFrame> frame;
    std::vector<std::string> viewed, questions, titles; // titles: of the file dialogs asked
    std::vector<QUrl> urls;
    int saveAnswer = 0;
    std::string chosen;
};
using Program = ProgramWith<widgets::RecordingHost>;

// A host that writes its boxes to the program's log as the program's own
// host does, and leaves out those the program has logged already.
struct LoggingHost : widgets::RecordingHost {
    void ShowMessageBox(const std::string& text) override
    {
        RecordingHost::ShowMessageBox(text);
        if (log && *log)
            (*log)->Write(text);
    }
    void ShowLoggedMessageBox(const std::string& text) override { RecordingHost::ShowMessageBox(text); }
    const std::unique_ptr<CLogFile>* log = nullptr;
};

// The first start is in the middle of the screen, with the program's
// picture at every size a desktop asks; Help > About shows every value whole.
TEST(StaplFrame, OpensCentredWithItsPictureAndAboutShowsEveryValueWhole)
{
    Program p;
    steppertest::ExpectCentredWithEveryIconSize(*p.frame);
    shellqt::AnswerNext<QDialog> about([](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("AboutDialog"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("About StaplStepper"));
        const std::pair<const char*, const char*> values[] = {{"company", "BRENVOK"},
                                                              {"comments", ""},
                                                              {"fileVersion", "1.0.0.0"},
                                                              {"productName", "StaplStepper"},
                                                              {"productVersion", "1.0"}};
        for (const auto& [name, value] : values) {
            auto* edit = d.findChild<QLineEdit*>(QString::fromLatin1(name));
            ASSERT_NE(edit, nullptr) << name;
            EXPECT_EQ(edit->text(), QString::fromLatin1(value)) << name;
            EXPECT_TRUE(edit->isReadOnly()) << name;
        }
        steppertest::ExpectEveryValueWhole(d);
        d.accept();
    });
    p.Action(cmd::kAbout)->trigger();
    EXPECT_TRUE(about.seen);
}

TEST(StaplFrame, StartsWithANewDocumentAndTheCommandsOfThisBuild)
{
    Program p;
    ASSERT_NE(p.Child(), nullptr);
    // Without a place kept, the first window fills the workspace (it was
    // a sliver); after Cascade a new window steps in from the others.
    QApplication::processEvents();
    const QRect room = p.frame->Client()->viewport()->rect();
    EXPECT_EQ(p.Child()->geometry(), room);
    p.Action(cmd::kCascade)->trigger();
    CChildFrame* second = p.frame->NewDocument();
    QApplication::processEvents();
    EXPECT_EQ(second->geometry(), p.frame->Client()->viewport()->rect().adjusted(24, 24, 0, 0));
    second->close();
    QApplication::processEvents();
    EXPECT_EQ(p.Child()->Document().GetTitle(), "STAPL File1");
    EXPECT_EQ(p.frame->Pane(staplstepper::kPanePosition)->text(), QStringLiteral("Ln 1, Col 1"));
    EXPECT_EQ(p.frame->Pane(staplstepper::kPaneLineEnd)->text(), QStringLiteral("DOS"));
    EXPECT_TRUE(p.Action(cmd::kCableSetup)->isEnabled());
    EXPECT_FALSE(p.Action(cmd::kConvertSvf)->isEnabled()) << "no converter beside the program";
    EXPECT_FALSE(p.frame->ActionCombo()->isEnabled());
    EXPECT_EQ(p.frame->ActionCombo()->currentText(), QStringLiteral("Action Selection..."));
    EXPECT_NE(p.Log().find("Stapl Stepper Version 1.0 Beta"), std::string::npos);
}

// The Command menu of a document: the Breakpoint list first, then the
// stepping commands.
TEST(StaplFrame, TheCommandMenuLeadsWithTheBreakpointList)
{
    Program p;
    QMenu* command = nullptr;
    for (QAction* a : p.frame->menuBar()->actions())
        if (a->text() == QStringLiteral("Co&mmand"))
            command = a->menu();
    ASSERT_NE(command, nullptr);
    QStringList texts;
    for (QAction* a : command->actions())
        texts << a->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Brea&kpoint..."), QStringLiteral("&Step"),
                                  QStringLiteral("&Mini Step..."), QStringLiteral("&Go"), QStringLiteral("&Reset")}));
    ASSERT_NE(command->actions().first()->menu(), nullptr);
    QStringList breakpoints;
    for (QAction* a : command->actions().first()->menu()->actions())
        breakpoints << a->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(breakpoints, (QStringList{QStringLiteral("&Set BreakPoint"), QStringLiteral("&Next Breakpoint"),
                                        QStringLiteral("&Previous Breakpoint"),
                                        QStringLiteral("&Clear All Breakpoints")}));
}

// Cable and I/O Port Setup over the program's settings: on a station of
// two FTDI boards Auto-Detect offers both in the list (asked from the
// dialog's worker), and the one chosen there is what OK stores.
TEST(StaplFrame, CableSetupOffersTheStationsBoardsAndStoresTheChoice)
{
    Program p;
    const fs::path station = p.File("station");
    fs::create_directories(station);
    for (const char* b : {"a.json", "b.json"})
        WriteText((station / b).string(), sim::DefaultBoardText());
    fs::create_directories(p.File("run"));
    fs::permissions(p.File("run"), fs::perms::owner_all);
    platform::test::ScopedEnv stationEnv("TARKON_SIM_STATION", station.c_str());
    platform::test::ScopedEnv runtime("XDG_RUNTIME_DIR", p.File("run").c_str());
    bool detecting = false, listed = false, pressedOk = false;
    QStringList rows;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (clock.hasExpired(20000)) {
            ADD_FAILURE() << "still open: " << (modal ? modal->metaObject()->className() : "none");
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        if (auto* list = qobject_cast<CCableDetectedListDlg*>(modal)) {
            if (listed)
                return;
            listed = true;
            for (int i = 0; i < list->List()->topLevelItemCount(); ++i)
                rows << list->List()->topLevelItem(i)->text(1) + QLatin1Char(' ') + list->List()->topLevelItem(i)->text(2);
            QTreeWidgetItem* second = list->List()->topLevelItem(1);
            ASSERT_NE(second, nullptr);
            list->List()->setCurrentItem(second);
            const QPoint at = list->List()->visualItemRect(second).center();
            QTest::mouseClick(list->List()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->List()->viewport(), Qt::LeftButton, {}, at);
            return;
        }
        auto* setup = qobject_cast<CCableSetupDlg*>(modal);
        if (!setup || setup->Working() || pressedOk)
            return;
        if (!detecting) {
            detecting = true;
            EXPECT_EQ(setup->windowTitle(), QStringLiteral("Cable and I/O Port Setup"));
            QTest::mouseClick(setup->findChild<QPushButton*>(QStringLiteral("autoDetect")), Qt::LeftButton);
            return;
        }
        if (!listed)
            return;
        EXPECT_EQ(setup->findChild<QComboBox*>(QStringLiteral("cableType"))->currentText(), QStringLiteral("USB2"));
        EXPECT_EQ(setup->findChild<QComboBox*>(QStringLiteral("port"))->currentText(), QStringLiteral("FTUSB-1"));
        pressedOk = true;
        QTest::mouseClick(setup->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    });
    QTimer::singleShot(0, [&] { poll.start(); });
    p.Action(cmd::kCableSetup)->trigger();
    poll.stop();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("USB2 FTUSB-0"), QStringLiteral("USB2 FTUSB-1")}));
    EXPECT_TRUE(pressedOk);
    EXPECT_EQ(p.context.settings.Read("Port and Cable Setting", "Cable"), "USB2");
    EXPECT_EQ(p.context.settings.Read("Port and Cable Setting", "Port"), "FTUSB-1");
    EXPECT_EQ(p.context.settings.Read("Port and Cable Setting", "KeyPort"), "FALSE");
    EXPECT_NE(p.Log().find("\r\nCable Auto Detection Activated.\r\n"), std::string::npos);
}

TEST(StaplFrame, StaplOptionsOpenModelessOnceAndSaveOnOk)
{
    Program p;
    ASSERT_TRUE(p.Action(cmd::kOptions)->isEnabled());
    p.Action(cmd::kOptions)->trigger();
    QPointer<stepper::CStepperOptionsDlg> dialog = p.frame->OptionsDialog();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("STAPL Options"));
    EXPECT_FALSE(p.Action(cmd::kOptions)->isEnabled());
    auto* hdr = dialog->findChild<QLineEdit*>(QStringLiteral("hdr"));
    hdr->setText(QStringLiteral("7"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(p.Action(cmd::kOptions)->isEnabled());
    EXPECT_EQ(p.host.profile["Stapl Stepper Options/HDR"], "7");

    // The window's close box, too, gives the command back.
    p.Action(cmd::kOptions)->trigger();
    dialog = p.frame->OptionsDialog();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(p.Action(cmd::kOptions)->isEnabled());
    dialog->close();
    QTest::qWait(20);
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(p.Action(cmd::kOptions)->isEnabled());
}

// The default board, or a board file, behind the "SIM" cable of a
// program's profile.
struct SimCable {
    explicit SimCable(const std::string& boardFile = "")
    {
        std::string error;
        if (boardFile.empty())
            board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error);
        else
            board = sim::SimBoard::Load(boardFile, error);
        EXPECT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
    }
    ~SimCable() { sim::SetCurrentBoard(nullptr); }
    void Use(const std::string& profile)
    {
        fs::create_directories(fs::path(profile).parent_path());
        WriteText(profile, "[Port and Cable Setting]\nCable=SIM\n");
    }
    std::shared_ptr<sim::SimBoard> board;
};

// A run of the chosen action on the simulated board, from the frame's
// commands: a breakpoint stop, a step, and the end of the program.
TEST(StaplFrame, GoStopsAtABreakpointStepsAndRunsToTheEnd)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    WriteText(p.File("ids.stp"), "ACTION READ \"the IDCODEs\" = P;\nPROCEDURE P;\nBOOLEAN ID[96];\nINTEGER N;\n"
                                 "IRSCAN 22, $3FFFFF;\n"
                                 "DRSCAN 96, $000000000000000000000000, CAPTURE ID[95..0];\n" // line 5
                                 "N = 96;\nPRINT \"read\";\nEXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("ids.stp"));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(p.frame->ActionCombo()->isEnabled());
    EXPECT_EQ(p.frame->ActionCombo()->currentText(), QStringLiteral("READ \"the IDCODEs\""));
    frame->Document().Buffer().SetLineMark(5, widgets::kBreakpointMark, true, false);
    const auto pane = [&] { return frame->GetStatusPane()->m_editStatus->toPlainText().toStdString(); };
    const auto waitRun = [&] {
        return QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000);
    };
    p.Action(cmd::kGo)->trigger();
    EXPECT_TRUE(frame->Document().IsReadOnly());
    ASSERT_TRUE(waitRun());
    EXPECT_NE(pane().find("Breakpoint detected."), std::string::npos) << pane();
    EXPECT_EQ(frame->GetEditView()->Editor().GetCursorPos().line, 5);
    EXPECT_TRUE(frame->Document().IsReadOnly()) << "a pause keeps the document read-only";
    // Command 274 shows the variables pane, which steps fill.
    EXPECT_FALSE(frame->InfoPaneShown());
    p.Action(cmd::kDebugWindow)->trigger();
    EXPECT_TRUE(frame->InfoPaneShown());
    // Command 163: the Output Information window shows the state of a step.
    p.Action(cmd::kOutput)->trigger();
    ASSERT_NE(p.frame->OutputDialog(), nullptr);
    EXPECT_FALSE(p.Action(cmd::kOutput)->isEnabled());
    p.Action(cmd::kStep)->trigger();
    ASSERT_TRUE(waitRun());
    EXPECT_EQ(frame->GetEditView()->Editor().GetCursorPos().line, 6);
    EXPECT_EQ(p.frame->OutputDialog()->StateText(), "Run-Test/Idle");
    p.Action(cmd::kStep)->trigger();
    ASSERT_TRUE(waitRun());
    EXPECT_EQ(frame->GetInfoPane()->Value("N"), "96");
    EXPECT_EQ(p.frame->OutputDialog()->Watch("N"), "96");
    p.Action(cmd::kGo)->trigger();
    ASSERT_TRUE(waitRun());
    EXPECT_NE(pane().find("read\nExit code = 0 ... Process Done. No Error."), std::string::npos) << pane();
    EXPECT_FALSE(frame->Document().IsReadOnly());
    // The run's reports are stamped lines of the log, one line each.
    const std::string log = p.Log();
    const std::regex stamped("\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d  Exit code = 0 \\.\\.\\. "
                             "Process Done\\. No Error\\.\r\n(?!\r\n)");
    EXPECT_TRUE(std::regex_search(log, stamped)) << log;
}

// A Step from wherever the focus was (the status pane here) gives the
// editor the focus, so that the selected line of the run is drawn.
TEST(StaplFrame, AStepGivesTheEditorTheFocusToShowItsLine)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    WriteText(p.File("two.stp"), "ACTION A = P;\nPROCEDURE P;\nPRINT \"1\";\nPRINT \"2\";\nEXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("two.stp"));
    ASSERT_NE(frame, nullptr);
    p.frame->show();
    p.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == p.frame.get(); }));
    frame->GetStatusPane()->m_editStatus->setFocus();
    ASSERT_FALSE(frame->GetEditView()->hasFocus());
    p.Action(cmd::kStep)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000));
    EXPECT_TRUE(frame->GetEditView()->hasFocus());
    widgets::TextPos from, to;
    frame->GetEditView()->Editor().GetOrderedSelection(from, to);
    EXPECT_EQ(from.line, 2);
    EXPECT_EQ(to, (widgets::TextPos{static_cast<int>(std::string("PRINT \"1\";").size()), 2}));
}

// The caret moved down with the keys while a run is paused: the next Go
// passes the breakpoints above it, and one it stood on stops a run once.
TEST(StaplFrame, GoPassesTheBreakpointsAboveTheCaretMovedDown)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    WriteText(p.File("loop.stp"), "ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nFOR I = 1 TO 2;\n" // 0-3
                                  "PRINT \"in\", I;\nNEXT I;\nPRINT \"a\";\nPRINT \"b\";\nPRINT \"c\";\n" // 4-8
                                  "EXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("loop.stp"));
    ASSERT_NE(frame, nullptr);
    for (int line : {4, 7, 8})
        frame->Document().Buffer().SetLineMark(line, widgets::kBreakpointMark, true, false);
    const auto pane = [&] { return frame->GetStatusPane()->m_editStatus->toPlainText().toStdString(); };
    const auto go = [&] {
        p.Action(cmd::kGo)->trigger();
        return QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000);
    };
    ASSERT_TRUE(go());
    EXPECT_EQ(frame->GetEditView()->Editor().GetCursorPos().line, 4);
    for (int i = 0; i < 3; ++i)
        p.Key(Qt::Key_Down);
    ASSERT_EQ(frame->GetEditView()->Editor().GetCursorPos().line, 7);
    ASSERT_TRUE(go());
    EXPECT_EQ(frame->GetEditView()->Editor().GetCursorPos().line, 8);
    EXPECT_NE(pane().find("Breakpoint detected.\nin1\nin2\na\nb\nBreakpoint detected."), std::string::npos) << pane();
    ASSERT_TRUE(go());
    EXPECT_NE(pane().find("b\nBreakpoint detected.\nc\nExit code = 0"), std::string::npos) << pane();
}

// No to saving an edited file takes the edits back before the run makes
// the buffer read-only: the file runs as saved (its CRC matches), and the
// window is no longer marked modified.
TEST(StaplFrame, NoToSavingTakesTheEditsBackAndTheSavedTextRuns)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    WriteText(p.File("hi.stp"), "ACTION A = P;\nPROCEDURE P;\nPRINT \"hi\";\nEXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("hi.stp"));
    ASSERT_NE(frame, nullptr);
    // Saved once, with the CRC statement the save appends.
    p.Key(Qt::Key_S, Qt::ControlModifier);
    const std::string saved = ReadText(p.File("hi.stp"));
    ASSERT_NE(saved.find("CRC "), std::string::npos) << saved;
    // PRINT "hi"; becomes PRINT "hi!";
    p.Key(Qt::Key_Down);
    p.Key(Qt::Key_Down);
    p.Key(Qt::Key_End);
    p.Key(Qt::Key_Left);
    p.Key(Qt::Key_Left);
    p.Keys(QStringLiteral("!"));
    ASSERT_EQ(p.Buffer().Line(2), "PRINT \"hi!\";");
    ASSERT_TRUE(frame->isWindowModified());
    p.host.answer = false;
    p.Key(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000));
    EXPECT_EQ(p.host.questions, std::vector<std::string>{"The current file has been modified.\r\nDo you want to save the changes?"});
    EXPECT_EQ(p.Buffer().Line(2), "PRINT \"hi\";");
    EXPECT_FALSE(frame->Document().IsModified());
    EXPECT_FALSE(frame->isWindowModified());
    EXPECT_EQ(ReadText(p.File("hi.stp")), saved);
    const std::string pane = frame->GetStatusPane()->m_editStatus->toPlainText().toStdString();
    EXPECT_NE(pane.find("CRC matched"), std::string::npos) << pane;
    EXPECT_NE(pane.find("hi\nExit code = 0 ... Process Done. No Error."), std::string::npos) << pane;
    EXPECT_FALSE(frame->Document().IsReadOnly());
}

// The variables pane while stepping a FOR loop with a COMPARE: every
// declaration, lookup and write of a scalar, the label passed, the padding
// counts, each scan's length and the waits' CYCLES and DELAY. The three
// bypass bits capture zeros, so each compare passes.
TEST(StaplFrame, TheVariablesPaneFollowsEachStepOfALoopWithACompare)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    WriteText(p.File("loop.stp"), "ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nBOOLEAN R;\n"
                                  "PREDR 0;\nPOSTDR 0;\nPREIR 0;\nPOSTIR 0;\n"
                                  "IRSCAN 22, $3FFFFF;\nFOR I = 1 TO 2;\n"
                                  "CHECK: DRSCAN 3, #111, COMPARE #000, #111, R;\n" // line 10
                                  "NEXT I;\nWAIT 20 CYCLES;\nWAIT 3000 USEC;\nEXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("loop.stp"));
    ASSERT_NE(frame, nullptr);
    p.Action(cmd::kDebugWindow)->trigger();
    ASSERT_TRUE(frame->InfoPaneShown());
    const auto rows = [&] {
        std::string shown;
        QTreeWidget* pane = frame->GetInfoPane();
        for (int i = 0; i < pane->topLevelItemCount(); ++i)
            shown += pane->topLevelItem(i)->text(0).toStdString() + "=" + pane->topLevelItem(i)->text(1).toStdString() + ";";
        return shown;
    };
    struct After {
        const char* statement;
        int next; // the 0-based line that runs next
        std::string rows;
    };
    const std::string pads = "I=0;R=0;HDR=0;TDR=0;HIR=0;TIR=0;";
    const std::string loop = "I=1;R=0;HDR=0;TDR=0;HIR=0;TIR=0;Number Of Bits=22;";
    const std::string looped = "I=2;R=1;HDR=0;TDR=0;HIR=0;TIR=0;Number Of Bits=3;CHECK=0;";
    const After steps[] = {
        {"ACTION", 2, ""},
        {"INTEGER I", 3, "I=0;"},
        {"BOOLEAN R", 4, "I=0;R=0;"},
        {"PREDR", 5, "I=0;R=0;HDR=0;"},
        {"POSTDR", 6, "I=0;R=0;HDR=0;TDR=0;"},
        {"PREIR", 7, "I=0;R=0;HDR=0;TDR=0;HIR=0;"},
        {"POSTIR", 8, pads},
        {"IRSCAN", 9, pads + "Number Of Bits=22;"},
        {"FOR", 10, loop},
        {"first compare", 11, "I=1;R=1;HDR=0;TDR=0;HIR=0;TIR=0;Number Of Bits=3;CHECK=0;"},
        {"NEXT, again", 10, looped},
        {"second compare", 11, looped},
        {"NEXT, done", 12, looped},
        {"WAIT CYCLES", 13, looped + "CYCLES=20;"},
        {"WAIT USEC", 14, looped + "CYCLES=20;DELAY=3 ms;"},
    };
    widgets::CTextView* view = frame->GetEditView();
    view->setFocus();
    for (const After& a : steps) {
        QTest::keyClick(view, Qt::Key_F11);
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000)) << a.statement;
        EXPECT_EQ(view->Editor().GetCursorPos().line, a.next) << a.statement;
        EXPECT_EQ(rows(), a.rows) << a.statement;
    }
    EXPECT_TRUE(p.host.boxes.empty());
    QTest::keyClick(view, Qt::Key_F11);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000));
    EXPECT_EQ(p.host.boxes, std::vector<std::string>{"Exit code = 0 ... Process Done. No Error.\r\n"});
}

// A Go's moved breakpoint, its stop and the exit code are told in a box
// as well as in the status pane; a user's Esc is not.
// The run's trace goes to the log: with "Continue on Error" every move and
// scan, without it a failed compare's four groups alone.
TEST(StaplFrame, TheRunsTraceIsWrittenToTheLog)
{
    for (const bool continueOnError : {true, false}) {
        SCOPED_TRACE(continueOnError ? "continue on error" : "stop on error");
        SimCable sim;
        Program p;
        sim.Use(p.context.settings.ProfilePath());
        if (continueOnError)
            WriteText(p.context.settings.ProfilePath(),
                      "[Port and Cable Setting]\nCable=SIM\n[Stapl Stepper Options]\nContinueOnError Option=TRUE\n");
        WriteText(p.File("t.stp"), "ACTION A = P;\nPROCEDURE P;\nBOOLEAN R;\nDRSTOP DRPAUSE;\n"
                                   "DRSCAN 4, #0000, COMPARE #1111, #1111, R;\nEXIT 0;\nENDPROC;\n");
        CChildFrame* frame = p.frame->OpenDocument(p.File("t.stp"));
        ASSERT_NE(frame, nullptr);
        p.Action(cmd::kGo)->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000));
        const std::string log = p.Log();
        EXPECT_NE(log.find("SDR 4 TDI(0)\n\tTDO(F)\n\tMASK(F);\nActual TDO ("), std::string::npos) << log;
        EXPECT_EQ(log.find("ENDDR\tDRPAUSE;\n") != std::string::npos, continueOnError) << log;
        EXPECT_EQ(log.find("STATE\tRESET;\n") != std::string::npos, continueOnError) << log;
    }
}

TEST(StaplFrame, TheBreakpointTheStopAndTheExitCodeAreToldInABox)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    WriteText(p.File("bp.stp"), "ACTION A = P;\nPROCEDURE P;\nINTEGER I;\n"
                                "' the breakpoint is moved from here\n" // line 3
                                "I = 1;\nEXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("bp.stp"));
    ASSERT_NE(frame, nullptr);
    frame->Document().Buffer().SetLineMark(3, widgets::kBreakpointMark, true, false);
    const auto go = [&] {
        QTest::keyClick(frame->GetEditView(), Qt::Key_F5);
        return QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000);
    };
    ASSERT_TRUE(go());
    const std::string moved = "One or more breakpoints are not positioned on valid lines.\r\n"
                              "These breakpoints have been moved to the next valid line\r\n";
    EXPECT_EQ(p.host.boxes, (std::vector<std::string>{moved, "Breakpoint detected.\r\n"}));
    EXPECT_EQ(frame->GetEditView()->Editor().GetCursorPos().line, 5) << "stopped on the next keyword line, EXIT";
    ASSERT_TRUE(go());
    EXPECT_EQ(p.host.boxes, (std::vector<std::string>{moved, "Breakpoint detected.\r\n",
                                                      "Exit code = 0 ... Process Done. No Error.\r\n"}));
    const std::string pane = frame->GetStatusPane()->m_editStatus->toPlainText().toStdString();
    EXPECT_NE(pane.find("Breakpoint detected.\nExit code = 0 ... Process Done. No Error."), std::string::npos) << pane;
    // Each report is written to the log once.
    const std::string log = p.Log();
    EXPECT_EQ(log.find("Breakpoint detected."), log.rfind("Breakpoint detected.")) << log;
}

// The status pane keeps under 20,000 characters: the report that would
// reach them starts it again. Without a log its reports drop the hint to it.
TEST(StaplFrame, TheStatusPaneStartsAgainAtItsLimitAndWithoutALogDropsTheHint)
{
    SimCable sim;
    Program p;
    fs::create_directories(fs::path(p.context.settings.ProfilePath()).parent_path());
    WriteText(p.context.settings.ProfilePath(),
              "[Port and Cable Setting]\nCable=SIM\n[Stapl Stepper Options]\nContinueOnError Option=TRUE\n");
    WriteText(p.File("many.stp"), "ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nBOOLEAN R;\n"
                                  "FOR I = 1 TO 250;\nPRINT \"" + std::string(100, '7') + "\";\nNEXT I;\n"
                                  // One of the two compares fails, whatever the board answers.
                                  "DRSCAN 1, #0, COMPARE #0, #1, R;\nDRSCAN 1, #0, COMPARE #1, #1, R;\n"
                                  "EXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("many.stp"));
    ASSERT_NE(frame, nullptr);
    p.context.LogFileName.clear();
    QTest::keyClick(frame->GetEditView(), Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 60000));
    const std::string pane = frame->GetStatusPane()->m_editStatus->toPlainText().toStdString();
    EXPECT_LT(pane.size(), 20000u);
    EXPECT_EQ(pane.find("CRC"), std::string::npos) << "the first reports are gone";
    const std::string line = std::string(100, '7') + "\n";
    EXPECT_EQ(pane.rfind(line, 0), 0u) << "it starts again with the report that would reach the limit";
    const std::string end = line + "Exit code = 0 ... Process Done. There are errors .\n";
    ASSERT_GE(pane.size(), end.size());
    EXPECT_EQ(pane.substr(pane.size() - end.size()), end);
    ASSERT_FALSE(p.host.boxes.empty());
    EXPECT_EQ(p.host.boxes.back(), "Exit code = 0 ... Process Done. There are errors .\r\n");
}

// What the user sees of the run in a long program: a Go's breakpoint stop
// puts the caret on its line, each step selects the statement that runs
// next; both are brought into view. A failing statement is selected.
TEST(StaplFrame, TheLineThatRunsNextIsMarkedAndInView)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    std::string text = "ACTION A = P;\nPROCEDURE P;\nINTEGER I;\n";
    for (int i = 3; i < 200; ++i)
        text += "PRINT \"" + std::to_string(i) + "\";\n";
    text += "I = 1 / 0;\nEXIT 0;\nENDPROC;\n"; // lines 200 to 202
    WriteText(p.File("long.stp"), text);
    CChildFrame* frame = p.frame->OpenDocument(p.File("long.stp"));
    ASSERT_NE(frame, nullptr);
    frame->Document().Buffer().SetLineMark(119, widgets::kBreakpointMark, true, false);
    widgets::CTextView* view = frame->GetEditView();
    const widgets::TextEditor& editor = view->Editor();
    const auto waitRun = [&] {
        return QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000);
    };
    const auto inView = [&](int line) {
        return line >= editor.TopLine() && line < editor.TopLine() + editor.ScreenLines();
    };
    const auto selected = [&] {
        widgets::TextPos from, to;
        editor.GetOrderedSelection(from, to);
        return std::make_pair(from, to);
    };
    ASSERT_GT(editor.ScreenLines(), 5);
    ASSERT_LT(editor.ScreenLines(), 100) << "the program is longer than the view";
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F5);
    ASSERT_TRUE(waitRun());
    EXPECT_EQ(editor.GetCursorPos(), (widgets::TextPos{0, 119}));
    EXPECT_FALSE(editor.HasSelection());
    EXPECT_TRUE(inView(119)) << "top " << editor.TopLine();
    for (int step = 1; step <= 4; ++step) {
        QTest::keyClick(view, Qt::Key_F11);
        ASSERT_TRUE(waitRun());
        const int next = 119 + step;
        EXPECT_EQ(editor.GetCursorPos(), (widgets::TextPos{0, next}));
        EXPECT_EQ(selected(), std::make_pair(widgets::TextPos{0, next}, widgets::TextPos{editor.GetLineLength(next), next}));
        EXPECT_TRUE(inView(next)) << "line " << next << ", top " << editor.TopLine();
    }
    EXPECT_EQ(p.frame->Pane(staplstepper::kPanePosition)->text(), QStringLiteral("Ln 124, Col 1"));
    // A Go to the failing division: its line is selected, in view.
    QTest::keyClick(view, Qt::Key_F5);
    ASSERT_TRUE(waitRun());
    EXPECT_FALSE(p.frame->RunOf(frame)->Open());
    EXPECT_EQ(selected(), std::make_pair(widgets::TextPos{0, 200}, widgets::TextPos{editor.GetLineLength(200), 200}));
    EXPECT_TRUE(inView(200)) << "top " << editor.TopLine();
}

// A Step over a true IF runs its THEN statement too and selects the line
// that runs next, past the THEN statement's own line.
TEST(StaplFrame, AStepOverATrueIfMarksTheLineAfterItsThenStatement)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    WriteText(p.File("if.stp"), "ACTION A = P;\nPROCEDURE P;\nINTEGER I = 1;\n"
                                "IF I == 1 THEN\n"          // line 3
                                "  PRINT \"then\";\n"       // line 4
                                "PRINT \"after\";\n"        // line 5
                                "EXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("if.stp"));
    ASSERT_NE(frame, nullptr);
    widgets::CTextView* view = frame->GetEditView();
    const widgets::TextEditor& editor = view->Editor();
    const auto pane = [&] { return frame->GetStatusPane()->m_editStatus->toPlainText().toStdString(); };
    const auto step = [&] {
        QTest::keyClick(view, Qt::Key_F11);
        return QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000);
    };
    view->setFocus();
    for (int i = 0; i < 3; ++i) // ACTION, INTEGER, the IF with its PRINT
        ASSERT_TRUE(step()) << i;
    EXPECT_NE(pane().find("then"), std::string::npos) << pane();
    EXPECT_EQ(pane().find("after"), std::string::npos) << pane();
    widgets::TextPos from, to;
    editor.GetOrderedSelection(from, to);
    EXPECT_EQ(from, (widgets::TextPos{0, 5}));
    EXPECT_EQ(to, (widgets::TextPos{editor.GetLineLength(5), 5}));
    EXPECT_EQ(p.frame->Pane(staplstepper::kPanePosition)->text(), QStringLiteral("Ln 6, Col 1"));
}

// F5 on a new document: Yes names and saves it (with its CRC statement),
// the action box gets its actions, and the run goes on with the first one
// over the file as saved.
TEST(StaplFrame, GoOnANewDocumentSavesItUnderAChosenNameAndRunsIt)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    p.chosen = p.File("new.stp");
    for (const char* line : {"ACTION SAY = P;", "PROCEDURE P;", "PRINT \"said\";", "EXIT 0;", "ENDPROC;"}) {
        p.Keys(QString::fromLatin1(line));
        p.Key(Qt::Key_Return);
    }
    CChildFrame* frame = p.Child();
    p.Key(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000));
    ASSERT_FALSE(p.host.questions.empty());
    EXPECT_EQ(p.host.questions.front(), "The current file has been modified.\r\nDo you want to save the changes?");
    EXPECT_EQ(p.titles, std::vector<std::string>{"Save Data File"});
    const std::string saved = ReadText(p.chosen);
    EXPECT_NE(saved.find("ENDPROC;\r\nCRC "), std::string::npos) << saved;
    EXPECT_EQ(frame->Document().GetPathName(), p.chosen);
    EXPECT_FALSE(frame->Document().IsModified());
    EXPECT_TRUE(p.frame->ActionCombo()->isEnabled());
    EXPECT_EQ(p.frame->ActionCombo()->currentText(), QStringLiteral("SAY"));
    const std::string pane = frame->GetStatusPane()->m_editStatus->toPlainText().toStdString();
    EXPECT_NE(pane.find("CRC matched"), std::string::npos) << pane;
    EXPECT_NE(pane.find("said\nExit code = 0 ... Process Done. No Error."), std::string::npos) << pane;
}

// A user's stop is no breakpoint: Esc pauses the Go, Reset during one ends
// the run, and both say that the run was stopped.
TEST(StaplFrame, EscStopsAGoBeforeItsNextStatement)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    WriteText(p.File("loop.stp"), "ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nINTEGER J;\n"
                                  "FOR I = 1 TO 100000000;\nJ = I;\nNEXT I;\nEXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("loop.stp"));
    ASSERT_NE(frame, nullptr);
    p.Action(cmd::kGo)->trigger();
    EXPECT_FALSE(p.Action(cmd::kStep)->isEnabled()) << "no stepping while a Go runs";
    EXPECT_FALSE(p.Action(cmd::kCableSetup)->isEnabled()) << "the cable is in use";
    EXPECT_TRUE(p.Action(cmd::kReset)->isEnabled());
    QTest::qWait(50);
    QTest::keyClick(p.frame.get(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000));
    const auto pane = [&] { return frame->GetStatusPane()->m_editStatus->toPlainText().toStdString(); };
    const std::string stopped = "Process stopped by the user.\n";
    EXPECT_EQ(pane().find("Exit code"), std::string::npos) << pane();
    EXPECT_NE(pane().find(stopped), std::string::npos) << pane();
    EXPECT_TRUE(p.frame->RunOf(frame)->Open()) << "the run pauses where it stopped";
    EXPECT_TRUE(p.Action(cmd::kCableSetup)->isEnabled());
    // The caret stands where the Go paused, in view.
    const widgets::TextEditor& editor = frame->GetEditView()->Editor();
    EXPECT_EQ(editor.GetCursorPos().line, p.frame->RunOf(frame)->Run()->CurrentLine() - 1);
    p.Action(cmd::kGo)->trigger();
    QTest::qWait(50);
    p.Action(cmd::kReset)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000));
    EXPECT_FALSE(p.frame->RunOf(frame)->Open());
    EXPECT_FALSE(frame->Document().IsReadOnly());
    EXPECT_NE(pane().find(stopped + stopped), std::string::npos) << pane();
    EXPECT_EQ(pane().find("Breakpoint detected."), std::string::npos) << pane();
    EXPECT_EQ(editor.GetCursorPos().line, 0) << "a reset run goes back to the top";
}

// File > Exit during a Go: the run stops, another window's unsaved edit is
// asked about as at any Exit, and the program ends; Cancel keeps it open.
TEST(StaplFrame, ExitDuringAGoStopsTheRunAndExitsAskingAboutTheEdits)
{
    for (const int answer : {-1, 0}) {
        SCOPED_TRACE(answer);
        SimCable sim;
        Program p;
        sim.Use(p.context.settings.ProfilePath());
        p.Keys(QStringLiteral("x")); // the new document at the start
        WriteText(p.File("loop.stp"), "ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nINTEGER J;\n"
                                      "FOR I = 1 TO 100000000;\nJ = I;\nNEXT I;\nEXIT 0;\nENDPROC;\n");
        CChildFrame* frame = p.frame->OpenDocument(p.File("loop.stp"));
        ASSERT_NE(frame, nullptr);
        p.saveAnswer = answer;
        p.Action(cmd::kGo)->trigger();
        QTest::qWait(50);
        staplstepper::CDebugRun* run = p.frame->RunOf(frame);
        ASSERT_TRUE(run->Busy());
        p.Action(cmd::kExit)->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !p.questions.empty(); }, 20000)) << "the edit is asked about";
        EXPECT_EQ(p.questions, std::vector<std::string>{"Save changes to STAPL File1?"});
        QTest::qWait(100);
        EXPECT_EQ(p.frame->isVisible(), answer < 0) << "Cancel keeps the program, No ends it";
        if (answer < 0) {
            EXPECT_FALSE(run->Busy()) << "the run stopped";
            EXPECT_NE(frame->GetStatusPane()->m_editStatus->toPlainText().indexOf(QStringLiteral("Process stopped")), -1);
        }
    }
}

// Steps on the default board show a wait's clocks and the bit a compare
// ended on: the three bypass bits capture 0, then the ones shifted in come
// out; the second compare fails on the first of them.
TEST(StaplFrame, OutputInformationShowsTheWaitAndTheComparedBitOfAStep)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    WriteText(p.File("cmp.stp"), "ACTION A = P;\nPROCEDURE P;\nBOOLEAN R;\n"
                                 "IRSCAN 22, $3FFFFF;\nWAIT 20 CYCLES;\n"
                                 "DRSCAN 6, #111111, COMPARE #111000, #111111, R;\n"
                                 "DRSCAN 6, #111111, COMPARE #000000, #111111, R;\nEXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("cmp.stp"));
    ASSERT_NE(frame, nullptr);
    p.Action(cmd::kOutput)->trigger();
    staplstepper::COutputInfoDlg* out = p.frame->OutputDialog();
    ASSERT_NE(out, nullptr);
    // Steps until the statement on `line` (0-based) runs next.
    const auto stepTo = [&](int line) {
        for (int i = 0; i < 10 && frame->GetEditView()->Editor().GetCursorPos().line != line; ++i) {
            p.Action(cmd::kStep)->trigger();
            if (!QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000))
                return false;
        }
        return frame->GetEditView()->Editor().GetCursorPos().line == line;
    };
    struct After {
        int line, pulses, bit, expected, actual;
    };
    // Past the WAIT, then past each compare.
    const After after[] = {{5, 20, 0, 0, 0}, {6, 20, 6, 1, 1}, {7, 20, 4, 0, 1}};
    for (const After& a : after) {
        ASSERT_TRUE(stepTo(a.line)) << a.line;
        EXPECT_EQ(out->Digit("pulses"), a.pulses) << a.line;
        EXPECT_EQ(out->Digit("bitNumber"), a.bit) << a.line;
        EXPECT_EQ(out->Digit("expected"), a.expected) << a.line;
        EXPECT_EQ(out->Digit("actual"), a.actual) << a.line;
    }
    p.Action(cmd::kReset)->trigger();
    EXPECT_EQ(out->Digit("pulses"), 0);
    EXPECT_EQ(out->Digit("bitNumber"), 0);
    EXPECT_EQ(out->StateText(), "Test-Logic-Reset");
    // Closed, the window goes and the command opens another.
    EXPECT_FALSE(p.Action(cmd::kOutput)->isEnabled());
    QTest::mouseClick(out->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.frame->OutputDialog() == nullptr; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kOutput)->isEnabled(); }, 5000));
}

// Unfolded, the variables list: a name told again changes its row in place
// (or not at all for the same value), a new one is added at the end and
// made current; the pulse count shows eight places with leading zeros.
TEST(StaplFrame, OutputInformationUpdatesAVariableInPlaceAndMakesANewOneCurrent)
{
    staplstepper::COutputInfoDlg out;
    auto* list = out.findChild<widgets::CEditListBox*>(QStringLiteral("watches"));
    ASSERT_NE(list, nullptr);
    // Folded at first: the pins, counters and state only.
    auto* advanced = out.findChild<QPushButton*>(QStringLiteral("advanced"));
    ASSERT_NE(advanced, nullptr);
    EXPECT_FALSE(list->isVisibleTo(&out));
    QTest::mouseClick(advanced, Qt::LeftButton);
    EXPECT_TRUE(list->isVisibleTo(&out));
    EXPECT_TRUE(out.findChild<QWidget*>(QStringLiteral("statePicture"))->isVisibleTo(&out));
    EXPECT_EQ(advanced->text(), QStringLiteral("Advanced <<"));
    out.AddOrUpdateWatch("I", "1");
    out.AddOrUpdateWatch("N", "96");
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    out.AddOrUpdateWatch("I", "1");
    out.AddOrUpdateWatch("I", "2");
    out.AddOrUpdateWatch("i", "7"); // names are told apart by case
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("I"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("2"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("96"));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
    auto* pulses = out.findChild<widgets::CDigitDisplay*>(QStringLiteral("pulses"));
    ASSERT_NE(pulses, nullptr);
    out.SetPulses(20);
    EXPECT_EQ(widgets::DigitPictures(pulses->Value(), pulses->Digits(), pulses->LeadingZeros()),
              (std::vector<int>{0, 0, 0, 0, 0, 0, 2, 0}));
}

// A Go tells the window nothing per statement, yet the state shown moves
// while it runs.
TEST(StaplFrame, TheStateShownMovesDuringAGo)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    WriteText(p.File("walk.stp"), "ACTION A = P;\nPROCEDURE P;\nINTEGER I;\n"
                                  "FOR I = 1 TO 100000000;\nSTATE DRPAUSE;\nSTATE IRPAUSE;\nNEXT I;\nEXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("walk.stp"));
    ASSERT_NE(frame, nullptr);
    p.Action(cmd::kOutput)->trigger();
    staplstepper::COutputInfoDlg* out = p.frame->OutputDialog();
    ASSERT_NE(out, nullptr);
    p.Action(cmd::kGo)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return out->StateText() == "Pause-DR"; }, 20000)) << out->StateText();
    EXPECT_TRUE(QTest::qWaitFor([&] { return out->StateText() == "Pause-IR"; }, 20000)) << out->StateText();
    EXPECT_TRUE(p.frame->RunOf(frame)->Busy()) << "seen while the Go runs";
    ASSERT_NE(QApplication::overrideCursor(), nullptr) << "a Go shows the busy cursor";
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    p.Action(cmd::kReset)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000));
    EXPECT_FALSE(p.frame->RunOf(frame)->Open());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "and the arrow again when it ends";
}

// A cable that is not ready is told in a box and as one time-stamped line of
// the log; the run does not open, unless it goes on past errors.
TEST(StaplFrame, ACableThatIsNotReadyIsToldInABoxAndTheLog)
{
    struct Case {
        const char* name;
        const char* settings;
        bool plugged, powered, continueOnError;
        const char* box;
    };
    const Case cases[] = {
        {"unplugged", "Cable=SIM\n", false, true, false,
         "qorDOWNLOAD cable not detected on parallel port address 0x0378.\r\n"},
        {"power off", "Cable=SIM\nPort=0x0378\n", true, false, false,
         "qorDOWNLOAD cable detected on parallel port address 0x0378.\r\nHowever, the board power is not turned ON.\r\n"},
        // The driver text's first line, and what this computer refused after it.
        {"no FTDI cable", "Cable=USB2\nPort=FTUSB-0\n", true, true, false, "Failed to Open FTDI USB port.\r\n\r\n"},
        {"going on past errors", "Cable=SIM\n", false, true, true,
         "qorDOWNLOAD cable not detected on parallel port address 0x0378.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimCable sim;
        ProgramWith<LoggingHost> p;
        p.host.log = &p.context.log;
        const std::string profile = p.context.settings.ProfilePath();
        fs::create_directories(fs::path(profile).parent_path());
        WriteText(profile, std::string("[Port and Cable Setting]\n") + c.settings +
                               (c.continueOnError ? "[Stapl Stepper Options]\nContinueOnError Option=TRUE\n" : ""));
        sim.board->SetPlugged(c.plugged);
        sim.board->SetPowered(c.powered);
        WriteText(p.File("a.stp"), "ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nI = 1;\nEXIT 0;\nENDPROC;\n");
        CChildFrame* frame = p.frame->OpenDocument(p.File("a.stp"));
        ASSERT_NE(frame, nullptr);
        p.Action(cmd::kStep)->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000));
        ASSERT_EQ(p.host.boxes.size(), 1u);
        if (std::string(c.box).find("FTDI") == std::string::npos)
            EXPECT_EQ(p.host.LastBox(), c.box);
        else
            EXPECT_EQ(p.host.LastBox().rfind(c.box, 0), 0u) << p.host.LastBox();
        std::string line = c.box;
        line = line.substr(0, line.size() - 2);
        const std::string log = p.Log();
        const size_t at = log.find(line + "\r\n");
        ASSERT_NE(at, std::string::npos) << log;
        // "%m/%d/%y %H:%M:%S  " before it, at the start of its line.
        ASSERT_GE(at, 20u);
        EXPECT_EQ(log.substr(at - 2, 2), "  ");
        EXPECT_EQ(log[at - 20], '\n') << log.substr(at - 20, 30);
        EXPECT_EQ(log.find(line, at + line.size()), std::string::npos) << "logged once: " << log;
        EXPECT_EQ(p.frame->RunOf(frame)->Open(), c.continueOnError);
        EXPECT_EQ(p.frame->RunOf(frame)->LastResult(),
                  c.continueOnError ? stapl::kStepDone : staplstepper::kRunNotOpened);
        EXPECT_EQ(frame->Document().IsReadOnly(), c.continueOnError);
        p.Action(cmd::kReset)->trigger();
    }
}

// Cancel in the wait for a cable another program holds ends the Go: said in
// the status pane, a box and the log once each, and no run opens.
TEST(StaplFrame, ACancelledWaitForTheCableIsToldOnceAndOpensNoRun)
{
    cablelink::ScopedEngine engine;
    SimCable sim;
    ProgramWith<LoggingHost> p;
    p.host.log = &p.context.log;
    sim.Use(p.context.settings.ProfilePath());
    fs::create_directories(p.File("run"));
    fs::permissions(p.File("run"), fs::perms::owner_all);
    platform::test::ScopedEnv runtime("XDG_RUNTIME_DIR", p.File("run").c_str());
    cabletest::LockHolder other("CableLinkParallel", 60000);
    ASSERT_TRUE(other.Holding());
    std::atomic<int> asked{0};
    cablelink::CableWaitPrompt prompt;
    prompt.show = [&asked](const char*, const char*, const std::string&) {
        ++asked;
        return false; // Cancel
    };
    cablelink::Current().SetWaitPrompt(std::move(prompt));
    WriteText(p.File("a.stp"), "ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nI = 1;\nEXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("a.stp"));
    ASSERT_NE(frame, nullptr);
    p.Action(cmd::kGo)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000));
    EXPECT_EQ(asked.load(), 1);
    const std::string text = "Process aborted by user.";
    const std::string pane = frame->GetStatusPane()->m_editStatus->toPlainText().toStdString();
    EXPECT_NE(pane.find(text), std::string::npos) << pane;
    EXPECT_EQ(p.host.boxes, std::vector<std::string>{"\r\nProcess aborted by user.\r\n"});
    const std::string log = p.Log();
    const size_t at = log.find(text);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(text, at + text.size()), std::string::npos) << "logged once: " << log;
    EXPECT_FALSE(p.frame->RunOf(frame)->Open());
    EXPECT_EQ(p.frame->RunOf(frame)->LastResult(), staplstepper::kRunNotOpened);
    EXPECT_FALSE(frame->Document().IsReadOnly());
}

// A window closed while its run stands at a breakpoint lets go of the
// cable, so that another program waiting for it can go on.
TEST(StaplFrame, ClosingTheWindowOfAStoppedRunLetsGoOfTheCable)
{
    cablelink::ScopedEngine engine;
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    fs::create_directories(p.File("run"));
    fs::permissions(p.File("run"), fs::perms::owner_all);
    platform::test::ScopedEnv runtime("XDG_RUNTIME_DIR", p.File("run").c_str());
    WriteText(p.File("a.stp"), "ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nI = 1;\nI = 2;\nEXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("a.stp"));
    ASSERT_NE(frame, nullptr);
    frame->Document().Buffer().SetLineMark(4, widgets::kBreakpointMark, true, false);
    p.Action(cmd::kGo)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000));
    ASSERT_TRUE(p.frame->RunOf(frame)->Open()) << "stopped at the breakpoint";
    EXPECT_FALSE(cabletest::LockHolder("CableLinkParallel", 0).Holding()) << "the stopped run holds the cable";
    const QPointer<CChildFrame> closing(frame);
    frame->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));
    EXPECT_TRUE(cabletest::LockHolder("CableLinkParallel", 0).Holding()) << "the cable is free again";
}

// Closing the window of a Go that waits for a cable another program holds,
// with no wait message to answer, ends the wait: the run stops without
// opening and the window closes at the next try.
TEST(StaplFrame, ClosingTheWindowOfAGoWaitingForTheCableEndsTheWait)
{
    cablelink::ScopedEngine engine;
    SimCable sim;
    ProgramWith<LoggingHost> p;
    p.host.log = &p.context.log;
    sim.Use(p.context.settings.ProfilePath());
    cabletest::LockHolder other("CableLinkParallel", 60000);
    ASSERT_TRUE(other.Holding());
    WriteText(p.File("a.stp"), "ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nI = 1;\nEXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("a.stp"));
    ASSERT_NE(frame, nullptr);
    const QPointer<CChildFrame> closing(frame);
    const staplstepper::CDebugRun* run = p.frame->RunOf(frame);
    p.Action(cmd::kGo)->trigger();
    QTest::qWait(200);
    ASSERT_TRUE(run->Busy()) << "the Go waits for the cable";
    frame->close();
    ASSERT_FALSE(closing.isNull()) << "the window stays while its run stops";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run->Busy(); }, 20000)) << "the wait went on";
    EXPECT_FALSE(run->Open());
    EXPECT_EQ(run->LastResult(), staplstepper::kRunNotOpened);
    EXPECT_EQ(p.host.boxes, std::vector<std::string>{"\r\nProcess aborted by user.\r\n"});
    frame->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));
}

// A real STAPL file's CHECK_IDCODE on the one-device board its notes
// describe, from the action box and Go.
TEST(StaplFrame, ARealFileReadsTheIdcodeOfItsBoard)
{
    if (!fs::exists(kAero))
        GTEST_SKIP() << "no " << kAero;
    SimCable sim(TARKON_SOURCE_DIR "/sim/boards/stapl_ir10.json");
    ASSERT_TRUE(sim.board);
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    CChildFrame* frame = p.frame->OpenDocument(kAero);
    ASSERT_NE(frame, nullptr);
    const int action = p.frame->ActionCombo()->findText(QStringLiteral("CHECK_IDCODE"), Qt::MatchStartsWith);
    ASSERT_GE(action, 0);
    p.frame->ActionCombo()->setCurrentIndex(action);
    p.Action(cmd::kGo)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 60000));
    const std::string pane = frame->GetStatusPane()->m_editStatus->toPlainText().toStdString();
    EXPECT_NE(pane.find("IDCODE is 031820DD"), std::string::npos) << pane;
    EXPECT_NE(pane.find("Exit code = 0 ... Process Done. No Error."), std::string::npos) << pane;
}

TEST(StaplFrame, AnOpenedFileEditedAndSavedCarriesTheRightCrc)
{
    if (!fs::exists(kAero))
        GTEST_SKIP() << "no " << kAero;
    Program p;
    const std::string copy = p.File("work/aero copy.jam");
    fs::create_directories(p.File("work"));
    fs::copy_file(kAero, copy);
    CChildFrame* frame = p.frame->OpenDocument(copy);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(p.frame->Pane(staplstepper::kPaneLineEnd)->text(), QStringLiteral("MAC")) << "line feeds alone";
    p.Keys(QStringLiteral("' a line of my own"));
    p.Key(Qt::Key_Return);
    EXPECT_TRUE(frame->isWindowModified());
    p.Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(frame->isWindowModified());
    const std::string saved = ReadText(copy);
    EXPECT_EQ(saved.rfind("' a line of my own\n", 0), 0u);
    stapl::StaplProgram program;
    ASSERT_EQ(program.Load(saved), 0);
    uint16_t expected = 0, actual = 0;
    EXPECT_EQ(program.CheckCrc(expected, actual), 0);
    EXPECT_EQ(expected, actual);
    EXPECT_EQ(p.frame->RecentFiles().front(), fs::absolute(copy).lexically_normal().string());
}

TEST(StaplFrame, AFailedSaveIsSaidAndTheTextStaysModified)
{
    Program p;
    WriteText(p.File("old.stp"), "ACTION A = P;\n");
    ASSERT_NE(p.frame->OpenDocument(p.File("old.stp")), nullptr);
    p.Keys(QStringLiteral("X"));
    p.chosen = p.File("no/such/folder/new.stp");
    p.frame->OnCommand(cmd::kSaveAs);
    ASSERT_FALSE(p.host.boxes.empty());
    EXPECT_NE(p.host.LastBox().find("no/such/folder/new.stp"), std::string::npos) << p.host.LastBox();
    EXPECT_TRUE(p.Child()->Document().IsModified());
    EXPECT_EQ(ReadText(p.File("old.stp")), "ACTION A = P;\n");
    EXPECT_EQ(p.Child()->Document().GetPathName(), p.File("old.stp"));
}

// A file in a read-only folder, edited: Yes to "Save changes to ...?" at the
// window's close or at File > Exit, with a save that fails, keeps the window
// and the edit; once the folder takes the file, Exit saves it and closes.
TEST(StaplFrame, AYesWhoseSaveFailsKeepsTheWindowAndTheEdit)
{
    Program p;
    const std::string folder = p.File("media");
    fs::create_directories(folder);
    WriteText(folder + "/old.stp", "ACTION A = P;\n");
    ASSERT_NE(p.frame->OpenDocument(folder + "/old.stp"), nullptr);
    p.Keys(QStringLiteral("X"));
    testsupport::ReadOnlyFolder media(folder);
    if (!media.Ready())
        GTEST_SKIP() << media.Why();
    p.saveAnswer = 1;
    QPointer<CChildFrame> window = p.Child();
    for (const std::uint32_t id : {cmd::kClose, cmd::kExit}) {
        SCOPED_TRACE(id);
        p.questions.clear();
        p.host.boxes.clear();
        p.Action(id)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(p.questions, std::vector<std::string>{"Save changes to old.stp?"});
        ASSERT_EQ(p.host.boxes.size(), 1u);
        EXPECT_NE(p.host.LastBox().find(media.Refusal()), std::string::npos) << p.host.LastBox();
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(p.frame->isVisible());
        EXPECT_TRUE(window->Document().IsModified());
        EXPECT_EQ(window->Document().Buffer().Line(0), "XACTION A = P;");
        EXPECT_EQ(ReadText(folder + "/old.stp"), "ACTION A = P;\n");
    }
    media.Release();
    p.Action(cmd::kExit)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(p.frame->isVisible());
    EXPECT_EQ(ReadText(folder + "/old.stp").rfind("XACTION A = P;", 0), 0u);
}

// Insert toggles overwrite mode, and the status bar's OVR pane with it:
// typed letters then replace those under the cursor.
TEST(StaplFrame, InsertLightsOvrAndTypingReplaces)
{
    Program p;
    p.Keys(QStringLiteral("abcd"));
    p.Key(Qt::Key_Home);
    QLabel* ovr = p.frame->Pane(staplstepper::kPaneOverwrite);
    EXPECT_FALSE(ovr->isEnabled());
    p.Key(Qt::Key_Insert);
    EXPECT_EQ(ovr->text(), QStringLiteral("OVR"));
    EXPECT_TRUE(ovr->isEnabled());
    p.Keys(QStringLiteral("XY"));
    EXPECT_EQ(p.Buffer().Line(0), "XYcd");
    p.Key(Qt::Key_Insert);
    EXPECT_FALSE(ovr->isEnabled());
    EXPECT_EQ(ovr->text(), QString());
}

TEST(StaplFrame, ReadOnlyToggledTwiceAndTheTextTakesNoKeysMeanwhile)
{
    Program p;
    p.frame->OnCommand(cmd::kReadOnly);
    EXPECT_EQ(p.host.LastBox(), "Document now read-only!");
    EXPECT_TRUE(p.Action(cmd::kReadOnly)->isChecked());
    EXPECT_EQ(p.frame->Pane(staplstepper::kPaneReadOnly)->text(), QStringLiteral("Read"));
    p.Keys(QStringLiteral("abc"));
    EXPECT_EQ(p.Buffer().Line(0), "");
    // A screen reader hears the document by its title, read-only as it is.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(p.Child()->GetEditView());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::EditableText);
    EXPECT_TRUE(face->text(QAccessible::Name).startsWith(QStringLiteral("STAPL File1")));
    EXPECT_TRUE(face->state().readOnly);
    p.frame->OnCommand(cmd::kReadOnly);
    EXPECT_EQ(p.host.boxes.size(), 1u) << "the second click says nothing";
    EXPECT_FALSE(p.Action(cmd::kReadOnly)->isChecked());
    p.Keys(QStringLiteral("abc"));
    EXPECT_EQ(p.Buffer().Line(0), "abc");
    EXPECT_FALSE(face->state().readOnly);
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("abc"));
    ASSERT_NE(face->textInterface(), nullptr);
    EXPECT_EQ(face->textInterface()->cursorPosition(), 3);
}

TEST(StaplFrame, ClosingAModifiedDocumentAsksAndAnotherWindowOnItDoesNot)
{
    Program p;
    p.Keys(QStringLiteral("x"));
    p.frame->OnCommand(cmd::kNewWindow);
    ASSERT_EQ(p.frame->Client()->subWindowList().size(), 2);
    p.Keys(QStringLiteral("y"));
    EXPECT_EQ(p.Buffer().Line(0), "yx") << "one buffer behind both windows, each with its own cursor";
    p.frame->OnCommand(cmd::kClose);
    EXPECT_TRUE(p.questions.empty());
    QApplication::processEvents();
    ASSERT_EQ(p.frame->Client()->subWindowList().size(), 1);
    p.saveAnswer = -1;
    p.frame->OnCommand(cmd::kClose);
    EXPECT_EQ(p.questions, std::vector<std::string>{"Save changes to STAPL File1?"});
    EXPECT_EQ(p.frame->Client()->subWindowList().size(), 1) << "Cancel keeps it";
    p.saveAnswer = 0;
    p.frame->OnCommand(cmd::kClose);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(p.frame->Client()->subWindowList().isEmpty());
    EXPECT_FALSE(p.Action(cmd::kSave)->isEnabled());
}

TEST(StaplFrame, TheDocumentWindowKeepsItsSplitAndHidesTheVariables)
{
    Program p;
    CChildFrame* frame = p.Child();
    EXPECT_FALSE(frame->InfoPaneShown());
    EXPECT_FALSE(p.Action(cmd::kDebugWindow)->isChecked());
    frame->resize(600, 700);
    QApplication::processEvents();
    EXPECT_EQ(frame->OuterSplitter()->GetSplitterPos(), frame->OuterSplitter()->height() - 100);
    p.host.WriteProfileInt("Position", "ViewWnd", 450);
    frame->resize(620, 680);
    QApplication::processEvents();
    EXPECT_EQ(frame->OuterSplitter()->GetSplitterPos(), 450);
    frame->OuterSplitter()->SetSplitterPos(300);
    frame->showMinimized();
    QApplication::processEvents();
    EXPECT_EQ(frame->OuterSplitter()->GetSplitterPos(), 300) << "minimising moves nothing";
    EXPECT_EQ(p.host.profile["Position/ViewWnd"], "450") << "and stores nothing";
    frame->canClose = nullptr;
    frame->close();
    EXPECT_EQ(p.host.profile["Position/ViewWnd"], "300");
}

// Ctrl+G and Ctrl+H of the program's frame reach the document's editor:
// Go to moves the caret to the line typed, Replace replaces in the text.
TEST(StaplFrame, GoToAndReplaceAreTheDocumentsByTheirKeys)
{
    Program p;
    p.Keys(QStringLiteral("IRSCAN 8, $01;"));
    p.Key(Qt::Key_Return);
    p.Keys(QStringLiteral("DRSCAN 8, $01;"));
    shellqt::AnswerNext<QDialog> goTo([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Go to"));
        QTest::keyClicks(d.findChild<QLineEdit*>("line"), QStringLiteral("1"));
        QTest::keyClick(d.findChild<QLineEdit*>("line"), Qt::Key_Return);
    });
    p.Key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(goTo.seen);
    EXPECT_EQ(p.Child()->GetEditView()->Editor().GetCursorPos(), (widgets::TextPos{0, 0}));
    shellqt::AnswerNext<QDialog> replace([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Replace"));
        d.findChild<QLineEdit*>("findWhat")->setText(QStringLiteral("$01"));
        d.findChild<QLineEdit*>("replaceWith")->setText(QStringLiteral("$FF"));
        QTest::mouseClick(d.findChild<QPushButton*>("replaceAll"), Qt::LeftButton);
        d.reject();
    });
    p.Key(Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(replace.seen);
    EXPECT_EQ(p.Buffer().Line(0), "IRSCAN 8, $FF;");
    EXPECT_EQ(p.Buffer().Line(1), "DRSCAN 8, $FF;");
    EXPECT_EQ(p.host.boxes, std::vector<std::string>{"Cannot find string\"$01\""});
}

// The status pane's own clear command empties its report and leaves it
// read-only.
TEST(StaplFrame, TheClearStatusCommandEmptiesTheStatusPane)
{
    Program p;
    widgets::CColorEdit* status = p.Child()->GetStatusPane()->m_editStatus;
    status->setPlainText(QStringLiteral("Exit code = 0 ... Process Done. No Error."));
    p.frame->OnCommand(cmd::kClearStatus);
    EXPECT_TRUE(status->toPlainText().isEmpty());
    EXPECT_TRUE(status->isReadOnly());
}

// Ctrl+F11 on an IRSCAN: a click on Shift-DR in Manual TAP Operations opens
// the register shift tool, whose View Log File shows the program's log.
TEST(StaplFrame, TheShiftToolOfAMiniStepShowsTheLog)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    WriteText(p.File("ir.stp"), "ACTION A = P;\nPROCEDURE P;\nIRSCAN 22, $3FFFFF;\nEXIT 0;\nENDPROC;\n");
    ASSERT_NE(p.frame->OpenDocument(p.File("ir.stp")), nullptr);
    // The user's steps, each taken once its window is the one on top.
    const std::pair<const char*, std::function<void(QWidget*)>> steps[] = {
        {"ManualTapDialog",
         [](QWidget* w) { QTest::mouseClick(w->findChild<QRadioButton*>("state203"), Qt::LeftButton); }}, // Shift-DR
        {"SrlFunctionsDialog",
         [&](QWidget* w) {
             QTest::mouseClick(w->findChild<QPushButton*>("viewLog"), Qt::LeftButton);
             EXPECT_EQ(p.viewed, std::vector<std::string>{p.context.LogFileName});
             EXPECT_TRUE(w->isVisible()) << "the tool stays open";
             QTest::keyClick(w, Qt::Key_Escape);
         }},
        {"ManualTapDialog", [](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("done"), Qt::LeftButton); }},
    };
    size_t next = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (next >= std::size(steps) || !top || top->objectName() != QString::fromLatin1(steps[next].first))
            return;
        // Out of the timer's call, so that it goes on while the step's window runs.
        QTimer::singleShot(0, top, [top, step = steps[next++].second] { step(top); });
    });
    poll.start();
    for (int i = 0; i < 6 && next < std::size(steps); ++i) {
        p.Action(cmd::kMiniStep)->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000));
    }
    EXPECT_EQ(next, std::size(steps));
    EXPECT_EQ(p.viewed, std::vector<std::string>{p.context.LogFileName});
}

TEST(StaplFrame, TheLogIsShownClearedAndMoved)
{
    Program p;
    p.frame->OnCommand(cmd::kViewLog);
    EXPECT_EQ(p.viewed, std::vector<std::string>{p.context.LogFileName});
    EXPECT_TRUE(p.context.log->IsOpen()) << "kept open while shown";
    p.context.log->Write("a line");
    p.frame->OnCommand(cmd::kClearLog);
    EXPECT_EQ(p.Log().find("a line"), std::string::npos);
    EXPECT_EQ(p.Log().rfind("\t\t\tBrenvok", 0), 0u);

    const std::string moved = p.File("elsewhere/moved.log");
    fs::create_directories(p.File("elsewhere"));
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileName"));
        name->setText(QString::fromStdString(moved));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    });
    p.frame->OnCommand(cmd::kLogOptions);
    EXPECT_EQ(p.context.LogFileName, moved);
    EXPECT_EQ(ReadText(moved).rfind("\t\t\tBrenvok\r\n\t\t\t  Stapl Stepper Version 1.0 Beta", 0), 0u);
    EXPECT_EQ(p.context.settings.Read("Log File Options", "Name"), moved);
}

TEST(StaplFrame, HelpOpensTheProgramsOwnPage)
{
    Program p;
    p.frame->OnCommand(cmd::kHelpContents);
    p.frame->OnCommand(cmd::kHelp);
    ASSERT_EQ(p.urls.size(), 2u) << "every press opens it";
    EXPECT_EQ(p.urls[0].toLocalFile().toStdString(), p.File("bin/webhelp/html/Stapl Stepper/index.htm"));
}

TEST(StaplFrame, ConvertSvfRunsTheConverterOffTheWindowAndOpensTheOutput)
{
    Program p;
    const std::string tool = p.File("bin/svf2stp");
    WriteText(tool, "#!/bin/sh\n"
                    "out=\"\"\nwhile [ $# -gt 0 ]; do case \"$1\" in -of) out=\"$2\"; shift;; esac; shift; done\n"
                    "printf \"ACTION A = P;\\nPROCEDURE P;\\nENDPROC;\\n\" > \"$out\"\n");
    ::chmod(tool.c_str(), 0755);
    p.frame->UpdateCommands();
    EXPECT_TRUE(p.Action(cmd::kConvertSvf)->isEnabled());
    WriteText(p.File("work/Board.SVF"), "SIR 8 TDI (FF);\n");
    bool generated = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<staplstepper::CConvertSVFtoSTAPLDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("source"))->setText(QString::fromStdString(p.File("work/Board.SVF")));
        dialog->findChild<QLineEdit*>(QStringLiteral("output"))->setText(QString::fromStdString(p.File("work/Board.stp")));
        QSignalSpy done(dialog, &staplstepper::CConvertSVFtoSTAPLDlg::conversionDone);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        EXPECT_TRUE(dialog->Running() || done.count() == 1);
        generated = done.count() == 1 || done.wait(10000);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    });
    p.frame->OnCommand(cmd::kConvertSvf);
    EXPECT_TRUE(generated);
    EXPECT_EQ(p.host.LastBox(), "Build STP file " + p.File("work/Board.stp") + " is successful.\r\n");
    ASSERT_NE(p.Child(), nullptr);
    EXPECT_EQ(p.Child()->Document().GetTitle(), "Board.stp") << "the output opened";
    EXPECT_EQ(p.Buffer().Line(0), "ACTION A = P;");
}

// The build's own converter beside the program: the command is on, the
// dialog converts an SVF file through it, and Go runs the STAPL it wrote on
// the simulated board, which ends programmed as the SVF file programs it.
TEST(StaplFrame, ConvertSvfConvertsThroughTheBuiltConverterAndTheResultRuns)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    p.context.ProgramDirectory = TARKON_BIN_DIR;
    p.frame->UpdateCommands();
    QAction* convert = nullptr;
    for (QAction* menu : p.frame->menuBar()->actions())
        if (menu->menu() && menu->text().remove(QLatin1Char('&')) == QStringLiteral("Configuration"))
            for (QAction* a : menu->menu()->actions())
                if (a->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Convert SVF to STAPL File...")))
                    convert = a;
    ASSERT_NE(convert, nullptr) << "Configuration > Convert SVF to STAPL File...";
    ASSERT_TRUE(convert->isEnabled()) << "svf2stp is built beside the programs";
    const std::string svf = std::string(TARKON_SOURCE_DIR) + "/sim/tests/data/program_u3.svf";
    const std::string stp = p.File("program_u3.stp");
    bool generated = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<staplstepper::CConvertSVFtoSTAPLDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("source"))->setText(QString::fromStdString(svf));
        dialog->findChild<QLineEdit*>(QStringLiteral("output"))->setText(QString::fromStdString(stp));
        QSignalSpy done(dialog, &staplstepper::CConvertSVFtoSTAPLDlg::conversionDone);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        generated = done.count() == 1 || done.wait(30000);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    });
    convert->trigger();
    ASSERT_TRUE(generated);
    EXPECT_EQ(p.host.LastBox(), "Build STP file " + stp + " is successful.\r\n");
    CChildFrame* frame = p.Child();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Document().GetTitle(), "program_u3.stp");
    EXPECT_EQ(p.frame->ActionCombo()->currentText(), QStringLiteral("RUN_SVF"));

    p.Action(cmd::kGo)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 60000));
    const std::string pane = frame->GetStatusPane()->m_editStatus->toPlainText().toStdString();
    EXPECT_NE(pane.find("Successful File Execution."), std::string::npos) << pane;
    EXPECT_NE(pane.find("Exit code = 0"), std::string::npos) << pane;
    const std::string dump = sim.board->DumpState();
    for (const char* row : {"01234567", "89ABCDEF", "FFFF0000", "0000FFFF", "DEADBEEF", "00000000", "FFFFFFFF",
                            "5A5AA5A5"})
        EXPECT_NE(dump.find(std::string("\"") + row + "\""), std::string::npos) << row << "\n" << dump;

    // On a board whose U3 reads its rows back wrong, the run stops at the
    // file's first verify, as the SVF player does there.
    std::string error;
    std::shared_ptr<sim::SimBoard> failing = sim::SimBoard::Parse(
        sim::DefaultBoardText().substr(0, sim::DefaultBoardText().rfind('}')) + ", \"faults\": {\"readbackFault\": \"U3\"}}",
        "failing board", error);
    ASSERT_TRUE(failing) << error;
    sim::SetCurrentBoard(failing);
    p.Action(cmd::kGo)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 60000));
    const std::string failed = frame->GetStatusPane()->m_editStatus->toPlainText().toStdString();
    EXPECT_NE(failed.find("Verification Failure at SVF line 42."), std::string::npos) << failed;
    EXPECT_NE(failed.find("Exit code = 11"), std::string::npos) << failed;
}

} // namespace


// The STAPL Options changed while a run is paused: the run goes on with
// them, as every Step and Go reads them again. Continue on Verification
// Failure lets the next compare pass; the fixed header and trailer
// lengths replace the program's padding, and given up give it back.
TEST(StaplFrame, OptionsChangedInAPauseTakeEffectAtTheNextStep)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    const auto wait = [&] { return QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000); };
    // What the options window's OK stores (this host keeps its own
    // profile in memory; the run reads the program's).
    const auto options = [&](const std::string& values) {
        WriteText(p.context.settings.ProfilePath(),
                  "[Port and Cable Setting]\nCable=SIM\n[Stapl Stepper Options]\n" + values);
    };
    const auto pane = [](CChildFrame* f) { return f->GetStatusPane()->m_editStatus->toPlainText().toStdString(); };

    // One of the two compares fails, whatever the board answers.
    WriteText(p.File("cmp.stp"), "ACTION A = P;\nPROCEDURE P;\nBOOLEAN R;\nBOOLEAN S;\n"
                                 "DRSCAN 1, #0, COMPARE #0, #1, R;\n" // line 4
                                 "DRSCAN 1, #0, COMPARE #1, #1, S;\n"
                                 "IF !(R && S) THEN EXIT 6;\nEXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("cmp.stp"));
    ASSERT_NE(frame, nullptr);
    frame->Document().Buffer().SetLineMark(4, widgets::kBreakpointMark, true, false);
    p.Action(cmd::kGo)->trigger();
    ASSERT_TRUE(wait());
    ASSERT_NE(pane(frame).find("Breakpoint detected."), std::string::npos) << pane(frame);
    options("ContinueOnError Option=TRUE\n");
    p.Action(cmd::kGo)->trigger();
    ASSERT_TRUE(wait());
    EXPECT_EQ(pane(frame).find("Device verify failure"), std::string::npos) << pane(frame);
    EXPECT_NE(pane(frame).find("Exit code = 0 ... Process Done."), std::string::npos) << pane(frame);
    // The compares of the run's rest are traced in the log.
    EXPECT_NE(p.Log().find("SDR 1 TDI(0)"), std::string::npos) << p.Log();
    options("ContinueOnError Option=FALSE\n");

    // Switched off again before the end: the compares it let pass are
    // still told as errors, not as "No Error".
    frame->GetStatusPane()->m_editStatus->clear();
    p.Action(cmd::kGo)->trigger();
    ASSERT_TRUE(wait());
    ASSERT_NE(pane(frame).find("Breakpoint detected."), std::string::npos) << pane(frame);
    options("ContinueOnError Option=TRUE\n");
    p.Action(cmd::kStep)->trigger();
    ASSERT_TRUE(wait());
    p.Action(cmd::kStep)->trigger();
    ASSERT_TRUE(wait());
    options("ContinueOnError Option=FALSE\n");
    p.Action(cmd::kGo)->trigger();
    ASSERT_TRUE(wait());
    EXPECT_NE(pane(frame).find("Exit code = 0 ... Process Done. There are errors"), std::string::npos) << pane(frame);

    // Steps over two scans with the program's padding of 2 data header bits:
    // the fixed lengths of the options count from the next scan on.
    WriteText(p.File("pad.stp"), "ACTION A = P;\nPROCEDURE P;\nPREDR 2;\n"
                                 "DRSCAN 8, #00000000;\nDRSCAN 8, #00000000;\nDRSCAN 8, #00000000;\n"
                                 "EXIT 0;\nENDPROC;\n");
    frame = p.frame->OpenDocument(p.File("pad.stp"));
    ASSERT_NE(frame, nullptr);
    p.Action(cmd::kDebugWindow)->trigger();
    const auto stepTo = [&](const std::string& text) {
        while (p.Buffer().Line(frame->GetEditView()->Editor().GetCursorPos().line) != text) {
            p.Action(cmd::kStep)->trigger();
            ASSERT_TRUE(wait());
            ASSERT_TRUE(frame->Document().IsReadOnly()) << "the run ended: " << pane(frame);
        }
    };
    stepTo("DRSCAN 8, #00000000;");
    p.Action(cmd::kStep)->trigger();
    ASSERT_TRUE(wait());
    EXPECT_EQ(frame->GetInfoPane()->Value("Number Of Bits"), "10");
    options("Ignore Data Option=TRUE\nHDR=5\nTDR=1\n");
    p.Action(cmd::kStep)->trigger();
    ASSERT_TRUE(wait());
    EXPECT_EQ(frame->GetInfoPane()->Value("Number Of Bits"), "14");
    options("Ignore Data Option=FALSE\nHDR=5\nTDR=1\n");
    p.Action(cmd::kStep)->trigger();
    ASSERT_TRUE(wait());
    EXPECT_EQ(frame->GetInfoPane()->Value("Number Of Bits"), "10") << "the program's own padding again";
}

// The action chosen in the box is the document's until the user chooses
// another: it stays through another window's turn, in a new window on the
// document, through a save, and a save that an edit moved it in the list;
// a save that took it away runs no other.
TEST(StaplFrame, TheChosenActionStaysTheDocumentsByItsName)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    WriteText(p.File("three.stp"), "ACTION FIRST = P1;\nACTION SECOND = P2;\nACTION THIRD = P3;\n"
                                   "PROCEDURE P1;\nPRINT \"ran first\";\nEXIT 0;\nENDPROC;\n"
                                   "PROCEDURE P2;\nPRINT \"ran second\";\nEXIT 0;\nENDPROC;\n"
                                   "PROCEDURE P3;\nPRINT \"ran third\";\nEXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("three.stp"));
    ASSERT_NE(frame, nullptr);
    QComboBox* box = p.frame->ActionCombo();
    ASSERT_EQ(box->count(), 3);
    // Chosen by keys, as a user does in the tool bar's box.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), QStringLiteral("THIRD"));

    // Another window's turn, then this one's again.
    p.frame->OnCommand(cmd::kNew);
    EXPECT_EQ(box->currentText(), QStringLiteral("Action Selection..."));
    p.frame->Client()->setActiveSubWindow(frame);
    EXPECT_EQ(box->currentText(), QStringLiteral("THIRD"));
    // The choice is the document's: a new window on it shows it too.
    p.frame->OnCommand(cmd::kNewWindow);
    ASSERT_NE(p.Child(), frame);
    EXPECT_EQ(box->currentText(), QStringLiteral("THIRD"));
    p.frame->Client()->setActiveSubWindow(frame);

    // An edit and Ctrl+S.
    frame->GetEditView()->setFocus();
    p.Key(Qt::Key_End, Qt::ControlModifier);
    p.Keys(QStringLiteral("' end"));
    p.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(frame->Document().IsModified());
    EXPECT_EQ(box->currentText(), QStringLiteral("THIRD"));

    // An action added above it, saved by the Yes of F5: the run is THIRD's.
    const auto go = [&] {
        frame->GetStatusPane()->m_editStatus->clear();
        p.Key(Qt::Key_F5);
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000));
        return frame->GetStatusPane()->m_editStatus->toPlainText().toStdString();
    };
    p.host.answer = true;
    p.Key(Qt::Key_Home, Qt::ControlModifier);
    p.Keys(QStringLiteral("ACTION ZERO = P1;"));
    p.Key(Qt::Key_Return);
    std::string pane = go();
    EXPECT_NE(pane.find("ran third"), std::string::npos) << pane;
    EXPECT_EQ(box->currentText(), QStringLiteral("THIRD"));

    // Its ACTION statement removed and saved by the Yes of F5: no other
    // action runs in its place.
    p.Key(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        p.Key(Qt::Key_Down);
    p.Key(Qt::Key_Down, Qt::ShiftModifier);
    p.Key(Qt::Key_Delete);
    ASSERT_EQ(p.Buffer().Line(3), "PROCEDURE P1;");
    pane = go();
    EXPECT_EQ(pane.find("ran "), std::string::npos) << pane;
    EXPECT_NE(pane.find("action name not found"), std::string::npos) << pane;
}


// Reset pressed while a Go runs ends it as a Reset during a pause does: no
// variables are left in the pane, and the Output window shows
// Test-Logic-Reset with every digit 0.
TEST(StaplFrame, AResetThatStopsAGoClearsWhatTheRunShowed)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    WriteText(p.File("loop.stp"), "ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nINTEGER J;\n"
                                  "IRSCAN 22, $3FFFFF;\nWAIT 5 CYCLES;\n"
                                  "FOR I = 1 TO 100000000;\nJ = I;\nNEXT I;\nEXIT 0;\nENDPROC;\n");
    CChildFrame* frame = p.frame->OpenDocument(p.File("loop.stp"));
    ASSERT_NE(frame, nullptr);
    const auto wait = [&] { return QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000); };
    p.Action(cmd::kDebugWindow)->trigger();
    p.Action(cmd::kOutput)->trigger();
    staplstepper::COutputInfoDlg* out = p.frame->OutputDialog();
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < 8; ++i) {
        p.Action(cmd::kStep)->trigger();
        ASSERT_TRUE(wait());
    }
    ASSERT_EQ(frame->GetInfoPane()->Value("J"), "1");
    ASSERT_EQ(out->StateText(), "Run-Test/Idle");
    ASSERT_NE(out->Digit("pulses"), 0);
    p.Action(cmd::kGo)->trigger();
    QTest::qWait(50);
    ASSERT_FALSE(p.Action(cmd::kStep)->isEnabled()) << "the Go still runs";
    p.Action(cmd::kReset)->trigger();
    ASSERT_TRUE(wait());
    EXPECT_FALSE(p.frame->RunOf(frame)->Open());
    EXPECT_EQ(frame->GetInfoPane()->Value("I"), "");
    EXPECT_EQ(frame->GetInfoPane()->Value("J"), "");
    EXPECT_EQ(out->StateText(), "Test-Logic-Reset");
    EXPECT_EQ(out->Digit("pulses"), 0);
}



// Two windows on one document share its run: a Step in the second goes on
// from where the first paused, in the first window, and the document stays
// read-only until that run ends.
TEST(StaplFrame, TheWindowsOfADocumentShareItsRun)
{
    SimCable sim;
    Program p;
    sim.Use(p.context.settings.ProfilePath());
    const auto wait = [&] { return QTest::qWaitFor([&] { return p.Action(cmd::kStep)->isEnabled(); }, 20000); };
    WriteText(p.File("a.stp"), "ACTION A = P;\nPROCEDURE P;\nPRINT \"a1\";\nPRINT \"a2\";\nPRINT \"a3\";\n"
                               "PRINT \"a4\";\nEXIT 0;\nENDPROC;\n");
    CChildFrame* first = p.frame->OpenDocument(p.File("a.stp"));
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 3; ++i) {
        p.Key(Qt::Key_F11);
        ASSERT_TRUE(wait());
    }
    ASSERT_EQ(first->GetEditView()->Editor().GetCursorPos().line, 4);
    p.frame->OnCommand(cmd::kNewWindow);
    CChildFrame* second = p.Child();
    ASSERT_NE(second, first);
    ASSERT_EQ(&second->Document(), &first->Document());
    p.Key(Qt::Key_F11);
    ASSERT_TRUE(wait());
    EXPECT_EQ(p.Child(), first) << "the run's window comes forward";
    EXPECT_EQ(first->GetEditView()->Editor().GetCursorPos().line, 5) << "one step on";
    const auto pane = [&] { return first->GetStatusPane()->m_editStatus->toPlainText().toStdString(); };
    EXPECT_NE(pane().find("a1\na2\na3\n"), std::string::npos) << pane();
    EXPECT_EQ(pane().find("Expected CRC", 1), std::string::npos) << "no second run opened: " << pane();
    EXPECT_TRUE(first->Document().IsReadOnly());
    // Esc and F5 from the second window go to the same run too.
    p.frame->Client()->setActiveSubWindow(second);
    p.Key(Qt::Key_F5);
    ASSERT_TRUE(wait());
    EXPECT_NE(pane().find("a4\nExit code = 0 ... Process Done. No Error."), std::string::npos) << pane();
    EXPECT_EQ(second->GetStatusPane()->m_editStatus->toPlainText().toStdString(), "");
    EXPECT_FALSE(first->Document().IsReadOnly());

    // The window of a paused run closed: the run goes with it, and the
    // other window has the document writable again.
    p.Key(Qt::Key_F11);
    ASSERT_TRUE(wait());
    ASSERT_TRUE(first->Document().IsReadOnly());
    const QPointer<CChildFrame> closing(first);
    first->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));
    p.frame->Client()->setActiveSubWindow(second);
    EXPECT_FALSE(second->Document().IsReadOnly());
    p.Keys(QStringLiteral("X"));
    EXPECT_EQ(p.Buffer().Line(0), "XACTION A = P;");
}

