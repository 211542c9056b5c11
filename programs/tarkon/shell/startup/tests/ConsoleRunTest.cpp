// The tarkon program on a user's console: what reaches the error stream
// without -o, the progress line on a terminal, an installed (read-only)
// copy, and the profile under many runs at once.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iterator>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/tests/Unprivileged.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;
using programtest::kSource;
using programtest::Started;

struct Ran {
    int code = 1000;
    std::string out;
    std::string err;
};

Ran RunApart(const shelltest::TempFolder& folder, const std::vector<std::string>& args, const std::string& tag)
{
    const Started s = programtest::StartTarkon(folder, args, tag, {}, true);
    Ran r;
    r.code = programtest::Wait(s).code;
    r.out = shelltest::ReadText(s.outPath);
    r.err = shelltest::ReadText(s.errPath);
    return r;
}

// Without -o every failure says why on the error stream and ends with a
// line naming its code; standard output stays as it was.
TEST(ConsoleRun, WithoutMessageModeEveryFailureSaysWhyOnTheErrorStream)
{
    shelltest::TempFolder folder("console");
    const std::string chain = "examples/chain.xcf";
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* why; // the failure's own text
        const char* last;
    };
    const Case cases[] = {
        {{"-if", "chain.txt"}, -19, "must use the extension *.xcf or *.dld.", "Error Command Line Syntax"},
        {{"-if", chain, "-bogus"}, -19, "-bogus is a misplaced or unrecognized command.", "Error Command Line Syntax"},
        {{}, -19, "tarkon -help", "Error Command Line Syntax"},
        {{"-if", folder.File("missing.xcf")}, -8, "failed to read the input data file", "Can't Find the File."},
        {{"-if", kSource + "/programs/tarkon/shell/startup/tests/data/broken.xcf", "-ct", "sim"}, -9, "is invalid.",
         "The File Is Not Valid."},
        {{"-if", chain, "-oft", "-svf", "-of", folder.File("no/dir/o.svf")}, -10, "cannot write to output file",
         "Output File Error."},
        {{"-if", chain, "-oft", "-tke8", "-of", folder.File("o.tke")}, -18, "",
         "TKE8 must be generated in turbo mode. Please update the input file to turbo mode."},
        {{"-if", kSource + "/programs/tarkon/shell/startup/tests/data/zev.xcf", "-oft", "-svf", "-of",
          folder.File("z.svf")},
         -2, "", "This is a ZEV Chain. Cannot comtinue."},
        {{"-if", kSource + "/programs/tarkon/shell/startup/tests/data/legacy.dld", "-oft", "-stp", "-of",
          folder.File("l.stp")},
         -14, "", "CPU and STAPL files are generated from chain files (.xcf) only. Cannot continue."},
        {{"-if", kSource + "/programs/tarkon/shell/startup/tests/data/stapl_boundary.xcf", "-oft", "-stp", "-of",
          folder.File("o.stp")},
         -21, "is not supported in this version.", "Device1: sb24 is not supported in this version."},
        {{"-if", chain, "-oft", "-cpu", "-of", folder.File("o.cpu")}, -12,
         "\nThe xcf file contains the chain of devices or the device does not support qelCONFIG embedded mode.",
         "The chain holds an operation that cannot be served."},
        // The converter's own reason follows the closing line.
        {{"-if", "examples/tavrin_ebr.xcf", "-oft", "-tke12", "-of", folder.File("e.tke")}, -18,
         "\nsvf2tke12: Failed at SVF line 14", "Error Building TKE file"},
        // A cable's failure says what this computer lacks (here: the port, the cables).
        {{"-if", chain, "-ct", "brenvok", "-pa", "0x0378"}, -4, "Parallel Port Driver.\r\n\r\nThe parallel port /dev/parport0 ",
         "Failed to Load BVK WinNT/2000/XP Parallel Port Driver."},
        {{"-if", chain, "-ct", "usb"}, -5, "USB Driver.\r\n\r\nNo EZ-USB cable is attached to this computer.\r\n",
         "Failed to Load BVK Windows USB Driver."},
        {{"-if", chain, "-ct", "usb2"}, -5, "USB port.\r\n\r\nNo FTDI cable is attached to this computer.\r\n",
         "Failed to Open FTDI USB port."},
    };
    int n = 0;
    for (const Case& c : cases) {
        const Ran r = RunApart(folder, c.args, "case" + std::to_string(++n));
        std::string label;
        for (const std::string& a : c.args)
            label += a + " ";
        EXPECT_EQ(r.code, c.code) << label << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << label << r.err;
        const std::string last = "tarkon: " + std::string(c.last) + " (exit code " + std::to_string(c.code);
        const std::size_t at = r.err.rfind(last);
        ASSERT_NE(at, std::string::npos) << label << r.err;
        EXPECT_TRUE(at == 0 || r.err[at - 1] == '\n') << label << "the last line stands alone\n" << r.err;
        EXPECT_EQ(r.err.back(), '\n') << label;
        EXPECT_EQ(r.out.find(last), std::string::npos) << label;
    }

    // Success has no closing line (the box of a built file still shows, on
    // a line of its own); -o keeps its output on standard output alone.
    const Ran ok = RunApart(folder, {"-if", chain, "-oft", "-svf", "-of", folder.File("ok.svf")}, "ok");
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_EQ(ok.err, "Build Sequential Chain SVF File: Successful.\n");
    const Ran o = RunApart(folder, {"-if", folder.File("missing.xcf"), "-o"}, "o");
    EXPECT_EQ(o.code, -8);
    EXPECT_EQ(o.err, "");
    EXPECT_NE(o.out.find("failed to read the input data file"), std::string::npos) << o.out;

    // A chain file without its project options runs the selected device,
    // and the command line selects none: the reason is said in both modes.
    std::string noOptions = shelltest::ReadText(kSource + "/" + chain);
    const std::size_t from = noOptions.find("<ProjectOptions>");
    const std::size_t to = noOptions.find("</ProjectOptions>");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    noOptions.erase(from, to + std::string("</ProjectOptions>").size() - from);
    shelltest::WriteText(folder.File("nooptions.xcf"), noOptions);
    for (const bool messageMode : {false, true}) {
        std::vector<std::string> args = {"-if", folder.File("nooptions.xcf"), "-ct", "sim"};
        if (messageMode)
            args.push_back("-o");
        const Ran r = RunApart(folder, args, messageMode ? "nooptions-o" : "nooptions");
        EXPECT_EQ(r.code, -12) << r.out << r.err;
        EXPECT_NE((messageMode ? r.out : r.err).find("Select a single device to run the operation!"), std::string::npos)
            << messageMode << "\n" << r.out << r.err;
    }
}

