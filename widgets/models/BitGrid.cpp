/*
 * Keeps a grid of cells under row and column titles, and works out its fonts, its pixel geometry
 * and what lies under the mouse. Titles and cells are parallel: m_cells holds one vector per entry
 * in m_rows, each as long as m_columns, and every insertion or deletion updates both sides. Layout
 * stores the sizes that the rectangle and hit-test methods read, so it has to run again after the
 * rows, columns, style or measured titles change. Style selectors are on from 0 upwards, and where
 * several are on, the order of the tests decides.
 */
#include "widgets/models/BitGrid.h"

#include <cmath>

#include "base/TextFormat.h"

namespace widgets {

namespace {

constexpr std::size_t kTipLimit = 79;

int ClampedPosition(int position, std::size_t count)
{
    // The negative test comes first, because the cast would turn -1 into a huge number. Position
    // count itself is valid and appends.
    if (position < 0 || static_cast<std::size_t>(position) > count)
        return static_cast<int>(count);
    return position;
}

} // namespace

bool BitGridModel::InsertColumn(const std::string& title, int position)
{
    const int at = ClampedPosition(position, m_columns.size());
    // Every row gets its blank cell at the same index as the new title, so later columns keep
    // their contents under their own titles. Without rows, only the title is stored.
    for (auto& row : m_cells)
        row.insert(row.begin() + at, Cell{});
    m_columns.insert(m_columns.begin() + at, title);
    return true;
}

bool BitGridModel::InsertRow(const std::string& title, int position)
{
    const int at = ClampedPosition(position, m_rows.size());
    // The new row is made as long as the current column list; CellAt relies on this, as it checks
    // the column against the titles and not against the row's own length.
    m_cells.insert(m_cells.begin() + at, std::vector<Cell>(m_columns.size()));
    m_rows.insert(m_rows.begin() + at, title);
    return true;
}

bool BitGridModel::DeleteColumn(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return false;
    for (auto& row : m_cells)
        row.erase(row.begin() + column);
    m_columns.erase(m_columns.begin() + column);
    return true;
}

bool BitGridModel::DeleteRow(int row)
{
    if (row < 0 || row >= GetRowCount())
        return false;
    m_cells.erase(m_cells.begin() + row);
    m_rows.erase(m_rows.begin() + row);
    return true;
}

void BitGridModel::DeleteAll()
{
    m_columns.clear();
    m_rows.clear();
    m_cells.clear();
}

bool BitGridModel::IsValidCell(int column, int row) const
{
    return column >= 0 && column < GetColumnCount() && row >= 0 && row < GetRowCount();
}

const BitGridModel::Cell* BitGridModel::CellAt(int column, int row) const
{
    // The row comes first in m_cells although callers pass the column first. The pointer holds
    // only until rows or columns are inserted or deleted.
    return IsValidCell(column, row) ? &m_cells[row][column] : nullptr;
}

BitGridModel::Cell* BitGridModel::MutableCell(int column, int row)
{
    return IsValidCell(column, row) ? &m_cells[row][column] : nullptr;
}

bool BitGridModel::SetCellText(int column, int row, const std::string& text)
{
    Cell* cell = MutableCell(column, row);
    if (!cell)
        return false;
    // The cell becomes a text cell before the length is tested, so a text that is refused leaves
    // it a text cell with its earlier characters.
    cell->text = true;
    if (text.size() > MaxText)
        return false;
    cell->chars = text;
    return true;
}

bool BitGridModel::SetCellBit(int column, int row, char bit)
{
    Cell* cell = MutableCell(column, row);
    if (!cell)
        return false;
    // TextMark is not stored as a bit: it turns the cell into a text cell and keeps the characters
    // it had.
    if (bit == TextMark) {
        cell->text = true;
        return true;
    }
    cell->text = false;
    // A zero bit is kept as an empty string, which GetCellBit turns back into '\0'.
    cell->chars = bit ? std::string(1, bit) : std::string();
    return true;
}

bool BitGridModel::GetCellText(int column, int row, std::string& text) const
{
    const Cell* cell = CellAt(column, row);
    // Text and bit cells are read apart: each getter refuses the other kind and then leaves the
    // caller's variable untouched.
    if (!cell || !cell->text)
        return false;
    text = cell->chars;
    return true;
}

bool BitGridModel::GetCellBit(int column, int row, char& bit) const
{
    const Cell* cell = CellAt(column, row);
    if (!cell || cell->text)
        return false;
    bit = cell->chars.empty() ? '\0' : cell->chars[0];
    return true;
}

bool BitGridModel::GetCellTitles(int column, int row, std::string& rowTitle, std::string& columnTitle) const
{
    if (!IsValidCell(column, row))
        return false;
    rowTitle = m_rows[row];
    columnTitle = m_columns[column];
    return true;
}

bool BitGridModel::SetCellColor(int column, int row, Colour colour)
{
    Cell* cell = MutableCell(column, row);
    if (!cell)
        return false;
    cell->colour = colour;
    return true;
}

bool BitGridModel::GetCellColor(int column, int row, Colour& colour) const
{
    const Cell* cell = CellAt(column, row);
    if (!cell)
        return false;
    colour = cell->colour;
    return true;
}

void BitGridModel::RebuildFonts()
{
    constexpr int kNormal = 400, kBold = 700;
    // The first selector that is on sets the base name and size: small font, register, wide, then
    // edit. With none on, fontName and fontSize stay as they are.
    if (m_nSmallFontStyle >= 0) {
        fontName = "Small Fonts";
        fontSize = 45;
    } else if (m_nRegisterStyle >= 0) {
        fontName = "Arial";
        fontSize = m_nRegisterStyle == 5 ? 74 : 54;
    } else if (m_nWideStyle >= 0) {
        fontName = "Arial";
        fontSize = 100;
    } else if (m_nEditStyle >= 0) {
        fontName = "Small Fonts";
        fontSize = 53;
    }
    const bool anySelector =
        m_nSmallFontStyle >= 0 || m_nRegisterStyle >= 0 || m_nWideStyle >= 0 || m_nEditStyle >= 0;
    if (anySelector)
        m_columnFont = {fontName, fontSize, m_nWideStyle >= 0 && m_nSmallFontStyle < 0 && m_nRegisterStyle < 0 ? kBold : kNormal, 0};
    else
        m_columnFont = {fontName, fontSize, kBold, 450};

    // This chain tests edit before wide, unlike the one above, so with both on the size is the
    // wide one's while the font set is edit's.
    if (m_nEditStyle >= 0) {
        m_rowFont = {fontName, fontSize, kNormal, 0};
        m_bitFont = {"Small Fonts", fontSize, kNormal, 0};
        m_textFont = {fontName, fontSize, kNormal, 0};
    } else if (m_nWideStyle >= 0) {
        // The row and bit fonts keep the description they had.
        m_textFont = {fontName, fontSize, kNormal, 0};
    } else {
        m_rowFont = {fontName, fontSize, kBold, 0};
        // Bits are drawn 20 units larger than the base: register style 5 has size 74 and so bits
        // of 94.
        m_bitFont = {"WingDings", fontSize + 20, kNormal, 0};
        m_textFont = {textFontName, textFontSize, kNormal, 0};
    }
}

void BitGridModel::Layout(int widestRowTitle, int tallestRowTitle, int widestColumnTitle)
{
    // The measured titles set the sizes, but a register style replaces both with fixed ones. Edit
    // is tested first and so wins over register.
    m_rowHeaderWidth = widestRowTitle + 10;
    m_cellSize = tallestRowTitle + 10;
    if (m_nEditStyle >= 0) {
        m_rowHeaderWidth -= 4;
        m_cellSize -= 4;
    } else if (m_nRegisterStyle >= 0) {
        switch (m_nRegisterStyle) {
        case 4: m_cellSize = 15; m_rowHeaderWidth = 60; break;
        case 5: m_cellSize = 25; m_rowHeaderWidth = 120; break;
        case 6: m_cellSize = 35; m_rowHeaderWidth = 60; break;
        default: m_cellSize = 20; m_rowHeaderWidth = 60; break;
        }
    }
    // A pitch of at least one pixel keeps the hit test's division defined.
    if (m_cellSize < 2)
        m_cellSize = 2;
    m_columnTitleWidth = widestColumnTitle;
    // A title slanted at 45 degrees is as high as its length times sin 45, cut to whole pixels:
    // 100 gives 70.
    m_columnHeaderHeight = static_cast<int>(m_columnTitleWidth * std::sin(M_PI / 4));
    if (m_nEditStyle >= 0) {
        m_columnHeaderHeight -= 4;
        m_columnTitleWidth -= 4;
    } else if (m_nWideStyle >= 0) {
        m_columnHeaderHeight -= 30;
        m_columnTitleWidth += m_nWideExtra;
    }
    m_contentHeight = m_columnHeaderHeight + GetRowCount() * Pitch() + 10;
    // Wide cells reach further: the scroll extent covers the last of them.
    const int pitch = m_nWideStyle >= 0 ? Pitch() + m_nWideExtra : Pitch();
    // The header height is added to the width too, since a title at 45 degrees reaches as far
    // sideways as it does up.
    m_contentWidth = m_rowHeaderWidth + m_columnHeaderHeight + GetColumnCount() * pitch;
}

BitGridModel::Rect BitGridModel::CellRect(int column, int row) const
{
    const int width = m_nWideStyle >= 0 ? m_cellSize + m_nWideExtra : m_cellSize;
    Rect r;
    // Neighbours share a one-pixel border, hence the step of width - 1. With cell size 20 and row
    // header 60, column 0 spans 59 to 79 and column 1 starts at 78. The result is in content
    // coordinates, before scrolling, and the indexes are not checked.
    r.left = m_rowHeaderWidth + (width - 1) * column - 1;
    r.right = r.left + width;
    r.top = m_columnHeaderHeight + Pitch() * row;
    r.bottom = r.top + m_cellSize;
    return r;
}

BitGridModel::Rect BitGridModel::RowHeaderRect(int row) const
{
    // Only the vertical extent of the cell is used, so this works in a grid without columns as
    // well.
    const Rect cell = CellRect(0, row);
    return {0, cell.top, m_rowHeaderWidth, cell.bottom};
}

BitGridModel::Rect BitGridModel::CornerRect(int scrollX, int scrollY) const
{
    // Unlike CellRect, this takes the scroll offset off and so gives window coordinates.
    return {2 - scrollX, 2 - scrollY, m_rowHeaderWidth - 4 - scrollX, m_columnHeaderHeight - 2 - scrollY};
}

BitGridModel::Hit BitGridModel::HitTest(int x, int y, int scrollX, int scrollY) const
{
    x += scrollX;
    y += scrollY;
    const int dx = x - m_rowHeaderWidth;
    const int dy = y - m_columnHeaderHeight;
    // Negative offsets must go before the division, which rounds towards zero: a point just left
    // of the cells would otherwise land in column 0.
    if (dx < 0 || dy < 0)
        return {};
    const int row = dy / Pitch();
    int column = dx / Pitch();
    if (m_nWideStyle >= 0) {
        // Wide cells are not found by division: column 0 reaches to m_nWideExtra plus one pitch,
        // and the rest is column 1, or column 2 from x 291 when the extra is 100. That x already
        // includes the scroll offset.
        if ((dx - m_nWideExtra) / Pitch() < 1)
            column = 0;
        else if (x >= 291 && m_nWideExtra == 100)
            column = 2;
        else
            column = 1;
    }
    // The division can give a row or column past the last one, so the result is checked before it
    // is handed out as an index.
    if (!IsValidCell(column, row))
        return {};
    return {column, row};
}

std::string BitGridModel::TipText(int x, int y, int scrollX, int scrollY) const
{
    const Hit hit = HitTest(x, y, scrollX, scrollY);
    if (!hit.valid())
        return {};
    std::string text;
    // Register styles 0 and 1 take their tip from the column alone, and they are tested before the
    // edit style.
    if (m_nRegisterStyle == 0 || m_nRegisterStyle == 1)
        text = RegisterBitTip(*this, hit.column);
    else if (m_nEditStyle >= 0)
        text = base::FormatText("%s - Col %s (Right Click to change)", m_rows[hit.row].c_str(),
                                m_columns[hit.column].c_str());
    else
        text = base::FormatText("%s - %s", m_rows[hit.row].c_str(), m_columns[hit.column].c_str());
    if (text.size() > kTipLimit)
        text.resize(kTipLimit);
    return text;
}

bool BitGridModel::MenuAt(int x, int y, int scrollX, int scrollY) const
{
    return !m_bReadOnly && m_nEditStyle >= 0 && HitTest(x, y, scrollX, scrollY).valid();
}

bool BitGridModel::IsSkippedColumn(int column) const
{
    if (column == 0)
        return true;
    // Both ends of each range are included: in the first variant 66 and 73 are skipped, 65 and 74
    // are not.
    if (m_bVariant1)
        return (column >= 66 && column <= 73) || (column >= 106 && column <= 113);
    return column >= 129 && column <= 144;
}

bool BitGridModel::ApplyCommand(int command, int column, int row)
{
    // The cell must be valid for every scope, even the whole grid, where its position is not used.
    if (command < SetOneBit || command > SetZeroAll || !IsValidCell(column, row))
        return false;
    const bool one = command <= SetOneAll;
    // This needs the command values to run without gaps: four that set one, then four that set
    // zero in the same order of scope. Taking 4 off a zero command gives its counterpart, so one
    // switch serves both.
    const int scope = one ? command : command - 4;
    const std::string text = one ? "1" : "0";
    const Colour many = one ? SetManyColour : SetZeroColour;
    auto set = [&](int c, int r, Colour colour) {
        // The digit goes in as text, so GetCellText finds it afterwards and GetCellBit does not.
        SetCellText(c, r, text);
        SetCellColor(c, r, colour);
    };
    switch (scope) {
    case SetOneBit:
        set(column, row, one ? SetOneColour : SetZeroColour);
        break;
    case SetOneRow:
        for (int c = 0; c < GetColumnCount(); ++c)
            if (!IsSkippedColumn(c))
                set(c, row, many);
        break;
    case SetOneColumn:
        // A skipped column is left unchanged, yet the command still counts as handled and returns
        // true.
        if (!IsSkippedColumn(column))
            for (int r = 0; r < GetRowCount(); ++r)
                set(column, r, many);
        break;
    default:
        for (int r = 0; r < GetRowCount(); ++r)
            for (int c = 0; c < GetColumnCount(); ++c)
                if (!IsSkippedColumn(c))
                    set(c, r, many);
        break;
    }
    return true;
}

} // namespace widgets
