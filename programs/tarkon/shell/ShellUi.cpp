/*
 * Carries out the shell's questions and messages without windows, in two forms: one prints to
 * streams and reads the terminal, the other records each request as an event and answers from
 * scripted queues. Both keep the status pane as a plain string and limit replaced ranges to its
 * length. Console questions share one key loop, while recorded questions and requests take their
 * answers from the front of two separate queues, in the order they are asked.
 */
#include "programs/tarkon/shell/ShellUi.h"

#include <algorithm>

#include "programs/tarkon/shell/output/Console.h"

namespace tarkon {

namespace {

bool EndsWithLineEnd(const std::string& text)
{
    // The empty check comes first because back() on an empty string is undefined.
    return !text.empty() && text.back() == '\n';
}

// Reads keys until one of the choices (upper case); fallback without a
// terminal, the answer that goes no further after Ctrl-C.
char AskKey(std::FILE* out, int in, const std::string& question, const std::string& choices, char fallback,
            char stopped)
{
    WriteConsoleText(out, question);
    for (;;) {
        const int key = ReadConsoleKey(in);
        // A negative result is no key: kConsoleStopped gives the stopped answer, and any other
        // negative value gives the fallback.
        if (key < 0) {
            WriteConsoleText(out, "\r\n");
            return key == platform::kConsoleStopped ? stopped : fallback;
        }
        // Only a to z are folded: 'y' is 121 - 97 + 65 = 89, 'Y'. A key that is not among the
        // choices prints nothing and the loop reads on.
        const char upper = static_cast<char>(key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key);
        if (choices.find(upper) != std::string::npos) {
            WriteConsoleText(out, std::string(1, upper) + "\r\n");
            return upper;
        }
    }
}

} // namespace

void ConsoleShellUi::ShowMessageBox(const std::string& text)
{
    WriteConsoleText(m_out, text);
    if (!EndsWithLineEnd(text))
        WriteConsoleText(m_out, "\r\n");
}

bool ConsoleShellUi::AskYesNo(const std::string& question)
{
    // Without a terminal the answer is Yes, but Ctrl-C answers No.
    return AskKey(m_out, m_in, question + " (Y/N) ", "YN", 'Y', 'N') == 'Y';
}

YesNoCancel ConsoleShellUi::AskYesNoCancel(const std::string& question)
{
    switch (AskKey(m_out, m_in, question + " (Y/N/C) ", "YNC", 'Y', 'C')) {
    case 'Y': return kAnswerYes;
    case 'N': return kAnswerNo;
    // Reached by a pressed C and by Ctrl-C alike.
    default: return kAnswerCancel;
    }
}

void ConsoleShellUi::ReplaceStatusPaneText(std::size_t from, std::size_t to, const std::string& text)
{
    // from is limited first, as std::clamp needs its lower bound no greater than its upper. With
    // 10 characters, 12 to 20 becomes 10 to 10 and text is appended; 4 to 2 becomes 4 to 4 and
    // text is inserted.
    from = std::min(from, m_pane.size());
    to = std::clamp(to, from, m_pane.size());
    m_pane.replace(from, to - from, text);
    // Only the new text is printed; characters replaced in m_pane stay on the console as they
    // were.
    WriteConsoleText(m_out, text);
}

void ConsoleShellUi::StartWaitWindow(const std::string& text, std::atomic<bool>&)
{
    WriteConsoleText(m_out, text + "\r\n");
}

void ConsoleShellUi::StartCableWait(const std::string& text, const std::string& cable, std::atomic<bool>&)
{
    WriteConsoleText(m_err, text + "\nThe cable \"" + cable + "\" is in use; Ctrl-C stops the wait.\n");
}

bool ConsoleShellUi::RequestKey(const std::string& prompt, std::string& key)
{
    WriteConsoleText(m_out, prompt);
    const bool ok = ReadConsoleLine(m_in, false, key);
    // The line is read without echo, so the user's Enter doesn't show and the line end is written
    // here, even when reading failed.
    WriteConsoleText(m_out, "\r\n");
    return ok;
}

bool ConsoleShellUi::RequestRegisterValue(const std::string& prompt, std::string& value)
{
    WriteConsoleText(m_out, prompt);
    return ReadConsoleLine(m_in, true, value);
}

int RecordingShellUi::NextAnswer(int fallback)
{
    if (answers.empty())
        return fallback;
    const int a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<std::string> RecordingShellUi::NextReply()
{
    if (replies.empty())
        return std::nullopt;
    // Moved out before pop_front destroys the entry. An entry may itself be empty, which refuses
    // one request: with {none, "AB"} the first request fails and the second gets "AB".
    std::optional<std::string> r = std::move(replies.front());
    replies.pop_front();
    return r;
}

bool RecordingShellUi::AskYesNo(const std::string& question)
{
    m_events.push_back({"yesno", question});
    // Any answer but kAnswerYes counts as No, a scripted kAnswerCancel included.
    return NextAnswer(kAnswerYes) == kAnswerYes;
}

YesNoCancel RecordingShellUi::AskYesNoCancel(const std::string& question)
{
    m_events.push_back({"yesnocancel", question});
    const int a = NextAnswer(kAnswerYes);
    // Numbers outside the enum become Cancel, for example 7.
    return a == kAnswerYes ? kAnswerYes : (a == kAnswerNo ? kAnswerNo : kAnswerCancel);
}

std::optional<std::size_t> RecordingShellUi::StatusPaneLength()
{
    // No chain window gives no length, which differs from the 0 of an open but empty pane.
    if (!hasChainWindow)
        return std::nullopt;
    return m_pane.size();
}

void RecordingShellUi::ReplaceStatusPaneText(std::size_t from, std::size_t to, const std::string& text)
{
    from = std::min(from, m_pane.size());
    to = std::clamp(to, from, m_pane.size());
    m_pane.replace(from, to - from, text);
}

void RecordingShellUi::CloseAllChainWindows()
{
    m_events.push_back({"close", ""});
    // Counts calls, even when no chain window was open. hasChainWindow then stays false until the
    // test sets it again.
    ++m_closed;
    hasChainWindow = false;
    m_pane.clear();
}

void RecordingShellUi::StartWaitWindow(const std::string& text, std::atomic<bool>& abort)
{
    m_events.push_back({"wait", text});
    m_waiting = true;
    // Set before the call returns, so the work finds it at its first poll. Otherwise abort keeps
    // the value the caller gave it.
    if (abortOnWait)
        abort = true;
}

void RecordingShellUi::StopWaitWindow()
{
    m_events.push_back({"stopwait", ""});
    m_waiting = false;
}

void RecordingShellUi::StartCableWait(const std::string& text, const std::string& cable, std::atomic<bool>& cancel)
{
    m_events.push_back({"cablewait", cable + " " + text});
    if (cancelCableWait)
        cancel = true;
}

void RecordingShellUi::StopCableWait()
{
    m_events.push_back({"stopcablewait", ""});
}

bool RecordingShellUi::RequestKey(const std::string& prompt, std::string& key)
{
    m_events.push_back({"key", prompt});
    std::optional<std::string> r = NextReply();
    // Without a reply the caller's key is left untouched.
    if (r)
        key = *r;
    return r.has_value();
}

bool RecordingShellUi::RequestRegisterValue(const std::string& prompt, std::string& value)
{
    m_events.push_back({"register", prompt});
    std::optional<std::string> r = NextReply();
    if (r)
        value = *r;
    return r.has_value();
}

std::vector<std::string> RecordingShellUi::Texts(const std::string& kind) const
{
    std::vector<std::string> out;
    for (const Event& e : m_events) {
        if (e.kind == kind)
            out.push_back(e.text);
    }
    return out;
}

} // namespace tarkon
