// The signals of a command-line run: a stop request, not the end of the
// process; an ignored SIGPIPE; the dispositions before come back; what a
// signal that ends the process removes first.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/StopSignals.h"

namespace {

sighandler_t Disposition(int signal)
{
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

TEST(StopSignals, AStopSignalAsksTheRunToStopAndTheDispositionsComeBack)
{
    // A test run in a shell's background starts with SIGINT and SIGQUIT
    // ignored, one under nohup with SIGHUP.
    const sighandler_t interrupt = std::signal(SIGINT, SIG_DFL);
    const sighandler_t quit = std::signal(SIGQUIT, SIG_DFL);
    const sighandler_t hangup = std::signal(SIGHUP, SIG_DFL);
    const sighandler_t term = Disposition(SIGTERM);
    const sighandler_t pipe = Disposition(SIGPIPE);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        std::atomic<bool> stop{false};
        {
            const platform::StopSignals signals(&stop);
            EXPECT_EQ(platform::StopSignalReceived(), 0);
            std::raise(SIGPIPE);
            EXPECT_FALSE(stop.load()) << "SIGPIPE is no stop request";
            std::raise(signal);
            EXPECT_TRUE(stop.load());
            EXPECT_EQ(platform::StopSignalReceived(), signal);
        }
    }
    EXPECT_EQ(Disposition(SIGTERM), term);
    EXPECT_EQ(Disposition(SIGPIPE), pipe);
    EXPECT_EQ(std::signal(SIGINT, interrupt), SIG_DFL);
    EXPECT_EQ(std::signal(SIGQUIT, quit), SIG_DFL);
    EXPECT_EQ(std::signal(SIGHUP, hangup), SIG_DFL);
}

// How a child process running body ends, which a signal may end: -signal
// then, else the code body returns. A SIGQUIT that ends it dumps no core.
int ChildEnd(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        rlimit core{};
        ::getrlimit(RLIMIT_CORE, &core);
        core.rlim_cur = 0;
        ::setrlimit(RLIMIT_CORE, &core);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// A run with its stop flag, started with the signal ignored (0: none) and
// the other stop signals as by default: 1 when the flag is set, 0 when not.
int ChildEnd(int ignored, int signal, int times)
{
    return ChildEnd([=] {
        for (int stop : platform::kStopSignalList)
            std::signal(stop, stop == ignored ? SIG_IGN : SIG_DFL);
        std::atomic<bool> stop{false};
        const platform::StopSignals signals(&stop);
        for (int i = 0; i < times; ++i)
            std::raise(signal);
        return stop.load() ? 1 : 0;
    });
}

TEST(StopSignals, ASecondSignalEndsTheProcessAndAnIgnoredInterruptStaysIgnored)
{
    EXPECT_EQ(ChildEnd(0, SIGTERM, 1), 1) << "one: a stop request";
    EXPECT_EQ(ChildEnd(0, SIGTERM, 2), -SIGTERM) << "two: the end";
    EXPECT_EQ(ChildEnd(0, SIGINT, 2), -SIGINT);
    EXPECT_EQ(ChildEnd(SIGINT, SIGINT, 2), 0) << "a background job's Ctrl-C is not its own";
    for (int signal : {SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        EXPECT_EQ(ChildEnd(0, signal, 1), 1) << "a stop request as SIGTERM is";
        EXPECT_EQ(ChildEnd(0, signal, 2), -signal);
        EXPECT_EQ(ChildEnd(signal, signal, 2), 0) << "nohup's or a background job's stays ignored";
    }
    EXPECT_EQ(ChildEnd(SIGTERM, SIGTERM, 1), 1) << "SIGTERM is always a stop";
}

namespace fs = std::filesystem;

// A folder as a run leaves it: files, a folder in it, and a link out of it.
struct HeldFolder {
    fs::path root;
    HeldFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "stopsignals.XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        fs::create_directories(Folder() / "deeper/still");
        std::ofstream(Folder() / "chain.stp") << "partial";
        std::ofstream(Folder() / "deeper/still/algorithm0") << "x";
        std::ofstream(Outside()) << "the user's";
        fs::create_symlink(Outside(), Folder() / "deeper/link");
        std::ofstream(Released()) << "kept";
    }
    ~HeldFolder() { fs::remove_all(root); }
    fs::path Folder() const { return root / "private"; }
    fs::path Outside() const { return root / "outside.txt"; }
    fs::path Released() const { return root / "released.tmp"; }
};

enum class Program { kNoHandler, kNoStoppingPoints, kStoppingPoints, kInterruptIgnored };

// How a child that holds the folder ends after the signals: -signal when
// they end it, else 1 when its stop flag is set and 0 when not.
int HoldAndSignal(const HeldFolder& held, Program program, int signal, int times)
{
    return ChildEnd([&] {
        for (int stop : platform::kStopSignalList)
            std::signal(stop, SIG_DFL);
        std::signal(SIGINT, program == Program::kInterruptIgnored ? SIG_IGN : SIG_DFL);
        std::atomic<bool> stop{false};
        std::optional<platform::StopSignals> signals;
        if (program == Program::kNoStoppingPoints)
            signals.emplace(nullptr);
        if (program == Program::kStoppingPoints)
            signals.emplace(&stop);
        const platform::RemovedOnStop folder(held.Folder().string());
        platform::RemovedOnStop released(held.Released().string());
        released.Release();
        for (int i = 0; i < times; ++i)
            std::raise(signal);
        return stop.load() ? 1 : 0;
    });
}

TEST(RemovedOnStop, ASignalThatEndsTheProcessRemovesWhatIsHeldFirst)
{
    struct Case {
        const char* name;
        Program program;
        int signal;
        int times;
        int end;
        bool removed;
    };
    const Case cases[] = {
        {"a program without a handler", Program::kNoHandler, SIGTERM, 1, -SIGTERM, true},
        {"a run without stopping points", Program::kNoStoppingPoints, SIGINT, 1, -SIGINT, true},
        {"a run at its stopping points", Program::kStoppingPoints, SIGTERM, 1, 1, false},
        {"a run that does not stop", Program::kStoppingPoints, SIGTERM, 2, -SIGTERM, true},
        {"a background job's Ctrl-C", Program::kInterruptIgnored, SIGINT, 1, 0, false},
        {"a hang-up of a program without a handler", Program::kNoHandler, SIGHUP, 1, -SIGHUP, true},
        {"Ctrl-\\ in a run without stopping points", Program::kNoStoppingPoints, SIGQUIT, 1, -SIGQUIT, true},
        {"a hang-up at a run's stopping points", Program::kStoppingPoints, SIGHUP, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeldFolder held;
        EXPECT_EQ(HoldAndSignal(held, c.program, c.signal, c.times), c.end);
        EXPECT_EQ(fs::exists(held.Folder()), !c.removed) << "a run that goes on removes its own files";
        EXPECT_TRUE(fs::exists(held.Released())) << "a released path stays";
        EXPECT_TRUE(fs::exists(held.Outside())) << "a link is removed, never followed";
    }
}

// However many paths a run holds, the signal removes every one.
TEST(RemovedOnStop, ManyPathsAreAllRemoved)
{
    const HeldFolder held;
    constexpr int kPaths = 700;
    for (int i = 0; i < kPaths; ++i)
        std::ofstream(held.root / ("t" + std::to_string(i))) << i;
    EXPECT_EQ(ChildEnd([&] {
                  std::signal(SIGTERM, SIG_DFL);
                  std::vector<platform::RemovedOnStop> paths;
                  for (int i = 0; i < kPaths; ++i)
                      paths.emplace_back((held.root / ("t" + std::to_string(i))).string());
                  std::raise(SIGTERM);
                  return 0;
              }),
              -SIGTERM);
    int left = 0;
    for (int i = 0; i < kPaths; ++i)
        left += fs::exists(held.root / ("t" + std::to_string(i)));
    EXPECT_EQ(left, 0);
}

// A stop that comes while the signals are held waits until the work is
// done, then ends the process as it would have.
TEST(StopsHeld, AStopWaitsForTheWorkThenEndsTheProcess)
{
    const HeldFolder held;
    const fs::path done = held.root / "done";
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        fs::remove(done);
        EXPECT_EQ(ChildEnd([&] {
                      std::signal(signal, SIG_DFL);
                      {
                          const platform::StopsHeld hold;
                          std::raise(signal);
                          std::ofstream(done) << "whole";
                      }
                      return 0;
                  }),
                  -signal);
        EXPECT_TRUE(fs::exists(done)) << signal;
    }
}

TEST(RemovedOnStop, AForkedProcessNeverRemovesWhatItsParentHolds)
{
    const HeldFolder held;
    const platform::RemovedOnStop folder(held.Folder().string());
    EXPECT_EQ(ChildEnd([] {
                  std::signal(SIGTERM, SIG_DFL);
                  const platform::StopSignals signals(nullptr);
                  std::raise(SIGTERM);
                  return 0;
              }),
              -SIGTERM);
    EXPECT_TRUE(fs::exists(held.Folder() / "chain.stp"));
}

} // namespace
