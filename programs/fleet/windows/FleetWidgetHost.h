#pragma once

#include "widgets/models/WidgetHost.h"

namespace fleet {

class FleetOutput;
struct FleetSettings;

// The widgets' way to the station's settings (the profile, and the ini
// file in ini mode) and to its message sinks.
class FleetWidgetHost : public widgets::WidgetHost {
public:
    FleetWidgetHost(FleetSettings& settings, FleetOutput& output) : m_settings(settings), m_output(output) {}

    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& fallback) override;
    int GetProfileInt(const std::string& section, const std::string& entry, int fallback) override;
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value) override;
    void ShowMessageBox(const std::string& text) override;
    bool AskYesNo(const std::string& question) override;
    void LogMessage(const std::string& text) override;

private:
    FleetSettings& m_settings;
    FleetOutput& m_output;
};

} // namespace fleet
