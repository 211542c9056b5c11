/*
 * Drives a grid whose upper row holds the register's values and whose lower row holds the
 * defaults. FillGrid lays it out with unknown values, and ShowValue then overlays a register that
 * was read. Default and clicks change the value row, which OnOK collects for programming. Cells
 * are matched to bits by the number in the column title, so no method relies on column order.
 */
#include "programs/kestrad/dialogs/KestradRegisterEditors.h"

#include <array>
#include <cstdlib>

namespace kestrad {

namespace {

constexpr int kBits = 32;
constexpr int kFirstFixed = 22;

// Sets one bit in each of the first five groups and none in 18 to 21; with bit 14 the whole
// pattern is 0xC312.
bool SetByDefault(int bit)
{
    return bit == 1 || bit == 4 || bit == 8 || bit == 9 || bit == 14 || bit == 15;
}

dialogs::Colour ValueColour(int bit)
{
    return bit >= kFirstFixed ? dialogs::kRed : dialogs::kGreen;
}

int BitOf(const widgets::BitGridModel& grid, int column)
{
    return std::atoi(grid.ColumnTitle(column).c_str());
}

// A group of bits of which at most one is set; `keepsOne`: a click on the
// set bit leaves it set.
struct Group {
    int first, last;
    bool keepsOne;
};
// Bits 13 and 14 belong to no group because a click toggles each alone. Bits from 22 up belong to
// none either, so a click leaves them unchanged.
constexpr std::array<Group, 6> kGroups = {{
    {0, 2, true}, {3, 5, true}, {6, 8, true}, {9, 12, true}, {15, 17, false}, {18, 21, false},
}};

} // namespace

CControlRegister1Model::CControlRegister1Model(tarkon::ShellContext& context, widgets::BitGridModel& grid)
    : dialogs::CControlRegister1Model(context, grid)
{
    m_bIscFilesOnly = true;
    m_valuesRow = kValuesRow;
}

void CControlRegister1Model::FillGrid()
{
    dialogs::LayRegisterGrid(m_grid, kBits, false);
    for (int c = 0; c < m_grid.GetColumnCount(); ++c) {
        const int bit = BitOf(m_grid, c);
        dialogs::SetCell(m_grid, c, kDefaultRow, SetByDefault(bit) ? "1" : "0", dialogs::kSilver);
        dialogs::SetCell(m_grid, c, kValuesRow, bit >= kFirstFixed ? "0" : "U", ValueColour(bit));
    }
}

void CControlRegister1Model::OnInitDialog()
{
    form.device.Reset();
    form.buttons.writeCaption = "&Write";
    m_grid.m_nRegisterStyle = 1;
    FillGrid();
    InitButtons();
    if (!m_strDeviceName.empty()) {
        form.device.Reset();
        form.device.Add(m_strDeviceName);
        form.device.Select(0);
    }
    ShowValue();
}

// The register the engine read is shown: a view of it would else show
// nothing but unknown bits.
void CControlRegister1Model::ShowValue()
{
    if (m_strValue.empty())
        return;
    // The bits are indexed from the highest down: bit 0 is read from index 31. The resize keeps
    // every index valid if fewer bits come back.
    std::vector<int> bits = dialogs::HexBits(m_strValue, kBits);
    bits.resize(kBits, 0);
    for (int c = 0; c < m_grid.GetColumnCount(); ++c) {
        const int bit = BitOf(m_grid, c);
        if (bit < 0 || bit >= kBits)
            continue;
        const int value = bits[static_cast<std::size_t>(kBits - 1 - bit)];
        dialogs::SetCell(m_grid, c, kValuesRow, std::to_string(value), ValueColour(bit));
    }
}

void CControlRegister1Model::OnDefault()
{
    for (int c = 0; c < m_grid.GetColumnCount(); ++c) {
        const int bit = BitOf(m_grid, c);
        dialogs::SetCell(m_grid, c, kValuesRow, SetByDefault(bit) ? "1" : "0", ValueColour(bit));
    }
}

void CControlRegister1Model::OnCellClick(int column, int row)
{
    if (m_nMode == 1)
        return;
    // The device is checked before the row, so a click on the defaults row also brings the message
    // when none is chosen.
    m_strDeviceName = dialogs::Trimmed(form.device.text);
    if (!ComboDevice()) {
        dialogs::Box(m_context, "Please Select Device.");
        return;
    }
    if (row != kValuesRow || !m_grid.IsValidCell(column, row))
        return;
    std::string text;
    if (!m_grid.GetCellText(column, row, text)) {
        m_grid.SetCellText(column, row, "0");
        return;
    }
    const int bit = BitOf(m_grid, column);
    if (bit == 13 || bit == 14) {
        // An unknown "U" becomes 0 at the first click and 1 at the second.
        m_grid.SetCellText(column, row, text == "0" ? "1" : "0");
        return;
    }
    for (const Group& g : kGroups) {
        if (bit < g.first || bit > g.last)
            continue;
        if (text != "0" && text != "U") {
            if (!g.keepsOne)
                m_grid.SetCellText(column, row, "0");
            return;
        }
        // The group is cleared before the clicked bit is set. With bit 4 set, a click on bit 3
        // writes 0 to bits 3, 4 and 5, then 1 to bit 3. Bits without a column are skipped.
        const dialogs::RegisterColumns columns = dialogs::ColumnsByBit(m_grid);
        for (int b = g.first; b <= g.last; ++b)
            if (b < static_cast<int>(columns.column.size()) && columns.column[static_cast<std::size_t>(b)] >= 0)
                m_grid.SetCellText(columns.column[static_cast<std::size_t>(b)], row, "0");
        m_grid.SetCellText(column, row, "1");
        return;
    }
}

bool CControlRegister1Model::OnOK()
{
    if (!ComboDevice()) {
        dialogs::Box(m_context, "Invalid Device.");
        return false;
    }
    // Only mode 2 can get past this point and return true.
    if (m_nMode != 2)
        return false;
    if (!dialogs::Ask(m_context, "Overwrite the Control Register?\r\n"))
        return false;
    if (!Collect()) {
        dialogs::Box(m_context, "Cannot Get Control Data Field.");
        return false;
    }
    return true;
}

} // namespace kestrad
