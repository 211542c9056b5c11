#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "programs/tarkon/shell/ShellUi.h"

namespace tarkon {
struct ShellContext;
}

namespace kestrad {

// The program whose logs Kestrad's log writer writes.
inline constexpr const char* kLogProgram = "kestrad";

// Kestrad's version text, in the log header.
inline constexpr const char* kKestradVersion = "7.4 Encryption";

// The windows of a command-line run: the Status panel is standard output
// and a box's text goes to standard error and the log. A question waits for
// the user: on the terminal when standard input is one (y or n, c for
// Cancel where it is offered), else in a box when a display can be opened.
// With neither, nobody can answer: it takes No (Cancel where offered), so
// that nothing is replaced by an answer nobody gave, and says so. Each
// question goes into the log with its answer. Window mode replaces it with
// the Qt frame.
class KestradConsoleUi : public tarkon::ShellUi {
public:
    // A question put in a box on the display: its answer, or none when no
    // display can be opened.
    using BoxQuestion =
        std::function<std::optional<tarkon::YesNoCancel>(const std::string& question, bool withCancel)>;

    explicit KestradConsoleUi(tarkon::ShellContext& context) : m_context(context) {}

    void SetBoxQuestion(BoxQuestion ask) { m_boxQuestion = std::move(ask); }

    void ShowMessageBox(const std::string& text) override;
    bool AskYesNo(const std::string& question) override;
    tarkon::YesNoCancel AskYesNoCancel(const std::string& question) override;
    std::optional<std::size_t> StatusPaneLength() override { return m_paneLength; }
    void ReplaceStatusPaneText(std::size_t from, std::size_t to, const std::string& text) override;
    void CloseAllChainWindows() override {}
    void StartWaitWindow(const std::string&, std::atomic<bool>&) override {}
    void StopWaitWindow() override {}
    void StartCableWait(const std::string& text, const std::string& cable, std::atomic<bool>& cancel) override;
    void StopCableWait() override {}
    bool RequestKey(const std::string&, std::string&) override { return false; }
    bool RequestRegisterValue(const std::string&, std::string&) override { return false; }

    // Everything the Status panel received, for the caller's report.
    const std::string& StatusText() const { return m_status; }

private:
    tarkon::YesNoCancel Ask(const std::string& question, bool withCancel);
    std::optional<tarkon::YesNoCancel> AskOnTerminal(const std::string& question, bool withCancel);

    tarkon::ShellContext& m_context;
    BoxQuestion m_boxQuestion;
    std::size_t m_paneLength = 0;
    std::string m_status;
};

// Kestrad's log header: the maker, the programmer's product line with the
// database version in brackets, and the computer's description.
std::string KestradLogHeader(tarkon::ShellContext& context);

} // namespace kestrad
