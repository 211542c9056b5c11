#include "programs/kestrad/windows/KestradMainFrame.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>

#include <algorithm>
#include <filesystem>

#include "base/Blanks.h"
#include "base/FileDoor.h"
#include "cable/CableLink.h"
#include "cable/StopAwareWaits.h"
#include "cable/windows/CableWaitBox.h"
#include "programs/kestrad/app/KestradCommandLine.h"
#include "programs/kestrad/app/KestradCommands.h"
#include "programs/kestrad/app/KestradSinks.h"
#include "programs/kestrad/dialogs/KestradFileTools.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/panels/CHardwarePanel.h"
#include "programs/kestrad/windows/CKestradWnd.h"
#include "programs/kestrad/windows/HpTestDialog.h"
#include "programs/kestrad/windows/KestradDatabaseDialogs.h"
#include "programs/kestrad/windows/KestradForms.h"
#include "programs/kestrad/windows/QtKestradUi.h"
#include "programs/tarkon/dialogs/filetools/windows/FileToolDialogs.h"
#include "programs/tarkon/dialogs/selectdevice/windows/DatabaseDeviceDialog.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/windows/FileLocationsDialog.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/StatusPane.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "rules/ConverterRunner.h"
#include "widgets/DesktopFiles.h"
#include "widgets/HelpKeys.h"
#include "widgets/Menus.h"
#include "widgets/Pictures.h"
#include "widgets/QtText.h"

namespace kestrad {

using namespace kcmd;

namespace {

constexpr const char* kRecentSection = "Recent File List";

bool IsFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

// The program's picture: the programmer unit with its socket and lamp.
QIcon KestradIcon()
{
    return widgets::PaintedIcon(32, 32, [](QPainter& g) {
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(30, 30, 50), 1.5));
        g.setBrush(QColor(64, 64, 128));
        g.drawRoundedRect(QRectF(2, 8, 28, 20), 3, 3);
        g.setBrush(QColor(230, 230, 230));
        g.drawRect(QRectF(7, 12, 14, 12));
        g.setPen(QPen(QColor(30, 30, 50), 1));
        for (int i = 0; i < 4; ++i) {
            g.drawLine(QPointF(9 + 3 * i, 12), QPointF(9 + 3 * i, 15));
            g.drawLine(QPointF(9 + 3 * i, 21), QPointF(9 + 3 * i, 24));
        }
        g.setBrush(QColor(64, 200, 64));
        g.drawEllipse(QRectF(23.5, 12, 4, 4));
        g.setPen(QPen(QColor(30, 30, 50), 2));
        g.drawLine(QPointF(16, 8), QPointF(16, 2));
    });
}

