// Tarkon_Fleet's window over its core: the board rows by clicks, Board
// Setup, the options, and runs on the worker with the window answering.

#include <gtest/gtest.h>

#include <QAction>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <atomic>
#include <filesystem>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "base/tests/InUseKinds.h"
#include "base/tests/ReadOnlyFolder.h"
#include "platform/system/Clock.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetSettings.h"
#include "programs/fleet/FleetView.h"
#include "programs/fleet/JOBProject.h"
#include "programs/fleet/tests/FleetTestSupport.h"
#include "programs/fleet/tests/ScriptedChildren.h"
#include "programs/fleet/windows/BoardSetupDialog.h"
#include "programs/fleet/windows/FileOptionsDialog.h"
#include "programs/fleet/windows/FleetMainFrame.h"
#include "programs/fleet/windows/FleetViewForm.h"
#include "programs/fleet/windows/QtFleetUi.h"
#include "programs/tarkon/chainview/windows/RepetitionDialogs.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/Combos.h"
#include "widgets/DialogParts.h"
#include "widgets/QtText.h"
#include "widgets/tests/DesktopStandIn.h"
#include "widgets/tests/FileDialogAnswer.h"
#include "widgets/tests/InUseWindows.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using namespace fleet::fleetcmd;
using fleet::BoardState;

// Acts on the next modal window once it shows (a dialog opened from
// within another's handler included); a missing one fails the test and the
// modal that is there instead is closed, so that the test goes on.
template <typename Window>
void InNext(std::function<void(Window&)> act, int tries = 100)
{
    // Call this before the action that opens the window: a modal dialog blocks its caller, and the
    // timer fires inside the dialog's own event loop. Each try waits 20 ms, so 100 tries give up
    // after about two seconds.
    QTimer::singleShot(20, [act, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        // A modal of another type, such as the dialog from which the expected box will open, is
        // not an error yet; the next try looks again.
        if (auto* w = qobject_cast<Window*>(modal)) {
            act(*w);
            return;
        }
        if (tries > 0) {
            InNext<Window>(act, tries - 1);
            return;
        }
        ADD_FAILURE() << "the expected window did not show; shown: "
                      << (modal ? modal->metaObject()->className() : "none") << " "
                      << (modal ? modal->windowTitle().toStdString() : "");
        // Rejecting it ends its event loop, so the blocked caller returns and the test can finish
        // with the failure recorded.
        if (auto* other = qobject_cast<QDialog*>(modal))
            other->reject();
    });
}

// Arms a click on the next message box. The button must be one the box has, since
// QMessageBox::button gives null for any other. The text is stored when the box shows, so the
// string must live until then.
void Answer(QMessageBox::StandardButton button, std::string* text = nullptr)
{
    InNext<QMessageBox>([button, text](QMessageBox& box) {
        // Read before the click, which closes the box.
        if (text)
            *text = widgets::FromQt(box.text());
        box.button(button)->click();
    });
}

// The next file box answered with name, as its user would give it.
std::unique_ptr<widgetstest::FileDialogAnswer> AnswerFileBox(const std::string& name)
{
    return std::make_unique<widgetstest::FileDialogAnswer>(name);
}

// Replaces a field's text by key events, as a user would, so the field reacts as it does to
// typing. Ctrl+A selects the old text and the first key then overwrites it.
void TypeOver(QWidget* field, const QString& text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// Children that run until the test lets them end.
class GatedChildren final : public fleet::ChildLauncher {
public:
    // Hands out 1, 2, 3 and so on as child ids, so that started tells how many children the run
    // has asked for.
    int Start(const std::string&, const std::vector<std::string>&, const std::string&, std::string&) override
    {
        return ++started;
    }
    // Ignores the time asked for and waits at most 20 ms, so the run gets control back often while
    // the gate is shut.
    fleet::ChildStatus Wait(int, std::chrono::milliseconds) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate makes a gate opened before the wait count, and keeps a spurious wake-up
        // from passing for a release.
        m_changed.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_open; });
        fleet::ChildStatus s;
        // With the gate shut the status keeps its default state; only an open gate reports the
        // child as exited.
        if (m_open)
            s.state = fleet::ChildStatus::Exited;
        return s;
    }
    // Opens the gate for good: children started afterwards end at their first Wait.
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    // Atomic, because the run's thread counts while the test polls it from the GUI thread.
    std::atomic<int> started{0};

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

// The window over a core with scripted children and cables, its settings
// and log in a private folder.
class FleetWindow : public ::testing::Test {
protected:
    // A derived fixture may pass its own launcher; otherwise the scripted one is used. The view
    // takes the members declared above it, so they have to stay above it.
    explicit FleetWindow(fleet::ChildLauncher* children = nullptr)
        : m_view(m_ui, m_out, children ? *children : m_children, m_cables, m_clock, {fleettest::BinDir(), ""})
    {
        // The settings and the log are put in place before the frame is made over them.
        m_settings = fleet::FleetSettings(m_folder.File("tarkon_fleet.ini"));
        m_settings.programDir = fleettest::BinDir();
        m_out.SetLogFileName(m_folder.File("Tarkon_Fleet.log"));
        m_frame = std::make_unique<fleet::CMainFrame>(fleet::FleetParts{m_settings, m_out, m_cables, m_ui, m_view});
        m_frame->show();
        m_frame->activateWindow();
        // Keys and focus go to the active window, so the tests that type need it active before
        // they start.
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    }
    // The frame goes first, while the view, the settings and the ui it was given still exist.
    ~FleetWindow() override { m_frame.reset(); }

