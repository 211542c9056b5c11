#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class QWidget;

namespace widgets {
class WidgetHost;
}

namespace svfstepper {

class CSvfStepperDoc;
class CSvfStepperView;
class SteppingController;
class StepperPlayer;
class StepperRunner;
class SvfCableStarter;
class SvfLines;
struct SvfStepperContext;

// One document's stepping run in the window: Step and Go run on a worker,
// which reaches the editor and the boxes on the GUI thread; the text is
// read-only while a statement plays. Reset All during a Go stops it before
// its next statement and resets once it has stopped. The run's cable is
// the player's, held from the first statement to the last or to Reset.
class CSteppingRun : public QObject {
    Q_OBJECT
public:
    // view: the pane the run shows its place in (null when none is left).
    // box: an information box on the GUI thread; logged: one that also
    // goes to the log with a time stamp.
    CSteppingRun(SvfStepperContext& context, std::shared_ptr<CSvfStepperDoc> document,
                 std::function<CSvfStepperView*()> view, std::function<void(const std::string&)> box,
                 std::function<void(const std::string&)> logged, QObject* parent = nullptr);
    ~CSteppingRun() override;

    CSvfStepperDoc* Document() const { return m_document.get(); }
    bool Busy() const { return m_busy; }
    // The player holds the cable between two statements of a run.
    bool HoldsCable() const;
    // The TAP state the player left the board in (its own numbering).
    int TapState() const;
    void SetKestradCommand(const std::string& command);
    // The cable setup's: the slave SPI connection for the next run, and
    // OK's drop of the player's cable (between statements only).
    void SetSlaveSpiMode(bool on);
    void DropCable();

    void Step();
    // The statement at the cursor by hand in the Manual TAP Operations
    // window (on this thread) when it moves the TAP, else a Step. `host`
    // keeps the window's settings and shows its boxes; `viewLog` is the
    // frame's View Log File.
    void MiniStep(widgets::WidgetHost& host, std::function<void()> viewLog, QWidget* parent);
    void Go();
    void ResetAll();
    StepperPlayer& Player() { return *m_player; }

signals:
    // A Step or Go ended (on the GUI thread).
    void finished();

private:
    class Host;
    class View;
    void Start(bool go, std::function<void()> work);
    void Ended();

    SvfStepperContext& m_context;
    std::shared_ptr<CSvfStepperDoc> m_document;
    std::function<CSvfStepperView*()> m_view;
    std::function<void(const std::string&)> m_box;
    std::function<void(const std::string&)> m_logged;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<View> m_stepView;
    std::unique_ptr<SvfCableStarter> m_starter;
    std::unique_ptr<SvfCableStarter> m_silentStarter; // the Manual TAP window's bring-up
    std::unique_ptr<StepperPlayer> m_player;
    std::unique_ptr<StepperRunner> m_runner;
    std::unique_ptr<SvfLines> m_lines;
    std::unique_ptr<SteppingController> m_controller;
    std::thread m_worker;
    std::atomic<bool> m_busy{false};
    bool m_resetPending = false;
    bool m_continueOnError = false; // of the last Step or Go
    bool m_wasReadOnly = false;
};

} // namespace svfstepper
