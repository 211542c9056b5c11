#include <gtest/gtest.h>

#include "widgets/models/MenuModel.h"

namespace {

using widgets::kMfByPosition;

// File: New, Open, -, Exit; Tools: View Log, Kestrad.
void Fill(OvrelMenuModel& menu)
{
    OvrelMenuModel::Entry file{0, "&File", "", {{57600, "&New", "Ctrl+N", {}}, {57601, "&Open...", "Ctrl+O", {}},
                                               {0, "", "", {}}, {57665, "E&xit", "", {}}}};
    OvrelMenuModel::Entry tools{0, "&Tools", "", {{49, "View &Log File...", "Ctrl+L", {}},
                                                 {506, "&Kestrad Programmer...", "Ctrl+M", {}}}};
    menu.Build({file, tools});
}

TEST(MenuModel, ATableBuildsTextsAcceleratorsAndPictures)
{
    OvrelMenuModel menu;
    Fill(menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 2u);
    OvrelMenuModel* file = menu.GetSubMenu("&File");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Item(0)->text, "&New\tCtrl+N");
    EXPECT_TRUE(file->Item(2)->IsSeparator());
    EXPECT_EQ(file->Item(2)->flags, 0x900u);
    EXPECT_TRUE(menu.LoadToolbars({8, 1002}));
    EXPECT_FALSE(menu.LoadToolbars({8, 77})); // all are tried, one fails
    EXPECT_EQ(file->Item(1)->imageSource, 8);
    EXPECT_EQ(file->Item(1)->imageIndex, 1);
    EXPECT_EQ(menu.FindItemData(506)->imageIndex, 15);   // on tool bar 8 after 15 buttons
    EXPECT_EQ(menu.FindItemData(57665)->imageSource, 1002);
    EXPECT_EQ(menu.GetSubMenu(std::string("E&xit")), nullptr); // not in the menu bar
}

TEST(MenuModel, MnemonicsIgnoreCaseAndDoubleAmpersands)
{
    OvrelMenuModel menu;
    Fill(menu);
    OvrelMenuModel* file = menu.GetSubMenu("&File");
    EXPECT_EQ(file->FindKeyboardShortcut('x'), 3);
    EXPECT_EQ(file->FindKeyboardShortcut('X'), 3);
    EXPECT_EQ(file->FindKeyboardShortcut('q'), -1);
    OvrelMenuModel plain;
    plain.AppendItem("Save && &Close", 0, 7);
    EXPECT_EQ(plain.FindKeyboardShortcut(' '), -1);
    EXPECT_EQ(plain.FindKeyboardShortcut('c'), 0);
}

TEST(MenuModel, EditingOperations)
{
    OvrelMenuModel menu;
    Fill(menu);
    OvrelMenuModel* file = menu.GetSubMenu("&File");
    OvrelMenuModel* tools = menu.GetSubMenu("&Tools");

    // Appending command 0 gives an owner-drawn separator.
    tools->AppendItem("", 0, 0);
    EXPECT_EQ(tools->Item(2)->flags, 0x900u);
    // Inserting by command goes into the sub menu that holds it, before it.
    ASSERT_TRUE(menu.InsertItem(57665, "&Close", 0, 57602));
    EXPECT_EQ(file->Item(3)->command, 57602u);
    EXPECT_EQ(file->Item(4)->command, 57665u);
    EXPECT_FALSE(menu.InsertItem(12345, "x", 0, 1));
    // A command in two popups changes in both.
    tools->AppendItem("&New", 0, 57600);
    EXPECT_TRUE(menu.ModifyItem("&New Chain", 57600, 8));
    EXPECT_EQ(file->Item(0)->text, "&New Chain");
    EXPECT_EQ(tools->Item(3)->text, "&New Chain");
    EXPECT_EQ(tools->Item(3)->imageIndex, 0);
    // Found by text, depth first.
    EXPECT_TRUE(menu.ModifyItemByText("E&xit Tarkon", "E&xit", 1002));
    EXPECT_EQ(file->Item(4)->text, "E&xit Tarkon");
    EXPECT_EQ(file->Item(4)->imageIndex, 0);
    // Texts by position and by command; positions past the end read nothing.
    std::string text;
    EXPECT_TRUE(menu.GetItemText(49, text, 0));
    EXPECT_EQ(text, "View &Log File...\tCtrl+L");
    EXPECT_FALSE(file->GetItemText(9, text, kMfByPosition));
    EXPECT_TRUE(menu.SetItemText(49, "&Log", 0));
    EXPECT_EQ(menu.FindItemData(49)->text, "&Log");
    // A popup goes with its whole tree.
    EXPECT_TRUE(menu.RemoveMenu(1, kMfByPosition));
    EXPECT_EQ(menu.GetMenuItemCount(), 1u);
    EXPECT_EQ(menu.FindItemData(49), nullptr);
}

TEST(MenuModel, RemoveByTextWithSeparatorOptions)
{
    OvrelMenuModel menu;
    for (std::uint32_t i = 0; i < 7; ++i)
        menu.AppendItem("item" + std::to_string(i), 0, i + 1);
    EXPECT_EQ(menu.RemoveMenuByText("item4", 3), 4);
    ASSERT_EQ(menu.GetMenuItemCount(), 4u);
    // 4, then the 3 before it, then 5 that moved down to 3.
    EXPECT_EQ(menu.Item(2)->text, "item2");
    EXPECT_EQ(menu.Item(3)->text, "item6");
    EXPECT_EQ(menu.RemoveMenuByText("nothing", 3), -1);
    EXPECT_EQ(menu.GetMenuItemCount(), 4u);
    EXPECT_EQ(menu.RemoveMenuByText("item0", 1), 0); // nothing stands before it
    EXPECT_EQ(menu.GetMenuItemCount(), 3u);
    // Only plain items of this menu count.
    OvrelMenuModel bar;
    bar.AppendPopup("item1");
    EXPECT_EQ(bar.FindItemIndexByText("item1"), -1);
}

TEST(MenuModel, LookGeometry)
{
    auto g = widgets::FlatGeometry(18, 18, true, 22);
    EXPECT_EQ(g.columnWidth, 25);
    EXPECT_EQ(g.dx, 4);
    EXPECT_EQ(g.textLeft, 33);
    EXPECT_EQ(g.dy, 2);
    g = widgets::FlatGeometry(18, 18, false, 21);
    EXPECT_EQ(g.columnWidth, 22);
    EXPECT_EQ(g.dx, 2);
    EXPECT_EQ(g.textLeft, 30);
    EXPECT_EQ(g.dy, 2);
    EXPECT_EQ(widgets::FlatGeometry(18, 18, false, 17).dy, 0);
    EXPECT_EQ(widgets::ClassicGeometry(18, 16, 20).dy, 0);
    EXPECT_EQ(widgets::ClassicGeometry(18, 16, 24).dy, 2);
    EXPECT_EQ(widgets::ClassicItemWidth(100, 18), 137);
    EXPECT_EQ(widgets::MixWithWhite(0x000000, 0.5), 0x7F7F7Fu);
    EXPECT_EQ(widgets::MixWithWhite(0x123456, 0), 0x123456u);
    EXPECT_EQ(widgets::MixWithWhite(0x123456, 1.5), 0x123456u);
    EXPECT_EQ(widgets::MixWithWhite(0x123456, 1), 0xFFFFFFu);
}

} // namespace
