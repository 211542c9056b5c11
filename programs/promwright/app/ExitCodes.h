#pragma once

// The program's exit statuses (a shell sees -N as 256-N).
namespace promwright {

enum ExitCode : int {
    kExitOk = 0,
    kExitOverwriteRefused = -1,
    kExitWorkingDirectory = -3, // also: an output location that cannot be written
    kExitFileMissing = -6,
    kExitOutputLocation = -11,  // an SVF output cannot be written
    kExitSvfBuild = -17,
    kExitLogFile = -18,
    kExitDataFiles = -19,
    kExitNoHandler = -20,       // also: a device the run needs is unknown
    kExitNoDevice = -22,
    kExitDeviceMismatch = -23,  // the -dev device does not fit the input        // an input whose device is not settled
    kExitWrongArgument = -24,
    kExitModelResult = -25,     // a conversion gave no usable data
    kExitInvalidFile = -28,
    kExitModel = -29,
    kExitJedecWriter = -30,
    kExitPromWriter = -31,
    kExitStaplBuild = -32,
    kExitDeviceUnsettled = 5,
};

} // namespace promwright
