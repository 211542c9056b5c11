#include "programs/tarkon/shell/settings/SettingsStore.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "base/BFile.h"
#include "base/Blanks.h"
#include "platform/system/RegistryKey.h"
#include "platform/system/Settings.h"
#include "platform/system/SettingsCheck.h"
#include "programs/tarkon/shell/ShellContext.h"

namespace tarkon {

namespace {

std::optional<std::string> ProfileText(const ShellContext& context, const std::string& section,
                                       const std::string& entry)
{
    platform::Settings profile;
    if (context.profilePath.empty() || !profile.Load(context.profilePath))
        return std::nullopt;
    return profile.GetText(section, entry);
}

} // namespace

std::string DefaultWorkingDirectory(const std::string& startDir)
{
    return platform::Settings::DefaultWorkingDirectory(startDir);
}

std::string ReadProfileString(ShellContext& context, const std::string& section, const std::string& entry,
                              const std::string& fallback)
{
    return ProfileText(context, section, entry).value_or(fallback);
}

int ReadProfileInt(ShellContext& context, const std::string& section, const std::string& entry, int fallback)
{
    const std::optional<std::string> text = ProfileText(context, section, entry);
    return text ? std::atoi(text->c_str()) : fallback;
}

bool WriteProfileString(ShellContext& context, const std::string& section, const std::string& entry,
                        const std::string& value)
{
    return platform::Settings::WriteValue(context.profilePath, section, entry, value);
}

bool WriteProfileInt(ShellContext& context, const std::string& section, const std::string& entry, int value)
{
    return WriteProfileString(context, section, entry, std::to_string(value));
}

void UseWorkingDirectoryIniFile(ShellContext& context)
{
    // Without a working directory there is no file to fall back on.
    context.g_strIniFileName = context.g_strWorkingDir.empty() ? std::string() : context.g_strWorkingDir + "/" + context.iniFileLeaf;
    context.g_IniFile.SetPath(context.g_strIniFileName);
    context.g_IniFile.ReadFile();
}

std::string ReadSetting(ShellContext& context, const std::string& section, const std::string& entry)
{
    std::string value = ReadProfileString(context, section, entry);
    // The ini file holds what was written since the profile became
    // read-only: an entry it lacks was never changed, so the profile's
    // value (a read-only profile's Cable=SIM) still stands.
    if (!context.g_bProfileWritable && context.g_IniFile.ReadFile() &&
        context.g_IniFile.FindValue(context.g_IniFile.FindKey(section), entry) >= 0)
        value = context.g_IniFile.GetValue(section, entry);
    return value;
}

bool WriteSetting(ShellContext& context, const std::string& section, const std::string& entry,
                  const std::string& value)
{
    platform::SettingsCheck attempt;
    const bool profile = WriteProfileString(context, section, entry, value);
    if (!profile && context.g_bProfileWritable) {
        context.g_bProfileWritable = false;
        UseWorkingDirectoryIniFile(context);
    }
    if (context.g_bProfileWritable)
        return true;
    context.g_IniFile.SetValue(section, entry, value, true);
    // Either file holding the value keeps it for the next start.
    if (context.g_IniFile.WriteFile() || profile) {
        attempt.Forget();
        return true;
    }
    return false;
}

int ReadCounterSetting(ShellContext& context, const std::string& section, const std::string& entry)
{
    if (context.g_bProfileWritable)
        return ReadProfileInt(context, section, entry, 0);
    return context.g_IniFile.ReadFile() ? context.g_IniFile.GetIntValue(section, entry) : 0;
}

void WriteCounterSetting(ShellContext& context, const std::string& section, const std::string& entry, int value)
{
    if (context.g_bProfileWritable && WriteProfileInt(context, section, entry, value))
        return;
    if (context.g_bProfileWritable) {
        context.g_bProfileWritable = false;
        UseWorkingDirectoryIniFile(context);
    }
    context.g_IniFile.SetIntValue(section, entry, value, true);
    context.g_IniFile.WriteFile();
}

bool UpdateSettings(ShellContext& context, const std::function<SettingsUpdate(const SettingsRead& read)>& change)
{
    platform::SettingsCheck attempt;
    if (context.g_bProfileWritable && !context.profilePath.empty()) {
        const auto update = [&](const platform::Settings& profile) {
            SettingsUpdate u = change([&profile](const std::string& section, const std::string& entry) {
                return profile.GetText(section, entry).value_or("");
            });
            u.settings.insert(u.settings.end(), u.counters.begin(), u.counters.end());
            return u.settings;
        };
        if (platform::Settings::UpdateValues(context.profilePath, update))
            return true;
    }
    if (context.g_bProfileWritable) {
        context.g_bProfileWritable = false;
        UseWorkingDirectoryIniFile(context);
    }
    // The file of the working directory, read as ReadSetting reads it.
    const bool read = context.g_IniFile.ReadFile();
    const SettingsUpdate u = change([&](const std::string& section, const std::string& entry) {
        return read ? context.g_IniFile.GetValue(section, entry) : std::string();
    });
    // The settings are offered to the profile too, as WriteSetting does.
    const bool profile = !u.settings.empty() && !context.profilePath.empty() &&
                         platform::Settings::UpdateValues(context.profilePath,
                                                          [&u](const platform::Settings&) { return u.settings; });
    bool changed = !read;
    for (const auto* values : {&u.settings, &u.counters}) {
        for (const platform::Settings::Value& v : *values) {
            changed = changed || context.g_IniFile.GetValue(v.section, v.key) != v.value;
            context.g_IniFile.SetValue(v.section, v.key, v.value, true);
        }
    }
    if ((!changed || context.g_IniFile.WriteFile()) || profile) {
        attempt.Forget();
        return true;
    }
    return false;
}

bool WriteSettings(ShellContext& context, const std::vector<platform::Settings::Value>& values)
{
    return UpdateSettings(context, [&values](const SettingsRead&) { return SettingsUpdate{values, {}}; });
}

std::vector<platform::Settings::Value> CountedSettings(const SettingsRead& read, const std::string& section,
                                                       const std::vector<std::string>& entries,
                                                       const std::function<void(Counters&)>& change)
{
    Counters counters;
    for (const std::string& entry : entries)
        counters[entry] = std::atoi(read(section, entry).c_str());
    const Counters before = counters;
    change(counters);
    std::vector<platform::Settings::Value> changed;
    for (const auto& [entry, value] : counters)
        if (before.count(entry) == 0 || before.at(entry) != value)
            changed.push_back({section, entry, std::to_string(value)});
    return changed;
}

void UpdateCounterSettings(ShellContext& context, const std::string& section, const std::vector<std::string>& entries,
                           const std::function<void(Counters&)>& change)
{
    UpdateSettings(context, [&](const SettingsRead& read) {
        return SettingsUpdate{{}, CountedSettings(read, section, entries, change)};
    });
}

void OpenSettingsStore(ShellContext& context)
{
    context.g_strDatabaseDir = context.g_strStartDir + "/DataBase";
    // Both in one write, which decides whether the profile takes settings.
    const std::vector<platform::Settings::Value> directories = {
        {"Directory", "Start Directory", context.g_strStartDir},
        {"Directory", "Database File", context.g_strDatabaseDir}};
    context.g_bProfileWritable = platform::Settings::UpdateValues(context.profilePath, [&](const platform::Settings&) {
                                     return directories;
                                 });
    context.g_strWorkingDir =
        platform::Settings::WorkingDirectory(context.profilePath, context.g_strStartDir);
    if (context.g_bProfileWritable)
        return;
    UseWorkingDirectoryIniFile(context);
    context.g_IniFile.SetValue("Directory", "Start Directory", context.g_strStartDir, true);
    context.g_IniFile.SetValue("Directory", "Database File", context.g_strDatabaseDir, true);
    context.g_IniFile.SetValue("Directory", "Working Directory", context.g_strWorkingDir, true);
    context.g_IniFile.WriteFile();
}

namespace {

constexpr const char* kMutexKey = "SOFTWARE\\Brenvok\\Tarkon\\Setting";

bool HasLegacySection(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view line = bkit::TrimSpace(text.substr(0, nl));
        if (line.size() >= 9 && line[0] == '[' && line.back() == ']') {
            std::string name(bkit::TrimSpace(line.substr(1, line.size() - 2)));
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name == "setting")
                return true;
        }
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    }
    return false;
}

