/*
 * Checks what a requested delay or a run of TCK pulses does on the parallel, EZ-USB and FTDI
 * cables. Time comes from the fixture's virtual clock, which adds up all busy waits, so most tests
 * read BusyWaited() before and after a call and compare the difference. The cable side is judged
 * the same way, by rising edges on the simulated chain and by the counters of the USB libraries.
 * One test puts its own clock in front of the fixture's to raise a stop flag in the middle of a
 * wait.
 */
#include "cable/tests/CableFixture.h"

#include <atomic>

#include "cable/StopAwareWaits.h"

namespace cabletest {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

using Delays = CableTest;

TEST_F(Delays, ParallelCableRoundsUpToWholeMilliseconds)
{
    UseParallel("BRENVOK");
    struct Case {
        float ms;
        long waited;
    };
    // Not a plain ceiling: 2.25 waits 3 ms and 0.3 waits 1, but 0.0004 waits nothing.
    const Case cases[] = {{0.0f, 0}, {2.0f, 2}, {2.25f, 3}, {1.5f, 2}, {0.0004f, 0}, {0.3f, 1}};
    for (const Case& c : cases) {
        const auto before = Clock().BusyWaited();
        fnDelay(c.ms);
        EXPECT_EQ(Clock().BusyWaited() - before, milliseconds(c.waited)) << c.ms;
        const auto before2 = Clock().BusyWaited();
        fnTestDelay(c.ms);
        EXPECT_EQ(Clock().BusyWaited() - before2, milliseconds(c.waited)) << c.ms;
    }
}

TEST_F(Delays, ParallelDelaySendsTheDriverQueueFirst)
{
    UseParallel("BRENVOK", /*queued=*/true);
    // From an undefined state the jump to RESET takes five clocks, enough to reach
    // Test-Logic-Reset from any TAP state; they are the edges + 5 expected below.
    fnSetCurrentState(STATE_UNDEFINED);
    const uint64_t edges = board->Chain().RisingEdges();
    fnJumpState(RESET); // queued, not sent yet
    EXPECT_EQ(board->Chain().RisingEdges(), edges);
    // A delay of zero adds no time but still has to push the queued moves out.
    fnDelay(0);
    EXPECT_EQ(board->Chain().RisingEdges(), edges + 5);
    EXPECT_EQ(Clock().BusyWaited(), milliseconds(0));

    // A sample nobody read back does not go out again as a pin write.
    GetTDO();
    fnDelay(0);
    EXPECT_EQ(platform::LptGateQueueIndex(), 0);
}

TEST_F(Delays, TraceLineShowsTheWait)
{
    UseParallel("BRENVOK");
    fnSetLogFileName(LogPath().c_str());
    fnSetDebugMode(true);
    fnDelay(2.5f);
    EXPECT_EQ(ReadFile(LogPath()), "PC Internal Timer Clock Counter 1000000000  : 3ms : 3ms\n");
}

TEST_F(Delays, EzUsbCableQueuesDelaysOfAtMost255)
{
    OpenEzUsb();
    struct Case {
        float ms;
        uint64_t milli;
        uint64_t micro;
        microseconds waited;
    };
    // 600 ms goes out as 255 + 255 + 90, three requests. 0.3 ms stays in microseconds, 255 + 45,
    // instead of becoming a full millisecond as on the parallel cable.
    const Case cases[] = {
        {600.0f, 3, 0, milliseconds(600)},
        {0.3f, 0, 2, microseconds(300)},
        {1.5f, 1, 0, milliseconds(2)}, // rounded up, as on every cable
    };
    for (const Case& c : cases) {
        NewEngine();
        // The counters are compared as absolute values, so they must start from zero for each
        // case.
        ResetUsbLibraries();
        OpenEzUsb();
        const auto before = Clock().BusyWaited();
        fnDelay(c.ms);
        EXPECT_EQ(platform::usblink::Stats().milliDelays, c.milli) << c.ms;
        EXPECT_EQ(platform::usblink::Stats().microDelays, c.micro) << c.ms;
        EXPECT_EQ(Clock().BusyWaited() - before, c.waited) << c.ms;
    }
}

TEST_F(Delays, FtdiCablePassesWholeMillisecondsAndTheTckDelay)
{
    OpenFtdi();
    fnSetTCKDelay(4);
    const auto before = Clock().BusyWaited();
    fnDelay(2.5f);
    EXPECT_EQ(platform::ftdi::Stats().lastDelayMs, 3u);
    EXPECT_EQ(platform::ftdi::Stats().lastDelayTck, 4);
    EXPECT_EQ(Clock().BusyWaited() - before, milliseconds(3));
    const uint64_t flushes = platform::ftdi::Stats().flushes;
    // Even with nothing to wait for, the call flushes once.
    fnDelay(0);
    EXPECT_EQ(platform::ftdi::Stats().flushes, flushes + 1);
}

// The fixture's clock, with the run's flag set once a second has been
// waited: a window's Abort in the middle of a long wait.
class StopAfterASecond final : public platform::Clock {
public:
    StopAfterASecond(platform::VirtualClock& clock, std::atomic<bool>& stop) : m_clock(clock), m_stop(stop) {}
    Duration Now() override { return m_clock.Now(); }
    void BusyWait(Duration d) override
    {
        // Time moves on first and the flag is tested after, so the stop appears at the end of the
        // wait that crosses the second. The limit is on the clock's total, not on this one call.
        m_clock.BusyWait(d);
        if (m_clock.BusyWaited() >= std::chrono::seconds(1))
            m_stop = true;
    }
    void Sleep(Duration d) override { m_clock.Sleep(d); }
    int64_t WallSeconds() override { return m_clock.WallSeconds(); }

private:
    platform::VirtualClock& m_clock;
    std::atomic<bool>& m_stop;
};

TEST_F(Delays, AWatchedRunFlagCutsALongWaitShortAsAStopSignalDoes)
{
    UseParallel("BRENVOK");
    std::atomic<bool> stop{false};
    StopAfterASecond clock(Clock(), stop);
    // Code under test now waits on the wrapper, while Clock() still reads the fixture's clock that
    // the wrapper forwards to.
    const platform::ScopedClock scoped(clock);
    {
        const cablelink::WatchedStop watched(stop);
        // This passes only if the wait is made in slices with the flag read between them: a single
        // 60 s BusyWait would raise the flag too late for the 1500 ms bound.
        EXPECT_FALSE(cablelink::DelayUnlessStopped(60000.0f));
        EXPECT_GE(Clock().BusyWaited(), milliseconds(1000));
        EXPECT_LT(Clock().BusyWaited(), milliseconds(1500)) << "the wait ran on after the stop";
        const uint64_t edges = board->Chain().RisingEdges();
        EXPECT_FALSE(cablelink::RunTckUnlessStopped(1 << 17));
        EXPECT_EQ(board->Chain().RisingEdges(), edges) << "no clock runs once stopped";
    }
    // Unwatched, the flag stops nothing.
    const auto before = Clock().BusyWaited();
    // The flag is still true here; what has ended is the scope of the WatchedStop.
    EXPECT_TRUE(cablelink::DelayUnlessStopped(250.0f));
    EXPECT_EQ(Clock().BusyWaited() - before, milliseconds(250));
}

TEST_F(Delays, RunTckClocksInPlace)
{
    UseParallel("BRENVOK");
    fnSetCurrentState(STATE_UNDEFINED);
    fnJumpState(IDLE);
    uint64_t edges = Chain().RisingEdges();
    RunTCK(20);
    EXPECT_EQ(Chain().RisingEdges(), edges + 20);
    EXPECT_EQ(Chain().State(), sim::TapState::RunTestIdle);

    NewEngine();
    OpenEzUsb();
    // The baseline is read again after opening, so clocks made by the new cable's set-up do not
    // count.
    edges = Chain().RisingEdges();
    RunTCK(20);
    EXPECT_EQ(platform::usblink::Stats().tckPulses, 20u);
    EXPECT_EQ(Chain().RisingEdges(), edges + 20);

    NewEngine();
    OpenFtdi();
    fnSetI2CSupport(1);
    edges = Chain().RisingEdges();
    RunTCK(8);
    EXPECT_EQ(Chain().RisingEdges(), edges) << "I2C mode clocks nothing";
}

} // namespace
} // namespace cabletest
