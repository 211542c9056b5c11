#include "programs/staplstepper/windows/MainFrame.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <filesystem>

#include "platform/system/LogFile.h"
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
#include "rules/ConverterRunner.h"
#include "stepper/windows/LogFileOptionsDialog.h"
#include "stepper/windows/StepperCableHost.h"
#include "stepper/windows/StepperOptionsDialog.h"
#include "widgets/DescView.h"
#include "widgets/Menus.h"
#include "widgets/QtText.h"
#include "widgets/TextView.h"
#include "widgets/models/WidgetHost.h"

namespace staplstepper {

namespace {

namespace t = widgets::textcmd;
constexpr const char* kTitle = "StaplStepper Version 1.0 Beta";
constexpr const char* kRecentSection = "Recent File List";
constexpr int kRecentCount = 4;

// The commands that need a document.
bool NeedsDocument(std::uint32_t id)
{
    switch (id) {
    case cmd::kClose: case cmd::kSave: case cmd::kSaveAs: case cmd::kPrint: case cmd::kPrintPreview:
    case cmd::kReadOnly: case cmd::kNewWindow: case cmd::kCascade: case cmd::kTile: case cmd::kArrange:
    case cmd::kNextPane: case cmd::kPrevPane: return true;
    default: return false;
    }
}

// The commands the editor handles.
bool IsEditorCommand(std::uint32_t id)
{
    if (id == static_cast<std::uint32_t>(t::kGoTo) || id == static_cast<std::uint32_t>(t::kClearBookmarks))
        return true;
    for (const widgets::TextKey& k : widgets::EditorKeyTable())
        if (static_cast<std::uint32_t>(k.command) == id)
            return true;
    return false;
}

// The menu text without the part after the tab.
QString MenuText(const std::string& text)
{
    return widgets::ToQt(text.substr(0, text.find('\t')));
}

} // namespace

CMainFrame::CMainFrame(StaplStepperContext& context, widgets::WidgetHost& host, QWidget* parent)
    : widgets::CMDIFrameWndEx(host, "MainWnd", parent), m_context(context), m_host(host),
      m_actions(new widgets::CommandActions(this)), m_client(new QMdiArea)
{
    setObjectName(QStringLiteral("StaplStepperFrame"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowIcon(ProgramIcon());
    m_actions->AddTable(StaplMenuCommands());
    for (const StaplCommand& c : StaplCommands()) {
        QAction* a = m_actions->Find(c.id);
        a->setStatusTip(QString::fromLatin1(c.built ? c.tip : kNotBuiltTip));
        const QIcon icon = CommandIcon(c.id);
        if (!icon.isNull())
            a->setIcon(icon);
        if (!c.built) {
            a->setEnabled(false);
            a->setToolTip(QString::fromLatin1(kNotBuiltTip));
        }
    }
    for (std::uint32_t id : {cmd::kToolbar, cmd::kStatusBar, cmd::kReadOnly, cmd::kDebugWindow})
        m_actions->Find(id)->setCheckable(true);
    connect(m_actions, &widgets::CommandActions::triggered, this, &CMainFrame::OnCommand);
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

    m_client->setObjectName(QStringLiteral("workspace"));
    m_client->setViewMode(QMdiArea::TabbedView);
    m_client->setTabPosition(QTabWidget::South);
    m_client->setDocumentMode(true);
    setCentralWidget(m_client);
    connect(m_client, &QMdiArea::subWindowActivated, this, &CMainFrame::ActiveChanged);

    for (int i = 1; i <= kRecentCount; ++i) {
        const std::string file = m_host.GetProfileString(kRecentSection, "File" + std::to_string(i), "");
        if (!file.empty())
            m_recent.push_back(file);
    }
    BuildToolBar();
    BuildStatusBar();
    BuildMenus(36);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &CMainFrame::UpdateCommands);

    viewFile = [](const std::string& path) { return rules::StartProcess("xdg-open", {path}, std::string()) > 0; };
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    askSave = [this](const std::string& question) {
        const auto answer = QMessageBox::question(this, QStringLiteral("StaplStepper"), widgets::ToQt(question),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return answer == QMessageBox::Yes ? 1 : answer == QMessageBox::No ? 0 : -1;
    };
    chooseFile = [this](bool save, const std::string& suggested) {
        const QString filter = QStringLiteral("FILE (*.stp *.jam)");
        const QString path =
            save ? QFileDialog::getSaveFileName(this, QStringLiteral("Save As"), widgets::PathToQt(suggested), filter)
                 : QFileDialog::getOpenFileName(this, QStringLiteral("Open Data File"), widgets::PathToQt(suggested),
                                                filter);
        return widgets::PathFromQt(path);
    };
    UpdateCommands();
}

CMainFrame::~CMainFrame()
{
    // The windows going with the frame tell it nothing more.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->disconnect(this);
}

void CMainFrame::BuildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Standard"));
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setIconSize(QSize(16, 16));
    for (std::uint32_t id : StaplToolbar()) {
        if (id == 0) {
            m_toolBar->addSeparator();
        } else if (id == cmd::kActionCombo) {
            m_actionCombo = new QComboBox;
            m_actionCombo->setObjectName(QStringLiteral("actions"));
            m_actionCombo->setAccessibleName(QStringLiteral("Action"));
            m_actionCombo->setFixedWidth(300);
            m_actionCombo->addItem(QStringLiteral("Action Selection..."));
            m_actionCombo->setEnabled(false);
            m_toolBar->addWidget(m_actionCombo);
        } else {
            m_toolBar->addAction(m_actions->Find(id));
        }
    }
}

void CMainFrame::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusbar"));
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("message"));
    bar->addWidget(m_message, 1);
    for (const StatusPane& pane : StaplStatusPanes()) {
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("pane%1").arg(pane.id));
        label->setAlignment(Qt::AlignCenter);
        label->setFixedWidth(label->fontMetrics().horizontalAdvance(QString::fromLatin1(pane.widthText)) + 8);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(label);
        m_panes[pane.id] = label;
    }
    connect(bar, &QStatusBar::messageChanged, this, [this](const QString& text) { m_message->setText(text); });
}

