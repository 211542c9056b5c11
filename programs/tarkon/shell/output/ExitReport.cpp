/*
 * Collects how a command-line run ended and turns it into one closing line. During the run,
 * messages and causes are noted in the context and finished outputs are put in place with stop
 * signals held back; at the end ReportExitCode prefers the noted message over the general meaning
 * of the code. The flag for placed outputs is global to the process, not part of the context.
 */
#include "programs/tarkon/shell/output/ExitReport.h"

#include <atomic>
#include <filesystem>

#include "base/Blanks.h"
#include "platform/system/StopSignals.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace tarkon {

std::string ExitCodeMeaning(int code)
{
    // Position is meaning: code -n reads entry n - 1, so -8 gives "Can't Find the File." An entry
    // inserted in the middle would shift all codes after it.
    static const char* const kMeanings[] = {
        "Error Log File.",
        "Chain and Configuration File Do Not Match.",
        "Not Enough PC Memory.",
        "Can't Find the NT Driver.",
        "The USB Download Cable Error.",
        "The VCC on Board Is Not On.",
        "Device Check Failed.",
        "Can't Find the File.",
        "The File Is Not Valid.",
        "Output File Error.",
        "Verification Failed.",
        // The front end has no words for -12, -21 and -22.
        "The chain holds an operation that cannot be served.",
        "Wrong Input File Type.",
        "Wrong Output File Type.",
        "Error Building SVP file",
        "Error Building BJD file",
        "Error Building SVF file",
        "Error Building TKE file",
        "Error Command Line Syntax",
        "Kestrad programmer Failed Detection.",
        "STAPL output cannot be built.",
        "CPU embedded output cannot be built.",
    };
    constexpr int kCount = static_cast<int>(sizeof kMeanings / sizeof kMeanings[0]);
    if (code >= 0 || -code > kCount)
        return {};
    return kMeanings[-code - 1];
}

void NoteRunEnding(ShellContext& context, std::string_view text, EndingLines lines)
{
    std::string ending;
    // Blank lines are skipped, so "\nDisk full\n  Try again\n" gives "Disk full" with kFirst and
    // "Disk full Try again" with kAll.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = bkit::TrimSpace(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty())
            continue;
        ending += (ending.empty() ? "" : " ") + std::string(line);
        if (lines == EndingLines::kFirst)
            break;
    }
    context.runEnding = std::move(ending);
    // A cause belongs to one ending, so NoteRunCause has to be called after this function, not
    // before.
    context.runCause.clear();
}

void NoteRunCause(ShellContext& context, std::string_view text)
{
    context.runCause = std::string(bkit::TrimSpace(text));
}

bool RunStopped()
{
    return platform::StopSignalReceived() != 0;
}

namespace {
std::atomic<bool> g_outputsPlaced{false};
}

bool PlaceRunOutputs(const std::function<bool()>& commit)
{
    // Must come before the stop check and lives until the return, so no stop signal gets in
    // between the check, the commit and the flag.
    const platform::StopsHeld held;
    if (platform::StopAsked() || !commit())
        return false;
    g_outputsPlaced = true;
    return true;
}

bool OutputsPlaced()
{
    return g_outputsPlaced;
}

void ForgetOutputsPlaced()
{
    g_outputsPlaced = false;
}

int ReportExitCode(ShellContext& context, const std::string& program, int code)
{
    if (code >= 0 || context.g_bConsoleOutput)
        return code;
    std::string line = program + ": ";
    const std::string meaning = ExitCodeMeaning(code);
    line += !context.runEnding.empty() ? context.runEnding : meaning.empty() ? "Failed." : meaning;
    line += " (exit code " + std::to_string(code);
    // With the error code a failed lookup does not throw; the log is then just not mentioned.
    std::error_code ec;
    if (!context.g_strLogFileName.empty() && std::filesystem::is_regular_file(context.g_strLogFileName, ec))
        line += "; details in " + context.g_strLogFileName;
    line += ")\n";
    if (!context.runCause.empty())
        line += context.runCause + "\n";
    PrintOnConsole(context, context.errorOut, line);
    return code;
}

} // namespace tarkon
