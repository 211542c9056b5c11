/*
 * Reads and writes a stepper's settings as strings, in the profile or, once UseFallbackBeside has
 * been called, in the fallback file beside the log as well. Nothing read from the profile is kept
 * between calls: it is loaded afresh for each Read that needs it. The switch to the fallback goes
 * one way, since no method sets m_profileWritable back to true.
 */
#include "stepper/StepperSettings.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/system/Settings.h"
#include "platform/system/SettingsCheck.h"

namespace stepper {

StepperSettings::StepperSettings(std::string profilePath, std::string fallbackName)
    : m_profilePath(std::move(profilePath)), m_fallbackName(std::move(fallbackName))
{
}

std::string StepperSettings::Program() const
{
    std::string stem = std::filesystem::path(m_fallbackName).stem().string();
    for (char& c : stem)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return stem;
}

void StepperSettings::UseFallbackBeside(const std::string& logFile)
{
    m_profileWritable = false;
    m_fallback.SetPath((std::filesystem::path(logFile).parent_path() / m_fallbackName).string());
    m_fallback.ReadFile();
}

std::vector<std::string> StepperSettings::SettingsFiles(const std::string& logFile) const
{
    return {m_profilePath, m_fallback.GetPath(),
            (std::filesystem::path(logFile).parent_path() / m_fallbackName).string()};
}

std::string StepperSettings::Read(const std::string& section, const std::string& key)
{
    // The fallback is read again at each call, and a failed read falls through to the profile,
    // whose stored values then still count.
    if (!m_profileWritable && m_fallback.ReadFile())
        return m_fallback.GetValue(section, key);
    platform::Settings profile;
    profile.Load(m_profilePath);
    return profile.Get(section, key, "");
}

int StepperSettings::ReadInt(const std::string& section, const std::string& key, int fallback)
{
    const std::string text = Read(section, key);
    // Only an empty text gives the caller's default; atoi turns a stored "abc" into 0.
    return text.empty() ? fallback : std::atoi(text.c_str());
}

bool StepperSettings::WriteProfile(const std::string& section, const std::string& key, const std::string& value)
{
    return !m_profilePath.empty() && platform::Settings::WriteValue(m_profilePath, section, key, value);
}

bool StepperSettings::Write(const std::string& section, const std::string& key, const std::string& value)
{
    platform::SettingsCheck attempt;
    bool written = WriteProfile(section, key, value);
    if (!m_profileWritable) {
        m_fallback.SetValue(section, key, value, true);
        // WriteFile stands first so that a successful profile write cannot short-circuit it and
        // leave the fallback without the value.
        written = m_fallback.WriteFile() || written;
    }
    // Either file holding the value keeps it for the next start.
    if (written)
        attempt.Forget();
    return written;
}

} // namespace stepper
