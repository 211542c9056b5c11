#pragma once

#include <memory>
#include <string>

#include "programs/tarkon/shell/output/LogFile.h"

namespace fleet {

class FleetUi;

// Fleet's log header for a version.
std::string FleetLogHeader(std::string_view version);

// The station's message sinks: message boxes, the status window of the main
// view and the one log of the program. A text may carry the hint that points
// to the log; it is dropped wherever no log is written.
class FleetOutput {
public:
    explicit FleetOutput(FleetUi& ui);
    ~FleetOutput();
    FleetOutput(const FleetOutput&) = delete;
    FleetOutput& operator=(const FleetOutput&) = delete;

    // The log file name (empty: no log); the log reopens under the new name
    // at its next use.
    void SetLogFileName(const std::string& name);
    const std::string& LogFileName() const { return m_logName; }
    // Opens the log now (with the size limit of the station's log), empties
    // it when clear is set, and writes the header.
    void StartLog(bool clear, std::string_view version);
    void CloseLog();
    // The File Options dialog named another log: the log moves there and
    // starts with its header.
    void SwitchLog(const std::string& name);
    // A log that has become a file in use (a file of the job opened) takes
    // no more lines: the station goes on without a log and says why.
    void StopLogInUse();
    // The status window exists from here on.
    void SetViewReady(bool ready) { m_viewReady = ready; }

    void DisplayMessageBox(const std::string& text);
    bool DisplayYesNoBox(const std::string& text);
    int DisplayYesNoCancelBox(const std::string& text);
    void DisplayMessage(const std::string& text);
    void WriteLogMessage(const std::string& text);
    // No console: only the hint goes when no log is written.
    std::string DisplayConsoleMessage(const std::string& text) const;
    // The system's text for an error number, as "\t<text>\r\n\r\n".
    void ShowSystemError(int error);

    // The log commands.
    void ViewLogFile();
    void ClearLogFile();
    bool LogCommandsEnabled() const { return !m_logName.empty(); }

    FleetUi& Ui() { return m_ui; }

private:
    // The text as shown: without the hint while no log is written.
    std::string Shown(const std::string& text) const;
    CLogFile* Log();

    FleetUi& m_ui;
    std::string m_logName;
    std::unique_ptr<CLogFile> m_log;
    bool m_viewReady = false;
    bool m_openFailed = false;
};

} // namespace fleet
