#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/system/Settings.h"

namespace tarkon {

struct ShellContext;

// The settings rule. Values are texts; Boolean settings are "TRUE" and
// "FALSE" (only exactly "TRUE" is on) and an empty value means the reader's
// own default. The profile is read and written first; while it cannot be
// written, "Tarkon.ini" of the working directory holds every setting as
// well, and its value (empty when it lacks the entry) is the one read.
std::string ReadSetting(ShellContext& context, const std::string& section, const std::string& entry);
// A failed profile write switches the run to "Tarkon.ini" (the profile is
// then no longer writable), so that no setting is lost. False when neither
// file took the value; a platform::SettingsCheck then has the reason.
bool WriteSetting(ShellContext& context, const std::string& section, const std::string& entry,
                  const std::string& value);

// The launch counters: the profile alone while it is writable, else
// "Tarkon.ini" alone.
int ReadCounterSetting(ShellContext& context, const std::string& section, const std::string& entry);
void WriteCounterSetting(ShellContext& context, const std::string& section, const std::string& entry, int value);

// Several settings and counters written in one step, so that the file is
// replaced once (and not at all when it holds them already), in one
// read-modify-write that parallel runs never break: change gets a reader
// of the values as they stand (as ReadSetting reads them) and gives the
// values to write, the settings by WriteSetting's rule and the counters by
// WriteCounterSetting's. False when no file took the values.
struct SettingsUpdate {
    std::vector<platform::Settings::Value> settings;
    std::vector<platform::Settings::Value> counters;
};
using SettingsRead = std::function<std::string(const std::string& section, const std::string& entry)>;
bool UpdateSettings(ShellContext& context, const std::function<SettingsUpdate(const SettingsRead& read)>& change);
// Settings of one section written in one step, in order.
bool WriteSettings(ShellContext& context, const std::vector<platform::Settings::Value>& values);

// Counters of one section counted on in one step that parallel runs never
// break: change gets each entry's value (0 when missing) and sets the new
// ones; the profile's lock is held from the read to the write. Where the
// profile cannot be written, "Tarkon.ini" takes them as above.
using Counters = std::map<std::string, int>;
void UpdateCounterSettings(ShellContext& context, const std::string& section, const std::vector<std::string>& entries,
                           const std::function<void(Counters&)>& change);
// The counters' step as part of a larger one: what they become, by read.
std::vector<platform::Settings::Value> CountedSettings(const SettingsRead& read, const std::string& section,
                                                       const std::vector<std::string>& entries,
                                                       const std::function<void(Counters&)>& change);

// The profile alone (window placements, fonts).
std::string ReadProfileString(ShellContext& context, const std::string& section, const std::string& entry,
                              const std::string& fallback = "");
int ReadProfileInt(ShellContext& context, const std::string& section, const std::string& entry, int fallback);
bool WriteProfileString(ShellContext& context, const std::string& section, const std::string& entry,
                        const std::string& value);
bool WriteProfileInt(ShellContext& context, const std::string& section, const std::string& entry, int value);

// Fixes where the settings live at start-up, g_strStartDir set: writes
// "Directory"/"Start Directory" and "Database File" (which becomes
// g_strDatabaseDir) to the profile, whose second write decides
// g_bProfileWritable; takes g_strWorkingDir from the profile's "Working
// Directory" (empty: DefaultWorkingDirectory); and when the profile cannot
// be written, points g_IniFile at "Tarkon.ini" of the working directory,
// reads it and stores the three entries there.
void OpenSettingsStore(ShellContext& context);

// The working directory when the profile names none (the suite's one rule,
// platform::Settings::DefaultWorkingDirectory): "tarkon" (made 0700) under
// the user's state directory ($XDG_STATE_HOME, else ~/.local/state); the
// program's folder only where that cannot be made.
std::string DefaultWorkingDirectory(const std::string& startDir);

// Points g_IniFile at "Tarkon.ini" of the working directory and merges the
// file into the image held.
void UseWorkingDirectoryIniFile(ShellContext& context);

// The cable-lock switch: value "Mutex" of the computer-wide key
// "SOFTWARE\Brenvok\Tarkon\Setting" in Registry.ini beside the profile
// (CRegistryKey); a file of earlier runs with "[Setting] Mutex=<decimal>"
// is still read. Read: false when the key does not open; a missing value
// reads as 1. Write: creates the key.
bool ReadMutexSwitch(ShellContext& context, std::uint32_t& value);
bool WriteMutexSwitch(ShellContext& context, std::uint32_t value);

// A view font as the profile keeps it (section of the caller's choice).
struct FontRecord {
    int height = 0;
    int width = 0;
    int weight = 0;
    int italic = 0;
    int underline = 0;
    int pitchAndFamily = 0;
    int quality = 0;
    int charSet = 0;
    int strikeOut = 0;
    int outPrecision = 0;
    int clipPrecision = 0;
    std::string faceName; // at most 31 characters
};
// With a height of 0 in the profile the record is left as it was.
void ReadFontSettings(ShellContext& context, const std::string& section, FontRecord& font);
// Writes "Height" only when it differs from saved; the rest when the height
// is not 0; then saved becomes font.
void WriteFontSettings(ShellContext& context, const std::string& section, const FontRecord& font, FontRecord& saved);

} // namespace tarkon
