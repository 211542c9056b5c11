#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace widgets {

// The diagnostic grid apart from its painting: four text columns on the
// left, one cell per cell column on the right that is clear or marked with
// a question mark, the layout from measured texts, the hit test and the
// rows and columns a view shows. Its caller gives every text and mark; the
// user only looks and scrolls.
class DiagnosticsTable {
public:
    void AddColumn(const std::string& title);
    void AddRow(const std::string& text);
    void AddRowText2(const std::string& text) { m_text2.push_back(text); }
    void AddRowText3(const std::string& text) { m_text3.push_back(text); }
    void AddRowText4(const std::string& text) { m_text4.push_back(text); }

    // What the layout measures: the bold font's height and average character
    // width, a text's width in the bold and in the slanted title font, and
    // the scroll bars' thickness.
    struct Measure {
        int textHeight = 0;
        int averageWidth = 0;
        std::function<int(const std::string&)> boldWidth;
        std::function<int(const std::string&)> titleWidth;
        int scrollBarWidth = 0;
        int scrollBarHeight = 0;
    };
    void RecalcLayout(const Measure& m);

    // Inside the counts of the last layout, a row with cells: false otherwise.
    bool ToggleCell(int column, int row);
    // Marks a cell whatever it held (a signal suspected twice stays marked).
    bool MarkCell(int column, int row);
    bool IsCellMarked(int column, int row) const;

    struct Hit {
        int column = -1;
        int row = -1;
    };
    // A client point with the scroll position to a cell; -1 past the counts.
    Hit HitTest(int x, int y, int scrollX, int scrollY) const;
    // "<text 1 of the row> --- <column title>", empty off the cells.
    std::string GetCellLabel(int x, int y, int scrollX, int scrollY) const;
    // The first and last row and column a client area of w x h shows.
    struct Range {
        int firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
    };
    Range Visible(int w, int h, int scrollX, int scrollY) const;

    // The texts by column (0 to 3) and row; empty where a column has fewer.
    const std::string& Text(int column, int row) const;
    const std::vector<std::string>& ColumnTitles() const { return m_titles; }
    int TextRows(int column) const;

    // Counts and metrics of the last layout (0 before the first).
    int ColumnCount() const { return m_columnCount; }
    int RowCount() const { return m_rowCount; }
    int HeaderHeight() const { return m_headerHeight; }
    int TextColumnWidth() const { return m_textWidth; }
    int GridTop() const { return m_gridTop; }
    int TextHeight() const { return m_textHeight; }
    int CellSize() const { return m_cellSize; }
    int TotalWidth() const { return m_totalWidth; }
    int TotalHeight() const { return m_totalHeight; }
    // The cell area's left edge: four text columns.
    int CellsLeft() const { return 4 * m_textWidth; }

private:
    std::vector<std::string> m_titles;
    std::vector<std::string> m_text2, m_text3, m_text4, m_text1;
    std::vector<std::vector<std::uint8_t>> m_cells;
    int m_columnCount = 0;
    int m_rowCount = 0;
    int m_text3Count = 0;
    int m_headerHeight = 0;
    int m_textWidth = 0;
    int m_gridTop = 0;
    int m_textHeight = 0;
    int m_cellSize = 0;
    int m_totalWidth = 0;
    int m_totalHeight = 0;
};

} // namespace widgets