    fleet::CTarkon_FleetView& Form() { return m_frame->Form(); }
    template <typename T>
    T* Find(const char* name)
    {
        // Looks the child up by object name and type; a wrong name or type gives null.
        return m_frame->findChild<T*>(QString::fromLatin1(name));
    }
    void Click(const char* name) { QTest::mouseClick(Find<QWidget>(name), Qt::LeftButton); }
    // Triggering a disabled action does nothing, so a test whose command seems to be ignored
    // should check isEnabled first.
    void Command(std::uint32_t id) { m_frame->Action(id)->trigger(); }
    // The last processEvents delivers the updates the worker queued through QtFleetUi::Post, so
    // that the form shows the end of the run before a test reads it.
    void WaitForRun()
    {
        QApplication::processEvents();
        m_frame->WaitForRun();
        QApplication::processEvents();
    }
    // A job file of one active board, written as another window would.
    void WriteJob(const std::string& path, int board, const char* lotNumber = nullptr)
    {
        // A ui, output and view of its own keep the test's window, title and open job out of it.
        // The cables and children are shared with the fixture.
        fleet::RecordingUi ui;
        fleet::FleetOutput out(ui);
        fleet::FleetView writer(ui, out, m_children, m_cables, m_clock, {fleettest::BinDir(), ""});
        writer.ToggleBoard(board);
        if (lotNumber)
            writer.Project()->SetLotNumber(lotNumber);
        // The recording ui answers the save box with this path.
        ui.savePath = path;
        writer.SaveJobAs();
    }
    // File Options with the log typed over and OK: the text of the box
    // that answered, and whether the dialog stayed (it is cancelled then).
    std::string LogNamedInFileOptions(const std::string& name, bool& stayed)
    {
        std::string said;
        // The lambda captures locals by reference; that holds because Command returns after the
        // dialog has closed.
        InNext<fleet::CFileOptionsDlg>([&](fleet::CFileOptionsDlg& d) {
            d.findChild<QLineEdit*>(QStringLiteral("fileName"))->setText(widgets::PathToQt(name));
            // Armed before the click, since the box opens and blocks inside it.
            Answer(QMessageBox::Ok, &said);
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
            // Taken after the box is answered and before reject, which would hide the dialog in
            // any case.
            stayed = d.isVisible();
            d.reject();
        });
        Command(kFileOptions);
        return said;
    }
    // Board k active with a chain file and its own FTDI port.
    void SetUpBoard(int k)
    {
        // ToggleBoard would switch off a board that is already checked.
        if (!m_view.BoardChecked(k))
            m_view.ToggleBoard(k);
        const std::string port = "FTUSB-" + std::to_string(k - 1);
        m_view.ApplyBoardSetup(k, {m_folder.File("board.xcf"), "", "", "USB2", port, ""});
    }

    fleettest::Folder m_folder;
    platform::VirtualClock m_clock;
    fleet::QtFleetUi m_ui;
    fleet::FleetOutput m_out{m_ui};
    fleettest::ScriptedChildren m_children{m_clock};
    fleettest::FakeCables m_cables;
    fleet::FleetSettings m_settings;
    fleet::FleetView m_view;
    std::unique_ptr<fleet::CMainFrame> m_frame;
};

TEST_F(FleetWindow, ABoardsClickChecksItsRowAndItsIndicatorBlinks)
{
    EXPECT_FALSE(m_frame->Action(kDownload)->isEnabled()); // no job yet
    EXPECT_FALSE(Find<QToolButton>("details3")->isEnabled());
    Click("board3");
    EXPECT_TRUE(Find<QCheckBox>("board3")->isChecked());
    EXPECT_TRUE(Find<QToolButton>("details3")->isEnabled());
    EXPECT_EQ(Form().StatusText(3), QStringLiteral("NA"));
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("Untitled* - Tarkon_Fleet"));
    // Command ids count from 0 and boards from 1, so board 3 is the first id plus 2.
    EXPECT_TRUE(m_frame->Action(kSelectBoardFirst + 2)->isChecked());
    EXPECT_TRUE(m_frame->Action(kDownload)->isEnabled());
    // Lit, then dark again, once a second.
    auto* led = Find<widgets::CLed>("led3");
    EXPECT_EQ(led->m_nColour, 32);
    // The state changes with time, so the test polls for each one, up to 3 seconds, rather than
    // reading it once.
    QTRY_COMPARE_WITH_TIMEOUT(led->m_nState, 1, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(led->m_nState, 0, 3000);
    EXPECT_EQ(Find<widgets::CLed>("led4")->m_nState, 2); // unchecked: grey

    // The menu's "&All" with one board checked checks all eight.
    Command(kSelectAll);
    for (int k = 1; k <= 8; ++k)
        EXPECT_TRUE(Find<QCheckBox>(("board" + std::to_string(k)).c_str())->isChecked()) << k;
    EXPECT_TRUE(m_frame->Action(kSelectAll)->isChecked());
    // One board unchecked is enough to take the tick off "All".
    Click("board3");
    EXPECT_FALSE(m_frame->Action(kSelectAll)->isChecked());
    EXPECT_FALSE(Find<QToolButton>("details3")->isEnabled());
}

