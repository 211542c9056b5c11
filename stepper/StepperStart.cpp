/*
 * Finds where a stepper's files are, settles its log and settings store, and opens the log.
 * StartPlaces::ForProcess gives the paths from which a StepperContext is built; PrepareStart then
 * fills the context in, and StartLog uses the log name and Clear setting left there. StartLog
 * therefore has to follow a PrepareStart that returned true. Messages and questions go through a
 * StartupUi, so the steps themselves do not depend on there being a window.
 */
#include "stepper/StepperStart.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "base/SameFile.h"
#include "base/WholeFile.h"
#include "platform/system/OwnPath.h"
#include "platform/system/RegistryKey.h"
#include "platform/system/Settings.h"
#include "stepper/LogFileOptions.h"

namespace stepper {

namespace {

constexpr unsigned long kDefaultLockWait = 1000000;

bool Trimmed(unsigned char c)
{
    return c < 33 || c > 126;
}

} // namespace

StartPlaces StartPlaces::ForProcess(const char* argv0, const char* iniName)
{
    StartPlaces p;
    const std::string self = platform::OwnExecutablePath();
    // An unknown own path falls back to argv0, and a null argv0 to an empty path.
    p.exePath = !self.empty() ? self : std::string(argv0 ? argv0 : "");
    p.profilePath = platform::Settings::UserFile(iniName);
    p.registryPath = platform::Settings::UserFile("Registry.ini");
    const std::string state = platform::Settings::StateDirectory();
    if (!state.empty())
        p.stateDir = state + "/tarkon";
    return p;
}

// places is declared last in the context and so is built last; the directory and the settings
// therefore take their paths from the parameter p, not from the member.
StepperContext::StepperContext(const StepperProgram& prog, const StartPlaces& p)
    : program(prog), ProgramDirectory(platform::ProgramDirectory(p.exePath)), settings(p.profilePath, prog.iniName),
      places(p)
{
}

void ConsoleStartupUi::MessageBox(const std::string& text)
{
    std::fprintf(stderr, "%s: %s", m_command.c_str(), text.c_str());
}

bool ConsoleStartupUi::AskLogFileOptions(StepperContext&, std::string& logFile)
{
    if (const std::string problem = platform::LogFileProblem(logFile); !problem.empty())
        std::fprintf(stderr, "%s: log file %s%s.\n", m_command.c_str(), logFile.c_str(), problem.c_str());
    return false;
}

std::string CommandLineFileProblem(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a link to a regular file passes. A failure of another kind, such as a
    // directory that may not be searched, is also told as not found.
    if (::stat(path.c_str(), &st) != 0)
        return "Cannot find the file " + path + ".";
    if (!S_ISREG(st.st_mode))
        return path + " " + bkit::NotRegularFileWords(st.st_mode) + ".";
    return {};
}

std::string TrimmedArgument(const std::string& s)
{
    // b and e close in from both ends and the bytes between them are kept: "  a b " gives "a b". A
    // text of blanks only ends with b equal to e and comes back empty.
    std::size_t b = 0, e = s.size();
    while (b < e && Trimmed(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && Trimmed(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string LowerCase(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string LogHeader(const char* headerName, std::string_view version)
{
    return "\t\t\tBrenvok\r\n\t\t\t  " + std::string(headerName) + " Version " + std::string(version) + "\r\n" +
           platform::LogHeaderSystemLines(platform::ReadSystemSources());
}

bkit::LogKeptFiles LogKeptFilesOf(const StepperContext& context, std::vector<std::string> inUse)
{
    bkit::LogKeptFiles kept;
    kept.inputs = std::move(inUse);
    kept.settings = {context.places.registryPath};
    return kept;
}

CLogFile::Hooks LogHooks(const char* headerName, StartupUi& ui, const std::string& program)
{
    CLogFile::Hooks hooks;
    hooks.program = program;
    // The name is copied into the hook, while openFailed below holds ui by reference, so ui must
    // live as long as the hooks are in use.
    hooks.header = [name = std::string(headerName)](std::string_view version) {
        return LogHeader(name.c_str(), version);
    };
    hooks.openFailed = [&ui](const std::string& text) { ui.MessageBox(text); };
    return hooks;
}

bool PrepareStart(StepperContext& context, StartupUi& ui)
{
    // Only the profile tells the log at this point.
    platform::Settings profile;
    profile.Load(context.settings.ProfilePath());
    std::string log = profile.Get(kLogSection, "Name", "");
    if (log.empty())
        log = platform::DefaultLogPath(context.places.stateDir, context.ProgramDirectory, context.program.logName);
    // A log that is the file named at start or a settings file would replace
    // it once cleared; that or one that cannot be written takes the Log File
    // Options.
    for (;;) {
        if (const std::string clash =
                LogClashOf(context.settings, log, LogKeptFilesOf(context, {context.CommandLineFile}));
            !clash.empty())
            ui.MessageBox(clash + ".\r\n");
        else if (!platform::LogWritable(log))
            ui.InfoBox("Cannot Write The Log file to the selected directory. Select an other one .\r\n");
        else
            break;
        // log goes in by reference, so the choice made there passes through both checks again.
        if (!ui.AskLogFileOptions(context, log))
            return false;
    }
    context.LogFileName = log;

    // Storing the name also shows whether the profile can be written; if not, the fallback beside
    // the chosen log takes over and receives the name. This has to precede the Clear setting and
    // the lock wait, which are read from the store picked here.
    if (!context.settings.WriteProfile(kLogSection, "Name", log)) {
        context.settings.UseFallbackBeside(log);
        context.settings.SettingsFile().SetValue(kLogSection, "Name", log, true);
        context.settings.SettingsFile().WriteFile();
    }
    context.clearLog = ReadClearAtStart(context.settings);

    // The suite's cable-lock switch: when the key opens, non-zero takes the
    // lock with the settings' wait limit; zero takes none.
    CRegistryKey key;
    key.SetFile(context.places.registryPath);
    key.SetRoot(HKEY_LOCAL_MACHINE);
    if (!context.places.registryPath.empty() && key.SetKey("SOFTWARE\\Brenvok\\Tarkon\\Setting", false)) {
        context.lockLimitSet = true;
        if (key.GetDWORD("Mutex", 1) != 0) {
            const std::string delay = context.settings.Read("Mutex Setting", "Max Delay Time");
            // A missing delay gives 1000000; a stored "0" gives 0, the same as a switch that is
            // off.
            context.lockLimit = delay.empty() ? kDefaultLockWait : static_cast<unsigned long>(std::atoi(delay.c_str()));
        } else {
            context.lockLimit = 0;
        }
    }
    return true;
}

void StartLog(StepperContext& context, StartupUi& ui)
{
    context.log = std::make_unique<CLogFile>(LogHooks(context.program.headerName, ui, context.settings.Program()), context.LogFileName);
    // Clearing comes before the header, which would otherwise be erased with the old text.
    if (context.clearLog)
        context.log->Clear();
    context.log->WriteHeader(context.program.version);
}

std::string HelpPagePath(const StepperProgram& program, const std::string& programDirectory)
{
    return programDirectory + "/webhelp/html/" + program.helpFolder + "/index.htm";
}

} // namespace stepper
