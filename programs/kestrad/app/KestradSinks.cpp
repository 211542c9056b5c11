/*
 * Carries a command-line run's messages, questions and status text to the console, and messages
 * and questions to the log as well. Both kinds of question pass through Ask, which tries the
 * terminal or the box function and otherwise settles on the answer that agrees to nothing. Status
 * text is printed as it comes and also gathered for the caller. KestradLogHeader stands apart and
 * only builds text, leaving the writing to its caller.
 */
#include "programs/kestrad/app/KestradSinks.h"

#include <unistd.h>

#include <cctype>

#include "base/Blanks.h"
#include "platform/system/ConsoleKey.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/output/LogFile.h"

namespace kestrad {
namespace {

// Adds a line end only where one is missing; empty text stays empty, so no blank line is printed
// for it.
std::string WithLineEnd(std::string text)
{
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text;
}

const char* AnswerWord(tarkon::YesNoCancel answer)
{
    return answer == tarkon::kAnswerYes ? "Yes" : answer == tarkon::kAnswerNo ? "No" : "Cancel";
}

} // namespace

void KestradConsoleUi::ShowMessageBox(const std::string& text)
{
    const std::string trimmed(bkit::TrimSpace(text));
    tarkon::PrintOnConsole(m_context, m_context.errorOut, WithLineEnd(trimmed));
    // The log's lines end in "\r\n", the console's in "\n", so each gets its own ending after the
    // trim.
    WriteLogMessage(m_context, trimmed + "\r\n");
}

bool KestradConsoleUi::AskYesNo(const std::string& question)
{
    // Anything but Yes counts as no, including a question nobody answered.
    return Ask(question, false) == tarkon::kAnswerYes;
}

tarkon::YesNoCancel KestradConsoleUi::AskYesNoCancel(const std::string& question)
{
    return Ask(question, true);
}

tarkon::YesNoCancel KestradConsoleUi::Ask(const std::string& question, bool withCancel)
{
    const std::string trimmed(bkit::TrimSpace(question));
    // A negative descriptor means no console input and is ruled out before isatty is asked.
    const bool terminal = m_context.consoleIn >= 0 && ::isatty(m_context.consoleIn) == 1;
    std::optional<tarkon::YesNoCancel> answer;
    // The box is tried only without a terminal; a terminal whose input has ended does not fall
    // back to it. An unset box function is skipped, as calling it would throw.
    if (terminal)
        answer = AskOnTerminal(trimmed, withCancel);
    else if (m_boxQuestion)
        answer = m_boxQuestion(trimmed, withCancel);
    if (answer) {
        WriteLogMessage(m_context, trimmed + " " + AnswerWord(*answer) + "\r\n");
        return *answer;
    }
    // With neither terminal nor box and no Cancel offered, the reason reads "The question was not
    // answered (no terminal and no display to ask on): No."
    const tarkon::YesNoCancel none = withCancel ? tarkon::kAnswerCancel : tarkon::kAnswerNo;
    const std::string why = std::string("The question was not answered (") +
                            (terminal ? "the terminal gave no answer" : "no terminal and no display to ask on") +
                            "): " + AnswerWord(none) + ".";
    tarkon::PrintOnConsole(m_context, m_context.errorOut, WithLineEnd(trimmed) + why + "\n");
    WriteLogMessage(m_context, trimmed + "\r\n" + why + "\r\n");
    return none;
}

// y or n (c where Cancel is offered) typed on the terminal, any case; none
// when the terminal's input ended or a stop came first.
std::optional<tarkon::YesNoCancel> KestradConsoleUi::AskOnTerminal(const std::string& question, bool withCancel)
{
    tarkon::PrintOnConsole(m_context, m_context.errorOut, question + (withCancel ? " (y/n/c) " : " (y/n) "));
    // Other keys are passed over without a new prompt; c counts among them unless Cancel is
    // offered.
    for (;;) {
        const int key = platform::ReadConsoleKey(m_context.consoleIn);
        if (key < 0) {
            tarkon::PrintOnConsole(m_context, m_context.errorOut, "\n");
            return std::nullopt;
        }
        std::optional<tarkon::YesNoCancel> answer;
        switch (std::tolower(key)) {
        case 'y': answer = tarkon::kAnswerYes; break;
        case 'n': answer = tarkon::kAnswerNo; break;
        case 'c':
            if (withCancel)
                answer = tarkon::kAnswerCancel;
            break;
        default: break;
        }
        if (answer) {
            tarkon::PrintOnConsole(m_context, m_context.errorOut, std::string(AnswerWord(*answer)) + "\n");
            return answer;
        }
    }
}

void KestradConsoleUi::ReplaceStatusPaneText(std::size_t from, std::size_t to, const std::string& text)
{
    // The pane only grows or starts again at the cap: either way the new
    // text is what a reader has not seen yet.
    (void)to;
    tarkon::PrintOnConsole(m_context, m_context.consoleOut, text);
    // The length follows the caller's position, not m_status, and lies one past the new text: 10
    // characters at 0 give 11.
    m_paneLength = from + text.size() + 1;
    if (from == 0)
        m_status.clear();
    m_status += text;
}

void KestradConsoleUi::StartCableWait(const std::string& text, const std::string& cable, std::atomic<bool>& cancel)
{
    (void)cable;
    (void)cancel;
    // Prints the notice and returns at once; the wait itself is not done here, and the cancel flag
    // is left untouched.
    tarkon::PrintOnConsole(m_context, m_context.errorOut, WithLineEnd(text));
}

std::string KestradLogHeader(tarkon::ShellContext& context)
{
    // The space after \xAE ends the escape; a hex digit there would be read as part of it.
    std::string block = "\t\t\tBrenvok\r\n\t\tTarkon\xAE System Kestrad Programmer V";
    block += kKestradVersion;
    if (context.g_pDeviceList) {
        const char* dbVersion = context.g_pDeviceList->GetVersion();
        // Null is tested before trimming, as a string_view cannot be made from it. A blank version
        // leaves the brackets out; " 12 " gives " (Database V12)".
        const std::string_view trimmed = dbVersion ? bkit::TrimSpace(dbVersion) : std::string_view();
        if (!trimmed.empty()) {
            block += " (Database V";
            block += trimmed;
            block += ")";
        }
    }
    block += "\r\n";
    return block + tarkon::LogHeaderSystemLines(context);
}

} // namespace kestrad
