#include "programs/tarkon/dialogs/registers/RegisterEditors.h"

#include <cctype>
#include <cstdlib>

#include "base/BCString.h"
#include "base/TextFormat.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"

namespace dialogs {

namespace {

constexpr int kRegisterBits = 32;

std::uint32_t Bits(std::initializer_list<std::pair<int, int>> ranges)
{
    std::uint32_t mask = 0;
    for (const auto& [from, to] : ranges)
        for (int b = from; b <= to; ++b)
            mask |= 1u << b;
    return mask;
}

bool Has(std::uint32_t mask, int bit) { return bit >= 0 && bit < 32 && ((mask >> bit) & 1u) != 0; }

int BitOf(const widgets::BitGridModel& grid, int column)
{
    return column >= 0 && column < grid.GetColumnCount() ? std::atoi(grid.ColumnTitle(column).c_str()) : -1;
}

std::vector<int> Padded(std::vector<int> bits, std::size_t size)
{
    bits.resize(size, 0);
    return bits;
}

std::string CellText(const widgets::BitGridModel& grid, int column, int row, bool& readable)
{
    std::string text;
    readable = grid.GetCellText(column, row, text);
    return text;
}

// "0" becomes "1"; "1", "U" and an unreadable cell become "0".
void ToggleZeroOne(widgets::BitGridModel& grid, int column, int row)
{
    bool readable = false;
    const std::string text = CellText(grid, column, row, readable);
    grid.SetCellText(column, row, readable && text == "0" ? "1" : "0");
}

void ShowEncrypted(tarkon::ShellContext& context, const std::string& path, const char* what)
{
    DisplayMessageBox(context, base::FormatText("The file: %s is encrypted.\r\n%s\r\n", path.c_str(), what));
}

void ShowWriteResult(tarkon::ShellContext& context, int rc, const std::string& source)
{
    if (rc == 0)
        Box(context, "Write to file successful.");
    else if (rc == kIscEncrypted)
        ShowEncrypted(context, source, "Cannot write to file.");
    else
        DisplayMessageBox(context, base::FormatText("%s rcode = %d\r\n", "Cannot write to file.", rc));
}

void ShowValueBox(tarkon::ShellContext& context, const std::string& digits)
{
    DisplayMessageBox(context, base::FormatText("Value = 0x%s\n", digits.c_str()));
}

void RestoreLengths(DeviceInfo* device)
{
    device->SetAddressLength(device->GetBackupAddressLength());
    device->SetDataLength(device->GetBackupDataLength());
    device->SetFuseNumber(device->GetBackupFuseNumber());
}

void ShowSingleDevice(ChoiceBox& box, const std::string& name)
{
    box.Reset();
    if (name.empty())
        return;
    box.Add(name);
    box.Select(0);
}

// The directory texts every file routine takes.
struct Dirs {
    const char* start;
    const char* working;
    const char* database;
    const char* log;
};
Dirs DirsOf(const tarkon::ShellContext& c)
{
    return {c.g_strStartDir.c_str(), c.g_strWorkingDir.c_str(), c.g_strDatabaseDir.c_str(), c.g_strLogFileName.c_str()};
}

} // namespace

// ---- field names for the pictures ----

std::vector<FieldSpan> ControlRegister0Fields(Cr0Layout layout)
{
    const int variant = layout == Cr0Layout::kDunor1 ? 1 : layout == Cr0Layout::kJuvo2 ? 4 : 0;
    std::vector<FieldSpan> spans;
    for (int bit = 0; bit < kRegisterBits; ++bit) {
        std::string name = widgets::RegisterFieldName(0, variant, bit);
        // The direct-SPI families carry their clock divider in bits 17 to 22.
        if (layout == Cr0Layout::kRovip3 || layout == Cr0Layout::kDirectSpi) {
            if (bit >= 17 && bit <= 22)
                name = "Clock Divider";
            else if (bit >= 23 && bit <= 27)
                name = layout == Cr0Layout::kRovip3 ? "Option" : "Reserved";
        }
        if (!spans.empty() && spans.back().name == name && spans.back().last == bit - 1)
            spans.back().last = bit;
        else
            spans.push_back({name, bit, bit});
    }
    return spans;
}

std::vector<FieldSpan> ControlRegister1Fields()
{
    std::vector<FieldSpan> spans;
    for (int bit = 0; bit < kRegisterBits; ++bit) {
        const std::string name = widgets::RegisterFieldName(1, 0, bit);
        if (!spans.empty() && spans.back().name == name)
            spans.back().last = bit;
        else
            spans.push_back({name, bit, bit});
    }
    return spans;
}

// ---- the data-file register editors ----

DataFileRegisterModel::DataFileRegisterModel(tarkon::ShellContext& context, widgets::BitGridModel& grid)
    : m_context(context), m_grid(grid)
{
}

DeviceInfo* DataFileRegisterModel::ComboDevice() const
{
    return FindDevice(m_context.g_pDeviceList.get(), form.device.text);
}

bool DataFileRegisterModel::HasDataExtension(const std::string& path) const
{
    if (m_bIscFilesOnly)
        return PathHasAny(path, {".ISC", ".isc"});
    return PathHasAny(path, {".ISC", ".isc", ".RBT", ".rbt", ".BIT", ".bit"});
}

DeviceInfo* DataFileRegisterModel::IdentifyFromFile()
{
    form.device.Reset();
    const std::string path = Trimmed(m_strDataFile);
    const DeviceList* db = m_context.g_pDeviceList.get();
    DeviceInfo* found = nullptr;
    if (PathHasAny(path, {".ISC", ".isc"})) {
        std::vector<std::string> names;
        if (ISCEntityNameReturn(path.c_str(), names, nullptr) < 0) {
            Box(m_context, "Invalid ISC Data file.");
            return nullptr;
        }
        for (const std::string& name : names)
            if (db && (found = db->GetDeviceWithEntityName(name.c_str())) != nullptr)
                break;
    } else if (!m_bIscFilesOnly && PathHasAny(path, {".RBT", ".rbt", ".BIT", ".bit"})) {
        BCString name;
        GetDeviceNameFromFile(name, path.c_str());
        m_strDeviceName = Trimmed(name.c_str());
        if (db && !m_strDeviceName.empty()) {
            found = db->GetDeviceWithCodeName(m_strDeviceName.c_str());
            if (!found)
                found = db->GetDeviceWithPON(m_strDeviceName.c_str(), false);
            const std::size_t dash = m_strDeviceName.rfind('-');
            if (!found && dash != std::string::npos) {
                m_strDeviceName = Trimmed(m_strDeviceName.substr(0, dash));
                found = db->GetDeviceWithCodeName(m_strDeviceName.c_str());
            }
        }
    }
    if (found) {
        Layout(found);
        ShowSingleDevice(form.device, found->GetName() ? found->GetName() : "");
    }
    return found;
}

void DataFileRegisterModel::InitButtons()
{
    EditorButtons& b = form.buttons;
    b.readEnabled = b.writeEnabled = b.defaultEnabled = false;
    if (!m_strDataFile.empty()) {
        b.readEnabled = b.writeEnabled = b.defaultEnabled = true;
        form.caption = m_strDataFile;
        IdentifyFromFile();
    }
    if (m_nMode == 1) {
        b.readShown = b.writeShown = b.browseShown = b.defaultShown = false;
    } else if (m_nMode == 2) {
        b.readShown = b.browseShown = false;
        ProgramButtons(b);
    }
}

void DataFileRegisterModel::OnBrowse(const std::string& chosen)
{
    const std::string path = BrowsedFile(m_context, chosen, [this](const std::string& p) { return HasDataExtension(p); });
    if (path.empty())
        return;
    m_strDataFile = path;
    m_strSaveFile.clear();
    form.caption = path;
    IdentifyFromFile();
    DeviceInfo* device = ComboDevice();
    EditorButtons& b = form.buttons;
    if (!device) {
        m_strDeviceName.clear();
        form.device.Reset();
        Box(m_context, UnsupportedText());
        return;
    }
    RestoreLengths(device);
    Layout(device);
    if (!Supports(device)) {
        m_strDeviceName.clear();
        form.device.Reset();
        Box(m_context, UnsupportedText());
        b.readEnabled = b.writeEnabled = b.defaultEnabled = false;
        return;
    }
    b.readEnabled = b.writeEnabled = b.defaultEnabled = true;
    FillGrid();
}

bool DataFileRegisterModel::OnOK()
{
    DeviceInfo* device = ComboDevice();
    if (!device) {
        Box(m_context, "Invalid Device.");
        return false;
    }
    if (m_nMode == 2) {
        if (!Ask(m_context, "Overwrite the Control Register?\r\n"))
            return false;
        if (!Collect()) {
            Box(m_context, "Cannot Get Control Data Field.");
            return false;
        }
        return true;
    }
    if (m_strSaveFile.empty())
        m_strSaveFile = m_strDataFile;
    if (const char* fault = SourceFileFault(m_strDataFile)) {
        Box(m_context, fault);
        return false;
    }
    if (!MayOverwrite(m_context, m_strSaveFile))
        return false;
    const std::string partNumber = FirstPackage(device, false);
    if (!Collect()) {
        Box(m_context, "Cannot write to file.");
        return false;
    }
    ShowWriteResult(m_context, WriteFile(device, partNumber), m_strDataFile);
    return false;
}

bool DataFileRegisterModel::OnSaveAs(const std::string& chosen)
{
    const std::string path = Trimmed(chosen);
    if (path.empty())
        return false;
    if (!HasDataExtension(path)) {
        m_strSaveFile.clear();
        DisplayMessageBox(m_context, base::FormatText("%s\r\n%s\r\n", path.c_str(), "Data file is invalid."));
        return false;
    }
    m_strSaveFile = path;
    return OnOK();
}

std::string DataFileRegisterModel::SaveAsFilter() const
{
    return PathHasAny(m_strDataFile, {".ISC", ".isc"}) ? "Data File (*.isc)" : "Data File (*.rbt *.bit)";
}

void DataFileRegisterModel::ShowCollected()
{
    m_strValue = BitsHex(m_bits);
    ShowValueBox(m_context, m_strValue);
}

void DataFileRegisterModel::SetValues(const std::vector<int>& bits, const std::function<Colour(int bit)>& colour)
{
    for (int c = 0; c < m_grid.GetColumnCount() && c < static_cast<int>(bits.size()); ++c)
        SetCell(m_grid, c, kValuesRow, std::to_string(bits[static_cast<std::size_t>(c)]), colour(BitOf(m_grid, c)));
}

// ---- control register 0 ----

std::uint32_t CControlRegister0Model::ToggleMask(Cr0Layout layout)
{
    switch (layout) {
    case Cr0Layout::kJuvo2: return Bits({{12, 19}, {27, 31}});
    case Cr0Layout::kDunor1: return Bits({{9, 9}, {14, 15}, {17, 18}, {21, 21}, {31, 31}});
    case Cr0Layout::kRovip3: return Bits({{8, 15}, {23, 30}});
    case Cr0Layout::kDirectSpi: return Bits({{8, 15}, {24, 26}, {28, 30}});
    case Cr0Layout::kOther: break;
    }
    return Bits({{8, 15}, {17, 17}, {21, 21}, {28, 30}});
}

std::uint32_t CControlRegister0Model::DividerMask(Cr0Layout layout)
{
    switch (layout) {
    case Cr0Layout::kJuvo2: return 0;
    case Cr0Layout::kRovip3:
    case Cr0Layout::kDirectSpi: return Bits({{17, 22}});
    default: return Bits({{22, 27}});
    }
}

Cr0Layout CControlRegister0Model::LayoutOf(const DeviceInfo* device)
{
    const char* family = device ? device->GetFamily() : nullptr;
    if (!family)
        return Cr0Layout::kOther;
    if (IsJuvo2Family(family))
        return Cr0Layout::kJuvo2;
    if (IsDunor1Family(family))
        return Cr0Layout::kDunor1;
    if (IsDirectSPIDevice(family))
        return IsRovip3Family(family) ? Cr0Layout::kRovip3 : Cr0Layout::kDirectSpi;
    return Cr0Layout::kOther;
}

Cr0Layout CControlRegister0Model::Colouring(const DeviceInfo* device) const
{
    if (m_bDunor1)
        return Cr0Layout::kDunor1;
    return device ? LayoutOf(device) : Cr0Layout::kOther;
}

Colour CControlRegister0Model::BitColour(Cr0Layout l, int bit) const
{
    return bit <= 5 || Has(ToggleMask(l), bit) ? kGreen : kRed;
}

void CControlRegister0Model::Layout(DeviceInfo* device)
{
    layout = LayoutOf(device);
    m_bDunor1 = layout == Cr0Layout::kDunor1;
    m_grid.m_bVariant1 = m_bDunor1;
    m_grid.m_bVariant2 = layout == Cr0Layout::kDirectSpi;
    m_grid.m_bVariant3 = layout == Cr0Layout::kRovip3;
    m_grid.m_bVariant4 = layout == Cr0Layout::kJuvo2;
}

bool CControlRegister0Model::Supports(DeviceInfo* device) { return !device->GetlistControlRegZero().empty(); }

const char* CControlRegister0Model::UnsupportedText() const
{
    return "Data file is invalid or \r\nControl Register 0 is not supported for this device.";
}

void CControlRegister0Model::FillGrid()
{
    LayRegisterGrid(m_grid, kRegisterBits, true);
    m_strDeviceName = Trimmed(form.device.text);
    DeviceInfo* device = FindDevice(m_context.g_pDeviceList.get(), m_strDeviceName);
    if (device)
        Layout(device);
    const Cr0Layout l = Colouring(device);
    for (int c = 0; c < m_grid.GetColumnCount(); ++c) {
        const int bit = BitOf(m_grid, c);
        SetCell(m_grid, c, 0, "0", kSilver);
        const bool editable = BitColour(l, bit) == kGreen;
        SetCell(m_grid, c, kValuesRow, editable ? "U" : "0", editable ? kGreen : kRed);
    }
}

void CControlRegister0Model::OnInitDialog()
{
    form.device.Reset();
    m_grid.m_nRegisterStyle = 0;
    m_grid.m_bVariant1 = false;
    layout = Cr0Layout::kOther;
    ShowSingleDevice(form.device, m_strDeviceName);
    FillGrid();
    InitButtons();
    ShowValue();
}

void CControlRegister0Model::ShowValue()
{
    if (m_strValue.empty())
        return;
    m_bits = Padded(HexBits(m_strValue, kRegisterBits), kRegisterBits);
    const Cr0Layout l = Colouring(ComboDevice());
    SetValues(m_bits, [&](int bit) { return BitColour(l, bit); });
}

void CControlRegister0Model::OnDefault()
{
    DeviceInfo* device = ComboDevice();
    if (device)
        Layout(device);
    const Cr0Layout l = Colouring(device);
    SetValues(std::vector<int>(kRegisterBits, 0), [&](int bit) { return BitColour(l, bit); });
}

void CControlRegister0Model::SetFrequency(const DeviceInfo* device, std::size_t entry)
{
    const std::vector<CControlRegZero>& list = device->GetlistControlRegZero();
    if (entry >= list.size())
        return;
    const RegisterColumns columns = ColumnsByBit(m_grid);
    auto put = [&](int bit, char c) {
        if (bit < static_cast<int>(columns.column.size()) && columns.column[static_cast<std::size_t>(bit)] >= 0)
            m_grid.SetCellText(columns.column[static_cast<std::size_t>(bit)], kValuesRow, std::string(1, c));
    };
    const std::string& master = list[entry].GetMasterClockFrequency();
    for (std::size_t i = 0; i < 6 && i < master.size(); ++i)
        put(5 - static_cast<int>(i), master[i]);
    const Cr0Layout l = Colouring(device);
    if (l == Cr0Layout::kJuvo2)
        return;
    const int top = l == Cr0Layout::kRovip3 || l == Cr0Layout::kDirectSpi ? 22 : 27;
    const std::string& divider = list[entry].GetClockDivider();
    for (std::size_t i = 0; i < 6 && i < divider.size(); ++i)
        put(top - static_cast<int>(i), divider[i]);
}

void CControlRegister0Model::OnCellClick(int column, int row)
{
    if (m_nMode == 1)
        return;
    DeviceInfo* device = ComboDevice();
    if (!device) {
        Box(m_context, "Please Select Device.");
        return;
    }
    m_bDunor1 = IsDunor1Family(device->GetFamily()) != 0;
    m_grid.m_bVariant1 = m_bDunor1;
    if (row != kValuesRow || !m_grid.IsValidCell(column, row))
        return;
    const int bit = BitOf(m_grid, column);
    if (bit >= 0 && bit <= 5) {
        std::vector<std::string> labels;
        for (const CControlRegZero& z : device->GetlistControlRegZero())
            labels.push_back(z.GetFrequency());
        const int chosen = chooseFrequency ? chooseFrequency(labels) : -1;
        if (chosen >= 0)
            SetFrequency(device, static_cast<std::size_t>(chosen));
        return;
    }
    if (Has(ToggleMask(Colouring(device)), bit))
        ToggleZeroOne(m_grid, column, row);
}

bool CControlRegister0Model::Collect()
{
    m_bits.assign(kRegisterBits, 0);
    for (int c = 0; c < m_grid.GetColumnCount() && c < kRegisterBits; ++c)
        m_bits[static_cast<std::size_t>(c)] = CellBit(m_grid, c, kValuesRow);
    ShowCollected();
    return true;
}

DeviceInfo* DataFileRegisterModel::ReadableDevice()
{
    DeviceInfo* device = ComboDevice();
    if (!device) {
        Box(m_context, "Data file read error.");
        return nullptr;
    }
    if (!HasDataExtension(m_strDataFile)) {
        Box(m_context, "Invalid Data file.");
        return nullptr;
    }
    return device;
}

void CControlRegister0Model::OnRead()
{
    DeviceInfo* device = ReadableDevice();
    if (!device)
        return;
    const Dirs d = DirsOf(m_context);
    std::string value;
    const int rc = ISCReadControlInfo(m_strDataFile.c_str(), device, 0, value, d.start, d.working, d.database, d.log);
    if (rc >= 0) {
        m_strValue = value;
        ShowValue();
    } else if (rc == kIscEncrypted) {
        ShowEncrypted(m_context, m_strDataFile, "Cannot read from file.");
    } else if (rc == kIscNoControl) {
        Box(m_context, "Data file does not have Control Register 0 field.");
    } else {
        Box(m_context, "Invalid ISC Data file.");
    }
}

int CControlRegister0Model::WriteFile(DeviceInfo* device, const std::string& partNumber)
{
    const Dirs d = DirsOf(m_context);
    return ISCWriteControlInfo(m_strDataFile.c_str(), m_strSaveFile.c_str(), device, 0, m_strValue.c_str(), d.start,
                               d.working, partNumber.c_str(), d.database, d.log, CreatorText().c_str());
}

// ---- control register 1 ----

namespace {

bool GroupTwo(const DeviceInfo* device)
{
    return device && device->GetFamily() && IsDirectSPIDevice(device->GetFamily()) == 2;
}

// The one-of groups of control register 1; the wake-up group only where
// the family lets it change.
const std::vector<std::pair<int, int>>& Register1Groups()
{
    static const std::vector<std::pair<int, int>> groups = {{0, 2}, {3, 5}, {6, 8}, {9, 12}, {15, 17}};
    return groups;
}

} // namespace

bool CControlRegister1Model::Supports(DeviceInfo* device) { return !device->GetlistControlRegOne().empty(); }

const char* CControlRegister1Model::UnsupportedText() const
{
    return "Data file is invalid or \r\nthe device does not have Control Register 1 field.";
}

Colour CControlRegister1Model::ReadColour(const DeviceInfo* device, int bit) const
{
    if (bit >= 15 && bit <= 17)
        return GroupTwo(device) ? kRed : kGreen;
    return bit >= 18 ? kRed : kGreen;
}

void CControlRegister1Model::FillGrid()
{
    LayRegisterGrid(m_grid, kRegisterBits, true);
    for (int c = 0; c < m_grid.GetColumnCount(); ++c) {
        const int bit = BitOf(m_grid, c);
        const bool one = bit == 1 || bit == 4 || bit == 8 || bit == 9 || bit == 15;
        SetCell(m_grid, c, 0, one ? "1" : "0", kSilver);
        SetCell(m_grid, c, kValuesRow, bit <= 17 ? "U" : "0", bit <= 17 ? kGreen : kRed);
    }
}

void CControlRegister1Model::OnInitDialog()
{
    form.device.Reset();
    m_grid.m_nRegisterStyle = 1;
    FillGrid();
    ShowSingleDevice(form.device, m_strDeviceName);
    InitButtons();
    ShowValue();
}

void CControlRegister1Model::ShowValue()
{
    if (m_strValue.empty())
        return;
    m_bits = Padded(HexBits(m_strValue, kRegisterBits), kRegisterBits);
    const DeviceInfo* device = ComboDevice();
    SetValues(m_bits, [&](int bit) { return ReadColour(device, bit); });
}

void CControlRegister1Model::ShowEntries(DeviceInfo* device)
{
    if (!device || device->GetlistControlRegOne().empty())
        return;
    for (int c = 0; c < m_grid.GetColumnCount(); ++c) {
        const int bit = BitOf(m_grid, c);
        for (const CControlRegOne& e : device->GetlistControlRegOne())
            if (std::atoi(e.GetBitName().c_str()) == bit) {
                m_grid.SetCellText(c, kValuesRow, std::to_string(e.GetValue()));
                break;
            }
        m_grid.SetCellColor(c, kValuesRow, ReadColour(device, bit));
    }
}

void CControlRegister1Model::OnCellClick(int column, int row)
{
    if (m_nMode == 1)
        return;
    DeviceInfo* device = ComboDevice();
    if (!device) {
        Box(m_context, "Please Select Device.");
        return;
    }
    if (row != kValuesRow || !m_grid.IsValidCell(column, row))
        return;
    const int bit = BitOf(m_grid, column);
    if (bit == 13 || bit == 14) {
        ToggleZeroOne(m_grid, column, row);
        return;
    }
    for (const auto& [first, last] : Register1Groups()) {
        if (bit < first || bit > last)
            continue;
        if (first == 15 && GroupTwo(device))
            return;
        bool readable = false;
        const std::string text = CellText(m_grid, column, row, readable);
        if (readable && (text == "0" || text == "U")) {
            const RegisterColumns columns = ColumnsByBit(m_grid);
            for (int b = first; b <= last; ++b)
                if (b < static_cast<int>(columns.column.size()) && columns.column[static_cast<std::size_t>(b)] >= 0)
                    m_grid.SetCellText(columns.column[static_cast<std::size_t>(b)], row, "0");
            m_grid.SetCellText(column, row, "1");
        } else {
            m_grid.SetCellText(column, row, "0");
        }
        return;
    }
}

void CControlRegister1Model::OnDefault()
{
    DeviceInfo* device = ComboDevice();
    if (!device) {
        Box(m_context, "Please Select Device.");
        return;
    }
    const bool two = GroupTwo(device);
    for (int c = 0; c < m_grid.GetColumnCount(); ++c) {
        const int bit = BitOf(m_grid, c);
        std::string text = bit == 1 || bit == 4 || bit == 8 || bit == 9 ? "1" : "0";
        Colour colour = bit >= 18 ? kRed : kGreen;
        if (bit == 15)
            text = two ? "0" : "1";
        if (bit >= 15 && bit <= 17 && two)
            colour = kRed;
        SetCell(m_grid, c, kValuesRow, text, colour);
    }
}

bool CControlRegister1Model::Collect()
{
    DeviceInfo* device = ComboDevice();
    if (!device || device->GetlistControlRegOne().empty())
        return false;
    std::vector<CControlRegOne>& entries = device->GetlistControlRegOne();
    for (CControlRegOne& e : entries)
        e.SetValue(0);
    m_bits.assign(kRegisterBits, 0);
    for (int c = 0; c < m_grid.GetColumnCount(); ++c) {
        const int bit = BitOf(m_grid, c);
        if (bit < 0 || bit >= kRegisterBits)
            continue;
        const int value = CellBit(m_grid, c, m_valuesRow);
        // The value text's first digit holds bit 31 at its top, whatever
        // order the grid shows the bits in.
        m_bits[static_cast<std::size_t>(kRegisterBits - 1 - bit)] = value;
        for (CControlRegOne& e : entries)
            if (std::atoi(e.GetBitName().c_str()) == bit)
                e.SetValue(value);
    }
    ShowCollected();
    return true;
}

void CControlRegister1Model::OnRead()
{
    DeviceInfo* device = ReadableDevice();
    if (!device)
        return;
    const Dirs d = DirsOf(m_context);
    const int rc = ISCReadControlReg1Info(m_strDataFile.c_str(), device, nullptr, d.start, d.working, d.database, d.log);
    if (rc >= 0)
        ShowEntries(device);
    else if (rc == kIscEncrypted)
        ShowEncrypted(m_context, m_strDataFile, "Cannot read from file.");
    else
        Box(m_context, "Invalid Data file.");
}

int CControlRegister1Model::WriteFile(DeviceInfo* device, const std::string& partNumber)
{
    const Dirs d = DirsOf(m_context);
    return ISCWriteControlReg1Info(m_strDataFile.c_str(), m_strSaveFile.c_str(), device, d.start, d.working,
                                   partNumber.c_str(), d.database, d.log, CreatorText().c_str());
}

// ---- the CONFIG register ----

CISCConfigRegisterModel::CISCConfigRegisterModel(tarkon::ShellContext& context, widgets::BitGridModel& grid)
    : m_context(context), m_grid(grid)
{
}

void CISCConfigRegisterModel::FillGrid()
{
    LayRegisterGrid(m_grid, 8, true);
    m_strDeviceName = Trimmed(form.device.text);
    for (int c = 0; c < m_grid.GetColumnCount(); ++c) {
        const int bit = BitOf(m_grid, c);
        const bool target = bit >= 1 && bit <= 3;
        SetCell(m_grid, c, 0, "0", kSilver);
        SetCell(m_grid, c, 1, target ? "U" : "0", target ? kGreen : kRed);
    }
}

void CISCConfigRegisterModel::OnInitDialog()
{
    form.device.Reset();
    m_grid.m_nRegisterStyle = 5;
    ShowSingleDevice(form.device, m_strDeviceName);
    FillGrid();
    form.buttons.readShown = form.buttons.browseShown = form.buttons.defaultShown = false;
    form.buttons.writeShown = form.buttons.writeEnabled = true;
    form.buttons.writeCaption = "Program";
    form.buttons.closeCaption = "Cancel";
    if (m_strValue.empty())
        return;
    const std::vector<int> bits = Padded(HexBits(AfterPrefix(m_strValue), 8), 8);
    for (int c = 0; c < m_grid.GetColumnCount() && c < 8; ++c) {
        const int bit = BitOf(m_grid, c);
        SetCell(m_grid, c, 1, std::to_string(bits[static_cast<std::size_t>(c)]),
                bit >= 1 && bit <= 3 ? kGreen : kRed);
    }
}

void CISCConfigRegisterModel::OnCellClick(int column, int row)
{
    if (m_nMode == 1)
        return;
    if (!FindDevice(m_context.g_pDeviceList.get(), form.device.text)) {
        Box(m_context, "Please Select Device.");
        return;
    }
    const int bit = BitOf(m_grid, column);
    if (row == 1 && m_grid.IsValidCell(column, row) && bit >= 1 && bit <= 3)
        ToggleZeroOne(m_grid, column, row);
}

bool CISCConfigRegisterModel::OnOK()
{
    if (!Ask(m_context, "Overwrite the Config Register?\r\n"))
        return false;
    std::vector<int> bits(8, 0);
    for (int c = 0; c < m_grid.GetColumnCount() && c < 8; ++c)
        bits[static_cast<std::size_t>(c)] = CellBit(m_grid, c, 1);
    m_strValue = BitsHex(bits);
    ShowValueBox(m_context, m_strValue);
    return true;
}

// ---- the manufacturing register of the other families ----

namespace {

constexpr int kMfgValuesRow = 0;

bool MfgStartsOne(int bit) { return bit == 0 || bit == 2 || bit == 3 || bit == 6; }

} // namespace

CMfgRegisterEditModel::CMfgRegisterEditModel(tarkon::ShellContext& context, widgets::BitGridModel& grid)
    : m_context(context), m_grid(grid)
{
}

std::vector<FieldSpan> CMfgRegisterEditModel::Fields()
{
    return {{"Control", 0, 7}, {"Trim", 8, 22}, {"Reserved", 23, 31}};
}

void CMfgRegisterEditModel::FillGrid()
{
    LayRegisterGrid(m_grid, kRegisterBits, false);
    // Rows appended: "Values" first.
    m_strDeviceName = Trimmed(form.device.text);
    for (int c = 0; c < m_grid.GetColumnCount(); ++c) {
        const int bit = BitOf(m_grid, c);
        const char* text = bit <= 7 ? (MfgStartsOne(bit) ? "1" : "0") : bit <= 22 ? "U" : "0";
        SetCell(m_grid, c, kMfgValuesRow, text, bit >= 8 && bit <= 22 ? kGreen : kRed);
        SetCell(m_grid, c, 1, "0", kSilver);
    }
}

void CMfgRegisterEditModel::OnInitDialog()
{
    form.device.Reset();
    m_grid.m_nRegisterStyle = 0;
    m_grid.m_bVariant1 = false;
    ShowSingleDevice(form.device, m_strDeviceName);
    FillGrid();
    EditorButtons& b = form.buttons;
    b.readShown = b.browseShown = false;
    b.writeEnabled = false;
    if (m_nMode == 1) {
        b.writeShown = b.defaultShown = false;
    } else {
        ProgramButtons(b);
    }
    ShowValue();
}

void CMfgRegisterEditModel::ShowValue()
{
    if (m_strValue.empty())
        return;
    const std::vector<int> bits = Padded(HexBits(m_strValue, kRegisterBits), kRegisterBits);
    for (int c = 0; c < m_grid.GetColumnCount(); ++c) {
        const int bit = BitOf(m_grid, c);
        if (bit < 0 || bit >= kRegisterBits)
            continue;
        SetCell(m_grid, c, kMfgValuesRow, std::to_string(bits[static_cast<std::size_t>(bit)]),
                bit >= 8 && bit <= 22 ? kGreen : kRed);
    }
}

void CMfgRegisterEditModel::OnCellClick(int column, int row)
{
    if (m_nMode == 1)
        return;
    m_strDeviceName = Trimmed(form.device.text);
    if (!FindDevice(m_context.g_pDeviceList.get(), m_strDeviceName)) {
        Box(m_context, "Please Select Device.");
        return;
    }
    const int bit = BitOf(m_grid, column);
    if (row == kMfgValuesRow && m_grid.IsValidCell(column, row) && bit >= 0 && bit <= 22)
        ToggleZeroOne(m_grid, column, row);
}

void CMfgRegisterEditModel::SetDefault()
{
    for (int c = 0; c < m_grid.GetColumnCount(); ++c) {
        const int bit = BitOf(m_grid, c);
        SetCell(m_grid, c, kMfgValuesRow, MfgStartsOne(bit) ? "1" : "0", bit >= 8 && bit <= 22 ? kGreen : kRed);
    }
}

bool CMfgRegisterEditModel::Collect()
{
    std::vector<int> bits(kRegisterBits, 0);
    for (int c = 0; c < m_grid.GetColumnCount(); ++c) {
        const int bit = BitOf(m_grid, c);
        if (bit >= 0 && bit < kRegisterBits)
            bits[static_cast<std::size_t>(bit)] = CellBit(m_grid, c, kMfgValuesRow);
    }
    m_strValue = BitsHex(bits);
    ShowValueBox(m_context, m_strValue);
    return true;
}

bool CMfgRegisterEditModel::OnOK()
{
    if (!FindDevice(m_context.g_pDeviceList.get(), form.device.text)) {
        Box(m_context, "Invalid Device.");
        return false;
    }
    if (m_nMode != 2)
        return false;
    if (!Ask(m_context, "Overwrite the Manufacturing Register?\r\n"))
        return false;
    if (!Collect()) {
        Box(m_context, "Cannot Get Manufacturing Data Field.");
        return false;
    }
    return true;
}

// ---- the status register and MES views ----

void ShowStatusRegister(widgets::BitGridModel& grid, const std::string& value)
{
    grid.m_nRegisterStyle = 3;
    LayRegisterGrid(grid, kRegisterBits, true);
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
        SetCell(grid, c, 0, "0", kSilver);
        SetCell(grid, c, 1, "0", kRed);
    }
    if (value.empty())
        return;
    const std::vector<int> bits = Padded(HexBits(AfterPrefix(value), kRegisterBits), kRegisterBits);
    for (int c = 0; c < grid.GetColumnCount() && c < kRegisterBits; ++c) {
        const int b = bits[static_cast<std::size_t>(c)];
        SetCell(grid, c, 1, std::to_string(b), b ? kRed : kBlack);
    }
}

