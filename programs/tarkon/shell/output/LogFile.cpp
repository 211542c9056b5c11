/*
 * Connects the general log file class to the Tarkon shell: it builds the header, supplies the
 * hooks for failures and filtering, decides which names a log may not take, and starts or switches
 * the log. StartLogFile serves the beginning of a run and may first move old content to a history
 * file; SwitchLogFile changes the name later. Both work on the one log in the context and write a
 * header once it is open.
 */
#include "programs/tarkon/shell/output/LogFile.h"

#include <cctype>
#include <filesystem>
#include <optional>

#include "base/Blanks.h"
#include "base/FileDoor.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace tarkon {

std::string TarkonLogHeader(ShellContext& context, std::string_view version)
{
    std::string block = "\t\tBrenvok\r\n\t\tTarkon\xAE System V";
    block += version;
    if (context.g_pDeviceList) {
        const char* dbVersion = context.g_pDeviceList->GetVersion();
        // The version may be null, and a blank one adds no database line at all.
        const std::string_view trimmed = dbVersion ? bkit::TrimSpace(dbVersion) : std::string_view();
        if (!trimmed.empty()) {
            block += "\r\n\t\tDevice Database V";
            block += trimmed;
        }
    }
    block += "\r\n";
    return block + LogHeaderSystemLines(context);
}

std::string LogHeaderSystemLines(ShellContext& context)
{
    // A reader set in the context takes the place of the real system sources.
    return platform::LogHeaderSystemLines(context.readSystemSources ? context.readSystemSources()
                                                                     : ReadSystemSources());
}

CLogFile::Hooks TarkonLogHooks(ShellContext& context)
{
    // The lambdas hold a reference to the context, so it must outlive the log that uses these
    // hooks.
    CLogFile::Hooks hooks;
    hooks.header = [&context](std::string_view version) { return TarkonLogHeader(context, version); };
    hooks.openFailed = [&context](const std::string& text) { DisplayMessageBox(context, text); };
    // Message mode's words go through the log that failed: the error stream
    // says it there.
    hooks.writeFailed = [&context](const std::string& text) {
        if (context.g_bCommandLineMode && context.g_bConsoleOutput)
            PrintOnConsole(context, context.errorOut, ForDisplay(context, text));
        else
            DisplayMessageBox(context, text);
    };
    hooks.filter = WithoutLogHint;
    // The program's own logs among the suite's are the ones it may write.
    hooks.program = LogProgram(context);
    return hooks;
}

std::string LogProgram(const ShellContext& context)
{
    // "Tarkon.log" gives "tarkon". The cast to unsigned char is needed because tolower is
    // undefined for negative char values.
    std::string program = std::filesystem::path(context.logFileLeaf).stem().string();
    for (char& c : program)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return program;
}

std::vector<std::string> SettingsFiles(const ShellContext& context)
{
    std::vector<std::string> files = {context.profilePath, context.registryPath, context.g_IniFile.GetPath()};
    // Without a working folder the name would turn into a path at the root, so it is left out.
    if (!context.g_strWorkingDir.empty())
        files.push_back(context.g_strWorkingDir + "/" + context.iniFileLeaf);
    return files;
}

std::string LogClashWords(const std::string& log, const bkit::LogKeptFiles& kept, const std::string& program)
{
    // The first clash found wins: the caller's kept files, then files in use, then chain files.
    // Empty words mean that no clash was found.
    if (std::string words = bkit::LogClash(log, kept); !words.empty())
        return words;
    // Whatever else the process has in use, and the suite's own files: every
    // program's settings, another program's logs, the database.
    if (const std::optional<bkit::FileInUse> use = bkit::FilesInUse::Find(log, bkit::WritePermit::Log(program)))
        return bkit::SameFileText("log", log, use->role, use->name);
    return ChainLogWords(log);
}

std::string ChainLogWords(const std::string& log)
{
    // A chain is the user's project whether or not this run reads it.
    std::string lower = log;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool chainName = lower.ends_with(".xcf") || lower.ends_with(".dld");
    std::error_code ec;
    // The ending is compared in lower case, so Board.XCF counts too, but only a file that already
    // exists is refused; a new log may carry such a name.
    if (chainName && std::filesystem::is_regular_file(log, ec))
        return "log file " + log + " is a chain file";
    return {};
}

std::string WithoutLogHint(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Copies what lies between the hints in a single pass. Text that joins up across a removed
    // hint is not searched again.
    for (;;) {
        const std::size_t at = text.find(kLogHint);
        if (at == std::string_view::npos) {
            out += text;
            return out;
        }
        out += text.substr(0, at);
        text.remove_prefix(at + kLogHint.size());
    }
}

void StartLogFile(ShellContext& context)
{
    if (!context.g_bWriteLogFile || context.g_strLogFileName.empty())
        return;
    CLogFile& log = context.log;
    // A log that is already open keeps its file, and only the steps below apply to it.
    if (!log.IsOpen()) {
        log.SetFileName(context.g_strLogFileName);
        log.Open();
    }
    if (context.g_bClearLogAtStart) {
        const bool chainJob = context.g_bCmdChainFileInput || context.g_bCmdLegacyChainInput;
        std::string history;
        // A chain job passes an empty history name to SaveHistoryAndClear, while other runs name a
        // file in the working folder.
        if (!chainJob) {
            history = context.g_strWorkingDir + "/Tarkon_History.log";
            context.g_strHistoryLogFileName = history;
        }
        bool saved = false;
        log.SaveHistoryAndClear(history, saved);
        std::error_code ec;
        // The context keeps the history name only if something was saved now or an earlier history
        // file exists, so it does not point at a file that is not there.
        if (!chainJob && !saved && !std::filesystem::exists(history, ec))
            context.g_strHistoryLogFileName.clear();
    }
    std::string version = kProgramVersion;
    if (context.g_bCommandLineMode)
        version += " - Command Line";
    // Written after the clearing, which would otherwise take the new header away with the old
    // content.
    log.WriteHeader(version);
}

void SwitchLogFile(ShellContext& context, const std::string& name)
{
    CLogFile& log = context.log;
    // Nothing to do when the name is unchanged and the log's state fits it: open for a name,
    // closed for an empty one. The same name with a closed log still goes on and opens it.
    if (name == context.g_strLogFileName && log.IsOpen() == !name.empty())
        return;
    // The old file is closed before the name changes; with an empty name the log then stays
    // closed.
    log.Close();
    context.g_strLogFileName = name;
    log.SetFileName(name);
    // A log taken up anew says first who writes it; an older file keeps
    // what it held, the header and the next runs follow it.
    if (!name.empty()) {
        log.Open();
        log.WriteHeader(kProgramVersion);
    }
}

} // namespace tarkon
