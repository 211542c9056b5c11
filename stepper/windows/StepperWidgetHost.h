#pragma once

#include <functional>
#include <string>

#include "widgets/models/WidgetHost.h"

class QWidget;

namespace stepper {

class StepperSettings;

// The widgets' way to a stepper's settings and boxes: the settings rule of
// StepperSettings, information boxes that hidden mode keeps silent and
// whose text goes to the log as a time-stamped line as well.
class StepperWidgetHost : public widgets::WidgetHost {
public:
    StepperWidgetHost(StepperSettings& settings, std::string title);

    // Where the log lines go (none: nowhere), and the boxes' owner.
    std::function<void(const std::string& text)> logLine;
    QWidget* owner = nullptr;
    bool hidden = false;

    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& fallback) override;
    int GetProfileInt(const std::string& section, const std::string& entry, int fallback) override;
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value) override;
    void ShowMessageBox(const std::string& text) override;
    void ShowLoggedMessageBox(const std::string& text) override;
    bool AskYesNo(const std::string& question) override;
    void LogMessage(const std::string& text) override;

private:
    StepperSettings& m_settings;
    std::string m_title;
};

} // namespace stepper
