/*
 * Takes the program from its argument list to a prepared context and, for a hidden run, on to an
 * exit code. ParseCommandLine fills a CommandLine, PrepareStart copies it into the context, and
 * RunHidden then plays an SVF file or converts a TKE file. A conversion first reserves an unused
 * output name by creating the file, and removes it again if nothing comes of it. Problems of the
 * conversion go to the log, which therefore has to be started before any work.
 */
#include "programs/svfstepper/shell/SvfStepperStart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/FileDoor.h"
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

// Takes a copy of the line, so what was parsed before the error, such as the hidden flag, is still
// there for the caller.
CommandLine Invalid(CommandLine line, std::string error)
{
    line.valid = false;
    line.error = std::move(error);
    return line;
}

// The hidden run's host: messages are not shown, the log takes its lines.
class HiddenHost : public StepperHost {
public:
    // Keeps a reference, so the log must outlive the host.
    explicit HiddenHost(CLogFile& log) : m_log(log) {}
    bool LogOpen() const override { return true; }
    void Log(const std::string& text) override { m_log.WriteText(text); }
    void LogStamped(const std::string& text) override { m_log.Write(text); }

private:
    CLogFile& m_log;
};

} // namespace

// Reads the arguments from left to right, and position matters. Example: "/i", "a.svf", "/m", "go"
// skips the first, takes a.svf as the file if CommandLineFileProblem has no objection, turns the
// mode on, and stores "go" as kestradCommand.
CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = TrimmedArgument(args[i]);
        const std::string word = LowerCase(arg);
        // Skipped only as one of the first two arguments; further on it is handled like any other
        // text.
        if (word == "/i" && i < 2)
            continue;
        if (word == "/h") {
            line.hidden = true;
            continue;
        }
        // Undoes an earlier /h: of the two switches, the last one given counts.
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
        // A file is taken only from the first two places and only once. A later or second one
        // falls through to the command or to the error below.
        if (i < 2 && line.file.empty() && (ext == ".svf" || ext == ".tke")) {
            if (std::string problem = stepper::CommandLineFileProblem(arg); !problem.empty())
                return Invalid(line, std::move(problem));
            line.file = arg;
            line.svfFile = ext == ".svf";
            line.tkeFile = ext == ".tke";
            continue;
        }
        // Needs /m earlier in the list. Each further text replaces the one before, cut to
        // kKestradCommandSize characters.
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
    // The context is filled before the common preparation, which is given only the context and the
    // ui.
    context.HiddenMode = line.hidden;
    context.CommandLineFile = line.file;
    context.KestradCommand = line.kestradCommand;
    return stepper::PrepareStart(context, ui);
}

std::string ConvertedSvfName(const std::string& tkePath, int number)
{
    const std::size_t dot = tkePath.rfind('.');
    const std::size_t slash = tkePath.rfind('/');
    // The dot must come after the last slash, or a dot in a folder name would be cut at.
    // "/x/chain.tke" with 2 gives "/x/chain-2.svf"; "/a.b/chain" with 0 gives "/a.b/chain.svf".
    const bool inName = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (inName ? tkePath.substr(0, dot) : tkePath) + (number > 0 ? "-" + std::to_string(number) : "") + ".svf";
}

std::string ReserveConvertedSvf(const std::string& tkePath, std::string& error, ino_t* inode)
{
    for (int number = 0; number < kMaxConvertedNames; ++number) {
        const std::string name = ConvertedSvfName(tkePath, number);
        std::string refused;
        // O_EXCL makes the test for an existing file and the creation one step, so two runs cannot
        // reserve the same name.
        const int fd = bkit::OpenDescriptorForWriting(name, O_WRONLY | O_CREAT | O_EXCL, 0666, {}, &refused);
        // Saved at once, as later calls may overwrite errno.
        const int err = errno;
        if (fd >= 0) {
            struct stat st {};
            // An inode of 0 tells the caller that the file could not be identified.
            if (inode)
                *inode = ::fstat(fd, &st) == 0 ? st.st_ino : 0;
            ::close(fd);
            return name;
        }
        // A name refused as in use ends the search with its reason; no further number is tried.
        if (err == EBUSY && !refused.empty()) {
            error = "Error:  " + refused + ".";
            return {};
        }
        // Only a name that is already taken leads on to the next number. Any other error, such as
        // a folder without write permission, ends the search.
        if (err != EEXIST) {
            error = "Cannot write " + name + ": " + std::strerror(err) + ".";
            return {};
        }
    }
    error = "Every name from " + ConvertedSvfName(tkePath) + " to " +
            ConvertedSvfName(tkePath, kMaxConvertedNames - 1) + " is taken.";
    return {};
}

