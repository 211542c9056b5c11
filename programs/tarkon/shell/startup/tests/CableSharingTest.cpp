// tarkon runs as a Linux user meets them: two runs on one simulated cable
// (the second waits, visibly, until the first is done; Ctrl-C ends the
// wait), SIGTERM in the middle of a run, and output piped into `head`.
// The simulated board holds the first run at its first erase while a file
// exists, so nothing here waits for a time: each step waits for a text or a
// file, within the programs' deadline.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "platform/system/CableLock.h"
#include "platform/system/tests/ScopedEnv.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/startup/CableWait.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;

// Each test drives the real program as a child process and judges it from outside: by exit code,
// captured output and the counters in the JSON board dump it leaves. The fixture's hold file is
// the control: it exists before the first run starts, HeldRun returns once a ".held" file beside
// it shows that the run has stopped, and Release deletes it. A held run therefore has to be
// released before programtest::Wait can collect it. The last test needs no child process; it sets
// a second lock against the engine within the test itself.
const std::string kChain = "examples/chain.xcf";
constexpr const char* kWaitShown = "is in use; Ctrl-C stops the wait.";
constexpr const char* kAborted = "Process aborted by user.";
constexpr const char* kSuccessful = "Operation: Successful.";

// Polls every 10 ms and looks at the condition before the clock, so a condition that already holds
// succeeds without sleeping. A timeout only returns false; the caller has to assert on it.
bool WaitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + programtest::kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Never throws on a bad dump: a missing file gives a null value, and unparsable text gives a
// discarded one because exceptions are switched off. Neither is an object, which is what Counter
// tests for.
nlohmann::json Board(const std::string& path)
{
    if (!fs::exists(path))
        return nlohmann::json();
    return nlohmann::json::parse(shelltest::ReadText(path), nullptr, false);
}

// Returns 9999 when the dump is unusable or the device is not in it. No test expects that count,
// so a run that left no dump also fails a check for 0 erases instead of passing it by accident. A
// board that is an object must have "devices".
uint64_t Counter(const nlohmann::json& board, const std::string& device, const char* name)
{
    if (!board.is_object())
        return 9999;
    for (const auto& d : board["devices"])
        if (d["name"] == device)
            return d["counters"][name].get<uint64_t>();
    return 9999;
}

// Runs of one test: a lock folder of their own (so that no other test's run
// shares their cable), a board dump per run, and the hold file of the
// simulated board.
class CableSharing : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_folder.File("run"));
        // The XDG rules want the runtime folder open to its owner alone, so the permissions are
        // replaced with 0700, whatever the umask gave.
        fs::permissions(m_folder.File("run"), fs::perms::owner_all);
        shelltest::WriteText(Hold(), "hold\n");
    }

    std::string Hold() const { return m_folder.File("hold"); }
    std::string State(const std::string& tag) const { return m_folder.File(tag + ".json"); }

    // Runs of one test get the same runtime folder, which makes them compete for one cable lock,
    // but a dump named after their tag. Two runs in a test therefore need different tags, or the
    // later dump would replace the earlier one.
    std::vector<std::string> Env(const std::string& tag, bool held) const
    {
        std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + m_folder.File("run"), "TARKON_SIM_DUMP=" + State(tag)};
        if (held)
            env.push_back("TARKON_SIM_HOLD=" + Hold());
        // While m_board is empty the variable is left out and the simulator uses its own board.
        if (!m_board.empty())
            env.push_back("TARKON_SIM_BOARD=" + m_board);
        return env;
    }

    programtest::Started Run(const std::string& tag, bool held, const std::string& chain = kChain)
    {
        return programtest::StartTarkon(m_folder, {"-if", chain, "-ct", "sim", "-o"}, tag, Env(tag, held));
    }

    // The first run, held at its first erase: it has the cable.
    programtest::Started HeldRun()
    {
        programtest::Started first = Run("first", true);
        // Returning earlier would let a second run reach the cable first, and the test would then
        // wait for a message that never comes. EXPECT is used because ASSERT cannot leave a
        // function that returns a value.
        EXPECT_TRUE(WaitFor([this] { return fs::exists(Hold() + ".held"); })) << Output(first);
        return first;
    }

    static std::string Output(const programtest::Started& s) { return shelltest::ReadText(s.outPath); }

    static bool Shows(const programtest::Started& s, const std::string& text)
    {
        return Output(s).find(text) != std::string::npos;
    }

    void Release() { fs::remove(Hold()); }

    shelltest::TempFolder m_folder{"cablesharing"};
    std::string m_board;
};

