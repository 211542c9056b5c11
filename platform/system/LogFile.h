#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/system/SystemSources.h"

// A program's text log. Lines are appended at the end of the file whoever
// else writes it: the libraries append by name, and several runs may share
// one file. While open, the log holds a shared advisory lock, so a run
// empties it only when no other run has it open. What differs between the
// programs (the header block, how a log that cannot be opened is reported,
// what a text loses on its way into the log) comes in its hooks.
class CLogFile {
public:
    struct Hooks {
        // The header block for a version.
        std::function<std::string(std::string_view version)> header;
        // Told "Unable to open Log file for writing" with CR-LF.
        std::function<void(const std::string& text)> openFailed;
        // The text as it goes into the log; null: as given.
        std::function<std::string(std::string_view text)> filter;
        // Told once for each opening whose lines stop reaching the file (a
        // full disk): "Cannot write the log file "<name>": <reason>" with
        // CR-LF. The run goes on without its log.
        std::function<void(const std::string& text)> writeFailed;
        // The program whose log this is ("tarkon"): its own logs among the
        // suite's may be written; empty: any of the suite's logs. A file the
        // process has in use otherwise is never opened as a log.
        std::string program;
    };

    explicit CLogFile(Hooks hooks);
    // Stores the name and opens it.
    CLogFile(Hooks hooks, std::string fileName);
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;
    virtual ~CLogFile();

    // Close first: the name of an open log does not change.
    void SetFileName(std::string fileName);
    const std::string& GetFileName() const { return m_fileName; }
    bool IsOpen() const { return m_fd >= 0; }
    // Why the last Open refused its file: the file is in use ("output file
    // <log> is the settings file <file>"); empty when it was not refused.
    const std::string& GetRefusal() const { return m_refusal; }

    // Opens the named file for appending, creating it when missing; an empty
    // name leaves the log closed. A failure is told through the hook and
    // leaves the log closed.
    void Open();
    // One line: "%m/%d/%y %H:%M:%S  ", the text, CR-LF. An empty text writes
    // nothing.
    void Write(std::string_view text);
    // The text as it stands, no stamp, no line end added.
    void WriteText(std::string_view text);
    // Empties the log when no other run holds it open; false (nothing
    // changed) when one does or no log is open.
    bool Clear();
    // The program's header block for the version.
    void WriteHeader(std::string_view version);
    void Close();

    // The start of a run: when no other run holds the log, copies it into
    // historyPath (unless empty), replacing the older history only once the
    // copy is complete, then empties it. False when another run holds it
    // (nothing copied, nothing emptied). historySaved tells whether a
    // history copy was written.
    bool SaveHistoryAndClear(const std::string& historyPath, bool& historySaved);

private:
    void Append(std::string_view text);
    std::string Filtered(std::string_view text) const;

    Hooks m_hooks;
    std::string m_fileName;
    int m_fd = -1;
    bool m_writeFailed = false;
    std::string m_refusal;
};

namespace platform {

// The header's closing block that every program's log shares: the
// "System Information:" title and the computer's description.
std::string LogHeaderSystemLines(const SystemSources& sources);

// Why a log cannot be opened as a run opens it (an existing regular file for
// reading and writing, a missing one created and left there, empty), in
// words that follow its name: ": Permission denied", " is a FIFO (a named
// pipe), not a regular file" ...; empty when it opens. Nothing that is no
// regular file is taken: a FIFO would hold the run until a program reads it.
// With leaveNoFile, a file the probe itself made is removed again: a run
// that may still refuse its log leaves nothing behind.
std::string LogFileProblem(const std::string& path, bool leaveNoFile = false);
// Whether LogFileProblem finds none.
bool LogWritable(const std::string& path);
// A program's default log: <stateDir>/<name>, that folder made (private)
// when missing; <otherDir>/<name> when there is no state folder.
std::string DefaultLogPath(const std::string& stateDir, const std::string& otherDir, const std::string& name);

} // namespace platform
