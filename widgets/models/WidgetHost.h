#pragma once

#include <string>

namespace widgets {

// The one way a widget reaches its program's settings and message boxes.
// Each program implements it over its own profile and message sinks; the
// widgets never open settings of their own. Texts are the suite's 8-bit
// texts.
class WidgetHost {
public:
    virtual ~WidgetHost() = default;

    // Profile values of (section, entry); the fallback when absent.
    virtual std::string GetProfileString(const std::string& section, const std::string& entry,
                                         const std::string& fallback) = 0;
    virtual int GetProfileInt(const std::string& section, const std::string& entry, int fallback) = 0;
    // False when the value could not be stored.
    virtual bool WriteProfileString(const std::string& section, const std::string& entry,
                                    const std::string& value) = 0;
    virtual bool WriteProfileInt(const std::string& section, const std::string& entry, int value) = 0;

    // An information box; returns when the user closed it.
    virtual void ShowMessageBox(const std::string& text) = 0;
    // An information box for a text the program has logged already: a host
    // that logs its boxes does not log this one again.
    virtual void ShowLoggedMessageBox(const std::string& text) { ShowMessageBox(text); }
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::string& question) = 0;
    // The program's logged message (log file and status pane).
    virtual void LogMessage(const std::string& text) = 0;
};

} // namespace widgets
