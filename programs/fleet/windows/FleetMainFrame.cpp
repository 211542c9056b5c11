/*
 * Joins the station's core to a Qt window. The constructor hooks callbacks into the shared
 * QtFleetUi, fills the menus and tool bar from command tables, and routes menu picks and board
 * clicks into OnCommand, which acts on the view or the log output. UpdateCommands then reads the
 * state back, so that enabling and check marks follow the core and not the click. The
 * configuration check and the download go through StartRun to a worker, and the form is locked
 * until they end. The callbacks capture the frame, so the destructor waits for the worker first
 * and unhooks them afterwards.
 */
#include "programs/fleet/windows/FleetMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>

#include <map>

#include "programs/fleet/BoardSetupForm.h"
#include "programs/fleet/FleetCables.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetSettings.h"
#include "programs/fleet/FleetView.h"
#include "programs/fleet/windows/AboutFleetDialog.h"
#include "programs/fleet/windows/BoardSetupDialog.h"
#include "programs/fleet/windows/FleetPictures.h"
#include "programs/fleet/windows/FleetViewForm.h"
#include "programs/fleet/windows/FileOptionsDialog.h"
#include "programs/fleet/windows/FleetWidgetHost.h"
#include "programs/fleet/windows/QtFleetUi.h"
#include "programs/tarkon/chainview/windows/RepetitionDialogs.h"
#include "widgets/DesktopFiles.h"
#include "widgets/Frames.h"
#include "widgets/HelpKeys.h"
#include "widgets/Menus.h"
#include "widgets/QtText.h"

namespace fleet {

using namespace fleetcmd;

namespace {

// The key-lock indicators of the status bar.
struct LockPane {
    std::uint32_t id;
    const char* widthText;
};
constexpr LockPane kLockPanes[] = {{59137, "CAP"}, {59138, "NUM"}, {59139, "SCRL"}};

} // namespace

// The members are built from the parameter `parts`. The action table and the form are children of
// the frame, so Qt deletes them; the widget host is owned by the unique_ptr.
CMainFrame::CMainFrame(FleetParts parts, QWidget* parent)
    : QMainWindow(parent), m_parts(parts), m_actions(new widgets::CommandActions(this)),
      m_form(new CTarkon_FleetView(this)),
      m_host(std::make_unique<FleetWidgetHost>(parts.settings, parts.output))
{
    setObjectName(QStringLiteral("FleetMainFrame"));
    setWindowIcon(FleetIcon());
    setCentralWidget(m_form);
    setWindowTitle(FrameTitle(m_parts.view.Title()));

    QtFleetUi& ui = m_parts.ui;
    ui.SetWindow(this, m_form);
    // Every change of the job ends in its title: the commands follow it.
    ui.titleChanged = [this](const std::string& title) {
        setWindowTitle(FrameTitle(title));
        UpdateCommands();
    };
    ui.statusBarChanged = [this](const std::string& text) { statusBar()->showMessage(widgets::ToQt(text)); };
    // The settings take the path first, because ShowRecentFiles reads the list back from them.
    ui.recentFileAdded = [this](const std::string& path) {
        m_parts.settings.AddRecentFile(path);
        ShowRecentFiles();
    };
    ui.boardsChanged = [this] { UpdateCommands(); };
    ui.boardSetupDialog = [this](int board, BoardSetup& setup) { return EditBoard(board, setup); };
    // A public member, so a caller may replace it after construction. The job's path goes along
    // because the log may not overwrite the open job; it is read at each call, as the job can
    // change.
    fileOptions = [this](std::string& logName) {
        return RunFileOptions(m_parts.settings, *m_host, logName, this, m_parts.view.JobPath());
    };
    // Set only after the callbacks above are in place; the destructor takes it back after removing
    // them.
    m_parts.output.SetViewReady(true);

    m_actions->AddTable(FleetMenuCommands());
    // Must come before the first UpdateCommands, which sets check marks only on actions that are
    // checkable.
    for (std::uint32_t id : {kProcessWindow, kSelectAll})
        m_actions->Find(id)->setCheckable(true);
    for (int k = 1; k <= 8; ++k)
        m_actions->Find(kSelectBoardFirst + static_cast<std::uint32_t>(k - 1))->setCheckable(true);
    connect(m_actions, &widgets::CommandActions::triggered, this, &CMainFrame::OnCommand);
    // F1 here and in every dialog opens the page as the Help item does.
    widgets::InstallHelpKeys(
        this, [this] { return HelpPage(); }, [this](const std::string& page) { widgets::OpenWithDesktop(*m_host, page); });
    // A click on a board's box takes the same way as the menu item, with its enabled test and the
    // update afterwards. Board 3 becomes kSelectBoardFirst + 2.
    connect(m_form, &CTarkon_FleetView::boardClicked, this, [this](int k) { OnCommand(kSelectBoardFirst + k - 1); });
    // The form's signals do not pass OnCommand's enabled test, so each handler asks for itself
    // whether a run is going on; the worker is using the view then.
    connect(m_form, &CTarkon_FleetView::detailsClicked, this, [this](int k) {
        if (!m_run.Busy())
            m_parts.view.EditBoard(k);
        UpdateCommands();
    });
    connect(m_form, &CTarkon_FleetView::modeClicked, this, [this] {
        if (!m_run.Busy())
            m_parts.view.ClickModeButton();
    });
    connect(m_form, &CTarkon_FleetView::commentEdited, this, [this] {
        if (!m_run.Busy())
            m_parts.view.SetModified(true);
    });

    // Esc, wherever the focus is in the window, ends a run before its next pass.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &CMainFrame::Escape);

    // The menus and the tool bar look their actions up by id, so the command table must have been
    // added before.
    BuildMenus();
    BuildToolBar();
    std::map<std::uint32_t, QLabel*> panes;
    widgets::BuildIndicatorPanes(statusBar(), kLockPanes, panes);
    statusBar()->showMessage(QStringLiteral("Ready"));
    // The station's form has one size: the frame may be sized, not maximized.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // Gives the actions their first state; until here they have not been matched to the job, the
    // log or the boards.
    UpdateCommands();
    // Its form's size, in the middle of the screen; no larger than it.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The available area leaves out task bars and docks, so the frame is not placed beneath
        // them. With an area of 1920 x 1040 at the origin and a frame of 800 x 600, the top left
        // corner comes to (560, 220).
        const QRect area = screen->availableGeometry();
        resize(size().boundedTo(area.size()));
        QRect place(QPoint(), size());
        place.moveCenter(area.center());
        move(place.topLeft());
    }
}

