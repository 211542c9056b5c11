#pragma once

#include "programs/tarkon/shell/startup/CommandLineSettings.h"

namespace tarkon {

struct ShellContext;

// The command line's programming job: a chain window without its window
// opens the chain file and runs the operation engine's Download on it, with
// the process type, the cable (already in the settings) and the keys of the
// command line. The result is the exit code: 0, the chain window's failure
// to open the file, or the engine's negative run status (-1 read as -11).
int RunProgrammingJob(ShellContext& context, CommandLineSettings& settings);

// That exit code from what the chain window left: its open request (negative
// when the file did not open) and the engine's run status.
int ProgrammingJobCode(int openRequest, int runStatus);

} // namespace tarkon
