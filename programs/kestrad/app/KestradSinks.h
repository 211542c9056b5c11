#pragma once

#include <cstddef>
#include <cstdio>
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

// The windows of a command-line run, which never waits: the Status panel is
// standard output, a box's text goes to standard error and the log, and
// every question takes Yes (as the shell answers without windows), logged
// with its answer. Window mode replaces it with the Qt frame.
class KestradConsoleUi : public tarkon::ShellUi {
public:
    explicit KestradConsoleUi(tarkon::ShellContext& context) : m_context(context) {}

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
    tarkon::ShellContext& m_context;
    std::size_t m_paneLength = 0;
    std::string m_status;
};

// Kestrad's log header: the maker, the programmer's product line with the
// database version in brackets, and the computer's description.
std::string KestradLogHeader(tarkon::ShellContext& context);

} // namespace kestrad
