// Kestrad's window over its engines on the simulated programmer unit: the
// commands wait for the unit, Download runs on the worker, the container's
// captions roll the panels up, a worker's dialog is answered on the GUI
// thread, and the close asks about a modified project.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "platform/system/CableLock.h"
#include "platform/system/Clock.h"
#include "programs/kestrad/app/KestradApp.h"
#include "programs/kestrad/app/KestradCommands.h"
#include "programs/kestrad/app/tests/IscReadChain.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/panels/CHardwarePanel.h"
#include "programs/kestrad/windows/CKestradWnd.h"
#include "programs/kestrad/windows/HpTestDialog.h"
#include "programs/kestrad/windows/KestradForms.h"
#include "programs/kestrad/windows/KestradMainFrame.h"
#include "programs/kestrad/windows/KestradProjectSettingsDialog.h"
#include "programs/kestrad/windows/KestradRegisterDialogs.h"
#include "programs/kestrad/windows/KestradWindowsApp.h"
#include "programs/kestrad/windows/QtKestradUi.h"
#include "programs/kestrad/windows/tests/KestradTestShell.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/chainview/windows/RepetitionDialogs.h"
#include "programs/tarkon/dialogs/diagnostics/windows/BoardDiagnosticsDialog.h"
#include "programs/tarkon/dialogs/flash/windows/FlashSetupDialogs.h"
#include "programs/tarkon/dialogs/selectdevice/windows/DatabaseDeviceDialog.h"
#include "programs/tarkon/dialogs/selectdevice/windows/SelectDeviceDialog.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/shell/windows/FileLocationsDialog.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "widgets/ChooseDir.h"
#include "widgets/DiagnosticGrid.h"
#include "widgets/QtText.h"
#include "widgets/tests/DesktopStandIn.h"
#include "widgets/tests/FileDialogAnswer.h"

namespace {

using namespace kestrad::kcmd;
using shellqt::AnswerNext;
using shellqt::TypeIn;
using shellqt::WaitFor;
using kestradtest::Frame;
using kestradtest::Shell;

TEST(KestradWindow, ProgrammingWaitsForTheUnitAndDownloadRunsOnTheWorker)
{
    Frame f;
    for (std::uint32_t id : {kDownload, kCheckConfiguration, kProjectSettings, kRepetitiveDownload, kEnableProgrammer})
        EXPECT_FALSE(f.Enabled(id)) << id;
    EXPECT_FALSE(f.Enabled(kViewLog));
    f.frame.OpenDocumentFile(f.project);
    EXPECT_EQ(f.Status(), "Ready");
    EXPECT_TRUE(f.Enabled(kDownload));
    EXPECT_EQ(widgets::FromQt(f.frame.windowTitle()), f.project + " - Kestrad Programmer");
    EXPECT_EQ(widgets::FromQt(f.frame.findChild<QLineEdit*>(QStringLiteral("deviceName"))->text()), "sf256");

    f.frame.OnCommand(kDownload);
    EXPECT_TRUE(f.frame.Busy());
    EXPECT_FALSE(f.frame.Action(kOpen)->isEnabled()) << "no project change while the run lasts";
    ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 30));
    EXPECT_EQ(f.Status(), "PASSED");
    EXPECT_NE(f.Pane().find("Operation: Successful."), std::string::npos) << f.Pane();
    EXPECT_FALSE(f.frame.GetHardwarePanel().VccOn()) << "the supply is off after the run";
}

TEST(KestradWindow, EscStopsTheDownloadAfterItsQuestion)
{
    Frame f;
    f.frame.OpenDocumentFile(f.project);
    f.frame.GetDeviceSetupPanel().m_run.repetitions = 100000;
    f.frame.OnCommand(kDownload);
    ASSERT_TRUE(f.frame.Busy());
    shellqt::BoxAnswer yes(QMessageBox::Yes);
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    QTest::keyClick(&f.frame, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 60));
    ASSERT_FALSE(yes.texts.empty());
    EXPECT_NE(yes.texts[0].find("Abort Operation?"), std::string::npos) << yes.texts[0];
    EXPECT_NE(f.Pane().find("aborted by user"), std::string::npos) << f.Pane();
    EXPECT_EQ(f.Status(), "ABORTED");
    EXPECT_TRUE(f.frame.Action(kOpen)->isEnabled());
}

// Esc and Yes before the worker has begun the run: it waits for the GUI
// thread to draw the unit's supply switched on, and the GUI thread serves
// nothing until Yes. The stop still ends the run at its first look.
TEST(KestradWindow, AStopAnsweredBeforeTheRunBeginsStillStopsIt)
{
    Frame f;
    f.frame.OpenDocumentFile(f.project);
    f.frame.GetDeviceSetupPanel().m_run.repetitions = 3;
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    f.frame.OnCommand(kDownload);
    ASSERT_TRUE(f.frame.Busy());
    QTest::keyClick(&f.frame, Qt::Key_Escape);
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr) << "Esc asks at once";
    EXPECT_EQ(box->text(), QStringLiteral("Abort Operation?"));
    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 60));
    EXPECT_EQ(f.Status(), "ABORTED") << f.Pane();
    EXPECT_NE(f.Pane().find("aborted by user"), std::string::npos) << f.Pane();
    EXPECT_EQ(f.Pane().find("Processing number 2"), std::string::npos) << f.Pane();
}

// "Abort Operation?" holds the run until it is answered: no repetition
// after the one under way runs while it stands. No lets the run go on to
// its end; Yes stops it there.
TEST(KestradWindow, TheAbortQuestionHoldsTheRunUntilItIsAnswered)
{
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
        const char* status;
    };
    const Case cases[] = {{"No", QMessageBox::No, "PASSED"}, {"Yes", QMessageBox::Yes, "ABORTED"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        f.frame.OpenDocumentFile(f.project);
        constexpr std::size_t kRepetitions = 20;
        f.frame.GetDeviceSetupPanel().m_run.repetitions = kRepetitions;
        const auto done = [&] {
            const std::string pane = f.Pane();
            std::size_t n = 0;
            for (std::size_t at = pane.find("Operation Done. No error."); at != std::string::npos;
                 at = pane.find("Operation Done. No error.", at + 1))
                ++n;
            return n;
        };
        f.frame.OnCommand(kDownload);
        ASSERT_TRUE(f.frame.Busy());
        ASSERT_TRUE(WaitFor([&] { return done() >= 1; }, 30)) << f.Pane();
        f.frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
        QTest::keyClick(&f.frame, Qt::Key_Escape);
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr) << "Esc asks at once";
        ASSERT_EQ(box->text(), QStringLiteral("Abort Operation?"));
        const std::size_t asked = done();
        // Long enough for the rest of the repetitions, were they let run.
        QTest::qWait(3000);
        EXPECT_TRUE(f.frame.Busy()) << "the run ended under its question\n" << f.Pane();
        EXPECT_LE(done(), asked + 1) << "repetitions ran while the question stood\n" << f.Pane();
        const std::size_t answered = done();
        QTest::mouseClick(box->button(c.answer), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 120)) << f.Pane();
        EXPECT_EQ(f.Status(), c.status) << f.Pane();
        if (c.answer == QMessageBox::No) {
            EXPECT_EQ(done(), kRepetitions) << f.Pane();
            EXPECT_NE(f.Pane().find("Operation: Successful."), std::string::npos) << f.Pane();
        } else {
            EXPECT_EQ(done(), answered) << "a repetition ran after Yes\n" << f.Pane();
            EXPECT_NE(f.Pane().find("aborted by user"), std::string::npos) << f.Pane();
            EXPECT_EQ(f.Pane().find("Operation: Successful."), std::string::npos) << f.Pane();
        }
    }
}

