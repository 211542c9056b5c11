#pragma once

// The program's exit statuses (a shell sees -N as 256-N).
namespace promwright {

enum ExitCode : int {
    kExitOk = 0,
    kExitOverwriteRefused = -1,
    kExitWorkingDirectory = -3, // also: an output location that cannot be written
    kExitFileMissing = -6,
    kExitLogFile = -18,
    kExitDataFiles = -19,
    kExitNoHandler = -20,       // also: a device the run needs is unknown
    kExitWrongArgument = -24,
    kExitModel = -29,
    kExitPromWriter = -31,
    kExitDeviceUnsettled = 5,
};

} // namespace promwright