TEST_F(FleetWindow, DetailsOpenBoardSetupAndOkTakesTheCableOver)
{
    const std::string chain = m_folder.File("line.xcf");
    fleettest::WriteText(chain, "<xcf/>");
    // Two FTDI cables and no EZ-USB one decide both the type the dialog starts with and its two
    // ports.
    m_cables.list = {{"FTUSB-0", "bus 2-1"}, {"FTUSB-1", "bus 2-2"}};
    Click("board2");
    std::vector<std::string> boxes;
    InNext<fleet::CBoardSetupDlg>([&](fleet::CBoardSetupDlg& d) {
        auto* type = d.findChild<widgets::CMultiColumnCombo*>(QStringLiteral("cableType"));
        auto* port = d.findChild<widgets::CMultiColumnCombo*>(QStringLiteral("portSetting"));
        EXPECT_EQ(type->currentText(), QStringLiteral("USB2")); // no EZ-USB cable: the FTDI ones
        EXPECT_EQ(port->count(), 2);
        port->setCurrentIndex(1);
        // OK without a chain file says so and stays.
        InNext<QMessageBox>([&](QMessageBox& box) {
            // The rest of the dialog is filled from inside the box's handler: the box is closed
            // first, then the fields are typed, and Return in the last field presses OK a second
            // time.
            boxes.push_back(widgets::FromQt(box.text()));
            box.accept();
            TypeOver(d.findChild<QLineEdit*>(QStringLiteral("projectFile")), widgets::PathToQt(chain));
            TypeOver(d.findChild<QLineEdit*>(QStringLiteral("description")), QStringLiteral("Left fixture"));
            QTest::keyClick(d.findChild<QLineEdit*>(QStringLiteral("description")), Qt::Key_Return);
        });
        // This first OK opens the box that the handler above waits for.
        d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
    });
    Click("details2");
    // Exactly one box means that the second OK passed without a complaint.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Please Select Project Setting File.\r\n");
    const JOBChainBoard* b = m_view.Project()->GetChain(0)->GetBoard(0);
    EXPECT_STREQ(b->GetFile(), chain.c_str());
    EXPECT_STREQ(b->GetRef(), "Left fixture");
    EXPECT_STREQ(b->GetCable(), "USB2");
    EXPECT_STREQ(b->GetPortAdd(), "FTUSB-1");
    // The port id was not typed: it comes from the list row of the port chosen, the second one.
    EXPECT_STREQ(b->GetPortID(), "bus 2-2");
    // OK also opened the cable, with the type and the port just chosen.
    EXPECT_EQ(m_cables.opened.back(), "USB2 FTUSB-1");
}

