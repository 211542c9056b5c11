// Delays and TCK runs. A cable with a command queue waits in it, in order
// with its shifts; for the others the host busy-waits on the process's
// clock once the cable has sent what it holds.

#include <chrono>

#include "cable/DelayUnits.h"
#include "cable/Engine.h"
#include "cable/StopAwareWaits.h"
#include "platform/system/Clock.h"
#include "platform/system/StopSignals.h"

namespace cablelink {

namespace {

constexpr long long kClockCountsPerSecond = 1000000000LL;

void BusyWait(long ms)
{
    if (ms > 0)
        platform::GetClock().BusyWait(std::chrono::milliseconds(ms));
}

} // namespace

void Engine::TestDelay(float ms)
{
    BusyWait(WholeMilliseconds(ms));
}

void Engine::Delay(float ms)
{
    if (m_active->QueueDelay(ms))
        return;
    const bool trace = m_log.Tracing();
    const long whole = WholeMilliseconds(ms);
    // What the cable holds queued reaches the port before the wait.
    Flush();
    platform::Clock& clock = platform::GetClock();
    const auto start = clock.Now();
    BusyWait(whole);
    if (trace) {
        const long long elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - start).count();
        m_log.Trace(
            Format("PC Internal Timer Clock Counter %lld  : %ldms : %lldms\n", kClockCountsPerSecond, whole, elapsed));
    }
}

void Engine::RunTck(int n)
{
    if (n > 0)
        m_active->RunClocks(n);
}

} // namespace cablelink

void fnTestDelay(float ms)
{
    cablelink::Current().TestDelay(ms);
}
void fnDelay(float ms)
{
    cablelink::Current().Delay(ms);
}
void RunTCK(int n)
{
    cablelink::Current().RunTck(n);
}

namespace cablelink {

namespace {

// Short enough that a stop is seen at once, long enough that a wait is
// a handful of the engine's delays.
constexpr float kDelaySliceMs = 100;
constexpr int kClockSlice = 1 << 16;

// run(piece) over the whole amount, slice by slice, none once a stop was asked.
template <typename T, typename Run>
bool InSlicesUnlessStopped(T amount, T slice, Run run)
{
    for (; amount > 0; amount -= slice) {
        if (StopAsked())
            return false;
        run(amount < slice ? amount : slice);
    }
    return !StopAsked();
}

} // namespace

bool DelayUnlessStopped(float ms)
{
    return InSlicesUnlessStopped(ms, kDelaySliceMs, fnDelay);
}

bool RunTckUnlessStopped(int count)
{
    return InSlicesUnlessStopped(count, kClockSlice, RunTCK);
}

} // namespace cablelink
