#pragma once

#include <string>
#include <vector>

#include "base/SameFile.h"
#include "stepper/StepperSettings.h"

namespace fleet {

class FleetCables;
class FleetOutput;
class FleetUi;

// Where start-up looks; the program fills it from its own process, tests
// from a folder of their own.
struct StartPlaces {
    std::string exePath;      // the program's own file
    std::string profilePath;  // the program's profile (an ini file)
    std::string registryPath; // Tarkon's Registry.ini (the cable-lock switch)
    std::string stateDir;     // where the default log goes ($XDG_STATE_HOME/tarkon)
    // The process's own.
    static StartPlaces ForProcess(const char* argv0);
};

// The program-wide settings that start-up fixes, over the steppers' rule:
// the profile, or "Tarkon_Fleet.ini" beside the log while the profile
// cannot be written (ini mode).
struct FleetSettings : stepper::StepperSettings {
    explicit FleetSettings(std::string profilePath = {});

    std::string programDir;
    std::string logFileName;
    bool clearLog = true;

    bool IniMode() const { return !ProfileWritable(); }
    // "Tarkon Directory"/"Directory": the Tarkon program to run (empty:
    // tarkon beside Fleet).
    std::string TarkonSetting() { return Read(kTarkonSection, "Directory"); }
    static constexpr const char* kTarkonSection = "Tarkon Directory";
    // What File Options shows for it: the setting, else tarkon in the
    // program directory.
    std::string TarkonProgramShown();
    // File Options' OK for it: the path is stored even where no such file
    // is; the warning to show then, else empty.
    std::string StoreTarkonProgram(const std::string& path);

    // The recent-file list ("Recent File List"/"File1" to "File4"), the
    // latest first.
    std::vector<std::string> RecentFiles();
    // path goes first (once); the list keeps four.
    void AddRecentFile(const std::string& path);
};

// The job that the command line names: its first argument, unless that is
// a folder (Tarkon starts the station with its own folder) or missing.
std::string JobArgument(const std::vector<std::string>& args);

// What the station's log may not take: the job and the settings files.
bkit::LogKeptFiles LogKeptFiles(const std::string& job);
// Why log may not be the station's log: it is one of kept (the job), a
// settings file, a file in use (a board's chain or one of its files) or a
// chain file; empty when it may.
std::string LogClash(const FleetSettings& settings, const std::string& log, const bkit::LogKeptFiles& kept);

// Start-up: program directory, log file (proved writable, and neither the
// job named at start nor a settings file; else the File Options dialog),
// profile or ini mode, clear flag, cable-lock switch, and the log opened
// with its header. False when the operator cancels the File Options
// dialog: the program ends.
bool StartUp(const StartPlaces& places, FleetUi& ui, FleetOutput& output, FleetCables& cables,
             FleetSettings& settings, const std::string& job = {});

} // namespace fleet