CMainFrame::~CMainFrame()
{
    // First of all: a run still going may need the window and the callbacks that are removed
    // below.
    WaitForRun();
    QtFleetUi& ui = m_parts.ui;
    // The ui object outlives the frame and its callbacks hold `this`; left in place, they would
    // call into a destroyed window.
    ui.SetWindow(nullptr, nullptr);
    ui.titleChanged = nullptr;
    ui.statusBarChanged = nullptr;
    ui.recentFileAdded = nullptr;
    ui.boardsChanged = nullptr;
    ui.boardSetupDialog = nullptr;
    m_parts.output.SetViewReady(false);
}

// Only an empty name is replaced, and a lone "*" is kept behind the new one: "" gives "Untitled -
// Tarkon_Fleet", "*" gives "Untitled* - Tarkon_Fleet", and "a.job*" stays as it is before the
// suffix.
QString CMainFrame::FrameTitle(const std::string& jobTitle)
{
    std::string title = jobTitle;
    if (title.empty() || title == "*")
        title = "Untitled" + title;
    return widgets::ToQt(title) + QStringLiteral(" - Tarkon_Fleet");
}

QAction* CMainFrame::Action(std::uint32_t id) const
{
    return m_actions->Find(id);
}

void CMainFrame::BuildMenus()
{
    // Submenus find their parent here by its title, so the table must list a parent before its
    // children; a parent not yet seen would give a null menu.
    std::map<std::string, QMenu*> popups;
    for (const FleetMenu& menu : FleetMenus()) {
        const QString title = QString::fromLatin1(menu.title);
        QMenu* popup = menu.parent ? popups[menu.parent]->addMenu(title) : menuBar()->addMenu(title);
        popups[menu.title] = popup;
        // State that changed without a command, such as the log file's, is read again just before
        // the menu shows.
        connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
        for (std::uint32_t id : menu.commands) {
            // Id 0 stands for a separator, here and in the tool bar's table.
            if (id == 0) {
                popup->addSeparator();
            } else if (id == kRecentFirst) {
                // The single id kRecentFirst in the table expands to kRecentFiles actions. They
                // are also kept in m_recent, in order, so that ShowRecentFiles can match them to
                // the list by index.
                for (int i = 0; i < kRecentFiles; ++i) {
                    m_recent.push_back(m_actions->Find(kRecentFirst + static_cast<std::uint32_t>(i)));
                    popup->addAction(m_recent.back());
                }
            } else {
                popup->addAction(m_actions->Find(id));
            }
        }
    }
    // Needs m_recent filled; it hides the places that have no file yet.
    ShowRecentFiles();
}