std::vector<FieldSpan> StatusRegisterFields(int picture)
{
    (void)picture; // every family's register shows by its bytes
    return {{"Status Byte 0", 0, 7}, {"Status Byte 1", 8, 15}, {"Status Byte 2", 16, 23}, {"Status Byte 3", 24, 31}};
}

void ShowMesFuses(widgets::BitGridModel& grid, const std::string& value)
{
    constexpr int kMesBits = 64;
    LayRegisterGrid(grid, kMesBits, true);
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
        SetCell(grid, c, 0, "0", kSilver);
        SetCell(grid, c, 1, "0", kRed);
    }
    if (value.empty())
        return;
    const std::vector<int> bits = HexBits(AfterPrefix(value), kMesBits);
    for (std::size_t p = 0; p < bits.size() && static_cast<int>(p) < grid.GetColumnCount(); ++p)
        SetCell(grid, static_cast<int>(p), 1, std::to_string(bits[p]), bits[p] ? kRed : kBlack);
}

std::vector<FieldSpan> MesFields()
{
    return {{"X", 0, 8}, {"Y", 9, 17}, {"Wafer", 18, 23}, {"Lot", 24, 55}, {"Reserved", 56, 63}};
}

// ---- the device programming status ----

CDeviceStatusModel::CDeviceStatusModel(tarkon::ShellContext& context, widgets::BitGridModel& grid)
    : m_context(context), m_grid(grid)
{
}

