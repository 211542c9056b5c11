/*
 * Runs the part of the main window that does not depend on the document type: commands, menus,
 * bars, recent files, the log and closing. The constructor makes one action per command of the
 * spec; menus and tool bar share these actions, and their triggers all go to OnCommand.
 * UpdateFrameCommands brings menus, enabling, check marks, title and panes in line with the active
 * document. It uses the tool bar without a null test, so BuildToolBar must have run before it.
 * Message boxes, file dialogs and outside viewers are reached through function members that the
 * constructor fills.
 */
#include "stepper/windows/StepperFrame.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include "platform/system/LogFile.h"
#include "rules/ConverterRunner.h"
#include "stepper/StepperStart.h"
#include "stepper/windows/LogFileOptionsDialog.h"
#include "widgets/DesktopFiles.h"
#include "widgets/Frames.h"
#include "widgets/HelpKeys.h"
#include "widgets/Menus.h"
#include "widgets/QtText.h"
#include "widgets/TextView.h"
#include "widgets/models/WidgetHost.h"

namespace stepper {

namespace {

namespace c = framecmd;
namespace t = widgets::textcmd;
constexpr const char* kRecentSection = "Recent File List";
constexpr int kRecentCount = 4;

// The menu text without the part after the tab.
QString MenuText(const std::string& text)
{
    // Without a tab, find gives npos and substr keeps the whole text. "&Undo\tCtrl+Z" becomes
    // "&Undo".
    return widgets::ToQt(text.substr(0, text.find('\t')));
}

} // namespace

CStepperFrame::CStepperFrame(StepperContext& context, widgets::WidgetHost& host, FrameSpec spec, QWidget* parent)
    : widgets::CMDIFrameWndEx(host, "MainWnd", parent), m_context(context), m_host(host), m_spec(std::move(spec)),
      m_actions(new widgets::CommandActions(this)), m_client(new QMdiArea)
{
    setObjectName(QString::fromLatin1(m_spec.objectName));
    setWindowTitle(QString::fromLatin1(m_spec.title));
    if (m_spec.programIcon)
        setWindowIcon(m_spec.programIcon());
    // The actions must exist first: the loops below look them up by id, and the one over the
    // spec's commands uses the result without a null test.
    m_actions->AddTable(MenuCommandsOf(m_spec.commands()));
    for (const FrameCommand& command : m_spec.commands()) {
        QAction* a = m_actions->Find(command.id);
        a->setStatusTip(QString::fromLatin1(command.tip));
        if (const QIcon icon = m_spec.commandIcon ? m_spec.commandIcon(command.id) : QIcon(); !icon.isNull())
            a->setIcon(icon);
        a->setEnabled(command.built);
    }
    // F1 and Shift+F1 are on no menu: the frame itself takes them.
    for (const std::uint32_t id : {c::kHelp, c::kContextHelp})
        if (QAction* a = m_actions->Find(id))
            addAction(a);
    std::vector<std::uint32_t> checkable = {c::kToolbar, c::kStatusBar, c::kReadOnly};
    checkable.insert(checkable.end(), m_spec.checkable.begin(), m_spec.checkable.end());
    // Each id in this list, the spec's own included, must be in the command table, because the
    // result of Find is used at once.
    for (std::uint32_t id : checkable)
        m_actions->Find(id)->setCheckable(true);
    connect(m_actions, &widgets::CommandActions::triggered, this, [this](std::uint32_t id) { OnCommand(id); });

    m_client->setObjectName(QStringLiteral("workspace"));
    m_client->setViewMode(QMdiArea::TabbedView);
    m_client->setTabPosition(QTabWidget::South);
    m_client->setDocumentMode(true);
    setCentralWidget(m_client);

    // Empty entries are skipped, not kept as gaps: if only File1 and File3 are stored, they become
    // entries 0 and 1.
    for (int i = 1; i <= kRecentCount; ++i) {
        const std::string file = m_host.GetProfileString(kRecentSection, "File" + std::to_string(i), "");
        if (!file.empty())
            m_recent.push_back(file);
    }
    // Another program can change the clipboard without any event in this window, so the command
    // states are refreshed on its signal.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { UpdateCommands(); });

    viewFile = [](const std::string& path) { return rules::StartProcess("xdg-open", {path}, std::string()) > 0; };
    openUrl = [this](const QUrl& url) { widgets::OpenWithDesktop(m_host, widgets::PathFromQt(url.toLocalFile())); };
    // The help keys in the program's dialogs open the page as Help does.
    widgets::InstallHelpKeys(
        this, [this] { return HelpPagePath(m_context.program, m_context.ProgramDirectory); },
        [this](const std::string& page) { openUrl(QUrl::fromLocalFile(widgets::PathToQt(page))); });
    const QString name = QString::fromLatin1(m_spec.name);
    // Yes gives 1, No gives 0, and Cancel or closing the box gives -1.
    askSave = [this, name](const std::string& question) {
        const auto answer = QMessageBox::question(this, name, widgets::ToQt(question),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return answer == QMessageBox::Yes ? 1 : answer == QMessageBox::No ? 0 : -1;
    };
    // No is the default button, so a hasty Enter does not replace a file.
    askReplace = [this, name](const std::string& question) {
        return QMessageBox::warning(this, name, widgets::ToQt(question), QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No) == QMessageBox::Yes;
    };
    chooseFile = [this](bool save, const std::string& suggested, const std::string& title) {
        const QString filter = QString::fromLatin1(m_spec.fileFilter);
        const QString caption = !title.empty() ? widgets::ToQt(title)
                                : save         ? QStringLiteral("Save As")
                                               : QStringLiteral("Open Data File");
        // The dialog's own overwrite question is turned off because MayReplace asks through
        // askReplace; otherwise the user would be asked twice. A cancelled dialog gives an empty
        // path, which callers take as no choice.
        const QString path =
            save ? QFileDialog::getSaveFileName(this, caption, widgets::PathToQt(suggested), filter, nullptr,
                                                QFileDialog::DontConfirmOverwrite)
                 : QFileDialog::getOpenFileName(this, caption, widgets::PathToQt(suggested), filter);
        return widgets::PathFromQt(path);
    };
}

// The child widgets are deleted by a base class destructor, when this class's members are already
// gone. A signal arriving then would run a handler on a half-destroyed frame, so the connections
// are cut here first.
CStepperFrame::~CStepperFrame()
{
    // The windows going with the frame tell it nothing more.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    // The clipboard belongs to the application and is not among the children, so it is
    // disconnected separately.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->disconnect(this);
}

void CStepperFrame::BuildToolBar(const std::function<QWidget*(std::uint32_t id)>& widgetFor)
{
    m_toolBar = addToolBar(QStringLiteral("Standard"));
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setIconSize(QSize(16, 16));
    for (std::uint32_t id : m_spec.toolbar()) {
        // An id of 0 is a separator. A command's action comes before `widgetFor`, which is asked
        // only for ids without an action; if it gives null, the id is left out.
        if (id == 0) {
            m_toolBar->addSeparator();
        } else if (QAction* a = m_actions->Find(id)) {
            m_toolBar->addAction(a);
        } else if (QWidget* control = widgetFor ? widgetFor(id) : nullptr) {
            m_toolBar->addWidget(control);
        }
    }
}

void CStepperFrame::BuildStatusBar()
{
    m_message = widgets::BuildStatusPanes(statusBar(), m_spec.panes(), m_panes);
}

// Rebuilds the whole menu bar. The resource is remembered so that AddRecent can build the same
// menus again and UpdateFrameCommands can tell whether a change is due.
void CStepperFrame::BuildMenus(int resource)
{
    m_menuResource = resource;
    QMenuBar* bar = menuBar();
    bar->clear();
    QMenu* last = nullptr;
    for (const FrameMenu& menu : m_spec.menus(resource)) {
        // A leading '>' marks a submenu of the latest top-level menu. `last` stays on that menu,
        // so several submenus in a row share one parent; as each goes in first, the later one ends
        // up on top.
        const bool sub = menu.title[0] == '>';
        QMenu* popup = nullptr;
        if (sub && last) {
            // A submenu leads its menu: the Command menu opens with its
            // Breakpoint list, Step and Go below it.
            popup = new QMenu(QString::fromLatin1(menu.title + 1), last);
            last->insertMenu(last->actions().isEmpty() ? nullptr : last->actions().first(), popup);
        } else {
            popup = bar->addMenu(QString::fromLatin1(menu.title));
            last = popup;
        }
        connect(popup, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
        m_actions->FillMenu(popup, menu.commands, c::kRecentFile, m_recent);
    }
}

void CStepperFrame::AddRecent(const std::string& path)
{
    // The new path leads, its older entry is dropped, and the list ends at four. From A, B, C, D,
    // opening C gives C, A, B, D, and opening E gives E, A, B, C. The list is built aside, so a
    // `path` that refers into m_recent stays valid while it is compared.
    std::vector<std::string> list{path};
    for (const std::string& p : m_recent)
        if (p != path && static_cast<int>(list.size()) < kRecentCount)
            list.push_back(p);
    m_recent = list;
    // All four keys are written, the unused ones as empty text, so that no entry of an earlier
    // list is left behind.
    for (int i = 0; i < kRecentCount; ++i)
        m_host.WriteProfileString(kRecentSection, "File" + std::to_string(i + 1),
                                  i < static_cast<int>(m_recent.size()) ? m_recent[static_cast<std::size_t>(i)] : "");
    BuildMenus(m_menuResource);
}

QMdiSubWindow* CStepperFrame::CurrentWindow() const
{
    // The area may report no current window. The last one noted then stands in, but only while the
    // area still lists it, so a removed window is not returned.
    QMdiSubWindow* current = m_client->currentSubWindow();
    if (!current && m_lastActive && m_client->subWindowList().contains(m_lastActive.data()))
        current = m_lastActive.data();
    return current;
}

void CStepperFrame::NoteActiveWindow(QMdiSubWindow* window)
{
    // Null means "ask the area". If that has no active window either, the earlier note is kept for
    // CurrentWindow to fall back on.
    if (!window)
        window = m_client->activeSubWindow();
    if (window)
        m_lastActive = window;
}

// Expects the window to be in the area already, hence the 1 taken off the count. Each window is
// shifted by 24 pixels, starting again after eight: in a room of 800 by 600 the fourth goes to 72,
// 72 with a size of 728 by 528, and the ninth to 0, 0. A window gets at least half the room each
// way.
void CStepperFrame::PlaceNewWindow(QMdiSubWindow& window)
{
    constexpr int kStep = 24;
    const QSize room = m_client->viewport()->size();
    const int others = static_cast<int>(m_client->subWindowList().size()) - 1;
    const int at = kStep * (std::max(others, 0) % 8);
    window.setGeometry(at, at, std::max(room.width() - at, room.width() / 2),
                       std::max(room.height() - at, room.height() / 2));
}

bool CStepperFrame::IsEditorCommand(std::uint32_t id)
{
    // These two count as editor commands whether or not the key table lists them.
    if (id == static_cast<std::uint32_t>(t::kGoTo) || id == static_cast<std::uint32_t>(t::kClearBookmarks))
        return true;
    for (const widgets::TextKey& k : widgets::EditorKeyTable())
        if (static_cast<std::uint32_t>(k.command) == id)
            return true;
    return false;
}

QLabel* CStepperFrame::Pane(std::uint32_t id) const
{
    // A frame need not have every pane; an unknown id gives null, which callers must test.
    const auto it = m_panes.find(id);
    return it == m_panes.end() ? nullptr : it->second;
}

bool CStepperFrame::NeedsDocument(std::uint32_t id) const
{
    for (std::uint32_t d : m_spec.documentCommands)
        if (d == id)
            return true;
    return false;
}

void CStepperFrame::UpdateFrameCommands(bool document, widgets::CEditView* view, bool readOnly,
                                        const std::string& title,
                                        const std::function<std::optional<bool>(std::uint32_t id, bool enabled)>& rule)
{
    // The bar is rebuilt only when the first document appears or the last one goes, so an ordinary
    // refresh leaves the menus as they are.
    const int resource = document ? 37 : 36;
    if (resource != m_menuResource)
        BuildMenus(resource);
    for (const FrameCommand& command : m_spec.commands()) {
        QAction* a = m_actions->Find(command.id);
        // Skipped before the rule is asked, so a program's rule cannot switch on a command that is
        // not built.
        if (!command.built) {
            a->setEnabled(false);
            continue;
        }
        // Later tests override earlier ones: first the editor's or the document's need, then the
        // log file name, and last the program's rule. For a document command with no window open,
        // a rule giving true enables it, while nullopt leaves it disabled.
        bool enabled = true;
        if (IsEditorCommand(command.id))
            enabled = view && view->IsCommandEnabled(static_cast<int>(command.id));
        else if (NeedsDocument(command.id))
            enabled = document;
        if (command.id == c::kClearLog || command.id == c::kViewLog)
            enabled = !m_context.LogFileName.empty();
        if (rule)
            enabled = rule(command.id, enabled).value_or(enabled);
        a->setEnabled(enabled);
    }
    m_actions->Find(c::kReadOnly)->setChecked(document && readOnly);
    // Child widgets are not visible until their frame is shown. The second test keeps both marks
    // set during that time, instead of showing the bars as switched off.
    m_actions->Find(c::kToolbar)->setChecked(m_toolBar->isVisible() || !isVisible());
    m_actions->Find(c::kStatusBar)->setChecked(statusBar()->isVisible() || !isVisible());
    m_actions->Find(t::kUndo)->setText(MenuText(view ? view->Editor().UndoMenuText() : "&Undo"));
    m_actions->Find(t::kRedo)->setText(MenuText(view ? view->Editor().RedoMenuText() : "&Redo"));
    // Recent files can be opened without a document, so their actions are enabled whatever the
    // loop above decided.
    for (std::size_t i = 0; i < m_recent.size(); ++i)
        if (QAction* a = m_actions->Find(c::kRecentFile + static_cast<std::uint32_t>(i)))
            a->setEnabled(true);
    setWindowTitle(QString::fromLatin1(m_spec.title) +
                   (document ? QStringLiteral(" - ") + widgets::PathToQt(title) : QString()));
    UpdatePanes(view, document && readOnly);
}

void CStepperFrame::UpdatePanes(widgets::CEditView* view, bool readOnly)
{
    // Empty text also disables the pane, and an id without a label is passed over.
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
    set(kPaneReadOnly, readOnly ? "Read" : "");
}

bool CStepperFrame::OnFrameCommand(std::uint32_t id)
{
    // The offset from kRecentFile is the index: kRecentFile + 2 opens the third entry. An id in
    // this range with no entry behind it still counts as handled.
    if (id >= c::kRecentFile && id < c::kRecentFile + kRecentCount) {
        const std::size_t i = id - c::kRecentFile;
        if (i < m_recent.size())
            OpenFile(m_recent[i]);
        return true;
    }
    // This id comes from the spec at run time, so it cannot be a case label below.
    if (id == m_spec.helpContents) {
        Help();
        return true;
    }
    switch (id) {
    case c::kOpen: {
        const std::string path = chooseFile(false, std::string(), std::string());
        if (!path.empty())
            OpenFile(path);
        return true;
    }
    case c::kPrintSetup: widgets::CTextView::PageSetupDialog(m_host, m_spec.editSection, this); return true;
    case c::kExit: close(); return true;
    case c::kClearLog: ClearLogFile(); return true;
    case c::kViewLog: ViewLogFile(); return true;
    case c::kLogOptions: LogFileOptions(); return true;
    case c::kHelp:
    case c::kContextHelp: Help(); return true;
    case c::kToolbar:
        m_toolBar->setVisible(!m_toolBar->isVisible());
        UpdateCommands();
        return true;
    case c::kStatusBar:
        statusBar()->setVisible(!statusBar()->isVisible());
        UpdateCommands();
        return true;
    case c::kCascade:
    case c::kTile:
    case c::kArrange: Arrange(id); return true;
    default: return false;
    }
}

void CStepperFrame::Arrange(std::uint32_t id)
{
    // Cascading, tiling and moving need free windows, while the constructor sets tabs. The area
    // stays in this mode afterwards.
    m_client->setViewMode(QMdiArea::SubWindowView);
    if (id == c::kCascade) {
        m_client->cascadeSubWindows();
        return;
    }
    if (id == c::kTile) {
        m_client->tileSubWindows();
        return;
    }
    // Only minimized windows are moved, side by side along the bottom edge: after one 160 pixels
    // wide, the next starts at x 160.
    int x = 0;
    for (QMdiSubWindow* w : m_client->subWindowList()) {
        if (!w->isMinimized())
            continue;
        w->move(x, m_client->viewport()->height() - w->height());
        x += w->width();
    }
}

bool CStepperFrame::MayReplace(const std::string& path, const std::string& refusal)
{
    // A refusal ends the matter before the disk is looked at, so the user is not asked about
    // replacing a file that may not be written anyway.
    if (!refusal.empty()) {
        InfoBox(refusal + ".\r\n");
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return true;
    return askReplace(std::filesystem::path(path).filename().string() +
                      " already exists.\nDo you want to replace it?");
}

void CStepperFrame::InfoBox(const std::string& text)
{
    m_host.ShowMessageBox(text);
}

void CStepperFrame::ViewLogFile()
{
    const std::string& name = m_context.LogFileName;
    if (name.empty())
        return;
    // Tested before the viewer starts, so that an unreadable or missing log gets its own message,
    // apart from a viewer that fails to launch.
    if (::access(name.c_str(), R_OK) != 0) {
        InfoBox("\r\nError opening Report file\r\n" + name + ".\r\nNo OPEN is done.\r\n");
        return;
    }
    // The log stays open: the viewer reads what was written so far.
    if (!viewFile(name))
        InfoBox("Error launching external text editor to view file.\r\n");
}

void CStepperFrame::ClearLogFile()
{
    // Without an open log there is nothing to clear, and the command ends silently.
    if (!m_context.log || !m_context.log->IsOpen())
        return;
    // Another run holding the log open keeps it whole: said, and no second
    // header lands in the middle of its lines.
    if (!m_context.log->Clear()) {
        InfoBox("\r\nThe log file " + m_context.LogFileName +
                " is in use by another run and was not cleared.\r\n");
        return;
    }
    m_context.log->WriteHeader(m_context.program.version);
}

void CStepperFrame::LogFileOptions()
{
    const std::string defaultLog =
        platform::DefaultLogPath(m_context.places.stateDir, m_context.ProgramDirectory, m_context.program.logName);
    CLogFileOptionsDlg dialog(m_context.settings, m_host, defaultLog, this);
    dialog.KeepFromLog(LogKeptFilesOf(m_context, OpenDocumentFiles()));
    // Choosing the same name counts as no change; going on would reopen the log and write another
    // header into it.
    if (dialog.exec() != QDialog::Accepted || dialog.FileName() == m_context.LogFileName)
        return;
    m_context.LogFileName = dialog.FileName();
    if (m_context.log) {
        // The order matters: the old file is closed under its own name, and the header can go to
        // the new one only after Open.
        m_context.log->Close();
        m_context.log->SetFileName(m_context.LogFileName);
        m_context.log->Open();
        m_context.log->WriteHeader(m_context.program.version);
    }
    // Clearing and viewing the log are enabled by a non-empty file name, which has just changed.
    UpdateCommands();
}

void CStepperFrame::Help()
{
    openUrl(QUrl::fromLocalFile(widgets::PathToQt(HelpPagePath(m_context.program, m_context.ProgramDirectory))));
}

bool CStepperFrame::CloseDocuments()
{
    // subWindowList returns a list of its own, so closing windows does not disturb the loop. The
    // first window that refuses stops it; those closed before it stay closed.
    for (QMdiSubWindow* w : m_client->subWindowList())
        if (!w->close())
            return false;
    return true;
}

// True means the close must be put off: runs were told to stop, and RunEnded closes the frame
// later. False means there is nothing to wait for and the close can go on now.
bool CStepperFrame::CloseWaitsForRuns()
{
    // The window does not go under its own running work.
    if (!StopRuns())
        return false;
    m_closeAfterRuns = true;
    return true;
}

void CStepperFrame::RunEnded()
{
    UpdateCommands();
    if (m_closeAfterRuns) {
        // Reset before close(), because closing can ask for another wait and set the flag again.
        // If the user refuses to close a document, the end of a later run does not close the frame
        // by itself.
        m_closeAfterRuns = false;
        close();
    }
}

} // namespace stepper
