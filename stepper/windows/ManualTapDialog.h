#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "stepper/ManualTapTexts.h"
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

// What the Manual TAP Operations window works with, handed in by the
// program.
struct ManualTapSetup {
    widgets::WidgetHost* host = nullptr;           // "TAP Setting", boxes
    std::function<CInterface*()> cable;            // the run's cable object, null without one
    std::function<bool()> initCable;               // brings one up, silently, when there is none
    CTapBitDriver::Source padding;                 // the run's header, trailer and end states
    bool continueOnError = false;                  // the run options' flag, as last read
    std::function<void(const std::string&)> logText; // the log file, no time stamps
    std::function<void()> viewLog;
    int firstId = 197;                             // the state buttons' numbers (SvfStepper: 203)
    bool numberedLog = false;                      // shift records numbered in the program's run
};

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
    void Open(const std::string& statement, const std::string& operation, TapState state, bool known);
    TapState State() const;
    CTapDiagramView* Diagram() const { return m_diagram; }
    std::string Status() const;
    std::string LogBox() const { return m_texts.LogBox(); }
    // The shift and Run-Test/Idle tools run modally; tests see them here.
    std::function<int(QDialog&)> runTool = [](QDialog& d) { return d.exec(); };

private:
    void StateClicked(TapState target);
    void OnStateChange(TapState target, bool driveCable);
    int RunShiftTool(TapState target, bool suppressed);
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
    std::unique_ptr<CTapBitDriver> Driver();
    CInterface* Cable() const { return m_setup.cable ? m_setup.cable() : nullptr; }

    ManualTapSetup m_setup;
    ManualTapTexts m_texts;
    std::string m_pinLine;
    CTapDiagramView* m_diagram;
    QLabel* m_status;
    widgets::CColorEdit* m_log;
    widgets::CLed* m_led;
    QPushButton *m_trst, *m_qoren, *m_tms, *m_tdi, *m_tck, *m_tdo;
    QCheckBox *m_toggleTck, *m_disableTools;
    QTimer m_blink;
};

} // namespace stepper
