#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

class XcfProject;

namespace tarkon {

// The title of every box of the program.
inline constexpr const char* kProgramTitle = "BVK Tarkon\xAE System";

inline constexpr const char* kLoadingDatabaseText = "Loading Device Database... Please Wait...";

// Answers of a Yes/No/Cancel question.
enum YesNoCancel : int { kAnswerNo = 0, kAnswerYes = 1, kAnswerCancel = 2 };

// What the Cable and I/O Port Setup dialog is shown with and gives back.
struct CableSetupChoice {
    std::string cableType;
    int trstConnected = 0;
    int qorenConnected = 0;
    int progConnected = 0;
    int doneConnected = 0;
    int initConnected = 0;
    int trstHigh = 0;
    int qorenHigh = 0;
    std::string usbPortName;
    std::string physicalPort;
};

// Endings of a modal dialog.
enum DialogResult : int { kDialogOk = 1, kDialogCancel = 2 };

// The program's windows as the shell's engines see them: boxes and
// questions, the status pane of the active chain window, the chain windows
// themselves, the wait window of a long load and the generators' requests
// for a key or a register value. Only window mode reaches it; the Qt frame
// implements it, the console and the tests have the forms below.
class ShellUi {
public:
    virtual ~ShellUi() = default;

    // An information box with an OK button; returns once it is closed.
    virtual void ShowMessageBox(const std::string& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& question) = 0;
    // A question with Yes, No and Cancel; closing the box counts as Cancel.
    virtual YesNoCancel AskYesNoCancel(const std::string& question) = 0;

    // The length of the text in the active chain window's status pane; none
    // when there is no live chain window or it has no status pane.
    virtual std::optional<std::size_t> StatusPaneLength() = 0;
    // Replaces the pane's characters from `from` up to `to` (past the end:
    // up to the end) with text, as a selection replaced in an edit control.
    virtual void ReplaceStatusPaneText(std::size_t from, std::size_t to, const std::string& text) = 0;

    // Closes every chain window.
    virtual void CloseAllChainWindows() = 0;

    // Shows the wait window with its text until StopWaitWindow; its abort
    // button sets abort, which the work polls.
    virtual void StartWaitWindow(const std::string& text, std::atomic<bool>& abort) = 0;
    virtual void StopWaitWindow() = 0;
    // The loading strip while the device database loads; where no window
    // of its own exists, the wait window with its text.
    virtual void StartLoadWindow(std::atomic<bool>& abort) { StartWaitWindow(kLoadingDatabaseText, abort); }
    virtual void StopLoadWindow() { StopWaitWindow(); }

    // Another process holds the cable the run needs (`cable` is its lock's
    // name): the wait message shows with text until StopCableWait; its
    // Cancel sets cancel, which the wait polls.
    virtual void StartCableWait(const std::string& text, const std::string& cable, std::atomic<bool>& cancel) = 0;
    virtual void StopCableWait() = 0;

    // A generator asks the user for a key (hexadecimal digits) or a register
    // value; false when the user gives none.
    virtual bool RequestKey(const std::string& prompt, std::string& key) = 0;
    virtual bool RequestRegisterValue(const std::string& prompt, std::string& value) = 0;

    // The main frame's status bar: a run's progress text, "Ready" when a
    // device or the run ends; without windows nothing shows.
    virtual void SetStatusText(const std::string& text) { (void)text; }

    // A chain file opened, imported or saved joins the File menu's recently
    // used files; without windows there is no such list.
    virtual void AddRecentFile(const std::string& path) { (void)path; }

    // The cable setup dialog and the serial ports dialog, modal; without
    // windows neither shows and both end as Cancel.
    virtual int RunCableSetupDialog(CableSetupChoice& choice)
    {
        (void)choice;
        return kDialogCancel;
    }
    virtual int RunSerialPortsDialog(std::string& cableType)
    {
        (void)cableType;
        return kDialogCancel;
    }
    // The "Generate STAPL File" dialog, modal, over a copy of the project
    // (null: none) and the chain file it proposes its output name from;
    // without windows none shows.
    virtual void RunGenerateStaplDialog(const XcfProject* project, const std::string& chainFile)
    {
        (void)project;
        (void)chainFile;
    }
};

// The windows drawn as text on a console: boxes and the status pane print,
// questions read a key from the terminal (Y/N/C; Yes when standard input is
// no terminal, as the command line answers), requests read a line from the
// terminal (a key without echo). The wait for a cable is told once on err,
// apart from the run's output; Ctrl-C is its Cancel.
class ConsoleShellUi : public ShellUi {
public:
    explicit ConsoleShellUi(std::FILE* out = stdout, int in = 0, std::FILE* err = stderr)
        : m_out(out), m_in(in), m_err(err)
    {
    }

