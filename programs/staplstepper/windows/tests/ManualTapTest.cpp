// The Manual TAP Operations window of a Mini Step on the simulated board:
// the run's worker hands its IRSCAN to the window on the GUI thread, the
// user walks the TAP to Shift-DR and reads the three IDCODEs with the
// register shift tool, and the run goes on from where the TAP was left.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "programs/staplstepper/debugger/StaplDebugger.h"
#include "programs/staplstepper/windows/ManualTapDialog.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "staplrunner/CableBackend.h"
#include "staplrunner/Output.h"
#include "stepper/TextConversion.h"
#include "stepper/windows/SrlFunctionsDialog.h"
#include "stepper/TapDiagram.h"
#include "stepper/windows/TapDiagramView.h"
#include "widgets/models/RecordingHost.h"

namespace {

using staplstepper::CManualTAPDlg;
using stapl::TapState;

template <class T>
T* Find(QWidget* w, const char* name)
{
    T* c = w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// A user's steps, each done once the named window is the one on top.
class Script : public QObject {
public:
    void Add(const char* window, std::function<void(QWidget*)> step) { m_steps.push_back({window, std::move(step)}); }
    void Start()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* top = QApplication::activeModalWidget();
            if (m_next >= m_steps.size() || !top || top->objectName() != QString::fromLatin1(m_steps[m_next].first))
                return;
            // Out of the timer's own call, so that it goes on firing while
            // the step runs a window of its own.
            QTimer::singleShot(0, top, [top, step = m_steps[m_next++].second] { step(top); });
        });
        m_timer.start();
    }
    size_t Done() const { return m_next; }

private:
    std::vector<std::pair<const char*, std::function<void(QWidget*)>>> m_steps;
    size_t m_next = 0;
    QTimer m_timer;
};

struct Ui : staplstepper::DebuggerUi {
    bool AskYesNo(const std::string&) override { return false; }
    bool Save() override { return true; }
};

class MiniStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        fnSetCable(const_cast<char*>("SIM"));
        doc.SetText("ACTION A = P;\nPROCEDURE P;\nBOOLEAN ID[96];\n"
                    "IRSCAN 22, $3FFFFF;\n"                 // line 3: handed to the window
                    "DRSCAN 96, $000000000000000000000000, CAPTURE ID[95..0];\n"
                    "EXIT 0;\nENDPROC;\n");
        dbg.SetAction("A");
    }
    void TearDown() override { sim::SetCurrentBoard(nullptr); }
    // The board's TAP walked from Test-Logic-Reset, as the window finds it.
    void WalkFromReset(TapState to)
    {
        stepper::CTapDiagram().ClockPath(TapState::TestLogicReset, to, [&](bool tms) {
            cable.qor_setpin(4, tms);
            cable.sclock();
        });
        fnSetBufferAcess();
    }

    staplstepper::ManualTapSetup TapSetup()
    {
        staplstepper::ManualTapSetup s;
        s.host = &host;
        s.cable = [this] { return &cable; };
        s.padding = [this] { return staplstepper::ManualPadding(dbg.Run()); };
        s.logText = [this](const std::string& t) { log += t; };
        return s;
    }

    cablelink::ScopedEngine engine;
    std::shared_ptr<sim::SimBoard> board;
    CInterface cable;
    staplstepper::StaplDocument doc;
    stapl::CableBackend backend;
    stapl::RecordingOutput out;
    Ui ui;
    staplstepper::StaplDebugger dbg{doc, backend, out, ui};
    widgets::RecordingHost host;
    std::string log;
};