void OpenMutexRoot(const ShellContext& context, CRegistryKey& key)
{
    key.SetFile(context.registryPath);
    key.SetRoot(HKEY_LOCAL_MACHINE);
}

} // namespace

bool ReadMutexSwitch(ShellContext& context, std::uint32_t& value)
{
    if (context.registryPath.empty())
        return false;
    CRegistryKey key;
    OpenMutexRoot(context, key);
    if (key.SetKey(kMutexKey, false)) {
        value = key.GetDWORD("Mutex", 1u);
        return true;
    }
    // The section that earlier runs wrote, with a decimal value.
    std::string text;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(context.registryPath, ec) || !bkit::ReadWholeFile(context.registryPath, text) ||
        !HasLegacySection(text))
        return false;
    platform::Settings registry;
    registry.Parse(text);
    value = registry.Get<std::uint32_t>("Setting", "Mutex", 1u);
    return true;
}

bool WriteMutexSwitch(ShellContext& context, std::uint32_t value)
{
    if (context.registryPath.empty())
        return false;
    CRegistryKey key;
    OpenMutexRoot(context, key);
    return key.SetKey(kMutexKey, true) && key.SetDWORD("Mutex", value);
}

void ReadFontSettings(ShellContext& context, const std::string& section, FontRecord& font)
{
    const int height = ReadProfileInt(context, section, "Height", 0);
    if (height == 0)
        return;
    font.height = height;
    font.width = ReadProfileInt(context, section, "Width", 0);
    font.weight = ReadProfileInt(context, section, "Weight", 0);
    font.italic = ReadProfileInt(context, section, "Italic", 0);
    font.underline = ReadProfileInt(context, section, "Underline", 0);
    font.pitchAndFamily = ReadProfileInt(context, section, "PitchAndFamily", 0);
    font.quality = ReadProfileInt(context, section, "Quality", 0);
    font.charSet = ReadProfileInt(context, section, "CharSet", 1);
    font.strikeOut = ReadProfileInt(context, section, "StrikeOut", 0);
    font.outPrecision = ReadProfileInt(context, section, "OutPrecision", 0);
    font.clipPrecision = ReadProfileInt(context, section, "ClipPrecision", 0);
    font.faceName = ReadProfileString(context, section, "FaceName", "System").substr(0, 31);
}

void WriteFontSettings(ShellContext& context, const std::string& section, const FontRecord& font, FontRecord& saved)
{
    if (font.height != saved.height)
        WriteProfileInt(context, section, "Height", font.height);
    if (font.height != 0) {
        WriteProfileInt(context, section, "Width", font.width);
        WriteProfileInt(context, section, "Weight", font.weight);
        WriteProfileInt(context, section, "Italic", font.italic);
        WriteProfileInt(context, section, "Underline", font.underline);
        WriteProfileInt(context, section, "PitchAndFamily", font.pitchAndFamily);
        WriteProfileInt(context, section, "Quality", font.quality);
        WriteProfileInt(context, section, "CharSet", font.charSet);
        WriteProfileInt(context, section, "StrikeOut", font.strikeOut);
        WriteProfileInt(context, section, "OutPrecision", font.outPrecision);
        WriteProfileInt(context, section, "ClipPrecision", font.clipPrecision);
        WriteProfileString(context, section, "FaceName", font.faceName);
    }
    saved = font;
}

} // namespace tarkon
