/*
 * Serves the cable setup dialog from a stepper's settings, log and message boxes.
 * RunStepperCableSetup hands the host to the dialog for one modal run. The host keeps references
 * to the settings and the owner window and a plain pointer to the log, so these must outlive it;
 * the log may be null.
 */
#include "stepper/windows/StepperCableHost.h"

#include <QMessageBox>
#include <QWidget>

#include "cable/windows/CableSetupDialog.h"
#include "platform/system/LogFile.h"
#include "stepper/CablePreparation.h"
#include "stepper/StepperSettings.h"
#include "widgets/GuiCall.h"
#include "widgets/QtText.h"

namespace stepper {

StepperCableHost::StepperCableHost(StepperSettings& settings, CLogFile* log, std::string programDirectory,
                                   std::string logFileName, QWidget& owner, std::string title)
    : m_settings(settings), m_log(log), m_programDirectory(std::move(programDirectory)),
      m_logFileName(std::move(logFileName)), m_owner(owner), m_title(std::move(title))
{
}

std::string StepperCableHost::ReadSetting(const std::string& key)
{
    return m_settings.Read(kCableSection, key);
}

void StepperCableHost::WriteSetting(const std::string& key, const std::string& value)
{
    m_settings.Write(kCableSection, key, value);
}

void StepperCableHost::WriteLog(const std::string& text)
{
    // The file name is the copy taken at construction, so a log file chosen later does not change
    // this test. Message needs only the log.
    if (m_log && !m_logFileName.empty())
        m_log->WriteText(text);
}

void StepperCableHost::Message(const std::string& text)
{
    if (m_log)
        m_log->Write(text);
}

void StepperCableHost::Box(const std::string& text)
{
    if (hidden)
        return;
    widgets::CallOnGui(m_owner, [&] {
        QMessageBox::information(&m_owner, widgets::ToQt(m_title), widgets::ToQt(text));
    });
}

bool StepperCableHost::Ask(const std::string& question)
{
    // Hidden mode counts as agreement, so the caller goes on as after Yes.
    if (hidden)
        return true;
    bool yes = false;
    // The lambda writes to a local by reference, so this relies on CallOnGui returning only after
    // the box has been answered.
    widgets::CallOnGui(m_owner, [&] {
        yes = QMessageBox::question(&m_owner, widgets::ToQt(m_title), widgets::ToQt(question),
                                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    });
    return yes;
}

int StepperCableHost::StartSignalCable(std::unique_ptr<CInterface>&, const std::function<void(int)>&)
{
    return 0;
}

bool RunStepperCableSetup(StepperCableHost& host, QWidget& owner, const std::function<void(CCableSetupDlg&)>& prepare)
{
    CCableSetupDlg dialog(host, cablelink::StepperCableVariant(), &owner);
    // An empty `prepare` is allowed; calling an empty std::function would throw.
    if (prepare)
        prepare(dialog);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace stepper
