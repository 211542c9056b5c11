/*
 * Connects the widgets to a stepper's settings, message boxes and log. Profile calls go straight
 * to StepperSettings, while messages pass through Inform, which shows a box over the owner. The
 * hidden flag suppresses boxes and questions but not log lines, which LogMessage hands to logLine
 * where one is set.
 */
#include "stepper/windows/StepperWidgetHost.h"

#include <QApplication>
#include <QMessageBox>

#include "stepper/StepperSettings.h"
#include "widgets/QtText.h"

namespace stepper {

namespace {

// A box waits for the user: the arrow stands over it even while a run shows
// the busy cursor, which comes back when the box goes.
class ArrowOverBox {
public:
    // Overrides form a stack, so an arrow is pushed only over an existing one. The flag remembers
    // this, and the destructor then pops just what was pushed here.
    ArrowOverBox() : m_pushed(QApplication::overrideCursor() != nullptr)
    {
        if (m_pushed)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowOverBox()
    {
        if (m_pushed)
            QApplication::restoreOverrideCursor();
    }
    ArrowOverBox(const ArrowOverBox&) = delete;
    ArrowOverBox& operator=(const ArrowOverBox&) = delete;

private:
    bool m_pushed;
};

void Inform(QWidget* owner, const std::string& title, const std::string& text)
{
    const ArrowOverBox arrow;
    QMessageBox::information(owner, widgets::ToQt(title), widgets::ToQt(text));
}

} // namespace

StepperWidgetHost::StepperWidgetHost(StepperSettings& settings, std::string title)
    : m_settings(settings), m_title(std::move(title))
{
}

std::string StepperWidgetHost::GetProfileString(const std::string& section, const std::string& entry,
                                                const std::string& fallback)
{
    const std::string value = m_settings.Read(section, entry);
    // A stored empty string can't be told from a missing entry: both give the fallback.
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
        Inform(owner, m_title, text);
    // Runs after the box is closed, and in hidden mode at once.
    LogMessage(text);
}

// Shows the box only and writes no log line, unlike ShowMessageBox.
void StepperWidgetHost::ShowLoggedMessageBox(const std::string& text)
{
    if (!hidden)
        Inform(owner, m_title, text);
}

bool StepperWidgetHost::AskYesNo(const std::string& question)
{
    // With nobody to ask, the answer is Yes, so callers go ahead in hidden mode.
    if (hidden)
        return true;
    const ArrowOverBox arrow;
    return QMessageBox::question(owner, widgets::ToQt(m_title), widgets::ToQt(question),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void StepperWidgetHost::LogMessage(const std::string& text)
{
    if (logLine)
        logLine(text);
}

} // namespace stepper
