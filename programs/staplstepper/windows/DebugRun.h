#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/system/Settings.h"
#include "programs/staplstepper/debugger/CablePreparation.h"
#include "programs/staplstepper/debugger/StaplDebugger.h"
#include "programs/staplstepper/debugger/StaplDocument.h"
#include "staplrunner/CableBackend.h"



class QTimer;

namespace widgets {
class WidgetHost;
}

namespace stepper {
struct ManualTapSetup;
}

namespace staplstepper {

class CChildFrame;
class COutputInfoDlg;
struct StaplStepperContext;
using stepper::ManualTapSetup;

// The debugging run of one document window: Step, Mini Step, Go and Reset
// over the window's buffer. Each command is one call on a worker thread:
// the document is read-only and the stepping commands are disabled while it
// lasts; questions, boxes and the Manual TAP Operations window cross to the
// GUI thread; messages go to the window's status pane and the log.
class CDebugRun : public QObject {
    Q_OBJECT
public:
    CDebugRun(CChildFrame& frame, StaplStepperContext& context, widgets::WidgetHost& host);
    ~CDebugRun() override;

    void Step();
    void MiniStep();
    void Go();
    // Ends the open run; during a Go it is asked to stop first.
    void Reset();
    // Asks a Go in progress to stop before its next statement.
    void Stop();

    bool Busy() const { return m_worker != nullptr; }
    bool Open() const { return m_debugger.Running(); }
    // The window the run shows its lines in.
    CChildFrame* Frame() const { return &m_frame; }
    // The last result of a command (the interpreter's).
    int LastResult() const { return m_last; }
    // The action box's text, read when a command starts.
    std::function<std::string()> actionText;
    // Told on the GUI thread when a command starts and when it ends.
    std::function<void()> changed;
    // The Output Information window while it is open (null: none).
    std::function<COutputInfoDlg*()> outputDialog;
    // Saves the document as the window's Save does (a new one is named
    // first); false when it was not saved.
    std::function<bool()> save;
    // The frame's View Log File, for the register shift tool's button.
    std::function<void()> viewLog;
    // The Manual TAP Operations window's setup for a Mini Step (the cable
    // and padding are this run's).
    ManualTapSetup TapSetup();
    const stapl::StaplRun* Run() const { return m_debugger.Run(); }

signals:
    void finished();

private:
    class Output;
    class Ui;
    void Start(std::function<int()> work);
    void Done(int rc);
    void ShowCurrentLine(int rc);
    void ShowOutput();
    void ClearDisplays();
    void Message(const std::string& text);
    COutputInfoDlg* OutputDialog() const { return outputDialog ? outputDialog() : nullptr; }

    CChildFrame& m_frame;
    StaplStepperContext& m_context;
    widgets::WidgetHost& m_host;
    platform::Settings m_settings;
    StaplDocument m_document;
    stapl::CableBackend m_backend;
    std::unique_ptr<Output> m_out;
    std::unique_ptr<Ui> m_ui;
    RunCable m_cable;
    StaplDebugger m_debugger;
    QPointer<QThread> m_worker;
    // How often a Go's state is shown (ms).
    static constexpr int kStateInterval = 100;
    QTimer* m_stateTimer = nullptr;
    int m_last = 0;
    stapl::TapState m_lastState = stapl::TapState::TestLogicReset;
    bool m_stateKnown = false;
    bool m_resetAfter = false;
    bool m_busyCursor = false; // a Go shows the busy cursor until it ends or stops
};

} // namespace staplstepper