// Esc in a JTAG-SVF device's minute-long RUNTEST: the question comes at
// once and its Yes ends the wait as Ctrl-C would, long before the minute is
// over; the run ends as the abort alone.
TEST(KestradWindow, EscInALongSvfWaitEndsItAtOnceAsTheAbort)
{
    Frame f;
    // The minute runs on the real clock: the shell's virtual one lets the
    // wait pass at once.
    platform::SteadyClock realClock;
    const platform::ScopedClock useRealClock(realClock);
    const std::string svf = f.shell.folder.File("project/wait.svf");
    shelltest::WriteText(svf, "STATE RESET;\r\nSIR 8 TDI (01);\r\nRUNTEST IDLE 60 SEC;\r\nRUNTEST IDLE 60 SEC;\r\n"
                              "SDR 32 TDI (00000000) TDO (3C7E2EFB) MASK (FFFFFFFF);\r\n");
    std::string text = shelltest::ReadText(f.project);
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"<Name>sf256</Name>", "<Name>JTAG-SVF</Name>"},
             {"<Family>SimFuse</Family>", "<Family></Family>"},
             {"<File>u3.jed</File>", "<File>" + svf + "</File>"},
             {"<Operation>Erase,Program,Verify</Operation>", "<Operation>Process SVF</Operation>"}})
        text.replace(text.find(from), from.size(), to);
    const std::string project = f.shell.folder.File("project/wait.xcf");
    shelltest::WriteText(project, text);
    f.frame.OpenDocumentFile(project);
    f.frame.OnCommand(kDownload);
    ASSERT_TRUE(f.frame.Busy());
    ASSERT_TRUE(WaitFor([&] { return f.Pane().find("JTAG-SVF") != std::string::npos; }, 30)) << f.Pane();
    QTest::qWait(500);
    shellqt::BoxAnswer yes(QMessageBox::Yes);
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    QTest::keyClick(&f.frame, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 20)) << "the wait played on after Esc and Yes";
    ASSERT_EQ(yes.texts.size(), 1u) << "asked once\n" << f.Pane();
    EXPECT_NE(yes.texts[0].find("Abort Operation?"), std::string::npos) << yes.texts[0];
    const std::string said = f.Pane().substr(f.Pane().find("JTAG-SVF"));
    EXPECT_NE(said.find("Process aborted by user."), std::string::npos) << said;
    for (const char* word : {"fail", "Fail", "Done", "Successful"})
        EXPECT_EQ(said.find(word), std::string::npos) << word << " in:\n" << said;
    EXPECT_EQ(f.Status(), "ABORTED");
}

// Another program holds the cable: File > Open and Download wait in the
// wait box while the window goes on answering. Esc (or Cancel) ends the
// wait as the user's abort, the unit untouched; OK takes the box away and
// the wait goes on until the other program lets go.
TEST(KestradWindow, ACableAnotherProgramHoldsIsWaitedForInTheWaitBox)
{
    Frame f;
    platform::SteadyClock realClock;
    const platform::ScopedClock useRealClock(realClock);
    fnSetMaxMutexDelay(1000000);
    auto other = std::make_unique<platform::CableLock>(cablelink::kParallelLock);
    ASSERT_EQ(other->TryLock(), platform::CableLock::kAcquired);
    const auto shownBox = [&] {
        auto* box = f.frame.findChild<QMessageBox*>(QStringLiteral("CableWaitBox"));
        return box && box->isVisible() ? box : nullptr;
    };
    // Each wait box shown meanwhile is answered with the key; afterwards the
    // other program's part, if any.
    const auto whileAnswering = [&](Qt::Key key, const std::function<void()>& act,
                                    const std::function<void()>& afterAnswer = {}) {
        int answered = 0;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (QMessageBox* box = shownBox()) {
                EXPECT_EQ(box->windowTitle(), QStringLiteral("Warning"));
                EXPECT_TRUE(box->text().contains(
                    QStringLiteral("The other process currently running. Please wait...(or click Cancel to stop)")));
                QTest::keyClick(box, key);
                ++answered;
                if (afterAnswer)
                    afterAnswer();
            }
        });
        answer.start(50);
        act();
        return answered;
    };

    const std::size_t before = f.Pane().size();
    EXPECT_GE(whileAnswering(Qt::Key_Escape, [&] { f.frame.OpenDocumentFile(f.project); }), 1);
    std::string said = f.Pane().substr(before);
    EXPECT_NE(said.find("Process aborted by user."), std::string::npos) << said;
    EXPECT_EQ(said.find("Ready"), std::string::npos) << said;
    EXPECT_EQ(f.Status(), "Connection Error");
    EXPECT_FALSE(f.frame.Busy());

    // OK: the box goes, the wait does not; the other's end lets it on.
    bool waitedOn = false;
    const int oked = whileAnswering(
        Qt::Key_Return, [&] { f.frame.OpenDocumentFile(f.project); },
        [&] {
            if (!other)
                return;
            QTest::qWait(300);
            waitedOn = !shownBox() && f.frame.Busy();
            other.reset();
        });
    EXPECT_GE(oked, 1);
    EXPECT_TRUE(waitedOn) << "OK ended the wait, or left the box";
    EXPECT_EQ(f.Status(), "Ready") << f.Pane();

    // Download while the other holds the cable again: Cancel ends the run
    // before anything reaches the socket.
    other = std::make_unique<platform::CableLock>(cablelink::kParallelLock);
    ASSERT_EQ(other->TryLock(), platform::CableLock::kAcquired);
    const std::size_t run = f.Pane().size();
    EXPECT_GE(whileAnswering(Qt::Key_Escape,
                             [&] {
                                 f.frame.OnCommand(kDownload);
                                 ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 60));
                             }),
              1);
    said = f.Pane().substr(run);
    EXPECT_NE(said.find("Process aborted by user."), std::string::npos) << said;
    EXPECT_EQ(said.find("Successful"), std::string::npos) << said;
    EXPECT_EQ(nlohmann::json::parse(f.board->DumpState())["devices"][0]["counters"]["programs"].get<int>(), 0);
}

// The status field tells the last run: a Download whose configuration
// check fails after one that passed does not leave "PASSED" standing.
// An opened SVF project shows the file's instruction length at once, and
// Options > Svf Stepper is offered for it alone.
TEST(KestradWindow, AnOpenedSvfProjectShowsItsInstructionLengthAndOffersTheSvfStepper)
{
    Frame f;
    shelltest::WriteText(f.shell.context.g_strStartDir + "/svfstepper", "");
    const std::string svf = f.shell.folder.File("project/ir8.svf");
    shelltest::WriteText(svf, "STATE RESET;\nSIR 8 TDI (01);\nSDR 32 TDI (00000000) TDO (F6D4F093);\n");
    const std::string xcf = f.shell.folder.File("project/svf.xcf");
    shelltest::WriteText(xcf,
                         "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE qorXCF SYSTEM \"QorXCF.dtd\">\n"
                         "<qorXCF version=\"7.4\">\n<Chain>\n<Comm>JTAG</Comm>\n<Device>\n<Pos>1</Pos>\n"
                         "<Family>Generic JTAG Device</Family>\n<Name>JTAG-SVF</Name>\n<File>ir8.svf</File>\n"
                         "<Operation>Process SVF</Operation>\n<Bypass>\n<InstrLen>0</InstrLen>\n</Bypass>\n"
                         "</Device>\n</Chain>\n<ProjectOptions>\n<Program>SEQUENTIAL</Program>\n"
                         "<Process>ENTIRED CHAIN</Process>\n</ProjectOptions>\n</qorXCF>\n");
    f.frame.OpenDocumentFile(f.project);
    EXPECT_FALSE(f.Enabled(kSvfStepper)) << "an algorithm device";
    f.frame.OpenDocumentFile(xcf);
    const std::string title = f.frame.GetDeviceSetupPanel().View().title;
    ASSERT_NE(title.find("svf.xcf"), std::string::npos) << f.Pane();
    EXPECT_EQ(f.frame.findChild<QSpinBox*>(QStringLiteral("irLength"))->value(), 8);
    EXPECT_FALSE(f.frame.GetDeviceSetupPanel().Modified()) << "opening changes nothing";
    EXPECT_TRUE(f.Enabled(kSvfStepper));
    std::filesystem::remove(f.shell.context.g_strStartDir + "/svfstepper");
    EXPECT_FALSE(f.Enabled(kSvfStepper)) << "no stepper beside the program";
}

