/*
 * Keeps one-byte pin codes in a grid under row and column labels, and works out what a cell shows,
 * what a click or menu choice turns it into, and which cell lies under a point. KindOf sorts a
 * code into a kind, on which the menus and the bulk edit branch. Cells are read through State,
 * which answers 0 outside the grid, and Click, MenuFor and Choose lean on that answer.
 * RecalcLayout has to run before HitTest can find a cell. Store and Load exchange the content with
 * a PinGridFile.
 */
#include "widgets/models/PinGridModel.h"

#include <algorithm>

namespace widgets {

namespace {

bool Settable(std::uint8_t code)
{
    // The gaps at 1, 17 and 21 are the three Z codes, which SetCellState therefore does not store;
    // codes above 29 are refused too.
    return code == 0 || (code >= 2 && code <= 16) || (code >= 18 && code <= 20) || (code >= 22 && code <= 29);
}

// A code of the other kind asked of an input-only or output-only cell.
std::uint8_t Translate(std::uint8_t held, std::uint8_t code)
{
    using M = PinGridModel;
    // The kind comes from the code the cell holds now: kHigh asked of a cell holding kInZero (16)
    // becomes kInOne (15), and of one holding kOutLow (20) becomes kOutHigh (19).
    const M::Kind kind = M::KindOf(held);
    if (kind == M::Kind::InputOnly) {
        if (code == M::kHigh || code == M::kOne)
            return M::kInOne;
        if (code == M::kLow || code == M::kZero)
            return M::kInZero;
        if (code == M::kLeave)
            return M::kInLeave;
    }
    if (kind == M::Kind::OutputOnly) {
        if (code == M::kHigh || code == M::kOne)
            return M::kOutHigh;
        if (code == M::kLow || code == M::kZero)
            return M::kOutLow;
        if (code == M::kLeave)
            return M::kOutLeave;
    }
    return code;
}

} // namespace

PinGridModel::Kind PinGridModel::KindOf(std::uint8_t code)
{
    // 0 has to be caught first, because the test code <= kZero further down would take it for
    // Kind::Other. The same holds for the special codes 5 to 12.
    if (code == kNoPin)
        return Kind::None;
    if (code >= kClock && code <= kTck)
        return Kind::Special;
    if (code >= kInOne && code <= kInLeave)
        return Kind::InputOnly;
    if (code >= kOutHigh && code <= kOutLeave)
        return Kind::OutputOnly;
    if (code == kPairNegative)
        return Kind::PairNegative;
    // kPairLeave (23) stands apart from the run 25 to 29 because 24 is kPairNegative.
    if (code == kPairLeave || (code >= kPairHigh && code <= kPairX))
        return Kind::PairPositive;
    // What is left at or below 14 is kZ, kHigh, kLow, kLeave, kOne and kZero.
    if (code <= kZero)
        return Kind::Other;
    // Codes above kPairX (29) count as no pin, so SetAllStates passes over them and MenuFor gives
    // them no menu.
    return Kind::None;
}

std::optional<std::uint8_t> PinGridModel::NextOnClick(std::uint8_t code)
{
    // Each cycle closes within its own kind: five states for a plain pin, three for an input-only
    // or output-only one, six for a pair.
    switch (code) {
    case kHigh: return kLow;
    case kLow: return kOne;
    case kOne: return kZero;
    case kZero: return kLeave;
    case kLeave: return kHigh;
    case kInOne: return kInZero;
    case kInZero: return kInLeave;
    case kInLeave: return kInOne;
    case kOutHigh: return kOutLow;
    case kOutLow: return kOutLeave;
    case kOutLeave: return kOutHigh;
    case kPairLeave: return kPairHigh;
    case kPairHigh: return kPairLow;
    case kPairLow: return kPairOne;
    case kPairOne: return kPairZero;
    case kPairZero: return kPairX;
    case kPairX: return kPairLeave;
    // Click relies on this for cells outside the grid, which State reports as 0.
    default: return std::nullopt;
    }
}

std::string PinGridModel::Shown(std::uint8_t code)
{
    switch (code) {
    case kZ: case kInZ: case kOutZ: return "Z";
    case kHigh: case kOutHigh: case kPairHigh: return "H";
    case kLow: case kOutLow: case kPairLow: return "L";
    case kLeave: case kInLeave: case kOutLeave: case kPairX: return "X";
    case kOne: case kInOne: case kPairOne: return "1";
    case kZero: case kInZero: case kPairZero: return "0";
    case kPairLeave: return "D+";
    case kPairNegative: return "D-";
    default: return {};
    }
}

void PinGridModel::AddColumn(const std::string& label)
{
    m_columns.push_back(label);
    // Existing rows grow by one kNoPin cell, which keeps their length in step with m_columns.
    for (auto& row : m_rows)
        row.push_back(0);
}

void PinGridModel::AddRow(const std::string& label)
{
    m_rowLabels.push_back(label);
    m_rows.emplace_back(m_columns.size(), 0);
}

std::string PinGridModel::GetColumnLabel(int index) const
{
    return index >= 0 && index < ColumnCount() ? m_columns[static_cast<std::size_t>(index)] : std::string();
}

std::string PinGridModel::GetRowLabel(int index) const
{
    return index >= 0 && index < RowCount() ? m_rowLabels[static_cast<std::size_t>(index)] : std::string();
}

bool PinGridModel::SetColumnLabel(int index, const std::string& label)
{
    if (index < 0 || index >= ColumnCount())
        return false;
    m_columns[static_cast<std::size_t>(index)] = label;
    return true;
}

bool PinGridModel::SetRowLabel(int index, const std::string& label)
{
    if (index < 0 || index >= RowCount())
        return false;
    m_rowLabels[static_cast<std::size_t>(index)] = label;
    return true;
}

bool PinGridModel::RemoveColumn(int index)
{
    if (index < 0 || index >= ColumnCount())
        return false;
    m_columns.erase(m_columns.begin() + index);
    // Load copies rows without comparing their lengths with the labels, so a row may be too short
    // to have this column and is then left alone.
    for (auto& row : m_rows)
        if (index < static_cast<int>(row.size()))
            row.erase(row.begin() + index);
    return true;
}

bool PinGridModel::RemoveRow(int index)
{
    if (index < 0 || index >= RowCount())
        return false;
    m_rowLabels.erase(m_rowLabels.begin() + index);
    if (index < static_cast<int>(m_rows.size()))
        m_rows.erase(m_rows.begin() + index);
    return true;
}

std::uint8_t PinGridModel::State(int column, int row) const
{
    // Tested against the cells rather than the label counts, since a loaded file may hold fewer
    // cells than labels. Anything outside reads as kNoPin.
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return 0;
    const auto& cells = m_rows[static_cast<std::size_t>(row)];
    return column >= 0 && column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : 0;
}

void PinGridModel::SetCellState(int column, int row, std::uint8_t code)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0 ||
        column >= static_cast<int>(m_rows[static_cast<std::size_t>(row)].size()))
        return;
    std::uint8_t& cell = m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    // Without the translation kHigh would pass Settable and turn an input-only cell into a plain
    // one.
    const std::uint8_t asked = Translate(cell, code);
    if (Settable(asked))
        cell = asked;
}

