#pragma once

#include <string>
#include <vector>

#include "platform/system/IniFile.h"

namespace stepper {

// The settings rule of the steppers: every setting is a string under a
// section and a key of the program's profile (an ini file under the user's
// configuration directory). While the profile cannot be written, the
// fallback file (its name beside the log file) is read in its place and
// written as well.
class StepperSettings {
public:
    StepperSettings(std::string profilePath, std::string fallbackName);

    const std::string& ProfilePath() const { return m_profilePath; }
    // The program whose settings these are, as its logs are owned: the
    // settings file's name in lower case without its extension
    // ("svfstepper", "tarkon_fleet").
    std::string Program() const;
    bool ProfileWritable() const { return m_profileWritable; }
    // The profile cannot be written: the fallback beside the log holds the
    // settings from now on.
    void UseFallbackBeside(const std::string& logFile);
    CIniFile& SettingsFile() { return m_fallback; }
    // The files that hold the settings for a log of that name: the profile,
    // the fallback in use and the one that would be beside that log.
    std::vector<std::string> SettingsFiles(const std::string& logFile) const;

    // The profile's value (empty when missing); with the fallback in use,
    // the fallback's value when it can be read.
    std::string Read(const std::string& section, const std::string& key);
    int ReadInt(const std::string& section, const std::string& key, int fallback);
    // Writes the profile's value, and with the fallback in use that file
    // too; false when neither took it.
    bool Write(const std::string& section, const std::string& key, const std::string& value);
    // Writes the profile only; false when it cannot be written.
    bool WriteProfile(const std::string& section, const std::string& key, const std::string& value);

private:
    std::string m_profilePath;
    std::string m_fallbackName;
    bool m_profileWritable = true;
    CIniFile m_fallback;
};

} // namespace stepper
