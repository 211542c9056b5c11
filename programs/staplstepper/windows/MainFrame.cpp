#include "programs/staplstepper/windows/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <filesystem>

#include "programs/staplstepper/shell/StaplCommands.h"
#include "programs/staplstepper/shell/StaplStepperDoc.h"
#include "programs/staplstepper/shell/StaplStepperStart.h"
#include "programs/staplstepper/shell/SvfConversion.h"
#include "programs/staplstepper/windows/AboutDialog.h"
#include "programs/staplstepper/windows/ChildFrame.h"
#include "programs/staplstepper/windows/ConvertSvfDialog.h"
#include "programs/staplstepper/windows/DebugRun.h"
#include "programs/staplstepper/debugger/StaplDebugger.h"
#include "programs/staplstepper/windows/StaplPictures.h"
#include "programs/staplstepper/windows/StaplStepperView.h"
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
    : stepper::CStepperFrame(context, host, StaplFrame(), parent), m_context(context), m_host(host)
{
    // Esc asks a Go in progress to stop before its next statement.
    auto* stop = new QAction(this);
    stop->setObjectName(QStringLiteral("stopGo"));
    stop->setShortcut(QKeySequence(Qt::Key_Escape));
    stop->setShortcutContext(Qt::WindowShortcut);
    addAction(stop);
    connect(stop, &QAction::triggered, this, [this] {
        if (CChildFrame* child = ActiveChild())
            if (CDebugRun* run = child->findChild<CDebugRun*>())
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
        return m_actionCombo;
    });
    BuildStatusBar();
    BuildMenus(36);
    UpdateCommands();
}

CMainFrame::~CMainFrame() = default;

// --- documents ---

CChildFrame* CMainFrame::AddChild(std::shared_ptr<CStaplStepperDoc> document)
{
    auto* frame = new CChildFrame(m_host, std::move(document));
    frame->canClose = [this](CChildFrame& f) { return CanCloseChild(f); };
    Client()->addSubWindow(frame);
    PlaceNewWindow(*frame);
    connect(frame->GetEditView(), &widgets::CTextView::stateChanged, this, &CMainFrame::UpdateCommands);
    connect(frame, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &CMainFrame::UpdateCommands); });
    frame->show();
    Client()->setActiveSubWindow(frame);
    NoteActiveWindow(frame);
    frame->GetEditView()->setFocus();
    UpdateCommands();
    return frame;
}

CChildFrame* CMainFrame::NewDocument()
{
    auto document = std::make_shared<CStaplStepperDoc>();
    document->OnNewDocument(++m_newCount);
    document->Buffer().modifiedChanged = [this, raw = document.get()](bool) { DocumentModified(raw); };
    return AddChild(std::move(document));
}

CChildFrame* CMainFrame::OpenDocument(const std::string& path)
{
    std::error_code ec;
    const std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
    for (QMdiSubWindow* w : Client()->subWindowList()) {
        auto* frame = qobject_cast<CChildFrame*>(w);
        if (frame && frame->Document().GetPathName() == full) {
            Client()->setActiveSubWindow(frame);
            return frame;
        }
    }
    auto document = std::make_shared<CStaplStepperDoc>();
    std::string error;
    if (!document->OnOpenDocument(full, error)) {
        InfoBox(error);
        return nullptr;
    }
    document->Buffer().modifiedChanged = [this, raw = document.get()](bool) { DocumentModified(raw); };
    AddRecent(full);
    return AddChild(std::move(document));
}

bool CMainFrame::SaveDocument(CChildFrame& frame, bool saveAs)
{
    CStaplStepperDoc& document = frame.Document();
    std::string path = document.GetPathName();
    if (saveAs || path.empty()) {
        path = chooseFile(true, path.empty() ? document.GetTitle() + ".stp" : path);
        if (path.empty())
            return false;
    }
    std::string error;
    if (!document.OnSaveDocument(path, error)) {
        InfoBox(error);
        return false;
    }
    AddRecent(path);
    DocumentModified(&document);
    // A new or renamed program has its actions now.
    if (ActiveChild() == &frame)
        FillActionCombo();
    UpdateCommands();
    return true;
}

bool CMainFrame::CanCloseChild(CChildFrame& frame)
{
    // A window does not go under its own running command: it is asked to
    // stop, and the window closes at the next try.
    if (CDebugRun* run = frame.findChild<CDebugRun*>(); run && run->Busy()) {
        run->Stop();
        return false;
    }
    CStaplStepperDoc* document = &frame.Document();
    for (QMdiSubWindow* w : Client()->subWindowList()) {
        auto* other = qobject_cast<CChildFrame*>(w);
        if (other && other != &frame && &other->Document() == document)
            return true; // another window keeps the document
    }
    if (!document->IsModified())
        return true;
    const int answer = askSave("Save changes to " + document->GetTitle() + "?");
    if (answer < 0)
        return false;
    return answer == 0 || SaveDocument(frame, false);
}

