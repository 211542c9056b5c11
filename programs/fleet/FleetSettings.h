#pragma once

#include <string>

#include "platform/system/IniFile.h"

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

// The program-wide settings that start-up fixes.
struct FleetSettings {
    std::string programDir;
    std::string logFileName;
    bool iniMode = false; // the profile cannot be written: the ini file holds the settings
    CIniFile ini;         // "Tarkon_Fleet.ini" beside the log, in ini mode
    bool clearLog = true;
    std::string profilePath;

    // A setting of the profile, or of the ini file in ini mode.
    std::string Read(const std::string& section, const std::string& key);
    // "Tarkon Directory"/"Directory": the Tarkon program to run (empty:
    // tarkon beside Fleet).
    std::string TarkonSetting() { return Read("Tarkon Directory", "Directory"); }
};

// Start-up: program directory, log file (proved writable, else the File
// Options dialog), profile or ini mode, clear flag, cable-lock switch, and
// the log opened with its header. False when the operator cancels the File
// Options dialog: the program ends.
bool StartUp(const StartPlaces& places, FleetUi& ui, FleetOutput& output, FleetCables& cables,
             FleetSettings& settings);

} // namespace fleet
