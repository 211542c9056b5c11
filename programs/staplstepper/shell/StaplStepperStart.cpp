#include "programs/staplstepper/shell/StaplStepperStart.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/system/OwnPath.h"
#include "platform/system/RegistryKey.h"
#include "platform/system/Settings.h"
#include "stepper/LogFileOptions.h"

namespace staplstepper {

namespace {

constexpr unsigned long kDefaultLockWait = 1000000;

// Blanks and control characters off both ends.
std::string Trimmed(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (static_cast<unsigned char>(s[b]) < 33 || static_cast<unsigned char>(s[b]) > 126))
        ++b;
    while (e > b && (static_cast<unsigned char>(s[e - 1]) < 33 || static_cast<unsigned char>(s[e - 1]) > 126))
        --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = Trimmed(args[i]);
        const std::string word = Lower(arg);
        if (word == "/h") {
            line.hidden = true;
        } else if (word == "/w") {
            line.hidden = false;
        } else if (word == "/i" && i < 2) {
            continue;
        } else if (!arg.empty()) {
            if (i >= 2) {
                line.valid = false;
                line.error = "Unexpected argument " + arg + ".";
                return line;
            }
            std::error_code ec;
            if (!std::filesystem::exists(arg, ec)) {
                line.valid = false;
                line.error = "Cannot find the file " + arg + ".";
                return line;
            }
            line.file = arg;
        }
    }
    return line;
}

StartPlaces StartPlaces::ForProcess(const char* argv0)
{
    StartPlaces p;
    const std::string self = platform::OwnExecutablePath();
    p.exePath = !self.empty() ? self : std::string(argv0 ? argv0 : "");
    p.profilePath = platform::Settings::UserFile(kIniName);
    p.registryPath = platform::Settings::UserFile("Registry.ini");
    const std::string state = platform::Settings::StateDirectory();
    if (!state.empty())
        p.stateDir = state + "/tarkon";
    return p;
}

StaplStepperContext::StaplStepperContext(const StartPlaces& p)
    : ProgramDirectory(platform::ProgramDirectory(p.exePath)), settings(p.profilePath, kIniName), places(p)
{
}

std::string StaplLogHeader(std::string_view version)
{
    return "\t\t\tBrenvok\r\n\t\t\t  Stapl Stepper Version " + std::string(version) + "\r\n" +
           platform::LogHeaderSystemLines(platform::ReadSystemSources());
}

CLogFile::Hooks StaplLogHooks(StartupUi& ui)
{
    CLogFile::Hooks hooks;
    hooks.header = StaplLogHeader;
    hooks.openFailed = [&ui](const std::string& text) { ui.MessageBox(text); };
    return hooks;
}

bool PrepareStart(StaplStepperContext& context, StartupUi& ui, const CommandLine& line)
{
    context.HiddenMode = line.hidden;
    context.CommandLineFile = line.file;
    context.OpenFileAtStart = !line.file.empty();

    // Only the profile tells the log at this point.
    platform::Settings profile;
    profile.Load(context.settings.ProfilePath());
    std::string log = profile.Get(stepper::kLogSection, "Name", "");
    if (log.empty())
        log = platform::DefaultLogPath(context.places.stateDir, context.ProgramDirectory, kLogName);
    if (!platform::LogWritable(log)) {
        ui.InfoBox("Cannot Write The Log file to the selected directory. Select an other one .\r\n");
        if (!ui.AskLogFileOptions(context, log))
            return false;
    }
    context.LogFileName = log;

    if (!context.settings.WriteProfile(stepper::kLogSection, "Name", log)) {
        context.settings.UseFallbackBeside(log);
        context.settings.SettingsFile().SetValue(stepper::kLogSection, "Name", log, true);
        context.settings.SettingsFile().WriteFile();
    }
    context.clearLog = stepper::ReadClearAtStart(context.settings);

    // The suite's cable-lock switch: when the key opens, non-zero takes the
    // lock with the profile's wait limit; zero takes none.
    CRegistryKey key;
    key.SetFile(context.places.registryPath);
    key.SetRoot(HKEY_LOCAL_MACHINE);
    if (!context.places.registryPath.empty() && key.SetKey("SOFTWARE\\Brenvok\\Tarkon\\Setting", false)) {
        context.lockLimitSet = true;
        if (key.GetDWORD("Mutex", 1) != 0) {
            const std::string delay = context.settings.Read("Mutex Setting", "Max Delay Time");
            context.lockLimit =
                delay.empty() ? kDefaultLockWait : static_cast<unsigned long>(std::atoi(delay.c_str()));
        } else {
            context.lockLimit = 0;
        }
    }
    return true;
}

void StartLog(StaplStepperContext& context, StartupUi& ui)
{
    context.log = std::make_unique<CLogFile>(StaplLogHooks(ui), context.LogFileName);
    if (context.clearLog)
        context.log->Clear();
    context.log->WriteHeader(kProgramVersion);
}

int RunHidden(StaplStepperContext& context, StartupUi& ui, const CommandLine& line)
{
    if (!PrepareStart(context, ui, line))
        return kExitDone;
    StartLog(context, ui);
    return kExitDone;
}

std::string HelpPagePath(const std::string& programDirectory)
{
    return programDirectory + "/webhelp/html/Stapl Stepper/index.htm";
}

} // namespace staplstepper
