/*
 * Owns the Qt application and the main frame, and takes the program from the display check to the
 * end of its event loop. OpenDisplay has to succeed before a dialog or the frame is made, since Qt
 * widgets need a QApplication. CreateMainFrame then shows the frame, and Run drops it when the
 * loop ends, while the application still exists.
 */
#include "programs/kestrad/windows/KestradWindowsApp.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/system/DisplayCheck.h"
#include "programs/kestrad/windows/KestradForms.h"
#include "programs/kestrad/windows/KestradMainFrame.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/windows/FileLocationsDialog.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"

namespace kestrad {

QtKestradWindows::QtKestradWindows(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

QtKestradWindows::~QtKestradWindows()
{
    m_frame.reset();
}

bool QtKestradWindows::OpenDisplay()
{
    // An application that already exists in the process is used as it is; nothing is made and the
    // icon is not set again.
    if (QApplication::instance())
        return true;
    // Qt ends the process when it finds no display: ask first.
    if (!platform::DisplayAvailable())
        return false;
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    // File Locations may come before the main window: it shows the picture too.
    QApplication::setWindowIcon(KestradIcon());
    return true;
}

bool QtKestradWindows::RunFileLocations(tarkon::ShellContext& context)
{
    tarkon::TarkonWidgetHost host(context);
    tarkon::CFileLocationsDlg dialog(context, host, {}, nullptr);
    kestrad::UseKestradWords(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // With the log turned off the name is emptied too, so a name left in the dialog does not reach
    // the context.
    context.g_bWriteLogFile = dialog.m_bWriteLogFile;
    context.g_strLogFileName = dialog.m_bWriteLogFile ? dialog.m_strLogFileName : std::string();
    return true;
}

int QtKestradWindows::CreateMainFrame(tarkon::ShellContext& context)
{
    m_frame = std::make_unique<CMainFrame>(context);
    m_frame->show();
    return 0;
}

int QtKestradWindows::Run()
{
    const int code = QApplication::exec();
    m_frame.reset();
    return code;
}

// None means that no box could be shown, which the caller can tell from a No or a Cancel.
std::optional<tarkon::YesNoCancel> QtKestradWindows::AskInBox(const std::string& question, bool withCancel)
{
    // The toolkit may be made and used on its own thread alone.
    if (std::this_thread::get_id() != m_mainThread || !OpenDisplay())
        return std::nullopt;
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kFrameTitle), QString::fromLatin1(question),
                    buttons);
    box.setDefaultButton(QMessageBox::Yes);
    box.exec();
    // An outcome other than Yes or No counts as Cancel where that was offered, and as No where it
    // was not.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes: return tarkon::kAnswerYes;
    case QMessageBox::No: return tarkon::kAnswerNo;
    default: return withCancel ? tarkon::kAnswerCancel : tarkon::kAnswerNo;
    }
}

} // namespace kestrad