// On a terminal the run shows its progress, and erases it before every
// message and before the result line.
TEST(ConsoleRun, OnATerminalTheProgressLineShowsAndIsErasedBeforeTheResult)
{
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        GTEST_SKIP() << "no pseudo-terminal available";
    shelltest::TempFolder folder("console");
    std::vector<std::string> argv = {programtest::kTarkon, "-infile", "examples/chain.xcf", "-cabletype", "SIM", "-o"};
    programtest::GiveOwnWorkingFolder(folder);
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + folder.File("config"), "PATH=/usr/bin:/bin",
                                    "TMPDIR=" + folder.Path(), "TARKON_SIM_DUMP=" + folder.File("state.json")};
    platform::test::KeepRuntimeFolder(env);
    std::vector<char*> argp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, slave, 1);
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    posix_spawn_file_actions_addclose(&actions, master);
    posix_spawn_file_actions_addchdir_np(&actions, kSource.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(slave);
    ASSERT_EQ(spawned, 0);

    // Everything the terminal shows, until the program has ended and its
    // side of the terminal is closed.
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + programtest::kDeadline;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break; // EIO: the program's side is closed
            shown.append(buffer, static_cast<std::size_t>(n));
        } else if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(static_cast<std::int8_t>(WEXITSTATUS(status)), 0) << shown;

    const std::string erase = "\r\x1b[K";
    const std::size_t progress = shown.find(erase + "Device3 sf256: Erase,Program,Verify  0:00:");
    const std::size_t result = shown.find("\t\tOperation: Successful.");
    ASSERT_NE(progress, std::string::npos) << shown;
    ASSERT_NE(result, std::string::npos) << shown;
    EXPECT_LT(progress, result);
    // The line last drawn before the result was erased before the next text.
    const std::size_t lastDraw = shown.rfind("  0:00:", result);
    const std::size_t erased = shown.find(erase, lastDraw);
    ASSERT_NE(erased, std::string::npos) << shown;
    EXPECT_EQ(shown.find_first_not_of("0123456789", lastDraw + 7), erased) << "erased right after it was drawn";
    EXPECT_LT(erased, result);
    EXPECT_EQ(shown.find("0:00:", result), std::string::npos) << "nothing drawn after the result";
}

// Twenty-one runs started together each count their launch.
TEST(ConsoleRun, RunsAtOnceEachCountTheirLaunch)
{
    shelltest::TempFolder folder("console");
    ASSERT_EQ(RunApart(folder, {"-help"}, "first").code, 0);
    std::vector<Started> runs;
    for (int i = 0; i < 20; ++i)
        runs.push_back(programtest::StartTarkon(folder, {"-help"}, "run" + std::to_string(i)));
    for (const Started& s : runs)
        EXPECT_EQ(programtest::Wait(s).code, 0);
    const std::string profile = shelltest::ReadText(folder.File("config/tarkon/Tarkon.ini"));
    EXPECT_NE(profile.find("Launch Counter=21\r\n"), std::string::npos) << profile;
}