void PinGridModel::SetAllStates(std::uint8_t code)
{
    for (auto& row : m_rows) {
        for (std::uint8_t& cell : row) {
            // The switch looks at the cell's present code, so one call stores different codes:
            // kHigh becomes 15 in an input-only cell, 19 in an output-only one, 25 in a pair and
            // stays 2 in a plain cell.
            switch (KindOf(cell)) {
            case Kind::None:
            case Kind::Special:
            case Kind::PairNegative:
                continue;
            case Kind::InputOnly:
            case Kind::OutputOnly:
                if (code == kHigh || code == kOne || code == kLow || code == kZero || code == kLeave)
                    cell = Translate(cell, code);
                continue;
            case Kind::PairPositive:
                // A pair takes the plain code or its own. The plain kLeave means kPairX here;
                // kPairLeave is reached by its own code alone.
                if (code == kHigh || code == kPairHigh)
                    cell = kPairHigh;
                else if (code == kLow || code == kPairLow)
                    cell = kPairLow;
                else if (code == kLeave || code == kPairX)
                    cell = kPairX;
                else if (code == kOne || code == kPairOne)
                    cell = kPairOne;
                else if (code == kZero || code == kPairZero)
                    cell = kPairZero;
                else if (code == kPairLeave)
                    cell = kPairLeave;
                continue;
            case Kind::Other:
                cell = code;
                continue;
            }
        }
    }
}

bool PinGridModel::Click(int column, int row)
{
    const std::optional<std::uint8_t> next = NextOnClick(State(column, row));
    // A negative row needs no test here: State gave 0 for it, and 0 has no next code.
    if (!next || row >= static_cast<int>(m_rows.size()) || column < 0 ||
        column >= static_cast<int>(m_rows[static_cast<std::size_t>(row)].size()))
        return false;
    m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = *next;
    return true;
}

