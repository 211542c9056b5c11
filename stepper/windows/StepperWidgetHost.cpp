#include "stepper/windows/StepperWidgetHost.h"

#include <QMessageBox>

#include "stepper/StepperSettings.h"
#include "widgets/QtText.h"

namespace stepper {

StepperWidgetHost::StepperWidgetHost(StepperSettings& settings, std::string title)
    : m_settings(settings), m_title(std::move(title))
{
}

std::string StepperWidgetHost::GetProfileString(const std::string& section, const std::string& entry,
                                                const std::string& fallback)
{
    const std::string value = m_settings.Read(section, entry);
    return value.empty() ? fallback : value;
}

int StepperWidgetHost::GetProfileInt(const std::string& section, const std::string& entry, int fallback)
{
    return m_settings.ReadInt(section, entry, fallback);
}

bool StepperWidgetHost::WriteProfileString(const std::string& section, const std::string& entry,
                                           const std::string& value)
{
    return m_settings.Write(section, entry, value);
}

bool StepperWidgetHost::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return m_settings.Write(section, entry, std::to_string(value));
}

void StepperWidgetHost::ShowMessageBox(const std::string& text)
{
    if (!hidden)
        QMessageBox::information(owner, widgets::ToQt(m_title), widgets::ToQt(text));
    LogMessage(text);
}

void StepperWidgetHost::ShowLoggedMessageBox(const std::string& text)
{
    if (!hidden)
        QMessageBox::information(owner, widgets::ToQt(m_title), widgets::ToQt(text));
}

bool StepperWidgetHost::AskYesNo(const std::string& question)
{
    if (hidden)
        return true;
    return QMessageBox::question(owner, widgets::ToQt(m_title), widgets::ToQt(question),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void StepperWidgetHost::LogMessage(const std::string& text)
{
    if (logLine)
        logLine(text);
}

} // namespace stepper
