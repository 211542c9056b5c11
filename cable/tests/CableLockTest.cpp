// Two processes on one cable: the second waits for the first, asks the host
// whether to go on, and stops with a clear error when the wait runs out.

#include "cable/tests/CableFixture.h"

#include <atomic>
#include <chrono>

#include "cable/CInterface.h"
#include "cable/StopAwareWaits.h"
#include "cable/tests/LockHolder.h"

namespace cabletest {
namespace {

// The prompt installed in SetUp calls back into the fixture, so the recorded texts and the answer
// are members. The lambda reads `answer` at the moment it is asked, which lets a test change it
// after SetUp and still have it count.
class CableLocks : public CableTest {
protected:
    void SetUp() override
    {
        CableTest::SetUp();
        UseParallel("BRENVOK");
        Ask();
    }
    // The host's wait message, recorded and answered with `answer`.
    void Ask()
    {
        cablelink::CableWaitPrompt prompt;
        prompt.show = [this](const char* text, const char* title, const std::string& cable) {
            prompts.push_back(cable + " " + title + ": " + text);
            return answer;
        };
        Engine().SetWaitPrompt(std::move(prompt));
    }

    std::vector<std::string> prompts;
    bool answer = true;
};

TEST_F(CableLocks, TheWaitForAnotherProcessRunsOutWithAClearError)
{
    LockHolder other("CableLinkParallel", 60000);
    ASSERT_TRUE(other.Holding());
    fnSetMaxMutexDelay(2);
    EXPECT_EQ(fnCheckParallelPort(), kCableLockTimeout);
    // Comparing the whole vector also proves that the question came once, although the wait went
    // on for two seconds of polling after it.
    EXPECT_EQ(prompts, (std::vector<std::string>{"CableLinkParallel Warning: The other process currently running. "
                                                 "Please wait...(or click Cancel to stop)"}));
    EXPECT_NE(Engine().Log().LastProblem().find("for more than 2 seconds"), std::string::npos)
        << Engine().Log().LastProblem();
    EXPECT_GE(Clock().Slept(), std::chrono::seconds(2)) << "it polled for the whole limit";
}

TEST_F(CableLocks, CancelStopsTheWait)
{
    LockHolder other("CableLinkParallel", 60000);
    ASSERT_TRUE(other.Holding());
    answer = false;
    EXPECT_EQ(fnCheckParallelPort(), kCableWaitCancelled);
    EXPECT_EQ(prompts.size(), 1u);
    // The limit lies between one slice and two: a single 5 ms sleep passes, while a second one
    // after the refusal would reach 10 ms and fail.
    EXPECT_LT(Clock().Slept(), std::chrono::milliseconds(10)) << "one 5 ms slice before the question";
}

TEST_F(CableLocks, TheHostEndsTheWaitWhileItLasts)
{
    LockHolder other("CableLinkParallel", 60000);
    ASSERT_TRUE(other.Holding());
    int polls = 0;
    int ends = 0;
    cablelink::CableWaitPrompt prompt;
    prompt.show = [this](const char*, const char*, const std::string& cable) {
        prompts.push_back(cable);
        return true;
    };
    // The counter rises before the comparison, so the calls see 1, 2 and 3 and answer true, true,
    // false. The message itself was accepted, so this callback is what ends the wait.
    prompt.keepWaiting = [&polls] { return ++polls < 3; }; // Ctrl-C at the third look
    prompt.end = [&ends] { ++ends; };
    Engine().SetWaitPrompt(std::move(prompt));
    EXPECT_EQ(fnCheckParallelPort(), kCableWaitCancelled);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(ends, 1) << "the message comes down once the wait is over";
    EXPECT_EQ(prompts, std::vector<std::string>{"CableLinkParallel"});
    EXPECT_FALSE(Engine().HoldsCableLock("CableLinkParallel"));
}

// The waiting run's own stop ends its wait though the host would go on and
// no message is up (a window closing over a run that waits); a run stopped
// already neither waits nor asks; once the run's command is over, its stop
// no longer counts.
TEST_F(CableLocks, TheWaitingRunsStopEndsTheWait)
{
    LockHolder other("CableLinkParallel", 60000);
    ASSERT_TRUE(other.Holding());
    // The flag outlives both watched scopes and is not reset between them. That is how the second
    // scope starts with a run already stopped, and how the last check can show that a set flag
    // without a watch means nothing.
    std::atomic<bool> stop{false};
    {
        int polls = 0;
        cablelink::CableWaitPrompt prompt;
        // The callback keeps answering true even on the call that sets the flag, so a cancelled
        // result can come from the watched stop alone. No `show` is given, hence no message in
        // this part.
        prompt.keepWaiting = [&] {
            if (++polls == 3)
                stop = true; // the window's Reset, from its own thread
            return true;
        };
        Engine().SetWaitPrompt(std::move(prompt));
        const cablelink::CableWaitStop watched(stop);
        EXPECT_EQ(fnCheckParallelPort(), kCableWaitCancelled);
        EXPECT_EQ(polls, 3);
    }
    // The recording prompt returns with `answer` still true. Had the stopped run asked, the text
    // would be in `prompts` and the wait would have gone on.
    Ask();
    {
        const cablelink::CableWaitStop watched(stop);
        EXPECT_EQ(fnCheckParallelPort(), kCableWaitCancelled);
        EXPECT_TRUE(prompts.empty()) << "asked nothing";
    }
    // Both watches have ended here while `stop` is still true. The one recorded prompt shows that
    // this cancellation comes from the host's answer and not from the old flag.
    answer = false;
    EXPECT_EQ(fnCheckParallelPort(), kCableWaitCancelled);
    EXPECT_EQ(prompts.size(), 1u) << "asked as before";
    EXPECT_FALSE(Engine().HoldsCableLock("CableLinkParallel"));
}

TEST_F(CableLocks, ARunHoldsTheParallelLockUntilItEnds)
{
    // The probe is a lock object of its own on the same name, so it competes with the engine's
    // lock. It reports busy here although both belong to one process.
    platform::CableLock probe("CableLinkParallel");
    {
        // The run's scope is what keeps the lock across fnDisableNTDriver. Outside a run the same
        // call gives the cable up, as the last steps of ReleasingLetsTheLocksGo check.
        cablelink::CableRun run;
        ASSERT_EQ(fnCheckParallelPort(), kCableOk);
        EXPECT_EQ(fnDisableNTDriver(), kCableOk);
        EXPECT_EQ(probe.TryLock(), platform::CableLock::kBusy) << "closing the driver between steps keeps the cable";
        EXPECT_EQ(fnCheckParallelPort(), kCableOk);
        EXPECT_EQ(fnLockMutex(), kCableOk);
        EXPECT_EQ(probe.TryLock(), platform::CableLock::kBusy);
        EXPECT_TRUE(prompts.empty());
    }
    EXPECT_EQ(probe.TryLock(), platform::CableLock::kAcquired) << "the run's end lets the cable go";
}

TEST_F(CableLocks, ThePelmorCableSharesTheParallelLock)
{
    CInterface cable;
    cable.SetPortAddresses(0x378, 0x379);
    {
        // The inner block ends the holder's life before the second try. `answer` stays false, so
        // the later kCableOk also shows that a free cable is taken without a question.
        LockHolder other("CableLinkParallel", 60000);
        ASSERT_TRUE(other.Holding());
        answer = false;
        EXPECT_EQ(cable.PelmorCheckPort(), kCableWaitCancelled);
        EXPECT_EQ(prompts.size(), 1u);
    }
    EXPECT_EQ(cable.PelmorCheckPort(), kCableOk);
    EXPECT_TRUE(Engine().HoldsCableLock("CableLinkParallel"));
}

TEST_F(CableLocks, TheCableIsTakenOnceTheOtherProcessLetsGo)
{
    // The holder lets go after 200 ms of real time, so the wait has to sleep for real instead of
    // on the fixture's clock. `real` is declared first because `scoped` refers to it and must be
    // destroyed before it.
    platform::SteadyClock real;
    platform::ScopedClock scoped(real);
    LockHolder other("CableLinkParallel", 200);
    ASSERT_TRUE(other.Holding());
    // The limit is 30 seconds and the check below allows 10, so passing means the release ended
    // the wait and not the limit.
    fnSetMaxMutexDelay(30);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fnCheckParallelPort(), kCableOk);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(Engine().HoldsCableLock("CableLinkParallel"));
}

TEST_F(CableLocks, AWaitLimitOfZeroTurnsLockingOff)
{
    LockHolder other("CableLinkParallel", 60000);
    ASSERT_TRUE(other.Holding());
    fnSetMaxMutexDelay(0);
    EXPECT_EQ(fnCheckParallelPort(), kCableOk);
    EXPECT_FALSE(Engine().HoldsCableLock("CableLinkParallel"));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(CableLocks, LockMutexWaitsWithoutAsking)
{
    LockHolder other("CableLinkParallel", 60000);
    ASSERT_TRUE(other.Holding());
    fnSetMaxMutexDelay(1);
    // `answer` is true and the recording prompt is installed, so the empty list shows that
    // fnLockMutex skips the question which fnCheckParallelPort asks in the same situation.
    EXPECT_EQ(fnLockMutex(), kCableLockTimeout);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(CableLocks, ReleasingLetsTheLocksGo)
{
    ASSERT_EQ(Engine().TakeCableLock("EzUSB-3", cablelink::Engine::LockWait::AskAtOnce), kCableOk);
    ASSERT_EQ(fnLockMutex(), kCableOk);
    platform::CableLock probe("CableLinkParallel");
    EXPECT_EQ(probe.TryLock(), platform::CableLock::kBusy);
    fnReleaseMutex(); // the parallel lock first
    EXPECT_EQ(probe.TryLock(), platform::CableLock::kAcquired);
    // The probe now owns the lock and has to give it back, or the fnLockMutex further down would
    // find the cable busy.
    probe.Unlock();
    EXPECT_TRUE(Engine().HoldsCableLock("EzUSB-3"));
    fnReleaseMutex(); // with the parallel slot empty: every lock of the process
    EXPECT_FALSE(Engine().HoldsCableLock("EzUSB-3"));

    ASSERT_EQ(fnLockMutex(), kCableOk);
    EXPECT_EQ(fnDisableNTDriver(), kCableOk);
    EXPECT_EQ(probe.TryLock(), platform::CableLock::kAcquired) << "closing the driver lets the cable go";
}

} // namespace
} // namespace cabletest