    void ShowMessageBox(const std::string& text) override;
    bool AskYesNo(const std::string& question) override;
    YesNoCancel AskYesNoCancel(const std::string& question) override;
    std::optional<std::size_t> StatusPaneLength() override { return m_pane.size(); }
    void ReplaceStatusPaneText(std::size_t from, std::size_t to, const std::string& text) override;
    void CloseAllChainWindows() override { m_pane.clear(); }
    void StartWaitWindow(const std::string& text, std::atomic<bool>& abort) override;
    void StopWaitWindow() override {}
    void StartCableWait(const std::string& text, const std::string& cable, std::atomic<bool>& cancel) override;
    void StopCableWait() override {}
    bool RequestKey(const std::string& prompt, std::string& key) override;
    bool RequestRegisterValue(const std::string& prompt, std::string& value) override;

private:
    std::FILE* m_out;
    int m_in;
    std::FILE* m_err;
    std::string m_pane;
};

// A ShellUi that records what it is asked and answers from a script, for
// the tests of the engines that report through the shell.
class RecordingShellUi : public ShellUi {
public:
    struct Event {
        std::string kind; // "box", "yesno", "yesnocancel", "close", "wait", "stopwait", "cablewait",
                          // "stopcablewait", "key", "register", "status", "recent"
        std::string text;
    };

    void ShowMessageBox(const std::string& text) override { m_events.push_back({"box", text}); }
    bool AskYesNo(const std::string& question) override;
    YesNoCancel AskYesNoCancel(const std::string& question) override;
    std::optional<std::size_t> StatusPaneLength() override;
    void ReplaceStatusPaneText(std::size_t from, std::size_t to, const std::string& text) override;
    void CloseAllChainWindows() override;
    void StartWaitWindow(const std::string& text, std::atomic<bool>& abort) override;
    void StopWaitWindow() override;
    // Recorded as "cablewait" (the cable's name, a blank, the text) and
    // "stopcablewait".
    void StartCableWait(const std::string& text, const std::string& cable, std::atomic<bool>& cancel) override;
    void StopCableWait() override;
    bool RequestKey(const std::string& prompt, std::string& key) override;
    bool RequestRegisterValue(const std::string& prompt, std::string& value) override;
    void SetStatusText(const std::string& text) override { m_events.push_back({"status", text}); }
    void AddRecentFile(const std::string& path) override { m_events.push_back({"recent", path}); }
    // Recorded as "stapl" with the chain file.
    void RunGenerateStaplDialog(const XcfProject* project, const std::string& chainFile) override
    {
        (void)project;
        m_events.push_back({"stapl", chainFile});
    }

    // Script: the answers of the next questions (Yes when none is left), of
    // the next requests (none when none is left), and whether a chain window
    // with a status pane is open.
    std::deque<int> answers;
    std::deque<std::optional<std::string>> replies;
    bool hasChainWindow = true;
    // Pressing the wait window's abort button as soon as it shows; Cancel
    // of the cable wait as soon as it shows.
    bool abortOnWait = false;
    bool cancelCableWait = false;

    const std::vector<Event>& Events() const { return m_events; }
    std::vector<std::string> Texts(const std::string& kind) const;
    const std::string& Pane() const { return m_pane; }
    void SetPane(std::string text) { m_pane = std::move(text); }
    bool WaitWindowShown() const { return m_waiting; }
    int ChainWindowsClosed() const { return m_closed; }

private:
    int NextAnswer(int fallback);
    std::optional<std::string> NextReply();

    std::vector<Event> m_events;
    std::string m_pane;
    bool m_waiting = false;
    int m_closed = 0;
};

} // namespace tarkon
