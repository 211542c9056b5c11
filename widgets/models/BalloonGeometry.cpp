/*
 * Computes a balloon's size, tail, frame and screen position in one pass, and steps its opacity
 * for fading. The layout first picks a quadrant from the anchor, which sets the side the tail
 * leaves from, then places the tip on the anchor and corrects the window to the desktop. Nothing
 * is kept between calls; the fade steps work on the caller's alpha.
 */
#include "widgets/models/BalloonGeometry.h"

#include <algorithm>

namespace widgets {

BalloonLayout LayoutBalloon(int contentWidth, int contentHeight, int tail, BalloonPoint anchor, BalloonRect desktop)
{
    BalloonLayout b;
    // The 16 is a margin of 8 on each side, taken off again for the client, which so comes out at
    // the content size.
    const int W = contentWidth + 16;
    const int H = contentHeight + tail + 16;
    const int T = tail;
    b.width = W;
    b.height = H;
    const bool upper = anchor.y < (desktop.bottom - desktop.top) / 2;
    const bool left = anchor.x < (desktop.right - desktop.left) / 2;
    b.quadrant = (upper ? 0 : 2) + (left ? 1 : 0);
    // The tail starts at a quarter or three quarters of the free width. With W 216 and T 16, Q is
    // 50: a right-hand tail spans 150 to 166 with its tip at 166, a left-hand one 50 to 66 with
    // its tip at 50.
    const int Q = (W - T) / 4;
    switch (b.quadrant) {
    case 0: b.tail = {{{3 * Q, T + 1}, {3 * Q + T, 1}, {3 * Q + T, T + 1}}}; break;
    case 1: b.tail = {{{Q + T, T + 1}, {Q, 1}, {Q, T + 1}}}; break;
    case 2: b.tail = {{{3 * Q, H - T - 2}, {3 * Q + T, H - 2}, {3 * Q + T, H - T - 2}}}; break;
    default: b.tail = {{{Q + T, H - T - 2}, {Q, H - 2}, {Q, H - T - 2}}}; break;
    }
    for (auto& p : b.tail)
        p.x = std::clamp(p.x, 8, std::max(8, W - 8));
    b.body = {0, 0, W, H};
    if (upper)
        b.body.top = T;
    else
        b.body.bottom = H - T;

    // The tip on the anchor, then kept on the desktop; the tail follows
    // sideways so that it still points at the anchor.
    BalloonPoint origin{anchor.x - b.tail[1].x, anchor.y - b.tail[1].y};
    int shiftX = 0;
    if (origin.x < desktop.left)
        shiftX = desktop.left - origin.x;
    else if (origin.x + W >= desktop.right)
        shiftX = desktop.right - origin.x - W;
    if (origin.y < desktop.top)
        origin.y = desktop.top;
    else if (origin.y + H >= desktop.bottom)
        origin.y = desktop.bottom - H;
    // Window and tip shift by opposite amounts, so the tip's screen x is unchanged: at origin x
    // 900, width 216 and right edge 1000, the window moves 116 left and the tip 116 right. The
    // vertical correction has no such counterpart.
    origin.x += shiftX;
    b.tail[1].x -= shiftX;
    b.origin = origin;

    b.client = {8, 8, W - 8, H - 8};
    if (upper)
        b.client.top = std::min(b.client.top + T, b.client.bottom);
    else
        b.client.bottom = std::max(b.client.bottom - T, b.client.top);
    return b;
}

bool FadeInStep(int& alpha, bool disabled)
{
    alpha += 25;
    // From 0, ten steps reach 250 and the eleventh ends at 255. Landing exactly on 255 still
    // returns true, so one more step follows.
    if (alpha > 255 || disabled) {
        alpha = 255;
        return false;
    }
    return true;
}

bool FadeOutStep(int& alpha, bool disabled)
{
    alpha -= 25;
    if (alpha >= 0 && !disabled)
        return true;
    alpha = 0;
    return false;
}

} // namespace widgets
