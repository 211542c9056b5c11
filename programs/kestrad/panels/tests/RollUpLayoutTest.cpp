// The panel container's layout: the four panels stacked, captions that
// collapse and expand, and the background drag's limits.

#include <gtest/gtest.h>

#include "programs/kestrad/panels/RollUpLayout.h"

namespace {

using kestrad::RollUpLayout;
constexpr int kBar = RollUpLayout::kCaptionHeight + RollUpLayout::kGap;

// The main window's four panels, the second one hidden.
RollUpLayout FourPanels()
{
    RollUpLayout layout;
    layout.AddPanel(430, 300, true, false);
    layout.AddPanel(380, 60, false, true);
    layout.AddPanel(450, 120, true, false);
    layout.AddPanel(420, 90, true, false);
    return layout;
}

TEST(RollUpLayout, StacksTheShownPanelsAndCountsNothingForAHiddenOne)
{
    const RollUpLayout layout = FourPanels();
    EXPECT_EQ(layout.ContentWidth(), 450);
    EXPECT_EQ(layout.ContentHeight(), 3 * kBar + 300 + 120 + 90);
    EXPECT_EQ(layout.PanelPlace(2).y, kBar + 300 + kBar);
    EXPECT_FALSE(layout.PanelPlace(1).visible);
    EXPECT_EQ(layout.CaptionAt(10, kBar + 300 + 5), 2) << "the hidden panel's caption is never hit";
}

TEST(RollUpLayout, AnExpandedPanelScrollsIntoViewButNeverItsTopOutOfIt)
{
    RollUpLayout layout = FourPanels();
    layout.SetPanelState(3, true, true, true, 450, 200);
    layout.SetPanelState(0, true, true, true, 450, 200);
    EXPECT_EQ(layout.ScrollY(), 0) << "collapsing never scrolls";
    // Panel 3 expanded in a small window: its bottom is brought up to the
    // window's bottom, its top no higher than the window's top.
    layout.Toggle(3, 450, 100);
    const RollUpLayout::Rect caption = layout.CaptionRect(3);
    EXPECT_EQ(caption.top, 0);
    EXPECT_LT(layout.ScrollY(), 0);
}

// The last panel brought into a window too low for the content: its whole
// caption and body in view, or its top at the window's top when it is taller
// than the window; a hidden panel or one in view already moves nothing.
TEST(RollUpLayout, APanelOutOfViewIsScrolledIn)
{
    struct Case {
        const char* name;
        int index, clientHeight;
        bool moves;
        int top; // of its caption in the window, when it moves
    } cases[] = {
        {"below the window", 3, 300, true, 300 - kBar - 90},
        {"taller than the window", 3, 60, true, 0},
        {"in view already", 0, 300, false, 0},
        {"hidden", 1, 300, false, 0},
    };
    for (const Case& c : cases) {
        RollUpLayout layout = FourPanels();
        EXPECT_EQ(layout.ScrollIntoView(c.index, 450, c.clientHeight), c.moves) << c.name;
        if (!c.moves) {
            EXPECT_EQ(layout.ScrollY(), 0) << c.name;
            continue;
        }
        EXPECT_EQ(layout.CaptionRect(c.index).top, c.top) << c.name;
        EXPECT_FALSE(layout.ScrollIntoView(c.index, 450, c.clientHeight)) << c.name << ": once is enough";
    }
}

TEST(RollUpLayout, DragStopsAtTheContentEdgesAndResizePullsBack)
{
    RollUpLayout layout = FourPanels();
    EXPECT_FALSE(layout.Drag(0, -50, 1000, 1000)) << "a window larger than the content does not drag";
    EXPECT_TRUE(layout.Drag(0, -10000, 450, 200));
    EXPECT_EQ(layout.ScrollY(), 200 - layout.ContentHeight());
    EXPECT_FALSE(layout.Drag(0, -5, 450, 200));
    EXPECT_TRUE(layout.Drag(0, 40, 450, 200));
    EXPECT_EQ(layout.ScrollY(), 240 - layout.ContentHeight());
    layout.Resize(450, 400);
    EXPECT_EQ(layout.ScrollY(), 400 - layout.ContentHeight());
    layout.Resize(450, 5000);
    EXPECT_EQ(layout.ScrollY(), 0) << "never a positive offset";
}

TEST(RollUpLayout, NothingChangedIsReportedAsSuch)
{
    RollUpLayout layout = FourPanels();
    EXPECT_FALSE(layout.SetPanelState(0, true, false, true, 450, 700));
    EXPECT_FALSE(layout.SetPanelState(7, true, false, true, 450, 700));
    EXPECT_TRUE(layout.SetPanelState(1, true, true, true, 450, 700));
    EXPECT_EQ(layout.ContentHeight(), 4 * kBar + 300 + 120 + 90);
}

} // namespace
