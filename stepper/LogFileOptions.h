#pragma once

#include <string>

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
// OK of the dialog: the file must open for writing (a missing one is made);
// then both settings are written. False, with the message for the user,
// when the file cannot be written (nothing is written then), or when a
// setting could not be (the message says why).
bool ApplyLogFileOptions(StepperSettings& settings, const LogFileOptions& options, std::string& message);

inline constexpr const char* kLogSection = "Log File Options";

} // namespace stepper