CMainFrame::CMainFrame(tarkon::ShellContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_host(std::make_unique<tarkon::TarkonWidgetHost>(context)),
      m_shellUi(std::make_unique<tarkon::QtShellUi>(this)), m_dialogs(new QtKestradUi(context, this)),
      m_hardware(std::make_unique<CHardwarePanel>(context)), m_optionPane(new CAdditionalSetupPane(m_dialogs)),
      m_actions(new widgets::CommandActions(this)), m_container(new CKestradWnd(this))
{
    setObjectName(QStringLiteral("KestradMainFrame"));
    setWindowTitle(QString::fromLatin1(kFrameTitle));
    // The program's picture on its window and on every window it opens.
    QApplication::setWindowIcon(KestradIcon());
    setWindowIcon(KestradIcon());
    m_shellUi->SetTitle(kFrameTitle);
    m_shellUi->SetContext(&context);
    m_context.ui = m_shellUi.get();
    // The wait's Cancel stops the run that waits: it asks no more.
    m_cableWait = std::make_unique<cablelink::CableWaitBox>(*this, [this] { m_context.g_bStopRequested = true; });

    // Every help request of the program's windows goes to its page.
    widgets::InstallHelpKeys(
        this, [this] { return HelpPage(); }, [this](const std::string& page) { widgets::OpenWithDesktop(*m_host, page); });

    m_hardware->OnInitDialog();
    m_hardwareForm = new CHardwareForm(*m_hardware);
    m_guiHardware = std::make_unique<GuiHardwarePanel>(*this, *m_hardware, [this] {
        if (m_hardwareForm)
            m_hardwareForm->Refresh();
    });
    m_deviceSetup = std::make_unique<CDeviceSetupPanel>(context, m_dialogs, m_guiHardware.get());
    m_deviceSetup->m_options = m_optionPane;
    m_deviceSetup->OnInitDialog();
    m_hardware->deviceName = [this] { return m_deviceSetup->m_strDeviceName; };
    m_hardware->markModified = [this] {
        if (!m_deviceSetup->Project())
            return false;
        m_deviceSetup->SetModified(true);
        return true;
    };
    m_deviceForm = new CDeviceSetupForm(*m_deviceSetup, *m_dialogs);
    m_statusPanel = new CStatusPanel;
    const auto offGui = [this](const std::function<void()>& job) { return RunOffGui(job); };
    m_deviceForm->SetRunner(offGui);
    m_hardwareForm->SetRunner(offGui);

    m_container->AddPanel(m_deviceForm, QStringLiteral("Device Setup"), true, false);
    m_container->AddPanel(m_optionPane, QStringLiteral("Additional Device Setup Option"), false, true);
    m_container->AddPanel(m_hardwareForm, QStringLiteral("Hardware Setting"), true, false);
    const int status = m_container->AddPanel(m_statusPanel, QStringLiteral("Status"), true, false);
    setCentralWidget(m_container);
    // A tall device layout in a low window (a large scale) pushes the
    // Status pane below the edge: each message brings it back into view.
    connect(m_statusPanel->Edit(), &QPlainTextEdit::textChanged, m_container,
            [this, status] { m_container->BringIntoView(status); });
    // A window that showed the whole width goes on showing it.
    connect(m_container, &CKestradWnd::ContentWidened, this, [this] {
        const bool whole = width() >= maximumWidth();
        setMaximumWidth(ContentFrameWidth());
        if (whole && isVisible())
            resize(maximumWidth(), height());
    });

    m_pane = tarkon::StatusPaneText::Make(m_statusPanel->Edit());
    m_pane->Replace(0, 0, "Please select a device to start.\r\n");
    m_shellUi->SetActivePane(m_pane);

    connect(m_optionPane, &CAdditionalSetupPane::showRequested, this,
            [this](bool shown) { ShowOptionPanel(shown, true); });
    connect(m_deviceForm, &CDeviceSetupForm::changed, this, &CMainFrame::Refresh);
    connect(m_hardwareForm, &CHardwareForm::changed, this, &CMainFrame::Refresh);

    m_actions->AddTable(KestradMenuCommands());
    for (const KestradCommand& c : KestradCommands())
        if (c.prompt) {
            QAction* action = m_actions->Find(c.id);
            action->setStatusTip(QString::fromLatin1(c.prompt));
            // A toolbar button tells what it does, not its menu item's words.
            action->setToolTip(QString::fromLatin1(c.tip ? c.tip : c.prompt));
        }
    connect(m_actions, &widgets::CommandActions::triggered, this, &CMainFrame::OnCommand);
    // Esc, wherever the focus is, stops the run under way. Asked here, not
    // at the run's next check, so that a Yes ends even a long wait at once.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &CMainFrame::AskAbort);
    BuildMenus();
    BuildToolBar();
    statusBar()->showMessage(QStringLiteral("Ready"));

    // The unit flashes its STATUS lamp each second while it is in use.
    m_flash.setInterval(1000);
    connect(&m_flash, &QTimer::timeout, this, [this] { m_hardwareForm->Flash(); });
    m_flash.start();

    Refresh();
    // No wider than the widest panel: a wider window would only show an
    // empty band of background at the right.
    setMaximumWidth(ContentFrameWidth());
    resize(650, 700);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(size().boundedTo(area.size()));
        QRect place(QPoint(), size());
        place.moveCenter(area.center());
        move(place.topLeft());
    }
    setMinimumSize(100, 100);
}

int CMainFrame::ContentFrameWidth() const
{
    const QMargins margins = contentsMargins();
    return std::max(100, m_container->sizeHint().width() + margins.left() + margins.right());
}