TEST_F(FleetWindow, ACableTypeTypedIntoItsBoxListsItsPorts)
{
    m_cables.list = {{"FTUSB-0", "bus 2-1"}, {"FTUSB-1", "bus 2-2"}};
    Click("board3");
    InNext<fleet::CBoardSetupDlg>([&](fleet::CBoardSetupDlg& d) {
        auto* type = d.findChild<widgets::CMultiColumnCombo*>(QStringLiteral("cableType"));
        auto* port = d.findChild<widgets::CMultiColumnCombo*>(QStringLiteral("portSetting"));
        ASSERT_EQ(type->currentText(), QStringLiteral("USB2"));
        ASSERT_EQ(port->count(), 2);
        // Keys reach the box only once the dialog, not the frame, is active.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &d; }));
        type->setFocus();
        // "USB" is a complete type and also the start of "USB2", so the port list has to follow
        // each change of the text and not wait for the end of typing.
        QTest::keyClick(type, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(type, QStringLiteral("USB"));
        EXPECT_EQ(type->currentText(), QStringLiteral("USB"));
        EXPECT_EQ(port->count(), 1) << "no EZ-USB cable is attached";
        // With no such cable attached the list still offers one default port, so it is not left
        // empty.
        EXPECT_EQ(port->currentText(), QStringLiteral("EzUSB-0"));
        QTest::keyClicks(type, QStringLiteral("2"));
        EXPECT_EQ(type->currentText(), QStringLiteral("USB2"));
        EXPECT_EQ(port->count(), 2);
        // Going back to USB2 selects the first port of the refilled list.
        EXPECT_EQ(port->currentText(), QStringLiteral("FTUSB-0"));
        d.reject();
    });
    Click("details3");
}

TEST_F(FleetWindow, AutoDetectAmongSeveralCablesLetsTheUserChoose)
{
    m_cables.list = {{"EzUSB-0", "bus 1-1"}, {"FTUSB-0", "bus 2-1"}};
    Click("board1");
    InNext<fleet::CBoardSetupDlg>([&](fleet::CBoardSetupDlg& d) {
        auto* port = d.findChild<widgets::CMultiColumnCombo*>(QStringLiteral("portSetting"));
        // Two kinds of cable are attached and the EZ-USB one comes up first, so choosing the other
        // row below makes a visible change.
        EXPECT_EQ(port->currentText(), QStringLiteral("EzUSB-0"));
        InNext<fleet::CCableDetectedListDlg>([&](fleet::CCableDetectedListDlg& list) {
            auto* rows = list.findChild<QTreeWidget*>(QStringLiteral("cableList"));
            ASSERT_EQ(rows->topLevelItemCount(), 2);
            EXPECT_EQ(rows->topLevelItem(1)->text(3), QStringLiteral("bus 2-1"));
            rows->setCurrentItem(rows->topLevelItem(1));
            // Return on a row accepts the list with that row chosen.
            QTest::keyClick(rows, Qt::Key_Return);
        });
        // The click returns once the list is closed, so the next lines read the port and type it
        // left behind.
        d.findChild<QPushButton*>(QStringLiteral("autoDetect"))->click();
        EXPECT_EQ(port->currentText(), QStringLiteral("FTUSB-0"));
        EXPECT_EQ(d.findChild<widgets::CMultiColumnCombo*>(QStringLiteral("cableType"))->currentText(),
                  QStringLiteral("USB2"));
        d.reject();
    });
    Click("details1");
    // The port chosen went into the dialog's fields alone; after the cancel the board still has
    // none.
    EXPECT_EQ(m_view.Project()->GetChain(0)->GetBoard(0)->GetPortAdd(), nullptr); // cancelled
}

TEST_F(FleetWindow, ARunOnTheWorkerAsksItsQuestionOnTheGuiThread)
{
    SetUpBoard(1);
    // The counter already stands at its maximum of 5, so the next pass would make it 6 and the run
    // has to ask first.
    m_view.Project()->SetCounter(5);
    m_view.SetMaxProcessCounter(5);
    bool askedWhileBusy = false;
    bool onGui = false;
    std::string question;
    InNext<QMessageBox>([&](QMessageBox& box) {
        // Read while the box is open: the run is under way, so File > Open and the board's box
        // must be disabled.
        askedWhileBusy = m_frame->Busy() && !m_frame->Action(kOpen)->isEnabled() &&
                         !Find<QCheckBox>("board1")->isEnabled();
        onGui = QThread::currentThread() == qApp->thread();
        question = widgets::FromQt(box.text());
        // No lets this run go on, as the PASS and the counter of 6 below show.
        box.button(QMessageBox::No)->click();
    });
    Command(kDownload);
    WaitForRun();
    EXPECT_TRUE(askedWhileBusy) << Form().StatusWindowText().toStdString();
    EXPECT_TRUE(onGui);
    // rfind with position 0 tests the start of the text, so what follows the first sentence is
    // left open.
    EXPECT_EQ(question.rfind("Exceeded the setting maximum number process counter of 5.", 0), 0u) << question;
    EXPECT_EQ(Form().StatusText(1), QStringLiteral("PASS"));
    EXPECT_EQ(Form().PassShown(1), 1);
    EXPECT_EQ(Form().ProcessCounterShown(), 6);
    EXPECT_EQ(Find<widgets::CLed>("led1")->m_nColour, 16);
    // A screen reader hears the lamp by its board, and what its green means.
    QAccessibleInterface* lamp = QAccessible::queryAccessibleInterface(Find<widgets::CLed>("led1"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->text(QAccessible::Name), QStringLiteral("Lamp of Board1"));
    EXPECT_EQ(lamp->text(QAccessible::Description), QStringLiteral("Board passed"));
    EXPECT_TRUE(lamp->text(QAccessible::Value).startsWith(QStringLiteral("Green")))
        << lamp->text(QAccessible::Value).toStdString();
    // The run ends its lines with CR LF in its messages; the form's text is compared with LF
    // alone.
    EXPECT_TRUE(Form().StatusWindowText().contains(QStringLiteral("\tProcess Successfull.\n")));
    EXPECT_TRUE(m_frame->Action(kOpen)->isEnabled());
    EXPECT_TRUE(m_frame->windowTitle().contains(QLatin1Char('*')));
}

// Hands its own launcher to the base. That member is built after the base, so the base constructor
// may bind a reference to it but must not call it. It is also destroyed before the base, so a test
// must have ended its run before it returns.
class FleetWindowGated : public FleetWindow {
protected:
    FleetWindowGated() : FleetWindow(&m_gated) {}
    GatedChildren m_gated;
};

TEST_F(FleetWindowGated, EscEndsTheRunBeforeItsNextPassAndTheWindowWaitsForIt)
{
    SetUpBoard(1);
    m_view.SetRepetitions(3);
    Command(kDownload);
    // Waits until the first child is running, so that Esc arrives in the middle of pass 1 and not
    // before the run.
    QTRY_VERIFY_WITH_TIMEOUT(m_gated.started == 1, 5000);
    QTRY_COMPARE(m_frame->statusBar()->currentMessage(),
                 QStringLiteral("Processing number 1 of 3 times...Please wait (ESC to Stop)"));
    QTest::keyClick(m_frame.get(), Qt::Key_Escape);
    // Closing now asks; No keeps the window and its run.
    Answer(QMessageBox::No);
    // Closing opens a box and returns once it is answered, so the answer is armed first.
    m_frame->close();
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_TRUE(m_frame->Busy());
    // The gate stays open from here on, so a second pass would start and end at once and raise
    // started to 2. That it stays 1 shows that Esc stopped the run after its first pass.
    m_gated.Release();
    WaitForRun();
    EXPECT_EQ(m_gated.started, 1);
    EXPECT_TRUE(Form().StatusWindowText().contains(QStringLiteral("\nProcess aborted by user.\n")));
    // The pass that was under way still ends and counts as passed.
    EXPECT_EQ(Form().StatusText(1), QStringLiteral("PASS"));
    EXPECT_EQ(m_frame->statusBar()->currentMessage(), QStringLiteral("Ready"));
}

TEST_F(FleetWindow, OpeningOverUnsavedChangesAsksAndCancelKeepsThem)
{
    const std::string job = m_folder.File("line.job");
    WriteJob(job, 6);
    Click("board2");
    // Opens the job by the menu with one answer to the question about saving, and returns that
    // question. Both helpers are armed before the command, which blocks while its boxes are open.
    const auto open = [&](QMessageBox::StandardButton answer) {
        std::string question;
        widgetstest::FileDialogAnswer choose(job);
        Answer(answer, &question);
        Command(kOpen);
        // The file box is answered even when the question ends in Cancel, so picking a file does
        // not yet mean opening it.
        EXPECT_TRUE(choose.Answered());
        return question;
    };
    EXPECT_EQ(open(QMessageBox::Cancel), "Save current configuration setup?");
    EXPECT_TRUE(Find<QCheckBox>("board2")->isChecked());
    EXPECT_TRUE(m_frame->windowTitle().startsWith(QStringLiteral("Untitled*")));
    // No drops the unsaved board 2 and opens the file, which has board 6 alone.
    open(QMessageBox::No);
    EXPECT_FALSE(Find<QCheckBox>("board2")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("board6")->isChecked());
    EXPECT_EQ(m_frame->windowTitle(), widgets::PathToQt(job) + QStringLiteral(" - Tarkon_Fleet"));
    // The recent-file list names it.
    EXPECT_TRUE(m_frame->Action(kRecentFirst)->isVisible());
    // The entry shows a key number and the file's name without its folder.
    EXPECT_EQ(m_frame->Action(kRecentFirst)->text(), QStringLiteral("&1 line.job"));
    EXPECT_FALSE(m_frame->Action(kRecentFirst + 1)->isVisible());
}

// File > Open of a file that is no job, over a job that was open: the box
// names the file and the reader's error once, and the job stays as it was,
// title, boards and all, so that File > Save still writes that job.
// A job named at start from its own folder stays in the recent list as the
// file it was, and opens from there in another folder.
TEST_F(FleetWindow, AJobNamedFromItsFolderReopensFromTheRecentListElsewhere)
{
    const std::string job = m_folder.File("line.job");
    WriteJob(job, 4);
    const std::filesystem::path elsewhere = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back right after the open and
    // before any assertion could leave the test.
    std::filesystem::current_path(m_folder.Path());
    const int opened = m_view.OpenJobAsking("line.job"); // as the program opens its argument
    std::filesystem::current_path(elsewhere);
    ASSERT_EQ(opened, 1);
    QApplication::processEvents();
    const std::vector<std::string> recent = m_settings.RecentFiles();
    ASSERT_FALSE(recent.empty());
    // The job was named by a relative path, which would mean another file from another folder, so
    // the list must hold an absolute one.
    EXPECT_TRUE(std::filesystem::path(recent.front()).is_absolute()) << recent.front();
    std::error_code ec;
    // Compares the files and not the text of the paths, since one file can be reached by several
    // paths.
    EXPECT_TRUE(std::filesystem::equivalent(recent.front(), job, ec)) << recent.front();

    Click("board4"); // unchecked, not saved
    Answer(QMessageBox::No);
    // Runs from the restored folder, where "line.job" alone would not lead to this file.
    Command(kRecentFirst);
    EXPECT_TRUE(Find<QCheckBox>("board4")->isChecked()) << "the job read again";
    EXPECT_FALSE(m_frame->windowTitle().contains(QLatin1Char('*')));
}

TEST_F(FleetWindow, AFailedOpenKeepsTheJobThatWasOpenAndTellsTheErrorOnce)
{
    const std::string job = m_folder.File("line.job");
    WriteJob(job, 6);
    ASSERT_EQ(m_view.OpenJob(job), 1);
    const std::string bad = m_folder.File("bad.job");
    // The text is well-formed XML with an element in the wrong place, so the reader fails on the
    // structure and not on the syntax.
    fleettest::WriteText(bad, "<?xml version='1.0'?>\n<!DOCTYPE qorJOB SYSTEM \"QorJOB.dtd\">\n"
                              "<qorJOB><Chain><Pos>1</Pos></Chain></qorJOB>\n");
    std::string told;
    widgetstest::FileDialogAnswer choose(bad);
    Answer(QMessageBox::Ok, &told);
    Command(kOpen);
    EXPECT_TRUE(choose.Answered());
    EXPECT_EQ(told.rfind("\r\nJOB file: " + bad + " is invalid.\r\n", 0), 0u) << told;
    const std::string error = "An element of the job file stands in a place where it does not belong.";
    const std::size_t first = told.find(error);
    EXPECT_NE(first, std::string::npos) << told;
    // Searching again from one character past the first hit proves that the error is not repeated.
    EXPECT_EQ(told.find(error, first + 1), std::string::npos) << "once:\n" << told;

    EXPECT_EQ(m_frame->windowTitle(), widgets::PathToQt(job) + QStringLiteral(" - Tarkon_Fleet"));
    EXPECT_TRUE(Find<QCheckBox>("board6")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("board2")->isChecked());
    ASSERT_NE(m_view.Project(), nullptr);
    // A change and a save show which job is really held: the file read back has board 6 from the
    // job that was open and board 2 from this click.
    Click("board2");
    Command(kSave);
    ASSERT_EQ(m_view.OpenJob(job), 1);
    EXPECT_TRUE(Find<QCheckBox>("board6")->isChecked()) << "the job saved is the one that stayed open";
    EXPECT_TRUE(Find<QCheckBox>("board2")->isChecked());
}

// A job in a read-only folder, changed: Yes to "Save current configuration
// setup?" at File > Exit or at File > Open of another job, with a save that
// fails, says it cannot be written and keeps the window and the change; once the folder takes the file,
// Exit saves it and closes.
TEST_F(FleetWindow, AYesWhoseSaveFailsKeepsTheWindowAndTheChange)
{
    const std::string folder = m_folder.File("media");
    std::filesystem::create_directories(folder);
    const std::string job = folder + "/line.job";
    const std::string other = m_folder.File("other.job");
    WriteJob(job, 6);
    WriteJob(other, 7);
    ASSERT_EQ(m_view.OpenJob(job), 1);
    Click("board2");
    // The bytes are kept so that a failed save can be shown to have left the file whole.
    const std::string before = fleettest::ReadText(job);
    testsupport::ReadOnlyFolder media(folder);
    // Some systems or users can write to the folder all the same; the test then has nothing to
    // prove and is skipped.
    if (!media.Ready())
        GTEST_SKIP() << media.Why();
    const std::function<void()> exitProgram = [&] { Command(kExit); };
    const std::function<void()> openOther = [&] {
        widgetstest::FileDialogAnswer choose(other);
        Command(kOpen);
        EXPECT_TRUE(choose.Answered());
    };
    // Both ways run over the same window. The second relies on the first having left the window,
    // the change and the file as they were, which the checks at the end of the loop confirm.
    for (const auto& [how, act] : {std::pair{"File > Exit", exitProgram}, {"File > Open", openOther}}) {
        SCOPED_TRACE(how);
        {
            shellqt::BoxesAnswered answers({QMessageBox::Yes});
            act();
            // Two boxes: the question, answered Yes, and then the report of the failed save.
            ASSERT_EQ(answers.texts.size(), 2u);
            EXPECT_EQ(answers.texts[0], "Save current configuration setup?");
            EXPECT_NE(answers.texts[1].find(media.Refusal()), std::string::npos) << answers.texts[1];
            // A write the system refused is no invalid job.
            EXPECT_EQ(answers.texts[1].rfind("\r\nJOB file: " + job + " cannot be written.\r\n", 0), 0u)
                << answers.texts[1];
            // The wording matters here, since "invalid" would blame the job's content for a write
            // that was refused.
            EXPECT_EQ(answers.texts[1].find("invalid"), std::string::npos) << answers.texts[1];
        }
        EXPECT_TRUE(m_frame->isVisible());
        EXPECT_TRUE(Find<QCheckBox>("board2")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>("board7")->isChecked()) << "the other job is not opened";
        EXPECT_EQ(m_frame->windowTitle(), widgets::PathToQt(job) + QStringLiteral("* - Tarkon_Fleet"));
        EXPECT_EQ(fleettest::ReadText(job), before);
    }
    // The folder takes files again, so the same Yes now saves without a second box and the window
    // closes.
    media.Release();
    {
        shellqt::BoxesAnswered answers({QMessageBox::Yes});
        exitProgram();
        EXPECT_EQ(answers.texts, std::vector<std::string>{"Save current configuration setup?"});
    }
    EXPECT_FALSE(m_frame->isVisible());
    // The file differs from its first bytes because it now holds board 2 as well.
    EXPECT_NE(fleettest::ReadText(job), before);
}

// Typing a comment marks the job changed; a job opened with no comment
// keeps the text typed, and Save As stores it; the lot number is the job's
// own and typing over it changes nothing in the file. A name whose only
// full stop is a folder's gets ".job".
TEST_F(FleetWindow, TheCommentTypedIsSavedAndTheLotNumberIsTheJobs)
{
    const std::string job = m_folder.File("line.job");
    // The job gets a lot number but no comment, which is the case the rest of the test depends on.
    WriteJob(job, 6, "L-7");
    ASSERT_EQ(m_view.OpenJob(job), 1);
    auto* comment = Find<QLineEdit>("comment");
    auto* lot = Find<QLineEdit>("lotNumber");
    EXPECT_EQ(lot->text(), QStringLiteral("L-7"));
    EXPECT_EQ(m_frame->windowTitle(), widgets::PathToQt(job) + QStringLiteral(" - Tarkon_Fleet"));
    TypeOver(comment, QStringLiteral("night shift"));
    EXPECT_EQ(m_frame->windowTitle(), widgets::PathToQt(job) + QStringLiteral("* - Tarkon_Fleet"));
    {
        // The typed comment counts as a change, so reopening the same job asks first; No goes on
        // without saving.
        shellqt::BoxesAnswered answers({QMessageBox::No});
        ASSERT_EQ(m_view.OpenJobAsking(job), 1);
    }
    EXPECT_EQ(comment->text(), QStringLiteral("night shift")) << "a job without a comment leaves the field";
    TypeOver(lot, QStringLiteral("X-1"));

    const std::string folder = m_folder.File("v.2");
    std::filesystem::create_directories(folder);
    // The only full stop in this path is in "v.2". Looking for an extension in the whole path
    // would take "2/copy" for one and leave ".job" off, so the name alone has to be looked at.
    widgetstest::FileDialogAnswer saveAs(folder + "/copy");
    Command(kSaveAs);
    EXPECT_TRUE(saveAs.Answered());
    const std::string saved = folder + "/copy.job";
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(m_frame->windowTitle(), widgets::PathToQt(saved) + QStringLiteral(" - Tarkon_Fleet"));
    fleet::RecordingUi ui;
    fleet::FleetOutput out(ui);
    // A separate view reads the file, so the values checked come from the disk and not from the
    // window's memory.
    fleet::FleetView reader(ui, out, m_children, m_cables, m_clock, {fleettest::BinDir(), ""});
    ASSERT_EQ(reader.OpenJob(saved), 1);
    EXPECT_STREQ(reader.Project()->GetComment(), "night shift");
    // The file keeps L-7 although the field showed X-1 when it was saved.
    EXPECT_STREQ(reader.Project()->GetLotNumber(), "L-7");
}

// The frame has the key-lock panes in its status bar and no maximize box.
TEST_F(FleetWindow, TheFrameHasTheLockPanesAndNoMaximizeBox)
{
    for (const char* pane : {"pane59137", "pane59138", "pane59139"})
        EXPECT_NE(Find<QLabel>(pane), nullptr) << pane;
    EXPECT_FALSE(m_frame->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(m_frame->statusBar()->currentMessage(), QStringLiteral("Ready"));
}

TEST_F(FleetWindow, RepetitiveDownloadTakesTheMaximumProcessCounterInItsRange)
{
    std::string refused;
    InNext<chainwindows::CRepetitiveDownloadDlg>([&refused](chainwindows::CRepetitiveDownloadDlg& d) {
        auto* maximum = d.findChild<QSpinBox*>(QStringLiteral("maxProcessCounter"));
        ASSERT_NE(maximum, nullptr);
        EXPECT_EQ(maximum->value(), 0);
        TypeOver(d.findChild<QSpinBox*>(QStringLiteral("repeatCount")), QStringLiteral("7"));
        // Outside the range: said, and the dialog stays open on the field.
        TypeOver(maximum, QStringLiteral("1001"));
        // Armed before Return, because the refusal opens its box inside that key press.
        Answer(QMessageBox::Ok, &refused);
        QTest::keyClick(maximum, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        // 100 lies within 0 to 1000, so the same key now closes the dialog.
        TypeOver(maximum, QStringLiteral("100"));
        QTest::keyClick(maximum, Qt::Key_Return);
    });
    Command(kRepetitiveDownload);
    EXPECT_EQ(refused, "Please enter an integer between 0 and 1000.");
    // Both values typed have reached the view; the refused 1001 has left no trace.
    EXPECT_EQ(m_view.Repetitions(), 7);
    EXPECT_EQ(m_view.StopOnError(), 1);
    EXPECT_EQ(m_view.MaxProcessCounter(), 100);

    EXPECT_FALSE(m_frame->Action(kProcessWindow)->isChecked());
    // The command toggles, so one trigger turns on a setting that was off, and its menu tick
    // follows.
    Command(kProcessWindow);
    EXPECT_TRUE(m_view.ProcessWindow());
    EXPECT_TRUE(m_frame->Action(kProcessWindow)->isChecked());
}

TEST_F(FleetWindow, FileOptionsKeepsAnUnwritableLogOutAndOnlyWarnsOfAMissingTarkon)
{
    std::string refused, warned;
    const std::string missingTarkon = m_folder.File("none/tarkon");
    InNext<fleet::CFileOptionsDlg>([&](fleet::CFileOptionsDlg& d) {
        auto* log = d.findChild<QLineEdit*>(QStringLiteral("fileName"));
        auto* tarkon = d.findChild<QLineEdit*>(QStringLiteral("tarkonDirectory"));
        auto* clear = d.findChild<QCheckBox*>(QStringLiteral("clear"));
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("ok"));
        ASSERT_TRUE(log && tarkon && clear && ok);
        // Nothing stored: the running log, tarkon beside the station, a checked box.
        EXPECT_EQ(log->text(), widgets::PathToQt(m_folder.File("Tarkon_Fleet.log")));
        EXPECT_EQ(tarkon->text(), widgets::PathToQt(fleettest::BinDir() + "/tarkon"));
        EXPECT_TRUE(clear->isChecked());

        log->setText(widgets::PathToQt(m_folder.File("no/such/folder/x.log")));
        // The two boxes are caught in separate strings, because the first must refuse and keep the
        // dialog open while the second only warns.
        Answer(QMessageBox::Ok, &refused);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());

        log->setText(widgets::PathToQt(m_folder.File("other.log")));
        tarkon->setText(widgets::PathToQt(missingTarkon));
        // The box starts checked, so this click clears it; it is stored as the text FALSE.
        QTest::mouseClick(clear, Qt::LeftButton);
        Answer(QMessageBox::Ok, &warned);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    Command(kFileOptions);
    EXPECT_NE(refused.find("Cannot Write the Log file to selected directory"), std::string::npos) << refused;
    EXPECT_NE(warned.find("Error loading"), std::string::npos) << warned;
    EXPECT_NE(warned.find(missingTarkon), std::string::npos) << warned;
    // The station logs to the new file and starts the program named.
    EXPECT_EQ(m_out.LogFileName(), m_folder.File("other.log"));
    // The program is taken over although it does not exist: the warning does not hold the change
    // back.
    EXPECT_EQ(m_view.TarkonProgram(), missingTarkon);
    EXPECT_EQ(m_settings.Read("Log File Options", "Clear"), "FALSE");
    EXPECT_EQ(m_settings.TarkonSetting(), missingTarkon);
}

// The open job as the log would be emptied at the next start: refused with
// the reason, the dialog stays, and the job and the log in force are kept.
TEST_F(FleetWindow, FileOptionsRefuseTheOpenJobAsTheLog)
{
    const std::string job = m_folder.File("line.job");
    WriteJob(job, 6);
    ASSERT_EQ(m_view.OpenJob(job), 1);
    const std::string text = fleettest::ReadText(job);
    const std::string log = m_out.LogFileName();
    bool stayed = false;
    // The "./" gives the same file another spelling, so comparing the two paths as text would miss
    // it. The refusal quotes both: the name as typed and the job as opened.
    const std::string refused = LogNamedInFileOptions(m_folder.File("./line.job"), stayed);
    EXPECT_TRUE(stayed);
    EXPECT_NE(refused.find("log file " + m_folder.File("./line.job") + " is the input file " + job + "."),
              std::string::npos)
        << refused;
    EXPECT_EQ(fleettest::ReadText(job), text);
    EXPECT_EQ(m_out.LogFileName(), log);
}

// A board's chain and the files it names are in use while the job holds
// them: Save As over one by its box, and a log that is one, are refused in
// the door's words before any question, and every byte stays.
class FleetWindowJobFiles : public FleetWindow {
protected:
    FleetWindowJobFiles()
    {
        for (const char* name : {"chain.xcf", "u3.jed"})
            std::filesystem::copy_file(std::string(TARKON_SOURCE_DIR) + "/examples/" + name, m_folder.File(name));
        // A hard link is a second name for the same file, with nothing in its path to show it, so
        // the refusal has to rest on the file itself and not on its name.
        std::filesystem::create_hard_link(chain, m_folder.File("hl.xcf"));
        std::filesystem::create_hard_link(m_folder.File("u3.jed"), m_folder.File("hl.jed"));
        m_view.ToggleBoard(3);
        // The chain is a member initialised before this body runs, so it can be used here.
        m_view.ApplyBoardSetup(3, {chain, "", "", "USB2", "FTUSB-2", ""});
    }
    // Stands above the cases because their initialisers read it, and members are set in the order
    // they are declared.
    const std::string chain = m_folder.File("chain.xcf");
    struct Case {
        std::string name;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {m_folder.File("hl.xcf"), "is the chain file " + chain},
        {m_folder.File("hl.jed"), "is the U3 data file " + m_folder.File("u3.jed")},
    };
    // The files of the folder but the station's log, which takes the
    // refusal's line.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files = inuse::Snapshot(m_folder.Path());
        // A refusal adds a line to the log, which would otherwise show up as a changed file.
        files.erase(m_out.LogFileName());
        return files;
    }
};

TEST_F(FleetWindowJobFiles, SaveAsOverABoardsChainOrItsDataFileIsRefusedBeforeAnyQuestion)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = Files();
        std::string said;
        // Waits through the file box, which is not a QMessageBox, and takes the refusal that
        // follows it. The refusal must come within the two seconds or so that InNext keeps trying.
        Answer(QMessageBox::Ok, &said);
        const auto box = AnswerFileBox(c.name);
        Command(kSaveAs);
        EXPECT_TRUE(box->seen && !box->stuck);
        // The first box shown must start with the refusal; a question about replacing the file
        // would fail here.
        EXPECT_EQ(said.rfind("output file " + c.name + " " + c.refusal, 0), 0u) << said;
        EXPECT_EQ(inuse::Changed(before, Files()), std::vector<std::string>{});
        // The refused name was not taken over, so the job is still untitled.
        EXPECT_TRUE(m_view.JobPath().empty());
    }
}

// A file nobody uses is asked about after the box, as the box asked: Enter
// keeps it, Yes replaces it.
TEST_F(FleetWindowJobFiles, SaveAsOverAnOlderFileAsksAndEnterKeepsIt)
{
    const std::string older = m_folder.File("older.job");
    fleettest::WriteText(older, "an older job\n");
    std::string asked;
    InNext<QMessageBox>([&asked](QMessageBox& box) {
        asked = widgets::FromQt(box.text());
        // Return and not a click on a button, so that the box's default is what gets tested; it is
        // No.
        QTest::keyClick(&box, Qt::Key_Return);
    });
    {
        // The block ends the first helper before the second one is made for the next file box.
        const auto box = AnswerFileBox(older);
        Command(kSaveAs);
    }
    EXPECT_EQ(asked, "older.job already exists.\nDo you want to replace it?");
    EXPECT_EQ(fleettest::ReadText(older), "an older job\n");

    Answer(QMessageBox::Yes);
    const auto box = AnswerFileBox(older);
    Command(kSaveAs);
    // The old text is gone and a job's root element is there, so Yes really wrote the file.
    EXPECT_NE(fleettest::ReadText(older).find("<qorJOB"), std::string::npos);
    EXPECT_EQ(m_view.JobPath(), older);
}

TEST_F(FleetWindowJobFiles, FileOptionsRefuseABoardsChainOrItsDataFileAsTheLog)
{
    const std::string log = m_out.LogFileName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = Files();
        bool stayed = false;
        const std::string refused = LogNamedInFileOptions(c.name, stayed);
        EXPECT_TRUE(stayed);
        // The refusal starts with the name typed and then tells what the file is in use as.
        EXPECT_EQ(refused.rfind("log file " + c.name + " " + c.refusal + ".", 0), 0u) << refused;
        EXPECT_EQ(inuse::Changed(before, Files()), std::vector<std::string>{});
        EXPECT_EQ(m_out.LogFileName(), log);
        // Nothing was stored either, so the next start does not pick up the refused name.
        EXPECT_EQ(m_settings.Read("Log File Options", "Name"), "");
    }
}

