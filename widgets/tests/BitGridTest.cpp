/*
 * Exercises the grid model without a widget: cells, sizes, hit testing, tips, fonts and menu
 * commands. The style selectors are plain members where -1 means off and 0 is already a choice.
 * Layout takes measured title sizes and fixes the cell sizes, which CellRect, HitTest, TipText and
 * MenuAt then work from, so it must run before a test asks about a point. Register tips take the
 * bit from the column's title and, for the clock, read the texts of the "Values" row.
 */
#include <gtest/gtest.h>

#include <string>

#include "widgets/models/BitGrid.h"

namespace {

using widgets::BitGridModel;

// A control register as the register editors lay it out: "31" leftmost,
// rows "Default Value" and "Values" of text cells.
BitGridModel RegisterGrid(int variant, int columns = 32)
{
    BitGridModel grid;
    grid.m_nRegisterStyle = variant;
    // Inserting at 0 pushes earlier titles to the right, so the last one, "31", ends up leftmost
    // and "0" rightmost.
    for (int b = 0; b < columns; ++b)
        grid.InsertColumn(std::to_string(b), 0);
    grid.InsertRow("Default Value", -1);
    grid.InsertRow("Values", -1);
    for (int c = 0; c < columns; ++c) {
        // New cells are bit cells. Writing "0" makes them text cells, which is what the clock tip
        // reads.
        grid.SetCellText(c, 0, "0");
        grid.SetCellText(c, 1, "0");
    }
    grid.RebuildFonts();
    grid.Layout(70, 12, 20);
    return grid;
}

// The client point in the middle of a cell.
std::pair<int, int> Centre(const BitGridModel& grid, int column, int row)
{
    const auto r = grid.CellRect(column, row);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string TipAtBit(const BitGridModel& grid, int bit)
{
    // Titles fall from left to right, so with 32 columns bit 8 is in column 32 - 1 - 8 = 23. Row 1
    // is "Values".
    const auto [x, y] = Centre(grid, grid.GetColumnCount() - 1 - bit, 1);
    return grid.TipText(x, y, 0, 0);
}

TEST(BitGridCells, CellsFollowTheTitlesAndNewCellsAreEmptyBlackBits)
{
    BitGridModel grid;
    grid.InsertColumn("a", -1);
    // An index past the end appends, as -1 does, while 0 inserts in front; hence the order c, a,
    // b.
    grid.InsertColumn("b", 99);
    grid.InsertColumn("c", 0);
    EXPECT_FALSE(grid.IsValidCell(0, 0)); // no rows yet: no cells
    grid.InsertRow("r", -1);
    ASSERT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(grid.ColumnTitles(), (std::vector<std::string>{"c", "a", "b"}));
    // The outputs start with values a new cell does not have, so the checks show that the getters
    // really wrote them.
    char bit = 'x';
    EXPECT_TRUE(grid.GetCellBit(2, 0, bit));
    EXPECT_EQ(bit, '\0');
    BitGridModel::Colour colour = 1;
    EXPECT_TRUE(grid.GetCellColor(2, 0, colour));
    EXPECT_EQ(colour, 0u);

    grid.SetCellBit(1, 0, 'A');
    // The cells move with their columns: the 'A' stored in column 1 is found in column 0 after the
    // deletion.
    grid.DeleteColumn(0);
    EXPECT_TRUE(grid.GetCellBit(0, 0, bit));
    EXPECT_EQ(bit, 'A');
    EXPECT_FALSE(grid.DeleteColumn(5));
    // Two columns are left, so index 2 is now outside and the write is refused.
    EXPECT_FALSE(grid.SetCellText(2, 0, "x"));
    EXPECT_FALSE(grid.SetCellBit(0, -1, 'x'));
    grid.DeleteAll();
    EXPECT_EQ(grid.GetRowCount(), 0);
    grid.InsertColumn("z", -1);
    grid.InsertRow("again", -1);
    EXPECT_TRUE(grid.IsValidCell(0, 0));
}

// A cell is either a bit or a text, and the getter for the other kind fails. Storing 'Q' replaces
// the earlier text, and TextMark only switches the kind, so the cell then reads as the text "Q".
TEST(BitGridCells, TextCellsHoldTenCharactersAndTheMarkKeepsTheOldCharacter)
{
    BitGridModel grid;
    grid.InsertColumn("0", -1);
    grid.InsertRow("r", -1);
    std::string text;
    EXPECT_TRUE(grid.SetCellText(0, 0, "0123456789"));
    EXPECT_FALSE(grid.SetCellText(0, 0, "0123456789A"));
    ASSERT_TRUE(grid.GetCellText(0, 0, text));
    EXPECT_EQ(text, "0123456789");

    grid.SetCellBit(0, 0, 'Q');
    char bit = 0;
    EXPECT_FALSE(grid.GetCellText(0, 0, text));
    grid.SetCellBit(0, 0, BitGridModel::TextMark);
    EXPECT_FALSE(grid.GetCellBit(0, 0, bit));
    ASSERT_TRUE(grid.GetCellText(0, 0, text));
    EXPECT_EQ(text, "Q");

    // A refused text still marks a bit cell as a text cell.
    grid.SetCellBit(0, 0, 'Z');
    // The false result does not mean the cell is unchanged: its kind has switched, though its
    // content has not.
    EXPECT_FALSE(grid.SetCellText(0, 0, std::string(11, 'x')));
    ASSERT_TRUE(grid.GetCellText(0, 0, text));
    EXPECT_EQ(text, "Z");
}

// Neighbouring cells share a border line, so the pitch is the cell size less 1. The content is as
// wide as row header, header height and columns together, and as high as header, rows and 10 more.
// For "default" that gives 50 + 21 + 63 = 134 by 21 + 42 + 10 = 73.
TEST(BitGridLayout, SizesPerStyle)
{
    struct Case {
        const char* name;
        int registerStyle, editStyle, wideStyle;
        int cellSize, rowHeader, headerHeight, contentWidth, contentHeight;
    };
    // Two rows, three columns; titles measured 40 x 12, columns 30 wide.
    const Case cases[] = {
        {"default", -1, -1, -1, 22, 50, 21, 50 + 21 + 3 * 21, 21 + 2 * 21 + 10},
        {"register4", 4, -1, -1, 15, 60, 21, 60 + 21 + 3 * 14, 21 + 2 * 14 + 10},
        {"register5", 5, -1, -1, 25, 120, 21, 120 + 21 + 3 * 24, 21 + 2 * 24 + 10},
        {"register6", 6, -1, -1, 35, 60, 21, 60 + 21 + 3 * 34, 21 + 2 * 34 + 10},
        {"register0", 0, -1, -1, 20, 60, 21, 60 + 21 + 3 * 19, 21 + 2 * 19 + 10},
        {"edit", -1, 0, -1, 18, 46, 17, 46 + 17 + 3 * 17, 17 + 2 * 17 + 10},
        // Each wide cell is 150 wider than its pitch.
        {"wide", -1, -1, 0, 22, 50, -9, 50 - 9 + 3 * (21 + 150), -9 + 2 * 21 + 10},
    };
    for (const Case& c : cases) {
        BitGridModel grid;
        grid.m_nRegisterStyle = c.registerStyle;
        grid.m_nEditStyle = c.editStyle;
        grid.m_nWideStyle = c.wideStyle;
        for (int i = 0; i < 3; ++i)
            grid.InsertColumn("c", -1);
        grid.InsertRow("a", -1);
        grid.InsertRow("b", -1);
        grid.Layout(40, 12, 30);
        EXPECT_EQ(grid.CellSize(), c.cellSize) << c.name;
        EXPECT_EQ(grid.RowHeaderWidth(), c.rowHeader) << c.name;
        EXPECT_EQ(grid.ColumnHeaderHeight(), c.headerHeight) << c.name;
        EXPECT_EQ(grid.ContentWidth(), c.contentWidth) << c.name;
        EXPECT_EQ(grid.ContentHeight(), c.contentHeight) << c.name;
    }
    // With no rows, columns or measured titles only the fixed margins remain: 10 for the cell and
    // 10 for the row header.
    BitGridModel empty;
    empty.Layout(0, 0, 0);
    EXPECT_EQ(empty.CellSize(), 10);
    EXPECT_EQ(empty.RowHeaderWidth(), 10);
    EXPECT_EQ(empty.ColumnHeaderHeight(), 0);
}

TEST(BitGridLayout, HitTestFindsCellsAfterScrollingAndNothingInTheTitles)
{
    BitGridModel grid = RegisterGrid(3);
    const auto [x, y] = Centre(grid, 5, 1);
    auto hit = grid.HitTest(x, y, 0, 0);
    EXPECT_EQ(hit.column, 5);
    EXPECT_EQ(hit.row, 1);
    // The point moves left by as much as the view is scrolled, so the two cancel out and the same
    // column is hit.
    hit = grid.HitTest(x - 38, y, 38, 0); // two pitches scrolled
    EXPECT_EQ(hit.column, 5);
    // One pixel before the first column or row still belongs to the titles, and below the last row
    // there is nothing to hit.
    EXPECT_FALSE(grid.HitTest(grid.RowHeaderWidth() - 1, y, 0, 0).valid());
    EXPECT_FALSE(grid.HitTest(x, grid.ColumnHeaderHeight() - 1, 0, 0).valid());
    EXPECT_FALSE(grid.HitTest(x, grid.ContentHeight() + 50, 0, 0).valid());
    EXPECT_EQ(grid.TipText(grid.RowHeaderWidth() - 1, y, 0, 0), "");
}

TEST(BitGridLayout, WideStyleHitsThreeColumns)
{
    BitGridModel grid;
    grid.m_nWideStyle = 0;
    grid.m_nWideExtra = 100;
    for (const char* t : {"a", "b", "c"})
        grid.InsertColumn(t, -1);
    grid.InsertRow("r", -1);
    grid.Layout(40, 12, 30); // cell 22, rows from 50, header -9: every y counts
    const int y = 5;
    EXPECT_EQ(grid.HitTest(60, y, 0, 0).column, 0);
    EXPECT_EQ(grid.HitTest(200, y, 0, 0).column, 1);
    EXPECT_EQ(grid.HitTest(291, y, 0, 0).column, 2);
    // The new width counts at once, without another Layout. The pitch becomes 21 + 150 = 171, so
    // column 1 reaches from about 221 to 392 and now holds 291.
    grid.m_nWideExtra = 150;
    EXPECT_EQ(grid.HitTest(291, y, 0, 0).column, 1);
}

TEST(BitGridTips, GenericTextsAreCutTo79)
{
    BitGridModel grid;
    grid.InsertColumn("7", -1);
    grid.InsertRow(std::string(100, 'r'), -1);
    grid.Layout(40, 12, 30);
    const auto [x, y] = Centre(grid, 0, 0);
    // The limit applies to the finished tip, so a long row title uses up the room and the column
    // title is lost.
    EXPECT_EQ(grid.TipText(x, y, 0, 0), std::string(79, 'r'));
    grid.DeleteAll();
    grid.InsertColumn("7", -1);
    grid.InsertRow("Values", -1);
    // Layout is not called again after DeleteAll; the sizes measured before still apply, so the
    // old point finds the new cell.
    EXPECT_EQ(grid.TipText(x, y, 0, 0), "Values - 7");
    grid.m_nEditStyle = 0;
    EXPECT_EQ(grid.TipText(x, y, 0, 0), "Values - Col 7 (Right Click to change)");
}

TEST(BitGridFonts, SelectorsChooseTheFaces)
{
    BitGridModel grid;
    grid.RebuildFonts();
    EXPECT_EQ(grid.ColumnTitleFont(), (BitGridModel::FontSpec{"Arial", 90, 700, 450}));
    EXPECT_EQ(grid.BitFont(), (BitGridModel::FontSpec{"WingDings", 110, 400, 0}));
    EXPECT_EQ(grid.TextFont(), (BitGridModel::FontSpec{"Small Fonts", 60, 400, 0}));
    // Changed selectors reach the fonts through RebuildFonts, so it is called again after they are
    // set.
    grid.m_nSmallFontStyle = 0;
    grid.m_nRegisterStyle = 4;
    grid.RebuildFonts();
    EXPECT_EQ(grid.ColumnTitleFont(), (BitGridModel::FontSpec{"Small Fonts", 45, 400, 0}));
    BitGridModel wide;
    wide.m_nWideStyle = 0;
    wide.RebuildFonts();
    EXPECT_EQ(wide.ColumnTitleFont(), (BitGridModel::FontSpec{"Arial", 100, 700, 0}));
    EXPECT_EQ(wide.RowTitleFont().face, "Ms Sans Serif"); // never described anew
}

// Row, column and whole-grid commands pass over certain columns, and m_bVariant1 changes which
// ones. Commands for a single bit ignore that rule. The grid is 150 columns wide so that skipped
// columns turn up at both ends.
TEST(BitGridMenu, CommandsSetCellsAndLeaveSkippedColumnsAlone)
{
    BitGridModel grid;
    grid.m_nEditStyle = 0;
    for (int c = 0; c < 150; ++c)
        grid.InsertColumn(std::to_string(c), -1);
    for (int r = 0; r < 3; ++r)
        grid.InsertRow("w" + std::to_string(r), -1);
    auto text = [&](int c, int r) {
        std::string t;
        // A dash stands for a cell that is not a text cell, which here means no command has
        // written to it.
        return grid.GetCellText(c, r, t) ? t : std::string("-");
    };
    auto colour = [&](int c, int r) {
        BitGridModel::Colour v = 0;
        grid.GetCellColor(c, r, v);
        return v;
    };
    EXPECT_TRUE(grid.ApplyCommand(BitGridModel::SetOneRow, 3, 1));
    EXPECT_EQ(text(0, 1), "-");
    EXPECT_EQ(text(1, 1), "1");
    EXPECT_EQ(text(130, 1), "-");
    EXPECT_EQ(text(128, 1), "1");
    EXPECT_EQ(text(1, 0), "-");
    EXPECT_EQ(colour(1, 1), BitGridModel::SetManyColour);

    EXPECT_TRUE(grid.ApplyCommand(BitGridModel::SetZeroBit, 0, 2)); // a single cell, even column 0
    EXPECT_EQ(text(0, 2), "0");
    EXPECT_EQ(colour(0, 2), BitGridModel::SetZeroColour);
    // Column 130 is one of the skipped ones, so the command is accepted and returns true although
    // no cell changes.
    EXPECT_TRUE(grid.ApplyCommand(BitGridModel::SetOneColumn, 130, 0));
    EXPECT_EQ(text(130, 0), "-");

    grid.m_bVariant1 = true;
    // The cell named here only has to be valid; the command covers the whole grid. The checks look
    // at rows 0 and 2, because row 1 already holds text from the first command.
    EXPECT_TRUE(grid.ApplyCommand(BitGridModel::SetZeroAll, 5, 0));
    EXPECT_EQ(text(70, 2), "-");
    EXPECT_EQ(text(110, 0), "-");
    // Column 130 was skipped before and is written now, while 70 and 110 are left out under this
    // variant.
    EXPECT_EQ(text(130, 2), "0");
    EXPECT_EQ(text(2, 2), "0");
    EXPECT_EQ(colour(2, 2), BitGridModel::SetZeroColour);
    EXPECT_FALSE(grid.ApplyCommand(0, 5, 0));
    // The grid has 150 columns, so 500 is outside and even a known command is refused.
    EXPECT_FALSE(grid.ApplyCommand(BitGridModel::SetOneBit, 500, 0));
}

// The menu needs an edit style and a grid that is not read-only. The point stays the same
// throughout, so only the flags decide.
TEST(BitGridMenu, OpensOnlyOnCellsOfAnEditGridThatMayChange)
{
    BitGridModel grid = RegisterGrid(0);
    const auto [x, y] = Centre(grid, 3, 1);
    EXPECT_FALSE(grid.MenuAt(x, y, 0, 0));
    grid.m_nRegisterStyle = -1;
    grid.m_nEditStyle = 0;
    EXPECT_TRUE(grid.MenuAt(x, y, 0, 0));
    grid.m_bReadOnly = true;
    EXPECT_FALSE(grid.MenuAt(x, y, 0, 0));
}

TEST(RegisterBitTips, NamesOfEachLayout)
{
    struct Case {
        const char* name;
        int variant;
        bool v1, v2, v3, v4;
        int bit;
        const char* tip;
    };
    // The same bit has different names under different flags, and an empty tip means the layout
    // has no name for it. Where the first and fourth flags are both set, the first decides.
    const Case cases[] = {
        {"plain8", 0, false, false, false, false, 8, "Done-Bit8"},
        {"dunor8", 0, true, false, false, false, 8, "Reserved-Bit8"},
        {"juvo8", 0, false, false, false, true, 8, "LSBF-Bit8"},
        {"spi8", 0, false, true, false, false, 8, ""},
        {"rovip8", 0, false, false, true, false, 8, ""},
        {"dunorWinsOverJuvo", 0, true, false, false, true, 31, "CPU Readback-Bit31"},
        {"plain31", 0, false, false, false, false, 31, "Undefined-Bit31"},
        {"plain20", 0, false, false, false, false, 20, "Compress-Bit20"},
        {"juvo30", 0, false, false, false, true, 30, "Core CLK SEL-Bit30"},
        {"dunor18", 0, true, false, false, false, 18, "Sync Clock-Bit18"},
        {"reg1_0", 1, false, false, false, false, 0, "Global Reset-Bit0"},
        {"reg1_12", 1, false, false, false, false, 12, "Done Pin Phase-Bit12"},
        {"reg1_14", 1, false, false, false, false, 14, "Sync Ext Done-Bit14"},
        {"reg1_31", 1, false, false, false, false, 31, "PLL-Bit31"},
        {"status", 3, false, false, false, false, 8, "Default Value - 8"},
    };
    for (const Case& c : cases) {
        BitGridModel grid = RegisterGrid(c.variant);
        grid.m_bVariant1 = c.v1;
        grid.m_bVariant2 = c.v2;
        grid.m_bVariant3 = c.v3;
        grid.m_bVariant4 = c.v4;
        std::string tip = TipAtBit(grid, c.bit);
        if (c.variant == 3) { // generic text, asked on row 0
            const auto [x, y] = Centre(grid, grid.GetColumnCount() - 1 - c.bit, 0);
            tip = grid.TipText(x, y, 0, 0);
        }
        EXPECT_EQ(tip, c.tip) << c.name;
    }
}

// The flags choose the table, so each is cleared before the next is set. The grid holds only "0"
// at first, and asking at bit 0, 3 or 5 gives the tip for the whole clock field.
TEST(RegisterBitTips, ClockDecodesFromTheValuesRow)
{
    BitGridModel grid = RegisterGrid(0);
    EXPECT_EQ(TipAtBit(grid, 3), "Master Clock Frequency: 2.5MHz");
    grid.m_bVariant3 = true;
    EXPECT_EQ(TipAtBit(grid, 3), "Master Clock Frequency: 3.1MHz");
    grid.m_bVariant3 = false;
    grid.m_bVariant2 = true;
    EXPECT_EQ(TipAtBit(grid, 0), "Master Clock Frequency: 3.1MHz");
    grid.m_bVariant2 = false;
    grid.m_bVariant4 = true;
    EXPECT_EQ(TipAtBit(grid, 5), "Master Clock Frequency: 2.1MHz");

    // Table A "001010010001": bits 5..0 = 001010, bits 27..22 = 010001.
    BitGridModel a = RegisterGrid(0);
    const std::string key = "001010010001";
    const int n = a.GetColumnCount();
    for (int i = 0; i < 6; ++i) {
        // Column 32 - 6 = 26 is bit 5 and takes the key's first character. Column 32 - 28 = 4 is
        // bit 27 and takes the seventh.
        a.SetCellText(n - 6 + i, 1, key.substr(i, 1));
        a.SetCellText(n - 28 + i, 1, key.substr(6 + i, 1));
    }
    EXPECT_EQ(TipAtBit(a, 1), "Master Clock Frequency: 4.3MHz");
    a.m_bVariant4 = true; // six-bit key "001010"
    EXPECT_EQ(TipAtBit(a, 1), "Master Clock Frequency: 2.5MHz");

    // The last column is bit 0, part of the key. A "U" there matches no entry, so the tip says so
    // instead of naming a frequency.
    a.SetCellText(n - 1, 1, "U");
    EXPECT_EQ(TipAtBit(a, 1), "Master Clock Frequency: Unknown");
}

TEST(RegisterBitTips, ShortGridsAndOddTitlesGiveUnknownOrNothing)
{
    // Twenty columns have no bits 27 to 22, so the twelve-character key cannot be put together and
    // the result is Unknown.
    BitGridModel narrow = RegisterGrid(0, 20);
    EXPECT_EQ(TipAtBit(narrow, 2), "Master Clock Frequency: Unknown");
    BitGridModel grid = RegisterGrid(0, 1);
    // Both go in at the front, giving the order "x", "40", "0". The bit number comes from the
    // title, not the position, and 40 is beyond a 32-bit register, so it gets no tip.
    grid.InsertColumn("40", 0);
    grid.InsertColumn("x", 0);
    grid.SetCellText(0, 1, "0");
    grid.Layout(70, 12, 20);
    const auto [x40, y] = Centre(grid, 1, 1);
    EXPECT_EQ(grid.TipText(x40, y, 0, 0), "");
    const auto [xx, yy] = Centre(grid, 0, 1);
    EXPECT_EQ(grid.TipText(xx, yy, 0, 0), "Master Clock Frequency: Unknown"); // "x" counts as bit 0
}

} // namespace
