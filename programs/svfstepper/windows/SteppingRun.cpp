#include "programs/svfstepper/windows/SteppingRun.h"

#include <algorithm>

#include "programs/svfstepper/debug/SteppingController.h"
#include "programs/svfstepper/debug/SvfLines.h"
#include "programs/svfstepper/player/SvfStepperPlayer.h"
#include "programs/svfstepper/shell/SvfCableStarter.h"
#include "programs/svfstepper/shell/SvfManualTap.h"
#include "programs/svfstepper/shell/SvfOptionSnapshot.h"
#include "programs/svfstepper/shell/SvfStepperDoc.h"
#include "programs/svfstepper/shell/SvfStepperStart.h"
#include "programs/svfstepper/windows/SvfOutputDialog.h"
#include "programs/svfstepper/windows/SvfStepperView.h"
#include "stepper/windows/ManualTapDialog.h"
#include "widgets/GuiCall.h"

namespace svfstepper {

// The player's messages: boxes on the GUI thread, lines into the log.
class CSteppingRun::Host : public StepperHost {
public:
    explicit Host(CSteppingRun& run) : m_run(run) {}
    bool LogOpen() const override { return m_run.m_context.log && m_run.m_context.log->IsOpen(); }
    void Log(const std::string& text) override
    {
        if (m_run.m_context.log)
            m_run.m_context.log->WriteText(text);
    }
    void LogStamped(const std::string& text) override
    {
        if (m_run.m_context.log)
            m_run.m_context.log->Write(text);
    }
    void MessageBox(const std::string& text) override
    {
        widgets::CallOnGui(m_run, [&] { m_run.m_box(text); });
    }
    // Only Reset All stops a run.
    bool StopRequested() const override { return false; }
    // The output view's values are queued to the GUI thread: the worker
    // does not wait for them.
    bool ShowsOutput() const override { return m_run.m_showing; }
    void ShowState(int state) override
    {
        QMetaObject::invokeMethod(
            &m_run, [run = &m_run, state] {
                if (CSvfOutputDlg* out = run->Output())
                    out->ShowState(state);
            },
            Qt::QueuedConnection);
    }
    void ShowValue(svfplayer::Shown display, int value) override
    {
        QMetaObject::invokeMethod(
            &m_run, [run = &m_run, display, value] {
                if (CSvfOutputDlg* out = run->Output())
                    out->ShowValue(display, value);
            },
            Qt::QueuedConnection);
    }

private:
    CSteppingRun& m_run;
};

// The stepping control's editor: the pane the run shows, reached on the
// GUI thread.
class CSteppingRun::View : public SteppingView {
public:
    explicit View(CSteppingRun& run) : m_run(run) {}
    int CursorLine() const override
    {
        int line = 0;
        widgets::CallOnGui(m_run, [&] {
            if (CSvfStepperView* v = m_run.m_view())
                line = v->Editor().GetCursorPos().line;
        });
        return line;
    }
    void PlaceCursor(int line) override
    {
        widgets::CallOnGui(m_run, [&] {
            if (CSvfStepperView* v = m_run.m_view()) {
                v->Editor().PlaceCursor({0, line});
                v->Editor().ScrollToLine({0, line});
            }
        });
    }
    void MarkLine(int line) override
    {
        widgets::CallOnGui(m_run, [&] {
            if (CSvfStepperView* v = m_run.m_view()) {
                // The statement's first four characters selected, the cursor
                // at the line's start: never past the end of a shorter line.
                widgets::TextEditor& e = v->Editor();
                e.SetSelection({0, line}, {std::min(4, e.GetLineLength(line)), line});
                e.SetCursorPos({0, line});
                e.SetAnchor({0, line});
                e.ScrollToLine({0, line});
            }
        });
    }
    void Message(const std::string& text, bool log) override
    {
        widgets::CallOnGui(m_run, [&] { (log ? m_run.m_logged : m_run.m_box)(text); });
    }
    // The output view's one refresh of a Go: where the TAP stands at a
    // breakpoint or a failure (read while the worker waits here), idle at
    // the end.
    void GoStopped(GoStop how) override
    {
        widgets::CallOnGui(m_run, [&] {
            CSvfOutputDlg* out = m_run.Output();
            if (!out)
                return;
            out->StopBusy();
            out->ShowState(how == GoStop::Done ? svfplayer::kIdle : m_run.m_player->TapState(), false);
        });
    }

private:
    CSteppingRun& m_run;
};

CSteppingRun::CSteppingRun(SvfStepperContext& context, std::shared_ptr<CSvfStepperDoc> document,
                           std::function<CSvfStepperView*()> view, std::function<void(const std::string&)> box,
                           std::function<void(const std::string&)> logged, QObject* parent)
    : QObject(parent), m_context(context), m_document(std::move(document)), m_view(std::move(view)),
      m_box(std::move(box)), m_logged(std::move(logged)), m_host(std::make_unique<Host>(*this)),
      m_stepView(std::make_unique<View>(*this))
{
    m_starter =
        std::make_unique<SvfCableStarter>(m_context.settings, m_context.ProgramDirectory, m_context.LogFileName, *m_host);
    m_silentStarter = std::make_unique<SvfCableStarter>(m_context.settings, m_context.ProgramDirectory,
                                                        m_context.LogFileName, *m_host, true);
    m_player = std::make_unique<StepperPlayer>(*m_host, *m_starter);
    m_player->SetKestradCommand(m_context.KestradCommand);
    m_player->SetSlaveSpiMode(m_context.SlaveSpiMode);
    m_runner = std::make_unique<StepperRunner>(*m_player, StatementRecord{});
    m_lines = std::make_unique<SvfLines>(m_document->Buffer());
    m_controller = std::make_unique<SteppingController>(*m_lines, *m_stepView, *m_runner, false);
}

CSteppingRun::~CSteppingRun()
{
    // A run that is still going stops before its next statement; its calls
    // to the GUI thread cannot be answered any more once this waits, so
    // none may be pending: the owner waits for finished() before deleting.
    m_controller->RequestStop();
    if (m_worker.joinable())
        m_worker.join();
    m_player->ResetSVFPlayer();
}

void CSteppingRun::SetSlaveSpiMode(bool on)
{
    m_player->SetSlaveSpiMode(on);
}

void CSteppingRun::DropCable()
{
    if (!m_busy)
        m_player->DropCable();
}

bool CSteppingRun::HoldsCable() const
{
    return m_player->HoldsCable();
}

int CSteppingRun::TapState() const
{
    return m_player->TapState();
}

void CSteppingRun::SetKestradCommand(const std::string& command)
{
    m_player->SetKestradCommand(command);
}

void CSteppingRun::Start(bool go, std::function<void()> work)
{
    if (m_busy)
        return;
    if (m_worker.joinable())
        m_worker.join();
    m_busy = true;
    // A Go keeps the player from the output view; the picture goes round
    // until it stops.
    CSvfOutputDlg* out = Output();
    m_showing = out && !go;
    if (out && go && m_lines->GetLineCount() > 1)
        out->StartBusy();
    const StatementRecord options = ReadOptionSnapshot(m_context.settings);
    m_runner->SetOptions(options);
    m_controller->SetContinueOnError(options.continueOnError);
    m_continueOnError = options.continueOnError;
    // A Go's breakpoints move on this thread: they change the buffer's marks.
    if (go)
        m_controller->MoveStrayBreakpoints();
    CDocTextBuffer& buffer = m_document->Buffer();
    m_wasReadOnly = buffer.IsReadOnlyMode();
    buffer.SetReadOnly(true);
    m_worker = std::thread([this, work = std::move(work)] {
        work();
        QMetaObject::invokeMethod(this, [this] { Ended(); }, Qt::QueuedConnection);
    });
}

void CSteppingRun::Ended()
{
    if (m_worker.joinable())
        m_worker.join();
    m_document->Buffer().SetReadOnly(m_wasReadOnly);
    m_busy = false;
    m_showing = false;
    if (CSvfOutputDlg* out = Output())
        out->StopBusy();
    if (m_resetPending) {
        m_resetPending = false;
        ResetNow();
    }
    emit finished();
}

void CSteppingRun::Step()
{
    Start(false, [this] { m_controller->Step(); });
}

void CSteppingRun::MiniStep(widgets::WidgetHost& host, std::function<void()> viewLog, QWidget* parent)
{
    if (m_busy)
        return;
    // The window works on the player's cable and reads its state and
    // padding; the player itself plays nothing and keeps its TAP state.
    class Tap : public ManualTap {
    public:
        Tap(CSteppingRun& run, stepper::ManualTapSetup setup, QWidget* parent)
            : m_run(run), m_setup(std::move(setup)), m_parent(parent)
        {
        }
        void Operate(const std::string& statement) override
        {
            stepper::CManualTAPDlg dialog(m_setup, m_parent);
            const stepper::TapState start = ManualStartState(m_run.m_player->TapState());
            dialog.Open(statement, statement, start, true);
            dialog.exec();
        }

    private:
        CSteppingRun& m_run;
        stepper::ManualTapSetup m_setup;
        QWidget* m_parent;
    };
    stepper::ManualTapSetup setup;
    setup.host = &host;
    setup.cable = [this] { return m_player->Cable(); };
    setup.initCable = [this] { return m_player->StartCable(*m_silentStarter); };
    setup.padding = [this] { return ManualPadding(*m_player); };
    setup.continueOnError = m_continueOnError;
    setup.logText = [this](const std::string& text) {
        if (m_context.log)
            m_context.log->WriteText(text);
    };
    setup.viewLog = std::move(viewLog);
    setup.firstId = 203;
    setup.numberedLog = true;
    Tap tap(*this, std::move(setup), parent);
    if (!m_controller->MiniStep(tap))
        Step();
}

void CSteppingRun::Go()
{
    Start(true, [this] { m_controller->Go(); });
}

void CSteppingRun::ResetAll()
{
    if (m_busy) {
        m_resetPending = true;
        m_controller->RequestStop();
        return;
    }
    ResetNow();
}

void CSteppingRun::ResetNow()
{
    // The reset clears a shown output view's displays.
    m_showing = Output() != nullptr;
    m_controller->ResetAll();
    m_showing = false;
}

} // namespace svfstepper
