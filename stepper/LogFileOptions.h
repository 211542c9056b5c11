#pragma once

#include <string>

#include "base/SameFile.h"

namespace stepper {

class StepperSettings;

// The Log File Options of a stepper ("Log File Options": "Name", "Clear").
struct LogFileOptions {
    std::string name;
    bool clear = true; // the log is emptied at every start
};

// The options as the settings hold them: the name, or the default log when
// empty; Clear on when empty or exactly "TRUE".
LogFileOptions ReadLogFileOptions(StepperSettings& settings, const std::string& defaultLog);
// The Clear setting as start-up reads it: off only for exactly "FALSE".
bool ReadClearAtStart(StepperSettings& settings);
// Why `log` may not be the log: bkit::LogClash over `kept` (the open
// documents or the job, the registry's values) and the settings' own files,
// then any file the process has in use other than the program's own logs
// (another program's settings or log); empty when it may.
std::string LogClashOf(const StepperSettings& settings, const std::string& log, bkit::LogKeptFiles kept);
// OK of the dialog: the file must not be one of `kept` or a settings file
// (the message says which) and must open for writing (a missing one is
// made); then both settings are written. False, with the message for the
// user, when the file is refused (nothing is written then), or when a
// setting could not be (the message says why).
bool ApplyLogFileOptions(StepperSettings& settings, const LogFileOptions& options, std::string& message,
                         const bkit::LogKeptFiles& kept = {});

inline constexpr const char* kLogSection = "Log File Options";

} // namespace stepper