// The IEEE 1532 layout in a window lower than the panels (as at a large
// scale on a small screen): the run's messages bring the Status pane into
// view, its caption and its text.
TEST(KestradWindow, TheRunsMessagesKeepTheStatusPaneInViewOfALowWindow)
{
    Frame f;
    std::string error;
    f.board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/sim/boards/kestrad1532.json", error);
    ASSERT_TRUE(f.board) << error;
    sim::SetCurrentBoard(f.board);
    f.frame.resize(650, 420);
    f.frame.OpenDocumentFile(std::string(TARKON_SOURCE_DIR) + "/examples/kestrad1532.xcf");
    auto* container = f.frame.findChild<kestrad::CKestradWnd*>(QStringLiteral("panelContainer"));
    auto* status = f.frame.findChild<QWidget*>(QStringLiteral("statusPanelForm"));
    ASSERT_TRUE(container && status);
    QApplication::processEvents();
    const int statusIndex = container->Layout().Count() - 1;
    ASSERT_GT(container->Layout().At(statusIndex).layout.top, container->height())
        << "the Status pane lies below the window until something scrolls it";
    shellqt::BoxAnswer ok(QMessageBox::Ok);
    f.frame.OnCommand(kDownload);
    ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 30));
    QApplication::processEvents();
    EXPECT_NE(f.Pane().find("IEEE 1532 Download Operation: Start"), std::string::npos) << f.Pane();
    EXPECT_TRUE(status->isVisible());
    EXPECT_GE(status->y() - kestrad::RollUpLayout::kCaptionHeight, 0) << "its caption in the window";
    EXPECT_LE(status->y() + std::min(status->height(), 60), container->height()) << "its first lines in the window";
}

TEST(KestradWindow, AFailedCheckAfterAPassShowsFailed)
{
    Frame f;
    f.frame.OpenDocumentFile(f.project);
    f.frame.OnCommand(kDownload);
    ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 30));
    ASSERT_EQ(f.Status(), "PASSED") << f.Pane();
    f.board->Chain().Device(0).SetIdcode(0x12345679);
    const std::size_t before = f.Pane().size();
    shellqt::BoxAnswer ok(QMessageBox::Ok);
    f.frame.OnCommand(kDownload);
    ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 30));
    EXPECT_EQ(f.Pane().find("Operation: Successful.", before), std::string::npos) << f.Pane();
    EXPECT_EQ(f.Status(), "FAILED") << f.Pane().substr(before);
}

TEST(KestradWindow, ACaptionClickRollsItsPanelUpAndDown)
{
    Frame f;
    kestrad::CKestradWnd& container = f.frame.Container();
    QWidget* device = container.Panel(0);
    ASSERT_TRUE(WaitFor([&] { return device->isVisible(); }));
    const kestrad::RollUpLayout::Rect caption = container.Layout().CaptionRect(0);
    const QPoint at(caption.left + 40, caption.top + 5);
    // The focus in the panel that rolls up goes to the frame.
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    f.frame.findChild<QLineEdit*>(QStringLiteral("deviceName"))->setFocus();
    QTest::mouseClick(&container, Qt::LeftButton, {}, at);
    EXPECT_FALSE(device->isVisible());
    EXPECT_TRUE(container.Layout().At(0).collapsed);
    EXPECT_EQ(QApplication::focusWidget(), &f.frame);
    // Pressed on the caption and released elsewhere: nothing changes.
    QTest::mousePress(&container, Qt::LeftButton, {}, at);
    QTest::mouseMove(&container, QPoint(at.x(), container.height() - 2));
    QTest::mouseRelease(&container, Qt::LeftButton, {}, QPoint(at.x(), container.height() - 2));
    EXPECT_FALSE(device->isVisible());
    QTest::mouseClick(&container, Qt::LeftButton, {}, at);
    EXPECT_TRUE(device->isVisible());
    EXPECT_FALSE(container.Layout().At(1).shown) << "the option panel waits for an FPGA device";
    // A double-click is two press-release pairs: it rolls up and down again.
    QTest::mouseClick(&container, Qt::LeftButton, {}, at);
    QTest::mouseDClick(&container, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&container, Qt::LeftButton, {}, at);
    EXPECT_FALSE(container.Layout().At(0).collapsed);
    EXPECT_TRUE(device->isVisible());
}

// A box that opens while a caption is held takes the release: the press
// ends there, and the next click rolls up the panel it is on.
TEST(KestradWindow, ABoxOpenedMidPressLeavesTheNextClickToItsOwnCaption)
{
    Frame f;
    kestrad::CKestradWnd& container = f.frame.Container();
    ASSERT_TRUE(WaitFor([&] { return container.Panel(2)->isVisible(); }));
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    const auto captionPoint = [&container](int index) {
        const kestrad::RollUpLayout::Rect r = container.Layout().CaptionRect(index);
        return QPoint(r.left + 40, r.top + 5);
    };
    QTest::mousePress(&container, Qt::LeftButton, {}, captionPoint(0));
    {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Kestrad"), QStringLiteral("Done."),
                        QMessageBox::Ok, &f.frame);
        box.open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        box.accept();
    }
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    QTest::mouseClick(&container, Qt::LeftButton, {}, captionPoint(2));
    EXPECT_FALSE(container.Layout().At(0).collapsed) << "the caption held before the box";
    EXPECT_TRUE(container.Layout().At(2).collapsed) << "the caption clicked";
    EXPECT_FALSE(container.Panel(2)->isVisible());
}

// The frame lower than its panels with the content at its top (the Status
// panel's first lines brought it into view: a window as high as the content
// pulls it back), and a point of the first panel's own background, none of
// its controls'; (-1, -1) when there is none.
QPoint LowFrameAndABackgroundPoint(Frame& f)
{
    kestrad::CKestradWnd& container = f.frame.Container();
    f.frame.resize(f.frame.width(), container.Layout().ContentHeight() + 200);
    QApplication::processEvents();
    f.frame.resize(f.frame.width(), 300);
    QApplication::processEvents();
    QWidget* panel = container.Panel(0);
    for (int y = 100; y < std::min(panel->height(), 200); y += 2)
        for (int x = 2; x < panel->width(); x += 4)
            if (!panel->childAt(x, y))
                return {x, y};
    return {-1, -1};
}

// A window lower than its panels scrolls them by a drag of a panel's own
// background, as far as the last panel's bottom and no further back than
// the top; a drag on a control inside a panel scrolls nothing.
TEST(KestradWindow, DraggingAPanelsBackgroundScrollsTheContent)
{
    Frame f;
    kestrad::CKestradWnd& container = f.frame.Container();
    ASSERT_TRUE(WaitFor([&] { return container.isVisible(); }));
    const QPoint bare = LowFrameAndABackgroundPoint(f);
    ASSERT_GE(bare.x(), 0) << "the panel shows no background";
    ASSERT_LT(container.height(), container.Layout().ContentHeight());
    ASSERT_EQ(container.Layout().ScrollY(), 0);
    QWidget* panel = container.Panel(0);
    // Pressed on a widget, then moved as a pointer moves: in the window's
    // place, whatever moves under it.
    const auto drag = [&container](QWidget* on, QPoint from, int dy) {
        const QPoint start = on->mapTo(&container, from);
        QTest::mousePress(on, Qt::LeftButton, {}, from);
        QTest::mouseMove(&container, start + QPoint(0, dy / 2));
        QTest::mouseMove(&container, start + QPoint(0, dy));
        QTest::mouseRelease(&container, Qt::LeftButton, {}, start + QPoint(0, dy));
    };
    drag(panel, bare, -60);
    EXPECT_EQ(container.Layout().ScrollY(), -60);
    EXPECT_EQ(panel->y(), container.Layout().PanelPlace(0).y);
    drag(panel, bare, 400);
    EXPECT_EQ(container.Layout().ScrollY(), 0) << "never past the top";
    auto* name = f.frame.findChild<QLineEdit*>(QStringLiteral("deviceName"));
    ASSERT_NE(name, nullptr);
    drag(name, QPoint(5, 5), -80);
    EXPECT_EQ(container.Layout().ScrollY(), 0) << "a control is no background";
    drag(panel, bare, -5000);
    EXPECT_EQ(container.Layout().ScrollY(), container.height() - container.Layout().ContentHeight());
}

