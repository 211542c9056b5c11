/*
 * Checks the arithmetic that places and fades a balloon, without opening a window. LayoutBalloon
 * turns content size, tail length, anchor and desktop into a screen origin and window-relative
 * rectangles. The expected sizes follow from 8 pixels of padding on each side, with the tail
 * length added to the height. The fade functions change the caller's alpha and return whether
 * another step is due.
 */
#include <gtest/gtest.h>

#include "widgets/models/BalloonGeometry.h"

namespace {

using widgets::BalloonPoint;
using widgets::BalloonRect;

const BalloonRect kDesktop{0, 0, 1000, 800};

BalloonPoint TipOnScreen(const widgets::BalloonLayout& b)
{
    // The middle tail point is the tip, counted from the window's corner, so the origin must be
    // added before it can be compared with an anchor.
    return {b.origin.x + b.tail[1].x, b.origin.y + b.tail[1].y};
}

TEST(BalloonGeometry, EachQuadrantHangsTheBalloonTowardsTheMiddle)
{
    struct Case {
        const char* name;
        BalloonPoint anchor;
        int quadrant;
        bool tailOnTop;
    };
    // The desktop's middle is at 500, 400, so each anchor lies 200 from it on both axes and picks
    // one quadrant.
    const Case cases[] = {
        {"upperRight", {700, 200}, 0, true},
        {"upperLeft", {300, 200}, 1, true},
        {"lowerRight", {700, 600}, 2, false},
        {"lowerLeft", {300, 600}, 3, false},
    };
    for (const Case& c : cases) {
        // Content 184 x 60, tail 20: window 200 x 96, Q = 45.
        const auto b = widgets::LayoutBalloon(184, 60, 20, c.anchor, kDesktop);
        EXPECT_EQ(b.quadrant, c.quadrant) << c.name;
        EXPECT_EQ(b.width, 200);
        EXPECT_EQ(b.height, 96);
        EXPECT_EQ(TipOnScreen(b), c.anchor) << c.name;
        if (c.tailOnTop) {
            EXPECT_EQ(b.tail[1].y, 1) << c.name;
            EXPECT_EQ(b.body.top, 20) << c.name;
            EXPECT_EQ(b.client.top, 28) << c.name;
            EXPECT_GT(b.origin.y, c.anchor.y - 2) << c.name; // below the anchor
        } else {
            EXPECT_EQ(b.tail[1].y, 94) << c.name;
            EXPECT_EQ(b.body.bottom, 76) << c.name;
            EXPECT_EQ(b.client.bottom, 68) << c.name;
            EXPECT_LT(b.origin.y + b.height, c.anchor.y + 3) << c.name; // above it
        }
    }
    const auto right = widgets::LayoutBalloon(184, 60, 20, {700, 600}, kDesktop);
    // Q is (200 - 20) / 4 = 45, so the tip is at 155 and the window starts at 700 - 155 = 545.
    EXPECT_EQ(right.tail[1].x, 3 * 45 + 20); // three quarters along
}

TEST(BalloonGeometry, ShiftsOntoTheDesktopAtBothEdges)
{
    const auto left = widgets::LayoutBalloon(184, 60, 20, {10, 100}, kDesktop);
    EXPECT_EQ(left.origin.x, 0);
    EXPECT_EQ(left.tail[1].x, 10); // the tip follows the shift, still at the anchor
    const auto right = widgets::LayoutBalloon(184, 60, 20, {995, 100}, kDesktop);
    EXPECT_EQ(right.origin.x + right.width, 1000);
    EXPECT_EQ(TipOnScreen(right).x, 995);
    // The window is 500 + 16 + 20 = 536 high. Hung from 300 it would end at 835, so it moves up to
    // 264 and the tip no longer meets the anchor vertically.
    const auto tall = widgets::LayoutBalloon(184, 500, 20, {500, 300}, kDesktop);
    EXPECT_EQ(tall.origin.y + tall.height, 800);
    EXPECT_EQ(tall.tail[1].y, 1); // the tail keeps its place on the edge
}

TEST(BalloonGeometry, TailZeroLeavesTheRoundedBodyAlone)
{
    const auto b = widgets::LayoutBalloon(100, 40, 0, {100, 100}, kDesktop);
    EXPECT_EQ(b.body, (BalloonRect{0, 0, 116, 56}));
    EXPECT_EQ(b.client, (BalloonRect{8, 8, 108, 48}));
    int w = 0, h = 0;
    widgets::BalloonContentSize(0, 0, 90, 30, w, h);
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 38); // an empty header: the body 8 below the top
}

TEST(BalloonGeometry, FadesRunInStepsOf25)
{
    int alpha = 5;
    int steps = 0;
    // The call that finds alpha at 255 returns false, so ten steps are counted from eleven calls.
    while (widgets::FadeInStep(alpha, false))
        ++steps;
    EXPECT_EQ(alpha, 255);
    EXPECT_EQ(steps, 10); // 30, 55 ... 255, then the step that ends it
    alpha = 250;
    // One step of 25 would leave 225; with true as second argument a single call goes straight to
    // 0 and reports the end.
    EXPECT_FALSE(widgets::FadeOutStep(alpha, true));
    EXPECT_EQ(alpha, 0);
}

} // namespace
