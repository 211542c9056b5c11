#pragma once

// A delay in milliseconds (a float, as the algorithms give it) in the whole
// units the cables and the host wait in.

#include <cmath>

namespace cablelink {

// Whole milliseconds, rounded up at microsecond resolution: 2.25 waits 3 ms
// and 1.5 waits 2; below a microsecond adds nothing.
inline long WholeMilliseconds(float ms)
{
    if (!(ms > 0.0f))
        return 0;
    const double whole = std::floor(static_cast<double>(ms));
    long out = static_cast<long>(whole);
    if (static_cast<long>((static_cast<double>(ms) - whole) * 1000.0) > 0)
        ++out;
    return out;
}

// Whole microseconds, by the same rule.
inline long WholeMicroseconds(float ms)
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

} // namespace cablelink
