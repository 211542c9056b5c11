#include "programs/staplstepper/windows/DebugRun.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "platform/system/LogFile.h"
#include "programs/staplstepper/shell/StaplStepperDoc.h"
#include "programs/staplstepper/shell/StaplStepperStart.h"
#include "programs/staplstepper/windows/ChildFrame.h"
#include "programs/staplstepper/debugger/ManualTapTexts.h"
#include "programs/staplstepper/windows/ManualTapDialog.h"
#include "programs/staplstepper/windows/OutputInfoDialog.h"
#include "programs/staplstepper/windows/StaplStepperView.h"
#include "staplrunner/QorStapl.h"
#include "widgets/DescView.h"
#include "widgets/GuiCall.h"
#include "widgets/ListBoxView.h"
#include "widgets/QtText.h"
#include "widgets/TextView.h"
#include "widgets/models/WidgetHost.h"

namespace staplstepper {

namespace {

// The status pane keeps under this many characters: a report that would
// reach it starts the pane again.
constexpr int kStatusLimit = 20000;

// Without a log there is nothing to see there.
std::string WithoutLogHint(std::string text)
{
    static const std::string kSeeLog = "(see log file for more details)";
    for (size_t at = text.find(kSeeLog); at != std::string::npos; at = text.find(kSeeLog, at))
        text.erase(at, kSeeLog.size());
    return text;
}

// A report as one stamped log line: the stamp's line end closes it.
std::string OneLine(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

// The run's reports: the status pane of its window and the log.
class CDebugRun::Output : public stapl::Output {
public:
    explicit Output(CDebugRun& run) : m_run(run) {}
    void Message(const std::string& text) override
    {
        widgets::CallOnGui(m_run, [&] { m_run.Message(text); });
    }
    // The run's account of what it did on the chain, as it stands: the log
    // is where a failed compare is looked up.
    void Trace(const std::string& text) override
    {
        widgets::CallOnGui(m_run, [&] {
            if (m_run.m_context.log)
                m_run.m_context.log->WriteText(text);
        });
    }
    void Variable(const std::string& name, const std::string& value) override
    {
        widgets::CallOnGui(m_run, [&] {
            if (m_run.m_frame.InfoPaneShown())
                m_run.m_frame.GetInfoPane()->AddOrUpdateVariable(name, value);
            if (COutputInfoDlg* out = m_run.OutputDialog())
                out->AddOrUpdateWatch(name, value);
        });
    }
    void Pulses(int64_t count) override
    {
        widgets::CallOnGui(m_run, [&] {
            if (COutputInfoDlg* out = m_run.OutputDialog())
                out->SetPulses(static_cast<int>(std::min<int64_t>(count, 99999999)));
        });
    }
    void CompareBit(int64_t number, bool expected, bool actual) override
    {
        widgets::CallOnGui(m_run, [&] {
            if (COutputInfoDlg* out = m_run.OutputDialog())
                out->SetCompare(static_cast<int>(std::min<int64_t>(number, 9999)), expected, actual);
        });
    }
    void ClearVariables() override
    {
        widgets::CallOnGui(m_run, [&] {
            m_run.m_frame.GetInfoPane()->DeleteAllVariables();
            if (COutputInfoDlg* out = m_run.OutputDialog())
                out->ClearWatches();
        });
    }

private:
    CDebugRun& m_run;
};

// Questions of the run, answered on the GUI thread.
class CDebugRun::Ui : public DebuggerUi {
public:
    explicit Ui(CDebugRun& run) : m_run(run) {}
    bool AskYesNo(const std::string& question) override
    {
        bool yes = false;
        widgets::CallOnGui(m_run, [&] { yes = m_run.m_host.AskYesNo(question); });
        return yes;
    }
    // The window's own Save: a document without a name asks for one.
    bool Save() override
    {
        bool saved = false;
        widgets::CallOnGui(m_run, [&] {
            saved = m_run.save && m_run.save();
            // A new program's actions fill the box at its first save: the
            // run takes the one shown. A program that had actions keeps the
            // one chosen, by its name: an action the edits took away is not
            // found, and no other runs in its place.
            if (saved && m_run.actionText) {
                const std::string chosen = stapl::ActionOfOperation(m_run.m_debugger.Action());
                if (chosen.empty() || chosen == "Action Selection...")
                    m_run.m_debugger.SetAction(m_run.actionText());
            }
        });
        return saved;
    }
    void UndoEdits(StaplDocument& document) override
    {
        widgets::CallOnGui(m_run, [&] { DebuggerUi::UndoEdits(document); });
    }
    void ShowMessageBox(const std::string& text) override
    {
        // The host's own ShowMessageBox logs as well: one line is enough.
        widgets::CallOnGui(m_run, [&] {
            m_run.m_host.ShowLoggedMessageBox(text);
            if (m_run.m_context.log)
                m_run.m_context.log->Write(OneLine(text));
        });
    }

    void ShowBox(const std::string& text) override
    {
        widgets::CallOnGui(m_run, [&] {
            m_run.m_host.ShowLoggedMessageBox(m_run.m_context.LogFileName.empty() ? WithoutLogHint(text) : text);
        });
    }

private:
    CDebugRun& m_run;
};

CDebugRun::CDebugRun(CChildFrame& frame, StaplStepperContext& context, widgets::WidgetHost& host)
    : QObject(&frame),
      m_frame(frame),
      m_context(context),
      m_host(host),
      m_document(frame.Document().Buffer()),
      m_out(std::make_unique<Output>(*this)),
      m_ui(std::make_unique<Ui>(*this)),
      m_cable(m_settings, context.ProgramDirectory, context.LogFileName),
      m_debugger(m_document, m_backend, *m_out, *m_ui)
{
    m_debugger.UseCable(&m_cable);
    // A Go tells the window nothing as it runs: the state it stands in is
    // read from the run's mirror a few times a second instead.
    m_stateTimer = new QTimer(this);
    m_stateTimer->setInterval(kStateInterval);
    connect(m_stateTimer, &QTimer::timeout, this, [this] {
        if (COutputInfoDlg* out = OutputDialog()) {
            const int state = m_debugger.MirroredTapState();
            out->ShowState(state < 0 ? stapl::TapState::TestLogicReset : static_cast<stapl::TapState>(state),
                           state >= 0);
        }
    });
}

CDebugRun::~CDebugRun()
{
    Stop();
    if (m_worker)
        m_worker->wait();
    if (m_busyCursor)
        QApplication::restoreOverrideCursor();
}

void CDebugRun::Message(const std::string& text)
{
    if (widgets::CDescView* pane = m_frame.GetStatusPane()) {
        std::string shown = m_context.LogFileName.empty() ? WithoutLogHint(text) : text;
        if (shown.compare(0, 2, ">:") == 0)
            shown.erase(0, 2);
        const QString added = widgets::ToQt(shown).remove(QLatin1Char('\r'));
        widgets::CColorEdit* edit = pane->m_editStatus;
        const int held = edit->document()->characterCount() - 1;
        if (held + added.size() + 1 < kStatusLimit) {
            edit->moveCursor(QTextCursor::End);
            edit->insertPlainText(added);
        } else {
            edit->setPlainText(added + edit->toPlainText().mid(kStatusLimit));
            edit->moveCursor(QTextCursor::End);
        }
        edit->ensureCursorVisible();
    }
    if (m_context.log)
        m_context.log->Write(OneLine(text));
}

ManualTapSetup CDebugRun::TapSetup()
{
    ManualTapSetup s;
    s.host = &m_host;
    s.cable = [this] { return m_cable.Cable(); };
    s.padding = [this] { return ManualPadding(m_debugger.Run()); };
    s.continueOnError = ReadStaplStepperOptions(m_settings).continueOnError;
    s.logText = [this](const std::string& text) {
        if (m_context.log)
            m_context.log->WriteText(text);
    };
    s.viewLog = viewLog;
    return s;
}

void CDebugRun::Start(std::function<int()> work)
{
    if (Busy())
        return;
    // The options and the cable's settings as they stand now.
    m_settings = platform::Settings{};
    m_settings.Load(m_context.settings.ProfileWritable() ? m_context.settings.ProfilePath()
                                                         : m_context.settings.SettingsFile().GetPath());
    m_debugger.SetOptions(ReadStaplStepperOptions(m_settings));
    m_debugger.SetAction(actionText ? actionText() : std::string());
    m_frame.Document().Buffer().SetReadOnly(true);
    m_debugger.ClearStop();
    m_worker = QThread::create([this, work = std::move(work)] {
        const int rc = work();
        QMetaObject::invokeMethod(this, [this, rc] { Done(rc); }, Qt::QueuedConnection);
    });
    connect(m_worker, &QThread::finished, m_worker, &QObject::deleteLater);
    m_worker->start();
    if (changed)
        changed();
}

void CDebugRun::Done(int rc)
{
    m_stateTimer->stop();
    if (m_busyCursor) {
        m_busyCursor = false;
        QApplication::restoreOverrideCursor();
    }
    if (m_worker)
        m_worker->wait();
    m_worker = nullptr;
    m_last = rc;
    const bool reset = m_resetAfter;
    if (m_resetAfter) {
        m_resetAfter = false;
        m_debugger.Reset();
    }
    m_frame.Document().Buffer().SetReadOnly(m_debugger.Running());
    ShowCurrentLine(rc);
    // A Reset that stopped the command shows what any Reset shows.
    if (reset)
        ClearDisplays();
    else
        ShowOutput();
    if (changed)
        changed();
    emit finished();
}

// After a stop: the state the run stands in (kept from its last statement
// once it has ended) and the pins as the cable has them.
void CDebugRun::ShowOutput()
{
    if (const stapl::StaplRun* run = m_debugger.Run()) {
        m_lastState = run->CurrentState();
        m_stateKnown = true;
    }
    COutputInfoDlg* out = OutputDialog();
    if (!out)
        return;
    out->ShowState(m_lastState, m_stateKnown);
    out->ShowPins(ManualTapTexts::PinLine(fnGetqorPin(), fnGetUSBSupport(), GetTDOBit() == 1));
}

// Where the run stands, brought into view: a step selects the statement
// that runs next, a Go's stop puts the caret on its line, a failure
// selects the failing line, and a run that ended or was reset goes back to
// the top.
void CDebugRun::ShowCurrentLine(int rc)
{
    CStaplStepperView* view = m_frame.GetEditView();
    if (!view)
        return;
    widgets::TextEditor& editor = view->Editor();
    const int current = m_debugger.CurrentLine();
    const bool failed = rc > 0 && m_debugger.FailedLine() >= 0;
    const int line = failed ? m_debugger.FailedLine() : current;
    if (line < 0 || line >= editor.GetLineCount()) {
        editor.PlaceCursor({0, 0});
    } else if (!failed && (rc == stapl::kBreakpoint || rc == stapl::kPaused)) {
        editor.PlaceCursor({0, line});
    } else {
        editor.SetAnchor({0, line});
        editor.SetSelection({0, line}, {editor.GetLineLength(line), line});
        editor.SetCursorPos({0, line});
        editor.ScrollToLine({0, line});
    }
    view->update();
}

void CDebugRun::Step()
{
    Start([this] { return m_debugger.Step(); });
}

void CDebugRun::MiniStep()
{
    auto hand = std::make_shared<QtManualTap>(*this, [this] { return TapSetup(); }, &m_frame);
    Start([this, hand] { return m_debugger.MiniStep(*hand); });
}

void CDebugRun::Go()
{
    const CStaplStepperView* view = m_frame.GetEditView();
    const int caret = view ? view->Editor().GetCursorPos().line : -1;
    Start([this, caret] { return m_debugger.Go(caret); });
    if (Busy()) {
        m_stateTimer->start();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_busyCursor = true;
    }
}

void CDebugRun::Stop()
{
    if (Busy())
        m_debugger.Stop();
}

void CDebugRun::Reset()
{
    if (Busy()) {
        m_resetAfter = true;
        m_debugger.Stop();
        return;
    }
    m_debugger.Reset();
    ClearDisplays();
    m_frame.Document().Buffer().SetReadOnly(false);
    ShowCurrentLine(stapl::kOk);
    if (changed)
        changed();
}

// After a Reset: no variables, and the Output window at Test-Logic-Reset
// with every digit 0.
void CDebugRun::ClearDisplays()
{
    m_lastState = stapl::TapState::TestLogicReset;
    m_stateKnown = true;
    m_frame.GetInfoPane()->DeleteAllVariables();
    if (COutputInfoDlg* out = OutputDialog())
        out->ResetDisplays();
}

} // namespace staplstepper