TEST_F(FleetWindow, HelpOpensTheProgramsPageAndAboutNamesItsVersion)
{
    const std::string page = fleettest::BinDir() + "/webhelp/html/Tarkon-Fleet/index.htm";
    // Help opens the page from the program folder, so that page has to be there before the command
    // can be judged.
    ASSERT_TRUE(std::filesystem::is_regular_file(page));
    {
        // Takes the place of the desktop's viewer while it lives, so the test sees the path and no
        // viewer opens.
        widgetstest::DesktopStandIn viewer;
        Command(kHelp);
        EXPECT_EQ(viewer.Paths(), (std::vector<std::string>{page}));
    }
    EXPECT_EQ(m_frame->Action(kHelp)->text(), QStringLiteral("Tarkon_Fleet &Help..."));

    QString caption, text;
    // QDialog matches whichever modal dialog shows first, so no other may be open at this point.
    InNext<QDialog>([&](QDialog& about) {
        caption = about.windowTitle();
        // Without the label the text stays empty and the comparison below fails, rather than the
        // test crashing.
        if (auto* version = about.findChild<QLabel*>(QStringLiteral("version")))
            text = version->text();
        about.accept();
    });
    Command(kAbout);
    EXPECT_EQ(caption, QStringLiteral("About Tarkon_Fleet"));
    EXPECT_EQ(text, QStringLiteral("Tarkon_Fleet Version 1.0"));
}

} // namespace
