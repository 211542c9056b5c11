#include "platform/system/Clock.h"

#include <atomic>
#include <thread>

namespace platform {

Clock::Duration SteadyClock::Now()
{
    return std::chrono::duration_cast<Duration>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::BusyWait(Duration d)
{
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
    }
}

void SteadyClock::Sleep(Duration d)
{
    if (d.count() > 0)
        std::this_thread::sleep_for(d);
}

int64_t SteadyClock::WallSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void VirtualClock::BusyWait(Duration d)
{
    ++m_busyCalls;
    if (d.count() <= 0)
        return;
    m_busy += d;
    m_now += d;
}

void VirtualClock::Sleep(Duration d)
{
    ++m_sleepCalls;
    if (d.count() <= 0)
        return;
    m_slept += d;
    m_now += d;
}

void VirtualClock::Advance(Duration d)
{
    if (d.count() > 0)
        m_now += d;
}

int64_t VirtualClock::WallSeconds()
{
    return m_wallStart + std::chrono::duration_cast<std::chrono::seconds>(m_now).count();
}

namespace {

SteadyClock& Steady()
{
    // Never destroyed: the simulated board may still ask the time while
    // the program's statics are torn down at exit.
    static SteadyClock* const clock = new SteadyClock;
    return *clock;
}

std::atomic<Clock*>& Installed()
{
    static std::atomic<Clock*> clock{nullptr};
    return clock;
}

} // namespace

Clock& GetClock()
{
    Clock* c = Installed().load(std::memory_order_acquire);
    return c ? *c : Steady();
}

Clock* SetClock(Clock* clock)
{
    Clock* previous = Installed().exchange(clock, std::memory_order_acq_rel);
    return previous ? previous : &Steady();
}

void BusyWaitMilliseconds(uint64_t ms)
{
    GetClock().BusyWait(std::chrono::milliseconds(ms));
}

void SleepMilliseconds(uint64_t ms)
{
    GetClock().Sleep(std::chrono::milliseconds(ms));
}

} // namespace platform