TEST_F(MiniStep, AnIrscanByHandReadsTheIdcodesAndTheRunGoesOnFromThere)
{
    QWidget gui;
    staplstepper::QtManualTap hand(gui, [this] { return TapSetup(); }, nullptr);
    // The run's own statements up to the IRSCAN.
    while (dbg.CurrentLine() != 3)
        ASSERT_EQ(dbg.MiniStep(hand), stapl::kStepDone);

    host.profile["TAP SRL Setting/WriteLogFile"] = "TRUE";
    std::string status, logBox;
    TapState after = TapState::TestLogicReset;
    Script script;
    script.Add("ManualTapDialog", [&](QWidget* w) {
        status = Find<QLabel>(w, "status")->text().toStdString();
        logBox = Find<QPlainTextEdit>(w, "log")->toPlainText().toStdString();
        QTest::mouseClick(Find<QRadioButton>(w, "state203"), Qt::LeftButton);
    });
    script.Add("SrlFunctionsDialog", [&](QWidget* w) {
        EXPECT_TRUE(Find<QRadioButton>(w, "endsState")->isChecked());
        Find<QLineEdit>(w, "bits")->setText(QStringLiteral("96"));
        emit Find<QLineEdit>(w, "bits")->editingFinished();
        QTest::mouseClick(Find<QPushButton>(w, "execute"), Qt::LeftButton);
    });
    script.Add("ManualTapDialog", [&](QWidget* w) {
        after = static_cast<CManualTAPDlg*>(w)->State();
        QTest::mouseClick(Find<QPushButton>(w, "done"), Qt::LeftButton);
    });
    script.Start();
    std::atomic<int> rc{-1};
    std::thread worker([&] { rc = dbg.MiniStep(hand); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return rc != -1; }, 20000));
    worker.join();

    EXPECT_EQ(script.Done(), 3u);
    EXPECT_EQ(rc, stapl::kStepDone);
    EXPECT_EQ(status, "Ready. (assumes device was left in Test-Logic-Reset)");
    EXPECT_EQ(logBox, "IRSCAN 22, $3FFFFF;");
    EXPECT_EQ(log, "SDR 96\tTDI (FFFFFFFFFFFFFFFFFFFFFFFF) \r\nActual   TDO (1A5C0EFB2B6D1EFB3C7E2EFB) \r\n");
    // The shift ended in the run's DR end state, and the run stands there.
    EXPECT_EQ(after, TapState::RunTestIdle);
    EXPECT_EQ(dbg.Run()->CurrentState(), TapState::RunTestIdle);
    EXPECT_EQ(board->Chain().State(), sim::TapState::RunTestIdle);
    // The run's own DRSCAN reads the IDCODEs again from there.
    ASSERT_EQ(dbg.Step(), stapl::kStepDone) << out.messages;
    EXPECT_EQ(stepper::BitsToHex(dbg.Run()->BooleanArray("ID")), "1A5C0EFB2B6D1EFB3C7E2EFB");
}

// An IRSCAN whose value has fewer digits than its length: the shift tool
// is offered all 8 bits ("01", not a 4-bit "1"), and Execute shifts them,
// so the run's DRSCAN reads the IDCODE the instruction selected where the
// BYPASS loaded before would read zeros.
TEST_F(MiniStep, AnIrscansProposalHasTheScansWidthAndExecuteShiftsIt)
{
    std::string error;
    board = sim::SimBoard::Load(TARKON_SOURCE_DIR "/sim/boards/svf_ir8.json", error);
    ASSERT_TRUE(board) << error;
    sim::SetCurrentBoard(board);
    fnSetCable(const_cast<char*>("SIM")); // the cable on this board
    doc.SetText("ACTION A = P;\nPROCEDURE P;\nBOOLEAN ID[32];\n"
                "IRSCAN 8, $FF;\n"
                "IRSCAN 8, $01;\n" // line 4: handed to the window
                "DRSCAN 32, $00000000, CAPTURE ID[31..0];\nEXIT 0;\nENDPROC;\n");
    QWidget gui;
    staplstepper::QtManualTap hand(gui, [this] { return TapSetup(); }, nullptr);
    while (dbg.CurrentLine() != 4)
        ASSERT_EQ(dbg.Step(), stapl::kStepDone) << out.messages;

    host.profile["TAP SRL Setting/WriteLogFile"] = "TRUE";
    std::string bits, buffer;
    Script script;
    script.Add("ManualTapDialog", [&](QWidget* w) {
        const int shiftIr = stepper::TapControlId(TapState::ShiftIR, 197);
        QTest::mouseClick(Find<QRadioButton>(w, ("state" + std::to_string(shiftIr)).c_str()), Qt::LeftButton);
    });
    script.Add("SrlFunctionsDialog", [&](QWidget* w) {
        bits = Find<QLineEdit>(w, "bits")->text().toStdString();
        buffer = static_cast<stepper::CSrlFunctionsDlg*>(w)->GetBitText();
        QTest::mouseClick(Find<QPushButton>(w, "execute"), Qt::LeftButton);
    });
    script.Add("ManualTapDialog", [&](QWidget* w) { QTest::mouseClick(Find<QPushButton>(w, "done"), Qt::LeftButton); });
    script.Start();
    std::atomic<int> rc{-1};
    std::thread worker([&] { rc = dbg.MiniStep(hand); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return rc != -1; }, 20000));
    worker.join();

    EXPECT_EQ(script.Done(), 3u);
    EXPECT_EQ(rc, stapl::kStepDone);
    EXPECT_EQ(bits, "8");
    EXPECT_EQ(buffer, "01");
    EXPECT_EQ(log.rfind("SIR 8\tTDI (01) \r\nActual   TDO (", 0), 0u) << log;
    ASSERT_EQ(dbg.Step(), stapl::kStepDone) << out.messages;
    EXPECT_EQ(stepper::BitsToHex(dbg.Run()->BooleanArray("ID")), "F6D4F093");
}