std::string CDeviceStatusModel::BitString(const std::string& text, int boundaryLength)
{
    if (text.empty() || text.size() == 8 || boundaryLength <= 0)
        return text.size() == 8 ? text : std::string();
    const std::size_t n = static_cast<std::size_t>(boundaryLength);
    const std::size_t count = (n + 7) / 8;
    std::vector<int> bytes(count, 0);
    for (std::size_t i = 0; i < count && 2 * i < text.size(); ++i) {
        const int high = _CharToHex(text[2 * i]);
        const int low = 2 * i + 1 < text.size() ? _CharToHex(text[2 * i + 1]) : 0xF;
        bytes[i] = high << 4 | low;
    }
    std::string bits(n, '0');
    for (std::size_t k = 0; k < n; ++k)
        bits[k] = (bytes[count - 1 - k / 8] >> (k % 8)) & 1 ? '1' : '0';
    return bits;
}

bool CDeviceStatusModel::OnInitDialog()
{
    DeviceInfo* device = FindDevice(m_context.g_pDeviceList.get(), m_strDeviceName);
    if (!device || device->GetlistControlStatus().empty()) {
        Box(m_context, "Device is invalid or\r\ndoes not supported the Status control in this version");
        return false;
    }
    std::vector<CControlStatus> list = device->GetlistControlStatus();
    m_grid.DeleteAll();
    m_grid.InsertRow("            Pins Status           ", 0);
    for (const CControlStatus& e : list)
        if (!e.GetBitName().empty())
            m_grid.InsertColumn(e.GetBitName(), 0);
    m_strStatusBits = ShownStatus(list, m_strStatusBits, static_cast<int>(device->GetBSCANLength()));
    for (int c = 0; c < m_grid.GetColumnCount(); ++c) {
        const std::string v(1, c < static_cast<int>(m_strStatusBits.size()) ? m_strStatusBits[c] : '0');
        SetCell(m_grid, c, 0, v, v == "H" ? kLime : v == "L" ? kRed : kBlue);
    }
    return true;
}

