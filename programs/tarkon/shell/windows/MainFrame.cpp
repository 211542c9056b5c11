#include "programs/tarkon/shell/windows/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "base/SameFile.h"
#include "programs/tarkon/cablescan/CableSetupCommand.h"
#include "programs/tarkon/dialogs/diagnostics/ScanLinker.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/support/AppOptions.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/output/LogFile.h"
#include "programs/tarkon/shell/windows/AboutDialog.h"
#include "programs/tarkon/shell/windows/BackgroundDialog.h"
#include "programs/tarkon/shell/windows/FileLocationsDialog.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/ShellPictures.h"
#include "programs/tarkon/shell/windows/SupportDialog.h"
#include "rules/ConverterRunner.h"
#include "widgets/Controls.h"
#include "widgets/DesktopFiles.h"
#include "widgets/HelpKeys.h"
#include "widgets/Menus.h"
#include "widgets/QtText.h"
#include "widgets/models/MenuModel.h"
#include "widgets/models/ToolBarPrompts.h"
#include "widgets/models/WidgetHost.h"

namespace tarkon {
namespace {

constexpr const char* kRecentSection = "Recent File List";

// A failure of a command: in a box, and in the log and the status pane.
void Report(ShellContext& context, const std::string& text)
{
    DisplayMessageBox(context, text);
    DisplayMessage(context, text);
}

} // namespace

std::string MainFrameTitle()
{
    return std::string(kProgramTitle) + " Version  " + kProgramVersion;
}

CMainFrame::CMainFrame(ShellContext& context, widgets::WidgetHost& host, ChainViewFactory factory, QWidget* parent)
    : widgets::CMDIFrameWndEx(host, "MainWnd", parent), m_context(context), m_host(host), m_factory(std::move(factory)),
      m_actions(new widgets::CommandActions(this)), m_client(new widgets::CMDIClientWnd(host, this))
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(widgets::ToQt(MainFrameTitle()));
    setCentralWidget(m_client);
    m_ui = std::make_unique<QtShellUi>(this, [this] { CloseAllChainWindows(); });
    m_ui->SetContext(&m_context);

    // The program's picture on every window of the program, as on the tray.
    QApplication::setWindowIcon(ProgramIcon());
    setWindowIcon(ProgramIcon());

    m_actions->AddTable(MenuCommands(CommandOwner::Frame));
    for (const ShellCommand& c : ShellCommands()) {
        QAction* action = m_actions->Find(c.id);
        // The chain window binds the keys of its commands; the item names them.
        if (action && c.owner == CommandOwner::ChainView)
            action->setText(QString::fromLatin1(c.text));
        if (action && c.prompt) {
            const widgets::PromptParts parts = widgets::SplitPrompt(c.prompt);
            action->setStatusTip(QString::fromLatin1(parts.prompt.c_str()));
            action->setToolTip(QString::fromLatin1(parts.tip.c_str()));
        }
    }
    // The help keys are on no menu: the frame itself takes them.
    for (const std::uint32_t id : {cmd::kHelpKey, cmd::kContextHelp})
        addAction(m_actions->Find(id));
    // The same keys in the program's dialogs open their pages.
    widgets::InstallHelpKeys(
        this, [this] { return m_context.g_strStartDir + "/" + kHelpPage; },
        [this](const std::string& page) { widgets::OpenWithDesktop(m_host, page); });
    if (QAction* editBar = m_actions->Find(cmd::kEditBar))
        editBar->setCheckable(true);
    if (QAction* tree = m_actions->Find(cmd::kDeviceTree))
        tree->setCheckable(true);
    connect(m_actions, &widgets::CommandActions::triggered, this, &CMainFrame::OnCommand);
    connect(m_client, &QMdiArea::subWindowActivated, this, &CMainFrame::ActivePaneChanged);

    for (int i = 1; i <= cmd::kRecentFileCount; ++i)
        if (std::string file = m_host.GetProfileString(kRecentSection, "File" + std::to_string(i), ""); !file.empty())
            m_recentFiles.push_back(std::move(file));
    BuildMenus(8);
    BuildToolBar();
    UpdateCommands();
    SetStatusText("Ready");
    resize(1000, 700);
    widgets::CentreWindowOnScreen(this);
}

