#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/models/LogFont.h"

namespace widgets {

// The bit-field grid apart from its painting: titles, cells, the style
// selectors and variant flags, the layout from measured title sizes, hit
// testing, tool-tip texts and the right-click menu's commands. The Qt grid
// keeps one and draws what it says.
class BitGridModel {
public:
    using Colour = std::uint32_t; // 0x00BBGGRR, as the owners store it

    struct Cell {
        bool text = false; // false: a bit cell (one character)
        Colour colour = 0;
        std::string chars;
    };
    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Rect&) const = default;
    };
    struct Hit {
        int column = -1, row = -1;
        bool valid() const { return column >= 0; }
    };
    // A font as the grid describes it: face, tenths of a point, weight,
    // escapement in tenths of a degree.
    struct FontSpec {
        std::string face;
        int size = 0;
        int weight = 400;
        int escapement = 0;
        bool operator==(const FontSpec&) const = default;
    };
    enum Command { SetOneBit = 1, SetOneRow, SetOneColumn, SetOneAll, SetZeroBit, SetZeroRow, SetZeroColumn, SetZeroAll };

    static constexpr int MaxText = 10;
    static constexpr char TextMark = '\xFF';
    static constexpr Colour SetOneColour = 0x0000FF;    // red
    static constexpr Colour SetManyColour = 0xC0C0C0;   // light grey
    static constexpr Colour SetZeroColour = 0x800000;   // navy

    // Style selectors (0 or more sets them) and variant flags: public, as the
    // owners set them before they apply the fonts.
    int m_nSmallFontStyle = -1;
    int m_nRegisterStyle = -1;
    int m_nEditStyle = -1;
    int m_nWideStyle = -1;
    int m_nWhiteStyle = -1;
    bool m_bReadOnly = false;
    bool m_bVariant1 = false, m_bVariant2 = false, m_bVariant3 = false, m_bVariant4 = false;
    int m_nWideExtra = 150;

    // Titles and cells. Positions past the end and -1 append.
    bool InsertColumn(const std::string& title, int position);
    bool InsertRow(const std::string& title, int position);
    bool DeleteColumn(int column);
    bool DeleteRow(int row);
    void DeleteAll();
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    bool IsValidCell(int column, int row) const;
    bool SetCellText(int column, int row, const std::string& text);
    bool SetCellBit(int column, int row, char bit);
    bool GetCellText(int column, int row, std::string& text) const;
    bool GetCellBit(int column, int row, char& bit) const;
    bool GetCellTitles(int column, int row, std::string& rowTitle, std::string& columnTitle) const;
    bool SetCellColor(int column, int row, Colour colour);
    bool GetCellColor(int column, int row, Colour& colour) const;
    const Cell* CellAt(int column, int row) const;
    const std::string& ColumnTitle(int column) const { return m_columns[column]; }
    const std::string& RowTitle(int row) const { return m_rows[row]; }
    const std::vector<std::string>& ColumnTitles() const { return m_columns; }
    const std::vector<std::string>& RowTitles() const { return m_rows; }

    // Fonts: the owner's name and size, and the text-cell font of the
    // default look. Rebuilding follows the selectors and may overwrite the
    // name and size.
    std::string fontName = "Arial";
    int fontSize = 90;
    std::string textFontName = "Small Fonts";
    int textFontSize = 60;
    void RebuildFonts();
    const FontSpec& RowTitleFont() const { return m_rowFont; }
    const FontSpec& ColumnTitleFont() const { return m_columnFont; }
    const FontSpec& BitFont() const { return m_bitFont; }
    const FontSpec& TextFont() const { return m_textFont; }

    // Layout from the measured titles (pixels, in the row-title font and in
    // the column-title font with "WI" appended).
    void Layout(int widestRowTitle, int tallestRowTitle, int widestColumnTitle);
    int CellSize() const { return m_cellSize; }
    int RowHeaderWidth() const { return m_rowHeaderWidth; }
    int ColumnHeaderHeight() const { return m_columnHeaderHeight; }
    int ColumnTitleWidth() const { return m_columnTitleWidth; }
    int ContentWidth() const { return m_contentWidth; }
    int ContentHeight() const { return m_contentHeight; }

    // Geometry in grid coordinates (before scrolling).
    Rect CellRect(int column, int row) const;
    Rect RowHeaderRect(int row) const;
    // The corner the owner may draw into, in client coordinates.
    Rect CornerRect(int scrollX, int scrollY) const;
    // A client point, with the scroll position, to a cell.
    Hit HitTest(int x, int y, int scrollX, int scrollY) const;

    // The tool tip for a client point: at most 79 characters, empty for none.
    std::string TipText(int x, int y, int scrollX, int scrollY) const;

    // Whether the right-click menu opens at a client point.
    bool MenuAt(int x, int y, int scrollX, int scrollY) const;
    // One of the menu's commands on the clicked cell; the columns the menu
    // leaves alone stay as they are. False for no command.
    bool ApplyCommand(int command, int column, int row);
    bool IsSkippedColumn(int column) const;

private:
    Cell* MutableCell(int column, int row);
    int Pitch() const { return m_cellSize - 1; }

    std::vector<std::string> m_columns, m_rows;
    std::vector<std::vector<Cell>> m_cells; // per row
    FontSpec m_rowFont{"Ms Sans Serif", 0}, m_columnFont{"Ms Sans Serif", 0};
    FontSpec m_bitFont{"Ms Sans Serif", 0}, m_textFont{"Ms Sans Serif", 0};
    int m_cellSize = 10, m_rowHeaderWidth = 10, m_columnHeaderHeight = 0, m_columnTitleWidth = 0;
    int m_contentWidth = 10, m_contentHeight = 10;
};

// The tip that explains a bit of a 32-bit control register (register
// variants 0 and 1); empty when there is none.
std::string RegisterBitTip(const BitGridModel& grid, int column);
// The field a bit of control register 0 (kind 0; variant 1 the
// first-generation Dunor families, 4 the Juvo2-type, 0 the others) or of
// control register 1 (kind 1) belongs to; empty outside the register.
std::string RegisterFieldName(int kind, int variant, int bit);

} // namespace widgets
