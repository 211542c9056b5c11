#include "stepper/LogFileOptions.h"

#include "base/FileDoor.h"
#include "platform/system/LogFile.h"
#include "platform/system/SettingsCheck.h"
#include "stepper/StepperSettings.h"

namespace stepper {

LogFileOptions ReadLogFileOptions(StepperSettings& settings, const std::string& defaultLog)
{
    LogFileOptions options;
    options.name = settings.Read(kLogSection, "Name");
    if (options.name.empty())
        options.name = defaultLog;
    const std::string clear = settings.Read(kLogSection, "Clear");
    options.clear = clear.empty() || clear == "TRUE";
    return options;
}

bool ReadClearAtStart(StepperSettings& settings)
{
    return settings.Read(kLogSection, "Clear") != "FALSE";
}

std::string LogClashOf(const StepperSettings& settings, const std::string& log, bkit::LogKeptFiles kept)
{
    for (std::string& file : settings.SettingsFiles(log))
        kept.settings.push_back(std::move(file));
    if (std::string clash = bkit::LogClash(log, kept); !clash.empty())
        return clash;
    // Any other file in use: another program's settings or log, a document.
    if (const auto use = bkit::FilesInUse::Find(log, bkit::WritePermit::Log(settings.Program())))
        return bkit::SameFileText("log", log, use->role, use->name);
    return {};
}

bool ApplyLogFileOptions(StepperSettings& settings, const LogFileOptions& options, std::string& message,
                         const bkit::LogKeptFiles& kept)
{
    // Refused before the probe makes the file.
    if (const std::string clash = LogClashOf(settings, options.name, kept); !clash.empty()) {
        message = clash + ".\r\n";
        return false;
    }
    if (options.name.empty() || !platform::LogWritable(options.name)) {
        message = "Cannot Write the Log file to selected directory. Select an other one .\r\n";
        return false;
    }
    const platform::SettingsCheck stored;
    settings.Write(kLogSection, "Name", options.name);
    settings.Write(kLogSection, "Clear", options.clear ? "TRUE" : "FALSE");
    if (!stored.Stored()) {
        message = stored.Message() + "\r\n";
        return false;
    }
    return true;
}

} // namespace stepper