CMainFrame::~CMainFrame()
{
    // The chain windows go after the members: their last activation must
    // not reach the shell's requests, which are gone by then.
    disconnect(m_client, nullptr, this, nullptr);
    m_context.ui = m_context.ui == m_ui.get() ? nullptr : m_context.ui;
}

void CMainFrame::BuildMenus(int resource)
{
    if (resource == m_menuResource)
        return;
    m_menuResource = resource;
    menuBar()->clear();
    // Some commands have another text and key with a chain window (Import).
    for (const ShellCommand& c : ShellCommands()) {
        QAction* a = c.chainText ? m_actions->Find(c.id) : nullptr;
        if (!a)
            continue;
        const std::string text = resource == 9 ? c.chainText : c.text;
        a->setText(widgets::ToQt(text.substr(0, text.find('\t'))));
        a->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(resource == 9 ? c.chainKeys : c.keys)));
    }
    std::map<std::string, QMenu*> popups;
    for (const ShellMenu& menu : ShellMenus(resource)) {
        const QString title = QString::fromLatin1(menu.title);
        QMenu* popup =
            menu.parent && popups.count(menu.parent) ? popups[menu.parent]->addMenu(title) : menuBar()->addMenu(title);
        popups[menu.title] = popup;
        popup->setToolTipsVisible(true);
        // As the menu opens, its launchers look for their programs again.
        connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
        for (const std::uint32_t id : menu.commands) {
            if (id == 0) {
                popup->addSeparator();
            } else if (id == cmd::kRecentFile) {
                for (int i = 0; i < cmd::kRecentFileCount; ++i)
                    popup->addAction(m_actions->Find(cmd::kRecentFile + static_cast<std::uint32_t>(i)));
            } else if (QAction* action = m_actions->Find(id)) {
                popup->addAction(action);
            }
        }
    }
    ShowRecentFiles();
    UpdateOptionChecks();
}

// A greyed "Recent File" stands in while there is none.
void CMainFrame::ShowRecentFiles()
{
    for (std::size_t i = 0; i < static_cast<std::size_t>(cmd::kRecentFileCount); ++i) {
        QAction* a = m_actions->Find(cmd::kRecentFile + static_cast<std::uint32_t>(i));
        if (!a)
            continue;
        const bool listed = i < m_recentFiles.size();
        a->setVisible(listed || i == 0);
        a->setEnabled(listed);
        a->setText(listed ? QStringLiteral("&%1 %2").arg(i + 1).arg(widgets::PathToQt(m_recentFiles[i]))
                          : QStringLiteral("Recent File"));
    }
}

void CMainFrame::AddRecentFile(const std::string& path)
{
    std::erase(m_recentFiles, path);
    m_recentFiles.insert(m_recentFiles.begin(), path);
    if (m_recentFiles.size() > static_cast<std::size_t>(cmd::kRecentFileCount))
        m_recentFiles.resize(cmd::kRecentFileCount);
    StoreRecentFiles();
}

void CMainFrame::StoreRecentFiles()
{
    for (std::size_t i = 0; i < static_cast<std::size_t>(cmd::kRecentFileCount); ++i)
        m_host.WriteProfileString(kRecentSection, "File" + std::to_string(i + 1),
                                  i < m_recentFiles.size() ? m_recentFiles[i] : std::string());
    ShowRecentFiles();
}

// Legacy chain files are imported, others opened as chain files; one that
// is gone leaves the list, and its window says so.
void CMainFrame::OpenRecentFile(std::size_t index)
{
    if (index >= m_recentFiles.size())
        return;
    const std::string path = m_recentFiles[index];
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        AddRecentFile(path);
    } else {
        std::erase(m_recentFiles, path);
        StoreRecentFiles();
    }
    OpenChainWindow(path);
}

