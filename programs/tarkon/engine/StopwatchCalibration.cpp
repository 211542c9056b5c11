/*
 * Copies the timing figures of a stopwatch registry into a plain record, calibrating the registry
 * first if needed.
 */
#include "programs/tarkon/engine/StopwatchCalibration.h"

#include "programs/tarkon/shell/data/Stopwatch.h"

CStopwatchCalibration CStopwatchCalibration::Calibrate(CTimerRegistry& registry)
{
    if (!registry.IsCalibrated())
        registry.Calibrate();
    const CStopwatchTiming& timing = registry.GetTiming();
    // The three count fields are not filled here and stay zero.
    CStopwatchCalibration record;
    record.ticksPerMillisecond = timing.ticksPerMillisecond;
    record.counterOverhead = timing.counterReadCost;
    record.nestedStopwatchOverhead = timing.plainPairCost;
    record.nestedStartOverhead = timing.nestedPairCost;
    return record;
}
