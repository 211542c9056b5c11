/*
 * Checks the virtual clock's bookkeeping, its installation as the clock that GetClock returns for
 * one scope, and the real wait of the steady clock. The virtual clock moves by what is asked of
 * it, so its results can be compared exactly.
 */
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(Clock, VirtualClockMovesOnlyWhenWaitedOn)
{
    platform::VirtualClock clock(1000);
    EXPECT_EQ(clock.Now(), 0ns);
    clock.BusyWait(3ms);
    clock.Sleep(5ms);
    clock.BusyWait(-1ms); // a negative wait waits nothing but is counted
    EXPECT_EQ(clock.Now(), 8ms);
    EXPECT_EQ(clock.BusyWaited(), 3ms);
    EXPECT_EQ(clock.Slept(), 5ms);
    // The negative wait adds a call but no time.
    EXPECT_EQ(clock.BusyWaitCalls(), 2u);
    EXPECT_EQ(clock.SleepCalls(), 1u);
    clock.Advance(2s);
    // Started at 1000, plus 8 ms of waits and 2 s of advance, makes 1002.008, cut to whole
    // seconds.
    EXPECT_EQ(clock.WallSeconds(), 1002);
}

TEST(Clock, ScopedClockInstallsAndRestores)
{
    platform::Clock& before = platform::GetClock();
    platform::VirtualClock clock;
    {
        platform::ScopedClock scope(clock);
        EXPECT_EQ(&platform::GetClock(), &clock);
        platform::BusyWaitMilliseconds(7);
        platform::SleepMilliseconds(2);
    }
    EXPECT_EQ(&platform::GetClock(), &before);
    EXPECT_EQ(clock.BusyWaited(), 7ms);
    EXPECT_EQ(clock.Slept(), 2ms);
}

TEST(Clock, SteadyBusyWaitLastsAtLeastTheTime)
{
    platform::SteadyClock clock;
    const auto start = clock.Now();
    clock.BusyWait(2ms);
    EXPECT_GE(clock.Now() - start, 2ms);
    EXPECT_GT(clock.WallSeconds(), 1600000000);
}

} // namespace
