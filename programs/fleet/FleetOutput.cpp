/*
 * Passes the station's texts to its log file, to the status view and to message boxes. The log is
 * opened by Log() when something is first to be written, and again after CloseLog. m_logName,
 * m_log and m_openFailed belong together: a new name drops the old log and the remembered failure.
 * An empty name means no log, and shown texts then go through WithoutLogHint.
 */
#include "programs/fleet/FleetOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "base/FileDoor.h"
#include "base/SameFile.h"
#include "programs/fleet/FleetUi.h"

namespace fleet {

namespace {

// The station writes its own logs only (Tarkon_Fleet.log), never a board's.
constexpr const char* kFleetLogProgram = "tarkon_fleet";

} // namespace

std::string FleetLogHeader(std::string_view version)
{
    return "\t\t\tBrenvok.\r\n\t\t\t  Tarkon_Fleet Version " + std::string(version) + "\r\n\r\n\r\n";
}

FleetOutput::FleetOutput(FleetUi& ui) : m_ui(ui) {}

FleetOutput::~FleetOutput() = default;

void FleetOutput::SetLogFileName(const std::string& name)
{
    // The same name keeps the open log, and also a remembered failure to open it.
    if (name == m_logName)
        return;
    m_log.reset();
    m_logName = name;
    m_openFailed = false;
}

// Null means that nothing can be logged, so each caller tests the result.
CLogFile* FleetOutput::Log()
{
    if (m_logName.empty() || m_openFailed)
        return nullptr;
    if (!m_log) {
        CLogFile::Hooks hooks;
        hooks.header = FleetLogHeader;
        hooks.filter = tarkon::WithoutLogHint;
        // Goes straight to m_ui, because DisplayMessage would call Log() again before m_log is
        // set.
        hooks.openFailed = [this](const std::string& text) { m_ui.MessageBox(text); };
        hooks.program = kFleetLogProgram;
        m_log = std::make_unique<CLogFile>(std::move(hooks), m_logName);
    } else if (!m_log->IsOpen()) {
        // CloseLog leaves the object in place, so it is only opened again here.
        m_log->Open();
    }
    // A log that cannot be opened is reported once, not at every message.
    m_openFailed = !m_log->IsOpen();
    return m_openFailed ? nullptr : m_log.get();
}

void FleetOutput::StartLog(bool clear, std::string_view version)
{
    CLogFile* log = Log();
    if (!log)
        return;
    // Clearing comes first, or the header would be lost with the old text.
    if (clear)
        log->Clear();
    log->WriteHeader(version);
}

void FleetOutput::SwitchLog(const std::string& name)
{
    // Returning here also keeps a second header out of a log already in use.
    if (name == m_logName)
        return;
    SetLogFileName(name);
    StartLog(false, "1.0");
}

void FleetOutput::StopLogInUse()
{
    if (m_logName.empty())
        return;
    const std::optional<bkit::FileInUse> use = bkit::FilesInUse::Find(m_logName, bkit::WritePermit::Log(kFleetLogProgram));
    if (!use)
        return;
    // The text quotes m_logName, so it is built before the name is emptied. The name is emptied
    // before DisplayMessage, or the message would be written to the very file that is in use.
    const std::string text = bkit::SameFileText("log", m_logName, use->role, use->name) + ".\r\n";
    SetLogFileName("");
    DisplayMessageBox(text);
    DisplayMessage(text);
}

void FleetOutput::CloseLog()
{
    if (m_log)
        m_log->Close();
}

std::string FleetOutput::Shown(const std::string& text) const
{
    return m_logName.empty() ? tarkon::WithoutLogHint(text) : text;
}

void FleetOutput::DisplayMessageBox(const std::string& text)
{
    m_ui.MessageBox(Shown(text));
}

bool FleetOutput::DisplayYesNoBox(const std::string& text)
{
    return m_ui.YesNo(text);
}

int FleetOutput::DisplayYesNoCancelBox(const std::string& text)
{
    return m_ui.YesNoCancel(text);
}

void FleetOutput::DisplayMessage(const std::string& text)
{
    // Logging does not wait for the view: texts from before m_viewReady still reach the log.
    if (CLogFile* log = Log())
        log->Write(text);
    if (m_viewReady)
        m_ui.AppendStatus(Shown(text));
}

void FleetOutput::WriteLogMessage(const std::string& text)
{
    if (CLogFile* log = Log())
        log->WriteText(text);
}

std::string FleetOutput::DisplayConsoleMessage(const std::string& text) const
{
    return Shown(text);
}

void FleetOutput::ShowSystemError(int error)
{
    std::string text;
    if (error != 0) {
        char buffer[256];
        // This strerror_r returns the text and need not use buffer, so its result is what counts.
        // A number unknown to the system and error 0 both end as "Unknown error.".
        text = ::strerror_r(error, buffer, sizeof buffer);
        if (text.rfind("Unknown error", 0) == 0)
            text.clear();
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (text.empty())
        text = "Unknown error.";
    DisplayMessage("\t" + text + "\r\n\r\n");
}

void FleetOutput::ViewLogFile()
{
    if (m_logName.empty())
        return;
    const bool readable = ::access(m_logName.c_str(), R_OK) == 0;
    if (!readable) {
        const std::string text = "\r\nError opening Report file\r\n" + m_logName + ".\r\nNo OPEN is done.\r\n";
        DisplayMessageBox(text);
        DisplayMessage(text);
        return;
    }
    // Closed so that the viewer may read it whole; the next message reopens it.
    CloseLog();
    // If the viewer fails to start, the DisplayMessage below opens the log again.
    if (!m_ui.ViewFile(m_logName)) {
        const std::string text = "Error launching external text editor to view file.\r\n";
        DisplayMessageBox(text);
        DisplayMessage(text);
    }
}

void FleetOutput::ClearLogFile()
{
    if (m_logName.empty())
        return;
    // The log is let go before its file is removed. Resetting m_openFailed gives a log that failed
    // earlier another try, and Log() then opens it afresh for the header.
    m_log.reset();
    m_openFailed = false;
    bkit::RemoveFile(m_logName, bkit::WritePermit::Log(kFleetLogProgram));
    if (CLogFile* log = Log())
        log->WriteHeader("1.0");
}

} // namespace fleet
