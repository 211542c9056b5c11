#pragma once

#include "tools/pelto8/Machine.h"

namespace pelto8 {

// The qor8sim program: its options and files as argv gives them, the
// console as its ports (or `ports` where given), at most `steps` steps
// when it is not negative (a run cut there ends with the run error). The
// exit code: the program's status, 1 for an error of the run or its files,
// -1 for one of the command line.
int RunSimulatorCommandLine(int argc, char** argv, Console* ports = nullptr, long steps = -1);

} // namespace pelto8