CMainFrame::~CMainFrame()
{
    // The window goes: its run stops rather than runs its repetitions out.
    if (m_run.Busy())
        m_deviceSetup->AbortQuestionAnswered(true);
    WaitForRun();
    // The forms' handlers reach the panels that go first: none may run on
    // the way out (a line edit that loses the focus as the window hides
    // finishes its edit).
    for (QWidget* child : findChildren<QWidget*>())
        child->blockSignals(true);
    m_flash.stop();
    m_deviceSetup->m_options = nullptr;
    m_deviceSetup.reset();
    m_hardware->ShutdownProgrammer();
    m_shellUi->SetActivePane(nullptr);
    if (m_context.ui == m_shellUi.get())
        m_context.ui = nullptr;
    m_hardwareForm = nullptr;
}

QAction* CMainFrame::Action(std::uint32_t id) const
{
    return m_actions->Find(id);
}

void CMainFrame::BuildMenus()
{
    for (const KestradMenu& menu : KestradMenus()) {
        QMenu* popup = menuBar()->addMenu(QString::fromLatin1(menu.title));
        connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
        for (std::uint32_t id : menu.commands) {
            if (id == 0) {
                popup->addSeparator();
            } else if (id == kRecentFirst) {
                for (int i = 0; i < kRecentFiles; ++i) {
                    m_recent.push_back(m_actions->Find(kRecentFirst + static_cast<std::uint32_t>(i)));
                    popup->addAction(m_recent.back());
                }
            } else {
                popup->addAction(m_actions->Find(id));
            }
        }
    }
    for (int i = 1; i <= kRecentFiles; ++i) {
        const std::string file = m_host->GetProfileString(kRecentSection, "File" + std::to_string(i), "");
        if (!file.empty())
            m_recentFiles.push_back(file);
    }
    ShowRecentFiles();
}

void CMainFrame::BuildToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Standard"));
    bar->setObjectName(QStringLiteral("toolBar"));
    for (std::uint32_t id : KestradToolBar()) {
        if (id == 0)
            bar->addSeparator();
        else
            bar->addAction(m_actions->Find(id));
    }
}

void CMainFrame::ShowRecentFiles()
{
    for (std::size_t i = 0; i < m_recent.size(); ++i) {
        const bool shown = i < m_recentFiles.size();
        m_recent[i]->setVisible(shown);
        if (shown) {
            m_recent[i]->setText(widgets::ToQt(KestradRecentFileText(static_cast<int>(i), m_recentFiles[i])));
            m_recent[i]->setData(widgets::PathToQt(m_recentFiles[i]));
        }
    }
}

// The projects the panel opened or saved since the last look go to the top.
void CMainFrame::AddRecentFiles()
{
    const std::vector<std::string>& opened = m_deviceSetup->View().recentFiles;
    if (m_recentSeen == opened.size())
        return;
    for (; m_recentSeen < opened.size(); ++m_recentSeen) {
        const std::string& path = opened[m_recentSeen];
        std::erase(m_recentFiles, path);
        m_recentFiles.insert(m_recentFiles.begin(), path);
    }
    if (m_recentFiles.size() > static_cast<std::size_t>(kRecentFiles))
        m_recentFiles.resize(kRecentFiles);
    for (std::size_t i = 0; i < m_recentFiles.size(); ++i)
        m_host->WriteProfileString(kRecentSection, "File" + std::to_string(i + 1), m_recentFiles[i]);
    ShowRecentFiles();
}

bool CMainFrame::SvfStepperAvailable() const
{
    // The SVF and STAPL devices are told by their name: no access mode
    // carries those words.
    const std::string& device = m_deviceSetup->m_strDeviceName;
    return IsFile(m_context.g_strStartDir + "/svfstepper") && (device == "JTAG-SVF" || device == "JTAG-STAPL");
}

void CMainFrame::UpdateCommands()
{
    KestradCommandState state;
    state.unitInUse = USE_KESTRAD_PROGRAMMER != 0;
    state.logFile = !m_context.g_strLogFileName.empty();
    state.busy = m_run.Busy();
    state.svfStepper = SvfStepperAvailable();
    for (const KestradCommand& c : KestradCommands())
        m_actions->Find(c.id)->setEnabled(KestradCommandEnabled(c, state));
}

