#include "programs/tarkon/dialogs/registers/FeatureRowModels.h"

#include <algorithm>
#include <cstdlib>

#include "base/TextFormat.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"

namespace dialogs {

namespace {

constexpr int kDefaultRow = 0;
constexpr int kRow = kJuvoValuesRow;

int CellOf(const widgets::BitGridModel& grid, int column)
{
    return column >= 0 && column < grid.GetColumnCount() ? std::atoi(grid.ColumnTitle(column).c_str()) : -1;
}

// The column of cell number n; -1 when the grid has none.
int ColumnOfCell(const widgets::BitGridModel& grid, int n)
{
    return ColumnTitled(grid, std::to_string(n));
}

void SetValue(widgets::BitGridModel& grid, int cell, const std::string& text, Colour colour)
{
    const int c = ColumnOfCell(grid, cell);
    if (c >= 0)
        SetCell(grid, c, kRow, text, colour);
}

std::string ValueText(const widgets::BitGridModel& grid, int cell)
{
    std::string text;
    grid.GetCellText(ColumnOfCell(grid, cell), kRow, text);
    return text;
}

// The two rows and the cells, each row and column put in front of the ones
// before it: the first cell inserted ends rightmost.
void LayGrid(widgets::BitGridModel& grid, const std::vector<int>& insertOrder)
{
    grid.DeleteAll();
    grid.InsertRow("Values", 0);
    grid.InsertRow("Default Value", 0);
    for (int n : insertOrder)
        grid.InsertColumn(std::to_string(n), 0);
}

std::vector<int> Descending(int from, int to)
{
    std::vector<int> cells;
    for (int n = from; n >= to; --n)
        cells.push_back(n);
    return cells;
}

std::vector<int> Ascending(int from, int to)
{
    std::vector<int> cells;
    for (int n = from; n <= to; ++n)
        cells.push_back(n);
    return cells;
}

std::vector<int> Padded(std::vector<int> bits, std::size_t size)
{
    bits.resize(size, 0);
    return bits;
}

bool ValueBoxAndDevice(tarkon::ShellContext& context, const std::string& name, const char* missing)
{
    if (FindDevice(context.g_pDeviceList.get(), name))
        return true;
    Box(context, missing);
    return false;
}

void ShowValueBox(tarkon::ShellContext& context, const std::string& digits)
{
    DisplayMessageBox(context, base::FormatText("Value = 0x%s\n", digits.c_str()));
}

void ShowSingleDevice(ChoiceBox& box, const std::string& name)
{
    box.Reset();
    if (name.empty())
        return;
    box.Add(name);
    box.Select(0);
}

bool EditableRow1(int n) { return n >= 0 && n <= 39; }
bool EditableRow2(int n) { return n >= 4 && n <= 13; }

// The feature row's second grid and the feature bits: 1 at cells 9, 10, 12
// and 13 by default.
bool FeatureDefaultOne(int n) { return n == 9 || n == 10 || n == 12 || n == 13; }

} // namespace

void ToggleCell(widgets::BitGridModel& grid, int column, bool onOff)
{
    std::string text;
    const bool readable = grid.GetCellText(column, kRow, text);
    if (!readable)
        grid.SetCellText(column, kRow, "0");
    else if (onOff)
        grid.SetCellText(column, kRow, text == "ON" ? "OFF" : "ON");
    else
        grid.SetCellText(column, kRow, text == "0" ? "1" : "0");
}

// ---- the feature row editor ----

CFeatureRowModel::CFeatureRowModel(tarkon::ShellContext& context, widgets::BitGridModel& row1,
                                   widgets::BitGridModel& row2, widgets::BitGridModel& row3)
    : writeCustomId(WriteJEDEC_zuASSP), writeSernok(WriteJEDEC_UniqueID), m_context(context), m_row1(row1),
      m_row2(row2), m_row3(row3)
{
}

widgets::BitGridModel& CFeatureRowModel::Grid(int i) { return i == 1 ? m_row1 : i == 2 ? m_row2 : m_row3; }

std::vector<FieldSpan> CFeatureRowModel::Fields(int grid)
{
    if (grid == 1)
        return {{"Custom ID Code", 0, 31}, {"Sernok", 32, 39}, {"I2C Slave Address", 40, 47},
                {"Dual Boot Golden Address", 48, 63}};
    if (grid == 2)
        return {{"Secure Password", 0, 0}, {"DEC ONLY", 1, 1}, {"Password Enable Flash", 2, 2},
                {"Password Enable All", 3, 3}, {"zu_ASSP Enable", 4, 4}, {"PROGRAMN Persistence Disable", 5, 5},
                {"INITN Persistence Enable", 6, 6}, {"DONE Persistence Enable", 7, 7},
                {"JTAG Persistence Disable", 8, 8}, {"SSPI Persistence Disable", 9, 9},
                {"I2C Persistence Disable", 10, 10}, {"MSPI Persistence Disable", 11, 11},
                {"BOOT Select 1", 12, 12}, {"BOOT Select 2", 13, 13}, {"Reserved", 14, 15}};
    return {{"Security", 0, 0}, {"SRAM OTP", 1, 1}, {"CFG OTP", 2, 2}, {"UFM OTP", 3, 3}, {"FEA OTP", 4, 4}};
}

bool CFeatureRowModel::GridDevice() { return FindDevice(m_context.g_pDeviceList.get(), form.device.text) != nullptr; }

void CFeatureRowModel::BuildGrids()
{
    LayGrid(m_row1, Descending(63, 0));
    LayGrid(m_row2, Descending(15, 0));
    LayGrid(m_row3, Descending(4, 0));
    m_strDeviceName = Trimmed(form.device.text);
    if (FindDevice(m_context.g_pDeviceList.get(), m_strDeviceName))
        picturesShown = true;
    for (int n = 0; n < 64; ++n) {
        SetCell(m_row1, ColumnOfCell(m_row1, n), kDefaultRow, "0", kSilver);
        SetValue(m_row1, n, EditableRow1(n) ? "U" : "0", EditableRow1(n) ? kGreen : kRed);
    }
    for (int n = 0; n < 16; ++n) {
        SetCell(m_row2, ColumnOfCell(m_row2, n), kDefaultRow, "0", kSilver);
        SetValue(m_row2, n, EditableRow2(n) ? "U" : "0", EditableRow2(n) ? kGreen : kRed);
    }
    for (int n = 0; n < 5; ++n) {
        SetCell(m_row3, ColumnOfCell(m_row3, n), kDefaultRow, "OFF", kSilver);
        SetValue(m_row3, n, n < 4 ? "U" : "OFF", n < 4 ? kGreen : kRed);
    }
}

void CFeatureRowModel::OnInitDialog()
{
    form.device.Reset();
    m_row1.m_nRegisterStyle = 4;
    m_row2.m_nRegisterStyle = 6;
    m_row3.m_nRegisterStyle = 6;
    ShowSingleDevice(form.device, m_strDeviceName);
    BuildGrids();
    EditorButtons& b = form.buttons;
    b.readEnabled = b.writeEnabled = b.defaultEnabled = false;
    entriesEnabled = false;
    b.importShown = b.saveAsShown = false;
    if (m_nMode == 1)
        b.readShown = b.writeShown = b.browseShown = b.defaultShown = false;
    if (!m_strFeatureRow.empty())
        ShowFeatureRow();
}

void CFeatureRowModel::FillDeviceList()
{
    form.device.Reset();
    if (!PathHasAny(m_strDataFile, {".JED", ".jed"}))
        return;
    std::vector<std::string> names;
    if (!m_context.g_pDeviceList ||
        m_context.g_pDeviceList->GetDeviceWithFuseMap(static_cast<std::uint32_t>(m_nFuseCount), names) == 0) {
        Box(m_context, "Invalid Data file.");
        return;
    }
    for (const std::string& n : names)
        form.device.Add(n);
    form.device.Select(0);
}

void CFeatureRowModel::OnBrowse(const std::string& chosen)
{
    const std::string path =
        BrowsedFile(m_context, chosen, [](const std::string& p) { return PathHasAny(p, {".JED", ".jed"}); });
    if (path.empty())
        return;
    if (GetJEDEC_Encrypted(path.c_str())) {
        DisplayMessageBox(m_context, base::FormatText("File %s is encrypted.\r\nThe operation is not supported in "
                                                      "this version.\r\n",
                                                      path.c_str()));
        return;
    }
    const unsigned long fuses = ues_edit_read_num(path.c_str());
    if (fuses == 0) {
        Box(m_context, "File name given is a directory.");
        return;
    }
    m_strDataFile = path;
    m_strSaveFile.clear();
    form.caption = path;
    m_nFuseCount = fuses;
    FillDeviceList();
    m_strDeviceName = Trimmed(form.device.text);
    DeviceInfo* device = FindDevice(m_context.g_pDeviceList.get(), m_strDeviceName);
    if (!device) {
        m_strDeviceName.clear();
        form.device.Reset();
        Box(m_context, "Data file is invalid or \r\nFeature Row is not supported for this device.");
        return;
    }
    device->SetAddressLength(device->GetBackupAddressLength());
    device->SetDataLength(device->GetBackupDataLength());
    device->SetFuseNumber(device->GetBackupFuseNumber());
    if (!IsJuvo2Family(device->GetFamily()))
        return;
    picturesShown = true;
    form.buttons.readEnabled = form.buttons.writeEnabled = form.buttons.defaultEnabled = true;
    entriesEnabled = true;
    BuildGrids();
}

void CFeatureRowModel::OnRead()
{
    DeviceInfo* device = FindDevice(m_context.g_pDeviceList.get(), form.device.text);
    if (!device) {
        Box(m_context, "Data file read error.");
        return;
    }
    m_nSecurity = 0;
    std::string text;
    const int rc =
        ISCReadFeatureInfo(m_strDataFile.c_str(), device, &m_nSecurity, text, m_context.g_strStartDir.c_str(),
                           m_context.g_strWorkingDir.c_str(), m_context.g_strDatabaseDir.c_str(),
                           m_context.g_strLogFileName.c_str());
    if (rc >= 0) {
        m_strFeatureRow = text;
        ShowFeatureRow();
    } else if (rc == kIscEncrypted) {
        DisplayMessageBox(m_context, base::FormatText("The file: %s is encrypted.\r\n%s\r\n", m_strDataFile.c_str(),
                                                      "Cannot read from file."));
    } else if (rc == kIscNoControl) {
        Box(m_context, "Data file does not have Feature Row field.");
    } else {
        Box(m_context, "Invalid Data file.");
    }
}

int CFeatureRowModel::ShowFeatureRow()
{
    if (m_strFeatureRow.empty())
        return -1;
    const std::vector<int> bits = Padded(HexBits(m_strFeatureRow, 80), 80);
    for (int n = 0; n < 64; ++n)
        SetValue(m_row1, n, std::to_string(bits[static_cast<std::size_t>(n)]), EditableRow1(n) ? kGreen : kRed);
    for (int n = 0; n < 16; ++n)
        SetValue(m_row2, n, bits[static_cast<std::size_t>(64 + n)] ? "1" : "0", EditableRow2(n) ? kGreen : kRed);
    struct Shown {
        int codes[2];
        bool cells[4];
    };
    static const Shown table[] = {
        {{0, 0}, {false, false, false, false}}, {{1, 9}, {true, false, false, false}},
        {{2, 2}, {false, false, true, false}},  {{3, 11}, {true, false, true, false}},
        {{4, 4}, {false, false, true, true}},   {{5, 13}, {true, false, true, true}},
        {{6, 6}, {false, true, true, true}},    {{7, 15}, {true, true, true, true}},
    };
    for (const Shown& s : table)
        if (m_nSecurity == s.codes[0] || m_nSecurity == s.codes[1]) {
            for (int n = 0; n < 4; ++n)
                SetValue(m_row3, n, s.cells[n] ? "ON" : "OFF", kGreen);
            break;
        }
    m_nCustomIdFile = 0;
    for (int k = 0; k < 32; ++k)
        m_nCustomIdFile |= static_cast<std::uint32_t>(bits[static_cast<std::size_t>(k)]) << k;
    m_nSernokFile = 0;
    for (int k = 0; k < 8; ++k)
        m_nSernokFile = static_cast<std::uint8_t>(m_nSernokFile | bits[static_cast<std::size_t>(32 + k)] << k);
    return 0;
}

void CFeatureRowModel::DeriveZuAssp()
{
    bool any = false;
    for (int n = 0; n < 32; ++n)
        any = any || ValueText(m_row1, n) == "1";
    const int c = ColumnOfCell(m_row2, 4);
    if (c >= 0)
        m_row2.SetCellText(c, kRow, any ? "1" : "0");
}

void CFeatureRowModel::OnCellClick(int grid, int column, int row)
{
    if (m_nMode == 1)
        return;
    if (!ValueBoxAndDevice(m_context, form.device.text, "Please Select Device."))
        return;
    widgets::BitGridModel& g = Grid(grid);
    const int n = CellOf(g, column);
    if (row == kRow && g.IsValidCell(column, row)) {
        if (grid == 1 && EditableRow1(n))
            ToggleCell(g, column, false);
        else if (grid == 2 && EditableRow2(n))
            ToggleCell(g, column, false);
        else if (grid == 3 && n >= 0 && n <= 3)
            ToggleCell(g, column, true);
    }
    if (grid == 1)
        DeriveZuAssp();
}

void CFeatureRowModel::OnApplyCustomId(const std::string& text)
{
    m_strCustomId = text;
    if (text.empty())
        return;
    const std::vector<int> bits = Padded(HexBits(text, 32), 32);
    for (int n = 0; n < 32; ++n)
        SetValue(m_row1, n, std::to_string(bits[static_cast<std::size_t>(n)]), kGreen);
    DeriveZuAssp();
}

void CFeatureRowModel::OnApplySernok(const std::string& text)
{
    m_strSernok = text;
    if (text.empty())
        return;
    const std::vector<int> bits = Padded(HexBits(text, 8), 8);
    for (int n = 0; n < 8; ++n)
        SetValue(m_row1, 32 + n, std::to_string(bits[static_cast<std::size_t>(n)]), kGreen);
}

void CFeatureRowModel::OnDefault()
{
    for (int n = 0; n < 64; ++n)
        SetValue(m_row1, n, "0", EditableRow1(n) ? kGreen : kRed);
    for (int n = 0; n < 16; ++n)
        SetValue(m_row2, n, FeatureDefaultOne(n) ? "1" : "0", EditableRow2(n) ? kGreen : kRed);
    for (int n = 0; n < 5; ++n)
        SetValue(m_row3, n, "OFF", n < 4 ? kGreen : kRed);
}

int CFeatureRowModel::CollectFeatureRow()
{
    std::vector<int> bits(80, 0);
    for (int n = 0; n < 64; ++n)
        bits[static_cast<std::size_t>(n)] = CellBit(m_row1, ColumnOfCell(m_row1, n), kRow);
    for (int n = 0; n < 16; ++n)
        bits[static_cast<std::size_t>(64 + n)] = CellBit(m_row2, ColumnOfCell(m_row2, n), kRow);
    m_strFeatureRow = BitsHex(bits);
    ShowValueBox(m_context, m_strFeatureRow);
    const bool s = ValueText(m_row3, 0) == "ON", r = ValueText(m_row3, 1) == "ON";
    const bool c = ValueText(m_row3, 2) == "ON", u = ValueText(m_row3, 3) == "ON";
    int level = -1;
    if (!r && !c && !u)
        level = 0;
    else if (!r && c && !u)
        level = 1;
    else if (!r && c && u)
        level = 2;
    else if (r && c && u)
        level = 3;
    if (level < 0) {
        DisplayMessageBox(m_context, "The Feature Row One-Time Programmable(OTP) setting is not allowed.\r\n");
        return -99;
    }
    const int previous = m_nSecurity;
    const bool keepFlag = s && (previous == 9 || previous == 11 || previous == 13 || previous == 15);
    m_nSecurity = (s ? 1 : 0) + 2 * level + (keepFlag ? 8 : 0);
    static const char* const questions[] = {
        nullptr, "Are you sure want to One-Time Programmable(OTP) the FLASH?\r\n",
        "Are you sure want to One-Time Programmable(OTP) the FLASH and the UFM?\r\n",
        "Are you sure want to One-Time Programmable(OTP) the Device?\r\n"};
    if (level > 0 && !Ask(m_context, questions[level]))
        return -99;
    m_nCustomIdGrid = 0;
    for (int k = 0; k < 32; ++k)
        m_nCustomIdGrid |= static_cast<std::uint32_t>(bits[static_cast<std::size_t>(k)]) << k;
    m_nSernokGrid = 0;
    for (int k = 0; k < 8; ++k)
        m_nSernokGrid = static_cast<std::uint8_t>(m_nSernokGrid | bits[static_cast<std::size_t>(32 + k)] << k);
    return 0;
}

void CFeatureRowModel::OnOK()
{
    DeviceInfo* device = FindDevice(m_context.g_pDeviceList.get(), form.device.text);
    if (!device) {
        Box(m_context, "Invalid Device.");
        return;
    }
    if (m_strSaveFile.empty())
        m_strSaveFile = m_strDataFile;
    if (const char* fault = SourceFileFault(m_strDataFile)) {
        Box(m_context, fault);
        return;
    }
    if (!MayOverwrite(m_context, m_strSaveFile))
        return;
    const int collected = CollectFeatureRow();
    if (collected == -99)
        return;
    if (collected < 0) {
        Box(m_context, "Cannot write to file.");
        return;
    }
    const std::string package = FirstPackage(device, true);
    const int rc = ISCWriteFeatureInfo(m_strDataFile.c_str(), m_strSaveFile.c_str(), device, m_nSecurity,
                                       m_strFeatureRow.c_str(), m_context.g_strStartDir.c_str(),
                                       m_context.g_strWorkingDir.c_str(), package.c_str(),
                                       m_context.g_strDatabaseDir.c_str(), m_context.g_strLogFileName.c_str(),
                                       CreatorText().c_str());
    if (rc == kIscEncrypted) {
        DisplayMessageBox(m_context, base::FormatText("The file: %s is encrypted.\r\n%s\r\n", m_strDataFile.c_str(),
                                                      "Cannot write to file."));
        return;
    }
    if (rc != 0) {
        DisplayMessageBox(m_context, base::FormatText("%s rcode = %d\r\n", "Cannot write to file.", rc));
        return;
    }
    // A note that cannot be written leaves the file without it: that is no
    // success.
    bool notes = true;
    if (m_nCustomIdGrid != m_nCustomIdFile && writeCustomId(m_strSaveFile.c_str(), m_nCustomIdGrid) != 0)
        notes = false;
    if (m_nSernokGrid != m_nSernokFile && writeSernok(m_strSaveFile.c_str(), m_nSernokGrid) != 0)
        notes = false;
    Box(m_context, notes ? "Write to file successful." : "Cannot write to file.");
}

void CFeatureRowModel::OnSaveAs(const std::string& chosen)
{
    const std::string path = Trimmed(chosen);
    if (path.empty())
        return;
    if (!PathHasAny(path, {".JED", ".jed"})) {
        m_strSaveFile.clear();
        DisplayMessageBox(m_context, base::FormatText("%s\r\n%s\r\n", path.c_str(), "Data file is invalid."));
        return;
    }
    m_strSaveFile = path;
    OnOK();
}

// ---- the feature bits ----

CFeatureBitsModel::CFeatureBitsModel(tarkon::ShellContext& context, widgets::BitGridModel& grid)
    : m_context(context), m_grid(grid)
{
}

void CFeatureBitsModel::BuildGrid()
{
    LayGrid(m_grid, Descending(15, 0));
    m_strDeviceName = Trimmed(form.device.text);
    if (FindDevice(m_context.g_pDeviceList.get(), m_strDeviceName))
        pictureShown = true;
    for (int n = 0; n < 16; ++n) {
        SetCell(m_grid, ColumnOfCell(m_grid, n), kDefaultRow, "0", kSilver);
        SetValue(m_grid, n, EditableRow2(n) ? "U" : "0", EditableRow2(n) ? kGreen : kRed);
    }
}

void CFeatureBitsModel::OnInitDialog()
{
    form.device.Reset();
    m_grid.m_nRegisterStyle = 6;
    m_grid.m_bReadOnly = m_nMode == 1;
    ShowSingleDevice(form.device, m_strDeviceName);
    BuildGrid();
    EditorButtons& b = form.buttons;
    b.readShown = b.browseShown = b.importShown = b.saveAsShown = false;
    ProgramButtons(b);
    if (!m_strFeatureBits.empty())
        ShowFeatureBits();
}

int CFeatureBitsModel::ShowFeatureBits()
{
    if (m_strFeatureBits.empty())
        return -1;
    const std::vector<int> bits = Padded(HexBits(m_strFeatureBits, 16), 16);
    for (int n = 0; n < 16; ++n)
        SetValue(m_grid, n, bits[static_cast<std::size_t>(n)] ? "1" : "0", EditableRow2(n) ? kGreen : kRed);
    return 0;
}

void CFeatureBitsModel::OnCellClick(int column, int row)
{
    if (m_nMode == 1)
        return;
    if (!ValueBoxAndDevice(m_context, form.device.text, "Please Select Device."))
        return;
    if (row == kRow && m_grid.IsValidCell(column, row) && EditableRow2(CellOf(m_grid, column)))
        ToggleCell(m_grid, column, false);
}

void CFeatureBitsModel::OnDefault()
{
    for (int n = 0; n < 16; ++n)
        SetValue(m_grid, n, FeatureDefaultOne(n) ? "1" : "0", EditableRow2(n) ? kGreen : kRed);
}

int CFeatureBitsModel::CollectFeatureBits()
{
    std::vector<int> bits(16, 0);
    for (int n = 0; n < 16; ++n)
        bits[static_cast<std::size_t>(n)] = CellBit(m_grid, ColumnOfCell(m_grid, n), kRow);
    m_strFeatureBits = BitsHex(bits);
    ShowValueBox(m_context, m_strFeatureBits);
    // The register as the device takes it: bit 15 first, with the bits
    // the user may not set (0, 2 and 3) clear.
    std::vector<int> out(bits.rbegin(), bits.rend());
    for (int n : {0, 2, 3})
        out[static_cast<std::size_t>(15 - n)] = 0;
    m_strFeatureBits = BitsHex(out);
    return 0;
}

bool CFeatureBitsModel::OnOK()
{
    if (!ValueBoxAndDevice(m_context, form.device.text, "Invalid Device."))
        return false;
    if (!Ask(m_context, "Overwrite the Feature Row?\r\n"))
        return false;
    if (CollectFeatureBits() < 0) {
        Box(m_context, "Cannot Get Feature Row Field.");
        return false;
    }
    return true;
}

// ---- the manufacturing register of the Juvo2-type families ----

CMfgRegisterModel::CMfgRegisterModel(tarkon::ShellContext& context, widgets::BitGridModel& grid1,
                                     widgets::BitGridModel& grid2)
    : m_context(context), m_grid1(grid1), m_grid2(grid2)
{
}

std::vector<FieldSpan> CMfgRegisterModel::Fields(int grid)
{
    if (grid == 1) {
        std::vector<FieldSpan> spans;
        for (int k = 0; k < 8; ++k)
            spans.push_back({"MFG_KEY" + std::to_string(k), k, k});
        spans.push_back({"Manufacturing Data", 8, 63});
        return spans;
    }
    return {{"Manufacturing Data", 64, 112}, {"RESERVED", 113, 127}};
}

void CMfgRegisterModel::BuildGrids()
{
    LayGrid(m_grid1, Ascending(0, 63));
    LayGrid(m_grid2, Ascending(64, 127));
    m_strDeviceName = Trimmed(form.device.text);
    if (FindDevice(m_context.g_pDeviceList.get(), m_strDeviceName))
        picturesShown = true;
    for (int n = 0; n < 128; ++n) {
        widgets::BitGridModel& g = n < 64 ? m_grid1 : m_grid2;
        SetCell(g, ColumnOfCell(g, n), kDefaultRow, "0", kSilver);
        if (n < 8)
            SetValue(g, n, (kKeyByte >> n) & 1 ? "1" : "0", kRed);
        else if (n <= 112)
            SetValue(g, n, "U", kDarkRed);
        else
            SetValue(g, n, "0", kRed);
    }
}

void CMfgRegisterModel::OnInitDialog()
{
    form.device.Reset();
    m_grid1.m_nRegisterStyle = 4;
    m_grid2.m_nRegisterStyle = 4;
    ShowSingleDevice(form.device, m_strDeviceName);
    BuildGrids();
    EditorButtons& b = form.buttons;
    b.readShown = b.browseShown = b.importShown = b.saveAsShown = false;
    b.writeEnabled = false;
    if (m_nMode == 1) {
        b.writeShown = b.defaultShown = false;
    } else {
        ProgramButtons(b);
    }
    if (!m_strRegister.empty())
        ShowRegister();
}

int CMfgRegisterModel::ShowRegister()
{
    if (m_strRegister.empty())
        return -1;
    const std::string digits = AfterPrefix(m_strRegister);
    const std::vector<int> msbFirst = Padded(HexBits(digits.substr(0, std::min<std::size_t>(digits.size(), 32)), 128), 128);
    for (int n = 0; n < 128; ++n) {
        widgets::BitGridModel& g = n < 64 ? m_grid1 : m_grid2;
        const bool fixed = n < 8 || n >= 113;
        SetValue(g, n, std::to_string(msbFirst[static_cast<std::size_t>(127 - n)]), fixed ? kRed : kGreen);
    }
    return 0;
}

void CMfgRegisterModel::OnCellClick(int grid, int column, int row)
{
    if (m_nMode == 1)
        return;
    if (!ValueBoxAndDevice(m_context, form.device.text, "Please Select Device."))
        return;
    widgets::BitGridModel& g = grid == 1 ? m_grid1 : m_grid2;
    const int n = CellOf(g, column);
    if (row == kRow && g.IsValidCell(column, row) && n >= 8 && n <= 112)
        ToggleCell(g, column, false);
}

void CMfgRegisterModel::OnDefault()
{
    for (int n = 0; n < 128; ++n) {
        widgets::BitGridModel& g = n < 64 ? m_grid1 : m_grid2;
        if (n < 8)
            SetValue(g, n, (kKeyByte >> n) & 1 ? "1" : "0", kRed);
        else
            SetValue(g, n, "0", n >= 113 ? kRed : kGreen);
    }
    for (int n = 64; n < 128; ++n)
        SetCell(m_grid2, ColumnOfCell(m_grid2, n), kDefaultRow, "0", kSilver);
}

int CMfgRegisterModel::CollectRegister()
{
    std::vector<int> msbFirst;
    for (int n = 127; n >= 0; --n) {
        widgets::BitGridModel& g = n < 64 ? m_grid1 : m_grid2;
        msbFirst.push_back(CellBit(g, ColumnOfCell(g, n), kRow));
    }
    m_strRegister = BitsHex(msbFirst);
    ShowValueBox(m_context, m_strRegister);
    return 0;
}

bool CMfgRegisterModel::OnOK()
{
    if (!ValueBoxAndDevice(m_context, form.device.text, "Invalid Device."))
        return false;
    if (m_nMode != 2)
        return false;
    if (!Ask(m_context, "Overwrite the Manufacturing Register?\r\n"))
        return false;
    if (CollectRegister() < 0) {
        Box(m_context, "Cannot Get Manufacturing Data Field.");
        return false;
    }
    return true;
}

} // namespace dialogs
