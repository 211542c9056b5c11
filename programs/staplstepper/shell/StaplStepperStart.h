#pragma once

#include <string>
#include <vector>

#include "stepper/StepperStart.h"

namespace staplstepper {

inline constexpr const char* kProgramVersion = "1.0 Beta";
inline constexpr const char* kLogName = "StaplStepper.log";
inline constexpr const char* kIniName = "StaplStepper.ini";
inline constexpr const char* kCommandName = "staplstepper";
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
// not exist or is no regular file (a FIFO would hold the window), or
// anything but a switch after the second argument, makes the line invalid.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

using StartPlaces = stepper::StartPlaces;
using StartupUi = stepper::StartupUi;
inline constexpr stepper::StepperProgram kStaplStepper = {kIniName, kLogName, "Stapl Stepper", kProgramVersion,
                                                          "Stapl Stepper"};

// The program-wide state that start-up fixes and every window reads.
struct StaplStepperContext : stepper::StepperContext {
    explicit StaplStepperContext(const StartPlaces& places) : stepper::StepperContext(kStaplStepper, places) {}
    bool OpenFileAtStart = false;
};

// The command line taken, then the steppers' start (stepper::PrepareStart).
// False when the user cancelled the Log File Options: the program ends.
bool PrepareStart(StaplStepperContext& context, StartupUi& ui, const CommandLine& line);
// The whole start of a hidden run (no window at all): the log with its
// header, then the exit code.
int RunHidden(StaplStepperContext& context, StartupUi& ui, const CommandLine& line);

} // namespace staplstepper
