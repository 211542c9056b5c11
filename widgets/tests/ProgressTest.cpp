/*
 * Checks the arithmetic behind progress captions, percent bars, busy segments, fades and printed
 * list pages with plain numbers and no window. The percent functions stand alone, while
 * BusySegments and ListPrintLayout keep state between calls. In their tests the order therefore
 * matters: mode, range and position are set before Layout, and Measure runs before the questions
 * about scale and pages.
 */
#include <gtest/gtest.h>

#include "widgets/models/ListPrintLayout.h"
#include "widgets/models/Progress.h"

namespace {

TEST(ProgressArithmetic, CaptionPercentRoundsHalfUpAndAnEmptyRangeIsZero)
{
    struct Case {
        int pos, lower, upper, percent;
    };
    // Positions outside the range are not clamped, so 6 in 0..3 gives 200, while an empty or
    // inverted range gives 0. The expected -24 for -1 in 0..4 is -25 + 0.5 = -24.5 cut towards
    // zero.
    const Case cases[] = {{1, 0, 3, 33}, {2, 0, 3, 67}, {3, 0, 3, 100}, {5, 5, 5, 0},  {3, 9, 2, 0},
                          {6, 0, 3, 200}, {0, 0, 100, 0}, {29, 0, 100, 29}, {-1, 0, 4, -24}};
    for (const Case& c : cases)
        EXPECT_EQ(widgets::ProgressPercent(c.pos, c.lower, c.upper), c.percent) << c.pos << "/" << c.upper;
    EXPECT_EQ(widgets::ProgressCaption("Progress", 33), "Progress [33%]");
}

TEST(ProgressArithmetic, PercentBarIsWholeNumbersUnclamped)
{
    EXPECT_EQ(widgets::PercentBarPercent(29, 0, 100), 29);
    // The width is cut, not rounded: 50 * 101 / 100 = 50.5 becomes 50.
    EXPECT_EQ(widgets::PercentBarWidth(50, 0, 100, 101), 50);
    EXPECT_EQ(widgets::PercentBarWidth(150, 0, 100, 100), 150);
    EXPECT_EQ(widgets::PercentBarPercent(-10, 0, 100), -10);
    EXPECT_EQ(widgets::PercentBarWidth(9, 0, 1000, 100), 0);
    EXPECT_EQ(widgets::PercentBarWidth(3, 5, 5, 100), 0);
}

TEST(BusySegments, BounceRunsEndToEndAndBack)
{
    widgets::BusySegments busy;
    std::vector<int> seen;
    for (int i = 0; i < 20; ++i) {
        busy.Step();
        seen.push_back(busy.GetPos());
    }
    // The end positions 9 and 0 are not repeated when the direction turns.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2}));
    busy.SetSegments(0);
    EXPECT_EQ(busy.GetSegments(), 1);
    EXPECT_EQ(busy.Layout(50, 10).size(), 1u);
}

TEST(BusySegments, ProgressFillsFromTheLowerEndOfTheRange)
{
    widgets::BusySegments busy;
    busy.SetMode(widgets::BusySegments::Progress);
    busy.SetPos(35);
    auto s = busy.Layout(110, 10); // segment width 10, gap 1
    EXPECT_TRUE(s[2].filled);
    EXPECT_FALSE(s[3].filled);
    // 35 of 100 over ten segments is 3.5, so three are full and the fourth shows 5 of its 10
    // pixels.
    EXPECT_EQ(s[3].partial, 5);
    busy.SetPos(100);
    s = busy.Layout(110, 10);
    for (const auto& seg : s) {
        EXPECT_TRUE(seg.filled);
        EXPECT_EQ(seg.partial, 0);
    }
    busy.SetRange(50, 150);
    busy.SetPos(100);
    s = busy.Layout(110, 10);
    EXPECT_TRUE(s[4].filled);
    EXPECT_FALSE(s[5].filled); // half of the range, not (lower + pos) / upper
    // An unknown mode is ignored and the earlier one stays.
    busy.SetMode(7);
    EXPECT_EQ(busy.GetMode(), widgets::BusySegments::Progress);
}

TEST(FadeArithmetic, StepsAndPixels)
{
    struct Case {
        long long ms;
        int step;
    };
    for (const Case& c : {Case{0, 5}, Case{100, 6}, Case{10, 3}, Case{2000, 49}})
        EXPECT_EQ(widgets::FadeStep(c.ms), c.step) << c.ms;
    const widgets::FadeRamp ramp(0xFFFFFF, 0x808080);
    EXPECT_EQ(ramp.ramp[0], 0x7F7F7Fu);
    // The blue channel is already 0 and stays there, without borrowing from green.
    EXPECT_EQ(ramp.FadePixel(0xFF0100, 0), 0xFE0000u); // 255 -> 254, 1 -> 0
}

TEST(ListPrintLayout, RowsPerPageScaleAndPages)
{
    widgets::ListPrintLayout layout;
    widgets::ListPrintMetrics m{4800, 6600, 600, 96, 600, 16, 6};
    ASSERT_TRUE(layout.Measure(m));
    EXPECT_EQ(layout.ScaleX(), 7);        // 4800 / (600 + 36)
    EXPECT_EQ(layout.ScaleY(), 6);
    EXPECT_EQ(layout.LinesPerPage(), 60); // 6600 / 96 - 8
    EXPECT_EQ(layout.PageCount(60), 1);
    EXPECT_EQ(layout.PageCount(61), 2);
    EXPECT_EQ(layout.PageCount(0), 0);
    int first = 0, end = 0;
    // Pages count from 1 and end is exclusive, cut to the row count, so page 2 holds rows 60 to
    // 99.
    layout.RowsOfPage(2, 100, first, end);
    EXPECT_EQ(first, 60);
    EXPECT_EQ(end, 100);
    EXPECT_EQ(widgets::ListPrintLayout::FooterText(1, 2), "Page 1 of 2");

    // A page too small for nine rows, and rows wider than the paper.
    widgets::ListPrintMetrics tiny{100, 100, 96, 96, 5000, 16, 6};
    ASSERT_TRUE(layout.Measure(tiny));
    // 100 / 16 - 8 is negative, so the count is raised to one row a page.
    EXPECT_EQ(layout.LinesPerPage(), 1);
    EXPECT_EQ(layout.ScaleX(), 1);
    EXPECT_EQ(layout.PageCount(3), 3);
    EXPECT_FALSE(layout.Measure(widgets::ListPrintMetrics{}));
}

} // namespace
