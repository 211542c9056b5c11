/*
 * Routes menu commands to documents, dialogs and at most one stepping run, and keeps the window
 * painting during slow work. A file read or a TKE save runs on a std::thread while a nested event
 * loop holds the caller; the window is disabled meanwhile, and the thread is joined before its
 * result is read. Stepping makes the run on first use and ties it to one document; stepping
 * another document, or closing the last window on the run's own, ends an idle run. A busy run
 * locks stepping, saving, closing and the cable setup, while Reset from its own document still
 * reaches it.
 */
#include "programs/svfstepper/windows/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <atomic>
#include <thread>

#include "cable/windows/CableSetupDialog.h"
#include "programs/svfstepper/shell/SvfCommands.h"
#include "programs/svfstepper/shell/SvfStepperDoc.h"
#include "programs/svfstepper/shell/SvfStepperStart.h"
#include "programs/svfstepper/windows/AboutDialog.h"
#include "programs/svfstepper/windows/ChildFrame.h"
#include "programs/svfstepper/windows/SteppingRun.h"
#include "programs/svfstepper/windows/SvfOptionsDialog.h"
#include "programs/svfstepper/windows/SvfPictures.h"
#include "programs/svfstepper/windows/SvfStepperView.h"
#include "programs/svfstepper/windows/TkeHexEditorDialog.h"
#include "stepper/windows/StepperCableHost.h"
#include "widgets/DescView.h"
#include "widgets/QtText.h"
#include "widgets/TextView.h"
#include "widgets/models/WidgetHost.h"

