#include "programs/tarkon/shell/output/MessageSinks.h"

#include <sys/stat.h>

#include <atomic>

#include "platform/system/HostCallbacks.h"
#include "platform/system/StopSignals.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/Console.h"
#include "programs/tarkon/shell/output/ConsoleProgress.h"

namespace {

std::atomic<tarkon::ShellContext*> g_callbackContext{nullptr};

bool InWindowMode(const tarkon::ShellContext& c)
{
    return !c.g_bCommandLineMode;
}

// The log opened on first use, and again after every failed try. A failed
// open is reported in a box, and a box may write to the log: while that
// report runs, the log is not tried again.
CLogFile* OpenLog(tarkon::ShellContext& c)
{
    static thread_local bool opening = false;
    if (c.g_strLogFileName.empty())
        return nullptr;
    if (!c.log.IsOpen() && !opening) {
        struct Opening {
            Opening() { opening = true; }
            ~Opening() { opening = false; }
        } guard;
        c.log.Close();
        c.log.SetFileName(c.g_strLogFileName);
        c.log.Open();
    }
    return c.log.IsOpen() ? &c.log : nullptr;
}

// Both streams lead to one file or terminal.
bool SameFile(std::FILE* a, std::FILE* b)
{
    if (!a || !b)
        return false;
    struct stat sa {};
    struct stat sb {};
    const int fa = ::fileno(a);
    const int fb = ::fileno(b);
    return fa >= 0 && fb >= 0 && ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

namespace tarkon {

void PrintOnConsole(ShellContext& context, std::FILE* out, std::string_view text)
{
    if (context.progress)
        context.progress->Write(out, text);
    else
        WriteConsoleText(out, text);
}

std::string ForDisplay(const ShellContext& context, std::string_view text)
{
    if (context.g_strLogFileName.empty())
        return WithoutLogHint(text);
    return std::string(text);
}

void AppendToStatusPane(ShellContext& context, std::string_view text)
{
    if (!context.ui)
        return;
    const std::optional<std::size_t> oldLength = context.ui->StatusPaneLength();
    if (!oldLength)
        return;
    if (text.substr(0, kPanePrefix.size()) == kPanePrefix)
        text.remove_prefix(kPanePrefix.size());
    const std::size_t newLength = text.size() + 1;
    const std::string shown(text);
    if (*oldLength + newLength < kStatusPaneCap)
        context.ui->ReplaceStatusPaneText(*oldLength, *oldLength + newLength, shown);
    else
        context.ui->ReplaceStatusPaneText(0, kStatusPaneCap, shown);
}

void RegisterHostCallbacks(ShellContext& context)
{
    g_callbackContext = &context;
    platform::RegisterHostCallback("DisplayDLLMessage", &DisplayDLLMessage);
    platform::RegisterHostCallback("DisplayvgDLLMessage", &DisplayvgDLLMessage);
    platform::RegisterHostCallback("DisplayvgDLLRetCode", &DisplayvgDLLRetCode);
}

void UnregisterHostCallbacks()
{
    platform::UnregisterHostCallback("DisplayDLLMessage");
    platform::UnregisterHostCallback("DisplayvgDLLMessage");
    platform::UnregisterHostCallback("DisplayvgDLLRetCode");
    g_callbackContext = nullptr;
}

void ReleaseHostCallbacks(const ShellContext& context)
{
    if (g_callbackContext == &context)
        UnregisterHostCallbacks();
}

} // namespace tarkon

void DisplayMessageBox(tarkon::ShellContext& context, const char* text)
{
    if (!text)
        return;
    if (!InWindowMode(context)) {
        // Message mode reports through DisplayMessage; without it the box's
        // text is the only word the user gets.
        if (context.g_bConsoleOutput)
            return;
        const std::string shown = tarkon::ForDisplay(context, text);
        if (shown == context.lastConsoleText && SameFile(context.consoleOut, context.errorOut)) {
            context.lastConsoleText.clear();
            return;
        }
        // A box is a message of its own: on a stream it ends its line.
        tarkon::PrintOnConsole(context, context.errorOut,
                               !shown.empty() && shown.back() != '\n' ? shown + "\n" : shown);
        context.lastErrorText = shown;
        return;
    }
    if (!context.ui)
        return;
    context.ui->ShowMessageBox(tarkon::ForDisplay(context, text));
}

bool DisplayYesNoBox(tarkon::ShellContext& context, const char* text)
{
    if (!InWindowMode(context) || !context.ui)
        return true;
    return context.ui->AskYesNo(text ? text : "");
}

int DisplayYesNoCancelBox(tarkon::ShellContext& context, const char* text)
{
    if (!InWindowMode(context) || !context.ui)
        return tarkon::kAnswerYes;
    return context.ui->AskYesNoCancel(text ? text : "");
}

void DisplayConsoleMessage(tarkon::ShellContext& context, const char* text)
{
    if (!text || InWindowMode(context))
        return;
    const std::string shown = tarkon::ForDisplay(context, text);
    if (!context.g_bConsoleOutput) {
        if (shown == context.lastErrorText && SameFile(context.consoleOut, context.errorOut)) {
            context.lastErrorText.clear();
            return;
        }
        context.lastConsoleText = shown;
    }
    tarkon::PrintOnConsole(context, context.consoleOut, shown);
}

void DisplayMessage(tarkon::ShellContext& context, const char* text)
{
    if (!text)
        return;
    if (CLogFile* log = OpenLog(context))
        log->Write(text);
    if (!InWindowMode(context)) {
        if (context.g_bConsoleOutput)
            tarkon::PrintOnConsole(context, context.consoleOut, tarkon::ForDisplay(context, text));
        return;
    }
    tarkon::AppendToStatusPane(context, text);
}

void DisplaySuccess(tarkon::ShellContext& context, const std::string& text)
{
    if (context.heldSuccess)
        context.heldSuccess->lines.push_back(text);
    else
        DisplayMessage(context, text);
}

void DisplaySuccessBox(tarkon::ShellContext& context, const std::string& text)
{
    if (context.heldSuccess)
        context.heldSuccess->boxes.push_back(text);
    else
        DisplayMessageBox(context, text);
}

namespace tarkon {

HeldSuccess::HeldSuccess(ShellContext& context) : m_context(context), m_outer(context.heldSuccess)
{
    m_context.heldSuccess = &m_texts;
}

HeldSuccess::~HeldSuccess()
{
    if (m_open)
        m_context.heldSuccess = m_outer;
}

void HeldSuccess::Release()
{
    if (!m_open)
        return;
    m_open = false;
    m_context.heldSuccess = m_outer;
    for (const std::string& line : m_texts.lines)
        DisplaySuccess(m_context, line);
    for (const std::string& box : m_texts.boxes)
        DisplaySuccessBox(m_context, box);
    m_texts = HeldTexts();
}

} // namespace tarkon

void WriteLogMessage(tarkon::ShellContext& context, const char* text)
{
    if (!text)
        return;
    if (CLogFile* log = OpenLog(context))
        log->WriteText(text);
}

extern "C" void DisplayDLLMessage(char* text)
{
    tarkon::ShellContext* context = g_callbackContext;
    if (!text || !context)
        return;
    if (!InWindowMode(*context)) {
        if (context->g_bConsoleOutput)
            tarkon::PrintOnConsole(*context, context->consoleOut, text);
        return;
    }
    std::string shown;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            shown += '\r';
        shown += *p;
    }
    tarkon::AppendToStatusPane(*context, shown);
}

extern "C" void DisplayvgDLLMessage(char* text)
{
    tarkon::ShellContext* context = g_callbackContext;
    if (!context)
        return;
    // The library's texts are sized for a line of 256 bytes; a longer text
    // is cut so that the line still ends.
    constexpr std::size_t kLineText = 256 - 4;
    const std::string_view shown = text ? std::string_view(text).substr(0, kLineText) : std::string_view();
    DisplayMessage(*context, " " + std::string(shown) + "\r\n");
}

extern "C" void DisplayvgDLLRetCode(int address)
{
    tarkon::ShellContext* context = g_callbackContext;
    if (!context)
        return;
    context->g_nProgressAddress = address;
    // The flash window's Abort and the run's own stop (a window's Abort or
    // Exit, Ctrl-C, SIGTERM) end the script at its next poll alike.
    const bool stop =
        context->g_bStopRequested || context->g_bUserAbort || platform::StopSignalReceived() != 0;
    if (stop && context->g_pbVecScriptStop)
        *context->g_pbVecScriptStop = true;
}