void CMainFrame::DocumentModified(CStaplStepperDoc* document)
{
    for (QMdiSubWindow* w : Client()->subWindowList()) {
        auto* frame = qobject_cast<CChildFrame*>(w);
        if (frame && &frame->Document() == document)
            frame->UpdateTitle();
    }
}

CChildFrame* CMainFrame::ActiveChild() const
{
    return qobject_cast<CChildFrame*>(CurrentWindow());
}

CStaplStepperView* CMainFrame::ActiveView() const
{
    CChildFrame* frame = ActiveChild();
    return frame ? frame->GetEditView() : nullptr;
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
    const int kept = child ? child->property("actionIndex").toInt() : 0;
    m_actionCombo->setCurrentIndex(kept < m_actionCombo->count() ? kept : 0);
}

CDebugRun* CMainFrame::RunOf(CChildFrame* frame)
{
    if (!frame)
        return nullptr;
    if (auto* run = frame->findChild<CDebugRun*>())
        return run;
    auto* run = new CDebugRun(*frame, m_context, m_host);
    run->actionText = [this, frame] {
        frame->setProperty("actionIndex", m_actionCombo->currentIndex());
        return widgets::FromQt(m_actionCombo->currentText());
    };
    run->changed = [this] { UpdateCommands(); };
    run->outputDialog = [this] { return m_output.data(); };
    run->save = [this, frame] { return SaveDocument(*frame, false); };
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
            const CDebugRun* run = child ? child->findChild<CDebugRun*>() : nullptr;
            return child != nullptr && (id == cmd::kReset || !run || !run->Busy());
        }
        default: return std::nullopt;
        }
    };
    UpdateFrameCommands(child != nullptr, child ? child->GetEditView() : nullptr,
                        child && child->Document().IsReadOnly(), child ? child->Document().GetTitle() : "", rule);
    Actions().Find(cmd::kDebugWindow)->setChecked(child && child->InfoPaneShown());
}

void CMainFrame::StaplOptions()
{
    if (m_options)
        return;
    m_options = new stepper::CStepperOptionsDlg(m_host, stepper::StaplOptionsKind(), QStringLiteral("STAPL Options"),
                                                QStringLiteral("STAPL &Vendor:"), this);
    m_options->SetModeless(true);
    connect(m_options, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &CMainFrame::UpdateCommands); });
    m_options->show();
    UpdateCommands();
}

void CMainFrame::OutputInformation()
{
    if (m_output)
        return;
    m_output = new COutputInfoDlg(this);
    m_output->SetModeless(true);
    connect(m_output, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &CMainFrame::UpdateCommands); });
    m_output->show();
    UpdateCommands();
}

void CMainFrame::OnCommand(std::uint32_t id)
{
    const StaplCommand* command = FindStaplCommand(id);
    if ((command && !command->built) || OnFrameCommand(id))
        return;
    CChildFrame* child = ActiveChild();
    CStaplStepperView* view = child ? child->GetEditView() : nullptr;
    switch (id) {
    case cmd::kNew: NewDocument(); return;
    case cmd::kClose:
        if (child)
            child->close();
        return;
    case cmd::kSave:
    case cmd::kSaveAs:
        if (child)
            SaveDocument(*child, id == cmd::kSaveAs);
        return;
    case cmd::kPrint:
    case cmd::kPrintPreview:
        if (view)
            view->OnCommand(static_cast<int>(id));
        return;
    case cmd::kReadOnly:
        if (child) {
            const std::string said = child->Document().ToggleReadOnly();
            if (!said.empty())
                InfoBox(said);
            UpdateCommands();
        }
        return;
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
    case cmd::kStep:
    case cmd::kMiniStep:
    case cmd::kGo:
    case cmd::kReset: {
        CDebugRun* run = RunOf(ActiveChild());
        if (!run)
            return;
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
    case cmd::kNewWindow:
        if (child)
            AddChild(view->SharedDocument());
        return;
    case cmd::kNextPane:
    case cmd::kPrevPane: CyclePane(id == cmd::kNextPane); return;
    default: break;
    }
    if (view && IsEditorCommand(id)) {
        view->setFocus();
        view->OnCommand(static_cast<int>(id));
    }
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
    if (!output.empty())
        OpenDocument(output);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!CloseDocuments()) {
        event->ignore();
        return;
    }
    stepper::CStepperFrame::closeEvent(event);
}

} // namespace staplstepper
