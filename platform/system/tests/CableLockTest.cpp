/*
 * Checks that a named cable lock keeps out a second holder, within one process and between two,
 * and that it comes free on Unlock or when its holder dies. The fixture points XDG_RUNTIME_DIR at
 * a folder of the test's own, so the lock files stay apart from those of running programs. The
 * waiting tests install a virtual clock, so seconds of polling are counted instead of waited for.
 */
#include "platform/system/CableLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/system/Clock.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Each test gets a runtime directory of its own.
class CableLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process number and test name together keep tests that run side by side out of each
        // other's folder.
        m_dir = fs::temp_directory_path() /
                ("cablelock-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Mode 0700, which is what a runtime folder is expected to have.
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::replace);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // Kept apart from the value, so that TearDown can tell an unset variable from an empty
        // one.
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_hadOld)
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
    std::string m_old;
    bool m_hadOld = false;
};

TEST_F(CableLockTest, SecondHolderOfOneNameIsRefusedUntilRelease)
{
    platform::CableLock first("CableLinkParallel");
    platform::CableLock second("CableLinkParallel");
    platform::CableLock other("EzUSB-0");

    EXPECT_EQ(first.TryLock(), platform::CableLock::kAcquired);
    EXPECT_EQ(first.TryLock(), platform::CableLock::kAcquired); // holding already
    EXPECT_EQ(second.TryLock(), platform::CableLock::kBusy);
    EXPECT_EQ(other.TryLock(), platform::CableLock::kAcquired);
    EXPECT_TRUE(fs::exists(m_dir / "tarkon" / "CableLinkParallel.lock"));

    first.Unlock();
    EXPECT_FALSE(first.IsHeld());
    EXPECT_EQ(second.TryLock(), platform::CableLock::kAcquired);
}

TEST_F(CableLockTest, WaitPollsEveryFiveMillisecondsAndRunsOut)
{
    platform::VirtualClock clock;
    platform::ScopedClock scope(clock);
    platform::CableLock holder("FTUSB-1");
    platform::CableLock waiter("FTUSB-1");
    ASSERT_EQ(holder.TryLock(), platform::CableLock::kAcquired);

    EXPECT_EQ(waiter.Lock(2), platform::CableLock::kBusy);
    EXPECT_FALSE(waiter.IsHeld());
    // Goes on until more than two whole seconds have passed.
    EXPECT_GE(clock.Now(), 2s);
    // Whole seconds first exceed 2 at 3 s, so the wait may last that long plus one more poll.
    EXPECT_LE(clock.Now(), 3s + 5ms);
    // The sleeping consists of 5 ms steps and nothing else: 3 s would be 600 calls.
    EXPECT_EQ(clock.Slept(), clock.SleepCalls() * 5ms);
}

TEST_F(CableLockTest, WaitEndsWhenTheHolderLetsGoOrTheUserCancels)
{
    platform::VirtualClock clock;
    platform::ScopedClock scope(clock);
    platform::CableLock holder("EzUSB-3");
    platform::CableLock waiter("EzUSB-3");
    ASSERT_EQ(holder.TryLock(), platform::CableLock::kAcquired);

    int asked = 0;
    // The callback answers true at 1 and 2 and false at 3, so the third question ends the wait.
    EXPECT_EQ(waiter.Lock(100, [&] { return ++asked < 3; }), platform::CableLock::kCancelled);
    EXPECT_EQ(asked, 3);

    int polls = 0;
    // The holder lets go from inside the waiter's fourth question; the answer stays true, so the
    // wait ends by getting the lock.
    auto releaseLater = [&] {
        if (++polls == 4)
            holder.Unlock();
        return true;
    };
    EXPECT_EQ(waiter.Lock(100, releaseLater), platform::CableLock::kAcquired);
    EXPECT_TRUE(waiter.IsHeld());
}

TEST_F(CableLockTest, LockEndsWithTheProcessThatHeldIt)
{
    // The child reports through this pipe once it has tried the lock, so the parent does not try
    // too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::CableLock lock("CableLinkParallel");
        char c = lock.TryLock() == platform::CableLock::kAcquired ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        pause(); // killed while holding the lock
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    platform::CableLock mine("CableLinkParallel");
    EXPECT_EQ(mine.TryLock(), platform::CableLock::kBusy);

    kill(child, SIGKILL);
    int status = 0;
    // kill merely sends the signal; the lock can be counted on to be free once the child has
    // ended.
    waitpid(child, &status, 0);
    EXPECT_EQ(mine.TryLock(), platform::CableLock::kAcquired);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(CableLockTest, NameCannotLeaveTheLockDirectory)
{
    // Each slash becomes an underscore, so the dots are part of a plain file name and no longer
    // climb folders.
    platform::CableLock lock("../../etc/passwd");
    EXPECT_EQ(lock.TryLock(), platform::CableLock::kAcquired);
    const fs::path path = lock.Path();
    EXPECT_EQ(path.parent_path(), m_dir / "tarkon");
    EXPECT_EQ(path.filename(), ".._.._etc_passwd.lock");
}

} // namespace
