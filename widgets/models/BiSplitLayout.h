#pragma once

#include <cstdint>

namespace widgets {

// Split styles of a two-pane splitter.
inline constexpr std::uint32_t BSS_SIDE_BY_SIDE = 0x1, BSS_STACKED = 0x2, BSS_KEEP_FIRST = 0x4, BSS_KEEP_SECOND = 0x8,
                               BSS_PROPORTIONAL = 0x10, BSS_3D = 0x20;
// Pane styles.
inline constexpr std::uint32_t BPS_BORDER_MASK = 0x3, BPS_MARGIN_MASK = 0xC, BPS_SMALL_CAPTION = 0x10,
                               BPS_CAPTION = 0x20, BPS_BUTTON_3D = 0x40, BPS_BUTTON_DOUBLE_3D = 0x80,
                               BPS_BUTTON_HOT = 0x100, BPS_CLOSE_BUTTON = 0x200, BPS_COLLAPSE_BUTTON = 0x400,
                               BPS_COLLAPSE_BUTTON_SMALL = 0x800;

// Where the bar of a two-pane splitter sits: its position along the split
// (x side by side, y stacked), what it was at the last explicit placement,
// and how a resize moves it.
struct BiSplitPosition {
    std::uint32_t splitStyle = 0;
    int barWidth = 3;
    int border[2] = {0, 0};
    int pos = 0;
    int prevPos = 0;
    int prevExtent = 0;

    // An explicit placement at extent (the client width or height).
    void Set(int position, int extent)
    {
        pos = prevPos = position;
        prevExtent = extent;
    }
    // The position after the client became extent long: pane 0 keeps the
    // extent it was placed with, pane 1 keeps its own, or the position
    // scales; then clamped so that both borders fit (the upper bound wins).
    int Resized(int extent);
    // The position that clamping leaves of p at extent.
    int Clamped(int p, int extent) const;
};

// The split position a collapsed pane comes back to: the far edge of pane 0
// or the near edge of pane 1 less the bar, as they were laid out last.
int RestoredSplitPosition(int pane, int pane0End, int pane1Start, int barWidth);

} // namespace widgets
