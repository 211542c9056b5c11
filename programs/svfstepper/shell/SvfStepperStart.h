#pragma once

// SvfStepper's start-up before any window: the command line, the log file
// and the settings store, the cable-lock wait, and the hidden run ("/h")
// that plays an SVF file or converts a TKE file and ends with an exit code.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/LogFile.h"
#include "stepper/StepperSettings.h"

namespace svfstepper {

inline constexpr const char* kProgramVersion = "7.1";
inline constexpr const char* kLogName = "SvfStepper.log";
inline constexpr const char* kIniName = "SvfStepper.ini";
inline constexpr const char* kProcessingError = "Processing Error (Check the log file for further details)\r\n";
// Exit codes.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = -1;
// The room the Kestrad command text has.
inline constexpr std::size_t kKestradCommandSize = 11;

// The command line: a file (".svf" or ".tke", which must exist), "/h"
// (hidden: no window), "/w" (windows again), "/m" and the Kestrad command
// word. A switch is a whole argument, in any case; a file name keeps its
// case.
struct CommandLine {
    bool valid = true;
    std::string error; // why it is not valid
    bool hidden = false;
    bool kestradMode = false;
    std::string kestradCommand; // at most kKestradCommandSize characters
    std::string file;           // empty when none
    bool svfFile = false;
    bool tkeFile = false;
};
// args: the arguments after the program's own name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Where start-up looks; the program fills it from its own process, tests
// from a folder of their own.
struct StartPlaces {
    std::string exePath;      // the program's own file
    std::string profilePath;  // "SvfStepper.ini" under the configuration directory
    std::string registryPath; // the suite's Registry.ini (the cable-lock switch)
    std::string stateDir;     // where the default log goes ($XDG_STATE_HOME/tarkon)
    static StartPlaces ForProcess(const char* argv0);
};

// The program-wide state that start-up fixes and every window reads.
struct SvfStepperContext {
    explicit SvfStepperContext(const StartPlaces& places);

    std::string ProgramDirectory;
    std::string LogFileName;
    stepper::StepperSettings settings; // the profile, or SvfStepper.ini beside the log
    bool HiddenMode = false;
    std::string CommandLineFile;
    std::string KestradCommand;
    // The cable setup's "Using Slave SPI Interface Connection".
    bool SlaveSpiMode = false;
    bool clearLog = true;
    // The cable engine's wait for a cable another process holds; none when
    // the switch could not be read.
    bool lockLimitSet = false;
    unsigned long lockLimit = 0;
    std::unique_ptr<CLogFile> log;
    StartPlaces places;
};

// What start-up asks of the user: an information box (silent in hidden
// mode), the box of a log that cannot be opened, and the Log File Options
// dialog for a log that cannot be written (false: cancelled).
class StartupUi {
public:
    virtual ~StartupUi() = default;
    virtual void InfoBox(const std::string& text) = 0;
    virtual void MessageBox(const std::string& text) = 0;
    virtual bool AskLogFileOptions(SvfStepperContext& context, std::string& logFile) = 0;
};

std::string SvfLogHeader(std::string_view version);

// Program directory, log file (proved writable, else the Log File
// Options), profile or fallback file, the Clear setting and the cable-lock
// wait limit. False when the user cancelled the Log File Options.
bool PrepareStart(SvfStepperContext& context, StartupUi& ui, const CommandLine& line);
// The log opened, emptied when the Clear setting says so, and its header.
void StartLog(SvfStepperContext& context, StartupUi& ui);
// The whole hidden run: the log, then the file played on the cable of the
// settings or converted to SVF beside it; the exit code. Nothing named:
// the program ends at once.
int RunHidden(SvfStepperContext& context, StartupUi& ui, const CommandLine& line);

// The SVF file a TKE file converts to: its name before the last "." and ".svf".
std::string ConvertedSvfName(const std::string& tkePath);
std::string HelpPagePath(const std::string& programDirectory);

} // namespace svfstepper