namespace svfstepper {

namespace {

// The frame's names and tables.
stepper::FrameSpec SvfFrame()
{
    return {"SvfStepper",
            "SvfStepper Version 1.1",
            "SvfStepperFrame",
            "FILE (*.svf *.tke)",
            "SvfEdit",
            cmd::kHelpContents,
            &SvfCommands,
            &SvfMenus,
            &SvfToolbar,
            &SvfStatusPanes,
            {cmd::kClose, cmd::kSave, cmd::kSaveAs, cmd::kPrint, cmd::kPrintPreview, cmd::kReadOnly, cmd::kNewWindow,
             cmd::kSplit, cmd::kCascade, cmd::kTile, cmd::kArrange, cmd::kStep, cmd::kMiniStep, cmd::kGo, cmd::kReset},
            {},
            &CommandIcon,
            &ProgramIcon};
}

} // namespace

CMainFrame::CMainFrame(SvfStepperContext& context, widgets::WidgetHost& host, QWidget* parent)
    : CStepperDocFrame(context, host, SvfFrame(), ".svf", parent), m_context(context), m_host(host)
{
    connect(Client(), &QMdiArea::subWindowActivated, this, &CMainFrame::ActiveChanged);
    BuildToolBar();
    BuildStatusBar();
    BuildMenus(36);
    showBox = [this](const std::string& text) {
        QMessageBox::information(this, QStringLiteral("SvfStepper"), widgets::ToQt(text));
    };
    chooseTkeTarget = [this](const std::string& path) {
        const QString tke = QStringLiteral("TKE (*.tke)"), svf = QStringLiteral("SVF (*.svf)");
        QFileDialog dialog(this, QStringLiteral("Browse  TKE  Files"), QString(), tke + QStringLiteral(";;") + svf);
        dialog.setObjectName(QStringLiteral("tkeSaveDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The dialog does not ask about an existing file, because SavesElsewhere puts the chosen
        // path through MayReplace.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(QStringLiteral("tke"));
        // The suffix for a name typed without one follows the filter: "chain" becomes "chain.tke"
        // at first and "chain.svf" once the SVF filter is picked.
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, svf](const QString& filter) {
            dialog.setDefaultSuffix(filter == svf ? QStringLiteral("svf") : QStringLiteral("tke"));
        });
        dialog.selectFile(widgets::PathToQt(path));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return widgets::PathFromQt(dialog.selectedFiles().first());
    };
    UpdateCommands();
}

CMainFrame::~CMainFrame() = default;

// --- documents ---

void CMainFrame::OpenFile(const std::string& path)
{
    OpenDocument(path);
}

std::shared_ptr<CSvfStepperDoc> CMainFrame::MakeDocument()
{
    return std::make_shared<CSvfStepperDoc>(m_context.ProgramDirectory);
}

void CMainFrame::WatchModified(CSvfStepperDoc& document)
{
    // A TKE save ends on its worker: the window hears of it on its own thread.
    document.Buffer().modifiedChanged = [this, raw = &document](bool) {
        // The queued call has the window as its context object, so Qt drops it if the window goes
        // first.
        QMetaObject::invokeMethod(this, [this, raw] { DocumentModified(raw); }, Qt::QueuedConnection);
    };
}

bool CMainFrame::WriteDocument(CSvfStepperDoc& document, const std::string& path, std::string& error)
{
    if (!CSvfStepperDoc::IsTkePath(path))
        return document.OnSaveDocument(path, error);
    // The converter runs off the window's thread.
    return OffGui(document, [&] { return document.OnSaveDocument(path, error); });
}

bool CMainFrame::ReadDocument(CSvfStepperDoc& document, const std::string& path, std::string& error)
{
    // The reading of a large file would hold the window: a worker reads it
    // into the new document, which no window shows yet, while the window
    // paints and a bar in its status line follows the bytes read.
    std::atomic<std::size_t> read{0}, size{0};
    auto* bar = new QProgressBar(statusBar());
    bar->setObjectName(QStringLiteral("openProgress"));
    bar->setAccessibleName(QStringLiteral("Opening"));
    bar->setRange(0, 100);
    bar->setValue(0);
    statusBar()->addPermanentWidget(bar);
    bar->show();
    QTimer follow;
    connect(&follow, &QTimer::timeout, bar, [&] {
        const std::size_t total = size;
        // Until the first progress report the total is 0, and the bar stays at 0 instead of
        // dividing by it. After that, 3,000 of 12,000 bytes shows 25.
        bar->setValue(total ? static_cast<int>(static_cast<double>(read) * 100.0 / static_cast<double>(total)) : 0);
    });
    follow.start(25);
    // Taken before the window is disabled, which would clear the focus. The QPointer turns null if
    // the widget is deleted while the loop runs.
    const QPointer<QWidget> focused = focusWidget() ? focusWidget() : QApplication::focusWidget();
    // The nested loop below goes on delivering events; disabling the window keeps clicks and keys
    // from starting another command in the middle of the read.
    setEnabled(false);
    QEventLoop loop;
    bool opened = false;
    std::thread worker([&] {
        opened = document.OnOpenDocument(path, error, [&](std::size_t done, std::size_t total) {
            size = total;
            read = done;
            return true;
        });
        // The view's width comes from every line: measured here, not by the
        // window once it shows the text.
        if (opened)
            document.Buffer().WidestColumns(widgets::kTabColumns);
        // Queued to the loop's own thread: if the worker finishes before exec() starts, the quit
        // waits for the loop, where a direct call would be lost and the loop would not end.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    // The worker writes `opened` and `error` without a lock. The join makes them readable here,
    // and the thread must be joined before its object is destroyed.
    worker.join();
    follow.stop();
    // removeWidget only takes the bar out of the status line and hides it, so it is deleted
    // separately.
    statusBar()->removeWidget(bar);
    delete bar;
    // Enabled before the focus goes back, as a disabled widget does not accept it.
    setEnabled(true);
    if (focused)
        focused->setFocus();
    return opened;
}

// The return value tells whether this method dealt with the save, and `saved` whether a file was
// written. A document that is not TKE gives false and leaves `saved` alone; a cancelled choice, a
// refused replacement or a failed write gives true with `saved` false.
bool CMainFrame::SavesElsewhere(CChildFrame& frame, bool& saved)
{
    CSvfStepperDoc& document = frame.Document();
    if (!document.IsTke())
        return false;
    // Asked every time: a TKE file is replaced only by the user's choice.
    const std::string target = chooseTkeTarget(document.GetPathName());
    saved = false;
    if (target.empty() || !MayReplace(target, document.RefusalFor(target)))
        return true;
    std::string error;
    // The target decides the thread, as in WriteDocument: a TKE target is written on a worker, an
    // SVF target directly on this one.
    saved = CSvfStepperDoc::IsTkePath(target)
                ? OffGui(document, [&] { return document.SaveTkeDocument(target, error); })
                : document.SaveTkeDocument(target, error);
    if (!saved)
        InfoBox(error);
    else
        AddRecent(target);
    return true;
}

// Returns only after the worker has ended, so `work` may capture the caller's locals by reference.
// It must not touch widgets, since it runs outside the GUI thread.
bool CMainFrame::OffGui(CSvfStepperDoc& document, const std::function<bool()>& work)
{
    CDocTextBuffer& buffer = document.Buffer();
    // The earlier mode is kept and put back at the end, so a document the user had set read-only
    // stays so after the save.
    const bool wasReadOnly = buffer.IsReadOnlyMode();
    buffer.SetReadOnly(true);
    // A disabled window loses its keyboard focus: it goes back afterwards,
    // also where the window is not the active one (a save dialog was).
    const QPointer<QWidget> focused = focusWidget() ? focusWidget() : QApplication::focusWidget();
    setEnabled(false);
    QEventLoop loop;
    bool saved = false;
    std::thread worker([&] {
        saved = work();
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    setEnabled(true);
    if (focused)
        focused->setFocus();
    buffer.SetReadOnly(wasReadOnly);
    return saved;
}

// Only a busy run on this frame's document holds the window. An idle one lets it close, and
// WindowClosed then decides whether the run ends too.
bool CMainFrame::StaysOpen(CChildFrame& frame)
{
    return m_run && m_run->Document() == &frame.Document() && m_run->Busy();
}

// A run whose document has no window left ends with it: stopped at a
// breakpoint it would otherwise hold the cable until the program ends.
void CMainFrame::WindowClosed()
{
    if (!m_run || m_run->Busy())
        return;
    // A document can have several windows: with two open, closing one finds the other here and the
    // run lives on; closing the second ends it.
    for (QMdiSubWindow* w : Client()->subWindowList()) {
        auto* frame = qobject_cast<CChildFrame*>(w);
        if (frame && &frame->Document() == m_run->Document())
            return;
    }
    // The run is idle here, so ResetAll acts at once instead of being left pending, and the delete
    // that follows has no working thread to wait for.
    m_run->ResetAll();
    delete m_run;
    m_run = nullptr;
}

void CMainFrame::ActiveChanged()
{
    NoteActiveWindow();
    UpdateCommands();
}

// --- the start ---

void CMainFrame::Start()
{
    const std::string file = m_context.CommandLineFile;
    // The name is used up by the first Start; another call would find it empty and make a new
    // document.
    m_context.CommandLineFile.clear();
    // The frame first: the first document window takes its size from the
    // workspace.
    show();
    RestorePosition();
    if (file.empty())
        NewDocument();
    if (!file.empty())
        OpenDocument(file);
}

// --- commands ---

void CMainFrame::UpdateCommands()
{
    const bool busy = m_run && m_run->Busy();
    // Rules only on the commands listed and gives nullopt for the rest. Reset is not listed, so a
    // busy run does not grey it here: it is the way to stop that run.
    const auto rule = [&](std::uint32_t id, bool enabled) -> std::optional<bool> {
        switch (id) {
        // The QPointer turns null when the dialog is deleted, which makes the command available
        // again.
        case cmd::kOptions: return !m_options;
        case cmd::kOutput: return !m_output;
        case cmd::kStep:
        case cmd::kMiniStep:
        case cmd::kGo:
        case cmd::kCableSetup: return enabled && !busy;
        case cmd::kClose:
        case cmd::kSave:
        case cmd::kSaveAs:
        case cmd::kReadOnly: return enabled && !busy;
        default: return std::nullopt;
        }
    };
    UpdateDocumentCommands(rule);
}

void CMainFrame::OnCommand(std::uint32_t id)
{
    // A command in the table that is not built ends here without effect, while an id missing from
    // the table still goes on. The frame gets the first chance at it, then the cases below, and
    // what is left goes to the active document's commands.
    const SvfCommand* command = FindSvfCommand(id);
    if ((command && !command->built) || OnFrameCommand(id))
        return;
    CChildFrame* child = ActiveChild();
    switch (id) {
    case cmd::kCableSetup: CableSetup(); return;
    case cmd::kStep:
    case cmd::kMiniStep:
    case cmd::kGo:
    case cmd::kReset: Stepping(id); return;
    case cmd::kOptions: SvfOptions(); return;
    case cmd::kOutput: SvfOutput(); return;
    case cmd::kTkeEditor: {
        // Every use opens another window of its own.
        auto* editor = new CTkeHexEditorDlg(m_host, this);
        editor->SetModeless(true);
        editor->show();
        return;
    }
    case cmd::kSplit:
        if (child)
            child->SplitCommand();
        return;
    case cmd::kAbout: {
        CAboutDlg about(this);
        about.exec();
        return;
    }
    default: break;
    }
    OnDocumentCommand(id);
}

// --- stepping ---

void CMainFrame::Stepping(std::uint32_t id)
{
    // One run serves the whole window. With a run idle on document A, Step in document B resets
    // and deletes A's run and makes one for B; while A's run is busy, the same Step does nothing.
    CChildFrame* child = ActiveChild();
    if (!child)
        return;
    CSvfStepperDoc* document = &child->Document();
    if (m_run && m_run->Document() != document) {
        // Another document's run ends before this one starts.
        if (m_run->Busy())
            return;
        m_run->ResetAll();
        delete m_run;
        m_run = nullptr;
    }
    if (!m_run) {
        // Without a run there is nothing to reset, so no player is made just for that. This also
        // ends a Reset that has just removed another document's run.
        if (id == cmd::kReset)
            return;
        // The run shares ownership of the document, so the raw pointer captured below stays valid
        // for as long as the run exists.
        std::shared_ptr<CSvfStepperDoc> shared = child->GetEditView()->SharedDocument();
        // Looked up at each call, as windows come and go during a run. The active window wins if
        // it shows the document, otherwise the first one found does; null means none is left, and
        // the run's view checks for that.
        const auto view = [this, document]() -> CSvfStepperView* {
            CChildFrame* active = ActiveChild();
            if (active && &active->Document() == document)
                return active->GetEditView();
            for (QMdiSubWindow* w : Client()->subWindowList()) {
                auto* frame = qobject_cast<CChildFrame*>(w);
                if (frame && &frame->Document() == document)
                    return frame->GetEditView();
            }
            return nullptr;
        };
        // What a run says also goes into its document's status windows.
        m_run = new CSteppingRun(
            m_context, std::move(shared), view,
            [this, document](const std::string& text) {
                ShowStatus(*document, text);
                showBox(text);
            },
            [this, document](const std::string& text) {
                ShowStatus(*document, text);
                InfoBox(text);
            },
            this);
        // The signal comes after the run has joined its worker and cleared its busy state, so
        // RunEnded finds it idle.
        connect(m_run, &CSteppingRun::finished, this, &CMainFrame::RunEnded);
        // Read afresh at each call: an output dialog opened in the middle of a run is found, and a
        // deleted one gives null.
        m_run->outputView = [this] { return m_output.data(); };
    }
    if (id == cmd::kStep)
        m_run->Step();
    else if (id == cmd::kMiniStep)
        m_run->MiniStep(
            m_host, [this] { ViewLogFile(); }, this);
    else if (id == cmd::kGo)
        m_run->Go();
    else
        m_run->ResetAll();
    // Step and Go mark the run busy before they return, so their commands are greyed at once, not
    // when the worker gets going.
    UpdateCommands();
}

// The slave SPI box acts at its click, Cancel or not; OK drops the
// stepping run's cable so that the next Step takes it on the new settings.
void CMainFrame::CableSetup()
{
    // A busy run's worker is using the cable, so its settings stay closed until it ends.
    if (m_run && m_run->Busy())
        return;
    stepper::StepperCableHost host(m_context.settings, m_context.log.get(), m_context.ProgramDirectory,
                                   m_context.LogFileName, *this, "SvfStepper");
    const bool ok = stepper::RunStepperCableSetup(host, *this, [this](CCableSetupDlg& dialog) {
        dialog.AddOption(QStringLiteral("Using &Slave SPI Interface Connection"), "slaveSpi", [this](bool on) {
            // The context keeps the mode for runs made later, which read it when constructed; an
            // existing run has to be told directly.
            m_context.SlaveSpiMode = on;
            if (m_run)
                m_run->SetSlaveSpiMode(on);
        });
    });
    if (ok && m_run)
        m_run->DropCable();
    UpdateCommands();
}

void CMainFrame::SvfOptions()
{
    ShowModeless(m_options, [this] { return new CSvfOptionsDlg(m_host, this); });
}

void CMainFrame::ShowStatus(CSvfStepperDoc& document, const std::string& text)
{
    for (QMdiSubWindow* w : Client()->subWindowList()) {
        auto* frame = qobject_cast<CChildFrame*>(w);
        if (!frame || &frame->Document() != &document || !frame->GetStatusPane())
            continue;
        widgets::CColorEdit* edit = frame->GetStatusPane()->m_editStatus;
        // insertPlainText writes at the cursor and replaces a selection, so without this move a
        // click in the pane would put new text in the middle of the old.
        edit->moveCursor(QTextCursor::End);
        edit->insertPlainText(widgets::ToQt(text).remove(QLatin1Char('\r')));
        edit->ensureCursorVisible();
    }
}

void CMainFrame::SvfOutput()
{
    ShowModeless(m_output, [this] { return new CSvfOutputDlg(this); });
}

bool CMainFrame::StopRuns()
{
    if (!m_run || !m_run->Busy())
        return false;
    // On a busy run this only asks for a stop and returns while the worker may still be going. The
    // true result tells the caller that the run has yet to end; the reset itself follows on the
    // GUI thread.
    m_run->ResetAll();
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The runs come first: while they hold up the close, CloseDocuments is not called. Either one
    // can keep the window open.
    if (CloseWaitsForRuns() || !CloseDocuments()) {
        event->ignore();
        return;
    }
    stepper::CStepperFrame::closeEvent(event);
}

} // namespace svfstepper