namespace {

// A TKE file into SVF text under a name that no file has; 0 or more when it
// passed, else the reader's code. A file that exists is never replaced.
int ConvertHidden(CLogFile& log, const std::string& tke)
{
    std::string error;
    ino_t reserved = 0;
    const std::string svf = ReserveConvertedSvf(tke, error, &reserved);
    if (svf.empty()) {
        log.Write(error + "\r\n");
        return kTkeReadFileError;
    }
    tkedecode::Cut cut;
    const int result = ConvertTkeToSvf(tke.c_str(), svf.c_str(), tkedecode::Tke10Layout::kTwoByte, &cut);
    // Nothing written (a file cut short, one that cannot be read): the
    // empty file that held the name goes. A reader that failed leaves no
    // part of a text behind either: the name was reserved for this run.
    struct stat st {};
    // The inode shows that this is still the file reserved above and not one that has taken its
    // name. lstat looks at the name itself, without following a link.
    if (reserved != 0 && ::lstat(svf.c_str(), &st) == 0 && st.st_ino == reserved && st.st_size == 0)
        bkit::RemoveFile(svf, {});
    else if (result < 0 && ::lstat(svf.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        bkit::RemoveFile(svf, {});
    // A cut file gets its own log line and returns here, so it is not reported a second time
    // below.
    if (cut.found) {
        log.Write(tkedecode::CutText(tke, cut) + "\r\n");
        return result;
    }
    if (result < 0) {
        char reason[64];
        TkeResultText(result, reason, sizeof reason);
        log.Write("The TKE file " + tke + " was not converted: " + reason + ".\r\n");
        return result;
    }
    // Tells the user where the text went when the plain name was taken, for example chain-1.svf
    // instead of chain.svf.
    if (svf != ConvertedSvfName(tke))
        log.Write("The SVF text of " + tke + " is in " + svf + ": " + ConvertedSvfName(tke) + " exists already.\r\n");
    return result;
}

} // namespace

int RunHidden(SvfStepperContext& context, StartupUi& ui, const CommandLine& line)
{
    // Nobody can answer for a log that cannot be used: the run did not run.
    if (!PrepareStart(context, ui, line))
        return kExitFailed;
    if (context.lockLimitSet)
        fnSetMaxMutexDelay(static_cast<unsigned>(context.lockLimit));
    // Must come before the work below, which uses context.log without a test.
    stepper::StartLog(context, ui);
    if (!line.svfFile && !line.tkeFile)
        return kExitDone;
    int result = 0;
    if (line.svfFile) {
        HiddenHost host(*context.log);
        SvfCableStarter starter(context.settings, context.ProgramDirectory, context.LogFileName, host);
        // Declared after the host and the starter it is given, so it is destroyed before them.
        StepperPlayer player(host, starter);
        player.SetKestradCommand(context.KestradCommand);
        result = player.ProcessSVFFile(line.file, 0, 0, 0, 0, 0, 0, 0, 1, 1);
    } else {
        // The readers pass with 0, or with 1 at a 1.0 file's end record.
        result = ConvertHidden(*context.log, line.file);
        // The exit code below takes any value but 0 as a failure, so a pass with 1 is turned into
        // 0 first.
        if (result > 0)
            result = 0;
    }
    if (result == 0)
        return kExitDone;
    context.log->Write(kProcessingError);
    return kExitFailed;
}

} // namespace svfstepper
