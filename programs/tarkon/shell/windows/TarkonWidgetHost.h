/*
 * Declares the adapter through which the widgets library reaches the shell: code written against
 * widgets::WidgetHost calls it, and the overrides answer from the ShellContext given at
 * construction.
 */
#pragma once

#include "widgets/models/WidgetHost.h"

namespace tarkon {

struct ShellContext;

// The widgets' way to Tarkon's profile and message sinks.
class TarkonWidgetHost : public widgets::WidgetHost {
public:
    explicit TarkonWidgetHost(ShellContext& context) : m_context(context) {}

    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& fallback) override;
    int GetProfileInt(const std::string& section, const std::string& entry, int fallback) override;
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value) override;
    void ShowMessageBox(const std::string& text) override;
    bool AskYesNo(const std::string& question) override;
    void LogMessage(const std::string& text) override;

private:
    // Held by reference and not owned, so the context has to outlive the host and cannot be
    // exchanged later.
    ShellContext& m_context;
};

} // namespace tarkon