// The check marks follow the settings, whoever changed them.
void CMainFrame::UpdateOptionChecks()
{
    const auto check = [this](std::uint32_t id, bool on) {
        if (QAction* a = m_actions->Find(id)) {
            a->setCheckable(true);
            a->setChecked(on);
        }
    };
    const int scan = ReadAutoScanMode(m_context);
    check(cmd::kLimitedScan, scan == 0);
    check(cmd::kFullScan, scan == 1);
    check(cmd::kCustomScan, scan == 2);
    const int ues = ReadUesDisplayMode(m_context);
    check(cmd::kUesHex, ues == 1);
    check(cmd::kUesAscii, ues == 2);
    check(cmd::kUesDecimal, ues == 3);
    const bool wait = ReadCableLockWait(m_context);
    check(cmd::kLockWaitOn, wait);
    check(cmd::kLockWaitOff, !wait);
    const bool monitor = ReadMonitorConnection(m_context);
    check(cmd::kMonitorOn, monitor);
    check(cmd::kMonitorOff, !monitor);
}

bool CMainFrame::OptionCommand(std::uint32_t id)
{
    switch (id) {
    case cmd::kLimitedScan:
    case cmd::kFullScan:
    case cmd::kCustomScan:
        WriteAutoScanMode(m_context, id == cmd::kFullScan ? 1 : id == cmd::kCustomScan ? 2 : 0);
        break;
    case cmd::kUesHex:
    case cmd::kUesAscii:
    case cmd::kUesDecimal:
        WriteUesDisplayMode(m_context, id == cmd::kUesAscii ? 2 : id == cmd::kUesDecimal ? 3 : 1);
        break;
    case cmd::kLockWaitOn:
    case cmd::kLockWaitOff: SetCableLockWait(m_context, id == cmd::kLockWaitOn); break;
    case cmd::kMonitorOn:
    case cmd::kMonitorOff: WriteMonitorConnection(m_context, id == cmd::kMonitorOn); break;
    case cmd::kDriverInstaller:
        // The suite's driver checks, when they stand beside the program; else
        // what they would have said about the cables.
        if (!ProgramPresent(id)) {
            const std::string text = "\r\nFile qorDriverInstl.exe cannot be opened or\r\ncannot be found in the same "
                                     "directory as Tarkon.EXE\r\n This file is necessary to install/Uninstall BVK NT "
                                     "driver.\r\n\r\n" +
                                     CableRulesInstructions(m_context.g_strStartDir);
            DisplayMessageBox(m_context, text);
            DisplayConsoleMessage(m_context, text);
        } else {
            Launch(id);
        }
        return true;
    case cmd::kUsbDriverInstaller: DisplayMessageBox(m_context, CableRulesInstructions(m_context.g_strStartDir)); return true;
    default: return false;
    }
    UpdateOptionChecks();
    return true;
}

void CMainFrame::OpenOrImport(bool import)
{
    const QString path = import ? QFileDialog::getOpenFileName(this, QStringLiteral("Open Import File"), QString(),
                                                               QStringLiteral("Import file (*.dld *.wch);;ALL (*)"))
                                : QFileDialog::getOpenFileName(this, QStringLiteral("Open .XCF File"), QString(),
                                                               QStringLiteral("XCF (*.xcf);;ALL (*)"));
    if (path.isEmpty())
        return;
    const std::string file = widgets::PathFromQt(path);
    // Only legacy chain files are imported, whatever folder they are in.
    if (import && !IsImportFile(file)) {
        DisplayMessageBox(m_context, "\r\n" + file + " is no legacy chain file (*.dld, *.wch).\r\n");
        return;
    }
    OpenChainWindow(file);
    if (!import)
        AddRecentFile(file);
}

void CMainFrame::BuildToolBar()
{
    // The buttons of tool bar resources 8 and 9 that the command table has.
    const auto fill = [this](QToolBar* bar, int resource) {
        const widgets::ToolbarResource* buttons = widgets::FindToolbar(resource);
        for (const std::uint32_t id : buttons ? buttons->commands : std::vector<std::uint32_t>{}) {
            if (id == 0)
                bar->addSeparator();
            else if (QAction* action = FindShellCommand(id) ? m_actions->Find(id) : nullptr)
                bar->addAction(action);
        }
    };
    m_toolBar = addToolBar(QStringLiteral("Standard"));
    m_toolBar->setObjectName(QStringLiteral("MainToolBar"));
    fill(m_toolBar, 8);
    // The chain window's bar, the first of its kind.
    m_editBar = addToolBar(QStringLiteral("Toolbar #1"));
    m_editBar->setObjectName(QStringLiteral("EditToolBar"));
    fill(m_editBar, 9);
    m_editBar->hide();
}

