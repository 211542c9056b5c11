#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/LogFile.h"
#include "stepper/StepperSettings.h"

namespace staplstepper {

inline constexpr const char* kProgramVersion = "1.0 Beta";
inline constexpr const char* kLogName = "StaplStepper.log";
inline constexpr const char* kIniName = "StaplStepper.ini";
// Exit codes of a start that ends at once.
inline constexpr int kExitDone = 0;
inline constexpr int kExitBadArgument = -1;

// The command line: a STAPL file, "/i" (skipped), "/h" (hidden: no window)
// and "/w" (windows again). A switch is a whole argument, in any case; a
// file name keeps its case.
struct CommandLine {
    bool valid = true;
    std::string error; // why it is not valid
    bool hidden = false;
    std::string file; // the last file named; empty when none
};
// args: the arguments after the program's own name. A named file that does
// not exist, or anything but a switch after the second argument, makes the
// line invalid.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Where start-up looks; the program fills it from its own process, tests
// from a folder of their own.
struct StartPlaces {
    std::string exePath;      // the program's own file
    std::string profilePath;  // "StaplStepper.ini" under the configuration directory
    std::string registryPath; // the suite's Registry.ini (the cable-lock switch)
    std::string stateDir;     // where the default log goes ($XDG_STATE_HOME/tarkon)
    static StartPlaces ForProcess(const char* argv0);
};

// The program-wide state that start-up fixes and every window reads.
struct StaplStepperContext {
    explicit StaplStepperContext(const StartPlaces& places);

    std::string ProgramDirectory;
    std::string LogFileName;
    stepper::StepperSettings settings; // the profile, or SettingsFile beside the log
    bool HiddenMode = false;
    std::string CommandLineFile;
    bool OpenFileAtStart = false;
    bool clearLog = true;
    // The cable engine's wait for a cable another process holds (seconds; 0
    // takes no cable lock); none when the switch could not be read.
    bool lockLimitSet = false;
    unsigned long lockLimit = 0;
    std::unique_ptr<CLogFile> log;
    StartPlaces places;
};

// What start-up asks of the user: an information box (silent in hidden
// mode), the message box of a log that cannot be opened (always shown),
// and the Log File Options dialog for a log that cannot be written (false:
// cancelled).
class StartupUi {
public:
    virtual ~StartupUi() = default;
    virtual void InfoBox(const std::string& text) = 0;
    virtual void MessageBox(const std::string& text) = 0;
    virtual bool AskLogFileOptions(StaplStepperContext& context, std::string& logFile) = 0;
};

// The log's header for the version: the maker, the program and its
// version, then the system lines every program's log shares.
std::string StaplLogHeader(std::string_view version);
CLogFile::Hooks StaplLogHooks(StartupUi& ui);

// The start-up before any window: program directory, log file (proved
// writable, else the Log File Options), profile or fallback file, the Clear
// setting and the cable-lock wait limit. False when the user cancelled the
// Log File Options: the program ends.
bool PrepareStart(StaplStepperContext& context, StartupUi& ui, const CommandLine& line);
// The log opened, emptied when the Clear setting says so, and its header.
void StartLog(StaplStepperContext& context, StartupUi& ui);
// The whole start of a hidden run (no window at all): the log with its
// header, then the exit code.
int RunHidden(StaplStepperContext& context, StartupUi& ui, const CommandLine& line);

// The text that the default help page's URL or path has.
std::string HelpPagePath(const std::string& programDirectory);

} // namespace staplstepper
