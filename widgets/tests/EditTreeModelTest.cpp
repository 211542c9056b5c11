/*
 * Tests the tree's rules on the model alone, with no window. Presses and keys go in as direct
 * calls; results come back as return values, as the selection and item state, and as codes passed
 * to `notify`. Keys act on the selected item, so a test first selects one, either directly or
 * through a press that does so. `FlashTree` supplies the usual tree, in which a flash entry has
 * four children, among them its file at index 1, its operation at 2 and its options at 3. Item 0
 * means "no item" throughout and ends every walk.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "widgets/tests/EditTreeTestSupport.h"

namespace widgets {
namespace {

using testing::FlashTree;

// GoogleTest builds a new fixture for each test, so `notices` starts empty. The callback is in
// place before any `FlashTree` is built, and checks for an empty list therefore cover the building
// too.
struct EditTreeModelTest : ::testing::Test {
    EditTreeModel tree;
    std::vector<int> notices;
    void SetUp() override
    {
        tree.notify = [this](int code) { notices.push_back(code); };
    }
};

TEST_F(EditTreeModelTest, ABoxToggledByClickOrKeyShowsItsImageAndCheckTogether)
{
    FlashTree t(tree);
    EXPECT_FALSE(tree.GetCheck(t.erase));
    EXPECT_EQ(tree.GetStateValue(t.erase), 11);

    // One press both toggles the box and selects it; the key presses further down rely on that
    // selection.
    tree.OnLButtonDown(t.erase);
    EXPECT_EQ(tree.GetItemImage(t.erase), kTiChecked);
    EXPECT_TRUE(tree.GetCheck(t.erase));
    EXPECT_EQ(tree.GetSelectedItem(), t.erase);

    tree.OnLButtonDown(t.erase);
    EXPECT_EQ(tree.GetItemImage(t.erase), kTiUnchecked);
    EXPECT_FALSE(tree.GetCheck(t.erase));

    // Each key is pressed twice, on and off again, so the second key also starts from an unchecked
    // box.
    for (EditTreeModel::Key key : {EditTreeModel::Key::Space, EditTreeModel::Key::Enter}) {
        EXPECT_TRUE(tree.OnKeyDown(key).consumed);
        EXPECT_EQ(tree.GetItemImage(t.erase), kTiChecked);
        EXPECT_TRUE(tree.GetCheck(t.erase));
        tree.OnKeyDown(key);
        EXPECT_FALSE(tree.GetCheck(t.erase));
    }
    EXPECT_TRUE(notices.empty());
}

TEST_F(EditTreeModelTest, TheFlashGroupOffersItsMenuOnlyBelowEightEntries)
{
    FlashTree t(tree, 7);
    EXPECT_EQ(tree.OnRButtonDown(t.flashGroup), kTmFlashGroup);
    EXPECT_EQ(tree.OnKeyDown(EditTreeModel::Key::Insert).menu, kTmFlashGroup);
    // This takes the group from 7 entries to 8, the limit. The right press still selects the group
    // and Insert is still consumed, but neither offers a menu any more.
    t.AddFlash(tree);
    EXPECT_EQ(tree.OnRButtonDown(t.flashGroup), kTmNone);
    EXPECT_EQ(tree.GetSelectedItem(), t.flashGroup);
    const EditTreeModel::KeyResult insert = tree.OnKeyDown(EditTreeModel::Key::Insert);
    EXPECT_TRUE(insert.consumed);
    EXPECT_EQ(insert.menu, kTmNone);
    EXPECT_EQ(tree.OnRButtonDown(t.root), kTmRoot);
    EXPECT_TRUE(notices.empty());
    // The menu's command tells the parent, which adds the entry.
    tree.OnCommand(kTcAddFlash);
    EXPECT_EQ(notices, std::vector<int>{kTnAddFlash});
}

TEST_F(EditTreeModelTest, DeleteRemovesAFlashEntryWithItsChildrenButNeverTheLastOne)
{
    FlashTree t(tree, 1);
    tree.SelectItem(t.flashes[0]);
    // The key counts as handled even though the only entry is kept, so the result does not tell
    // whether anything was deleted.
    EXPECT_TRUE(tree.OnKeyDown(EditTreeModel::Key::Delete).consumed);
    EXPECT_TRUE(tree.Exists(t.flashes[0]));

    t.AddFlash(tree);
    const int before = tree.GetCount();
    tree.SelectItem(t.flashes[1]);
    tree.OnKeyDown(EditTreeModel::Key::Delete);
    EXPECT_FALSE(tree.Exists(t.flashes[1]));
    // Five items go: the entry itself and its four children.
    EXPECT_EQ(tree.GetCount(), before - 5);
    EXPECT_EQ(tree.GetChildCount(t.flashGroup), 1);
    // Delete on another kind of item does nothing.
    tree.SelectItem(t.device);
    tree.OnKeyDown(EditTreeModel::Key::Delete);
    EXPECT_TRUE(tree.Exists(t.device));
}

TEST_F(EditTreeModelTest, KeysOnItemsThatChooseNothingAreSwallowedWithoutANotice)
{
    FlashTree t(tree);
    EXPECT_TRUE(tree.OnKeyDown(EditTreeModel::Key::Escape).consumed);
    for (TreeItem item : {t.root, t.deviceGroup, t.deviceOperation, t.flashGroup}) {
        tree.SelectItem(item);
        EXPECT_TRUE(tree.OnKeyDown(EditTreeModel::Key::Enter).consumed);
        EXPECT_TRUE(tree.OnKeyDown(EditTreeModel::Key::Space).consumed);
    }
    EXPECT_TRUE(notices.empty());
    // A key the model has no rule for is reported as not consumed, which lets the caller pass it
    // on.
    EXPECT_FALSE(tree.OnKeyDown(EditTreeModel::Key::Other).consumed);
}

TEST_F(EditTreeModelTest, ChoosingItemsSendTheirNoticesByImage)
{
    FlashTree t(tree);
    // The second child of a flash entry is its file item.
    const TreeItem flashFile = tree.GetNextSiblingItem(tree.GetChildItem(t.flashes[0]));
    struct Case {
        TreeItem item;
        int code;
    };
    const Case cases[] = {{t.device, kTnSelectDevice},
                          {t.deviceFile, kTnBrowseDeviceFile},
                          {t.flashes[0], kTnSelectFlash},
                          {flashFile, kTnBrowseFlashFile}};
    for (const Case& c : cases) {
        notices.clear();
        EXPECT_TRUE(tree.OnLButtonDblClk(c.item));
        EXPECT_EQ(tree.GetSelectedItem(), c.item);
        // The double click has already selected the item, so both keys act on it without another
        // SelectItem.
        tree.OnKeyDown(EditTreeModel::Key::Enter);
        tree.OnKeyDown(EditTreeModel::Key::Space);
        // The double click, Enter and Space each send the code once, hence three copies. The
        // parentheses matter: braces would make a vector of the two numbers 3 and c.code.
        EXPECT_EQ(notices, std::vector<int>(3, c.code)) << tree.GetItemText(c.item);
    }
    // Any other item is left to the tree's own double click (expanding).
    notices.clear();
    EXPECT_FALSE(tree.OnLButtonDblClk(t.flashGroup));
    EXPECT_TRUE(notices.empty());
}

TEST_F(EditTreeModelTest, RightClicksSendTheirNoticesByImage)
{
    FlashTree t(tree);
    // The two address items are added here, under the entry's options, with the images that decide
    // their notices.
    const TreeItem options = tree.Children(t.flashes[0])[3];
    const TreeItem start = tree.InsertItemWithImage("Starting Address:", options, kTreeLast, kTiStart);
    const TreeItem end = tree.InsertItemWithImage("Ending Address:", options, kTreeLast, kTiEnd);
    const TreeItem operation = tree.Children(t.flashes[0])[2];
    struct Case {
        TreeItem item;
        int code;
    };
    // The device file and the flash entry answer a right press with other codes than a double
    // click: the file sends kTnDefaultDeviceFile here but kTnBrowseDeviceFile there.
    const Case cases[] = {{t.deviceOperation, kTnDeviceOperation}, {operation, kTnFlashOperation},
                          {start, kTnStartAddress},                {end, kTnEndAddress},
                          {t.deviceFile, kTnDefaultDeviceFile},    {t.flashes[0], kTnFlashRightClick}};
    for (const Case& c : cases) {
        notices.clear();
        EXPECT_EQ(tree.OnRButtonDown(c.item), kTmNone);
        EXPECT_EQ(tree.GetSelectedItem(), c.item);
        EXPECT_EQ(notices, std::vector<int>{c.code});
    }
    notices.clear();
    // The root is selected first so that a moved selection would show. A right press on the device
    // is ignored altogether: no menu, no notice, and the root stays selected, unlike the items
    // above.
    tree.SelectItem(t.root);
    EXPECT_EQ(tree.OnRButtonDown(t.device), kTmNone);
    EXPECT_EQ(tree.GetSelectedItem(), t.root);
    EXPECT_TRUE(notices.empty());
}

// The part decides first and x only refines it: x 60 lies within the label, yet Indent and Nowhere
// miss. To the right, a left press 900 pixels past the label's end hits and one 1000 past it
// misses. At x 40, 10 pixels before the label, the left button hits and the right one does not.
// Beyond the client area the right button and the double click hit, but a left press does not.
TEST(EditTreeHitRule, TheLabelIsWidenedToTheRightAndForTheLeftButtonToTheLeft)
{
    using Part = EditTreeModel::HitPart;
    using Button = EditTreeModel::Button;
    struct Case {
        Part part;
        int x;
        Button button;
        bool hits;
    };
    // The label spans 50 to 150.
    const Case cases[] = {
        {Part::RightOfItem, 1050, Button::Left, true},  // 900 right of the label
        {Part::RightOfItem, 1150, Button::Left, false},
        {Part::Label, 60, Button::Right, true},
        {Part::Icon, 40, Button::Left, true}, // 100 to the left for the left button
        {Part::Icon, 40, Button::Right, false},
        {Part::RightOfClient, 500, Button::Right, true},
        {Part::RightOfClient, 500, Button::Double, true},
        {Part::RightOfClient, 500, Button::Left, false},
        {Part::Indent, 60, Button::Left, false},
        {Part::Nowhere, 60, Button::Double, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditTreeModel::Hits(c.part, c.x, 50, 150, c.button), c.hits) << c.x;
}

TEST_F(EditTreeModelTest, HoverTipsFollowTheTextAndImage)
{
    FlashTree t(tree);
    const TreeItem flashOp = tree.Children(t.flashes[0])[2];
    using Tip = EditTreeModel::Tip;
    struct Case {
        TreeItem item;
        const char* text; // null: as built
        EditTreeModel::HitPart part;
        Tip::Kind kind;
        const char* tip;
    };
    // The order matters, because all cases share one tree and a text set by one stays for the
    // later ones. The operation item is therefore tried with its initial text before
    // "Erase,Program,Verify" replaces it.
    const Case cases[] = {
        {t.flashes[0], nullptr, EditTreeModel::HitPart::Label, Tip::Show, "Double Click to Select Device"},
        {t.device, nullptr, EditTreeModel::HitPart::Icon, Tip::Show, "Double Click to Select Device"},
        {t.flashes[0], nullptr, EditTreeModel::HitPart::RightOfItem, Tip::Hide, ""},
        {t.flashGroup, nullptr, EditTreeModel::HitPart::Label, Tip::Show, "Right Click to Add Device"},
        {t.deviceFile, nullptr, EditTreeModel::HitPart::Label, Tip::Show, "Double Click to Select File"},
        {flashOp, nullptr, EditTreeModel::HitPart::Label, Tip::Hide, ""},
        {flashOp, "Erase,Program,Verify", EditTreeModel::HitPart::Label, Tip::Show, "Right Click to Change Operation"},
        {t.deviceOperation, "Bypass", EditTreeModel::HitPart::Label, Tip::Show, "Right Click to Change Operation"},
        {t.root, nullptr, EditTreeModel::HitPart::Label, Tip::Hide, ""},
        // "New" on an item that is no device, and a file item's placeholder
        // under another image, leave the tip as it is.
        {t.root, "New things", EditTreeModel::HitPart::Label, Tip::Keep, ""},
        {t.root, "Data File: x", EditTreeModel::HitPart::Label, Tip::Keep, ""},
        {t.root, "   ", EditTreeModel::HitPart::Label, Tip::Keep, ""},
    };
    for (const Case& c : cases) {
        if (c.text)
            tree.SetItemText(c.item, c.text);
        const Tip tip = tree.TipFor(c.item, c.part);
        EXPECT_EQ(tip.kind, c.kind) << tree.GetItemText(c.item);
        EXPECT_EQ(tip.text, c.tip) << tree.GetItemText(c.item);
    }
    // With the group full there is nothing to add, so its "Right Click to Add Device" tip is no
    // longer offered. The answer is Keep, not Hide: a tip already showing is left alone.
    while (tree.GetChildCount(t.flashGroup) < kMaxFlashDevices)
        t.AddFlash(tree);
    EXPECT_EQ(tree.TipFor(t.flashGroup, EditTreeModel::HitPart::Label).kind, Tip::Keep);
}

TEST_F(EditTreeModelTest, FindingCountingAndWalkingFollowPreOrder)
{
    FlashTree t(tree, 2);
    EXPECT_EQ(tree.FindItemByText("erase parts on programming error"), t.erase);
    EXPECT_EQ(tree.FindItemByText("Data File:"), t.deviceFile); // the first in pre-order
    // A text that is not found and an empty text both give 0, the value for no item.
    EXPECT_EQ(tree.FindItemByText("No such item"), 0);
    EXPECT_EQ(tree.FindItemByText(""), 0);

    EXPECT_EQ(tree.CountItems(t.deviceFile, 2), 1);
    // With 2 the count covers the item and everything below it: 1 for a leaf, 5 for a flash entry
    // with four children. With 1 it takes in the sibling as well, so two entries of 5 give 10.
    EXPECT_EQ(tree.CountItems(t.flashes[0], 2), 5);
    EXPECT_EQ(tree.CountItems(t.flashes[0], 1), 10);
    EXPECT_EQ(tree.CountItems(t.root, 2), tree.GetCount());

    std::vector<TreeItem> walked;
    for (TreeItem i = tree.GetRootItem(); i; i = tree.GetNextTreeItem(i))
        walked.push_back(i);
    std::vector<TreeItem> each;
    // The two ways of visiting the tree must agree item for item. The last argument is the pointer
    // handed to the callback, not needed here because the lambda captures its vector.
    tree.ForEachItem([&each](EditTreeModel&, TreeItem i, void*) { each.push_back(i); }, kTreeRoot, nullptr);
    EXPECT_EQ(walked, each);
    EXPECT_EQ(static_cast<int>(walked.size()), tree.GetCount());
    EXPECT_EQ(walked[1], t.deviceGroup);
    // The device operation has no child and no later sibling, so the walk climbs to its group and
    // goes on with the group's next sibling.
    EXPECT_EQ(tree.GetNextTreeItem(t.deviceOperation), t.flashGroup);
    EXPECT_EQ(tree.GetNextItemSkipChildren(t.flashes[0]), t.flashes[1]);
    // The last flash entry has no later sibling either, so skipping its children also climbs, from
    // the flash group to the options.
    EXPECT_EQ(tree.GetNextItemSkipChildren(t.flashes[1]), t.options);
    EXPECT_EQ(tree.GetNextItemSkipChildren(t.root), 0);
    // The erase box is the last item in pre-order, so nothing follows it.
    EXPECT_EQ(tree.GetNextTreeItem(t.erase), 0);
}

TEST_F(EditTreeModelTest, ExpandAndCollapseAllReachEveryItem)
{
    FlashTree t(tree, 2);
    // Collapsing first means that the expanded state checked below can only come from the second
    // command. The second flash entry lies two levels under the root, so it shows that the command
    // goes deeper than the top.
    tree.OnCommand(kTcCollapseAll);
    for (TreeItem i = tree.GetRootItem(); i; i = tree.GetNextTreeItem(i))
        EXPECT_FALSE(tree.IsExpanded(i));
    tree.OnCommand(kTcExpandAll);
    EXPECT_TRUE(tree.IsExpanded(t.root));
    EXPECT_TRUE(tree.IsExpanded(t.flashes[1]));
}

TEST_F(EditTreeModelTest, InsertingPlacesItemsAndTellsTheWindow)
{
    std::vector<EditTreeChange::Kind> kinds;
    // Hooked up before the first insert, so that the first recorded change is that insert.
    tree.changed = [&kinds](const EditTreeChange& c) { kinds.push_back(c.kind); };
    const TreeItem a = tree.InsertItemWithImage("a", kTreeRoot, kTreeLast, -1);
    const TreeItem c = tree.InsertItemWithImage("c", kTreeRoot, kTreeLast, 3);
    // Passing an item as the position inserts right after it: b goes in last but lands between a
    // and c.
    const TreeItem b = tree.InsertItemWithImage("b", kTreeRoot, a, 4);
    EXPECT_EQ(tree.Children(kTreeRoot), (std::vector<TreeItem>{a, b, c}));
    EXPECT_EQ(tree.GetItemImage(a), kTiNone);
    EXPECT_EQ(tree.InsertChildOfSelected("x", 6), 0); // nothing selected
    tree.SelectItem(b);
    // The new item goes under b, becomes the selection and leaves b expanded.
    const TreeItem x = tree.InsertChildOfSelected("x", 6);
    EXPECT_EQ(tree.GetParentItem(x), b);
    EXPECT_EQ(tree.GetSelectedItem(), x);
    EXPECT_TRUE(tree.IsExpanded(b));
    tree.DeleteItem(b);
    // The selected item x went away with its parent b, and the selection falls back to none rather
    // than moving to a neighbour.
    EXPECT_EQ(tree.GetSelectedItem(), 0);
    EXPECT_FALSE(tree.Exists(x));
    EXPECT_EQ(kinds.front(), EditTreeChange::Inserted);
    // Deleting b also removes x but is reported once, so a listener has to drop the whole branch
    // on a single Removed.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), EditTreeChange::Removed), 1);
}

} // namespace
} // namespace widgets