// Everything the panels show follows the engines after each step.
void CMainFrame::Refresh()
{
    if (!m_run.Busy()) {
        m_deviceForm->Refresh();
        m_hardwareForm->Refresh();
    }
    m_hardwareForm->ShowVoltageButtons(m_deviceSetup->VoltageIsUsersChoice());
    const std::string& title = m_deviceSetup->View().title;
    setWindowTitle(title.empty() ? QString::fromLatin1(kFrameTitle)
                                 : widgets::ToQt(title) + QStringLiteral(" - ") + QString::fromLatin1(kFrameTitle));
    AddRecentFiles();
    UpdateCommands();
}

void CMainFrame::ShowOptionPanel(bool show, bool collapse)
{
    m_container->ShowPanel(1, show, collapse);
}

void CMainFrame::OpenDocumentFile(const std::string& path)
{
    const std::string trimmed(bkit::TrimSpace(path));
    RunOffGui([&] {
        if (IsLegacyChainPath(trimmed))
            m_deviceSetup->ImportChainFile(trimmed);
        else
            m_deviceSetup->OpenChainFile(trimmed);
    });
    Refresh();
}

void CMainFrame::OnCommand(std::uint32_t id)
{
    // A key may reach a command whose item is disabled.
    if (const QAction* a = m_actions->Find(id); a && !a->isEnabled())
        return;
    // A field typed into and not left yet (a menu or tool button takes no
    // focus) is taken first: the command would act on its old text, and the
    // refresh after it would throw the typed one away.
    if (QWidget* focus = QApplication::focusWidget(); qobject_cast<QLineEdit*>(focus) && isAncestorOf(focus))
        focus->clearFocus();
    CDeviceSetupPanel& panel = *m_deviceSetup;
    CHardwarePanel& hardware = *m_hardware;
    if (id >= kRecentFirst && id < kRecentFirst + kRecentFiles) {
        OpenDocumentFile(widgets::PathFromQt(m_actions->Find(id)->data().toString()));
    } else {
        switch (id) {
        case kOpen: OpenCommand(false); break;
        case kImport: OpenCommand(true); break;
        case kSave: panel.SaveChainFile(); break;
        case kSaveAs: panel.SaveChainFileAs(); break;
        case kExit: close(); break;
        case kProjectSettings: panel.EditProjectOptions(); break;
        case kCheckConfiguration:
            StartRun([this] {
                m_deviceSetup->CheckConfiguration();
                m_guiHardware->SwitchVcc(false);
            });
            break;
        case kBoardDiagnostics:
            StartRun([this] {
                m_guiHardware->SwitchVcc(true);
                m_deviceSetup->DiagnoseBoard();
                m_guiHardware->SwitchVcc(false);
            });
            break;
        case kDownload:
            // The run switches the supply on itself once its checks have
            // passed: no failure or question of the check waits powered.
            StartRun([this] {
                m_deviceSetup->Download();
                m_guiHardware->SwitchVcc(false);
            });
            break;
        case kViewLog: ViewLogFile(); break;
        case kClearLog: ClearLogFile(); break;
        case kPromwright: Launch("promwright", "Promwright"); break;
        case kFileLocations: FileLocationsCommand(); break;
        case kRepetitiveDownload: panel.EditRepetitiveDownload(); break;
        case kSvfStepper: StartRun([this] { m_deviceSetup->LaunchSvfStepper(); }); break;
        case kJedecCompare: {
            dialogwindows::CJedecCompareDlg dialog(m_context, this, kestrad::FileToolTexts());
            dialog.exec();
            break;
        }
        case kIscConverter: {
            dialogwindows::CISCDeviceInfoDlg dialog(m_context, this, kestrad::FileToolTexts());
            dialog.setWindowTitle(QStringLiteral("ISC Data File Converter"));
            dialog.exec();
            break;
        }
        case kDatabaseDevices: {
            dialogwindows::CDatabaseDeviceDlg dialog(m_context, this, nullptr, kestrad::DatabaseDeviceForm());
            dialog.exec();
            break;
        }
        case kHpTest: HpTestCommand(); break;
        case kEnableProgrammer:
            RunOffGui([&] {
                hardware.SwitchVcc(true);
                panel.ApplyCablePins();
            });
            break;
        case kHelp: HelpCommand(); break;
        case kManual: ManualCommand(); break;
        case kAbout: AboutCommand(); break;
        default: break;
        }
    }
    Refresh();
}

