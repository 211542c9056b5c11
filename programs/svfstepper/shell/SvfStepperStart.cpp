#include "programs/svfstepper/shell/SvfStepperStart.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "cable/CableLink.h"
#include "platform/system/OwnPath.h"
#include "platform/system/RegistryKey.h"
#include "platform/system/Settings.h"
#include "programs/svfstepper/files/TkeToSvf.h"
#include "programs/svfstepper/player/SvfStepperPlayer.h"
#include "programs/svfstepper/shell/SvfCableStarter.h"
#include "stepper/LogFileOptions.h"

namespace svfstepper {

namespace {

constexpr unsigned long kDefaultLockWait = 1000000;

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

std::string Extension(const std::string& path)
{
    return Lower(std::filesystem::path(path).extension().string());
}

CommandLine Invalid(CommandLine line, std::string error)
{
    line.valid = false;
    line.error = std::move(error);
    return line;
}

// The hidden run's host: messages are not shown, the log takes its lines.
class HiddenHost : public StepperHost {
public:
    explicit HiddenHost(CLogFile& log) : m_log(log) {}
    bool LogOpen() const override { return true; }
    void Log(const std::string& text) override { m_log.WriteText(text); }
    void LogStamped(const std::string& text) override { m_log.Write(text); }

private:
    CLogFile& m_log;
};

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = Trimmed(args[i]);
        const std::string word = Lower(arg);
        if (word == "/i" && i < 2)
            continue;
        if (word == "/h") {
            line.hidden = true;
            continue;
        }
        if (word == "/w") {
            line.hidden = false;
            continue;
        }
        if (word == "/m") {
            line.kestradMode = true;
            continue;
        }
        if (arg.empty())
            continue;
        const std::string ext = Extension(arg);
        if (i < 2 && line.file.empty() && (ext == ".svf" || ext == ".tke")) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(arg, ec))
                return Invalid(line, "Cannot find the file " + arg + ".");
            line.file = arg;
            line.svfFile = ext == ".svf";
            line.tkeFile = ext == ".tke";
            continue;
        }
        if (line.kestradMode) {
            line.kestradCommand = arg.substr(0, kKestradCommandSize);
            continue;
        }
        return Invalid(line, "Unexpected argument " + arg + ".");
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

SvfStepperContext::SvfStepperContext(const StartPlaces& p)
    : ProgramDirectory(platform::ProgramDirectory(p.exePath)), settings(p.profilePath, kIniName), places(p)
{
}

std::string SvfLogHeader(std::string_view version)
{
    return "\t\t\tBrenvok\r\n\t\t\t  Svf Stepper Version " + std::string(version) + "\r\n" +
           platform::LogHeaderSystemLines(platform::ReadSystemSources());
}

bool PrepareStart(SvfStepperContext& context, StartupUi& ui, const CommandLine& line)
{
    context.HiddenMode = line.hidden;
    context.CommandLineFile = line.file;
    context.KestradCommand = line.kestradCommand;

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
    // lock with the settings' wait limit; zero takes none.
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

void StartLog(SvfStepperContext& context, StartupUi& ui)
{
    CLogFile::Hooks hooks;
    hooks.header = SvfLogHeader;
    hooks.openFailed = [&ui](const std::string& text) { ui.MessageBox(text); };
    context.log = std::make_unique<CLogFile>(hooks, context.LogFileName);
    if (context.clearLog)
        context.log->Clear();
    context.log->WriteHeader(kProgramVersion);
}

std::string ConvertedSvfName(const std::string& tkePath)
{
    const std::size_t dot = tkePath.rfind('.');
    const std::size_t slash = tkePath.rfind('/');
    const bool inName = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (inName ? tkePath.substr(0, dot) : tkePath) + ".svf";
}

int RunHidden(SvfStepperContext& context, StartupUi& ui, const CommandLine& line)
{
    if (!PrepareStart(context, ui, line))
        return kExitDone;
    if (context.lockLimitSet)
        fnSetMaxMutexDelay(static_cast<unsigned>(context.lockLimit));
    StartLog(context, ui);
    if (!line.svfFile && !line.tkeFile)
        return kExitDone;
    int result = 0;
    if (line.svfFile) {
        HiddenHost host(*context.log);
        SvfCableStarter starter(context.settings, context.ProgramDirectory, context.LogFileName, host);
        StepperPlayer player(host, starter);
        player.SetKestradCommand(context.KestradCommand);
        result = player.ProcessSVFFile(line.file, 0, 0, 0, 0, 0, 0, 0, 1, 1);
    } else {
        result = ConvertTkeToSvf(line.file.c_str(), ConvertedSvfName(line.file).c_str());
    }
    if (result == 0)
        return kExitDone;
    context.log->Write(kProcessingError);
    return kExitFailed;
}

std::string HelpPagePath(const std::string& programDirectory)
{
    return programDirectory + "/webhelp/html/Svf Stepper/index.htm";
}

} // namespace svfstepper