std::optional<PinGridModel::Menu> PinGridModel::MenuFor(int column, int row) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount())
        return std::nullopt;
    const Kind kind = KindOf(State(column, row));
    if (kind == Kind::None || kind == Kind::Special || kind == Kind::PairNegative)
        return std::nullopt;
    Menu menu;
    if (kind == Kind::PairPositive) {
        menu.pairMenu = true;
        menu.entries = {{"H(High)", kPairHigh, false}, {"L(Low)", kPairLow, false},
                        {"1(One)", kPairOne, false},   {"0(Zero)", kPairZero, false},
                        {"D+(Dynamic Leave Alone)", kPairLeave, false}, {"X", kPairX, false}};
        return menu;
    }
    menu.subMenus = {"H(High)", "L(Low)", "1(One)", "0(Zero)", "X"};
    const std::uint8_t codes[] = {kHigh, kLow, kOne, kZero, kLeave};
    // entries[2 * i] is the All and entries[2 * i + 1] the Bit of subMenus[i], so entries[5] is
    // the Bit of "1(One)". The codes and the sub-menu texts must keep the same order.
    for (int i = 0; i < 5; ++i) {
        menu.entries.push_back({"All", codes[i], true});
        menu.entries.push_back({"Bit", codes[i], false});
    }
    return menu;
}

void PinGridModel::Choose(int column, int row, const MenuEntry& entry)
{
    // A pair's menu already carries pair codes, so they are stored directly; State gives a pair
    // code only for a cell inside the grid, which makes the indexing valid. Other cells need the
    // translation in SetCellState.
    if (entry.all)
        SetAllStates(entry.code);
    else if (KindOf(State(column, row)) == Kind::PairPositive)
        m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = entry.code;
    else
        SetCellState(column, row, entry.code);
    m_changed = true;
}

void PinGridModel::RecalcLayout(const Measure& m)
{
    // The totals build on the sizes set before them, so they come last. With a text height of 15,
    // rows are 20 high and cells 40 wide, or 56 wide if the widest cell text is 50.
    m_labelWidth = m.widestRowLabel + 2 * m.averageWidth;
    m_headerHeight = m.widestColumnLabel + m.averageWidth;
    // Text height + 25 wide and + 5 high; wider where a port name would
    // not fit (a cell font wider than the one that pitch was made for).
    m_cellWidth = std::max(m.textHeight + 25, m.widestCellText + 6);
    m_rowPitch = m.textHeight + 5;
    m_totalWidth = m_cellWidth * ColumnCount() + m_labelWidth + m_headerHeight + m.scrollBarWidth;
    m_totalHeight = RowPitch() * RowCount() + m_headerHeight + m.scrollBarHeight;
}

PinGridModel::Hit PinGridModel::HitTest(int x, int y, int scrollX, int scrollY) const
{
    Hit hit;
    const int cx = x + scrollX - m_labelWidth;
    const int cy = y + scrollY - m_headerHeight;
    // Negative offsets are rejected before dividing, because division truncates towards zero: -5 /
    // 40 is 0 and would hit the first column. The size tests cover a model without a layout yet,
    // where both sizes are 0.
    if (m_cellWidth <= 0 || RowPitch() <= 0 || cx < 0 || cy < 0)
        return hit;
    hit.column = cx / m_cellWidth;
    hit.row = cy / RowPitch();
    if (hit.column >= ColumnCount())
        hit.column = -1;
    if (hit.row >= RowCount())
        hit.row = -1;
    // A point past the last column or row is no hit at all, so both indexes are valid or both are
    // -1.
    if (hit.column < 0 || hit.row < 0)
        hit = Hit{};
    return hit;
}

PinGridFile PinGridModel::Store() const
{
    PinGridFile f;
    f.bsdlFile = m_strBsdlFile;
    f.fontName = m_strFontName;
    f.fontSize = m_nFontSize;
    f.rowLabels = m_rowLabels;
    f.columnLabels = m_columns;
    f.rows = m_rows;
    f.pinCount = m_nPinCount;
    f.tag = kVersion;
    f.sequential = m_bSequential;
    return f;
}

// Labels and cells go together; the font, BSDL file name, pin count and changed mark stay.
void PinGridModel::Clear()
{
    m_rows.clear();
    m_rowLabels.clear();
    m_columns.clear();
}

void PinGridModel::Load(const PinGridFile& file)
{
    Clear();
    m_strBsdlFile = file.bsdlFile;
    m_strFontName = file.fontName;
    m_nFontSize = file.fontSize;
    m_rowLabels = file.rowLabels;
    m_columns = file.columnLabels;
    m_rows = file.rows;
    if (file.pinCount)
        m_nPinCount = *file.pinCount;
    // The tag is judged after the copying, so a rejected file leaves no labels or cells, but its
    // font, BSDL file name and pin count remain. An absent tag is treated like a different one.
    if (file.tag.value_or(std::string()) != kVersion) {
        Clear();
        m_nVersionError = -1;
        return;
    }
    m_nVersionError = 0;
    if (file.sequential)
        m_bSequential = *file.sequential;
}

} // namespace widgets