TEST_F(MiniStep, TheWindowFollowsTckAndItsPinsOnTheBoard)
{
    host.profile["TAP Setting/Disabled Options"] = "TRUE";
    CManualTAPDlg dialog(TapSetup());
    EXPECT_TRUE(Find<QCheckBox>(&dialog, "disableTools")->isChecked()) << "as the settings keep it";
    EXPECT_FALSE(Find<QCheckBox>(&dialog, "toggleTck")->isChecked());
    dialog.Open("STATE IDLE;", "IDLE ", TapState::SelectDRScan, true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.Status(), "Ready. (assumes device was left in Select DR-Scan)");
    EXPECT_EQ(dialog.State(), TapState::SelectDRScan);
    // Clocking the board to Select DR-Scan first, as the run would have.
    WalkFromReset(TapState::SelectDRScan);
    // TMS stands high after that walk: a pulse on TCK goes to Select IR-Scan,
    // on the board and in the window.
    Find<QCheckBox>(&dialog, "toggleTck")->setChecked(true);
    const size_t before = dialog.LogBox().size();
    QTest::mouseClick(Find<QPushButton>(&dialog, "tck"), Qt::LeftButton);
    EXPECT_EQ(dialog.State(), TapState::SelectIRScan);
    EXPECT_EQ(board->Chain().State(), sim::TapState::SelectIRScan);
    EXPECT_EQ(dialog.LogBox().size() - before, 2 * 8u) << "two pin lines for a pulse from low";
    EXPECT_EQ(dialog.LogBox().substr(before, 7), "\r\n00101"); // TMS and TCK high at the edge
    EXPECT_EQ(dialog.LogBox().substr(before + 8, 7), "\r\n00100");
    // TMS low by its button: the next rising edge goes to Capture-IR.
    QTest::mouseClick(Find<QPushButton>(&dialog, "tms"), Qt::LeftButton);
    Find<QCheckBox>(&dialog, "toggleTck")->setChecked(false);
    QTest::mouseClick(Find<QPushButton>(&dialog, "tck"), Qt::LeftButton);
    EXPECT_EQ(dialog.State(), TapState::CaptureIR);
    QTest::mouseClick(Find<QPushButton>(&dialog, "tck"), Qt::LeftButton); // falling: no move
    EXPECT_EQ(dialog.State(), TapState::CaptureIR);
    EXPECT_EQ(board->Chain().State(), sim::TapState::CaptureIR);
    // A pulse from TCK high first brings it low: three pin lines.
    QTest::mouseClick(Find<QPushButton>(&dialog, "tck"), Qt::LeftButton); // rising: Shift-IR, no tool
    Find<QCheckBox>(&dialog, "toggleTck")->setChecked(true);
    const size_t fromHigh = dialog.LogBox().size();
    QTest::mouseClick(Find<QPushButton>(&dialog, "tck"), Qt::LeftButton);
    EXPECT_EQ(dialog.LogBox().size() - fromHigh, 3 * 8u) << "three pin lines for a pulse from high";
    EXPECT_EQ(dialog.State(), TapState::ShiftIR);
    EXPECT_EQ(board->Chain().State(), sim::TapState::ShiftIR);
    Find<QCheckBox>(&dialog, "toggleTck")->setChecked(false);
    // A click on Pause-IR's radio clocks the way there.
    QTest::mouseClick(Find<QRadioButton>(&dialog, "state208"), Qt::LeftButton);
    EXPECT_EQ(board->Chain().State(), sim::TapState::PauseIR);
    EXPECT_EQ(host.profile["TAP Setting/Toggle TCK Options"], "");
    QTest::mouseClick(Find<QCheckBox>(&dialog, "disableTools"), Qt::LeftButton);
    EXPECT_EQ(host.profile["TAP Setting/Disabled Options"], "FALSE");
}

