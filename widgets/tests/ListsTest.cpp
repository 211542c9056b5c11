/*
 * Checks the small models behind the widgets by calling them directly and comparing their results
 * with worked values. The list tests run actions over selected items and compare the whole order
 * as one string, which shows a lost, doubled or misplaced item at once. The others cover popup
 * menu layout, seven-segment digits and their number formats, fonts, option pages, link targets,
 * tray tips and background pictures. RecordingHost holds the settings that the background model
 * writes and reads back.
 */
#include <gtest/gtest.h>

#include "widgets/models/ActionList.h"
#include "widgets/models/Background.h"
#include "widgets/models/LogFont.h"
#include "widgets/models/OptionPageList.h"
#include "widgets/models/PopupModel.h"
#include "widgets/models/SevenSegment.h"
#include "widgets/models/RecordingHost.h"

namespace {

using widgets::ActionListModel;
using widgets::ButtonRule;

// Writes each text, a star if it is selected, and a blank, so an expected string ends in a blank
// too.
std::string Order(const ActionListModel& list)
{
    std::string out;
    for (int i = 0; i < list.GetCount(); ++i)
        out += list.Item(i).text + (list.Item(i).selected ? "*" : "") + " ";
    return out;
}

// Gives the same flags for every item it is asked about. As the tests below show, 1 deletes, 2
// deselects, 4 moves up and 8 moves down, and they can be combined.
struct FixedAction : widgets::CListAction {
    std::uint32_t answer;
    explicit FixedAction(std::uint32_t a) : answer(a) {}
    void HandleItem(int, const std::string&, std::intptr_t, std::uint32_t& flags) override { flags = answer; }
};

ActionListModel Letters()
{
    ActionListModel list;
    // The data is the letter's own code, so a test can tell whether it travelled with the text.
    for (const char* t : {"a", "b", "c", "d", "e"})
        list.AddItem(t, t[0]);
    return list;
}

TEST(ActionList, ButtonRules)
{
    ActionListModel list = Letters();
    // The first value holds the conditions, the second the fewest items the list must have. Here 4
    // bars a selected first item, and without 2 a second selected item disables the button.
    const ButtonRule up{1 | 4, 1};
    const ButtonRule onlyFour{4, 0};
    EXPECT_FALSE(list.ButtonEnabled(up)); // nothing selected
    EXPECT_FALSE(list.ButtonEnabled(onlyFour));
    list.Select(0);
    EXPECT_FALSE(list.ButtonEnabled(up)); // the first is selected
    // -1 clears the whole selection. Select() adds to it, so item 0 would otherwise still count.
    list.Deselect(-1);
    list.Select(2);
    EXPECT_TRUE(list.ButtonEnabled(up));
    list.Select(3);
    EXPECT_FALSE(list.ButtonEnabled(up)); // two selected
    EXPECT_TRUE(list.ButtonEnabled({1 | 2, 1}));
    EXPECT_FALSE(list.ButtonEnabled({1 | 2, 6})); // too few items
    EXPECT_TRUE(list.ButtonEnabled({0, 5}));
    list.Select(4);
    EXPECT_FALSE(list.ButtonEnabled({1 | 2 | 8, 1})); // the last is selected
}

TEST(ActionList, BlocksMoveAndDeletesRunFromTheHighestIndex)
{
    ActionListModel list = Letters();
    list.Select(2);
    list.Select(3);
    FixedAction up(4), down(8), del(1), deselect(2), upUnselected(4 | 2);
    // Both items pass b as a block, keep their order and stay selected, so the action can be run
    // again.
    list.RunAction(&up);
    EXPECT_EQ(Order(list), "a c* d* b e ");
    list.RunAction(&down);
    list.RunAction(&down);
    EXPECT_EQ(Order(list), "a b e c* d* ");
    list.RunAction(&down); // the block is at the end: nothing moves, nothing is lost
    EXPECT_EQ(Order(list), "a b e c* d* ");
    list.RunAction(&upUnselected);
    EXPECT_EQ(Order(list), "a b c d e ");
    list.Select(0);
    list.Select(1);
    // b has room above it only if a moves; a cannot, so b must stay too, or the two would swap.
    list.RunAction(&up); // the first item cannot go up
    EXPECT_EQ(Order(list), "a* b* c d e ");
    list.RunAction(&deselect);
    EXPECT_EQ(list.GetSelectedCount(), 0);
    list.Select(1);
    list.Select(3);
    // Deleting index 1 first would shift e to index 3 and remove it instead of d; from the top
    // down the lower indexes stay valid.
    list.RunAction(&del);
    EXPECT_EQ(Order(list), "a c e ");
    // -1 reports a move that was not possible at either end, and the order is left as it was.
    EXPECT_EQ(list.MoveUp(0, true), -1);
    EXPECT_EQ(list.MoveDown(2, true), -1);
    EXPECT_EQ(Order(list), "a c e ");
    list.Select(1);
    list.RunAction(nullptr); // no default action: nothing happens
    EXPECT_EQ(Order(list), "a c* e ");
}

TEST(ActionList, TheDualListMovesSelectedItemsWithTheirData)
{
    ActionListModel left = Letters();
    ActionListModel right;
    // Each action is built on the list it moves items into, so each list gets the action that
    // names the other.
    widgets::CListMoveAction toRight(right), toLeft(left);
    left.SetDefaultAction(&toRight);
    right.SetDefaultAction(&toLeft);
    left.Select(0);
    left.Select(2);
    left.Select(4);
    // A null action runs the list's default one. The items arrive in their old order and
    // unselected.
    left.RunAction(nullptr);
    EXPECT_EQ(Order(left), "b d ");
    EXPECT_EQ(Order(right), "a c e ");
    EXPECT_EQ(right.Item(1).data, 'c');
    right.Select(1);
    right.RunAction(nullptr);
    // A moved item is added at the end; c does not return to its old place between b and d.
    EXPECT_EQ(Order(left), "b d c ");
}

TEST(FlatPopup, LayoutHitsMnemonicsAndTexts)
{
    widgets::FlatPopupModel menu;
    int w = 0, h = 0;
    menu.Measure([](const auto&) { return 0; }, w, h);
    // An empty menu still has its fixed size: 42 wide, and 3 above plus 2 below make 5 high.
    EXPECT_EQ(w, 42);
    EXPECT_EQ(h, 5);
    menu.AppendItem(6, "Caption", 0, -1);
    menu.AppendItem(0, "&Program", 35, 0);
    menu.AppendItem(1, "", 0, -1);
    menu.AppendItem(8, "&Grey", 36, -1);
    EXPECT_FALSE(menu.AppendPopup(1, "x", nullptr, -1));
    // Stands in for font measuring at 6 pixels a character. The widest text has 8 characters with
    // its ampersand, which gives 48 on top of the fixed 42.
    menu.Measure([](const auto& item) { return static_cast<int>(item.text.size()) * 6; }, w, h);
    EXPECT_EQ(w, 42 + 8 * 6);
    EXPECT_EQ(h, 3 + 17 + 17 + 5 + 17 + 2);
    EXPECT_EQ(menu.HitTest(10, 10, w, h), -1); // the caption
    // The caption takes y 3 to 19, so 25 falls in the second row, index 1. At x 2 the point is
    // still in the border and hits nothing.
    EXPECT_EQ(menu.HitTest(10, 25, w, h), 1);
    EXPECT_EQ(menu.HitTest(2, 25, w, h), -1);
    EXPECT_EQ(menu.Mnemonic('P'), 1);
    EXPECT_EQ(menu.Mnemonic('g'), -1); // grey items take no mnemonic
    std::string text;
    EXPECT_FALSE(menu.GetItemText(35, text, 8, false)); // "&Program" needs 9
    EXPECT_TRUE(menu.GetItemText(35, text, 9, false));
    EXPECT_EQ(text, "&Program");
    int x = 1900, y = 1000;
    // Moved back just far enough to fit: 1920 - 100 and 1040 - 200.
    widgets::FlatPopupModel::FitInto(x, y, 100, 200, 1920, 1040);
    EXPECT_EQ(x, 1820);
    EXPECT_EQ(y, 840);
    x = 10;
    y = 10;
    // Larger than the area, so fitting the far edges would give negative values; the top left
    // corner wins at 0.
    widgets::FlatPopupModel::FitInto(x, y, 3000, 3000, 1920, 1040);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(SevenSegment, SizesPositionsAndGlyphs)
{
    const auto s40 = widgets::SegmentSizesFor(40);
    EXPECT_EQ(s40.thickness, 2);
    EXPECT_EQ(s40.length, 14);
    const auto s10 = widgets::SegmentSizesFor(10);
    EXPECT_EQ(s10.thickness, 1);
    EXPECT_EQ(s10.length, 3);
    // A digit advances 22 to the next digit, but the colon is narrower: 16 from the 2 to the colon
    // and 15 from there to the 3.
    EXPECT_EQ(widgets::CharacterPositions("12:34", s40), (std::vector<int>{0, 22, 38, 53, 75}));
    EXPECT_EQ(widgets::PadToDigits("5", 8), "       5");
    // Seven bits, one for each segment, with the lowest bit unused by the 8.
    EXPECT_EQ(widgets::SegmentsOf('8'), 0xFE);
    EXPECT_EQ(widgets::SegmentsOf(' '), 0);
    EXPECT_EQ(widgets::SegmentLines('1', widgets::SegmentsOf('1'), 0, s40).size(), 2u);
    // A colon has no segments, yet it gets two lines of its own for the dots.
    EXPECT_EQ(widgets::SegmentLines(':', 0, 0, s40).size(), 2u);
}

TEST(SevenSegment, ATextIsNeverAFormat)
{
    struct Case {
        const char* format;
        double value;
        bool floating;
        const char* shown;
    };
    // A text is used as a format only with a single number conversion that fits the value's kind;
    // otherwise it is shown as it stands. Given to printf, "%s%s%n" would read arguments that were
    // not passed. "%f" stays because the value is not marked floating, and "%99999d" because of
    // its width.
    const Case cases[] = {
        {"%.3d", 7, false, "007"},         {"%.2f", 1.5, true, "1.50"},   {"00:01:02", 5, false, "00:01:02"},
        {"%s%s%n", 1, false, "%s%s%n"},    {"%d %d", 1, false, "%d %d"},   {"%d%%", 50, false, "50%"},
        {"%f", 2, false, "%f"},            {"%99999d", 1, false, "%99999d"}, {"x%ldy", 12, false, "x12y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(widgets::FormatDisplayValue(c.format, c.value, c.floating), c.shown) << c.format;
}

TEST(SmallModels, FontsStringArraysPagesLinksTipsAndBackground)
{
    CLogFont font;
    EXPECT_EQ(font.Description().height, -10);
    EXPECT_EQ(font.Description().weight, 0);
    font.SetBold(false);
    EXPECT_EQ(font.Description().weight, 400);
    font.SetPointSize(100, 96);
    // The size is in tenths of a point: 100 * 96 / 720 is 13.3, kept as -13.
    EXPECT_EQ(font.Description().height, -13);
    const std::string longFace(45, 'F');
    font.SetFaceName(longFace);
    EXPECT_EQ(font.Description().faceName, longFace); // any length
    EXPECT_EQ(font.Description().height, -13);
    const auto back = LogFontDescription::FromBytes(font.Description().ToBytes());
    // The byte form has room for 31 characters of the name, so 45 are cut there, while the object
    // itself keeps them all.
    EXPECT_EQ(back.faceName, std::string(31, 'F'));
    EXPECT_EQ(back.weight, 400);

    CStringArrayEx strings;
    EXPECT_EQ(strings.Find("a"), -1);
    strings = {};
    strings.push_back("A");
    strings.push_back("a");
    // The search minds case: "A" at index 0 is passed over.
    EXPECT_EQ(strings.Find("a"), 1);

    // Only the addresses are used, as page identities; the values are never set.
    int A, B, A1, A2, Stranger;
    widgets::OptionPageList<int> pages;
    pages.AddPage(&A);
    pages.AddPage(&B);
    EXPECT_TRUE(pages.AddChildPage(&A1, &A));
    EXPECT_TRUE(pages.AddChildPage(&A2, &A));
    EXPECT_FALSE(pages.AddChildPage(&A2, &Stranger));
    ASSERT_EQ(pages.Entries().size(), 4u);
    // Children go after their parent and its earlier children, so A1 and A2 come before B although
    // B was added first. The refused child adds no entry.
    EXPECT_EQ(pages.Entries()[1].page, &A1);
    EXPECT_EQ(pages.Entries()[2].page, &A2);
    EXPECT_EQ(pages.Entries()[3].page, &B);

    EXPECT_EQ(widgets::HyperlinkTarget("", "support@brenvok.example"), "mailto:support@brenvok.example");
    EXPECT_EQ(widgets::HyperlinkTarget("", "mailto:a@b"), "mailto:a@b");
    EXPECT_EQ(widgets::HyperlinkTarget("https://x.example", "a@b"), "https://x.example");
    EXPECT_EQ(widgets::TrayTip(std::string(80, 't')).size(), 63u);

    widgets::RecordingHost host;
    auto settings = widgets::BackgroundSettings::Read(host, 0x808080);
    EXPECT_EQ(settings.backColor, 0x808080u);
    EXPECT_TRUE(settings.fileName.empty());
    settings.displayMode = 1;
    settings.fileName = "/gone.bmp";
    settings.Write(host);
    EXPECT_EQ(widgets::BackgroundSettings::Read(host, 0).fileName, "/gone.bmp");
    bool fill = false;
    // Mode 1 centres the picture, and one wider than the area starts outside it: (100 - 300) / 2
    // is -100.
    EXPECT_EQ(widgets::PicturePlacements(settings, 300, 200, 100, 100, fill).at(0).x, -100);
    settings.displayMode = 0;
    // Mode 0 tiles: 40 pixels need three columns for 100 and two rows for 50, partly cut off, so
    // six in all.
    EXPECT_EQ(widgets::PicturePlacements(settings, 40, 40, 100, 50, fill).size(), 6u);
    EXPECT_FALSE(fill);
}

} // namespace