CChildFrame* CMainFrame::OpenChainWindow(const std::string& chainFile)
{
    // A chain already open, under any spelling of its name, is shown in its
    // window, edits and all: a second window would hold it too, and neither
    // could then save it.
    for (QMdiSubWindow* sub : m_client->subWindowList()) {
        auto* open = qobject_cast<CChildFrame*>(sub);
        const std::string held = !open ? std::string() : open->reportChainFile ? open->reportChainFile() : open->ChainFile();
        if (!chainFile.empty() && bkit::IsSameFile(held, chainFile)) {
            m_client->setActiveSubWindow(open);
            ActivePaneChanged();
            open->ActivateChainView();
            return open;
        }
    }
    // Column titles as start-up read them; the chain view brings its own.
    static const std::vector<std::string> kColumns = {"Device List", "FileName/IR-Length", "Operation", "Status"};
    auto* child = new CChildFrame(m_host, chainFile, kColumns, m_factory);
    m_client->addSubWindow(child);
    child->show();
    m_client->setActiveSubWindow(child);
    ActivePaneChanged();
    // The new window takes the keys: its commands' keys work at once.
    child->ActivateChainView();
    return child;
}

CChildFrame* CMainFrame::ActiveChainWindow() const
{
    return qobject_cast<CChildFrame*>(m_client->activeSubWindow());
}

void CMainFrame::ActivePaneChanged()
{
    CChildFrame* child = ActiveChainWindow();
    if (!child && !m_client->subWindowList().isEmpty())
        child = qobject_cast<CChildFrame*>(m_client->subWindowList().last());
    m_ui->SetActivePane(child ? child->StatusPane() : nullptr);
    BuildMenus(child ? 9 : 8);
    // The edit bar shows as the user left it.
    if (QAction* editBar = m_actions->Find(cmd::kEditBar))
        editBar->setChecked(ReadSetting(m_context, "TARKONSYS GUI", "View Edit Bar") != "FALSE");
    MirrorChainWindow(child);
    UpdateCommands();
}

void CMainFrame::SetDialogOpeners(ShellDialogOpeners openers)
{
    m_openers = std::move(openers);
    UpdateCommands();
}

void CMainFrame::MirrorChainWindow(CChildFrame* child)
{
    if (m_mirror && child == m_mirrored)
        return;
    delete m_mirror;
    m_mirror = new QObject(this);
    m_mirrored = child;
    widgets::CommandActions* own = child ? child->Commands() : nullptr;
    if (!own)
        return;
    for (const ShellCommand& c : ShellCommands()) {
        QAction* item = c.owner == CommandOwner::ChainView ? m_actions->Find(c.id) : nullptr;
        QAction* command = item ? own->Find(c.id) : nullptr;
        if (command)
            connect(command, &QAction::changed, m_mirror, [item, command] { item->setEnabled(command->isEnabled()); });
    }
}

void CMainFrame::UpdateCommands()
{
    CChildFrame* child = ActiveChainWindow();
    widgets::CommandActions* own = child && child == m_mirrored ? child->Commands() : nullptr;
    CommandState state;
    state.chainWindow = child != nullptr;
    state.cableBusy = m_runActive;
    state.logFile = !m_context.g_strLogFileName.empty();
    state.scanner = m_factory != nullptr;
    state.dialogPresent = [this](std::uint32_t id) { return m_openers.Serves(id); };
    state.linkerDialog = m_openers.scanLinker != nullptr;
    state.linkerOpen = IsScanBoardDlgOpen();
    state.generatorDialog = m_openers.bsdlGenerator != nullptr;
    state.ownRule = [this](std::uint32_t id) { return m_openers.allows && m_openers.allows(id); };
    state.programPresent = [this](std::uint32_t id) { return ProgramPresent(id); };
    for (const ShellCommand& c : ShellCommands()) {
        QAction* item = m_actions->Find(c.id);
        if (!item)
            continue;
        if (c.owner == CommandOwner::ChainView) {
            const QAction* command = own ? own->Find(c.id) : nullptr;
            item->setEnabled(command && command->isEnabled());
        } else {
            item->setEnabled(CommandEnabled(c, state));
        }
    }
    ShowRecentFiles();
    if (QAction* tree = m_actions->Find(cmd::kDeviceTree))
        tree->setChecked(child && child->TreePaneShown());
    if (m_editBar)
        m_editBar->setVisible(child != nullptr && m_actions->Find(cmd::kEditBar)->isChecked());
}

