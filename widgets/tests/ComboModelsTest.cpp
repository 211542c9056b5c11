/*
 * Checks, without any window, the row store behind a completing combo box, the path tree behind a
 * tree combo, and the placement of a dropped tree. For completion a test reports each keystroke in
 * two steps, KeyDown to say whether it was a Backspace and then Complete with the text and
 * selection, and reads the result from the Completion it passed in. The row store remembers the
 * last completed text, so the order of calls within a test matters. The tree tests build paths
 * split at slashes and follow the check values and parents of the items.
 */
#include <gtest/gtest.h>

#include "widgets/models/ColumnRows.h"
#include "widgets/models/TreePaths.h"

namespace {

using widgets::ColumnRows;
using widgets::TreePaths;

// Builds a one-column store; the position of a text in the list is the entry number that the tests
// expect.
ColumnRows Rows(std::initializer_list<const char*> texts)
{
    ColumnRows rows;
    rows.Reset(1, 0);
    for (const char* t : texts)
        rows.AddItem(t, 0);
    return rows;
}

TEST(ColumnRowsCompletion, TypedPrefixCompletesIgnoringCaseAndHighlightsTheTail)
{
    ColumnRows rows = Rows({"Abc", "abd"});
    ColumnRows::Completion c;
    // KeyDown(false) announces a key other than Backspace; it comes before Complete because that
    // flag decides whether Complete may act at all.
    rows.KeyDown(false);
    ASSERT_TRUE(rows.Complete("ab", 2, 2, c));
    EXPECT_EQ(c.entry, 0);
    EXPECT_EQ(c.text, "Abc");
    // The selection runs from 2, just after the typed "ab", to -1, which stands for the end of the
    // text, so the next key replaces the completed tail.
    EXPECT_EQ(c.selStart, 2);
    EXPECT_EQ(c.selEnd, -1);

    // A keystroke that starts no entry is taken back.
    rows.KeyDown(false);
    ASSERT_TRUE(rows.Complete("Abx", 3, 3, c));
    EXPECT_EQ(c.text, "Abc");
    EXPECT_EQ(c.entry, 0);

    // Backspace is never completed.
    rows.KeyDown(true);
    EXPECT_FALSE(rows.Complete("Ab", 2, 2, c));

    // Emptied by a cut: the first entry, fully highlighted.
    rows.KeyDown(false);
    ASSERT_TRUE(rows.Complete("", 0, 0, c));
    EXPECT_EQ(c.text, "Abc");
    EXPECT_EQ(c.selStart, 0);
}

// A name typed whole is kept, blanks after it included, where a longer
// name listed first begins with it; a key after which nothing begins is
// taken back to it.
TEST(ColumnRowsCompletion, ANameTypedWholeIsKeptBeforeALongerOne)
{
    // All the cases share this store and run in order. The fourth depends on the third: no entry
    // goes on with a second blank, so the text falls back to the last one shown, "SPI Serial MRAM
    // " with a single blank.
    ColumnRows rows = Rows({"SPI Serial MRAM Beta", "SPI Serial MRAM"});
    struct Case {
        const char* typed;
        const char* shown;
        int entry;
    };
    for (const Case& k : {Case{"SPI Serial MRA", "SPI Serial MRAM Beta", 0}, Case{"SPI Serial MRAM", "SPI Serial MRAM", 1},
                          Case{"spi serial mram ", "SPI Serial MRAM ", 1}, Case{"SPI Serial MRAM  ", "SPI Serial MRAM ", 1},
                          Case{"SPI Serial MRAM B", "SPI Serial MRAM Beta", 0},
                          Case{"SPI Serial MRAM Beta ", "SPI Serial MRAM Beta", 0}}) {
        SCOPED_TRACE(k.typed);
        ColumnRows::Completion c;
        rows.KeyDown(false);
        const int len = static_cast<int>(std::string(k.typed).size());
        ASSERT_TRUE(rows.Complete(k.typed, len, len, c));
        EXPECT_EQ(c.text, k.shown);
        EXPECT_EQ(c.entry, k.entry);
    }
}

TEST(ColumnRowsCompletion, TwoCombosKeepTheirOwnState)
{
    ColumnRows first = Rows({"JTAG"}), second = Rows({"Serial"});
    ColumnRows::Completion c;
    first.KeyDown(true); // Backspace in the first combo
    second.KeyDown(false);
    EXPECT_TRUE(second.Complete("s", 1, 1, c));
    EXPECT_EQ(c.text, "Serial");
    EXPECT_FALSE(first.Complete("J", 1, 1, c));
    // The refused Backspace leaves no remembered text, and the completion in the second store has
    // not leaked into this one.
    EXPECT_EQ(first.LastText(), "");
}

TEST(ColumnRowsSearch, RowsOfSeveralColumnsAreFoundByAnyUsedColumn)
{
    ColumnRows rows;
    rows.Reset(1, 0);
    rows.SetLayout(3, 0);
    for (const char* pin : {"A1", "B2"}) {
        // Text for column 0 starts a new row and the next two calls fill its other columns, so six
        // calls make two rows.
        rows.AddItem(std::string("Port ") + pin, 0);
        rows.AddItem(std::string("Pin Name: ") + pin, 1);
        rows.AddItem(std::string("Index: ") + pin, 2);
    }
    ASSERT_EQ(rows.RowCount(), 2);
    EXPECT_EQ(rows.RowAt(1)->text[1], "Pin Name: B2");
    EXPECT_EQ(rows.SelectString("Index: B2"), 1);
    EXPECT_EQ(rows.SelectString("index: b2"), -1); // exact, case counts
    EXPECT_EQ(rows.SelectString("Port A1", 1), -1);
    EXPECT_EQ(rows.SelectPrefix("pin name: b"), 1);
    EXPECT_EQ(rows.GetItemText(5, 0), "");
    // The searches stop at the last used column: an empty text matches none.
    EXPECT_EQ(Rows({"x", "y"}).SelectString(""), -1);

    rows.Reset(1, 0);
    rows.AddItem("new", 0);
    EXPECT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(rows.SelectString("Port A1"), -1);
}

TEST(TreePathsModel, PathsShareTheirHeadsAndRepeatsAddNothing)
{
    TreePaths tree;
    auto* b = tree.AddPath("A/B", 2);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(tree.AddPath("A/C", 1), nullptr);
    EXPECT_EQ(tree.AddPath("A/B", 1), nullptr);
    // The repeated path was added with check 1, yet the existing item keeps its 2.
    EXPECT_EQ(b->check, 2);
    ASSERT_EQ(tree.Roots().size(), 1u);
    EXPECT_EQ(tree.Roots()[0]->children.size(), 2u);
    // The three items are A, B and C; the shared head A is counted once.
    EXPECT_EQ(tree.GetCount(), 3);
    EXPECT_EQ(tree.AddPath("", 1), nullptr);

    TreePaths deep;
    auto* c = deep.AddPath("A/B/C", 3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->text, "C");
    // Heads created on the way to a new item take the check given for that item.
    EXPECT_EQ(c->parent->check, 3);
    EXPECT_EQ(c->parent->parent->check, 3);
    EXPECT_EQ(deep.GetItemPath(c), "A/B/C");
    EXPECT_EQ(deep.FindPath("A/B/C"), c);
    EXPECT_EQ(deep.FindPath("A/b/C"), nullptr);
    EXPECT_EQ(deep.FindPath("/A"), nullptr);
    // The choice for an item below the top is its parent, while a top item stands for itself.
    EXPECT_EQ(TreePaths::ChoiceOf(c), c->parent);
    EXPECT_EQ(TreePaths::ChoiceOf(deep.FindPath("A")), deep.FindPath("A"));
}

TEST(TreePathsModel, ChecksToggleExceptTheFixedOne)
{
    struct Case {
        int before, after;
    };
    const Case cases[] = {{0, 1}, {1, 2}, {2, 1}, {3, 3}};
    for (const Case& c : cases) {
        TreePaths::Item item;
        item.check = c.before;
        TreePaths::ToggleCheck(item);
        EXPECT_EQ(item.check, c.after) << c.before;
    }
}

TEST(TreePathsModel, DroppedTreeStaysOnTheScreen)
{
    auto r = widgets::TreeDropRect(100, 100, 300, 120, 250, 200, 1024, 768);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.left, 100);
    // Below the combo the tree would end at 720 + 200 = 920, past 768, so its top becomes 700 -
    // 200 = 500. To the right it would end at 900 + 250 = 1150, past 1024, so its left becomes
    // 1000 - 250 = 750.
    r = widgets::TreeDropRect(900, 700, 1000, 720, 250, 200, 1024, 768);
    EXPECT_EQ(r.top, 500); // opens upward, right above the combo
    EXPECT_EQ(r.left, 750); // right edges line up
}

} // namespace
