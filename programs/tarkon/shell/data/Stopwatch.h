#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What the stopwatches of one registry share: the counter rate, the start
// counts over all its stopwatches and the measured cost of measuring.
struct CStopwatchTiming {
    double ticksPerMillisecond = 1e6; // the counter counts nanoseconds
    int lastSerial = 0;
    std::uint64_t plainStarts = 0;
    std::uint64_t nestedStarts = 0;
    double counterReadCost = 0.0; // milliseconds per counter read
    double plainPairCost = 0.0;   // per plain start/stop pair inside a running stopwatch
    double nestedPairCost = 0.0;  // per nested start/stop pair inside a running stopwatch
};

// A stopwatch on the monotonic counter: one duration per start/stop pair,
// and a total corrected for the cost of the counter reads and of the
// stopwatches started while it ran.
class CStopwatch {
public:
    explicit CStopwatch(CStopwatchTiming& timing);
    CStopwatch(const CStopwatch&) = delete;
    CStopwatch& operator=(const CStopwatch&) = delete;
    virtual ~CStopwatch();

    // Nothing while running.
    void Start(bool nested = false);
    // Nothing while stopped.
    void Stop();
    bool IsRunning() const { return m_running; }

    // Milliseconds, never below 0.
    double GetTotalTime() const;
    // The total over the number of durations; 0 before the first.
    double GetAverageTime() const;
    int GetSerial() const { return m_serial; }
    const std::vector<double>& GetDurations() const { return m_durations; }

private:
    CStopwatchTiming& m_timing;
    int m_serial;
    bool m_running = false;
    std::int64_t m_startCount = 0;
    std::vector<double> m_durations;
    std::uint64_t m_ownPlain = 0;
    std::uint64_t m_ownNested = 0;
    std::uint64_t m_otherPlain = 0;
    std::uint64_t m_otherNested = 0;
    std::uint64_t m_plainAtStart = 0;
    std::uint64_t m_nestedAtStart = 0;
};

// Starts a stopwatch (plain) for as long as it lives.
class CStopwatchScope {
public:
    explicit CStopwatchScope(CStopwatch* watch) : m_watch(watch)
    {
        if (m_watch)
            m_watch->Start(false);
    }
    ~CStopwatchScope()
    {
        if (m_watch)
            m_watch->Stop();
    }
    CStopwatchScope(const CStopwatchScope&) = delete;
    CStopwatchScope& operator=(const CStopwatchScope&) = delete;

private:
    CStopwatch* m_watch;
};

// The named stopwatches of the program ("Executed" times a download run).
// The cost of measuring is calibrated once, at the first stopwatch made.
class CTimerRegistry {
public:
    CTimerRegistry() = default;
    CTimerRegistry(const CTimerRegistry&) = delete;
    CTimerRegistry& operator=(const CTimerRegistry&) = delete;
    virtual ~CTimerRegistry();

    CStopwatch* GetOrCreateTimer(const std::string& name);
    // Null when no stopwatch has the name.
    CStopwatch* GetTimer(const std::string& name);
    bool HasTimer(const std::string& name) const { return m_timers.count(name) != 0; }
    void Clear() { m_timers.clear(); }

    // Milliseconds as text, 2 decimals: above 500 in " seconds ", above 1 in
    // " milliseconds ", else in " microseconds " (a negative value with a
    // leading "-"). The text stays valid until the next call.
    const std::string& FormatTime(double milliseconds);

    // Measures the cost of measuring; runs by itself before the first
    // stopwatch is made.
    void Calibrate();
    bool IsCalibrated() const { return m_calibrated; }
    const CStopwatchTiming& GetTiming() const { return m_timing; }

private:
    CStopwatchTiming m_timing;
    bool m_calibrated = false;
    std::map<std::string, std::unique_ptr<CStopwatch>> m_timers;
    std::string m_text;
};