bool CMainFrame::ProgramPresent(std::uint32_t id) const
{
    const char* file = FileBeside(id);
    std::error_code ec;
    return file && std::filesystem::is_regular_file(m_context.g_strStartDir + "/" + file, ec);
}

void CMainFrame::SetRunActive(bool active)
{
    m_runActive = active;
    if (QThread::currentThread() == thread())
        UpdateCommands();
    else
        QMetaObject::invokeMethod(this, [this] { UpdateCommands(); }, Qt::QueuedConnection);
}

// The new window scans on its own worker; the cable is one, so no scan
// starts while a run holds it.
void CMainFrame::OpenScanWindow(std::uint32_t id)
{
    if (m_runActive)
        return;
    if (ReadSetting(m_context, "Port and Cable Setting", "Cable") == "NARV Serial") {
        DisplayMessageBox(m_context, "\r\nScan is not supported with NARV serial Download Cable in this Version.\r\n");
        return;
    }
    if (!m_factory)
        return;
    m_context.g_nChainScanPending = id == cmd::kScanChain ? 4 : 5;
    OpenChainWindow(std::string());
    m_context.g_nChainScanPending = 0;
}

std::vector<std::string> CMainFrame::ChainFilesInUse() const
{
    std::vector<std::string> files;
    for (QMdiSubWindow* w : m_client->subWindowList()) {
        auto* child = qobject_cast<CChildFrame*>(w);
        if (!child)
            continue;
        files.push_back(child->ChainFile());
        if (child->filesInUse)
            for (std::string& file : child->filesInUse())
                files.push_back(std::move(file));
    }
    return files;
}

void CMainFrame::CloseAllChainWindows()
{
    m_client->closeAllSubWindows();
    ActivePaneChanged();
}

void CMainFrame::AddTrayIcon()
{
    if (m_tray)
        return;
    m_tray = new widgets::CTrayIcon(this);
    m_tray->SetIcon(ProgramIcon());
    m_tray->SetToolTip(TrayToolTip());
    m_tray->Add();
    connect(m_tray, &widgets::CTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            OnCommand(cmd::kShowMain);
        else if (reason == QSystemTrayIcon::Context)
            PopupTrayMenu(QCursor::pos());
    });
}

void CMainFrame::PopupTrayMenu(const QPoint& at)
{
    // From the tray menu on, every menu of the program has the flat look.
    widgets::OvrelMenu::SetLookMode(1);
    widgets::OvrelMenu::SetSelectDisabledMode(false);
    widgets::OvrelMenu::SetFlatImage3D(true);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("TrayMenu"));
    for (const TrayMenuItem& item : TrayMenu()) {
        if (!item.text) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(QString::fromLatin1(item.text));
        a->setData(static_cast<uint>(item.id));
        if (QAction* shared = m_actions->Find(item.id)) {
            a->setIcon(shared->icon());
            a->setEnabled(shared->isEnabled());
        }
    }
    if (QAction* chosen = menu.exec(at))
        OnCommand(chosen->data().toUInt());
}

void CMainFrame::SetStatusText(const std::string& text)
{
    m_statusText = widgets::ToQt(text.substr(0, 255));
    statusBar()->showMessage(m_statusText);
}

bool CMainFrame::event(QEvent* event)
{
    // A command's prompt shows while the pointer is on it; once it leaves,
    // the run's own text comes back rather than an empty bar.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        statusBar()->showMessage(tip.isEmpty() ? m_statusText : tip);
        return true;
    }
    return widgets::CMDIFrameWndEx::event(event);
}

