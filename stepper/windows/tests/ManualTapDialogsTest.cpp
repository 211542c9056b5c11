// The manual TAP tools' dialogs driven by their controls: Run-Test/Idle's
// presets, strobe and clocks, and the register shift on the simulated board.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <thread>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "stepper/TapBitDriver.h"
#include "stepper/TapDiagram.h"
#include "stepper/windows/ManualTapDialog.h"
#include "stepper/windows/RunTestIdleDialog.h"
#include "stepper/windows/SrlFunctionsDialog.h"
#include "widgets/models/RecordingHost.h"
#include "widgets/tests/ClearStatusMenu.h"

namespace {

using stepper::CRunTestIdleDlg;
using stepper::CSrlFunctionsDlg;
using stepper::CTapBitDriver;
using stepper::TapState;

// Drives the manual TAP dialogs as a user would, finding their widgets by object name, clicking
// and typing, then checking the dialog's result, the recorded host and the simulated board.
// Dialogs that run modally get their script from a zero timer, and that script has to end with the
// dialog closed or the test never returns. Tests of the Run-Test/Idle tool alone replace its wait
// and need no board. Those that clock or shift share a fixture which sets up a board, walks its
// TAP from reset to the wanted state and hands out drivers on one cable. Object names are thus
// part of what the tests rely on: a renamed widget fails the lookup here, and the null result is
// then used by the caller.
template <class T>
T* Find(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Runs the dialog modally; `act` runs once it is up.
int RunModal(QDialog& dialog, const std::function<void()>& act)
{
    // The zero timer fires only once exec() spins its event loop, so the script meets a dialog
    // that is already up. The dialog is the timer's context object, which drops the call if the
    // dialog is destroyed first.
    QTimer::singleShot(0, &dialog, act);
    return dialog.exec();
}

// Set-up for the Run-Test/Idle tool without a board: the driver factory yields null, and the wait
// is replaced by one that only notes its milliseconds, so a strobe of seconds takes no time. The
// dialog keeps a pointer to this object through that lambda and must not outlive it.
struct RunTest {
    widgets::RecordingHost host;
    std::vector<float> waits;
    int clocks = 0;
    std::unique_ptr<CRunTestIdleDlg> Make()
    {
        auto d = std::make_unique<CRunTestIdleDlg>(host, [] { return nullptr; }, false);
        d->wait = [this](float ms) { waits.push_back(ms); };
        return d;
    }
};

TEST(RunTestIdleDialog, APresetGivesTheCountAndAWidthInMilliseconds)
{
    RunTest t;
    auto d = t.Make();
    // Seconds is chosen first so that the check for ms below proves the preset changed the unit.
    Find<QRadioButton>(*d, "seconds")->setChecked(true);
    d->SetPresetLine("RUNTEST IDLE 3 TCK 1.00E-03 SEC;");
    EXPECT_EQ(Find<QSpinBox>(*d, "clocks")->value(), 3);
    // The preset's 1.00E-03 s is 1 ms, and the width offered for it is 2.
    EXPECT_EQ(Find<QComboBox>(*d, "width")->currentText(), QStringLiteral("2"));
    EXPECT_TRUE(Find<QRadioButton>(*d, "ms")->isChecked());
    auto e = t.Make();
    // The word IDLE and the time are both optional in the preset: the count alone is enough.
    e->SetPresetLine("RUNTEST 5 TCK;");
    EXPECT_EQ(Find<QSpinBox>(*e, "clocks")->value(), 5);
}

TEST(RunTestIdleDialog, AWidthWithSignsIsFixedAndAskedAgain)
{
    RunTest t;
    auto d = t.Make();
    const int result = RunModal(*d, [&] {
        // The point is dropped and the digits kept, so 1.5 becomes 15. The strobe does not run
        // with the altered number; the dialog says so in one box and waits for the user to look
        // again.
        Find<QComboBox>(*d, "width")->setEditText(QStringLiteral("1.5"));
        QTest::mouseClick(Find<QPushButton>(*d, "strobe"), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(Find<QComboBox>(*d, "width")->currentText(), QStringLiteral("15"));
        // Over ten minutes is asked; No keeps the dialog.
        t.host.answer = false;
        // 700 seconds is 11 minutes 40 seconds, past the ten-minute limit, so the host is asked
        // and its No stops the strobe.
        Find<QComboBox>(*d, "width")->setEditText(QStringLiteral("700"));
        Find<QRadioButton>(*d, "seconds")->setChecked(true);
        QTest::mouseClick(Find<QPushButton>(*d, "strobe"), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(t.waits.empty());
        // 4 seconds is below the limit and raises no question. The strobe runs and closes the
        // dialog itself, which is why this script needs no reject().
        Find<QComboBox>(*d, "width")->setEditText(QStringLiteral("4"));
        QTest::mouseClick(Find<QPushButton>(*d, "strobe"), Qt::LeftButton);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(t.host.boxes.size(), 1u);
    EXPECT_EQ(t.host.questions.size(), 1u);
    // One entry of 4 s * 1000 = 4000 ms: neither the 15 nor the 700 was ever waited for.
    EXPECT_EQ(t.waits, std::vector<float>{4000});
    // The width and unit come back next time.
    auto again = t.Make();
    EXPECT_EQ(Find<QComboBox>(*again, "width")->currentText(), QStringLiteral("4"));
    EXPECT_TRUE(Find<QRadioButton>(*again, "seconds")->isChecked());
    Find<QRadioButton>(*again, "ms")->setChecked(true);
    again->reject();
}

TEST(RunTestIdleDialog, TheStrobeWaitsOffTheWindowsThread)
{
    RunTest t;
    auto d = t.Make();
    const std::thread::id gui = std::this_thread::get_id();
    bool offGui = false;
    // The flag is written on the strobe's thread and read only after the modal run has returned,
    // when the wait is over.
    d->wait = [&](float) { offGui = std::this_thread::get_id() != gui; };
    RunModal(*d, [&] {
        // 3,000,000 s is 3,000,000,000 ms, more than a signed 32-bit number holds (2,147,483,647).
        // Wrapped, it would be -1,294,967,296, which is under ten minutes and would slip past the
        // question.
        Find<QComboBox>(*d, "width")->setEditText(QStringLiteral("3000000"));
        Find<QRadioButton>(*d, "seconds")->setChecked(true);
        QTest::mouseClick(Find<QPushButton>(*d, "strobe"), Qt::LeftButton);
    });
    EXPECT_TRUE(offGui);
    EXPECT_EQ(t.host.questions, std::vector<std::string>{stepper::kLongStrobeQuestion})
        << "3,000,000 seconds is a long wait, not a wrapped one";
    auto e = t.Make();
    Find<QRadioButton>(*e, "ms")->setChecked(true);
    Find<QComboBox>(*e, "width")->setEditText(QStringLiteral("100"));
    e->reject();
}

TEST(RunTestIdleDialog, ClocksKeepTheDialogOpenAndGiveOne)
{
    RunTest t;
    auto d = t.Make();
    const int result = RunModal(*d, [&] {
        // A count of 0 lets the Clock button be pressed although this set-up has no driver to
        // clock with.
        Find<QSpinBox>(*d, "clocks")->setValue(0);
        QTest::mouseClick(Find<QPushButton>(*d, "clock"), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        // A width of 0 does not stop the dialog from closing: the width matters to the strobe, not
        // to Close.
        Find<QComboBox>(*d, "width")->setEditText(QStringLiteral("0"));
        Find<QRadioButton>(*d, "us")->setChecked(true);
        QTest::mouseClick(Find<QPushButton>(*d, "close"), Qt::LeftButton);
    });
    // Close gives 1, where a strobe that ran gave 0, so the caller can tell the two ways out
    // apart.
    EXPECT_EQ(result, 1);
    auto e = t.Make();
    Find<QRadioButton>(*e, "ms")->setChecked(true);
    Find<QComboBox>(*e, "width")->setEditText(QStringLiteral("100"));
    e->reject();
}

// The register shift tool on the default board of three devices.
class SrlOnBoard : public ::testing::Test {
protected:
    // The board must be the current one before the cable SIM is chosen. A board text that fails to
    // parse ends the set-up here, and the test body is then not run. The cast is there because the
    // C interface takes a plain char pointer.
    void SetUp() override
    {
        std::string error;
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        fnSetCable(const_cast<char*>("SIM"));
    }
    // The current board is global to the program, so it is cleared here and does not reach the
    // next test.
    void TearDown() override { sim::SetCurrentBoard(nullptr); }
    // Makes a fresh driver on the shared cable. The padding is fetched through a callback when the
    // driver wants it, so a test can change it after set-up. Refusals land in the host's boxes,
    // beside the messages of the dialogs.
    std::unique_ptr<CTapBitDriver> Driver()
    {
        return std::make_unique<CTapBitDriver>(&cable, [this] { return padding; },
                                               [this](const std::string& t) { host.boxes.push_back(t); });
    }
    // Clocks the TMS path from Test-Logic-Reset to the wanted state. The start is fixed, not read
    // from the board, so this is right only while the board is still in reset: call it once, at
    // the start of a test.
    void MoveTo(TapState to)
    {
        auto d = Driver();
        stepper::CTapDiagram().ClockPath(TapState::TestLogicReset, to, [&](bool tms) {
            tms ? d->ClockTMS1() : d->ClockTMS0();
        });
        fnSetBufferAcess();
    }
    // Makes the register shift tool for Shift-DR or Shift-IR, wired to the fixture's host, driver
    // and log. Its callbacks hold the fixture itself, not the local set-up. Profile entries a test
    // wants the tool to start from are stored before this is called.
    std::unique_ptr<CSrlFunctionsDlg> Make(TapState reg, bool continueOnError = false)
    {
        CSrlFunctionsDlg::Setup s;
        s.host = &host;
        s.continueOnError = continueOnError;
        s.driver = [this] { return Driver(); };
        s.logText = [this](const std::string& t) { log += t; };
        return std::make_unique<CSrlFunctionsDlg>(reg, s);
    }

    // Declared first, so it is constructed before the cable and the other members and destroyed
    // after them.
    cablelink::ScopedEngine engine;
    std::shared_ptr<sim::SimBoard> board;
    CInterface cable;
    stepper::TapPadding padding;
    widgets::RecordingHost host;
    std::string log;
};

// Run-Test/Idle's Clock on the board: the count of the RUNTEST being
// stepped, or one typed, goes out whole, also past the arrows' 1000.
TEST_F(SrlOnBoard, RunTestClockGivesTheWholeCountTheArrowsStopAtAThousand)
{
    MoveTo(TapState::RunTestIdle);
    CRunTestIdleDlg d(host, [this] { return Driver(); }, true);
    d.wait = [](float) {};
    auto* clocks = Find<QSpinBox>(d, "clocks");
    // With no preset the count starts at 3.
    EXPECT_EQ(clocks->value(), 3);
    d.SetPresetLine("RUNTEST IDLE 5000 TCK;");
    EXPECT_EQ(clocks->text(), QStringLiteral("5000"));
    // Counts the clocks an action gives as the growth of the board's rising TCK edges, so earlier
    // edges, such as those of the walk to this state, do not matter.
    const auto clocked = [&](const std::function<void()>& act) {
        const uint64_t before = board->Chain().RisingEdges();
        act();
        return board->Chain().RisingEdges() - before;
    };
    const int result = RunModal(d, [&] {
        EXPECT_EQ(clocked([&] { QTest::mouseClick(Find<QPushButton>(d, "clock"), Qt::LeftButton); }), 5000u);
        // The old count is selected first, so the typed digits replace 5000 and are not added to
        // it.
        clocks->selectAll();
        QTest::keyClicks(clocks, QStringLiteral("2500"));
        EXPECT_EQ(clocked([&] { QTest::mouseClick(Find<QPushButton>(d, "clock"), Qt::LeftButton); }), 2500u);
        // 2500 is above the arrows' range: the step down first comes back to 1000 and then takes
        // one off, giving 999. Two steps up then reach 1000 and stay there.
        QTest::keyClick(clocks, Qt::Key_Down);
        EXPECT_EQ(clocks->value(), 999) << "the arrows keep to 0 to 1000";
        QTest::keyClick(clocks, Qt::Key_Up);
        QTest::keyClick(clocks, Qt::Key_Up);
        EXPECT_EQ(clocks->value(), 1000);
        QTest::keyClick(Find<QPushButton>(d, "close"), Qt::Key_Space);
    });
    EXPECT_EQ(result, 1);
    // TMS stays low during the clocks, which keeps a TAP in Run-Test/Idle however many it gets.
    EXPECT_EQ(board->Chain().State(), sim::TapState::RunTestIdle);
}

// Enter in the Run-Test/Idle tool does nothing: no clock reaches the board
// and the tool stays open; only Clock gives them.
TEST_F(SrlOnBoard, EnterInTheRunTestToolGivesNoClocksAndKeepsItOpen)
{
    MoveTo(TapState::RunTestIdle);
    CRunTestIdleDlg d(host, [this] { return Driver(); }, true);
    d.wait = [](float) {};
    const uint64_t before = board->Chain().RisingEdges();
    const int result = RunModal(d, [&] {
        // Return and the keypad's Enter are tried with the focus in the count, in the width's
        // inner edit and on a push button, since a dialog may treat Enter differently in each.
        for (QWidget* w : std::initializer_list<QWidget*>{Find<QSpinBox>(d, "clocks"),
                                                           Find<QComboBox>(d, "width")->lineEdit(),
                                                           Find<QPushButton>(d, "strobe")}) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key_Return);
            QTest::keyClick(w, Qt::Key_Enter);
        }
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(board->Chain().RisingEdges(), before) << "Enter gave clocks";
        QTest::mouseClick(Find<QPushButton>(d, "clock"), Qt::LeftButton);
        // The starting count of 3 arrives once Clock is pressed, which shows the unchanged edge
        // count above came from Enter being ignored and not from a board that gets no clocks.
        EXPECT_EQ(board->Chain().RisingEdges(), before + 3);
        QTest::mouseClick(Find<QPushButton>(d, "close"), Qt::LeftButton);
    });
    EXPECT_EQ(result, 1);
}

TEST_F(SrlOnBoard, EndsStateReadsTheThreeIdcodesAndLogsTheShift)
{
    MoveTo(TapState::ShiftDR);
    // The state the shift ends in comes from the padding: with endsState chosen the TAP goes on to
    // Run-Test/Idle and does not stop in Exit1-DR.
    padding.drEnd = static_cast<int>(TapState::RunTestIdle);
    host.profile["TAP SRL Setting/WriteLogFile"] = "TRUE";
    auto d = Make(TapState::ShiftDR);
    const int result = RunModal(*d, [&] {
        EXPECT_EQ(Find<QLineEdit>(*d, "bits")->text(), QStringLiteral("1"));
        EXPECT_TRUE(Find<QRadioButton>(*d, "endsState")->isChecked());
        QLineEdit* bits = Find<QLineEdit>(*d, "bits");
        bits->setText(QStringLiteral("96"));
        // setText() does not emit editingFinished, as leaving the field would, and it is that
        // signal that makes the buffer follow the new count.
        emit bits->editingFinished();
        QTest::mouseClick(Find<QPushButton>(*d, "execute"), Qt::LeftButton);
    });
    // 3 is the result under endsState. Compare 2 for a shift that stopped in Exit1, and 1 when the
    // TAP was left in its shift state.
    EXPECT_EQ(result, 3);
    // 96 bits are three 32-bit IDCODEs, 24 hex digits: 1A5C0EFB, 2B6D1EFB and 3C7E2EFB. Reset has
    // selected the identification registers, so no instruction has to be loaded first.
    EXPECT_EQ(d->ReadBack(), "1A5C0EFB2B6D1EFB3C7E2EFB");
    EXPECT_EQ(d->EndState(), TapState::RunTestIdle);
    EXPECT_EQ(board->Chain().State(), sim::TapState::RunTestIdle);
    // Nobody filled the buffer, so the TDI value shows that it starts as all ones.
    EXPECT_EQ(log, "SDR 96\tTDI (FFFFFFFFFFFFFFFFFFFFFFFF) \r\nActual   TDO (1A5C0EFB2B6D1EFB3C7E2EFB) \r\n");
    // The choices of exit and display are stored even though the user changed neither.
    EXPECT_EQ(host.profile["TAP SRL Setting/Exit Options"], "END_STATES");
    EXPECT_EQ(host.profile["TAP SRL Setting/Display Options"], "HEX");
}

// Clock in Run-Test/Idle gives the board its pulses there and keeps the
// dialog open for more.
TEST_F(SrlOnBoard, ClockPulsesTheBoardInRunTestIdleAndTheDialogStays)
{
    MoveTo(TapState::RunTestIdle);
    const auto before = board->Chain().RisingEdges();
    CRunTestIdleDlg d(host, [this] { return Driver(); }, true);
    const int result = RunModal(d, [&] {
        Find<QSpinBox>(d, "clocks")->setValue(7);
        QTest::mouseClick(Find<QPushButton>(d, "clock"), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(Find<QPushButton>(d, "close"), Qt::LeftButton);
    });
    EXPECT_EQ(result, 1);
    // One rising edge for each clock asked, with no extra edge for entering or leaving the state.
    EXPECT_EQ(board->Chain().RisingEdges() - before, 7u);
    EXPECT_EQ(board->Chain().State(), sim::TapState::RunTestIdle);
}

// A statement's count above the arrows' 1000 is given whole: here the
// operation a Mini Step of WAIT IDLE, 5000 CYCLES; hands over.
TEST_F(SrlOnBoard, ALongRunTestGivesAllItsClocks)
{
    MoveTo(TapState::RunTestIdle);
    const auto before = board->Chain().RisingEdges();
    CRunTestIdleDlg d(host, [this] { return Driver(); }, true);
    // Tabs separate the words as well as spaces do, and the line end after the semicolon is
    // ignored.
    d.SetPresetLine("RUNTEST\tIDLE\t5000\tTCK;\r\n");
    QSpinBox* clocks = Find<QSpinBox>(d, "clocks");
    EXPECT_EQ(clocks->value(), 5000);
    RunModal(d, [&] {
        QTest::mouseClick(Find<QPushButton>(d, "clock"), Qt::LeftButton);
        EXPECT_EQ(board->Chain().RisingEdges() - before, 5000u);
        // Typed counts are taken as they stand; the arrows stop at 1000.
        clocks->setValue(1000);
        QTest::keyClick(clocks, Qt::Key_Up);
        EXPECT_EQ(clocks->value(), 1000);
        clocks->selectAll();
        QTest::keyClicks(clocks, QStringLiteral("2500"));
        // The typed count is only looked at here, not clocked, so the total checked on the board
        // stays at 5000.
        EXPECT_EQ(clocks->value(), 2500);
        d.reject();
    });
    EXPECT_EQ(board->Chain().State(), sim::TapState::RunTestIdle);
}

// With Continue on Error on and no choice stored, the shift is logged; the
// box cleared says so in the profile, and a count of 0 shifts nothing.
TEST_F(SrlOnBoard, ContinueOnErrorTicksTheLogAndACountOfNoBitsShiftsNothing)
{
    MoveTo(TapState::ShiftDR);
    CSrlFunctionsDlg::Setup s;
    s.host = &host;
    s.driver = [this] { return Driver(); };
    s.logText = [this](const std::string& t) { log += t; };
    s.continueOnError = true;
    CSrlFunctionsDlg d(TapState::ShiftDR, s);
    const int result = RunModal(d, [&] {
        QCheckBox* writeLog = Find<QCheckBox>(d, "writeLog");
        // The profile holds no choice yet, so the tick comes from Continue on Error alone.
        EXPECT_TRUE(writeLog->isChecked());
        QTest::mouseClick(writeLog, Qt::LeftButton);
        EXPECT_EQ(host.profile["TAP SRL Setting/WriteLogFile"], "FALSE");
        // The second click turns the log on again, so the empty log at the end is due to the count
        // of 0 and not to the box.
        QTest::mouseClick(writeLog, Qt::LeftButton);
        Find<QLineEdit>(d, "bits")->setText(QStringLiteral("0"));
        QTest::mouseClick(Find<QPushButton>(d, "execute"), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible()) << "nothing shifted, nothing ended";
        d.reject();
    });
    // The result follows the exit option, here endsState, and is 3 although nothing was shifted.
    // The TAP is still in Shift-DR, as the last check shows.
    EXPECT_EQ(result, 3);
    EXPECT_EQ(host.profile["TAP SRL Setting/WriteLogFile"], "TRUE");
    EXPECT_EQ(d.ReadBack(), "");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(board->Chain().State(), sim::TapState::ShiftDR);
}

// The bits go out on a thread of their own while the window waits with the
// wait cursor, disabled; a refusal is still said once.
TEST_F(SrlOnBoard, AShiftRunsOffTheWindowsThreadUnderTheWaitCursor)
{
    MoveTo(TapState::ShiftDR);
    const std::thread::id gui = std::this_thread::get_id();
    bool offGui = false, waiting = false, disabled = false;
    // Declared before the set-up because the driver's callback refers to it. The callback already
    // runs while the dialog is being constructed, when this pointer is still null; only calls from
    // the shifting thread use it, and those come after the assignment.
    std::unique_ptr<CSrlFunctionsDlg> d;
    CSrlFunctionsDlg::Setup s;
    s.host = &host;
    s.driver = [&] {
        return std::make_unique<CTapBitDriver>(&cable, [&] {
            // Asked for the counts as the driver is made, for the bits as it shifts.
            if (std::this_thread::get_id() != gui) {
                offGui = true;
                const QCursor* c = QApplication::overrideCursor();
                waiting = c && c->shape() == Qt::WaitCursor;
                disabled = !d->isEnabled();
            }
            return padding;
        }, [this](const std::string& t) { host.boxes.push_back(t); });
    };
    d = std::make_unique<CSrlFunctionsDlg>(TapState::ShiftDR, s);
    RunModal(*d, [&] {
        QTest::mouseClick(Find<QRadioButton>(*d, "noExit"), Qt::LeftButton);
        QLineEdit* bits = Find<QLineEdit>(*d, "bits");
        // A long shift of 16384 bits. It is announced with editingFinished, so the buffer grows to
        // hold it.
        bits->setText(QStringLiteral("16384"));
        emit bits->editingFinished();
        QTest::mouseClick(Find<QPushButton>(*d, "execute"), Qt::LeftButton);
        // The window and the cursor must be back to normal as soon as the click returns, or the
        // user could not go on working in the dialog.
        EXPECT_TRUE(d->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Without editingFinished the buffer stays at 16384 bits, one short of the new count.
        bits->setText(QStringLiteral("16385")); // more bits than the buffer holds
        QTest::mouseClick(Find<QPushButton>(*d, "execute"), Qt::LeftButton);
        d->reject();
    });
    EXPECT_TRUE(offGui);
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(disabled);
    // The refused shift leaves nothing read back, although the one before it succeeded.
    EXPECT_EQ(d->ReadBack(), "");
    // Exactly one message: the refusal is not repeated between the shifting thread and the dialog.
    EXPECT_EQ(host.boxes, std::vector<std::string>{CTapBitDriver::kTooShort});
}

// "Write to Log File" starts ticked by its setting "TRUE" or by the run's
// "Continue on Error"; a click stores the tick.
TEST_F(SrlOnBoard, TheLogBoxFollowsItsSettingOrContinueOnError)
{
    // The box starts ticked when the setting is TRUE or Continue on Error is on. So a stored FALSE
    // is overruled by the run's option, and an empty setting counts as no tick.
    const struct {
        const char* setting;
        bool continueOnError, ticked;
    } cases[] = {{"TRUE", false, true}, {"FALSE", false, false}, {"", false, false},
                 {"FALSE", true, true},  {"", true, true}};
    for (const auto& c : cases) {
        host.profile["TAP SRL Setting/WriteLogFile"] = c.setting;
        auto d = Make(TapState::ShiftDR, c.continueOnError);
        RunModal(*d, [&] {
            auto* box = Find<QCheckBox>(*d, "writeLog");
            EXPECT_EQ(box->isChecked(), c.ticked) << c.setting << " " << c.continueOnError;
            // The click goes near the left edge, where the indicator stands in a left-to-right
            // layout, and not to the middle of the widget, which may lie beyond its text.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            // The click turns the starting tick over: a box that began ticked now stores FALSE,
            // even if the setting already said so.
            EXPECT_EQ(host.profile["TAP SRL Setting/WriteLogFile"], c.ticked ? "FALSE" : "TRUE") << c.setting;
            d->reject();
        });
    }
}

// "Exits state" tells Exit1 only after a shift that went there: closed
// before one, or after a refused one, the TAP is still in Shift-DR.
TEST_F(SrlOnBoard, ExitsStateSaysExitOneOnlyAfterAShiftLeftTheRegister)
{
    MoveTo(TapState::ShiftDR);
    host.profile["TAP SRL Setting/Exit Options"] = "EXITED";
    // The order matters, since the board is moved to Shift-DR only once. The first two cases leave
    // it there for the next one; the shift that ends in Exit1-DR has to be last.
    const struct {
        const char* name;
        const char* count; // typed and executed; "" for none
        int result;
        sim::TapState board;
    } cases[] = {
        {"closed at once", "", 1, sim::TapState::ShiftDR},
        {"a refused shift", "200", 1, sim::TapState::ShiftDR},
        {"a shift", "8", 2, sim::TapState::Exit1DR},
    };
    for (const auto& c : cases) {
        auto d = Make(TapState::ShiftDR);
        d->SetPresetLine("SDR 8 TDI (A5);");
        const int result = RunModal(*d, [&] {
            if (*c.count) {
                // The preset gave the buffer 8 bits, and no editingFinished follows this text. A
                // count of 200 therefore asks for more than the buffer holds and is refused, while
                // 8 fits.
                Find<QLineEdit>(*d, "bits")->setText(QString::fromLatin1(c.count));
                QTest::mouseClick(Find<QPushButton>(*d, "execute"), Qt::LeftButton);
            }
            // The shift that succeeds closes the dialog itself. In the other cases it is still
            // open and has to be closed here, or exec() would not return.
            if (d->isVisible())
                d->reject();
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(board->Chain().State(), c.board) << c.name;
    }
    EXPECT_EQ(host.boxes.size(), 1u) << "the refusal was said";
}

TEST_F(SrlOnBoard, ThePresetOfItsRegisterAndNoExitShiftsUntilClosed)
{
    MoveTo(TapState::ShiftIR);
    host.profile["TAP SRL Setting/Exit Options"] = "NOEXIT";
    host.profile["TAP SRL Setting/Display Options"] = "BINARY";
    auto d = Make(TapState::ShiftIR);
    d->SetPresetLine("SIR 22 TDI (3FFFFF) TDO (1D) MASK (FF);");
    const int result = RunModal(*d, [&] {
        EXPECT_EQ(Find<QLineEdit>(*d, "bits")->text(), QStringLiteral("22"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Instruction Register Shift Operations"));
        EXPECT_EQ(Find<QLabel>(*d, "bufferCaption")->text(), QStringLiteral("Buffer"));
        EXPECT_TRUE(Find<QRadioButton>(*d, "binary")->isChecked());
        // 3FFFFF is 2 + 5 * 4 = 22 one bits, shown here as binary digits.
        EXPECT_EQ(d->GetBitText(), std::string(22, '1'));
        QTest::mouseClick(Find<QPushButton>(*d, "execute"), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        // IEEE 1149.1: every instruction register captures ...01 first.
        EXPECT_EQ(d->ReadBack().substr(20), "01");
        QTest::mouseClick(Find<QPushButton>(*d, "execute"), Qt::LeftButton);
        // The second shift pushes out the ones that the first one left in the instruction
        // registers.
        EXPECT_EQ(d->ReadBack(), std::string(22, '1'));
        d->reject();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d->ExpectedTdo(), "TDO(1D)");
    EXPECT_EQ(d->ExpectedMask(), "MASK(FF)");
    EXPECT_EQ(board->Chain().State(), sim::TapState::ShiftIR);
    EXPECT_TRUE(log.empty());
    auto other = Make(TapState::ShiftDR);
    // A preset for the other register is not taken: the data register tool keeps its starting
    // count of 1.
    other->SetPresetLine("SIR 8 TDI (16);");
    EXPECT_EQ(Find<QLineEdit>(*other, "bits")->text(), QStringLiteral("1"));
    // A long scan's preset outlives a visit to its count, left as it was.
    auto longer = Make(TapState::ShiftDR);
    // 12000 bits are 3000 hex digits. Leaving the count field unchanged must not refill or shorten
    // them.
    longer->SetPresetLine("SDR 12000 TDI (" + std::string(3000, 'A') + ");");
    QLineEdit* bits = Find<QLineEdit>(*longer, "bits");
    emit bits->editingFinished();
    EXPECT_EQ(bits->text(), QStringLiteral("12000"));
    EXPECT_EQ(longer->GetBitText(), std::string(3000, 'A'));
}

TEST_F(SrlOnBoard, TheWindowScrollsAndTypingWritesTheBuffer)
{
    auto d = Make(TapState::ShiftDR);
    const int result = RunModal(*d, [&] {
        QTest::mouseClick(Find<QRadioButton>(*d, "binary"), Qt::LeftButton);
        QLineEdit* bits = Find<QLineEdit>(*d, "bits");
        bits->setText(QStringLiteral("40"));
        emit bits->editingFinished();
        auto* window = Find<QLineEdit>(*d, "bitWindow");
        // The window shows 32 places around a centre mark. At the start the left 16 are blank and
        // the right 16 hold the first digits, numbered from bit 39 down to 39 - 15 = 24.
        EXPECT_EQ(window->text(), QString(16, QLatin1Char(' ')) + QString(16, QLatin1Char('1')));
        EXPECT_EQ(Find<QLabel>(*d, "rhb")->text(), QStringLiteral("39"));
        EXPECT_EQ(Find<QLabel>(*d, "lsb")->text(), QStringLiteral("24"));
        // A typed digit overwrites the one right of the mark and moves on by one. The three zeros
        // are written and the 2 is skipped without moving, so the fourth digit is still 1 and the
        // mark stands at 39 - 3 = 36.
        QTest::keyClicks(window, QStringLiteral("0020"));
        EXPECT_EQ(d->GetBitText().substr(0, 4), "0001"); // 2 is no bit
        EXPECT_EQ(Find<QLabel>(*d, "rhb")->text(), QStringLiteral("36")); // at position 3
        // Text dropped from another program or composed by an input method
        // is no key: the window keeps showing the buffer.
        const QString shown = window->text();
        QMimeData dropped;
        dropped.setText(QStringLiteral("0000"));
        QDropEvent drop(QPointF(window->width() / 2.0, window->height() / 2.0), Qt::CopyAction, &dropped,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("0"));
        QApplication::sendEvent(window, &composed);
        EXPECT_EQ(window->text(), shown);
        EXPECT_EQ(d->GetBitText().substr(0, 4), "0001");
        Find<QLineEdit>(*d, "bits")->setText(QStringLiteral("0"));
        QTest::mouseClick(Find<QPushButton>(*d, "execute"), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible()); // nothing happens for no bits
        // The window takes the digits, not Esc: that still closes the dialog.
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        // Reached open only if Esc failed to close the dialog; it keeps such a failure from
        // hanging the run.
        if (d->isVisible())
            d->reject();
    });
    EXPECT_EQ(result, 3);
}

// "Clear Status Window" on the output box empties it for good: the next TCK
// edge's pin line is all it shows, not the statement and lines before.
TEST(ManualTapDialog, AClearedOutputBoxStartsAgainWithTheNextPinLine)
{
    cablelink::ScopedEngine engine;
    widgets::RecordingHost host;
    stepper::ManualTapSetup setup;
    setup.host = &host;
    stepper::CManualTAPDlg d(setup);
    d.Open("SDR 8 TDI (01);", "SDR 8 TDI (01);", TapState::TestLogicReset, true);
    d.show();
    (void)QTest::qWaitForWindowExposed(&d);
    QTest::mouseClick(Find<QPushButton>(d, "tms"), Qt::LeftButton); // TMS high: a rising edge stays in reset
    QTest::mouseClick(Find<QPushButton>(d, "tck"), Qt::LeftButton);
    // rfind with position 0 can match only at the very start, so this asks whether the log begins
    // with the statement.
    ASSERT_EQ(d.LogBox().rfind("SDR 8 TDI (01);\r\n", 0), 0u) << d.LogBox();

    auto* box = Find<QPlainTextEdit>(d, "log");
    testsupport::ChooseClearStatusWindow(*box);
    ASSERT_TRUE(box->toPlainText().isEmpty());

    QTest::mouseClick(Find<QPushButton>(d, "tck"), Qt::LeftButton); // the falling edge
    // A line end of 2 characters, five pin levels and one for TDO make 8. Each pin line brings its
    // line end in front, so a cleared box starts with one.
    EXPECT_EQ(d.LogBox().size(), 8u) << d.LogBox();
    EXPECT_EQ(d.LogBox().rfind("\r\n", 0), 0u);
    EXPECT_FALSE(box->toPlainText().contains(QStringLiteral("SDR"))) << box->toPlainText().toStdString();
    EXPECT_EQ(d.State(), TapState::TestLogicReset);
}

// The bits TDO gave stand right over the bits that went to TDI, place for
// place, and scroll with them.
TEST_F(SrlOnBoard, TheReadValueStandsOverTheBitsThatWentOut)
{
    MoveTo(TapState::ShiftDR);
    host.profile["TAP SRL Setting/Exit Options"] = "NOEXIT";
    auto d = Make(TapState::ShiftDR);
    RunModal(*d, [&] {
        QLineEdit* bits = Find<QLineEdit>(*d, "bits");
        bits->setText(QStringLiteral("96"));
        emit bits->editingFinished();
        QTest::mouseClick(Find<QPushButton>(*d, "execute"), Qt::LeftButton);
        auto* read = Find<QLineEdit>(*d, "readBack");
        auto* window = Find<QLineEdit>(*d, "bitWindow");
        // 96 bits are 24 hex digits, of which the first 16 fit right of the mark. Both rows use
        // the same blanks, so a read digit stands above the sent digit of the same place.
        EXPECT_EQ(read->text(), QString(16, QLatin1Char(' ')) + QStringLiteral("1A5C0EFB2B6D1EFB"));
        EXPECT_EQ(window->text(), QString(16, QLatin1Char(' ')) + QString(16, QLatin1Char('F')));
        EXPECT_EQ(read->x(), window->x());
        EXPECT_EQ(read->width(), window->width());
        EXPECT_LE(read->geometry().bottom(), window->geometry().top()) << "the read value is the row above";
        EXPECT_TRUE(read->isReadOnly());
        // One page is 16 digits: the first 16 move left of the mark, the other 8 stand right of
        // it, and 8 blanks fill the 32 places.
        Find<QScrollBar>(*d, "bitScroll")->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(read->text(), QStringLiteral("1A5C0EFB2B6D1EFB3C7E2EFB") + QString(8, QLatin1Char(' ')));
        EXPECT_EQ(window->text(), QString(24, QLatin1Char('F')) + QString(8, QLatin1Char(' ')));
        QStringList labels;
        for (const QLabel* l : d->findChildren<QLabel*>())
            labels << l->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("TDO ->")) && labels.contains(QStringLiteral("-> TDI")) &&
                    labels.contains(QStringLiteral("Buffer")))
            << labels.join(QLatin1Char(',')).toStdString();
        d->reject();
    });
}

// Each pin button shows its level as "1" or "0", TDO as "H" or "L".
TEST(ManualTapDialog, PinButtonsShowTheLevelsTheyDrive)
{
    cablelink::ScopedEngine engine;
    widgets::RecordingHost host;
    stepper::ManualTapSetup setup;
    setup.host = &host;
    stepper::CManualTAPDlg d(setup);
    d.Open("STATE RESET;", "STATE RESET;", TapState::TestLogicReset, true);
    // The level is read from the button's accessible description, so the test does not depend on
    // how the button is painted.
    const auto level = [&](const char* pin) { return Find<QPushButton>(d, pin)->accessibleDescription().toStdString(); };
    EXPECT_EQ(level("tms"), "0");
    QTest::mouseClick(Find<QPushButton>(d, "tms"), Qt::LeftButton);
    EXPECT_EQ(level("tms"), "1");
    EXPECT_EQ(level("tck"), "0");
    QTest::mouseClick(Find<QPushButton>(d, "tck"), Qt::LeftButton);
    EXPECT_EQ(level("tck"), "1");
    // The last line ends in five pin levels and then TDO, with no line end after it. Six from the
    // end is thus TRST: 0, 0, TMS 1, TDI 0 and TCK 1.
    EXPECT_EQ(d.LogBox().substr(d.LogBox().size() - 6, 5), "00101") << "TRST QOREN TMS TDI TCK as the buttons show";
    const std::string tdo = level("tdo");
    EXPECT_TRUE(tdo == "H" || tdo == "L") << tdo;
    EXPECT_EQ(d.LogBox().back(), tdo[0]);
}

// The bar pages by half the window, and its far end puts the centre mark
// just after the last digit; no key moves the window past it.
TEST_F(SrlOnBoard, TheBarPagesByHalfAWindowAndEndsAtTheLastDigit)
{
    auto d = Make(TapState::ShiftDR);
    RunModal(*d, [&] {
        QTest::mouseClick(Find<QRadioButton>(*d, "binary"), Qt::LeftButton);
        QLineEdit* bits = Find<QLineEdit>(*d, "bits");
        bits->setText(QStringLiteral("40"));
        emit bits->editingFinished();
        auto* bar = Find<QScrollBar>(*d, "bitScroll");
        auto* window = Find<QLineEdit>(*d, "bitWindow");
        // The range runs to the number of digits, one past the last digit's index, so that all 40
        // can stand left of the mark.
        EXPECT_EQ(bar->maximum(), 40);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(bar->value(), 16);
        EXPECT_EQ(Find<QLabel>(*d, "rhb")->text(), QStringLiteral("23"));
        // Two more pages would reach 16 + 16 + 16 = 48; the bar stops at 40.
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(bar->value(), 40);
        EXPECT_EQ(window->text(), QString(16, QLatin1Char('1')) + QString(16, QLatin1Char(' ')));
        EXPECT_EQ(Find<QLabel>(*d, "lhb")->text(), QStringLiteral("0"));
        EXPECT_EQ(Find<QLabel>(*d, "rhb")->text(), QString());
        // At the end no digit stands right of the mark, so there is nothing for a typed 0 to
        // overwrite and nothing is added to the buffer.
        QTest::keyClick(window, Qt::Key_Right);
        QTest::keyClick(window, Qt::Key_0);
        EXPECT_EQ(bar->value(), 40);
        EXPECT_EQ(d->GetBitText(), std::string(40, '1'));
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        EXPECT_EQ(bar->value(), 24);
        d->reject();
    });
}

// The bar pages by half a window, and neither it nor the arrow keys go
// past the buffer's end, where the window holds its last 16 bits.
TEST_F(SrlOnBoard, TheBarPagesByHalfAWindowAndStopsAtTheBuffersEnd)
{
    auto d = Make(TapState::ShiftDR);
    RunModal(*d, [&] {
        QTest::mouseClick(Find<QRadioButton>(*d, "binary"), Qt::LeftButton);
        QLineEdit* bits = Find<QLineEdit>(*d, "bits");
        bits->setText(QStringLiteral("40"));
        emit bits->editingFinished();
        auto* bar = Find<QScrollBar>(*d, "bitScroll");
        // Joins the bit numbers at the window's edges and on both sides of the mark, from left to
        // right. A place without a digit gives an empty part.
        const auto labels = [&] {
            return (Find<QLabel>(*d, "msb")->text() + '|' + Find<QLabel>(*d, "lhb")->text() + '|' +
                   Find<QLabel>(*d, "rhb")->text() + '|' + Find<QLabel>(*d, "lsb")->text())
                .toStdString();
        };
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(bar->value(), 16);
        // At position 16 the mark lies between bits 24 and 23; the edges are 15 further out, 24 +
        // 15 = 39 and 23 - 15 = 8.
        EXPECT_EQ(labels(), "39|24|23|8");
        auto* window = Find<QLineEdit>(*d, "bitWindow");
        // Only 24 steps are left from 16 to 40, so most of the 60 presses meet the end and must
        // change nothing.
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(window, Qt::Key_Right);
        EXPECT_EQ(bar->value(), 40);
        EXPECT_EQ(labels(), "15|0||");
        EXPECT_EQ(window->text(), QString(16, QLatin1Char('1')) + QString(16, QLatin1Char(' ')));
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        EXPECT_EQ(bar->value(), 40);
        EXPECT_EQ(labels(), "15|0||");
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        EXPECT_EQ(bar->value(), 24);
        d->reject();
    });
}

// The fill tools as the user meets them: the pattern edit is cleaned of what
// the display form cannot hold and shown cleaned, Hex and Binary convert the
// buffer and the pattern, the fills write their form's digit, and Home on
// the bar (its far left) says "FAR" and goes to the start.
TEST_F(SrlOnBoard, ThePatternIsCleanedAndTheFormsConvertBufferAndPattern)
{
    auto d = Make(TapState::ShiftDR);
    RunModal(*d, [&] {
        QTest::mouseClick(Find<QRadioButton>(*d, "binary"), Qt::LeftButton);
        QLineEdit* bits = Find<QLineEdit>(*d, "bits");
        bits->setText(QStringLiteral("10"));
        emit bits->editingFinished();
        QLineEdit* pattern = Find<QLineEdit>(*d, "pattern");
        // The x, the blank and the 2 are no binary digits and drop out, leaving 101. Repeated over
        // 10 bits it is cut off in the fourth round: 101 101 101 1.
        pattern->setText(QStringLiteral("1x0 12"));
        QTest::mouseClick(Find<QPushButton>(*d, "patternFill"), Qt::LeftButton);
        EXPECT_EQ(pattern->text(), QStringLiteral("101"));
        EXPECT_EQ(d->GetBitText(), "1011011011");

        pattern->setText(QStringLiteral("01 01z"));
        QTest::mouseClick(Find<QRadioButton>(*d, "hex"), Qt::LeftButton);
        // Grouped from the right, 10 1101 1011 gives 2DB, so 10 bits take 3 hex digits. The
        // pattern is cleaned to 0101 before it is converted, which gives 5.
        EXPECT_EQ(d->GetBitText(), "2DB");
        EXPECT_EQ(pattern->text(), QStringLiteral("5"));
        auto* window = Find<QLineEdit>(*d, "bitWindow");
        EXPECT_EQ(window->text(), QString(16, QLatin1Char(' ')) + QStringLiteral("2DB") + QString(13, QLatin1Char(' ')));
        // The small letter is stored as a capital, and the position moves on to 1.
        QTest::keyClicks(window, QStringLiteral("a"));
        EXPECT_EQ(d->GetBitText(), "ADB") << "a hex digit is written in hex";
        auto* bar = Find<QScrollBar>(*d, "bitScroll");
        QTest::mouseClick(Find<QRadioButton>(*d, "hex"), Qt::LeftButton);
        EXPECT_EQ(bar->value(), 1) << "Hex again keeps the place";
        EXPECT_EQ(d->GetBitText(), "ADB");

        QTest::mouseClick(Find<QPushButton>(*d, "fillOnes"), Qt::LeftButton);
        EXPECT_EQ(d->GetBitText(), "FFF");
        QTest::mouseClick(Find<QRadioButton>(*d, "binary"), Qt::LeftButton);
        // Three F digits would be 12 ones; going back to binary cuts them to the 10 bits asked
        // for.
        EXPECT_EQ(d->GetBitText(), "1111111111") << "back to the bit count";
        QTest::mouseClick(Find<QPushButton>(*d, "fillZeros"), Qt::LeftButton);
        EXPECT_EQ(d->GetBitText(), "0000000000");

        bar->setSliderPosition(7); // the thumb dragged: the window follows
        // Position 7 of 10 digits puts bit 9 - 7 = 2 right of the mark. The next page would reach
        // 23 and stops at 10.
        EXPECT_EQ(Find<QLabel>(*d, "rhb")->text(), QStringLiteral("2"));
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        ASSERT_EQ(bar->value(), 10);
        QString said;
        // Set before the key is sent, because the message box runs its own event loop inside that
        // call. The timer fires in that loop, notes the text and closes the box; otherwise the key
        // press would not return.
        QTimer::singleShot(0, d.get(), [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                said = box->text();
                box->accept();
            }
        });
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Home);
        EXPECT_EQ(said, QStringLiteral("FAR"));
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(Find<QLabel>(*d, "rhb")->text(), QStringLiteral("9"));
        d->reject();
    });
}

} // namespace