void CMainFrame::BuildToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Standard"));
    bar->setObjectName(QStringLiteral("toolBar"));
    for (std::uint32_t id : FleetToolBar()) {
        if (id == 0)
            bar->addSeparator();
        else
            bar->addAction(m_actions->Find(id));
    }
}

// Shows one action for each stored file and hides the rest: with two files, the actions 0 and 1
// are visible. Actions are reused and never added or removed here, so the menu keeps its layout.
void CMainFrame::ShowRecentFiles()
{
    const std::vector<std::string> files = m_parts.settings.RecentFiles();
    for (size_t i = 0; i < m_recent.size(); ++i) {
        const bool shown = i < files.size();
        m_recent[i]->setVisible(shown);
        if (shown) {
            m_recent[i]->setText(widgets::ToQt(RecentFileText(static_cast<int>(i), files[i])));
            // OnCommand opens the file from this data, not from the item's text, which is made for
            // display.
            m_recent[i]->setData(widgets::PathToQt(files[i]));
        }
    }
}

// Collects the state of job, log, worker and boards once, then applies it to every command in the
// table. Setting a check mark does not trigger the action, so this cannot lead back into
// OnCommand.
void CMainFrame::UpdateCommands()
{
    FleetCommandState state;
    state.job = m_parts.view.Project() != nullptr;
    state.logFile = m_parts.output.LogCommandsEnabled();
    state.busy = m_run.Busy();
    // Board k is bit k - 1: boards 1 and 3 checked give 5, and board 8 alone gives 128, which
    // still fits the eight bits.
    for (int k = 1; k <= 8; ++k)
        if (m_parts.view.BoardChecked(k))
            state.checkedBoards = static_cast<std::uint8_t>(state.checkedBoards | (1u << (k - 1)));
    state.processWindow = m_parts.view.ProcessWindow();
    for (const FleetCommand& c : FleetCommands()) {
        QAction* a = m_actions->Find(c.id);
        a->setEnabled(FleetCommandEnabled(c, state));
        if (a->isCheckable())
            a->setChecked(FleetCommandChecked(c.id, state));
    }
}

// Single entry for commands from menus, keys and board clicks. Ids that belong to ranges (board
// selection, counter reset, recent files) are sorted out first; the switch handles the single
// ones. Everything but the two StartRun commands is carried out on the calling thread.
void CMainFrame::OnCommand(std::uint32_t id)
{
    // A key may reach a command whose item is disabled.
    if (const QAction* a = m_actions->Find(id); a && !a->isEnabled())
        return;
    FleetView& view = m_parts.view;
    // Board numbers start at 1, so a result of 0 means that the id is not from that range and the
    // next test gets its turn.
    if (const int k = SelectedBoardOf(id)) {
        view.ToggleBoard(k);
    } else if (const int r = ResetBoardOf(id)) {
        view.ResetBoardCounter(r);
    } else if (id >= kRecentFirst && id < kRecentFirst + kRecentFiles) {
        const QAction* a = m_actions->Find(id);
        view.OpenJobAsking(widgets::PathFromQt(a->data().toString()));
    } else {
        switch (id) {
        case kOpen: OpenCommand(); break;
        case kSave: view.SaveJob(); break;
        case kSaveAs: view.SaveJobAs(); break;
        // Goes through closeEvent, so Exit asks the same questions as the window's close button.
        case kExit: close(); break;
        case kSelectAll: view.SelectAllBoards(); break;
        case kResetAll: view.ResetAllCounters(); break;
        case kResetProcess: view.ResetProcessCounter(); break;
        case kClearLog: m_parts.output.ClearLogFile(); break;
        case kViewLog: m_parts.output.ViewLogFile(); break;
        // The lambda holds a reference to the view beyond this call; that is sound because the
        // view outlives the frame, and the frame waits for the run before it goes.
        case kCheckConfiguration: StartRun([&view] { view.CheckConfigurationSetup(); }); break;
        case kDownload: StartRun([&view] { view.Download(); }); break;
        case kFileOptions: FileOptionsCommand(); break;
        case kProcessWindow: view.SetProcessWindow(!view.ProcessWindow()); break;
        case kRepetitiveDownload: RepetitiveDownloadCommand(); break;
        case kHelp: HelpCommand(); break;
        case kAbout: CAboutDlg(this).exec(); break;
        default: break;
        }
    }
    // Also undoes the check mark that Qt flips by itself on a checkable item, if the core did not
    // follow the click.
    UpdateCommands();
}

