#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "programs/staplstepper/debugger/ManualTapTexts.h"
#include "staplrunner/StaplRun.h"
#include "stepper/TapBitDriver.h"

class CInterface;
class QCheckBox;
class QLabel;
class QPushButton;

namespace widgets {
class CColorEdit;
class CLed;
class WidgetHost;
}

namespace stepper {
class CTapDiagramView;
}

namespace staplstepper {

// What the Manual TAP Operations window works with, handed in by the
// program.
struct ManualTapSetup {
    widgets::WidgetHost* host = nullptr;           // "TAP Setting", boxes
    std::function<CInterface*()> cable;            // the run's cable object, null without one
    std::function<bool()> initCable;               // brings one up, silently, when there is none
    stepper::CTapBitDriver::Source padding;        // the run's PRE/POST and DRSTOP/IRSTOP
    bool continueOnError = false;                  // the STAPL options' flag, as last read
    std::function<void(const std::string&)> logText; // the log file, no time stamps
    std::function<void()> viewLog;
};

// What a shift by hand pads with in this run (none without a run).
stepper::TapPadding ManualPadding(const stapl::StaplRun* run);

// "Manual TAP Operations": the board's JTAG port driven by hand during a
// Mini Step. A click on a state clocks the way there; the pin buttons set
// TRST, QOREN, TMS and TDI and clock TCK, the diagram following each rising
// edge; Shift-DR, Shift-IR and Run-Test/Idle open the register shift and
// Run-Test/Idle tools. The log box records every edge's pins.
class CManualTAPDlg : public QDialog {
    Q_OBJECT
public:
    explicit CManualTAPDlg(ManualTapSetup setup, QWidget* parent = nullptr);
    ~CManualTAPDlg() override;

    // The stepped statement, its SVF-style operation and the run's TAP state.
    void Open(const std::string& statement, const std::string& operation, stapl::TapState state, bool known);
    stapl::TapState State() const;
    stepper::CTapDiagramView* Diagram() const { return m_diagram; }
    std::string Status() const;
    std::string LogBox() const { return m_texts.LogBox(); }
    // The shift and Run-Test/Idle tools run modally; tests see them here.
    std::function<int(QDialog&)> runTool = [](QDialog& d) { return d.exec(); };

private:
    void StateClicked(stapl::TapState target);
    void OnStateChange(stapl::TapState target, bool driveCable);
    int RunShiftTool(stapl::TapState target, bool suppressed);
    int RunIdleTool(bool suppressed);
    void SetPin(unsigned char pin, unsigned char level);
    bool PinHigh(unsigned char pin) const;
    void TogglePin(unsigned char pin);
    void OnTCK();
    void FollowEdge();
    void UpdatePinDisplay();
    void AppendPinLine();
    void AppendMessage(const std::string& text);
    void SetStatus(const std::string& text);
    std::unique_ptr<stepper::CTapBitDriver> Driver() const;
    CInterface* Cable() const { return m_setup.cable ? m_setup.cable() : nullptr; }

    ManualTapSetup m_setup;
    ManualTapTexts m_texts;
    std::string m_pinLine;
    stepper::CTapDiagramView* m_diagram;
    QLabel* m_status;
    widgets::CColorEdit* m_log;
    widgets::CLed* m_led;
    QPushButton *m_trst, *m_qoren, *m_tms, *m_tdi, *m_tck, *m_tdo;
    QCheckBox *m_toggleTck, *m_disableTools;
    QTimer m_blink;
};

// The Mini Step's hand: each IRSCAN, DRSCAN, STATE or WAIT of the run opens
// the window on the GUI thread (from the run's worker) and leaves the TAP
// where the user left it.
class QtManualTap : public stapl::ManualTap {
public:
    QtManualTap(QObject& gui, std::function<ManualTapSetup()> setup, QWidget* parent)
        : m_gui(gui), m_setup(std::move(setup)), m_parent(parent)
    {
    }
    void Operate(const std::string& statement, const std::string& operation, stapl::TapState& state,
                 bool& known) override;

private:
    QObject& m_gui;
    std::function<ManualTapSetup()> m_setup;
    QWidget* m_parent;
};

} // namespace staplstepper