void CMainFrame::OnCommand(std::uint32_t id)
{
    const ShellCommand* command = FindShellCommand(id);
    if (command && command->owner == CommandOwner::ChainView) {
        // The active chain window runs it as its own key would.
        CChildFrame* child = ActiveChainWindow();
        if (QAction* own = child && child->Commands() ? child->Commands()->Find(id) : nullptr)
            own->trigger();
        UpdateCommands();
        return;
    }
    if (OptionCommand(id))
        return;
    if (id >= cmd::kRecentFile && id < cmd::kRecentFile + cmd::kRecentFileCount) {
        OpenRecentFile(id - cmd::kRecentFile);
        return;
    }
    switch (id) {
    case cmd::kScanChain:
    case cmd::kScanMixed: OpenScanWindow(id); return;
    case cmd::kClearStatus:
        if (CChildFrame* child = ActiveChainWindow())
            child->OnClearStatusWindow();
        return;
    case cmd::kOpen:
    case cmd::kImport: OpenOrImport(id == cmd::kImport); return;
    case cmd::kNew: OpenChainWindow(std::string()); return;
    case cmd::kExit: close(); return;
    case cmd::kAbout: {
        CTarkonAboutDlg dialog(m_context, this, m_openers.deviceSupportList);
        dialog.exec();
        return;
    }
    case cmd::kSupportRequest: {
        CChildFrame* chain = ActiveChainWindow();
        const std::string chainFile =
            !chain ? std::string() : chain->reportChainFile ? chain->reportChainFile() : chain->ChainFile();
        COnLineAssistanceDlg dialog(m_context, chainFile, this);
        dialog.exec();
        return;
    }
    case cmd::kFileLocations: {
        CFileLocationsDlg dialog(
            m_context, m_host, [this] { return CloseChainWindowsAsking(); }, this);
        dialog.KeepFromLog(ChainFilesInUse());
        if (dialog.exec() == QDialog::Accepted)
            SwitchLogFile(dialog.m_bWriteLogFile ? dialog.m_strLogFileName : std::string());
        return;
    }
    case cmd::kBackground: {
        CBackgroundDlg dialog(*m_client, m_backgroundAutoSave, this);
        dialog.exec();
        return;
    }
    case 518:
    case 944:
    case 954:
    case 1162:
    case 1163:
        if (m_openers.scanLinker && !IsScanBoardDlgOpen() && !m_runActive) {
            for (const auto& [command, ports, asset] : dialogs::LinkerModels())
                if (command == id)
                    m_scanBoardDlg = m_openers.scanLinker(this, ports, asset);
            // Its end lets the five commands go again.
            if (m_scanBoardDlg)
                connect(m_scanBoardDlg, &QObject::destroyed, this, [this] { UpdateCommands(); });
            UpdateCommands();
        }
        return;
    case 910:
        if (m_openers.bsdlGenerator)
            m_openers.bsdlGenerator(this);
        return;
    case cmd::kCableSetup: {
        // The active chain window sets the cable up with its project.
        CChildFrame* child = ActiveChainWindow();
        if (QAction* own = child && child->Commands() ? child->Commands()->Find(id) : nullptr)
            own->trigger();
        else if (!m_runActive)
            dialogs::OnCableSetup(m_context);
        return;
    }
    case cmd::kViewLog: ViewLogFile(); return;
    case cmd::kPrintSetup: {
        // The page of the printer every chain window's Print uses.
        QPageSetupDialog dialog(&Printer(), this);
        dialog.setObjectName(QStringLiteral("PrintSetupDialog"));
        dialog.exec();
        return;
    }
    case cmd::kHelp:
    case cmd::kHelpKey:
    case cmd::kContextHelp: widgets::OpenWithDesktop(m_host, m_context.g_strStartDir + "/" + kHelpPage); return;
    case cmd::kTutorials:
        if (ProgramPresent(id))
            widgets::OpenWithDesktop(m_host, m_context.g_strStartDir + "/" + kTutorialFile);
        return;
    case cmd::kClearLog: ClearLogFile(); return;
    case cmd::kEditBar: {
        // The item has toggled its check: the edit bar follows and the
        // choice is kept.
        const bool shown = m_actions->Find(cmd::kEditBar)->isChecked();
        WriteSetting(m_context, "TARKONSYS GUI", "View Edit Bar", shown ? "TRUE" : "FALSE");
        UpdateCommands();
        return;
    }
    case cmd::kShowMain:
        // Back as it was left: a maximized frame comes back maximized.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        show();
        raise();
        activateWindow();
        return;
    default:
        // The dialogs the start-up handed in; none while a run reads the
        // database they change.
        if (command && (command->rules & rule::kDialogWindow)) {
            if (m_openers.Serves(id) && !m_runActive)
                m_openers.open(this, id);
            return;
        }
        Launch(id);
    }
}