TEST_F(CableSharing, TheSecondRunWaitsVisiblyUntilTheFirstIsDone)
{
    const programtest::Started first = HeldRun();
    const programtest::Started second = Run("second", false);
    // The message must be seen before Release; otherwise the first run could finish before the
    // second had to wait at all.
    ASSERT_TRUE(WaitFor([&] { return Shows(second, kWaitShown); })) << Output(second);
    const std::string waiting = Output(second);
    EXPECT_NE(waiting.find("The other process currently running. Please wait...(or click Cancel to stop)\n"
                           "The cable \"CableLinkParallel\""),
              std::string::npos)
        << waiting;
    EXPECT_EQ(waiting.find("Check configuration setup: Start."), std::string::npos) << "it waits before the cable";

    Release();
    const programtest::Ended a = programtest::Wait(first);
    const programtest::Ended b = programtest::Wait(second);
    ASSERT_TRUE(a.ended && b.ended);
    EXPECT_EQ(a.code, 0) << Output(first);
    EXPECT_EQ(b.code, 0) << Output(second);
    EXPECT_TRUE(Shows(second, kSuccessful)) << Output(second);
    // The second run has its own dump, so its count is 1 and not 2, although both runs erased a
    // U3.
    EXPECT_EQ(Counter(Board(State("second")), "U3", "erases"), 1u);
    // The first and the last occurrence are at the same position only if the text appears once;
    // that it appears at all was shown above.
    EXPECT_EQ(Output(second).find(kWaitShown), Output(second).rfind(kWaitShown)) << "told once";
}

// Continue-on-error passes over failed checks, not the user's stop: that
// run ends at the stop as well, and never plays on the cable it waited for.
TEST_F(CableSharing, CtrlCEndsTheWaitAsTheUsersAbort)
{
    std::string goOn = shelltest::ReadText(programtest::kSource + "/" + kChain);
    // The edited chain lies in the temporary folder, where the relative name u3.jed would no
    // longer lead to the data file. The 19 is the length of the text being replaced, as 17 is for
    // the closing tag below.
    goOn.replace(goOn.find("<File>u3.jed</File>"), 19, "<File>" + programtest::kSource + "/examples/u3.jed</File>");
    goOn.replace(goOn.find("</ProjectOptions>"), 17, "<ContinueOnError value=\"TRUE\"/></ProjectOptions>");
    const std::string goOnChain = m_folder.File("go_on.xcf");
    shelltest::WriteText(goOnChain, goOn);
    const programtest::Started first = HeldRun();
    // The first run stays held through both rounds, so each chain meets a cable that is in use.
    for (const std::string& chain : {kChain, goOnChain}) {
        SCOPED_TRACE(chain);
        const std::string tag = chain == kChain ? "second" : "go_on";
        // A test run in a shell's background would hand on an ignored SIGINT.
        const sighandler_t interrupt = std::signal(SIGINT, SIG_DFL);
        const programtest::Started second = Run(tag, false, chain);
        // The child received the default action when it was started, so the test's own setting can
        // be put back straight away.
        std::signal(SIGINT, interrupt);
        // The signal may go out only once the wait is on screen, or it would hit the program
        // during its start and test something else.
        ASSERT_TRUE(WaitFor([&] { return Shows(second, kWaitShown); })) << Output(second);
        kill(second.pid, SIGINT);
        const programtest::Ended b = programtest::Wait(second);
        ASSERT_TRUE(b.ended);
        EXPECT_EQ(b.code, -11) << Output(second);
        EXPECT_TRUE(Shows(second, std::string("\r\n\t") + kAborted)) << Output(second);
        EXPECT_FALSE(Shows(second, "Check configuration setup:")) << Output(second);
        EXPECT_FALSE(Shows(second, "Device1")) << Output(second);
        EXPECT_EQ(Counter(Board(State(tag)), "U3", "erases"), 0u) << "the board was not touched";
    }

    Release();
    EXPECT_EQ(programtest::Wait(first).code, 0) << Output(first);
}

// Two devices to program: the run is stopped between them.
TEST_F(CableSharing, SigtermStopsTheRunAtItsNextStoppingPoint)
{
    nlohmann::json board = nlohmann::json::parse(sim::DefaultBoardText());
    // A copy of the third device, renamed so that Counter can tell the two apart.
    nlohmann::json u4 = board["devices"][2];
    u4["name"] = "U4";
    board["devices"].push_back(u4);
    m_board = m_folder.File("board.json");
    std::ofstream(m_board) << board.dump(2);

    std::string chain = shelltest::ReadText(std::string(TARKON_SOURCE_DIR) + "/" + kChain);
    const std::size_t from = chain.find("\t\t<Device>\n\t\t\t<Pos>3</Pos>");
    // The search for the closing tag starts at the third device, so it finds that device's own
    // end; the line break is included so that the copy can be inserted as whole lines.
    const std::size_t to = chain.find("</Device>", from) + std::string("</Device>\n").size();
    ASSERT_NE(from, std::string::npos);
    std::string fourth = chain.substr(from, to - from);
    fourth.replace(fourth.find("<Pos>3</Pos>"), 12, "<Pos>4</Pos>");
    fourth.replace(fourth.find("<Ref>U3</Ref>"), 13, "<Ref>U4</Ref>");
    chain.insert(to, fourth);
    // The copy lies elsewhere: its data file is named where the example keeps it.
    const std::string jed = std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed";
    // The search resumes at the same position and still ends: the new text has a slash before
    // u3.jed, not the ">" that is looked for.
    for (std::size_t at = chain.find(">u3.jed<"); at != std::string::npos; at = chain.find(">u3.jed<", at))
        chain.replace(at + 1, 6, jed);
    const std::string chainFile = m_folder.File("two.xcf");
    shelltest::WriteText(chainFile, chain);

    const programtest::Started run = Run("run", true, chainFile);
    ASSERT_TRUE(WaitFor([this] { return fs::exists(Hold() + ".held"); })) << Output(run);
    // The order matters: the signal is sent while U3 is held in its erase. Released first, the run
    // could go on to U4 or finish before the signal came.
    kill(run.pid, SIGTERM);
    Release();
    const programtest::Ended end = programtest::Wait(run);
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.code, -11) << Output(run);
    EXPECT_TRUE(Shows(run, kAborted)) << Output(run);
    EXPECT_FALSE(Shows(run, kSuccessful)) << Output(run);
    const nlohmann::json left = Board(State("run"));
    EXPECT_EQ(Counter(left, "U3", "erases"), 1u) << "the device under way was finished";
    EXPECT_EQ(Counter(left, "U4", "erases"), 0u) << "the next one was not begun";
    // A rfind limited to position 0 is a prefix test: it gives 0 only for names that begin with
    // "tarkon-".
    for (const auto& entry : fs::directory_iterator(m_folder.Path()))
        EXPECT_NE(entry.path().filename().string().rfind("tarkon-", 0), 0u) << "left behind: " << entry.path();
}

