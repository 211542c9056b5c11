/*
 * Checks how ResizeLayout moves controls when their dialog changes size. Init takes the rules, the
 * starting rectangles and the starting client area; Resize then takes a new area with one
 * visibility flag per control and returns the rectangles in the same order. One layout object is
 * resized several times to show that earlier sizes leave no trace.
 */
#include <gtest/gtest.h>

#include "widgets/models/ResizeRules.h"

namespace {

using widgets::EdgeRule;
using widgets::ResizeLayout;
using widgets::ResizeRect;
using widgets::ResizeRule;

const EdgeRule kFollowLeft{1, 0, 1}, kFollowTop{1, 0, 2}, kFollowRight{1, 0, 3}, kFollowBottom{1, 0, 4};
const EdgeRule kScaleLeft{2, 0, 1}, kScaleRight{2, 0, 1};

TEST(ControlResizer, StickToBottomShareWidthAndBackToTheStart)
{
    ResizeLayout layout;
    // A button sticking to the bottom; a button sharing the width; a list
    // growing with the dialog.
    layout.Init({{1, kFollowLeft, kFollowBottom, {3, 0, 0}, {4, 0, 0}},
                 {2, kScaleLeft, kFollowTop, kScaleRight, {4, 0, 0}},
                 {3, kFollowLeft, kFollowTop, kFollowRight, kFollowBottom}},
                {{10, 170, 80, 190}, {100, 10, 175, 30}, {10, 40, 290, 160}}, {0, 0, 300, 200});
    const std::vector<bool> visible{true, true, true};
    // The dialog grows by 40, so the button's top goes from 170 to 210 and its height of 20 is
    // kept.
    auto r = layout.Resize({0, 0, 300, 240}, visible);
    EXPECT_EQ(r[0], (ResizeRect{10, 210, 80, 230}));
    r = layout.Resize({0, 0, 600, 200}, visible);
    EXPECT_EQ(r[0], (ResizeRect{10, 170, 80, 190}));
    // The width doubles from 300 to 600, so both scaled edges double: 100 to 200 and 175 to 350.
    EXPECT_EQ(r[1], (ResizeRect{200, 10, 350, 30}));
    EXPECT_EQ(r[2], (ResizeRect{10, 40, 590, 160}));
    r = layout.Resize({0, 0, 300, 200}, visible);
    EXPECT_EQ(r[2], (ResizeRect{10, 40, 290, 160}));
}

TEST(ControlResizer, OverlapCollapsesTheLaterVisibleControlOnly)
{
    ResizeLayout layout;
    // The second control sticks to the bottom and runs into the first.
    layout.Init({{1, kFollowLeft, kFollowTop, kFollowLeft, kFollowTop},
                 {2, kFollowLeft, kFollowBottom, kFollowLeft, kFollowBottom}},
                {{10, 10, 100, 60}, {10, 150, 100, 190}}, {0, 0, 300, 200});
    // The height drops by 120, which puts the second control at 30 to 70, across the first one's
    // 10 to 60. Hidden, it takes no part in the overlap check and keeps that rectangle.
    auto r = layout.Resize({0, 0, 300, 80}, {true, true});
    EXPECT_EQ(r[1], ResizeRect{});
    r = layout.Resize({0, 0, 300, 80}, {true, false});
    EXPECT_EQ(r[1], (ResizeRect{10, 30, 100, 70}));
    r = layout.Resize({0, 0, 300, 200}, {true, true});
    EXPECT_EQ(r[1], (ResizeRect{10, 150, 100, 190}));
}

} // namespace