void CMainFrame::OpenCommand(bool import)
{
    QFileDialog dialog(this, import ? QStringLiteral("Open Import File") : QStringLiteral("Open .XCF File"), QString(),
                       import ? QStringLiteral("Import file (*.dld *.wch);;ALL (*)")
                              : QStringLiteral("XCF (*.xcf);;ALL (*)"));
    dialog.setObjectName(import ? QStringLiteral("importDialog") : QStringLiteral("openDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(import ? QStringLiteral("dld") : QStringLiteral("xcf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string path = widgets::PathFromQt(dialog.selectedFiles().first());
    RunOffGui([&] {
        if (import)
            m_deviceSetup->ImportChainFile(path);
        else
            m_deviceSetup->OpenChainFile(path);
    });
}

void CMainFrame::FileLocationsCommand()
{
    tarkon::CFileLocationsDlg dialog(m_context, *m_host, {}, this);
    kestrad::UseKestradWords(dialog);
    dialog.KeepFromLog(m_deviceSetup->FilesInUse());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string name = dialog.m_bWriteLogFile ? dialog.m_strLogFileName : std::string();
    if (name == m_context.g_strLogFileName)
        return;
    // A file in use that is not Kestrad's own log keeps the log as it was.
    if (const std::string refused = bkit::FilesInUse::Check(name, bkit::WritePermit::Log(kestrad::kLogProgram));
        !refused.empty()) {
        DisplayMessageBox(m_context, "Error:  " + refused + "\r\n");
        return;
    }
    m_context.log.Close();
    m_context.g_strLogFileName = name;
    m_context.log.SetFileName(name);
    if (name.empty())
        return;
    m_context.log.Open();
    m_context.log.WriteText(KestradLogHeader(m_context));
}

void CMainFrame::ClearLogFile()
{
    if (m_context.g_strLogFileName.empty())
        return;
    std::string refused;
    if (!bkit::RemoveFile(m_context.g_strLogFileName, bkit::WritePermit::Log(kestrad::kLogProgram), &refused)) {
        DisplayMessageBox(m_context, "Error:  " + refused + "\r\n");
        return;
    }
    m_context.log.Close();
    m_context.log.SetFileName(m_context.g_strLogFileName);
    m_context.log.Open();
    m_context.log.WriteText(KestradLogHeader(m_context));
}

void CMainFrame::ViewLogFile()
{
    const std::string& name = m_context.g_strLogFileName;
    if (name.empty())
        return;
    if (!IsFile(name)) {
        const std::string text = "\r\nError opening Report file\r\n" + name + ".\r\nNo OPEN is done.\r\n";
        DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
        return;
    }
    // The editor opens the file itself; the next message reopens it.
    m_context.log.Close();
    if (rules::StartProcess("xdg-open", {name}, std::string()) <= 0) {
        DisplayMessageBox(m_context, "Error launching external text editor to view file.\r\n");
        DisplayMessage(m_context, "Error launching external text editor to view file.\r\n");
    }
}

void CMainFrame::Launch(const char* program, const char* shownName)
{
    (void)shownName;
    const std::string path = m_context.g_strStartDir + "/" + program;
    if (!IsFile(path)) {
        const std::string text = "\r\nError loading \r\n" + path + ".";
        DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
        return;
    }
    if (rules::StartProcess(path, {}, m_context.g_strStartDir) <= 0)
        DisplayMessageBox(m_context, "\r\nError loading \r\n" + path + ".");
}

std::string CMainFrame::HelpPage() const { return m_context.g_strStartDir + "/webhelp/html/Kestrad Programmer/index.htm"; }

void CMainFrame::HelpCommand() { widgets::OpenWithDesktop(*m_host, HelpPage()); }

// Without the manual beside the program the help pages stand in for it.
void CMainFrame::ManualCommand()
{
    const std::string manual = m_context.g_strStartDir + "/kestradum.pdf";
    if (IsFile(manual))
        widgets::OpenWithDesktop(*m_host, manual);
    else
        HelpCommand();
}

void CMainFrame::AboutCommand()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("About Kestrad Programmer"),
                    QStringLiteral("      Kestrad Programmer Application\n Version: ") +
                        QString::fromLatin1(kKestradVersion),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("aboutBox"));
    box.setWindowIcon(windowIcon());
    box.exec();
}

