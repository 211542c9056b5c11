#include "programs/tarkon/shell/windows/QtStartupWindows.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>

#include <atomic>
#include <thread>

#include "platform/system/DisplayCheck.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/windows/BackgroundDialog.h"
#include "programs/tarkon/shell/windows/FileLocationsDialog.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/SplashPopup.h"
#include "programs/tarkon/shell/windows/StatusPane.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "widgets/PaintedControls.h"
#include "widgets/QtText.h"

namespace tarkon {

QtStartupWindows::QtStartupWindows(int argc, char** argv, ChainViewFactory factory, ShellDialogOpeners openers)
    : m_argc(argc), m_argv(argv), m_factory(std::move(factory)), m_openers(std::move(openers))
{
}

QtStartupWindows::~QtStartupWindows()
{
    if (m_context && m_frame && m_context->ui == &m_frame->Ui())
        m_context->ui = nullptr;
    CSplashPopup::Hide();
    delete m_fade.data();
    m_frame.reset();
    m_host.reset();
}

bool QtStartupWindows::OpenDisplay()
{
    if (QApplication::instance())
        return true;
    // Qt ends the process when it finds no display: ask first.
    if (!platform::DisplayAvailable())
        return false;
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    return true;
}

void QtStartupWindows::ShowStartupBox(const std::string& text)
{
    QMessageBox box(QMessageBox::Information, widgets::ToQt(kProgramTitle), widgets::ToQt(text), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("StartupBox"));
    box.exec();
}

bool QtStartupWindows::RunFileLocations(ShellContext& context)
{
    TarkonWidgetHost host(context);
    CFileLocationsDlg dialog(context, host, {}, nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    context.g_bWriteLogFile = dialog.m_bWriteLogFile;
    context.g_strLogFileName = dialog.m_bWriteLogFile ? dialog.m_strLogFileName : std::string();
    return true;
}

int QtStartupWindows::CreateMainFrame(ShellContext& context)
{
    m_context = &context;
    m_host = std::make_unique<TarkonWidgetHost>(context);
    m_frame = std::make_unique<CMainFrame>(context, *m_host, m_factory);
    m_frame->SetDialogOpeners(m_openers);
    context.ui = &m_frame->Ui();
    // Without a job: the picture shows while start-up goes on, and the frame
    // dims under the loading strip until the database is in.
    if (!context.g_bCmdChainFileInput && !context.g_bCmdLegacyChainInput) {
        m_frame->show();
        m_fade = new widgets::CFadeWnd(m_frame.get(), Qt::white, QColor(128, 128, 128));
        m_fade->Fade(false);
        CSplashPopup::Enable(true);
        CSplashPopup::Show(nullptr);
    }
    return 0;
}

void QtStartupWindows::ShowMainFrame()
{
    const bool job = m_context->g_bCmdChainFileInput || m_context->g_bCmdLegacyChainInput;
    delete m_fade.data();
    m_frame->RestorePosition();
    // No picture chosen yet: the built-in one.
    if (ReadSetting(*m_context, "MDIClient", "FileName").empty())
        CBackgroundDlg::SetDefaultBackground(*m_frame->Client());
    m_frame->show();
    if (!job)
        m_frame->AddTrayIcon();
}

int QtStartupWindows::RunInChainWindow(const std::string& chainFile, const std::function<int()>& job)
{
    CChildFrame* child = m_frame->OpenChainWindow(chainFile);
    const std::shared_ptr<StatusPaneText> pane = child->StatusPane();
    QEventLoop loop;
    std::atomic<int> code{0};
    m_frame->SetRunActive(true);
    std::thread worker([&] {
        m_frame->Ui().BindRun(pane);
        code = job();
        m_frame->Ui().UnbindRun();
        QMetaObject::invokeMethod(
            &loop, [&] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    m_frame->SetRunActive(false);
    m_frame->close();
    return code;
}

bool QtStartupWindows::RunDownloadInChainWindow(const std::string& chainFile, WindowDownloadJob& job)
{
    if (!m_factory)
        return false;
    QEventLoop loop;
    bool ended = false;
    job.finished = [&] {
        ended = true;
        loop.quit();
    };
    m_context->g_pWindowDownloadJob = &job;
    CChildFrame* child = m_frame->OpenChainWindow(chainFile);
    const bool taken = m_context->g_pWindowDownloadJob == nullptr;
    m_context->g_pWindowDownloadJob = nullptr;
    if (!taken) {
        child->close();
        job.finished = nullptr;
        return false;
    }
    if (!ended)
        loop.exec();
    job.finished = nullptr;
    m_frame->close();
    return true;
}

int QtStartupWindows::Run()
{
    // The chain view opens the default chain itself; the frame names it.
    m_frame->OpenChainWindow(ReadSetting(*m_context, "TARKONSYS GUI", "Default XCF"));
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

} // namespace tarkon