std::string CDeviceStatusModel::ShownStatus(const std::vector<CControlStatus>& list, const std::string& text,
                                            int boundaryLength)
{
    const std::string bits = BitString(text, boundaryLength);
    std::vector<char> values;
    for (const CControlStatus& e : list) {
        // An index past the bits, and a direction the view does not know,
        // read as 0; the entries after it keep their own values.
        const std::size_t at = static_cast<std::size_t>(e.GetIndex());
        const bool one = e.GetIndex() >= 0 && at < bits.size() && bits[at] == '1';
        std::string control = e.GetControl();
        for (char& c : control)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (control == "inout" || control == "out")
            values.push_back(one ? 'H' : 'L');
        else if (control == "in")
            values.push_back(one ? '1' : '0');
        else
            values.push_back('0');
    }
    // The grid's columns: the named entries, the last first; an entry
    // named twice shows the first one's value.
    std::string shown;
    for (std::size_t k = list.size(); k-- > 0;) {
        if (list[k].GetBitName().empty())
            continue;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].GetBitName() == list[k].GetBitName()) {
                shown += values[i];
                break;
            }
    }
    return shown;
}

bool CDeviceStatusModel::CornerPicture() const
{
    const DeviceInfo* device = FindDevice(m_context.g_pDeviceList.get(), m_strDeviceName);
    return device && device->GetFamily() && IsDunorFamily(device->GetFamily()) == 0;
}

} // namespace dialogs
