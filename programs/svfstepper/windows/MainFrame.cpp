#include "programs/svfstepper/windows/MainFrame.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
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
#include <thread>

#include "cable/windows/CableSetupDialog.h"
#include "platform/system/LogFile.h"
#include "programs/svfstepper/shell/SvfCommands.h"
#include "programs/svfstepper/shell/SvfStepperDoc.h"
#include "programs/svfstepper/shell/SvfStepperStart.h"
#include "programs/svfstepper/windows/AboutDialog.h"
#include "programs/svfstepper/windows/ChildFrame.h"
#include "programs/svfstepper/windows/SteppingRun.h"
#include "programs/svfstepper/windows/SvfOptionsDialog.h"
#include "programs/svfstepper/windows/TkeHexEditorDialog.h"
#include "programs/svfstepper/windows/SvfStepperView.h"
#include "rules/ConverterRunner.h"
#include "stepper/windows/LogFileOptionsDialog.h"
#include "stepper/windows/StepperCableHost.h"
#include "widgets/DescView.h"
#include "widgets/Menus.h"
#include "widgets/QtText.h"
#include "widgets/TextView.h"
#include "widgets/models/WidgetHost.h"

namespace svfstepper {

namespace {

namespace t = widgets::textcmd;
constexpr const char* kTitle = "SvfStepper Version 1.1";
constexpr const char* kRecentSection = "Recent File List";
constexpr int kRecentCount = 4;

// The commands that need a document.
bool NeedsDocument(std::uint32_t id)
{
    switch (id) {
    case cmd::kClose: case cmd::kSave: case cmd::kSaveAs: case cmd::kPrint: case cmd::kPrintPreview:
    case cmd::kReadOnly: case cmd::kNewWindow: case cmd::kSplit: case cmd::kCascade: case cmd::kTile:
    case cmd::kArrange: case cmd::kStep: case cmd::kMiniStep: case cmd::kGo: case cmd::kReset: return true;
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

CMainFrame::CMainFrame(SvfStepperContext& context, widgets::WidgetHost& host, QWidget* parent)
    : widgets::CMDIFrameWndEx(host, "MainWnd", parent), m_context(context), m_host(host),
      m_actions(new widgets::CommandActions(this)), m_client(new QMdiArea)
{
    setObjectName(QStringLiteral("SvfStepperFrame"));
    setWindowTitle(QString::fromLatin1(kTitle));
    m_actions->AddTable(SvfMenuCommands());
    for (const SvfCommand& c : SvfCommands()) {
        QAction* a = m_actions->Find(c.id);
        a->setStatusTip(QString::fromLatin1(c.built ? c.tip : kNotBuiltTip));
        if (!c.built) {
            a->setEnabled(false);
            a->setToolTip(QString::fromLatin1(kNotBuiltTip));
        }
    }
    for (std::uint32_t id : {cmd::kToolbar, cmd::kStatusBar, cmd::kReadOnly})
        m_actions->Find(id)->setCheckable(true);
    connect(m_actions, &widgets::CommandActions::triggered, this, &CMainFrame::OnCommand);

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
        const auto answer = QMessageBox::question(this, QStringLiteral("SvfStepper"), widgets::ToQt(question),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return answer == QMessageBox::Yes ? 1 : answer == QMessageBox::No ? 0 : -1;
    };
    showBox = [this](const std::string& text) {
        QMessageBox::information(this, QStringLiteral("SvfStepper"), widgets::ToQt(text));
    };
    chooseFile = [this](bool save, const std::string& suggested) {
        const QString filter = QStringLiteral("FILE (*.svf *.tke)");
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
    for (std::uint32_t id : SvfToolbar()) {
        if (id == 0) {
            m_toolBar->addSeparator();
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
    for (const StatusPane& pane : SvfStatusPanes()) {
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
    for (const SvfMenu& menu : SvfMenus(resource)) {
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

CChildFrame* CMainFrame::AddChild(std::shared_ptr<CSvfStepperDoc> document)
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
    auto document = std::make_shared<CSvfStepperDoc>(m_context.ProgramDirectory);
    document->OnNewDocument(++m_newCount);
    WatchModified(*document);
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
    auto document = std::make_shared<CSvfStepperDoc>(m_context.ProgramDirectory);
    std::string error;
    if (!document->OnOpenDocument(full, error)) {
        InfoBox(error);
        return nullptr;
    }
    WatchModified(*document);
    AddRecent(full);
    return AddChild(std::move(document));
}

bool CMainFrame::SaveDocument(CChildFrame& frame, bool saveAs)
{
    CSvfStepperDoc& document = frame.Document();
    std::string path = document.GetPathName();
    if (saveAs || path.empty()) {
        path = chooseFile(true, path.empty() ? document.GetTitle() + ".svf" : path);
        if (path.empty())
            return false;
    }
    std::string error;
    if (!SaveOffThread(document, path, error)) {
        InfoBox(error);
        return false;
    }
    AddRecent(path);
    DocumentModified(&document);
    UpdateCommands();
    return true;
}

void CMainFrame::WatchModified(CSvfStepperDoc& document)
{
    // A TKE save ends on its worker: the window hears of it on its own thread.
    document.Buffer().modifiedChanged = [this, raw = &document](bool) {
        QMetaObject::invokeMethod(this, [this, raw] { DocumentModified(raw); }, Qt::QueuedConnection);
    };
}

bool CMainFrame::SaveOffThread(CSvfStepperDoc& document, const std::string& path, std::string& error)
{
    if (!CSvfStepperDoc::IsTkePath(path))
        return document.OnSaveDocument(path, error);
    // The converter runs on a worker while the window goes on painting; the
    // text cannot change meanwhile.
    CDocTextBuffer& buffer = document.Buffer();
    const bool wasReadOnly = buffer.IsReadOnlyMode();
    buffer.SetReadOnly(true);
    setEnabled(false);
    QEventLoop loop;
    bool saved = false;
    std::thread worker([&] {
        saved = document.OnSaveDocument(path, error);
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    setEnabled(true);
    buffer.SetReadOnly(wasReadOnly);
    return saved;
}

bool CMainFrame::CanCloseChild(CChildFrame& frame)
{
    CSvfStepperDoc* document = &frame.Document();
    if (m_run && m_run->Document() == document && m_run->Busy())
        return false;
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

void CMainFrame::DocumentModified(CSvfStepperDoc* document)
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

CSvfStepperView* CMainFrame::ActiveView() const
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
    UpdateCommands();
}

// --- the start ---

void CMainFrame::Start()
{
    const std::string file = m_context.CommandLineFile;
    m_context.CommandLineFile.clear();
    if (file.empty())
        NewDocument();
    show();
    RestorePosition();
    if (!file.empty())
        OpenDocument(file);
}

// --- commands ---

void CMainFrame::UpdateCommands()
{
    CChildFrame* child = ActiveChild();
    CSvfStepperView* view = child ? child->GetEditView() : nullptr;
    const int resource = child ? 37 : 36;
    if (resource != m_menuResource)
        BuildMenus(resource);
    const bool busy = m_run && m_run->Busy();
    for (const SvfCommand& c : SvfCommands()) {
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
        if (c.id == cmd::kOptions)
            enabled = !m_options;
        if (c.id == cmd::kStep || c.id == cmd::kMiniStep || c.id == cmd::kGo || c.id == cmd::kCableSetup)
            enabled = enabled && !busy;
        if (busy && (c.id == cmd::kClose || c.id == cmd::kSave || c.id == cmd::kSaveAs || c.id == cmd::kReadOnly))
            enabled = false;
        if (c.id == cmd::kClearLog || c.id == cmd::kViewLog)
            enabled = !m_context.LogFileName.empty();
        a->setEnabled(enabled);
    }
    m_actions->Find(cmd::kReadOnly)->setChecked(child && child->Document().IsReadOnly());
    m_actions->Find(cmd::kToolbar)->setChecked(m_toolBar->isVisible() || !isVisible());
    m_actions->Find(cmd::kStatusBar)->setChecked(statusBar()->isVisible() || !isVisible());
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
    CSvfStepperView* view = child ? child->GetEditView() : nullptr;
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

void CMainFrame::OnCommand(std::uint32_t id)
{
    const SvfCommand* command = FindSvfCommand(id);
    if (command && !command->built)
        return;
    CChildFrame* child = ActiveChild();
    CSvfStepperView* view = child ? child->GetEditView() : nullptr;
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
    case cmd::kPrintSetup: widgets::CTextView::PageSetupDialog(m_host, "SvfEdit", this); return;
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
    case cmd::kCableSetup: CableSetup(); return;
    case cmd::kStep:
    case cmd::kMiniStep:
    case cmd::kGo:
    case cmd::kReset: Stepping(id); return;
    case cmd::kOptions: SvfOptions(); return;
    case cmd::kTkeEditor: {
        // Every use opens another window of its own.
        auto* editor = new CTkeHexEditorDlg(m_host, this);
        editor->SetModeless(true);
        editor->show();
        return;
    }
    case cmd::kSplit:
        if (child)
            child->Split(child->Rows() == 2 ? 1 : 2, child->Columns() == 2 ? 1 : 2);
        return;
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
    default: break;
    }
    if (view && IsEditorCommand(id)) {
        view->setFocus();
        view->OnCommand(static_cast<int>(id));
    }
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

// --- stepping ---

void CMainFrame::Stepping(std::uint32_t id)
{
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
        if (id == cmd::kReset)
            return;
        std::shared_ptr<CSvfStepperDoc> shared = child->GetEditView()->SharedDocument();
        const auto view = [this, document]() -> CSvfStepperView* {
            CChildFrame* active = ActiveChild();
            if (active && &active->Document() == document)
                return active->GetEditView();
            for (QMdiSubWindow* w : m_client->subWindowList()) {
                auto* frame = qobject_cast<CChildFrame*>(w);
                if (frame && &frame->Document() == document)
                    return frame->GetEditView();
            }
            return nullptr;
        };
        m_run = new CSteppingRun(
            m_context, std::move(shared), view, [this](const std::string& text) { showBox(text); },
            [this](const std::string& text) { InfoBox(text); }, this);
        connect(m_run, &CSteppingRun::finished, this, &CMainFrame::RunFinished);
    }
    if (id == cmd::kStep)
        m_run->Step();
    else if (id == cmd::kMiniStep)
        m_run->MiniStep(m_host, [this] { ViewLogFile(); }, this);
    else if (id == cmd::kGo)
        m_run->Go();
    else
        m_run->ResetAll();
    UpdateCommands();
}

// The slave SPI box acts at its click, Cancel or not; OK drops the
// stepping run's cable so that the next Step takes it on the new settings.
void CMainFrame::CableSetup()
{
    if (m_run && m_run->Busy())
        return;
    stepper::StepperCableHost host(m_context.settings, m_context.log.get(), m_context.ProgramDirectory,
                                   m_context.LogFileName, *this, "SvfStepper");
    const bool ok = stepper::RunStepperCableSetup(host, *this, [this](CCableSetupDlg& dialog) {
        dialog.AddOption(QStringLiteral("Using &Slave SPI Interface Connection"), "slaveSpi", [this](bool on) {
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
    if (m_options)
        return;
    m_options = new CSvfOptionsDlg(m_host, this);
    m_options->SetModeless(true);
    connect(m_options, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &CMainFrame::UpdateCommands); });
    m_options->show();
    UpdateCommands();
}

void CMainFrame::RunFinished()
{
    UpdateCommands();
    if (m_closeAfterRun) {
        m_closeAfterRun = false;
        close();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The window does not go under its own running work: the run stops
    // before its next statement, and the window closes once it has.
    if (m_run && m_run->Busy()) {
        m_closeAfterRun = true;
        m_run->ResetAll();
        event->ignore();
        return;
    }
    for (QMdiSubWindow* w : m_client->subWindowList()) {
        if (!w->close()) {
            event->ignore();
            return;
        }
    }
    widgets::CMDIFrameWndEx::closeEvent(event);
}

} // namespace svfstepper
