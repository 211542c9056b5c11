/*
 * Hands the widgets' profile reads and writes to FleetSettings, and their boxes and log lines to
 * FleetOutput. Both are kept by reference, so they must outlive the host.
 */
#include "programs/fleet/windows/FleetWidgetHost.h"

#include <cstdlib>

#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetSettings.h"

namespace fleet {

std::string FleetWidgetHost::GetProfileString(const std::string& section, const std::string& entry,
                                              const std::string& fallback)
{
    const std::string value = m_settings.Read(section, entry);
    // An entry stored as empty text gives the fallback too.
    return value.empty() ? fallback : value;
}

int FleetWidgetHost::GetProfileInt(const std::string& section, const std::string& entry, int fallback)
{
    const std::string value = m_settings.Read(section, entry);
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    // The whole text must be a number: "12" gives 12, while "12 mm" stops at the space and gives
    // the fallback. Empty text leaves end at the terminator, so it needs its own test.
    return value.empty() || *end ? fallback : static_cast<int>(n);
}

bool FleetWidgetHost::WriteProfileString(const std::string& section, const std::string& entry,
                                         const std::string& value)
{
    return m_settings.Write(section, entry, value);
}

bool FleetWidgetHost::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return m_settings.Write(section, entry, std::to_string(value));
}

void FleetWidgetHost::ShowMessageBox(const std::string& text)
{
    m_output.DisplayMessageBox(text);
}

bool FleetWidgetHost::AskYesNo(const std::string& question)
{
    return m_output.DisplayYesNoBox(question);
}

void FleetWidgetHost::LogMessage(const std::string& text)
{
    m_output.DisplayMessage(text);
}

} // namespace fleet
