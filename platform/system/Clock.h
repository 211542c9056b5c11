#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// Time for the cable engine's waits: a monotonic clock, a busy-wait that
// holds the thread (pin timing, algorithm delays) and a sleep that yields it
// (lock polling). Tests install a VirtualClock so that waits take no real
// time and can be checked.
class Clock {
public:
    using Duration = std::chrono::nanoseconds;

    virtual ~Clock() = default;

    // Monotonic time since an arbitrary origin.
    virtual Duration Now() = 0;

    // Returns once `d` has passed, without giving up the thread.
    virtual void BusyWait(Duration d) = 0;

    // Returns once `d` has passed, giving the processor to others meanwhile.
    virtual void Sleep(Duration d) = 0;

    // The calendar time in whole seconds.
    virtual int64_t WallSeconds() = 0;
};

// The real clock: std::chrono::steady_clock, and system_clock for the
// calendar.
class SteadyClock final : public Clock {
public:
    Duration Now() override;
    void BusyWait(Duration d) override;
    void Sleep(Duration d) override;
    int64_t WallSeconds() override;
};

// A clock that moves only when waited on or advanced by hand. It starts at 0
// and at the calendar second given.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(int64_t wallStart = 0) : m_wallStart(wallStart) {}

    Duration Now() override { return m_now; }
    void BusyWait(Duration d) override;
    void Sleep(Duration d) override;
    int64_t WallSeconds() override;

    void Advance(Duration d);

    // What has been waited, by kind, and how many calls.
    Duration BusyWaited() const { return m_busy; }
    Duration Slept() const { return m_slept; }
    uint64_t BusyWaitCalls() const { return m_busyCalls; }
    uint64_t SleepCalls() const { return m_sleepCalls; }

private:
    Duration m_now{0};
    Duration m_busy{0};
    Duration m_slept{0};
    uint64_t m_busyCalls = 0;
    uint64_t m_sleepCalls = 0;
    int64_t m_wallStart;
};

// The process's clock: the SteadyClock unless one was installed.
Clock& GetClock();

// Installs a clock (borrowed; it must outlive its use) and returns the one
// before; null restores the SteadyClock.
Clock* SetClock(Clock* clock);

// Installs a clock for a scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : m_previous(SetClock(&clock)) {}
    ~ScopedClock() { SetClock(m_previous); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};

// Convenience forms on the process's clock.
void BusyWaitMilliseconds(uint64_t ms);
void SleepMilliseconds(uint64_t ms);

} // namespace platform
