#include "widgets/models/BiSplitLayout.h"

#include <cstdint>

namespace widgets {

int BiSplitPosition::Clamped(int p, int extent) const
{
    const int low = 2 * border[0];
    const int high = extent - 2 * border[1] - barWidth;
    if (p < low)
        p = low;
    if (p > high)
        p = high;
    return p;
}

int BiSplitPosition::Resized(int extent)
{
    if (extent <= 0)
        return pos;
    // A splitter never placed remembers where it is now, stacked or not.
    if (prevExtent == 0) {
        prevPos = pos;
        prevExtent = extent;
    }
    const std::uint32_t mode = splitStyle & 0x1C;
    if (mode == BSS_KEEP_SECOND) {
        pos = extent - (prevExtent - prevPos);
        prevExtent = extent;
        prevPos = pos;
    } else if (mode == BSS_PROPORTIONAL) {
        const std::int64_t scaled = static_cast<std::int64_t>(prevPos) * extent;
        pos = static_cast<int>((scaled + prevExtent / 2) / prevExtent);
    } else {
        // Pane 0 keeps the extent it was given: a window laid out small for
        // a moment (as a new MDI window is) gets it back when it grows.
        pos = prevPos;
    }
    pos = Clamped(pos, extent);
    return pos;
}

int RestoredSplitPosition(int pane, int pane0End, int pane1Start, int barWidth)
{
    return pane == 0 ? pane0End : pane1Start - barWidth;
}

} // namespace widgets