TEST_F(CableSharing, OutputPipedIntoHeadStillProgramsTheWholeChain)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::vector<std::string> env = Env("piped", false);
    // The child gets exactly this list and inherits nothing from the test's environment, so PATH
    // has to be given as well.
    env.insert(env.end(), {"XDG_CONFIG_HOME=" + m_folder.File("config"), "PATH=/usr/bin:/bin"});
    std::vector<std::string> argv = {programtest::kTarkon, "-if", kChain, "-ct", "sim", "-o"};
    programtest::GiveOwnWorkingFolder(m_folder);
    // The pointers refer into the strings of env and argv, so neither vector may change before the
    // spawn. Both arrays must end with a null pointer.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    programtest::Started s;
    // Standard output goes to the pipe here, so Output(s) shows the error stream.
    s.outPath = m_folder.File("piped.err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // File actions run in the order they are added: the write end has to become descriptor 1
    // before the original is closed.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, s.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The chain's relative path is resolved from this folder.
    posix_spawn_file_actions_addchdir_np(&actions, programtest::kSource.c_str());
    ASSERT_EQ(posix_spawn(&s.pid, argp[0], &actions, nullptr, argp.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end still open, the read loop would never see an end of file if the
    // child ended without printing a line.
    close(pipeFds[1]);

    // head -1: one line, then the reader goes.
    std::string line;
    char c = 0;
    // Reading single bytes stops exactly at the line break; end of file or an error ends the loop
    // too.
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        line += c;
    // This was the last read end, as the child closed its copy, so from here on whatever the
    // program writes to the pipe fails with SIGPIPE or EPIPE.
    close(pipeFds[0]);

    const programtest::Ended end = programtest::Wait(s);
    ASSERT_TRUE(end.ended) << "the run was not killed by the closed pipe";
    EXPECT_EQ(end.code, 0) << Output(s);
    const nlohmann::json left = Board(State("piped"));
    EXPECT_EQ(Counter(left, "U3", "erases"), 1u);
    EXPECT_EQ(Counter(left, "U3", "programs"), 8u) << "every row programmed";
}

// The windows' form of the wait: the message names the cable, and its
// Cancel ends the wait with -63 and is spent on it.
TEST(CableWaitPrompt, TheWindowsShowTheWaitAndTheirCancelEndsIt)
{
    shelltest::TempFolder folder("cablewait");
    // Set before any lock is taken, so that both sides look for the lock in the temporary folder
    // and not in the user's own.
    platform::test::ScopedEnv runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    cablelink::ScopedEngine engine;
    fnSetMaxMutexDelay(5);
    platform::CableLock other("EzUSB-1");
    ASSERT_EQ(other.TryLock(), platform::CableLock::kAcquired);

    tarkon::ShellContext context;
    tarkon::RecordingShellUi ui;
    ui.cancelCableWait = true;
    context.ui = &ui;
    // Has to exist before the engine asks for the lock and stay alive during the call, since it
    // carries the wait to the windows.
    const tarkon::CableWaitMessage message(context);
    EXPECT_EQ(engine.Get().TakeCableLock("EzUSB-1", cablelink::Engine::LockWait::AskAtOnce), kCableWaitCancelled);
    ASSERT_EQ(ui.Events().size(), 2u);
    EXPECT_EQ(ui.Events()[0].kind, "cablewait");
    EXPECT_EQ(ui.Events()[0].text,
              "EzUSB-1 The other process currently running. Please wait...(or click Cancel to stop)");
    EXPECT_EQ(ui.Events()[1].kind, "stopcablewait");
    EXPECT_FALSE(context.g_bUserAbort.load()) << "the next run does not start aborted";
    // A cancelled wait must not leave the engine believing that it has the cable.
    EXPECT_FALSE(engine.Get().HoldsCableLock("EzUSB-1"));
}

} // namespace