void CMainFrame::OpenCommand()
{
    QFileDialog dialog(this, QStringLiteral("Open .JOB File"), QString(), QStringLiteral("JOB (*.job)"));
    dialog.setObjectName(QStringLiteral("openJobDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_parts.view.OpenJobAsking(widgets::PathFromQt(dialog.selectedFiles().first()));
}

// The dialog has already written the settings when it returns true; what remains is to bring the
// running program in line. The log is switched only if its name changed, while the Tarkon setting
// is passed on each time.
void CMainFrame::FileOptionsCommand()
{
    std::string logName = m_parts.output.LogFileName();
    // An empty std::function would throw when called, so a missing dialog counts as Cancel.
    if (!fileOptions || !fileOptions(logName))
        return;
    if (logName != m_parts.output.LogFileName())
        m_parts.output.SwitchLog(logName);
    m_parts.view.SetTarkonSetting(m_parts.settings.TarkonSetting());
}

// Copies the view's three limits into the dialog and back, on OK only. A maximum that the dialog
// leaves without a value is stored as 0.
void CMainFrame::RepetitiveDownloadCommand()
{
    FleetView& view = m_parts.view;
    chainview::RepetitionFields fields;
    fields.repeatCount = view.Repetitions();
    fields.stopOnErrorCount = view.StopOnError();
    fields.maxProcessCounter = view.MaxProcessCounter();
    chainwindows::CRepetitiveDownloadDlg dialog(fields, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    fields = dialog.Fields();
    view.SetRepetitions(fields.repeatCount);
    view.SetStopOnError(fields.stopOnErrorCount);
    view.SetMaxProcessCounter(fields.maxProcessCounter.value_or(0));
}

std::string CMainFrame::HelpPage() const { return m_parts.settings.programDir + "/webhelp/html/Tarkon-Fleet/index.htm"; }

void CMainFrame::HelpCommand() { widgets::OpenWithDesktop(*m_host, HelpPage()); }

// `setup` goes in as the dialog's starting values and is overwritten only on OK; after Cancel it
// is unchanged and the result is false.
bool CMainFrame::EditBoard(int board, BoardSetup& setup)
{
    BoardSetupForm form(m_parts.cables, m_parts.output.LogFileName(), m_parts.settings.programDir);
    form.fields = setup;
    CBoardSetupDlg dialog(form, *m_host, this);
    dialog.setWindowTitle(QStringLiteral("Board Setup - Board") + QString::number(board));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    setup = dialog.Fields();
    return true;
}

// Runs `job` on the worker and returns at once; the second lambda unlocks the form when the job
// has ended. If the worker does not take the job, the form is left as it is.
void CMainFrame::StartRun(std::function<void()> job)
{
    // An Esc from an earlier run must not stop this one. While a run is going the request is kept,
    // since it is meant for that run.
    if (!m_run.Busy())
        m_parts.view.ForgetAbort();
    const bool started = m_run.Run(std::move(job), [this] {
        m_form->SetEditable(true);
        UpdateCommands();
    });
    if (!started)
        return;
    m_form->SetEditable(false);
    UpdateCommands();
}

void CMainFrame::WaitForRun()
{
    // The run's questions and updates keep coming to this thread meanwhile.
    m_run.Wait();
}

// Only asks the run to stop, without waiting; the unlocking comes from StartRun's end handler.
void CMainFrame::Escape()
{
    if (m_run.Busy())
        m_parts.view.Abort();
}

// Two things can keep the window open: the user lets the run go on, or QueryClose refuses. The run
// is ended before QueryClose is asked, so that question meets a job the worker no longer touches.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_run.Busy()) {
        const auto answer = QMessageBox::question(
            this, QString::fromLatin1(QtFleetUi::kCaption),
            QStringLiteral("The production run is still going on.\nStop it after the boards of this pass and close "
                           "Tarkon_Fleet?"));
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        // If QueryClose then keeps the window open, the abort request does no lasting harm:
        // StartRun forgets it before the next run.
        m_parts.view.Abort();
        WaitForRun();
    }
    if (!m_parts.view.QueryClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace fleet