// An installed copy: a program folder that the user cannot write. The make
// run job works, with its log, settings and history in the user's state
// folder; a working folder named in the profile that cannot be written
// still says so.
TEST(ConsoleRun, AnInstalledCopyRunsTheExampleWithItsFilesInTheStateFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the copy as another user";
    if (!programtest::CheckUserReadsTheBuild())
        GTEST_SKIP() << "the build tree or the sources cannot be read by another user here";
    // The user's own folders (profile, state, temporary files) lie in it,
    // where that user can reach it.
    shelltest::TempFolder folder("console", testsupport::CheckUserTempBase());
    ::chmod(folder.Path().c_str(), 0777);
    const std::string bin = folder.File("bin");
    fs::create_directories(bin);
    for (const fs::directory_entry& e : fs::directory_iterator(std::string(TARKON_BIN_DIR))) {
        const std::string name = e.path().filename().string();
        const std::string ext = e.path().extension().string();
        if (name == "tarkon" || name == "DataBase" || ext == ".dtd" || ext == ".dat" ||
            (ext == ".txt" && name != "Tarkon.log"))
            fs::copy(e.path(), bin + "/" + name, fs::copy_options::recursive);
    }
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(bin))
        ::chmod(e.path().c_str(), e.is_directory() || e.path().filename() == "tarkon" ? 0555 : 0444);
    ::chmod(bin.c_str(), 0555);
    const std::string home = folder.File("home");
    fs::create_directories(home);
    ASSERT_TRUE(testsupport::GiveToCheckUser(home));

    const auto run = [&](const std::vector<std::string>& args, const std::string& tag) {
        std::vector<std::string> argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                         bin + "/tarkon"};
        argv.insert(argv.end(), args.begin(), args.end());
        // The first of two equal names in the environment is the one read.
        const Started s = programtest::Start(folder, argv, tag,
                                             {"XDG_CONFIG_HOME=" + home + "/config", "HOME=" + home,
                                              "XDG_STATE_HOME=" + home + "/state",
                                              "TARKON_SIM_DUMP=" + home + "/state.json"},
                                             true);
        Ran r;
        r.code = programtest::Wait(s).code;
        r.out = shelltest::ReadText(s.outPath);
        r.err = shelltest::ReadText(s.errPath);
        return r;
    };
    const Ran r = run({"-infile", "examples/chain.xcf", "-cabletype", "SIM", "-o"}, "installed");
    if ((r.code == 1000 && r.out.empty()) || r.err.rfind("setpriv:", 0) == 0)
        GTEST_SKIP() << "setpriv could not run the copy here: " << r.err;
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("\x1b["), std::string::npos) << "no progress line off a terminal";
    const std::string state = home + "/state/tarkon";
    struct stat st {};
    ASSERT_EQ(::stat(state.c_str(), &st), 0) << r.out << r.err;
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string log = shelltest::ReadText(state + "/Tarkon.log");
    EXPECT_NE(log.find("Command Line"), std::string::npos) << log;
    EXPECT_NE(log.find("Operation: Successful."), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(bin + "/Tarkon.log"));
    EXPECT_TRUE(fs::exists(home + "/state.json")) << "the simulated board was programmed";
    EXPECT_TRUE(fs::exists(home + "/config/tarkon/Tarkon.ini"));

    // A working folder that really cannot be written is named as such.
    shelltest::WriteText(home + "/config/tarkon/Tarkon.ini", "[Directory]\r\nWorking Directory=" + bin + "\r\n");
    ASSERT_TRUE(testsupport::GiveToCheckUser(home + "/config/tarkon/Tarkon.ini"));
    const Ran refused = run({"-infile", "examples/chain.xcf", "-cabletype", "SIM"}, "refused");
    EXPECT_EQ(refused.code, -9);
    EXPECT_NE(refused.err.find("Cannot Write to the selected Working directory"), std::string::npos) << refused.err;
}

} // namespace

