#include "platform/system/SettingsCheck.h"

namespace platform {

namespace {

thread_local SettingsCheck* t_innermost = nullptr;

} // namespace

SettingsCheck::SettingsCheck() : m_outer(t_innermost) { t_innermost = this; }

SettingsCheck::~SettingsCheck()
{
    t_innermost = m_outer;
    if (!m_failure.empty())
        NoteFailure(m_failure);
}

std::string SettingsCheck::Message() const
{
    if (m_failure.empty())
        return {};
    return "The settings cannot be saved:\r\n" + m_failure;
}

void SettingsCheck::NoteFailure(const std::string& why)
{
    // The first failure says why; the others share it.
    if (t_innermost && t_innermost->m_failure.empty())
        t_innermost->m_failure = why.empty() ? "the settings file cannot be written" : why;
}

} // namespace platform
