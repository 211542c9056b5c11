/*
 * Puts one ini file and the message boxes behind the widgets::WidgetHost interface that the frame,
 * views and dialogs are given.
 */
#pragma once

#include <string>

#include "platform/system/Settings.h"
#include "widgets/models/WidgetHost.h"

class QWidget;

namespace editor {

// The widgets' way to qorEditor's settings ("qoreditor.ini" in the user's
// configuration folder) and its boxes.
class EditorHost : public widgets::WidgetHost {
public:
    explicit EditorHost(std::string iniPath);

    // Parent of the message boxes. The frame needs the host for its own construction, so this is
    // null until the frame exists and ProgramMain sets it.
    QWidget* owner = nullptr;

    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& fallback) override;
    int GetProfileInt(const std::string& section, const std::string& entry, int fallback) override;
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value) override;
    void ShowMessageBox(const std::string& text) override;
    bool AskYesNo(const std::string& question) override;
    void LogMessage(const std::string& text) override;

private:
    std::string m_path;
    // The copy in memory that the reads use; m_path names the file behind it.
    platform::Settings m_settings;
};

} // namespace editor