// Run-Test/Idle clicked where the TAP stands opens its tool at once and
// clocks nothing; with "Disable Shift/Run Dialogs" ticked, TCK edges into
// Shift-DR open no tool, while a click on Shift-DR still does.
TEST_F(MiniStep, AClickOpensTheToolsAndTheDisableBoxSparesOnlyTckMoves)
{
    WalkFromReset(TapState::RunTestIdle);
    CManualTAPDlg dialog(TapSetup());
    std::vector<std::string> tools;
    dialog.runTool = [&](QDialog& d) {
        tools.push_back(d.objectName().toStdString());
        return 0;
    };
    dialog.Open("WAIT 5 CYCLES;", "RUNTEST\tIDLE\t5\tTCK;\r\n", TapState::RunTestIdle, true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    board->Chain().SetTracing(true);
    QTest::mouseClick(Find<QRadioButton>(&dialog, "state198"), Qt::LeftButton);
    EXPECT_EQ(tools, std::vector<std::string>{"RunTestIdleDialog"});
    EXPECT_TRUE(board->Chain().Trace().empty()) << "no clock for the state the TAP is in";

    QTest::mouseClick(Find<QCheckBox>(&dialog, "disableTools"), Qt::LeftButton);
    Find<QCheckBox>(&dialog, "toggleTck")->setChecked(true);
    QTest::mouseClick(Find<QPushButton>(&dialog, "tms"), Qt::LeftButton); // TMS high
    QTest::mouseClick(Find<QPushButton>(&dialog, "tck"), Qt::LeftButton); // Select DR-Scan
    QTest::mouseClick(Find<QPushButton>(&dialog, "tms"), Qt::LeftButton); // TMS low
    QTest::mouseClick(Find<QPushButton>(&dialog, "tck"), Qt::LeftButton); // Capture-DR
    QTest::mouseClick(Find<QPushButton>(&dialog, "tck"), Qt::LeftButton); // Shift-DR
    EXPECT_EQ(dialog.State(), TapState::ShiftDR);
    EXPECT_EQ(board->Chain().State(), sim::TapState::ShiftDR);
    EXPECT_EQ(tools.size(), 1u) << "no tool for a move by TCK";
    QTest::mouseClick(Find<QRadioButton>(&dialog, "state203"), Qt::LeftButton);
    EXPECT_EQ(tools, (std::vector<std::string>{"RunTestIdleDialog", "SrlFunctionsDialog"}));
    EXPECT_EQ(host.profile["TAP Setting/Disabled Options"], "TRUE");
}

// A WAIT of more clocks than the tool's arrows reach: clicking Run-Test/Idle
// offers the statement's whole count, and Clock gives every one.
TEST_F(MiniStep, TheRunTestIdleToolGivesALongWaitsWholeCount)
{
    WalkFromReset(TapState::RunTestIdle);
    CManualTAPDlg dialog(TapSetup());
    int offered = -1;
    std::uint64_t clocked = 0;
    dialog.runTool = [&](QDialog& d) {
        offered = Find<QSpinBox>(&d, "clocks")->value();
        const auto before = board->Chain().RisingEdges();
        QTest::mouseClick(Find<QPushButton>(&d, "clock"), Qt::LeftButton);
        clocked = board->Chain().RisingEdges() - before;
        return 1;
    };
    dialog.Open("WAIT IDLE, 5000 CYCLES;", "RUNTEST\tIDLE\t5000\tTCK;\r\n", TapState::RunTestIdle, true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(Find<QRadioButton>(&dialog, "state198"), Qt::LeftButton);
    EXPECT_EQ(offered, 5000);
    EXPECT_EQ(clocked, 5000u);
    EXPECT_EQ(board->Chain().State(), sim::TapState::RunTestIdle);
}

} // namespace
