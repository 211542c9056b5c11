#include "widgets/models/DiagnosticsTable.h"

#include <algorithm>

namespace widgets {

void DiagnosticsTable::AddColumn(const std::string& title)
{
    m_titles.push_back(title);
    for (std::vector<std::uint8_t>& row : m_cells)
        row.push_back(0);
}

void DiagnosticsTable::AddRow(const std::string& text)
{
    m_text1.push_back(text);
    m_cells.emplace_back(m_titles.size(), 0);
}

void DiagnosticsTable::RecalcLayout(const Measure& m)
{
    const auto widest = [](const std::vector<std::string>& texts, const std::function<int(const std::string&)>& w) {
        int most = 0;
        for (const std::string& t : texts)
            most = std::max(most, w ? w(t) : 0);
        return most;
    };
    // Columns 2 and 4 hold IDs, never wider than the names.
    m_textWidth = std::max(widest(m_text1, m.boldWidth), widest(m_text3, m.boldWidth)) + 2 * m.averageWidth;
    m_headerHeight = widest(m_titles, m.titleWidth) + m.averageWidth;
    m_columnCount = static_cast<int>(m_titles.size());
    m_rowCount = static_cast<int>(std::max(m_text1.size(), m_text3.size()));
    m_text3Count = static_cast<int>(m_text3.size());
    m_gridTop = m_headerHeight;
    m_textHeight = m.textHeight;
    m_cellSize = m.textHeight + 5;
    m_totalWidth = m_cellSize * m_columnCount + 4 * m_textWidth + m_headerHeight + m.scrollBarWidth;
    m_totalHeight = m_cellSize * m_rowCount + m_gridTop + m.scrollBarHeight;
}

bool DiagnosticsTable::ToggleCell(int column, int row)
{
    if (column < 0 || column >= m_columnCount || row < 0 || row >= m_rowCount ||
        row >= static_cast<int>(m_cells.size()))
        return false;
    std::uint8_t& cell = m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    cell = cell == 1 ? 0 : 1;
    return true;
}

bool DiagnosticsTable::MarkCell(int column, int row)
{
    if (IsCellMarked(column, row))
        return true;
    return ToggleCell(column, row);
}

bool DiagnosticsTable::IsCellMarked(int column, int row) const
{
    return column >= 0 && column < m_columnCount && row >= 0 && row < m_rowCount &&
           row < static_cast<int>(m_cells.size()) &&
           m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == 1;
}

DiagnosticsTable::Hit DiagnosticsTable::HitTest(int x, int y, int scrollX, int scrollY) const
{
    Hit hit;
    if (m_cellSize <= 0)
        return hit;
    // Integer division truncating toward zero, as the grid has always done.
    hit.column = (x + scrollX - 4 * m_textWidth) / m_cellSize;
    hit.row = (y + scrollY - m_gridTop) / m_cellSize;
    if (hit.column >= m_columnCount)
        hit.column = -1;
    if (hit.row >= m_rowCount)
        hit.row = -1;
    return hit;
}

std::string DiagnosticsTable::GetCellLabel(int x, int y, int scrollX, int scrollY) const
{
    // A point over a cell: inside the cell area on both axes.
    if (x + scrollX < 4 * m_textWidth || y + scrollY < m_gridTop)
        return {};
    const Hit hit = HitTest(x, y, scrollX, scrollY);
    if (hit.column < 0 || hit.row < 0)
        return {};
    return Text(0, hit.row) + " --- " + m_titles[static_cast<std::size_t>(hit.column)];
}

DiagnosticsTable::Range DiagnosticsTable::Visible(int w, int h, int scrollX, int scrollY) const
{
    Range r;
    if (m_cellSize <= 0)
        return r;
    const Hit first = HitTest(-m_headerHeight, 0, scrollX, scrollY);
    r.firstColumn = std::max(first.column, 0);
    r.firstRow = std::max(first.row, 0);
    const Hit last = HitTest(w, h, scrollX, scrollY);
    r.lastColumn = last.column < 0 ? m_columnCount - 1 : last.column;
    r.lastRow = last.row < 0 ? m_rowCount - 1 : last.row;
    return r;
}

const std::string& DiagnosticsTable::Text(int column, int row) const
{
    static const std::string none;
    const std::vector<std::string>* texts[] = {&m_text1, &m_text2, &m_text3, &m_text4};
    if (column < 0 || column > 3 || row < 0 || row >= static_cast<int>(texts[column]->size()))
        return none;
    return (*texts[column])[static_cast<std::size_t>(row)];
}

int DiagnosticsTable::TextRows(int column) const
{
    const std::vector<std::string>* texts[] = {&m_text1, &m_text2, &m_text3, &m_text4};
    return column < 0 || column > 3 ? 0 : static_cast<int>(texts[column]->size());
}

} // namespace widgets
