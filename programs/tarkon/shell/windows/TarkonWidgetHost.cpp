/*
 * Passes each widget call on to Tarkon's free profile and message functions, adding the shell
 * context that the calls themselves do not carry. The class keeps no copy of a value or message,
 * so fallbacks, failures and the place where a text appears are settled by those functions.
 */
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"

#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace tarkon {

std::string TarkonWidgetHost::GetProfileString(const std::string& section, const std::string& entry,
                                               const std::string& fallback)
{
    return ReadProfileString(m_context, section, entry, fallback);
}

int TarkonWidgetHost::GetProfileInt(const std::string& section, const std::string& entry, int fallback)
{
    return ReadProfileInt(m_context, section, entry, fallback);
}

bool TarkonWidgetHost::WriteProfileString(const std::string& section, const std::string& entry,
                                          const std::string& value)
{
    // The namespace has to be spelled out: inside the class the bare name finds this member, which
    // hides the free function and takes no context.
    return tarkon::WriteProfileString(m_context, section, entry, value);
}

bool TarkonWidgetHost::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return tarkon::WriteProfileInt(m_context, section, entry, value);
}

void TarkonWidgetHost::ShowMessageBox(const std::string& text) { DisplayMessageBox(m_context, text); }

bool TarkonWidgetHost::AskYesNo(const std::string& question) { return DisplayYesNoBox(m_context, question); }

void TarkonWidgetHost::LogMessage(const std::string& text) { DisplayMessage(m_context, text); }

} // namespace tarkon