void CMainFrame::HpTestCommand()
{
    CHPCharacterizationDlg dialog(m_context, m_deviceSetup.get(), this);
    dialog.exec();
}

// "Abort Operation?" runs no event loop of its own. The run waits at its
// next check until the box is answered; a run that ends without another
// check takes the box away unanswered, as nothing is left to abort.
void CMainFrame::AskAbort()
{
    if (!m_run.Busy() || m_abortBox)
        return;
    auto* box = new QMessageBox(QMessageBox::Question, QString::fromLatin1(kFrameTitle),
                                QStringLiteral("Abort Operation?"), QMessageBox::Yes | QMessageBox::No, this);
    box->setDefaultButton(QMessageBox::Yes);
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, box](QAbstractButton* button) {
        m_deviceSetup->AbortQuestionAnswered(box->standardButton(button) == QMessageBox::Yes && m_run.Busy());
    });
    m_abortBox = box;
    m_deviceSetup->AbortQuestionOpened();
    box->show();
}

void CMainFrame::StartRun(std::function<void()> job)
{
    // A stop confirmed in the window cuts the run's long waits short, as
    // Ctrl-C does on the command line.
    auto watched = [this, job = std::move(job)] {
        const cablelink::WatchedStop watch(m_context.g_bStopRequested);
        job();
    };
    const bool started = m_run.Run(std::move(watched), [this] {
        // A Yes that came after the run's last look at it stops nothing
        // later.
        m_context.g_bStopRequested = false;
        if (m_abortBox) {
            m_abortBox->hide();
            m_abortBox->deleteLater();
            m_deviceSetup->AbortQuestionAnswered(false);
        }
        m_deviceForm->SetEditable(true);
        m_hardwareForm->SetEditable(true);
        Refresh();
    });
    if (!started)
        return;
    m_deviceForm->SetEditable(false);
    m_hardwareForm->SetEditable(false);
    UpdateCommands();
}

void CMainFrame::WaitForRun()
{
    // The run's questions and updates keep coming to this thread meanwhile.
    m_run.Wait();
}

bool CMainFrame::RunOffGui(const std::function<void()>& job)
{
    if (QThread::currentThread() != thread()) {
        job();
        return true;
    }
    // A control that reacts while a run stands (an edit finished as its
    // panel goes read-only) waits for no second run.
    if (m_run.Busy())
        return false;
    const QPointer<QWidget> focus = QApplication::focusWidget();
    // An edit finished by a click elsewhere runs inside that click's press:
    // its release waits for the run, or the control clicked would never see
    // it. The job's own questions run their boxes' loops and take input there.
    const bool insidePress = QGuiApplication::mouseButtons() != Qt::NoButton;
    StartRun([&job] { job(); });
    m_run.Wait(insidePress);
    // The panels went read-only for the run: the user goes on where they were.
    if (focus && focus->isEnabled() && focus->isVisible())
        focus->setFocus();
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_run.Busy()) {
        if (!DisplayYesNoBox(m_context, "A process is running. Abort it and exit?")) {
            event->ignore();
            return;
        }
        // Also the answer to an "Abort Operation?" the run waits on.
        m_deviceSetup->AbortQuestionAnswered(true);
        WaitForRun();
    }
    // A save that fails keeps the window, and the edits with it.
    if (!m_deviceSetup->SaveModified()) {
        event->ignore();
        return;
    }
    m_deviceSetup->OnClose();
    RunOffGui([this] { m_hardware->ShutdownProgrammer(); });
    event->accept();
}

} // namespace kestrad
