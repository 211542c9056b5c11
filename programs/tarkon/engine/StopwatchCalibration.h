#pragma once

class CTimerRegistry;

// The cost of measuring, as the program's stopwatches correct for it. The
// monotonic clock is always there, so calibrating never fails.
struct CStopwatchCalibration {
    double ticksPerMillisecond = 0.0;
    int stopwatchNumber = 0;
    int plainStarts = 0;
    int nestedStarts = 0;
    double counterOverhead = 0.0;         // ms per counter read
    double nestedStopwatchOverhead = 0.0; // ms per scoped stopwatch run inside another
    double nestedStartOverhead = 0.0;     // ms per nested start and stop inside another

    // Measures on registry's counter and leaves it without stopwatches.
    static CStopwatchCalibration Calibrate(CTimerRegistry& registry);
};
