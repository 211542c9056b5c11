#pragma once

#include <array>

namespace widgets {

// Where a balloon goes and what shape it has, from its content size, the
// tail length, the anchor and the desktop (screen coordinates).
struct BalloonPoint {
    int x = 0, y = 0;
    bool operator==(const BalloonPoint&) const = default;
};
struct BalloonRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const BalloonRect&) const = default;
};
struct BalloonLayout {
    int quadrant = 0;                   // 0 upper right, 1 upper left, 2 lower right, 3 lower left
    int width = 0, height = 0;
    BalloonPoint origin;                // the window's top left on the screen
    std::array<BalloonPoint, 3> tail{}; // window coordinates; [1] is the tip
    BalloonRect body;                   // the rounded rectangle, window coordinates
    BalloonRect client;                 // inside the frame, window coordinates
};

BalloonLayout LayoutBalloon(int contentWidth, int contentHeight, int tail, BalloonPoint anchor,
                            BalloonRect desktop);

// The content size from the header (icon, close button, title) and the body.
inline void BalloonContentSize(int headerWidth, int headerHeight, int bodyWidth, int bodyHeight, int& width,
                               int& height)
{
    width = headerWidth > bodyWidth ? headerWidth : bodyWidth;
    height = headerHeight + bodyHeight + 8;
}

// One fade step of the opacity (0 to 255): fading in adds 25 and ends at
// 255; fading out takes 25 and ends below 0. False when the fade is over.
bool FadeInStep(int& alpha, bool disabled);
bool FadeOutStep(int& alpha, bool disabled);

} // namespace widgets
