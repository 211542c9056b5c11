/*
 * Starts the built program as a separate process and judges it from outside, by its exit code, its
 * two output streams and the files it leaves. RunProgram serves the runs whose output is captured,
 * while OnATerminal gives the program a pseudo-terminal, so that prompting for a key can be
 * observed. Each test makes its own Scratch folder, which receives the outputs as well as the
 * program's settings and log, so runs in different tests share nothing.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include "platform/system/tests/ChildRuntime.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using prwtest::RunProgram;
using prwtest::Scratch;

// Without arguments the window opens; without a display the program says
// so and shows what the command line offers.
TEST(CommandLine, WithoutArgumentsOrDisplayPrintsUsageAndEndsWithWrongArgument)
{
    Scratch dir;
    const auto r = RunProgram({}, dir);
    EXPECT_EQ(r.code, -24);
    EXPECT_NE(r.out.find("Usage:\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("There is no display to show Promwright's window on; the command line runs without one."),
              std::string::npos)
        << r.err;
}

// The word after "-oft" would by itself be refused as an unknown type with -24, as the UnknownType
// case shows. Here "-HELP" comes last and in capitals, and the run still ends with 0 and an empty
// stderr.
TEST(CommandLine, HelpWinsOverEverythingElse)
{
    Scratch dir;
    const auto r = RunProgram({"-oft", "-nonsense", "-HELP"}, dir);
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("Brenvok\r\nPromwright V2.48 Encryption\r\n"), std::string::npos);
    // The help text is compared byte for byte, with its tabs, padding and CR LF line ends, so a
    // change of layout fails here as well.
    EXPECT_NE(r.out.find("-prom            Generate PROM file.\r\n"), std::string::npos);
    // The bitstream kinds' help, each kind in full and the merge help right after the last.
    for (const char* line : {"          -pcm\t\t   Generate PCM file.\r\n",
                             "          -int:            Generate Intel 32-bit hex file.\r\n",
                             "          -mot:            Generate Motorola 32-bit hex file.\r\n",
                             "               -id_noop:   Replace Verify ID fram with NOOP (optional. Default is off.\r\n",
                             "Valid for BrenvokRovip2, and BrenvokDunor devices only.\r\n"
                             "                           \r\n          -merge "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    EXPECT_EQ(r.err, "");
}

// One failing run. The message is searched as a substring of stderr, so a row may give just its
// beginning, as MissingInput does where a path follows.
struct ExitCase {
    const char* name;
    std::vector<std::string> args; // "@" stands for the scratch folder
    int code;
    const char* message;           // on stderr
};

class ExitCodes : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitCodes, EachFailureHasItsCodeAndMessageOnStderr)
{
    Scratch dir;
    std::vector<std::string> args;
    // The search is tied to position 0, so an "@" further inside an argument stays. "@/out.mcs"
    // becomes the scratch folder's path followed by "/out.mcs".
    for (const std::string& a : GetParam().args)
        args.push_back(a.rfind('@', 0) == 0 ? dir.Dir() + a.substr(1) : a);
    const auto r = RunProgram(args, dir);
    EXPECT_EQ(r.code, GetParam().code) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "no console was asked for";
    // Nothing is left in the output folder but what the test put there.
    for (const std::string& f : prwtest::FilesIn(dir.Dir()))
        EXPECT_TRUE(f == "config" || f == "run.out" || f == "run.err") << f;
}

// The rows also fix the order of the checks. WorkingDirectoryNotWritable has no input either, yet
// ends with -3 and not with the -24 of NoInputs, so the folder is tested first. BadKey names an
// input that does not exist and still gets -24, not the -6 of MissingInput, so the key is refused
// before the file is missed. /proc takes no new files even from root.
INSTANTIATE_TEST_SUITE_P(
    Values, ExitCodes,
    ::testing::Values(
        // No input at all is said as such, before any working directory is looked for.
        ExitCase{"NoInputNorOutput", {"-oft", "-prom"}, -24, "Error: Input data file was not specified.\n"},
        ExitCase{"InputWithoutValue", {"-oft", "-svf", "-op", "jpv", "-if"}, -24,
                 "Error: Input data file was not specified.\n"},
        ExitCase{"NoWorkingDirectory", {"-oft", "-prom", "-golden", "@/golden.bit"}, -3,
                 "Warning: Failed to determine the working directory path.\n"},
        ExitCase{"OftLast", {"-of", "@/out.mcs", "-oft"}, -24, "Error: Failed to locate the output file type value.\n"},
        ExitCase{"UnknownType", {"-of", "@/out.mcs", "-oft", "-xyz"}, -24,
                 "Error: -xyz is not a supported output file type.\n"},
        ExitCase{"MissingInput", {"-oft", "-PROM", "-if", "@/none.bit", "-prom_size", "4"}, -6,
                 "Error: File " /* the path follows */},
        ExitCase{"NoInputs", {"-oft", "-prom", "-of", "@/out.mcs"}, -24,
                 "Error: Input data file(s) were not specified.\n"},
        ExitCase{"BadKey", {"-oft", "-prom", "-if", "@/a.bit", "-encryption", "-key", "hex", "1x"}, -24,
                 "Error: **************** is not valid a hexadecimal encryption key.\n"},
        ExitCase{"WorkingDirectoryNotWritable", {"-oft", "-prom", "-of", "/proc/out.mcs"}, -3,
                 "Warning: Working directory /proc is not writable.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, ConsoleOptionShowsTheRunOnStdout)
{
    Scratch dir;
    // Apart from "-a" these are the arguments of the NoInputs case, whose stdout stays empty, so
    // what appears on stdout comes from the console option.
    const auto r = RunProgram({"-a", "-oft", "-prom", "-of", dir.File("out.mcs")}, dir);
    EXPECT_EQ(r.code, -24);
    EXPECT_NE(r.out.find("Generating PROM File.....\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Error: Input data file(s) were not specified.\n"), std::string::npos);
    EXPECT_NE(r.err.find("Error: Input data file(s) were not specified.\n"), std::string::npos)
        << "stderr is another file than the console here";
}

struct TerminalRun {
    std::string shown;
    bool waitedForTheKey = false; // still running once the prompt was shown
    // 1000 lies outside the range of a signed byte, so it cannot be mistaken for an exit code. It
    // remains when the fork fails or a signal ends the program.
    int code = 1000;
};

// The program on a terminal of its own; once it prompts, a while passes
// before "x" is typed, to see whether it waits.
TerminalRun OnATerminal(const std::vector<std::string>& args, const Scratch& dir)
{
    std::vector<std::string> argv{TARKON_BIN_DIR "/promwright"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The child gets just this environment. The empty display variables keep it on the command
    // line, and the XDG folders keep its settings and log inside the scratch folder.
    std::vector<std::string> env{"XDG_CONFIG_HOME=" + dir.File("config"), "XDG_STATE_HOME=" + dir.File("config/state"),
                                 "TMPDIR=" + dir.Dir(), "DISPLAY=", "WAYLAND_DISPLAY=", "PATH=/usr/bin:/bin"};
    platform::test::KeepRuntimeFolder(env);
    // These arrays point into the strings of argv and env, so both vectors must be complete by
    // now: adding a string later could move the others and leave dangling pointers. Building them
    // before the fork also leaves the child little to do before execve.
    std::vector<char*> argp, envp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    // execve finds the end of each array by its null pointer.
    argp.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    TerminalRun r;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    // An ignored SIGINT would survive execve, so the child restores the default first. If execve
    // returns it has failed, and _exit leaves without running the test process's exit handlers in
    // the copy.
    if (pid == 0) {
        ::signal(SIGINT, SIG_DFL);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0)
        return r;
    int status = 0;
    bool typed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        pollfd p{master, POLLIN, 0};
        // Pending output is read before anything else is looked at. The checks below run after 100
        // ms without output, so text written just before the exit is not lost.
        if (::poll(&p, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            // On Linux, reading the master end fails once the child has closed its side of the
            // terminal. That is the usual end of the output, and the exit status is collected
            // after the loop.
            if (n <= 0)
                break;
            r.shown.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // An exit status keeps 8 bits, so -24 arrives as 232. The cast to a signed byte turns
            // it back into -24.
            r.code = WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : 1000;
            ::close(master);
            return r;
        }
        // The prompt is looked for in the whole text so far, because one read may deliver it in
        // parts. The typed flag keeps a second key from being sent.
        if (!typed && r.shown.find("Press any key to continue") != std::string::npos) {
            ::usleep(300000);
            // With WNOHANG a result of 0 means the child is still running, here 300 ms after its
            // prompt and before a key was sent.
            r.waitedForTheKey = ::waitpid(pid, &status, WNOHANG) == 0;
            typed = ::write(master, "x", 1) == 1;
        }
        // A program that hangs is killed, so the blocking wait below returns. It did not exit by
        // itself, so its code stays 1000.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.code = static_cast<signed char>(WEXITSTATUS(status));
    ::close(master);
    return r;
}

TEST(CommandLine, WithDashOTheConsoleWaitsForAKeyAndWithDashANothingWaits)
{
    Scratch dir;
    const TerminalRun o = OnATerminal({"-o", "-oft", "-prom", "-of", dir.File("out.mcs")}, dir);
    EXPECT_EQ(o.code, -24) << o.shown;
    EXPECT_NE(o.shown.find("Input data file(s) were not specified."), std::string::npos) << o.shown;
    EXPECT_NE(o.shown.find("Press any key to continue"), std::string::npos) << o.shown;
    EXPECT_TRUE(o.waitedForTheKey);
    const TerminalRun a = OnATerminal({"-a", "-oft", "-prom", "-of", dir.File("out.mcs")}, dir);
    EXPECT_EQ(a.code, -24) << a.shown;
    EXPECT_NE(a.shown.find("Input data file(s) were not specified."), std::string::npos) << a.shown;
    EXPECT_EQ(a.shown.find("Press any key"), std::string::npos) << a.shown;
    // The console options are named in any case, as every option is.
    const TerminalRun upper = OnATerminal({"-O", "-oft", "-prom", "-of", dir.File("out.mcs")}, dir);
    EXPECT_NE(upper.shown.find("Input data file(s) were not specified."), std::string::npos) << upper.shown;
    EXPECT_TRUE(upper.waitedForTheKey) << upper.shown;
    // An option that was not recognised in capitals would be reported as unreferenced, so this
    // shows that "-O" was taken as the console option.
    EXPECT_EQ(upper.shown.find("Unreferenced command line argument"), std::string::npos) << upper.shown;
    const TerminalRun upperA = OnATerminal({"-A", "-oft", "-prom", "-of", dir.File("out.mcs")}, dir);
    EXPECT_NE(upperA.shown.find("Input data file(s) were not specified."), std::string::npos) << upperA.shown;
    EXPECT_EQ(upperA.shown.find("Press any key"), std::string::npos) << upperA.shown;
}

// The log stays in the user's state folder, and a failure that sends the
// user there says on stderr what the libraries wrote about it.
TEST(CommandLine, AFailureThatNamesTheLogSaysItsCauseAndTheLogStays)
{
    Scratch dir;
    const std::string bit = prwtest::MakeBitstream(dir, "big.bit", "PR1-S2", 91);
    // The third piece's name is taken by a folder.
    std::filesystem::create_directory(dir.File("s_2.mcs"));
    // The pieces are numbered from 0, which makes s_2.mcs the third one. A folder of that name
    // cannot be opened for writing, so the run fails in the middle of its output.
    const auto r = RunProgram({"-oft", "-split", "-if", bit, "-size", "32", "-of", dir.File("s.mcs")}, dir);
    EXPECT_EQ(r.code, -29) << r.err;
    const std::string log = dir.File("config/state/tarkon/promwright.log");
    const std::string cause = "Cannot write file " + dir.File("s_2.mcs");
    EXPECT_NE(r.err.find("Please see the log file for more information.\nThe log file " + log + " says:\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(cause), std::string::npos) << r.err;
    EXPECT_NE(prwtest::ReadText(log).find(cause), std::string::npos) << "the log is kept";
}

TEST(CommandLine, TheIniFileLandsInTheUsersConfigurationFolder)
{
    Scratch dir;
    // The result is ignored because this run fails for want of an input. The ini file is expected
    // all the same.
    RunProgram({"-oft", "-prom", "-of", dir.File("out.mcs")}, dir);
    const std::string ini = prwtest::ReadText(dir.File("config/tarkon/promwright.ini"));
    EXPECT_NE(ini.find("[Directory]\r\n"), std::string::npos) << ini;
    // The working directory is the folder of the "-of" file, written without a trailing slash.
    EXPECT_NE(ini.find("Working Directory = " + dir.Dir() + "\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Database Directory = " TARKON_BIN_DIR "/DataBase\r\n"), std::string::npos) << ini;
}

} // namespace
