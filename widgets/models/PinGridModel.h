#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace widgets {

// What an I/O vector file holds of a pin-state grid, field by field; the
// trailing three are absent in a file that ends before them.
struct PinGridFile {
    std::string bsdlFile;
    std::string fontName = "Arial";
    std::int32_t fontSize = 10;
    std::vector<std::string> rowLabels;
    std::vector<std::string> columnLabels;
    std::vector<std::vector<std::uint8_t>> rows;
    std::optional<std::int32_t> pinCount;
    std::optional<std::string> tag;
    std::optional<std::int32_t> sequential;
};

// The pin-state grid of the I/O vector editor apart from its painting: one
// state code per pin cell under column and row labels, the click cycles and
// menu choices that keep a cell within its kind of pin, the layout from
// measured labels, the hit test and the content an .iov file stores.
class PinGridModel {
public:
    // The state codes.
    enum Code : std::uint8_t {
        kNoPin = 0, kZ = 1, kHigh = 2, kLow = 3, kLeave = 4, kClock = 5, kNoCell = 6, kVcc = 7, kGnd = 8,
        kTdo = 9, kTdi = 10, kTms = 11, kTck = 12, kOne = 13, kZero = 14,
        kInOne = 15, kInZero = 16, kInZ = 17, kInLeave = 18,
        kOutHigh = 19, kOutLow = 20, kOutZ = 21, kOutLeave = 22,
        kPairLeave = 23, kPairNegative = 24, kPairHigh = 25, kPairLow = 26, kPairOne = 27, kPairZero = 28, kPairX = 29,
    };
    enum class Kind { None, Other, Special, InputOnly, OutputOnly, PairPositive, PairNegative };
    static Kind KindOf(std::uint8_t code);
    // The code a left click moves to; none for codes that do not change.
    static std::optional<std::uint8_t> NextOnClick(std::uint8_t code);
    // The letter a cell shows ("H", "1", "D+" ...); empty for none.
    static std::string Shown(std::uint8_t code);

    inline static const std::string kVersion = "Tarkon";

    void AddColumn(const std::string& label);
    void AddRow(const std::string& label);
    std::string GetColumnLabel(int index) const;
    std::string GetRowLabel(int index) const;
    bool SetColumnLabel(int index, const std::string& label);
    bool SetRowLabel(int index, const std::string& label);
    bool RemoveColumn(int index);
    bool RemoveRow(int index);
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    int RowCount() const { return static_cast<int>(m_rowLabels.size()); }
    const std::vector<std::string>& ColumnLabels() const { return m_columns; }
    const std::vector<std::string>& RowLabels() const { return m_rowLabels; }

    std::uint8_t State(int column, int row) const;
    // A code asked of an input-only or output-only cell is first turned
    // into that kind's; the Z codes and unknown ones leave the cell.
    void SetCellState(int column, int row, std::uint8_t code);
    // Every settable cell, each within its kind.
    void SetAllStates(std::uint8_t code);
    // A left click: the next state of the cell's cycle; false when it has
    // none (nothing changes, nothing is told).
    bool Click(int column, int row);
    bool IsCellHighZ(int column, int row) const { return State(column, row) == kZ; }
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool on) { m_changed = on; }

    // The right-click menu of a cell: none for empty and special cells.
    struct MenuEntry {
        std::string text;
        std::uint8_t code;
        bool all; // "All" of a sub-menu rather than "Bit"
    };
    struct Menu {
        bool pairMenu = false; // a differential positive pin: direct entries
        std::vector<std::string> subMenus; // otherwise: "H(High)" ...
        std::vector<MenuEntry> entries;
    };
    std::optional<Menu> MenuFor(int column, int row) const;
    // A chosen entry; the grid then counts as changed.
    void Choose(int column, int row, const MenuEntry& entry);

    // Layout from the labels' measured widths and the row font's metrics.
    struct Measure {
        int widestRowLabel = 0;
        int widestColumnLabel = 0;
        int averageWidth = 0;
        int textHeight = 0;
        int scrollBarWidth = 0;
        int scrollBarHeight = 0;
        // The widest port name the cells show, in the cell font.
        int widestCellText = 0;
    };
    void RecalcLayout(const Measure& m);
    int LabelWidth() const { return m_labelWidth; }
    int HeaderHeight() const { return m_headerHeight; }
    int CellWidth() const { return m_cellWidth; }
    int RowPitch() const { return m_rowPitch; }
    int TotalWidth() const { return m_totalWidth; }
    int TotalHeight() const { return m_totalHeight; }
    struct Hit {
        int column = -1;
        int row = -1;
        bool valid() const { return column >= 0 && row >= 0; }
    };
    Hit HitTest(int x, int y, int scrollX, int scrollY) const;

    // What the .iov file keeps besides the cells.
    int m_nPinCount = 0;
    std::string m_strBsdlFile;
    int m_bSequential = 1;
    std::string m_strFontName = "Arial";
    int m_nFontSize = 10;
    int m_nVersionError = 0;

    PinGridFile Store() const;
    // A file of another tag leaves the grid empty with m_nVersionError -1.
    void Load(const PinGridFile& file);
    void Clear();

private:
    std::vector<std::string> m_columns;
    std::vector<std::string> m_rowLabels;
    std::vector<std::vector<std::uint8_t>> m_rows;
    bool m_changed = false;
    int m_labelWidth = 0;
    int m_headerHeight = 0;
    int m_cellWidth = 0;
    int m_rowPitch = 0;
    int m_totalWidth = 0;
    int m_totalHeight = 0;
};

} // namespace widgets