// The open hand shows where a drag scrolls, once the pointer has rested
// there: on a panel's background in a window lower than the content, not on
// a control, and nowhere when the window holds the whole content.
TEST(KestradWindow, TheOpenHandShowsWhenThePointerRestsWhereADragScrolls)
{
    Frame f;
    kestrad::CKestradWnd& container = f.frame.Container();
    ASSERT_TRUE(WaitFor([&] { return container.isVisible(); }));
    const QPoint bare = LowFrameAndABackgroundPoint(f);
    ASSERT_GE(bare.x(), 0) << "the panel shows no background";
    QWidget* panel = container.Panel(0);
    const auto shape = [&container] { return container.cursor().shape(); };
    QTest::mouseMove(panel, bare);
    EXPECT_EQ(shape(), Qt::ArrowCursor) << "not before the pointer rests";
    EXPECT_TRUE(WaitFor([&] { return shape() == Qt::OpenHandCursor; }, 2));
    QTest::mouseMove(f.frame.findChild<QLineEdit*>(QStringLiteral("deviceName")), QPoint(5, 5));
    EXPECT_EQ(shape(), Qt::ArrowCursor);
    QTest::qWait(400);
    EXPECT_EQ(shape(), Qt::ArrowCursor) << "a control is no background";

    f.frame.resize(f.frame.width(), container.Layout().ContentHeight() + 200);
    QApplication::processEvents();
    QTest::mouseMove(panel, bare + QPoint(0, 1));
    QTest::qWait(400);
    EXPECT_EQ(shape(), Qt::ArrowCursor) << "nothing to scroll";
}

// Widening the window stops at the widest panel, so no empty band opens
// right of the panels; it still shrinks to 100 x 100.
TEST(KestradWindow, TheFrameIsNoWiderThanItsWidestPanel)
{
    Frame f;
    kestrad::CKestradWnd& container = f.frame.Container();
    ASSERT_TRUE(WaitFor([&] { return container.isVisible(); }));
    const int widest = container.Layout().ContentWidth();
    f.frame.resize(widest + 400, 600);
    QApplication::processEvents();
    EXPECT_EQ(container.width(), widest);
    EXPECT_EQ(container.Panel(0)->width(), widest);
    f.frame.resize(40, 40);
    QApplication::processEvents();
    EXPECT_EQ(f.frame.size(), QSize(100, 100));
}

// A toolbar button's tip says what the command does; the status bar says
// it of a menu item, in words that may differ from the tip's.
TEST(KestradWindow, TheToolbarButtonsTipsAndTheStatusTextsSayWhatTheyDo)
{
    Frame f;
    auto* bar = f.frame.findChild<QToolBar*>(QStringLiteral("toolBar"));
    ASSERT_NE(bar, nullptr);
    struct Case {
        const char* tip;
        const char* status;
    };
    const Case cases[] = {
        {"Open Device configuration Seup File", "Open Device configuration Seup File"},
        {"Save the Active Device Setup", "Save the Active Device Setup"},
        {"Check Configuration Setup ", "Check Configuration Setup"},
        {"Launch Svf Stepper", "Launch Svf Stepper"},
        {"View Log File", "View Log File"},
    };
    for (const Case& c : cases) {
        QWidget* button = nullptr;
        for (QAction* a : bar->actions())
            if (a->statusTip() == QLatin1String(c.status))
                button = bar->widgetForAction(a);
        ASSERT_NE(button, nullptr) << c.status;
        EXPECT_EQ(button->toolTip().toStdString(), c.tip) << c.status;
    }
    // A command that has no button keeps the tip in its own words.
    QAction* isc = nullptr;
    for (QAction* a : f.frame.findChildren<QAction*>())
        if (a->statusTip() == QLatin1String("Generate ISC Data File"))
            isc = a;
    ASSERT_NE(isc, nullptr);
    EXPECT_EQ(isc->toolTip().toStdString(), "Generate ISC Data Files");
}

