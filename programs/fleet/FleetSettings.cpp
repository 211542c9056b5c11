/*
 * Settles at start-up where the station's settings and log live, and keeps the stored Tarkon
 * program and the recent-file list. StartPlaces supplies the paths; StartUp picks a log name from
 * them, tests it for clashes and then for writing, stores it and only then has FleetOutput open
 * the log. That order matters, because opening may empty the file. When the profile cannot take
 * the log name, StartUp moves the settings to a file beside the log.
 */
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
#include "programs/fleet/JobFileHolds.h"
#include "programs/tarkon/shell/output/LogFile.h"
#include "stepper/LogFileOptions.h"

namespace fleet {

namespace fs = std::filesystem;

namespace {

constexpr const char* kIniName = "Tarkon_Fleet.ini";
constexpr const char* kVersion = "1.0";
constexpr const char* kRecentSection = "Recent File List";
constexpr size_t kRecentCount = 4;

} // namespace

// An empty executable path falls back to argv0, and a null argv0 to an empty text. stateDir stays
// empty when there is no state directory.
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

FleetSettings::FleetSettings(std::string profilePath) : StepperSettings(std::move(profilePath), kIniName) {}

std::string FleetSettings::TarkonProgramShown()
{
    const std::string setting = TarkonSetting();
    return setting.empty() ? programDir + "/tarkon" : setting;
}

std::string FleetSettings::StoreTarkonProgram(const std::string& path)
{
    Write(kTarkonSection, "Directory", path);
    // With an error_code, a path that cannot be examined gives the warning instead of an
    // exception.
    std::error_code ec;
    if (fs::is_regular_file(path, ec))
        return {};
    return "\r\nError loading \r\n" + path + ".";
}

std::vector<std::string> FleetSettings::RecentFiles()
{
    std::vector<std::string> files;
    for (size_t i = 1; i <= kRecentCount; ++i)
        if (std::string f = Read(kRecentSection, "File" + std::to_string(i)); !f.empty())
            files.push_back(f);
    return files;
}

void FleetSettings::AddRecentFile(const std::string& named)
{
    // The list outlives the folder the program started in: a job named on
    // the command line is kept as the full path it stood for.
    std::error_code ec;
    const std::string absolute = fs::absolute(named, ec).lexically_normal().string();
    const std::string& path = ec || absolute.empty() ? named : absolute;
    // The old list is read in full before the first write below. With A, B, C, D stored, adding C
    // gives C, A, B, D, and adding E gives E, A, B, C.
    std::vector<std::string> files = {path};
    for (const std::string& f : RecentFiles())
        if (f != path && files.size() < kRecentCount)
            files.push_back(f);
    // Slots past the end are written empty, so no old name stays there; RecentFiles skips them.
    for (size_t i = 0; i < kRecentCount; ++i)
        Write(kRecentSection, "File" + std::to_string(i + 1), i < files.size() ? files[i] : std::string());
}

std::string JobArgument(const std::vector<std::string>& args)
{
    if (args.empty() || args.front().empty())
        return {};
    std::error_code ec;
    // A path that does not exist is no folder either, so it is returned as it stands.
    return fs::is_directory(args.front(), ec) ? std::string() : args.front();
}

bkit::LogKeptFiles LogKeptFiles(const std::string& job)
{
    bkit::LogKeptFiles kept;
    if (!job.empty())
        kept.inputs.push_back(job);
    return kept;
}

std::string LogClash(const FleetSettings& settings, const std::string& log, const bkit::LogKeptFiles& kept)
{
    // The first reason found is returned; the chain test comes last.
    if (std::string clash = stepper::LogClashOf(settings, log, kept); !clash.empty())
        return clash;
    return tarkon::ChainLogWords(log);
}

bool StartUp(const StartPlaces& places, FleetUi& ui, FleetOutput& output, FleetCables& cables,
             FleetSettings& settings, const std::string& job)
{
    settings = FleetSettings(places.profilePath);
    settings.programDir = platform::ProgramDirectory(places.exePath);

    platform::Settings profile;
    profile.Load(places.profilePath);
    std::string log = profile.Get(stepper::kLogSection, "Name", "");
    if (log.empty())
        log = platform::DefaultLogPath(places.stateDir, platform::ProgramDirectory(places.exePath), "Tarkon_Fleet.log");
    // A log that is the job, one of its files, a chain or a settings file
    // would be emptied at start.
    JobFileHolds startJob;
    EnterJobFile(startJob, job, settings.programDir);
    // FileOptions works on log itself, so the chosen name replaces the refused one. A cancel
    // returns before a name is stored or the log is opened.
    if (const std::string clash = LogClash(settings, log, LogKeptFiles(job)); !clash.empty()) {
        output.DisplayMessageBox(clash + ".\r\n");
        if (!ui.FileOptions(log))
            return false;
    } else if (!platform::LogWritable(log)) {
        output.DisplayMessageBox("Cannot Write The Log file to the selected directory. Select an other one .\r\n");
        if (!ui.FileOptions(log))
            return false;
    }
    settings.logFileName = log;

    // When the profile refuses the name, the settings move to the file beside the log and the name
    // is written again there.
    if (!settings.WriteProfile(stepper::kLogSection, "Name", log)) {
        settings.UseFallbackBeside(log);
        settings.Write(stepper::kLogSection, "Name", log);
    }
    settings.clearLog = stepper::ReadClearAtStart(settings);

    // Tarkon's cable-lock switch: where it can be written, the station
    // leaves the cable locks to its children.
    std::error_code ec;
    if (!places.registryPath.empty() && fs::is_regular_file(places.registryPath, ec) &&
        ::access(places.registryPath.c_str(), W_OK) == 0)
        cables.SetMaxLockWait(0);

    // The name has to be set first, as StartLog opens the log under it.
    output.SetLogFileName(settings.logFileName);
    output.StartLog(settings.clearLog, kVersion);
    return true;
}

} // namespace fleet
