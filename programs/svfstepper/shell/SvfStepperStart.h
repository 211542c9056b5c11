#pragma once

// SvfStepper's start-up before any window: the command line, the steppers'
// start (log file, settings store, cable-lock wait), and the hidden run
// ("/h") that plays an SVF file or converts a TKE file and ends with an
// exit code.

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stepper/StepperStart.h"

namespace svfstepper {

inline constexpr const char* kProgramVersion = "7.1";
inline constexpr const char* kLogName = "SvfStepper.log";
inline constexpr const char* kIniName = "SvfStepper.ini";
inline constexpr const char* kCommandName = "svfstepper";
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

using StartPlaces = stepper::StartPlaces;
using StartupUi = stepper::StartupUi;
inline constexpr stepper::StepperProgram kSvfStepper = {kIniName, kLogName, "Svf Stepper", kProgramVersion,
                                                        "Svf Stepper"};

// The program-wide state that start-up fixes and every window reads.
struct SvfStepperContext : stepper::StepperContext {
    explicit SvfStepperContext(const StartPlaces& places) : stepper::StepperContext(kSvfStepper, places) {}
    std::string KestradCommand;
    // The cable setup's "Using Slave SPI Interface Connection".
    bool SlaveSpiMode = false;
};

// The command line taken, then the steppers' start (stepper::PrepareStart).
// False when the user cancelled the Log File Options.
bool PrepareStart(SvfStepperContext& context, StartupUi& ui, const CommandLine& line);
// The whole hidden run: the log, then the file played on the cable of the
// settings or converted to SVF beside it; the exit code. Nothing named:
// the program ends at once.
int RunHidden(SvfStepperContext& context, StartupUi& ui, const CommandLine& line);

// The SVF file a TKE file converts to: its name before the last "." and
// ".svf", or, for a number above 0, "-number.svf".
std::string ConvertedSvfName(const std::string& tkePath, int number = 0);
// The names a hidden run tries for its SVF text.
inline constexpr int kMaxConvertedNames = 1000;
// The first of those names that no file has, made there as an empty file at
// once so that nothing else takes it meanwhile; empty (with the reason)
// when none can be made.
// `inode` gets the empty file's.
std::string ReserveConvertedSvf(const std::string& tkePath, std::string& error, ino_t* inode = nullptr);

} // namespace svfstepper
