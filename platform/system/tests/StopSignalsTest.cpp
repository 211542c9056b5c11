// The signals of a command-line run: a stop request, not the end of the
// process; an ignored SIGPIPE; the dispositions before come back.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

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
    // A test run in a shell's background starts with SIGINT ignored.
    const sighandler_t interrupt = std::signal(SIGINT, SIG_DFL);
    const sighandler_t term = Disposition(SIGTERM);
    const sighandler_t pipe = Disposition(SIGPIPE);
    for (int signal : {SIGTERM, SIGINT}) {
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
}

// In a child process, which the signal may end.
int ChildEnd(bool ignoreInterrupt, int signal, int times)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGINT, ignoreInterrupt ? SIG_IGN : SIG_DFL);
        std::atomic<bool> stop{false};
        const platform::StopSignals signals(&stop);
        for (int i = 0; i < times; ++i)
            std::raise(signal);
        _exit(stop.load() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(StopSignals, ASecondSignalEndsTheProcessAndAnIgnoredInterruptStaysIgnored)
{
    EXPECT_EQ(ChildEnd(false, SIGTERM, 1), 1) << "one: a stop request";
    EXPECT_EQ(ChildEnd(false, SIGTERM, 2), -SIGTERM) << "two: the end";
    EXPECT_EQ(ChildEnd(false, SIGINT, 2), -SIGINT);
    EXPECT_EQ(ChildEnd(true, SIGINT, 2), 0) << "a background job's Ctrl-C is not its own";
}

} // namespace
