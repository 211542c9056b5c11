// Delays and TCK runs. Waits busy-wait on the process's clock; on a USB cable
// the wait is a command in the cable's queue, in order with the scans.

#include <chrono>
#include <cmath>

#include "cable/EngineState.h"
#include "cable/ports/LptGate.h"
#include "platform/system/Clock.h"

namespace {

// Whole milliseconds of a delay, rounded up at microsecond resolution (so
// 2.25 waits 3 ms and 1.5 waits 2 ms; below a microsecond adds nothing).
long WholeMilliseconds(float ms)
{
    if (!(ms > 0.0f))
        return 0;
    const double whole = std::floor(static_cast<double>(ms));
    long out = static_cast<long>(whole);
    if (static_cast<long>((static_cast<double>(ms) - whole) * 1000.0) > 0)
        ++out;
    return out;
}

long WholeMicroseconds(float ms)
{
    if (!(ms > 0.0f))
        return 0;
    const double us = static_cast<double>(ms) * 1000.0;
    const double whole = std::floor(us);
    long out = static_cast<long>(whole);
    if (static_cast<long>((us - whole) * 1000.0) > 0)
        ++out;
    return out;
}

void BusyWait(long ms)
{
    if (ms > 0)
        platform::GetClock().BusyWait(std::chrono::milliseconds(ms));
}

} // namespace

using cablelink::State;

void fnTestDelay(float ms)
{
    BusyWait(WholeMilliseconds(ms));
}

void fnDelay(float ms)
{
    cablelink::EngineState& s = State();
    if (s.ftdiOpen && !s.i2c) {
        if (ms == 0.0f)
            JTAG_BufferAccess(s.ftdiHandle);
        else
            JTAG_Delay(s.ftdiHandle, s.tckDelay, static_cast<unsigned long>(WholeMilliseconds(ms)));
        return;
    }
    if (s.ezusbOpen) {
        if (ms == 0.0f) {
            nUSBBufferAccess(&s.usbHandle, 1);
            fnSetUSBBufferIndex(0);
            return;
        }
        // The cable counts in bytes: send the time in steps of at most 255.
        const bool milli = ms >= 1.0f;
        long left = milli ? WholeMilliseconds(ms) : WholeMicroseconds(ms);
        while (left > 0) {
            const unsigned char step = static_cast<unsigned char>(left > 255 ? 255 : left);
            if (milli)
                boolUSBMilliDelay(&s.usbHandle, step);
            else
                boolUSBMicroDelay(&s.usbHandle, step);
            left -= step;
        }
        return;
    }
    const bool trace = cablelink::Tracing();
    const long whole = WholeMilliseconds(ms);
    if (s.nt && !s.cpuCable) {
        // The queued pin writes reach the port before the wait. The queue is
        // emptied: answers of samples left in it would go out as pin writes
        // with the next batch.
        nBufferAccess();
        fnSetBufferIndex(0);
    }
    platform::Clock& clock = platform::GetClock();
    const auto start = clock.Now();
    BusyWait(whole);
    if (trace) {
        const long long elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - start).count();
        const long long frequency = 1000000000LL; // counts per second of the clock
        cablelink::Trace(cablelink::Format("PC Internal Timer Clock Counter %lld  : %ldms : %lldms\n", frequency,
                                              whole, elapsed));
    }
}

void RunTCK(int n)
{
    cablelink::EngineState& s = State();
    if (n <= 0)
        return;
    if (s.ftdiOpen) {
        if (!s.i2c)
            JTAG_GenerateClockPulses(s.ftdiHandle, static_cast<unsigned long>(n));
        return;
    }
    if (s.ezusbOpen) {
        while (n > 8) {
            boolUSBClock(&s.usbHandle, 8);
            n -= 8;
        }
        boolUSBClock(&s.usbHandle, n);
        return;
    }
    for (int i = 0; i < n; ++i)
        fnTClock();
}
