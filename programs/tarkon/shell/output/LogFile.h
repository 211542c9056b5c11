#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tarkon {
struct ShellContext;
}

// The text log of the program's runs ("Tarkon.log" of the working directory
// by default). Lines are appended at the end of the file whoever else
// writes it: the libraries append by name, and several runs may share one
// working directory. While open, the log holds a shared advisory lock, so a
// run empties it only when no other run has it open.
class CLogFile {
public:
    // The text every box and console message may end with; the log never
    // receives it.
    static constexpr std::string_view kLogHint = "(see log file for more details)";

    // What a program gives its log: the header block for a version, and how
    // a log that cannot be opened is reported (the text comes with CR-LF).
    struct Hooks {
        std::function<std::string(std::string_view version)> header;
        std::function<void(const std::string& text)> openFailed;
    };

    // Tarkon's log: its header, and the failure shown in a box.
    explicit CLogFile(tarkon::ShellContext& context);
    // Stores the name and opens it.
    CLogFile(tarkon::ShellContext& context, std::string fileName);
    explicit CLogFile(Hooks hooks);
    CLogFile(Hooks hooks, std::string fileName);
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;
    virtual ~CLogFile();

    // Close first: the name of an open log does not change.
    void SetFileName(std::string fileName);
    const std::string& GetFileName() const { return m_fileName; }
    bool IsOpen() const { return m_fd >= 0; }

    // Opens the named file for appending, creating it when missing; an empty
    // name leaves the log closed. A failure shows "Unable to open Log file
    // for writing" (a box, window mode only) and leaves it closed.
    void Open();
    // One line: "%m/%d/%y %H:%M:%S  ", the text, CR-LF. An empty text writes
    // nothing.
    void Write(std::string_view text);
    // The text as it stands, no stamp, no line end added.
    void WriteText(std::string_view text);
    // Empties the log when no other run holds it open; false (nothing
    // changed) when one does or no log is open.
    bool Clear();
    // The program's header block for the version (Tarkon's: maker, program
    // version, database version when known, and the computer).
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

    Hooks m_hooks;
    std::string m_fileName;
    int m_fd = -1;
};

namespace tarkon {

// Tarkon's log header for the version.
std::string TarkonLogHeader(ShellContext& context, std::string_view version);
// The header's closing block that every program's log shares: the
// "System Information:" title and the computer's description.
std::string LogHeaderSystemLines(ShellContext& context);

// The text without every occurrence of the log hint.
std::string WithoutLogHint(std::string_view text);

// The log at the start of a run: opened, its previous content saved to
// "Tarkon_History.log" of the working directory and emptied when the
// settings ask for it (no history copy in a command-line run of a chain
// file), then the run header with the program version (and " - Command
// Line" in command-line mode).
void StartLogFile(ShellContext& context);

} // namespace tarkon
