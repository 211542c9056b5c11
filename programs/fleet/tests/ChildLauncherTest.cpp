/*
 * Starts real processes through SystemChildLauncher and checks what Start and Wait report. One
 * test covers how a child can end or fail to start; the other checks that a wait on a running
 * child returns by its time limit. They need a POSIX system with /bin/sh and /bin/sleep.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "programs/fleet/ChildLauncher.h"

namespace {

// The system form of the children: exit codes as Tarkon's signed bytes, a
// signal by its name, a process that is no child of ours as lost.
TEST(SystemChildLauncher, JudgesHowAChildEnded)
{
    struct Case {
        const char* script;
        fleet::ChildStatus::State state;
        int code;
        const char* signal;
    };
    // An exit code is one byte read as signed: 245 - 256 = -11. In the last script the shell sends
    // the signal to itself.
    const Case cases[] = {
        {"exit 0", fleet::ChildStatus::Exited, 0, ""},
        {"exit 3", fleet::ChildStatus::Exited, 3, ""},
        {"exit 245", fleet::ChildStatus::Exited, -11, ""},
        {"kill -SEGV $$", fleet::ChildStatus::Signalled, 0, "SIGSEGV"},
    };
    fleet::SystemChildLauncher launcher;
    for (const Case& c : cases) {
        std::string error;
        const int id = launcher.Start("/bin/sh", {"-c", c.script}, "/", error);
        ASSERT_GT(id, 0) << error;
        fleet::ChildStatus status;
        // Gives up after 200 waits of at most 50 ms, ten seconds in all, so a hanging child fails
        // the test instead of blocking it.
        for (int i = 0; i < 200 && status.state == fleet::ChildStatus::Running; ++i)
            status = launcher.Wait(id, std::chrono::milliseconds(50));
        EXPECT_EQ(status.state, c.state) << c.script;
        EXPECT_EQ(status.code, c.code) << c.script;
        EXPECT_EQ(status.signalName, c.signal) << c.script;
    }
    EXPECT_EQ(launcher.Wait(1, std::chrono::milliseconds(1)).state, fleet::ChildStatus::Lost);
    std::string error;
    EXPECT_EQ(launcher.Start("/no/such/tarkon", {}, "/", error), 0);
    EXPECT_FALSE(error.empty());
}

TEST(SystemChildLauncher, AWaitOnARunningChildLastsAtMostItsTime)
{
    fleet::SystemChildLauncher launcher;
    std::string error;
    const int id = launcher.Start("/bin/sleep", {"2"}, "/", error);
    ASSERT_GT(id, 0) << error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(launcher.Wait(id, std::chrono::milliseconds(100)).state, fleet::ChildStatus::Running);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    // Stays below the child's two seconds, so a wait that lasted until its end would fail here.
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
    fleet::ChildStatus status;
    while (status.state == fleet::ChildStatus::Running)
        status = launcher.Wait(id, std::chrono::milliseconds(500));
    EXPECT_EQ(status.state, fleet::ChildStatus::Exited);
}

} // namespace
