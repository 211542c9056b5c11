/*
 * Checks the plain value code behind two widgets, without a window. The first part turns the
 * strings of an edit list into colours, options and folders and back; the second works on the
 * parts of a proportion bar, from item values to pixel borders, through a drag, and back to
 * values, then on labels and their shortening.
 */
#include <gtest/gtest.h>

#include "widgets/models/EditListValues.h"
#include "widgets/models/ProportionParts.h"

namespace {

using widgets::ProportionParts;
using widgets::RgbValue;

TEST(EditListValues, ColourValuesReadAndWrite)
{
    struct Case {
        const char* value;
        RgbValue rgb;
    };
    // Each number may have blanks and a sign, stops at the first other character, and keeps its
    // low byte: -1 gives 255, 256 gives 0, and x or a missing number gives 0. 99999999999 wraps to
    // 1215752191 in 32 bits, whose low byte is 255.
    const Case cases[] = {
        {"RGB(10,20,30)", {10, 20, 30}},  {"RGB( 1, -1 ,+7)", {1, 255, 7}}, {"RGB(256,x,3", {0, 0, 3}},
        {"rgb(1,2,3)", {0, 0, 0}},        {"RGB", {0, 0, 0}},              {"RGB(99999999999,2,3)", {0xFF & 1215752191, 2, 3}},
        {"RGB(5)", {5, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(widgets::ParseRgbValue(c.value), c.rgb) << c.value;
    EXPECT_EQ(widgets::FormatRgbValue({0, 0, 255}), "RGB(0,0,255)");
}

TEST(EditListValues, OptionsAreThePiecesBeforeBars)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(widgets::SplitOptions("JTAG Mode|Serial Mode|"), (V{"JTAG Mode", "Serial Mode"}));
    // Only a bar ends an option, so the "B" without one is dropped.
    EXPECT_EQ(widgets::SplitOptions("A|B"), (V{"A"}));
    EXPECT_EQ(widgets::SplitOptions("||"), (V{"", ""}));
    EXPECT_EQ(widgets::SplitOptions(""), V{});
    EXPECT_EQ(widgets::OptionIndex({"JTAG Mode", "Serial Mode"}, "serial mode"), 1);
    // An unknown text selects the first option; it isn't reported.
    EXPECT_EQ(widgets::OptionIndex({"JTAG Mode", "Serial Mode"}, "other"), 0);
    EXPECT_EQ(widgets::ChooserFolder("C:\\pics\\a.gif"), "C:\\pics");
    EXPECT_EQ(widgets::ChooserFolder("/home/u/a.gif"), "/home/u");
    EXPECT_EQ(widgets::ChooserFolder("a.gif"), "");
    // Five pixels away still counts as on the divider, six no longer.
    EXPECT_TRUE(widgets::OnDivider(95, 100));
    EXPECT_FALSE(widgets::OnDivider(106, 100));
}

TEST(ProportionBar, DraggingABorderTradesBetweenItsTwoParts)
{
    ProportionParts bar;
    bar.AddItem(25, "", 0);
    bar.AddItem(75, "", 0);
    EXPECT_EQ(bar.PartEnds(200), (std::vector<int>{50, 200}));
    // A quarter of 200 pixels puts the border at 50, and it can be caught up to 3 pixels away.
    EXPECT_EQ(bar.BorderAt(53, 200), 0);
    EXPECT_EQ(bar.BorderAt(54, 200), -1);
    ASSERT_TRUE(bar.BeginDrag(47, 200));
    // The border goes to the mouse itself: caught 3 pixels off at 47, it still lands on 100, half
    // the width.
    EXPECT_EQ(bar.DragTo(100, 200), 0);
    EXPECT_DOUBLE_EQ(bar.GetItemFraction(0), 0.5);
    EXPECT_EQ(bar.GetItemValue(0), 50u);
    EXPECT_EQ(bar.GetItemValue(1), 50u);
    bar.DragTo(-30, 200);
    EXPECT_EQ(bar.GetItemValue(0), 0u);
    EXPECT_DOUBLE_EQ(bar.GetItemFraction(0), 0.0);
    EXPECT_EQ(bar.GetItemValue(1), 100u);
}

TEST(ProportionBar, DragPastTheNextBorderEmptiesOnlyTheNextPart)
{
    ProportionParts bar;
    for (unsigned v : {40u, 30u, 30u})
        bar.AddItem(v, "", 0);
    ASSERT_TRUE(bar.BeginDrag(40, 100));
    // The borders are at 40 and 70, so the drag stops at 70 and the third part keeps its 30.
    bar.DragTo(90, 100);
    EXPECT_EQ(bar.GetItemValue(0), 70u);
    EXPECT_EQ(bar.GetItemValue(1), 0u);
    EXPECT_EQ(bar.GetItemValue(2), 30u);
}

TEST(ProportionBar, ItemsZeroSharesLabelsAndColours)
{
    ProportionParts bar;
    EXPECT_TRUE(bar.InsertItem(0, "", 0, 0));
    // With one item, 0 and 1 are the places to insert at; 2 would leave a gap.
    EXPECT_FALSE(bar.InsertItem(0, "", 2, 0));
    EXPECT_TRUE(bar.InsertItem(0, "", 1, 0));
    EXPECT_DOUBLE_EQ(bar.GetItemFraction(0), 0.0); // all zero: no share, no NaN
    EXPECT_EQ(bar.GetItemFraction(5), -1.0);
    EXPECT_EQ(bar.PartEnds(100), (std::vector<int>{0, 100}));

    ProportionParts labels;
    labels.AddItem(50, "%0.1f%%", 0xFFC8FF);
    labels.AddItem(50, "%s", 0x800000);
    labels.SetScale(0.1);
    EXPECT_EQ(labels.Label(0), "5.0%");
    EXPECT_EQ(labels.Label(1), "%s"); // not a number format: shown as it stands
    EXPECT_EQ(labels.PartAt(0).textColour, 0x000000u);
    EXPECT_EQ(labels.PartAt(1).textColour, 0xFFFFFFu);

    std::vector<std::string> tried;
    const auto width = [&](const std::string& s) {
        tried.push_back(s);
        return static_cast<int>(s.size()) * 10;
    };
    EXPECT_EQ(ProportionParts::Shorten("12.5%", 0, width), "...");
    // One character goes at a time, and a point left at the end is dropped too, so "12." and "12"
    // both try "12...". The bare dots are returned without being measured.
    EXPECT_EQ(tried, (std::vector<std::string>{"12.5%", "12.5...", "12...", "12...", "1..."}));
    EXPECT_EQ(ProportionParts::Shorten("12.5%", 50, width), "12.5%");
}

} // namespace
