#include "programs/svfstepper/shell/SvfStepperStart.h"

#include <filesystem>
#include <system_error>

#include "cable/CableLink.h"
#include "programs/svfstepper/files/TkeToSvf.h"
#include "programs/svfstepper/player/SvfStepperPlayer.h"
#include "programs/svfstepper/shell/SvfCableStarter.h"

namespace svfstepper {

namespace {

using stepper::LowerCase;
using stepper::TrimmedArgument;

std::string Extension(const std::string& path)
{
    return LowerCase(std::filesystem::path(path).extension().string());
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
        const std::string arg = TrimmedArgument(args[i]);
        const std::string word = LowerCase(arg);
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

bool PrepareStart(SvfStepperContext& context, StartupUi& ui, const CommandLine& line)
{
    context.HiddenMode = line.hidden;
    context.CommandLineFile = line.file;
    context.KestradCommand = line.kestradCommand;
    return stepper::PrepareStart(context, ui);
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
    // Nobody can answer for a log that cannot be used: the run did not run.
    if (!PrepareStart(context, ui, line))
        return kExitFailed;
    if (context.lockLimitSet)
        fnSetMaxMutexDelay(static_cast<unsigned>(context.lockLimit));
    stepper::StartLog(context, ui);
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

} // namespace svfstepper
