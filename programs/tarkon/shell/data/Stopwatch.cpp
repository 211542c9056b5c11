/*
 * Times intervals on a steady clock and takes the cost of the timing itself out of the totals.
 * Starts are counted both in the stopwatch and in the timing data it shares with its registry, so
 * a stopwatch can tell at its stop how many others began meanwhile. The registry measures the
 * costs before it makes its first stopwatch, and the totals subtract them.
 */
#include "programs/tarkon/shell/data/Stopwatch.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

std::int64_t ReadCounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CStopwatch::CStopwatch(CStopwatchTiming& timing) : m_timing(timing), m_serial(++timing.lastSerial) {}

CStopwatch::~CStopwatch()
{
    Stop();
}

void CStopwatch::Start(bool nested)
{
    if (m_running)
        return;
    if (nested) {
        ++m_ownNested;
        ++m_timing.nestedStarts;
    } else {
        ++m_ownPlain;
        ++m_timing.plainStarts;
    }
    // Taken after the increments above, so that a stopwatch does not count its own start among the
    // others.
    m_plainAtStart = m_timing.plainStarts;
    m_nestedAtStart = m_timing.nestedStarts;
    m_running = true;
    // The clock is read last here and first in Stop, which keeps the bookkeeping out of the
    // measured interval.
    m_startCount = ReadCounter();
}

void CStopwatch::Stop()
{
    if (!m_running)
        return;
    const std::int64_t now = ReadCounter();
    m_durations.push_back(static_cast<double>(now - m_startCount) / m_timing.ticksPerMillisecond);
    m_running = false;
    m_otherPlain += m_timing.plainStarts - m_plainAtStart;
    m_otherNested += m_timing.nestedStarts - m_nestedAtStart;
}

double CStopwatch::GetTotalTime() const
{
    double sum = 0.0;
    for (double d : m_durations)
        sum += d;
    // With two plain starts, a read cost of 0.001 and durations of 5 and 3, the total is 8 - 0.002
    // = 7.998, less the pair costs of stopwatches started meanwhile.
    const double correction =
        (static_cast<double>(m_ownPlain) + 1.4 * static_cast<double>(m_ownNested)) * m_timing.counterReadCost +
        static_cast<double>(m_otherPlain) * m_timing.plainPairCost +
        static_cast<double>(m_otherNested) * m_timing.nestedPairCost;
    const double total = sum - correction;
    return total > 0.0 ? total : 0.0;
}

double CStopwatch::GetAverageTime() const
{
    if (m_durations.empty())
        return 0.0;
    return GetTotalTime() / static_cast<double>(m_durations.size());
}

// m_timers is declared after m_timing and so is destroyed first: a stopwatch still running then
// stops itself and needs the timing data.
CTimerRegistry::~CTimerRegistry() = default;

CStopwatch* CTimerRegistry::GetOrCreateTimer(const std::string& name)
{
    if (!m_calibrated)
        Calibrate();
    std::unique_ptr<CStopwatch>& slot = m_timers[name];
    if (!slot)
        slot = std::make_unique<CStopwatch>(m_timing);
    return slot.get();
}

CStopwatch* CTimerRegistry::GetTimer(const std::string& name)
{
    const auto it = m_timers.find(name);
    return it == m_timers.end() ? nullptr : it->second.get();
}

const std::string& CTimerRegistry::FormatTime(double milliseconds)
{
    const char* sign = "";
    double value = milliseconds;
    // Negated so that NaN takes this branch too.
    if (!(value >= 0.0)) {
        sign = "-";
        value = std::fabs(value);
    }
    char text[64];
    if (value > 500.0)
        std::snprintf(text, sizeof text, "%s%.2f seconds ", sign, value / 1000.0);
    else if (value > 1.0)
        std::snprintf(text, sizeof text, "%s%.2f milliseconds ", sign, value);
    else
        std::snprintf(text, sizeof text, "%s%.2f microseconds ", sign, value * 1000.0);
    m_text = text;
    return m_text;
}

void CTimerRegistry::Calibrate()
{
    // The passes run on stopwatches of their own, so that calibrating never
    // touches the registry's stopwatches or its start counts.
    m_calibrated = true;
    CStopwatchTiming probe = m_timing;
    // With zero costs the first pass yields raw time; the later passes are corrected by what was
    // measured before them.
    probe.counterReadCost = probe.plainPairCost = probe.nestedPairCost = 0.0;
    {
        CStopwatch reads(probe);
        {
            CStopwatchScope scope(&reads);
            volatile std::int64_t sink = 0;
            for (int pass = 0; pass < 1000; ++pass)
                for (int i = 0; i < 10; ++i)
                    sink = sink + ReadCounter();
        }
        probe.counterReadCost = reads.GetTotalTime() / 10000.0;
    }
    {
        CStopwatch outer(probe);
        CStopwatch inner(probe);
        for (int pass = 0; pass < 1000; ++pass) {
            // The scopes end in reverse order, so the whole inner pair falls inside the outer
            // interval.
            CStopwatchScope o(&outer);
            CStopwatchScope i(&inner);
        }
        probe.plainPairCost = outer.GetAverageTime();
    }
    {
        CStopwatch outer(probe);
        CStopwatch inner(probe);
        for (int pass = 0; pass < 1000; ++pass) {
            CStopwatchScope o(&outer);
            inner.Start(true);
            inner.Stop();
        }
        probe.nestedPairCost = outer.GetAverageTime();
    }
    m_timing.counterReadCost = probe.counterReadCost;
    m_timing.plainPairCost = probe.plainPairCost;
    m_timing.nestedPairCost = probe.nestedPairCost;
}
