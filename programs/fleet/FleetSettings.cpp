#include "programs/fleet/FleetSettings.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/system/LogFile.h"
#include "platform/system/OwnPath.h"
#include "platform/system/Settings.h"
#include "programs/fleet/FleetCables.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetUi.h"

namespace fleet {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogSection = "Log File Options";
constexpr const char* kIniName = "Tarkon_Fleet.ini";
constexpr const char* kVersion = "1.0";

} // namespace

StartPlaces StartPlaces::ForProcess(const char* argv0)
{
    StartPlaces p;
    const std::string self = platform::OwnExecutablePath();
    p.exePath = !self.empty() ? self : std::string(argv0 ? argv0 : "");
    p.profilePath = platform::Settings::UserFile("tarkon_fleet.ini");
    p.registryPath = platform::Settings::UserFile("Registry.ini");
    const std::string state = platform::Settings::StateDirectory();
    if (!state.empty())
        p.stateDir = state + "/tarkon";
    return p;
}

std::string FleetSettings::Read(const std::string& section, const std::string& key)
{
    if (iniMode && ini.ReadFile())
        return ini.GetValue(section, key);
    platform::Settings profile;
    profile.Load(profilePath);
    return profile.Get(section, key, "");
}

bool StartUp(const StartPlaces& places, FleetUi& ui, FleetOutput& output, FleetCables& cables,
             FleetSettings& settings)
{
    settings.programDir = platform::ProgramDirectory(places.exePath);
    settings.profilePath = places.profilePath;

    platform::Settings profile;
    profile.Load(places.profilePath);
    std::string log = profile.Get(kLogSection, "Name", "");
    if (log.empty())
        log = platform::DefaultLogPath(places.stateDir, platform::ProgramDirectory(places.exePath), "Tarkon_Fleet.log");
    if (!platform::LogWritable(log)) {
        output.DisplayMessageBox("Cannot Write The Log file to the selected directory. Select an other one .\r\n");
        if (!ui.FileOptions(log))
            return false;
    }
    settings.logFileName = log;

    if (!platform::Settings::WriteValue(places.profilePath, kLogSection, "Name", log)) {
        settings.iniMode = true;
        settings.ini.SetPath((fs::path(log).parent_path() / kIniName).string());
        settings.ini.ReadFile();
        settings.ini.SetValue(kLogSection, "Name", log, true);
        settings.ini.WriteFile();
    }

    std::string clear = profile.Get(kLogSection, "Clear", "");
    if (settings.iniMode && settings.ini.ReadFile())
        clear = settings.ini.GetValue(kLogSection, "Clear");
    settings.clearLog = clear != "FALSE";

    // Tarkon's cable-lock switch: where it can be written, the station
    // leaves the cable locks to its children.
    std::error_code ec;
    if (!places.registryPath.empty() && fs::is_regular_file(places.registryPath, ec) &&
        ::access(places.registryPath.c_str(), W_OK) == 0)
        cables.SetMaxLockWait(0);

    output.SetLogFileName(settings.logFileName);
    output.StartLog(settings.clearLog, kVersion);
    return true;
}

} // namespace fleet