void CMainFrame::BuildMenus(int resource)
{
    m_menuResource = resource;
    QMenuBar* bar = menuBar();
    bar->clear();
    QMenu* last = nullptr;
    for (const StaplMenu& menu : StaplMenus(resource)) {
        const bool sub = menu.title[0] == '>';
        QMenu* popup = sub && last ? last->addMenu(QString::fromLatin1(menu.title + 1))
                                   : bar->addMenu(QString::fromLatin1(menu.title));
        if (!sub)
            last = popup;
        connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
        for (std::uint32_t id : menu.commands) {
            if (id == 0) {
                popup->addSeparator();
            } else if (id == cmd::kRecentFile) {
                if (m_recent.empty()) {
                    QAction* none = popup->addAction(QStringLiteral("Recent File"));
                    none->setEnabled(false);
                }
                for (std::size_t i = 0; i < m_recent.size(); ++i) {
                    QAction* a = m_actions->Action(cmd::kRecentFile + static_cast<std::uint32_t>(i), "Recent");
                    a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(widgets::PathToQt(m_recent[i])));
                    popup->addAction(a);
                }
            } else {
                popup->addAction(m_actions->Find(id));
            }
        }
    }
}

// --- documents ---

CChildFrame* CMainFrame::AddChild(std::shared_ptr<CStaplStepperDoc> document)
{
    auto* frame = new CChildFrame(m_host, std::move(document));
    frame->canClose = [this](CChildFrame& f) { return CanCloseChild(f); };
    m_client->addSubWindow(frame);
    connect(frame->GetEditView(), &widgets::CTextView::stateChanged, this, &CMainFrame::UpdateCommands);
    connect(frame, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &CMainFrame::UpdateCommands); });
    frame->show();
    m_client->setActiveSubWindow(frame);
    m_lastActive = frame;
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
    for (QMdiSubWindow* w : m_client->subWindowList()) {
        auto* frame = qobject_cast<CChildFrame*>(w);
        if (frame && frame->Document().GetPathName() == full) {
            m_client->setActiveSubWindow(frame);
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
    for (QMdiSubWindow* w : m_client->subWindowList()) {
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
    for (QMdiSubWindow* w : m_client->subWindowList()) {
        auto* frame = qobject_cast<CChildFrame*>(w);
        if (frame && &frame->Document() == document)
            frame->UpdateTitle();
    }
}

void CMainFrame::AddRecent(const std::string& path)
{
    std::vector<std::string> list{path};
    for (const std::string& p : m_recent)
        if (p != path && static_cast<int>(list.size()) < kRecentCount)
            list.push_back(p);
    m_recent = list;
    for (int i = 0; i < kRecentCount; ++i)
        m_host.WriteProfileString(kRecentSection, "File" + std::to_string(i + 1),
                                  i < static_cast<int>(m_recent.size()) ? m_recent[static_cast<std::size_t>(i)] : "");
    BuildMenus(m_menuResource);
}

CChildFrame* CMainFrame::ActiveChild() const
{
    // The current window also while the frame itself is not the active one.
    QMdiSubWindow* current = m_client->currentSubWindow();
    if (!current && m_lastActive && m_client->subWindowList().contains(m_lastActive.data()))
        current = m_lastActive.data();
    return qobject_cast<CChildFrame*>(current);
}

CStaplStepperView* CMainFrame::ActiveView() const
{
    CChildFrame* frame = ActiveChild();
    return frame ? frame->GetEditView() : nullptr;
}

QLabel* CMainFrame::Pane(std::uint32_t id) const
{
    const auto it = m_panes.find(id);
    return it == m_panes.end() ? nullptr : it->second;
}

void CMainFrame::ActiveChanged()
{
    if (m_client->activeSubWindow())
        m_lastActive = m_client->activeSubWindow();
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
    return run;
}

// --- the start ---

void CMainFrame::Start()
{
    if (!m_context.OpenFileAtStart)
        NewDocument();
    show();
    RestorePosition();
    if (m_context.OpenFileAtStart) {
        m_context.OpenFileAtStart = false;
        OpenDocument(m_context.CommandLineFile);
    }
}

// --- commands ---

void CMainFrame::UpdateCommands()
{
    CChildFrame* child = ActiveChild();
    CStaplStepperView* view = child ? child->GetEditView() : nullptr;
    const int resource = child ? 37 : 36;
    if (resource != m_menuResource)
        BuildMenus(resource);
    const bool converter = !FindSvfConverter(m_context.ProgramDirectory).empty();
    for (const StaplCommand& c : StaplCommands()) {
        QAction* a = m_actions->Find(c.id);
        if (!c.built) {
            a->setEnabled(false);
            continue;
        }
        bool enabled = true;
        if (IsEditorCommand(c.id))
            enabled = view && view->IsCommandEnabled(static_cast<int>(c.id));
        else if (NeedsDocument(c.id))
            enabled = child != nullptr;
        if (c.id == cmd::kConvertSvf)
            enabled = converter;
        if (c.id == cmd::kClearLog || c.id == cmd::kViewLog)
            enabled = !m_context.LogFileName.empty();
        if (c.id == cmd::kOptions)
            enabled = !m_options;
        if (c.id == cmd::kOutput)
            enabled = !m_output;
        // The cable setup waits while any window's run drives the cable.
        if (c.id == cmd::kCableSetup)
            for (QMdiSubWindow* w : m_client->subWindowList())
                if (const CDebugRun* run = w->findChild<CDebugRun*>(); run && run->Busy())
                    enabled = false;
        if (c.id == cmd::kStep || c.id == cmd::kMiniStep || c.id == cmd::kGo || c.id == cmd::kReset) {
            const CDebugRun* run = child ? child->findChild<CDebugRun*>() : nullptr;
            enabled = child != nullptr && (c.id == cmd::kReset || !run || !run->Busy());
        }
        a->setEnabled(enabled);
    }
    m_actions->Find(cmd::kReadOnly)->setChecked(child && child->Document().IsReadOnly());
    m_actions->Find(cmd::kToolbar)->setChecked(m_toolBar->isVisible() || !isVisible());
    m_actions->Find(cmd::kStatusBar)->setChecked(statusBar()->isVisible() || !isVisible());
    m_actions->Find(cmd::kDebugWindow)->setChecked(child && child->InfoPaneShown());
    m_actions->Find(t::kUndo)->setText(MenuText(view ? view->Editor().UndoMenuText() : "&Undo"));
    m_actions->Find(t::kRedo)->setText(MenuText(view ? view->Editor().RedoMenuText() : "&Redo"));
    for (std::size_t i = 0; i < m_recent.size(); ++i)
        if (QAction* a = m_actions->Find(cmd::kRecentFile + static_cast<std::uint32_t>(i)))
            a->setEnabled(true);
    setWindowTitle(QString::fromLatin1(kTitle) +
                   (child ? QStringLiteral(" - ") + widgets::PathToQt(child->Document().GetTitle()) : QString()));
    UpdatePanes();
}

void CMainFrame::UpdatePanes()
{
    CChildFrame* child = ActiveChild();
    CStaplStepperView* view = child ? child->GetEditView() : nullptr;
    const auto set = [this](std::uint32_t id, const std::string& text) {
        if (QLabel* label = Pane(id)) {
            label->setText(widgets::ToQt(text));
            label->setEnabled(!text.empty());
        }
    };
    set(kPanePosition, view ? view->Editor().PositionText() : "");
    set(kPaneBlank, "");
    set(kPaneLineEnd, view ? view->Editor().LineEndModeText() : "");
    set(kPaneOverwrite, view && view->Editor().Overwrite() ? "OVR" : "");
    set(kPaneReadOnly, child && child->Document().IsReadOnly() ? "Read" : "");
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
    if (command && !command->built)
        return;
    CChildFrame* child = ActiveChild();
    CStaplStepperView* view = child ? child->GetEditView() : nullptr;
    if (id >= cmd::kRecentFile && id < cmd::kRecentFile + kRecentCount) {
        const std::size_t i = id - cmd::kRecentFile;
        if (i < m_recent.size())
            OpenDocument(m_recent[i]);
        return;
    }
    switch (id) {
    case cmd::kNew: NewDocument(); return;
    case cmd::kOpen: {
        const std::string path = chooseFile(false, std::string());
        if (!path.empty())
            OpenDocument(path);
        return;
    }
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
    case cmd::kPrintSetup: widgets::CTextView::PageSetupDialog(m_host, "STAPLEdit", this); return;
    case cmd::kExit: close(); return;
    case cmd::kReadOnly:
        if (child) {
            const std::string said = child->Document().ToggleReadOnly();
            if (!said.empty())
                InfoBox(said);
            UpdateCommands();
        }
        return;
    case cmd::kClearLog: ClearLogFile(); return;
    case cmd::kViewLog: ViewLogFile(); return;
    case cmd::kLogOptions: LogFileOptions(); return;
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
    case cmd::kHelpContents:
    case cmd::kHelp:
    case cmd::kContextHelp: Help(); return;
    case cmd::kToolbar: m_toolBar->setVisible(!m_toolBar->isVisible()); UpdateCommands(); return;
    case cmd::kStatusBar: statusBar()->setVisible(!statusBar()->isVisible()); UpdateCommands(); return;
    case cmd::kNewWindow:
        if (child)
            AddChild(view->SharedDocument());
        return;
    case cmd::kCascade:
        m_client->setViewMode(QMdiArea::SubWindowView);
        m_client->cascadeSubWindows();
        return;
    case cmd::kTile:
        m_client->setViewMode(QMdiArea::SubWindowView);
        m_client->tileSubWindows();
        return;
    case cmd::kArrange: {
        m_client->setViewMode(QMdiArea::SubWindowView);
        int x = 0;
        for (QMdiSubWindow* w : m_client->subWindowList()) {
            if (!w->isMinimized())
                continue;
            w->move(x, m_client->viewport()->height() - w->height());
            x += w->width();
        }
        return;
    }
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

void CMainFrame::InfoBox(const std::string& text)
{
    m_host.ShowMessageBox(text);
}

std::string CMainFrame::DefaultLog() const
{
    return platform::DefaultLogPath(m_context.places.stateDir, m_context.ProgramDirectory, kLogName);
}

void CMainFrame::ViewLogFile()
{
    const std::string& name = m_context.LogFileName;
    if (name.empty())
        return;
    if (::access(name.c_str(), R_OK) != 0) {
        InfoBox("\r\nError opening Report file\r\n" + name + ".\r\nNo OPEN is done.\r\n");
        return;
    }
    // The log stays open: the viewer reads what was written so far.
    if (!viewFile(name))
        InfoBox("Error launching external text editor to view file.\r\n");
}

void CMainFrame::ClearLogFile()
{
    if (!m_context.log || !m_context.log->IsOpen())
        return;
    m_context.log->Clear();
    m_context.log->WriteHeader(kProgramVersion);
}

void CMainFrame::LogFileOptions()
{
    stepper::CLogFileOptionsDlg dialog(m_context.settings, m_host, DefaultLog(), this);
    if (dialog.exec() != QDialog::Accepted || dialog.FileName() == m_context.LogFileName)
        return;
    m_context.LogFileName = dialog.FileName();
    if (m_context.log) {
        m_context.log->Close();
        m_context.log->SetFileName(m_context.LogFileName);
        m_context.log->Open();
        m_context.log->WriteHeader(kProgramVersion);
    }
    UpdateCommands();
}

void CMainFrame::Help()
{
    openUrl(QUrl::fromLocalFile(widgets::PathToQt(HelpPagePath(m_context.ProgramDirectory))));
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
    for (QMdiSubWindow* w : m_client->subWindowList()) {
        if (!w->close()) {
            event->ignore();
            return;
        }
    }
    widgets::CMDIFrameWndEx::closeEvent(event);
}

} // namespace staplstepper
