#include "programs/staplstepper/windows/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>


#include "base/FileDoor.h"
#include "programs/staplstepper/debugger/StaplDebugger.h"
#include "programs/staplstepper/shell/StaplCommands.h"
#include "programs/staplstepper/shell/StaplStepperDoc.h"
#include "programs/staplstepper/shell/StaplStepperStart.h"
#include "programs/staplstepper/shell/SvfConversion.h"
#include "programs/staplstepper/windows/AboutDialog.h"
#include "programs/staplstepper/windows/ChildFrame.h"
#include "programs/staplstepper/windows/ConvertSvfDialog.h"
#include "programs/staplstepper/windows/DebugRun.h"
#include "programs/staplstepper/windows/StaplPictures.h"
#include "programs/staplstepper/windows/StaplStepperView.h"
#include "staplrunner/QorStapl.h"
#include "stepper/windows/StepperCableHost.h"
#include "stepper/windows/StepperOptionsDialog.h"
#include "widgets/DescView.h"
#include "widgets/Menus.h"
#include "widgets/QtText.h"
#include "widgets/TextView.h"
#include "widgets/models/WidgetHost.h"

namespace staplstepper {

namespace {

// The frame's names and tables.
stepper::FrameSpec StaplFrame()
{
    return {"StaplStepper",
            "StaplStepper Version 1.0 Beta",
            "StaplStepperFrame",
            "FILE (*.stp *.jam)",
            "STAPLEdit",
            cmd::kHelpContents,
            &StaplCommands,
            &StaplMenus,
            &StaplToolbar,
            &StaplStatusPanes,
            {cmd::kClose, cmd::kSave, cmd::kSaveAs, cmd::kPrint, cmd::kPrintPreview, cmd::kReadOnly, cmd::kNewWindow,
             cmd::kCascade, cmd::kTile, cmd::kArrange, cmd::kNextPane, cmd::kPrevPane},
            {cmd::kDebugWindow},
            &CommandIcon,
            &ProgramIcon};
}

} // namespace

CMainFrame::CMainFrame(StaplStepperContext& context, widgets::WidgetHost& host, QWidget* parent)
    : CStepperDocFrame(context, host, StaplFrame(), ".stp", parent), m_context(context), m_host(host)
{
    // Esc asks a Go in progress to stop before its next statement.
    auto* stop = new QAction(this);
    stop->setObjectName(QStringLiteral("stopGo"));
    stop->setShortcut(QKeySequence(Qt::Key_Escape));
    stop->setShortcutContext(Qt::WindowShortcut);
    addAction(stop);
    connect(stop, &QAction::triggered, this, [this] {
        if (CDebugRun* run = DocumentRun(ActiveChild()))
            run->Stop();
    });
    connect(Client(), &QMdiArea::subWindowActivated, this, &CMainFrame::ActiveChanged);
    BuildToolBar([this](std::uint32_t id) -> QWidget* {
        if (id != cmd::kActionCombo)
            return nullptr;
        m_actionCombo = new QComboBox;
        m_actionCombo->setObjectName(QStringLiteral("actions"));
        m_actionCombo->setAccessibleName(QStringLiteral("Action"));
        m_actionCombo->setFixedWidth(300);
        m_actionCombo->addItem(QStringLiteral("Action Selection..."));
        m_actionCombo->setEnabled(false);
        // The user's choice is the active document's, by the action's name.
        connect(m_actionCombo, &QComboBox::currentIndexChanged, this, [this] {
            if (CChildFrame* child = ActiveChild())
                child->Document().chosenAction = widgets::FromQt(m_actionCombo->currentText());
        });
        return m_actionCombo;
    });
    BuildStatusBar();
    BuildMenus(36);
    UpdateCommands();
}

CMainFrame::~CMainFrame() = default;

// --- documents ---

void CMainFrame::OpenFile(const std::string& path)
{
    OpenDocument(path);
}

std::shared_ptr<CStaplStepperDoc> CMainFrame::MakeDocument()
{
    return std::make_shared<CStaplStepperDoc>();
}

void CMainFrame::WatchModified(CStaplStepperDoc& document)
{
    document.Buffer().modifiedChanged = [this, raw = &document](bool) { DocumentModified(raw); };
}

void CMainFrame::DocumentSaved(CChildFrame& frame)
{
    // A new or renamed program has its actions now.
    if (ActiveChild() == &frame)
        FillActionCombo();
}

bool CMainFrame::StaysOpen(CChildFrame& frame)
{
    // A window does not go under its own running command: it is asked to
    // stop, and the window closes at the next try.
    CDebugRun* run = frame.findChild<CDebugRun*>();
    if (run && run->Busy()) {
        run->Stop();
        return true;
    }
    // A paused run goes with its window; another window on the document
    // then has it back, writable.
    if (run && run->Open())
        for (QMdiSubWindow* w : Client()->subWindowList())
            if (auto* other = qobject_cast<CChildFrame*>(w);
                other && other != &frame && &other->Document() == &frame.Document()) {
                run->Reset();
                break;
            }
    return false;
}

void CMainFrame::ActiveChanged()
{
    NoteActiveWindow();
    FillActionCombo();
    UpdateCommands();
}

// The actions of the active document's program, its last choice selected.
void CMainFrame::FillActionCombo()
{
    if (!m_actionCombo)
        return;
    CChildFrame* child = ActiveChild();
    const QSignalBlocker block(m_actionCombo);
    m_actionCombo->clear();
    std::vector<std::string> entries{"Action Selection..."};
    if (child) {
        StaplDocument view(child->Document().Buffer());
        entries = ActionEntries(view);
    }
    for (const std::string& e : entries)
        m_actionCombo->addItem(widgets::ToQt(e));
    const bool actions = !(entries.size() == 1 && entries.front() == "Action Selection...");
    m_actionCombo->setEnabled(actions);
    // The document's choice, found by its name wherever an edit moved it;
    // an action no longer there leaves the first one shown.
    int kept = 0;
    if (child && actions) {
        const std::string name = stapl::ActionOfOperation(child->Document().chosenAction);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (!name.empty() && stapl::ActionOfOperation(entries[i]) == name)
                kept = static_cast<int>(i);
    }
    m_actionCombo->setCurrentIndex(kept);
}

// The run of the window's document: a document has one run at a time,
// whichever of its windows opened it; else the window's own, if any.
CDebugRun* CMainFrame::DocumentRun(CChildFrame* frame) const
{
    if (!frame)
        return nullptr;
    for (QMdiSubWindow* w : Client()->subWindowList()) {
        auto* other = qobject_cast<CChildFrame*>(w);
        if (!other || other == frame || &other->Document() != &frame->Document())
            continue;
        if (CDebugRun* run = other->findChild<CDebugRun*>(); run && (run->Busy() || run->Open()))
            return run;
    }
    return frame->findChild<CDebugRun*>();
}

CDebugRun* CMainFrame::RunOf(CChildFrame* frame)
{
    if (!frame)
        return nullptr;
    if (auto* run = DocumentRun(frame))
        return run;
    auto* run = new CDebugRun(*frame, m_context, m_host);
    run->actionText = [this] { return widgets::FromQt(m_actionCombo->currentText()); };
    run->changed = [this] { UpdateCommands(); };
    connect(run, &CDebugRun::finished, this, &CMainFrame::RunEnded);
    run->outputDialog = [this] { return m_output.data(); };
    // The run's own save names an untitled file in a dialog of its own title.
    run->save = [this, frame] { return SaveDocument(*frame, false, "Save Data File"); };
    run->viewLog = [this] { ViewLogFile(); };
    return run;
}

// --- the start ---

void CMainFrame::Start()
{
    // The frame first: the first document window takes its size from the
    // workspace.
    show();
    RestorePosition();
    if (!m_context.OpenFileAtStart)
        NewDocument();
    if (m_context.OpenFileAtStart) {
        m_context.OpenFileAtStart = false;
        OpenDocument(m_context.CommandLineFile);
    }
}

// --- commands ---

void CMainFrame::UpdateCommands()
{
    CChildFrame* child = ActiveChild();
    const bool converter = !FindSvfConverter(m_context.ProgramDirectory).empty();
    const auto rule = [&](std::uint32_t id, bool) -> std::optional<bool> {
        switch (id) {
        case cmd::kConvertSvf: return converter;
        case cmd::kOptions: return !m_options;
        case cmd::kOutput: return !m_output;
        // The cable setup waits while any window's run drives the cable.
        case cmd::kCableSetup:
            for (QMdiSubWindow* w : Client()->subWindowList())
                if (const CDebugRun* run = w->findChild<CDebugRun*>(); run && run->Busy())
                    return false;
            return true;
        case cmd::kStep:
        case cmd::kMiniStep:
        case cmd::kGo:
        case cmd::kReset: {
            const CDebugRun* run = DocumentRun(child);
            return child != nullptr && (id == cmd::kReset || !run || !run->Busy());
        }
        default: return std::nullopt;
        }
    };
    UpdateDocumentCommands(rule);
    Actions().Find(cmd::kDebugWindow)->setChecked(child && child->InfoPaneShown());
}

void CMainFrame::StaplOptions()
{
    ShowModeless(m_options, [this] {
        return new stepper::CStepperOptionsDlg(m_host, stepper::StaplOptionsKind(), QStringLiteral("STAPL Options"),
                                               QStringLiteral("STAPL &Vendor:"), this);
    });
}

void CMainFrame::OutputInformation()
{
    ShowModeless(m_output, [this] { return new COutputInfoDlg(this); });
}

void CMainFrame::OnCommand(std::uint32_t id)
{
    const StaplCommand* command = FindStaplCommand(id);
    if ((command && !command->built) || OnFrameCommand(id))
        return;
    switch (id) {
    case cmd::kCableSetup: {
        stepper::StepperCableHost host(m_context.settings, m_context.log.get(), m_context.ProgramDirectory,
                                       m_context.LogFileName, *this, "StaplStepper");
        stepper::RunStepperCableSetup(host, *this);
        return;
    }
    case cmd::kConvertSvf: ConvertSvf(); return;
    case cmd::kOptions: StaplOptions(); return;
    case cmd::kOutput: OutputInformation(); return;
    case cmd::kDebugWindow:
        if (CChildFrame* child = ActiveChild())
            child->ToggleInfoPane();
        UpdateCommands();
        return;
    case cmd::kClearStatus:
        if (CChildFrame* child = ActiveChild())
            child->GetStatusPane()->m_editStatus->Clear();
        return;
    case cmd::kStep:
    case cmd::kMiniStep:
    case cmd::kGo:
    case cmd::kReset: {
        CDebugRun* run = RunOf(ActiveChild());
        if (!run)
            return;
        // The editor shows where the run stands: its line is selected,
        // which a view without the focus does not draw. The run of the
        // document goes on in the window that opened it.
        activateWindow();
        if (CChildFrame* own = run->Frame(); own != ActiveChild())
            Client()->setActiveSubWindow(own);
        ActiveChild()->GetEditView()->setFocus();
        if (id == cmd::kStep)
            run->Step();
        else if (id == cmd::kMiniStep)
            run->MiniStep();
        else if (id == cmd::kGo)
            run->Go();
        else
            run->Reset();
        return;
    }
    case cmd::kAbout: {
        CAboutDlg about(this);
        about.exec();
        return;
    }
    case cmd::kNextPane:
    case cmd::kPrevPane: CyclePane(id == cmd::kNextPane); return;
    default: break;
    }
    OnDocumentCommand(id);
}

void CMainFrame::CyclePane(bool)
{
    CChildFrame* child = ActiveChild();
    if (!child)
        return;
    // The editor and the status pane take turns.
    QWidget* status = child->GetStatusPane()->m_editStatus;
    if (child->GetEditView()->hasFocus())
        status->setFocus();
    else
        child->GetEditView()->setFocus();
}

void CMainFrame::ConvertSvf()
{
    CConvertSVFtoSTAPLDlg dialog(m_host, m_context.ProgramDirectory, this);
    dialog.exec();
    const std::string output = dialog.OutputName();
    // A failed conversion left the older file, which is no result to show;
    // an output refused as a file in use (a settings file, a log, another
    // window's document) is none either.
    if (!output.empty() && !dialog.LastConversionFailed() && bkit::FilesInUse::Check(output).empty())
        OpenDocument(output);
}

bool CMainFrame::StopRuns()
{
    bool busy = false;
    for (CDebugRun* run : Client()->findChildren<CDebugRun*>())
        if (run->Busy()) {
            run->Stop();
            busy = true;
        }
    return busy;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (CloseWaitsForRuns() || !CloseDocuments()) {
        event->ignore();
        return;
    }
    stepper::CStepperFrame::closeEvent(event);
}

} // namespace staplstepper
