#include "programs/kestrad/app/KestradSinks.h"

#include "base/Blanks.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/output/LogFile.h"

namespace kestrad {
namespace {

std::string WithLineEnd(std::string text)
{
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text;
}

} // namespace

void KestradConsoleUi::ShowMessageBox(const std::string& text)
{
    const std::string trimmed(bkit::TrimSpace(text));
    tarkon::PrintOnConsole(m_context, m_context.errorOut, WithLineEnd(trimmed));
    WriteLogMessage(m_context, trimmed + "\r\n");
}

bool KestradConsoleUi::AskYesNo(const std::string& question)
{
    const std::string trimmed(bkit::TrimSpace(question));
    tarkon::PrintOnConsole(m_context, m_context.errorOut, WithLineEnd(trimmed + " Yes"));
    WriteLogMessage(m_context, trimmed + " Yes (command line)\r\n");
    return true;
}

tarkon::YesNoCancel KestradConsoleUi::AskYesNoCancel(const std::string& question)
{
    AskYesNo(question);
    return tarkon::kAnswerYes;
}

void KestradConsoleUi::ReplaceStatusPaneText(std::size_t from, std::size_t to, const std::string& text)
{
    // The pane only grows or starts again at the cap: either way the new
    // text is what a reader has not seen yet.
    (void)to;
    tarkon::PrintOnConsole(m_context, m_context.consoleOut, text);
    m_paneLength = from + text.size() + 1;
    if (from == 0)
        m_status.clear();
    m_status += text;
}

void KestradConsoleUi::StartCableWait(const std::string& text, const std::string& cable, std::atomic<bool>& cancel)
{
    (void)cable;
    (void)cancel;
    tarkon::PrintOnConsole(m_context, m_context.errorOut, WithLineEnd(text));
}

std::string KestradLogHeader(tarkon::ShellContext& context)
{
    std::string block = "\t\t\tBrenvok\r\n\t\tTarkon\xAE System Kestrad Programmer V";
    block += kKestradVersion;
    if (context.g_pDeviceList) {
        const char* dbVersion = context.g_pDeviceList->GetVersion();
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