// A command-line run whose standard input is no terminal asks its question
// in a box on the display, the program's own caption over it, and takes the
// answer given there: No keeps the ISC output file, Yes lets the READ action
// write it.
TEST(KestradWindow, ACommandLineQuestionWithoutATerminalIsAskedInABox)
{
    shelltest::TempFolder folder("kestrad_box");
    struct Env {
        const char* name;
        std::string value;
    } env[] = {{"XDG_CONFIG_HOME", folder.File("config")},
               {"XDG_STATE_HOME", folder.File("state")},
               {"XDG_RUNTIME_DIR", folder.Path()},
               {"TARKON_SIM_BOARD", std::string(TARKON_SOURCE_DIR) + "/sim/boards/kestrad1532.json"}};
    std::vector<std::pair<const char*, std::optional<std::string>>> before;
    for (const Env& e : env) {
        const char* was = std::getenv(e.name);
        before.emplace_back(e.name, was ? std::optional<std::string>(was) : std::nullopt);
        ::setenv(e.name, e.value.c_str(), 1);
    }
    const std::string output = folder.File("read.isc");
    const std::string chain = kestradtest::WriteIscReadChain(folder, output);
    const std::string question = output + "\r\nThis file already exists.\r\nOverwrite existing file?";
    for (const auto& [button, code, replaced] :
         {std::tuple{QMessageBox::No, -11, false}, std::tuple{QMessageBox::Yes, 0, true}}) {
        SCOPED_TRACE(replaced ? "Yes" : "No");
        shelltest::WriteText(output, "kept\n");
        std::FILE* out = std::tmpfile();
        tarkon::ShellContext context;
        context.consoleOut = out;
        context.errorOut = out;
        context.consoleIn = -1;
        int argc = 1;
        char name[] = "kestrad";
        char* argv[] = {name, nullptr};
        kestrad::QtKestradWindows windows(argc, argv);
        shellqt::BoxAnswer answer(button);
        int rc = 0;
        {
            kestrad::CKestradApp app(context);
            app.SetProgramPath(std::string(TARKON_BIN_DIR) + "/kestrad");
            app.SetWindows(&windows);
            rc = app.InitInstance({"kestrad", "-infile", chain, "-cabletype", "sim"});
        }
        std::rewind(out);
        std::string text;
        for (int c; (c = std::fgetc(out)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(out);
        EXPECT_EQ(rc, code) << text;
        EXPECT_EQ(answer.texts, std::vector<std::string>{"Kestrad Programmer|" + question}) << text;
        EXPECT_EQ(text.find("not answered"), std::string::npos) << text;
        EXPECT_EQ(shelltest::ReadText(output).rfind("IEEE_1532_Data", 0) == 0, replaced) << text;
    }
    for (const auto& [name, value] : before) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
}

TEST(KestradWindow, ClearLogLeavesANewHeaderAndAMissingPromwrightIsTold)
{
    Frame f;
    f.shell.UseLog("Kestrad.log");
    DisplayMessage(f.shell.context, "a line of the last run");
    ASSERT_NE(f.shell.Log().find("a line of the last run"), std::string::npos);
    ASSERT_TRUE(f.Enabled(kClearLog));
    f.frame.OnCommand(kClearLog);
    const std::string log = f.shell.Log();
    EXPECT_EQ(log.find("a line of the last run"), std::string::npos) << log;
    EXPECT_EQ(log.rfind("\t\t\tBrenvok\r\n\t\tTarkon\xAE System Kestrad Programmer V7.4 Encryption", 0), 0u) << log;

    const std::string promwright = f.shell.context.g_strStartDir + "/promwright";
    std::filesystem::remove(promwright);
    shellqt::BoxAnswer ok(QMessageBox::Ok);
    f.frame.OnCommand(kPromwright);
    ASSERT_TRUE(WaitFor([&] { return !ok.texts.empty(); }));
    EXPECT_NE(ok.texts.front().find("Error loading"), std::string::npos) << ok.texts.front();
    EXPECT_NE(ok.texts.front().find(promwright + "."), std::string::npos) << ok.texts.front();
    EXPECT_TRUE(WaitFor([&] { return f.Pane().find(promwright + ".") != std::string::npos; })) << f.Pane();
}

TEST(KestradWindow, ARequestFromTheWorkerIsAnsweredOnTheGuiThread)
{
    Shell s;
    QWidget owner;
    kestrad::QtKestradUi ui(s.shell.context, &owner);
    shellqt::AnswerNext<chainwindows::CRepetitiveDownloadDlg> answer([](chainwindows::CRepetitiveDownloadDlg& d) {
        d.findChild<QSpinBox*>(QStringLiteral("repeatCount"))->setValue(7);
        QSpinBox* errors = d.findChild<QSpinBox*>(QStringLiteral("stopOnErrorCount"));
        d.findChild<QSpinBox*>(QStringLiteral("delayAfterPowerOn"))->setValue(40);
        // Above the programmer's error limit: said, and the dialog stays open.
        errors->setFocus();
        QTest::keyClick(errors, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(errors, QStringLiteral("10001"));
        {
            shellqt::BoxAnswer ok(QMessageBox::Ok);
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
            EXPECT_EQ(ok.texts,
                      std::vector<std::string>{"Repetitive Download|Please enter an integer between 1 and 10000."});
        }
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(errors, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(errors, QStringLiteral("10000"));
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    });
    std::optional<kestrad::RunOptions> chosen;
    std::atomic<bool> done{false};
    kestrad::RunOptions current;
    current.delayBetween = 250;
    std::thread worker([&] {
        chosen = ui.RepetitiveDownload(current);
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(answer.seen);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->repetitions, 7);
    EXPECT_EQ(chosen->delayBetween, 250);
    EXPECT_EQ(chosen->delayAfterPowerOn, 40);
    EXPECT_EQ(chosen->stopOnErrors, 10000);
}

// The example project with a QOREN pin that the board leaves open.
std::string ProjectWithQoren(const Frame& f)
{
    std::string text = shelltest::ReadText(f.project);
    const std::string end = "\t</ProjectOptions>";
    text.replace(text.find(end), 0, "\t\t<PinSetting>\n\t\t\tQOREN\tABSENT;\n\t\t</PinSetting>\n");
    const std::string path = f.shell.folder.File("project/qoren.xcf");
    shelltest::WriteText(path, text);
    return path;
}

TEST(KestradWindow, ProjectSettingsByKeysConnectsQorenReinitializesAndRefusesADelayOfEleven)
{
    Frame f;
    const std::string path = ProjectWithQoren(f);
    f.frame.OpenDocumentFile(path);
    ASSERT_EQ(f.Status(), "Ready");
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));

    shellqt::BoxAnswer ok(QMessageBox::Ok);
    std::string shown;
    AnswerNext<kestrad::CProjectSettingsDlg> settings([&](kestrad::CProjectSettingsDlg& d) {
        const auto child = [&d](const char* name) { return d.findChild<QWidget*>(QString::fromLatin1(name)); };
        // Tarkon's own choices are not there.
        EXPECT_FALSE(d.findChild<QWidget*>(QStringLiteral("turbo")));
        EXPECT_FALSE(d.findChild<QWidget*>(QStringLiteral("operationOverride")));
        EXPECT_TRUE(child("reinitialize")->isEnabled());
        // The frame's own activation may still be on its way: the keys go to
        // the dialog once it holds the activation.
        EXPECT_TRUE(WaitFor([&] {
            QApplication::setActiveWindow(&d);
            return QApplication::activeWindow() == &d;
        }));
        // A mnemonic clicks its button a moment later, as the user sees it.
        QTest::keyClick(&d, Qt::Key_R, Qt::AltModifier);
        EXPECT_TRUE(WaitFor([&] { return qobject_cast<QAbstractButton*>(child("reinitialize"))->isChecked(); }));
        QTest::mouseClick(qobject_cast<QPushButton*>(child("advanced")), Qt::LeftButton);
        EXPECT_TRUE(d.IsExpanded());
        EXPECT_TRUE(child("pinConnected")->isVisible());
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(child("pinDisconnected"))->isChecked());
        QTest::keyClick(&d, Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(WaitFor([&] { return qobject_cast<QAbstractButton*>(child("pinConnected"))->isChecked(); }));
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(child("pinDisconnected"))->isChecked());
        shown = qobject_cast<QAbstractButton*>(child("mark242"))->isChecked() ? "QOREN on" : "QOREN off";
        TypeIn(d, "tckDelay", "11");
        QTest::keyClick(child("tckDelay"), Qt::Key_Return);
        EXPECT_TRUE(d.isVisible()) << "a delay of 11 keeps the dialog open";
        // The spin steps up to 10 and no further.
        TypeIn(d, "tckDelay", "9");
        QTest::keyClick(child("tckDelay"), Qt::Key_Up);
        QTest::keyClick(child("tckDelay"), Qt::Key_Up);
        EXPECT_EQ(qobject_cast<QSpinBox*>(child("tckDelay"))->text(), QStringLiteral("10"));
        TypeIn(d, "tckDelay", "3");
        QTest::keyClick(child("tckDelay"), Qt::Key_Return);
    });
    QTest::keyClick(&f.frame, Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_S);
    ASSERT_TRUE(WaitFor([&] { return settings.seen && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(shown, "QOREN on");
    ASSERT_EQ(ok.texts.size(), 1u);
    EXPECT_NE(ok.texts[0].find("Please enter an integer between 1 and 10."), std::string::npos) << ok.texts[0];
    EXPECT_TRUE(widgets::FromQt(f.frame.windowTitle()).find('*') != std::string::npos);

    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    QTest::keyClick(&f.frame, Qt::Key_S, Qt::ControlModifier);
    const std::string saved = shelltest::ReadText(path);
    EXPECT_NE(saved.find("QOREN\tLOW;"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<TCKDelay>3</TCKDelay>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Reinitialize"), std::string::npos) << saved;
}

// A device name typed and not yet finished when the window goes: its edit
// finishes as the window hides, after the panels behind it are gone.
TEST(KestradWindow, ClosingWithADeviceNameHalfTypedRunsNoHandlerOnTheWayOut)
{
    auto f = std::make_unique<Frame>();
    f->frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f->frame));
    auto* name = f->frame.findChild<QLineEdit*>(QStringLiteral("deviceName"));
    ASSERT_TRUE(name);
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("XYZ"));
    ASSERT_TRUE(name->text().endsWith(QStringLiteral("XYZ")));
    f.reset();
    EXPECT_FALSE(QApplication::focusWidget());
}

TEST(KestradWindow, HelpF1AndManualOpenTheHelpPageAndTheWindowHasTheProgramsIcon)
{
    Frame f;
    EXPECT_FALSE(f.frame.windowIcon().isNull());
    const std::string page = f.shell.context.g_strStartDir + "/webhelp/html/Kestrad Programmer/index.htm";
    ASSERT_TRUE(std::filesystem::is_regular_file(std::string(TARKON_BIN_DIR) +
                                                 "/webhelp/html/Kestrad Programmer/index.htm"));
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    widgetstest::DesktopStandIn viewer;
    QTest::keyClick(&f.frame, Qt::Key_F1);
    // Without kestradum.pdf the manual is the help pages; with it, the file.
    f.frame.OnCommand(kManual);
    const std::string manual = f.shell.context.g_strStartDir + "/kestradum.pdf";
    shelltest::WriteText(manual, "%PDF-1.4\n");
    f.frame.OnCommand(kManual);
    EXPECT_EQ(viewer.Paths(), (std::vector<std::string>{page, page, manual}));
}

TEST(KestradWindow, ClosingAModifiedProjectAsksAndCancelKeepsIt)
{
    Frame f;
    f.frame.OpenDocumentFile(f.project);
    f.frame.GetDeviceSetupPanel().SetModified(true);
    {
        shellqt::BoxAnswer cancel(QMessageBox::Cancel);
        EXPECT_FALSE(f.frame.close());
        ASSERT_EQ(cancel.texts.size(), 1u);
        EXPECT_NE(cancel.texts[0].find("Save current configuration setup?"), std::string::npos) << cancel.texts[0];
        EXPECT_EQ(cancel.texts[0].find("Kestrad Programmer|"), 0u) << "boxes carry Kestrad's caption";
    }
    EXPECT_TRUE(f.frame.isVisible());
    f.frame.GetDeviceSetupPanel().SetModified(false);
    EXPECT_TRUE(f.frame.close()) << "an unmodified project closes without a question";
}

// A device chosen by name makes a project that has no file yet: closing asks
// about it as about any other, and Cancel keeps it.
TEST(KestradWindow, ClosingANewUnsavedProjectAsks)
{
    Frame f;
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    auto* device = f.frame.findChild<QLineEdit*>(QStringLiteral("deviceName"));
    ASSERT_NE(device, nullptr);
    device->setFocus();
    QTest::keyClicks(device, QStringLiteral("sf256"));
    QTest::keyClick(device, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_NE(f.frame.GetDeviceSetupPanel().Project(), nullptr);
    ASSERT_NE(f.frame.windowTitle().indexOf(QLatin1Char('*')), -1) << widgets::FromQt(f.frame.windowTitle());
    {
        shellqt::BoxAnswer cancel(QMessageBox::Cancel);
        EXPECT_FALSE(f.frame.close());
        ASSERT_EQ(cancel.texts.size(), 1u);
        EXPECT_NE(cancel.texts[0].find("Save current configuration setup?"), std::string::npos) << cancel.texts[0];
    }
    EXPECT_TRUE(f.frame.isVisible());
    ASSERT_NE(f.frame.GetDeviceSetupPanel().Project(), nullptr);
    EXPECT_EQ(std::string(f.frame.GetDeviceSetupPanel().Project()->GetChain(0)->GetDevice(0)->GetName()), "sf256");
    shellqt::BoxAnswer no(QMessageBox::No);
    EXPECT_TRUE(f.frame.close());
}

using shellqt::BoxesAnswered;

// The project's file cannot be written: a folder of that name stands in its
// place.
void BlockTheProjectFile(const std::string& project)
{
    std::filesystem::remove(project);
    std::filesystem::create_directory(project);
}

TEST(KestradWindow, ExitWhenTheEditsCannotBeSavedKeepsTheWindowAndTheEdits)
{
    Frame f;
    f.frame.OpenDocumentFile(f.project);
    f.frame.GetDeviceSetupPanel().SetModified(true);
    BlockTheProjectFile(f.project);
    {
        BoxesAnswered answers({QMessageBox::Yes});
        f.frame.Action(kExit)->trigger();
        ASSERT_EQ(answers.texts.size(), 2u);
        EXPECT_NE(answers.texts[0].find("Save current configuration setup?"), std::string::npos);
        EXPECT_NE(answers.texts[1].find("XCF file: " + f.project + " cannot be written."), std::string::npos)
            << answers.texts[1];
        EXPECT_NE(answers.texts[1].find("is a directory"), std::string::npos) << answers.texts[1];
    }
    EXPECT_TRUE(f.frame.isVisible()) << "the edits are not on disk";
    EXPECT_TRUE(f.frame.GetDeviceSetupPanel().Modified());
    EXPECT_NE(f.frame.windowTitle().indexOf(QLatin1Char('*')), -1);
    // Once the file can be written, Yes saves and Exit closes.
    std::filesystem::remove(f.project);
    {
        BoxesAnswered answers({QMessageBox::Yes});
        f.frame.Action(kExit)->trigger();
        EXPECT_EQ(answers.texts.size(), 1u);
    }
    EXPECT_FALSE(f.frame.isVisible());
    EXPECT_TRUE(std::filesystem::is_regular_file(f.project));
}

// Open (Ctrl+O) over a project with unsaved changes asks as Exit does once
// the file is chosen: Cancel, or Yes with a save that fails, keeps the
// project; No opens the other one.
TEST(KestradWindow, OpenOverAModifiedProjectAsksFirst)
{
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
        bool opens;
    } cases[] = {
        {"cancel", QMessageBox::Cancel, false},
        {"yes, but the save fails", QMessageBox::Yes, false},
        {"no", QMessageBox::No, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        const std::string other = f.shell.folder.File("project/other.xcf");
        std::filesystem::copy_file(f.project, other);
        f.frame.OpenDocumentFile(f.project);
        f.frame.GetDeviceSetupPanel().SetModified(true);
        BlockTheProjectFile(f.project);
        widgetstest::FileDialogAnswer choose(other);
        BoxesAnswered answers({c.answer});
        f.frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
        QTest::keyClick(&f.frame, Qt::Key_O, Qt::ControlModifier);
        ASSERT_TRUE(choose.seen);
        ASSERT_FALSE(answers.texts.empty());
        EXPECT_NE(answers.texts[0].find("Save current configuration setup?"), std::string::npos);
        const std::string& title = f.frame.GetDeviceSetupPanel().View().title;
        EXPECT_EQ(title.find("other.xcf") != std::string::npos, c.opens) << title;
        EXPECT_EQ(f.frame.GetDeviceSetupPanel().Modified(), !c.opens);
    }
}

TEST(KestradWindow, TheHpTestWithoutAnHpFileRunsTheDevicesOwnFileOnce)
{
    Frame f;
    f.frame.OpenDocumentFile(f.project);
    kestrad::CHPCharacterizationDlg dialog(f.shell.context, &f.frame.GetDeviceSetupPanel(), &f.frame);
    // No part handler hangs on the simulated board: its answer is not waited for long.
    dialog.Cable().SetHandshakeTimeout(1);
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !dialog.Running(); }, 30));
    const std::string result = widgets::FromQt(dialog.findChild<QLineEdit*>(QStringLiteral("resultState"))->text());
    EXPECT_EQ(result, "PASS");
    EXPECT_NE(f.Pane().find("HP Characterization Test Done."), std::string::npos) << f.Pane();
    EXPECT_FALSE(f.frame.GetHardwarePanel().VccOn()) << "the test's end leaves the socket unpowered";
}

std::string TextOf(QWidget& dialog, const char* name)
{
    QWidget* w = dialog.findChild<QWidget*>(QString::fromLatin1(name));
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return widgets::FromQt(combo->currentText());
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return widgets::FromQt(edit->text());
    ADD_FAILURE() << name;
    return {};
}

void Click(QWidget& dialog, const char* name)
{
    auto* button = dialog.findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Picks an operation from the list as a user would.
void ChooseOperation(QWidget& dialog, const std::string& name)
{
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("operation"));
    ASSERT_NE(list, nullptr);
    const int at = list->findText(widgets::ToQt(name));
    ASSERT_GE(at, 0) << name;
    list->setCurrentIndex(at);
    emit list->activated(at);
}

// The flash set-up of a flash programmer, asked from the worker: the FPGA
// loader's operations, the flash chosen by Select, the range fitted to the
// data file, and what OK hands back to the engine.
TEST(KestradWindow, SpiFlashSetupFillsTheFlashFromTheFormOnTheGuiThread)
{
    Shell s;
    QWidget owner;
    kestrad::QtKestradUi ui(s.shell.context, &owner);
    const std::string data = s.shell.folder.File("image.bit");
    shelltest::WriteText(data, std::string(0x18000, '\x5A'));
    const FamilyList* loader = s.shell.context.g_pDeviceList->GetFamily("FPGA Loader");
    ASSERT_NE(loader, nullptr);

    shellqt::AnswerNext<dialogwindows::CSelectVendorDeviceDlg> pick([](dialogwindows::CSelectVendorDeviceDlg& d) {
        TypeIn(d, "family", "SimSPI Flash");
        TypeIn(d, "vendor", "Tarkon");
        TypeIn(d, "device", "simspi8");
        TypeIn(d, "package", "SO8");
        QTest::keyClick(&d, Qt::Key_Return);
    });
    std::string failure;
    shellqt::AnswerNext<dialogwindows::CRovik2FlashDeviceInfoDlg> answer(
        [&](dialogwindows::CRovik2FlashDeviceInfoDlg& d) {
            auto* list = d.findChild<QComboBox*>(QStringLiteral("operation"));
            EXPECT_EQ(list->count(), loader->GetOperationCount()) << "no FPGA family: the loader's operations";
            EXPECT_EQ(list->findText(QStringLiteral("SPI Flash Unlock Device")), -1);
            EXPECT_EQ(TextOf(d, "dataFile"), data);
            EXPECT_EQ(TextOf(d, "dataSize"), "0") << "no flash yet: the size is the stored one";
            Click(d, "select");
            EXPECT_TRUE(pick.seen);
            EXPECT_EQ(TextOf(d, "flashName"), "simspi8");
            EXPECT_EQ(TextOf(d, "deviceSize"), "8");
            EXPECT_EQ(TextOf(d, "vendor"), "Tarkon");
            EXPECT_EQ(TextOf(d, "endAddress"), "0x0F0000") << "the last of the sixteen ranges";
            Click(d, "loadFromFile");
            EXPECT_EQ(TextOf(d, "dataSize"), "98304");
            EXPECT_EQ(TextOf(d, "endAddress"), "0x010000") << "two sectors from 0";
            // Only the plain names are the blank check here: the loader's own
            // keeps the data file.
            ChooseOperation(d, "SPI Flash Blank Check");
            EXPECT_EQ(TextOf(d, "dataFile"), data);
            ChooseOperation(d, "SPI Flash Erase,Program,Verify");
            Click(d, "eraseOnError");
            Click(d, "ok");
            if (d.isVisible()) {
                failure = "OK kept the form open";
                d.reject();
            }
        });
    std::optional<kestrad::FlashSetup> chosen;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        chosen = ui.SpiFlashSetup("", data);
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    worker.join();
    ASSERT_TRUE(answer.seen);
    EXPECT_EQ(answer.title, "SPI Serial Flash Device");
    ASSERT_TRUE(chosen) << failure << s.shell.ui.Texts("box").size();
    EXPECT_EQ(chosen->device, "simspi8");
    EXPECT_EQ(chosen->package, "SO8");
    EXPECT_EQ(chosen->family, "SimSPI Flash");
    EXPECT_EQ(chosen->vendor, "Tarkon");
    EXPECT_EQ(chosen->partNumber, "SIMSPI8-SO8");
    EXPECT_EQ(chosen->startAddress, 0u);
    EXPECT_EQ(chosen->endAddress, 0x10000u);
    EXPECT_EQ(chosen->deviceSize, 8u);
    EXPECT_FALSE(chosen->reinitialize);
    EXPECT_EQ(chosen->operation, "SPI Flash Erase,Program,Verify");
    EXPECT_EQ(chosen->dataFile, data);

    // Esc answers nothing: the engine sets up no flash.
    shellqt::AnswerNext<dialogwindows::CRovik2FlashDeviceInfoDlg> cancel(
        [](dialogwindows::CRovik2FlashDeviceInfoDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    done = false;
    std::thread again([&] {
        chosen = ui.SpiFlashSetup("", data);
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    again.join();
    EXPECT_TRUE(cancel.seen);
    EXPECT_FALSE(chosen);
}

// The form's rules against Tarkon's: a hex file leaves the starting address
// to the user, and a file-size checksum takes no data file.
TEST(KestradWindow, KestradsFlashRulesKeepTheStartAndDropTheFileOfAFileSizeChecksum)
{
    Shell s;
    struct NoWindows : dialogs::FlashSettingsRequests {
        std::optional<std::string> ChooseFile(const dialogs::FileRequest&) override { return std::nullopt; }
        std::optional<dialogs::FlashPick> SelectFlashDevice(const DeviceList&, const dialogs::FlashPick&) override
        {
            return std::nullopt;
        }
    } requests;
    const std::string hex = s.shell.folder.File("image.hex");
    shelltest::WriteText(hex, ":020000040002F8\n:04000000DEADBEEFC4\n:00000001FF\n");
    for (bool kestrad : {false, true}) {
        SCOPED_TRACE(kestrad ? "Kestrad" : "Tarkon");
        dialogs::FlashSettings m(s.shell.context, requests,
                                 kestrad ? kestrad::QtKestradUi::FlashRules() : dialogs::SingleImageFlashRules());
        m.m_strFlashName = "simspi8";
        m.m_strDataFile = hex;
        ASSERT_TRUE(m.OnInitDialog());
        m.OnLoadFromFile();
        EXPECT_EQ(m[dialogs::kFsStart].box.SelectedText(), kestrad ? "0x000000" : "0x020000");
        EXPECT_EQ(m.m_dwStartAddress, kestrad ? 0u : 0x20000u);

        const int at = m[dialogs::kFsOperation].box.Add("Calculate File Size Checksum");
        m.OnChangeOperation(at);
        EXPECT_EQ(m.m_strOperation, "Calculate File Size Checksum");
        EXPECT_EQ(m[dialogs::kFsDataFile].text, kestrad ? "" : hex);
        EXPECT_EQ(m[dialogs::kFsDataFile].enabled, !kestrad);
        EXPECT_EQ(m[dialogs::kFsBrowse].enabled, !kestrad);

        // The whole device's checksum reads no file either: Kestrad's form
        // locks the box and Browse, the main program's leaves them.
        m.OnChangeOperation(m[dialogs::kFsOperation].box.Add("SPI Flash Erase,Program,Verify"));
        for (int id : {dialogs::kFsDataFile, dialogs::kFsBrowse})
            m[id].enabled = true;
        m.OnChangeOperation(m[dialogs::kFsOperation].box.Add("Calculate Device Size Checksum"));
        EXPECT_EQ(m[dialogs::kFsDataFile].text, "");
        EXPECT_EQ(m[dialogs::kFsDataFile].enabled, !kestrad);
        EXPECT_EQ(m[dialogs::kFsBrowse].enabled, !kestrad);
        EXPECT_FALSE(m[dialogs::kFsStart].enabled);
        EXPECT_EQ(m[dialogs::kFsStart].box.text, "0x000000");
        EXPECT_EQ(m[dialogs::kFsDataSize].text, "1048576") << "the whole 8-Mbit flash";
    }
}

// Answers every message box: Yes where it asks, else OK; what it said is kept.
struct EveryBox {
    EveryBox()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts.push_back(widgets::FromQt(box->text()));
            QAbstractButton* button = box->button(QMessageBox::Yes);
            QTest::mouseClick(button ? button : box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        timer.start();
    }
    std::vector<std::string> texts;
    QTimer timer;
};

TEST(KestradWindow, AControlRegisterProgramOpensKestradsEditorFromTheRunAndReachesTheUnit)
{
    Frame f;
    f.frame.OpenDocumentFile(f.project);
    auto* list = f.frame.findChild<QComboBox*>(QStringLiteral("operationList"));
    ASSERT_NE(list, nullptr);
    const int at = list->findText(QStringLiteral("Program Control Register1"));
    ASSERT_GE(at, 0);
    list->setCurrentIndex(at);
    emit list->activated(at);
    kestrad::CControlRegister1Dlg* shown = nullptr;
    AnswerNext<kestrad::CControlRegister1Dlg> editor([&](kestrad::CControlRegister1Dlg& d) {
        shown = &d;
        d.Row().defaults->click();
        QTest::keyClick(&d, Qt::Key_Return);
    });
    EveryBox boxes;
    f.frame.OnCommand(kDownload);
    ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 30));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(f.Status(), "PASSED") << f.Pane();
    ASSERT_GE(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], "Overwrite the Control Register?\r\n");
    EXPECT_EQ(nlohmann::json::parse(f.board->DumpState())["devices"][0]["registers"]["CTRL1"].get<std::string>(),
              "0000C312");
}

// Read and Save JEDEC over the project's own data file, answered No at the
// overwrite question: the device passes and the file stays as it was, and
// the Status panel and the log say that the read-out was not saved.
TEST(KestradWindow, AReadOutTheUserDoesNotSaveIsSaidToBeNotSaved)
{
    Frame f;
    f.frame.OpenDocumentFile(f.project);
    const std::string jedec = f.shell.folder.File("project/u3.jed");
    const std::string before = shelltest::ReadText(jedec);
    auto* list = f.frame.findChild<QComboBox*>(QStringLiteral("operationList"));
    ASSERT_NE(list, nullptr);
    const int at = list->findText(QStringLiteral("Read and Save JEDEC"));
    ASSERT_GE(at, 0);
    list->setFocus();
    while (list->currentIndex() < at)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > at)
        QTest::keyClick(list, Qt::Key_Up);
    f.shell.UseLog("Kestrad.log");
    f.shell.context.log.SetFileName(f.shell.context.g_strLogFileName);
    f.shell.context.log.Open();
    shellqt::BoxesAnswered answers({QMessageBox::No});
    f.frame.OnCommand(kDownload);
    ASSERT_TRUE(WaitFor([&] { return !f.frame.Busy(); }, 30));
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], jedec + "\r\nThis file already exists.\r\nOverwrite existing file?");
    EXPECT_EQ(f.Status(), "PASSED") << f.Pane();
    EXPECT_NE(f.Pane().find("Operation: Successful."), std::string::npos) << f.Pane();
    const std::string note = "File " + jedec + " kept: the read-out was not saved.";
    EXPECT_NE(f.Pane().find(note), std::string::npos) << f.Pane();
    f.shell.context.log.Close();
    EXPECT_NE(f.shell.Log().find(note), std::string::npos) << f.shell.Log();
    EXPECT_EQ(shelltest::ReadText(jedec), before);
}