namespace {

// A run on a terminal of its own, as from a user's shell: the terminal is
// the program's controlling terminal and all three streams. Once `prompt`
// shows, `typed` is typed. The test keeps the terminal open to read its
// modes after the program has ended.
struct TerminalRan {
    programtest::Ended ended;
    std::string shown;
    termios before{};
    termios after{};
};

// At the prompt, typed is typed; or, with a signal, the signal is sent (a
// hang-up: the terminal as good as closed).
TerminalRan RunOnTerminal(const shelltest::TempFolder& folder, std::vector<std::string> args, const std::string& prompt,
                          const std::string& typed, int signal = 0)
{
    TerminalRan r;
    std::vector<std::string> argv = {programtest::kTarkon};
    argv.insert(argv.end(), args.begin(), args.end());
    programtest::GiveOwnWorkingFolder(folder);
    fs::create_directories(folder.File("run"));
    fs::permissions(folder.File("run"), fs::perms::owner_all);
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + folder.File("config"), "XDG_RUNTIME_DIR=" + folder.File("run"),
                                    "XDG_STATE_HOME=" + folder.File("state"), "PATH=/usr/bin:/bin",
                                    "TMPDIR=" + folder.Path()};
    std::vector<char*> argp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        // A test run in a shell's background would hand on an ignored SIGINT
        // (and SIGQUIT).
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGQUIT, SIG_DFL);
        if (::chdir(kSource.c_str()) == 0)
            ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0)
        return r;
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ::tcgetattr(terminal, &r.before);

    bool typedIn = false;
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + programtest::kDeadline;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                r.shown.append(buffer, static_cast<std::size_t>(n));
            if (!typedIn && r.shown.find(prompt) != std::string::npos) {
                typedIn = true;
                if (signal != 0)
                    ::kill(pid, signal);
                else
                    ::write(master, typed.data(), typed.size());
            }
            continue;
        }
        if (ended)
            break; // all it wrote has been read
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
        } else if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
    }
    ::tcgetattr(terminal, &r.after);
    ::close(terminal);
    ::close(master);
    r.ended.ended = ended && WIFEXITED(status);
    if (WIFEXITED(status))
        r.ended.code = static_cast<std::int8_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        r.ended.signal = WTERMSIG(status);
    return r;
}

bool SameModes(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// A chain that names its device in another case than the database (as
// Select Device keeps a typed name) passes its ID check on the command line.
TEST(ConsoleRun, ADeviceNamedInAnotherCaseThanTheDatabasePassesItsIdCheck)
{
    shelltest::TempFolder folder("console_case");
    std::string chain = shelltest::ReadText(kSource + "/examples/chain.xcf");
    const std::string name = "<Name>sf256</Name>";
    ASSERT_NE(chain.find(name), std::string::npos);
    chain.replace(chain.find(name), name.size(), "<Name>SF256</Name>");
    shelltest::WriteText(folder.File("chain.xcf"), chain);
    fs::copy_file(kSource + "/examples/u3.jed", folder.File("u3.jed"));
    const Ran r = RunApart(folder, {"-if", folder.File("chain.xcf"), "-ct", "sim"}, "case");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("Failed to verify the ID"), std::string::npos) << r.err;
}

} // namespace

// Ctrl-C or Ctrl-\ at the console's questions, or the terminal's hang-up,
// ends the run as a stop does ("Process aborted by user.", -11), once; the
// terminal keeps its echo and line mode, and an existing output stays as it
// was.
TEST(ConsoleRun, AStopAtAConsoleQuestionEndsTheRunAndGivesTheTerminalBack)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* prompt;
        const char* typed;
        int signal;
    };
    shelltest::TempFolder folder("ctrlc");
    const std::string old = folder.File("old.svf");
    const std::vector<std::string> overwrite = {"-infile", "examples/chain.xcf", "-oft", "-svf", "-of", old, "-o"};
    const char* const overwriteAsked = "Overwrite existing file(y/n)?";
    const Case cases[] = {
        {"overwrite, Ctrl-C", overwrite, overwriteAsked, "\x03", 0},
        {"press any key, Ctrl-C", {"-infile", "examples/chain.xcf", "-cabletype", "SIM", "-o"},
         "Press any key to continue", "\x03", 0},
        {"overwrite, Ctrl-\\", overwrite, overwriteAsked, "\x1c", 0},
        {"overwrite, hang-up", overwrite, overwriteAsked, "", SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shelltest::WriteText(old, "old\n");
        const TerminalRan r = RunOnTerminal(folder, c.args, c.prompt, c.typed, c.signal);
        ASSERT_TRUE(r.ended.ended) << "signal " << r.ended.signal << "\n" << r.shown;
        EXPECT_EQ(r.ended.code, -11) << r.shown;
        const std::size_t asked = r.shown.find(c.prompt);
        ASSERT_NE(asked, std::string::npos) << r.shown;
        EXPECT_NE(r.shown.find("Process aborted by user.", asked), std::string::npos) << r.shown;
        EXPECT_EQ(r.shown.find("Process Error.Cannot continue."), std::string::npos) << r.shown;
        EXPECT_TRUE(SameModes(r.before, r.after)) << "lflag before " << std::hex << r.before.c_lflag << ", after "
                                                  << r.after.c_lflag;
        EXPECT_TRUE(r.after.c_lflag & ECHO);
        EXPECT_EQ(shelltest::ReadText(old), "old\n");
    }
}
