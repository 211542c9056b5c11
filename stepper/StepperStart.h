#pragma once

// The start-up both steppers share before any window: where the program
// and its files are, the log file (proved writable, else the Log File
// Options), the settings store (the profile, or the ini file beside the
// log), the Clear setting and the cable-lock wait. What differs between
// the programs is a StepperProgram.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/SameFile.h"
#include "platform/system/LogFile.h"
#include "stepper/StepperSettings.h"

namespace stepper {

// One stepper's names: its settings file, its log, how its log header
// names it, its version and its help folder.
struct StepperProgram {
    const char* iniName;    // "SvfStepper.ini"
    const char* logName;    // "SvfStepper.log"
    const char* headerName; // "Svf Stepper"
    const char* version;    // "7.1"
    const char* helpFolder; // "Svf Stepper"
};

// Where start-up looks; the program fills it from its own process, tests
// from a folder of their own.
struct StartPlaces {
    std::string exePath;      // the program's own file
    std::string profilePath;  // the program's ini file under the configuration directory
    std::string registryPath; // the suite's Registry.ini (the cable-lock switch)
    std::string stateDir;     // where the default log goes ($XDG_STATE_HOME/tarkon)
    static StartPlaces ForProcess(const char* argv0, const char* iniName);
};

// The program-wide state that start-up fixes and every window reads.
struct StepperContext {
    StepperContext(const StepperProgram& program, const StartPlaces& places);
    virtual ~StepperContext() = default;

    StepperProgram program;
    std::string ProgramDirectory;
    std::string LogFileName;
    StepperSettings settings; // the profile, or the ini file beside the log
    bool HiddenMode = false;
    std::string CommandLineFile;
    bool clearLog = true;
    // The cable engine's wait for a cable another process holds (0 takes
    // no cable lock); none when the switch could not be read.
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
    virtual bool AskLogFileOptions(StepperContext& context, std::string& logFile) = 0;
};

// A hidden run's: nothing shown, nothing asked; a log that cannot be
// opened is said on the error stream after `command` and ": ".
class ConsoleStartupUi : public StartupUi {
public:
    explicit ConsoleStartupUi(std::string command) : m_command(std::move(command)) {}
    void InfoBox(const std::string&) override {}
    void MessageBox(const std::string& text) override;
    // Nobody can choose another log: a log that cannot be written is said
    // with its reason, and the run ends.
    bool AskLogFileOptions(StepperContext&, std::string& logFile) override;

private:
    std::string m_command;
};

// Why the file named on the command line cannot be opened ("Cannot find
// the file x.", "x is a FIFO (a named pipe), not a regular file."); empty
// for a regular file. Nothing is opened that could wait.
std::string CommandLineFileProblem(const std::string& path);

// A command-line argument without blanks and control characters at its
// ends, and a switch's word in lower case.
std::string TrimmedArgument(const std::string& arg);
std::string LowerCase(std::string text);

// The log's header for the version: the maker, the program and its
// version, then the system lines every program's log shares.
std::string LogHeader(const char* headerName, std::string_view version);
// The log writer's hooks; program names the program whose logs it writes
// ("svfstepper").
CLogFile::Hooks LogHooks(const char* headerName, StartupUi& ui, const std::string& program);

// What a stepper's log may not take besides the settings' own files: the
// files in use (the file named at start, the open documents) and the
// registry's values.
bkit::LogKeptFiles LogKeptFilesOf(const StepperContext& context, std::vector<std::string> inUse);

// Log file, settings store, Clear setting and cable-lock wait. A log that
// is the file named at start or a settings file (said in the message box)
// or one that cannot be written takes the Log File Options until it is
// neither. False when the
// user cancelled them: the program ends.
bool PrepareStart(StepperContext& context, StartupUi& ui);
// The log opened, emptied when the Clear setting says so, and its header.
void StartLog(StepperContext& context, StartupUi& ui);

std::string HelpPagePath(const StepperProgram& program, const std::string& programDirectory);

} // namespace stepper