// Options > Add/Remove Device(s) in Database List opens Kestrad's dialog:
// the one family "Custom" while the run has no custom device.
TEST(KestradWindow, TheDatabaseCommandOpensKestradsDialog)
{
    Frame f;
    std::vector<std::string> families;
    AnswerNext<dialogwindows::CDatabaseDeviceDlg> dialog([&](dialogwindows::CDatabaseDeviceDlg& d) {
        families = d.Model().family.items;
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    f.frame.OnCommand(kDatabaseDevices);
    EXPECT_TRUE(dialog.seen);
    EXPECT_EQ(dialog.title, "Add/Remove Device(s) in Database List");
    EXPECT_EQ(families, std::vector<std::string>{"Custom"});
}

// Options > File Locations, Browse: the folder chooser refuses a name with
// a character no path may hold in a box and in the Status panel, and stays
// open; a missing folder is made only after Yes.
TEST(KestradWindow, TheFolderChooserReportsThroughKestradsPanel)
{
    Frame f;
    const std::string fresh = f.shell.folder.File("fresh");
    std::vector<std::string> boxes;
    bool stayedOpen = false;
    bool madeAfterNo = true;
    std::string chosen;
    std::string clearLog;
    AnswerNext<tarkon::CFileLocationsDlg> locations([&](tarkon::CFileLocationsDlg& d) {
        clearLog = widgets::FromQt(d.findChild<QCheckBox*>(QStringLiteral("ClearLog"))->text());
        AnswerNext<widgets::CChooseDir> chooser([&](widgets::CChooseDir& c) {
            AnswerNext<QMessageBox> refusal([&](QMessageBox& m) {
                boxes.push_back(widgets::FromQt(m.text()));
                QTest::keyClick(&m, Qt::Key_Return);
            });
            TypeIn(c, "folderName", "bad|name");
            QTest::keyClick(c.findChild<QLineEdit*>(QStringLiteral("folderName")), Qt::Key_Return);
            stayedOpen = c.isVisible();
            AnswerNext<QMessageBox> no([&](QMessageBox& m) {
                boxes.push_back(widgets::FromQt(m.text()));
                QTest::mouseClick(m.button(QMessageBox::No), Qt::LeftButton);
            });
            TypeIn(c, "folderName", fresh);
            QTest::keyClick(c.findChild<QLineEdit*>(QStringLiteral("folderName")), Qt::Key_Return);
            madeAfterNo = std::filesystem::exists(fresh);
            AnswerNext<QMessageBox> yes([&](QMessageBox& m) { QTest::mouseClick(m.button(QMessageBox::Yes), Qt::LeftButton); });
            QTest::keyClick(c.findChild<QLineEdit*>(QStringLiteral("folderName")), Qt::Key_Return);
            if (c.isVisible())
                c.reject();
        });
        d.findChild<QPushButton*>(QStringLiteral("BrowseStart"))->click();
        EXPECT_TRUE(chooser.seen);
        chosen = widgets::FromQt(d.findChild<QLineEdit*>(QStringLiteral("StartDir"))->text());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    f.frame.OnCommand(kFileLocations);
    ASSERT_TRUE(locations.seen);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "bad|name is not a valid pathname.\r\n");
    EXPECT_NE(boxes[1].find("Directory " + fresh + " does not exist."), std::string::npos) << boxes[1];
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(madeAfterNo);
    EXPECT_TRUE(std::filesystem::is_directory(fresh));
    EXPECT_EQ(chosen, fresh);
    EXPECT_NE(f.Pane().find("bad|name is not a valid pathname."), std::string::npos) << f.Pane();
    EXPECT_EQ(clearLog, "Clear Log file each time start application") << "Kestrad's own words";
}

// Project > Board Diagnostics on the example's board: Kestrad's dialog,
// its warning under the grid, the expected and the detected device by the
// database's name, no TRST column, and no mismatch for the same device.
TEST(KestradWindow, BoardDiagnosticsShowsKestradsGridAndWarning)
{
    Frame f;
    f.frame.OpenDocumentFile(f.project);
    std::string note;
    std::vector<std::string> columns, row;
    AnswerNext<CBoardDiagnosticsDlg> shown([&](CBoardDiagnosticsDlg& d) {
        note = widgets::FromQt(d.findChild<QLabel*>(QStringLiteral("note"))->text());
        const widgets::DiagnosticsTable& t = d.Grid()->Table();
        columns = t.ColumnTitles();
        for (int c = 0; c < 4; ++c)
            row.push_back(t.Text(c, 1));
        QTest::keyClick(&d, Qt::Key_Return);
    });
    f.frame.OnCommand(kBoardDiagnostics);
    ASSERT_TRUE(WaitFor([&] { return shown.seen && !f.frame.Busy(); }, 30)) << f.Pane();
    EXPECT_EQ(shown.title, "Board Diagnostics");
    EXPECT_EQ(note, "Warning: \n    The code can not pin-point the exact location of the problems,\n    but the "
                    "following diagnostics should be able to help isolate the problems.");
    EXPECT_EQ(std::find(columns.begin(), columns.end(), "TRST"), columns.end());
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[0], "SF-256");
    EXPECT_EQ(row[2], "SF-256");
    EXPECT_EQ(f.Pane().find("does not match the board device"), std::string::npos) << f.Pane();
}

TEST(KestradWindow, FileFiltersBecomeQtFilters)
{
    EXPECT_EQ(kestrad::QtKestradUi::QtFilter("XCF (*.xcf)|*.xcf|ALL (*.*)|*.*||"),
              QStringLiteral("XCF (*.xcf);;ALL (*.*)"));
    EXPECT_EQ(kestrad::QtKestradUi::QtFilter("Configuration File (*.xcf;*.dld)|*.xcf;*.dld||"),
              QStringLiteral("Configuration File (*.xcf *.dld)"));
}

} // namespace