// A missing program is reported, not started.
void CMainFrame::Launch(std::uint32_t id)
{
    const Launcher* launcher = FindLauncher(id);
    // A program waited for would change the database under a run.
    if (!launcher || (launcher->waits && m_runActive))
        return;
    const std::string path = m_context.g_strStartDir + "/" + launcher->program;
    if (id == cmd::kKestrad && ReadSetting(m_context, "Port and Cable Setting", "Cable") == "NARV Serial")
        DisplayMessageBox(m_context,
                          "\r\nWarning: Kestrad is not supported NARV serial Download Cable in this Version.\r\n");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Report(m_context, "\r\nError loading \r\n" + path + ".");
        return;
    }
    // A run keeps its cable to its end; the program waits for it then.
    if (!m_runActive)
        ReleaseCable(m_context, launcher->release);
    std::vector<std::string> args;
    if (launcher->directoryArgument)
        args.push_back(launcher->directoryPrefix + m_context.g_strStartDir);
    if (!launcher->waits) {
        if (rules::StartProcess(path, args, m_context.g_strStartDir) <= 0)
            Report(m_context, "\r\nError running \r\n" + path + ".");
        return;
    }
    // The database installer: the window waits for it, then the database it
    // changed is read again (a failed read keeps the one in force).
    const rules::ProcessResult result = rules::RunProcess(path, args, m_context.g_strStartDir);
    if (!result.started) {
        Report(m_context, "\r\nError running \r\n" + path + ".");
        return;
    }
    if (result.Succeeded())
        ReloadDeviceDatabase(m_context);
}

QPrinter& CMainFrame::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool CMainFrame::CloseChainWindowsAsking()
{
    m_client->closeAllSubWindows();
    ActivePaneChanged();
    return m_client->subWindowList().isEmpty();
}

void CMainFrame::SwitchLogFile(const std::string& name)
{
    tarkon::SwitchLogFile(m_context, name);
    UpdateCommands();
}

void CMainFrame::ViewLogFile()
{
    const std::string& log = m_context.g_strLogFileName;
    if (log.empty())
        return;
    if (std::FILE* test = std::fopen(log.c_str(), "rb"))
        std::fclose(test);
    else
        return Report(m_context, "\r\nError opening Report file\r\n" + log + ".\r\nOpen not done.\r\n");
    if (rules::StartProcess("xdg-open", {log}, std::string()) <= 0)
        Report(m_context, "Error launching external text editor to view file.\r\n");
}

void CMainFrame::ClearLogFile()
{
    if (m_context.g_strLogFileName.empty())
        return;
    // The log starts again as a start-up leaves it: its header first, then
    // the lines of the next runs. A log that another run holds open stays
    // as it is.
    CLogFile& log = m_context.log;
    if (!log.IsOpen()) {
        log.SetFileName(m_context.g_strLogFileName);
        log.Open();
    }
    if (log.Clear())
        log.WriteHeader(kProgramVersion);
}

// Exit mid-run asks, aborts the run and waits for it to end before the
// chain windows close through their own questions.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_runActive) {
        if (!DisplayYesNoBox(m_context, "A process is running. Abort it and exit?")) {
            event->ignore();
            return;
        }
    }
    // The run may have ended while the question was open: nothing to stop.
    if (m_runActive) {
        m_context.g_bUserAbort = true;
        m_ui->StopRun();
        QEventLoop wait;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &wait, [&] {
            if (!m_runActive)
                wait.quit();
        });
        poll.start(20);
        wait.exec();
    }
    m_client->closeAllSubWindows();
    if (!m_client->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    widgets::CMDIFrameWndEx::closeEvent(event);
}

} // namespace tarkon
