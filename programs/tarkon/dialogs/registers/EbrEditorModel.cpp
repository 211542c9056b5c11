#include "programs/tarkon/dialogs/registers/EbrEditorModel.h"

#include <cstdlib>
#include <vector>

#include "base/BCString.h"
#include "base/BLog.h"
#include "base/TextFormat.h"
#include "bitstream/XFPGenerateFile.h"
#include "dataconv/hex/HexReaders.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/ConvUtil.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/dialogs/registers/EbrImage.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace dialogs {

namespace {

constexpr int kColumns = 145;
constexpr int kRowsWithoutDevice = 64;

const std::initializer_list<const char*> kDataExtensions = {".ISC", ".isc", ".RBT", ".rbt", ".BIT", ".bit",
                                                            ".JED", ".jed"};

bool IsTavrin(const DeviceInfo* device)
{
    const std::string family = device && device->GetFamily() ? device->GetFamily() : "";
    return family == "Tavrin" || family == "Tavrin-ES";
}

void ShowEncrypted(tarkon::ShellContext& context, const std::string& path, const char* what)
{
    DisplayMessageBox(context, base::FormatText("The file: %s is encrypted.\r\n%s\r\n", path.c_str(), what));
}

void Refused(tarkon::ShellContext& context, const std::string& path)
{
    DisplayMessageBox(context, base::FormatText("%s\r\n%s\r\n", path.c_str(), "Data file is invalid."));
}

void RestoreLengths(DeviceInfo* device)
{
    device->SetAddressLength(device->GetBackupAddressLength());
    device->SetDataLength(device->GetBackupDataLength());
    device->SetFuseNumber(device->GetBackupFuseNumber());
}

// Where entry k of a block lies: its row and the column of its top bit.
struct Place {
    int row;
    int column;
};
Place PlaceOf(const std::vector<CControlEBRBit>& words, std::size_t k)
{
    return {std::abs(words[k].GetAddress() - words[0].GetAddress()), words[k].GetColumn() - words[0].GetColumn() + 1};
}

} // namespace

CEBREditorModel::CEBREditorModel(tarkon::ShellContext& context, widgets::BitGridModel& grid)
    : m_context(context), m_grid(grid)
{
}

DeviceInfo* CEBREditorModel::ComboDevice() const { return FindDevice(m_context.g_pDeviceList.get(), form.device.text); }

int CEBREditorModel::BlockIndex(const DeviceInfo& device) const
{
    const int found = ebrNames.Find(m_strEbrName);
    const int count = static_cast<int>(device.GetlistControlEBR().size());
    return found >= 0 && found < count ? found : 0;
}

bool CEBREditorModel::Special(int column) const
{
    if (m_tavrin)
        return column >= 129 && column <= 144;
    return (column >= 66 && column <= 73) || (column >= 106 && column <= 113);
}

void CEBREditorModel::LayoutGrid()
{
    m_strDeviceName = Trimmed(form.device.text);
    DeviceInfo* device = FindDevice(m_context.g_pDeviceList.get(), m_strDeviceName);
    m_grid.m_nEditStyle = 0;
    auto cells = [this] {
        for (int c = 0; c < kColumns; ++c)
            m_grid.InsertColumn(std::to_string(c), -1);
        for (int r = 0; r < m_grid.GetRowCount(); ++r)
            for (int c = 0; c < kColumns; ++c)
                SetCell(m_grid, c, r, c == 0 ? "0" : "1", c == 0 ? kRed : kSilver);
    };
    if (!device) {
        m_grid.DeleteAll();
        m_grid.m_bReadOnly = true;
        for (int r = 0; r < kRowsWithoutDevice; ++r)
            m_grid.InsertRow(base::FormatText("Row %d", r), -1);
        cells();
        return;
    }
    const std::vector<CControlEBRList> blocks = device->GetlistControlEBR();
    if (blocks.empty())
        return;
    const std::vector<CControlEBRBit>& words = blocks[static_cast<std::size_t>(BlockIndex(*device))].GetBitList();
    if (words.empty())
        return;
    m_grid.m_bReadOnly = m_nMode == 1;
    m_grid.DeleteAll();
    m_tavrin = IsTavrin(device);
    m_grid.m_bVariant1 = !m_tavrin;
    for (const EbrRow& row : EbrRowsByAddress(words))
        m_grid.InsertRow(base::FormatText("Row %d", words[row.first].GetAddress()), -1);
    cells();
}

int CEBREditorModel::ShowBlock(DeviceInfo* device)
{
    if (!device || device->GetlistControlEBR().empty())
        return -1;
    const std::vector<CControlEBRBit>& words =
        device->GetlistControlEBR()[static_cast<std::size_t>(BlockIndex(*device))].GetBitList();
    if (words.empty())
        return -1;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const Place at = PlaceOf(words, k);
        for (int i = 0; i < 8; ++i) {
            const bool one = (words[k].GetValue() >> (7 - i)) & 1;
            const int column = at.column + i;
            SetCell(m_grid, column, at.row, one ? "0" : "1", Special(column) ? kRed : one ? kNavy : kSilver);
        }
    }
    return 0;
}

int CEBREditorModel::CollectBlock(DeviceInfo* device)
{
    if (!device || device->GetlistControlEBR().empty())
        return -1;
    std::vector<CControlEBRBit>& words =
        device->GetlistControlEBR()[static_cast<std::size_t>(BlockIndex(*device))].GetBitList();
    if (words.empty())
        return -1;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const Place at = PlaceOf(words, k);
        int shown = 0;
        for (int i = 0; i < 8; ++i)
            shown = shown << 1 | CellBit(m_grid, at.column + i, at.row);
        words[k].SetValue(~shown & 0xFF);
    }
    return 0;
}

void CEBREditorModel::OnGridClick(int column, int row)
{
    if (m_nMode == 1)
        return;
    m_strDeviceName = Trimmed(form.device.text);
    if (!FindDevice(m_context.g_pDeviceList.get(), m_strDeviceName)) {
        Box(m_context, "Please Select Device.");
        return;
    }
    std::string rowTitle, columnTitle, text;
    if (!m_grid.GetCellTitles(column, row, rowTitle, columnTitle) || columnTitle == "0" ||
        Special(std::atoi(columnTitle.c_str())))
        return;
    m_grid.GetCellText(column, row, text);
    if (text == "0")
        SetCell(m_grid, column, row, "1", kBlack);
    else
        SetCell(m_grid, column, row, "0", kNavy);
}

void CEBREditorModel::FillBlockNames(const DeviceInfo& device)
{
    ebrNames.Reset();
    for (const CControlEBRList& block : device.GetlistControlEBR())
        ebrNames.Add(block.GetName());
    ebrNames.Select(0);
}

void CEBREditorModel::IdentifyDevice()
{
    form.device.Reset();
    const std::string path = Trimmed(m_strDataFile);
    const DeviceList* db = m_context.g_pDeviceList.get();
    if (!db)
        return;
    DeviceInfo* found = nullptr;
    if (PathHasAny(path, {".ISC", ".isc"})) {
        std::vector<std::string> names;
        if (ISCEntityNameReturn(path.c_str(), names, nullptr) < 0) {
            Box(m_context, "Invalid ISC Data file.");
            return;
        }
        for (const std::string& name : names)
            if ((found = db->GetDeviceWithEntityName(name.c_str())) != nullptr)
                break;
    } else if (PathHasAny(path, {".RBT", ".rbt", ".BIT", ".bit", ".JED", ".jed"})) {
        BCString name;
        GetDeviceNameFromFile(name, path.c_str());
        m_strDeviceName = Trimmed(name.c_str());
        if (!m_strDeviceName.empty()) {
            found = db->GetDeviceWithCodeName(m_strDeviceName.c_str());
            if (!found)
                found = db->GetDeviceWithPON(m_strDeviceName.c_str(), false);
        }
        if (!found && PathHasAny(path, {".JED", ".jed"})) {
            if (GetJEDEC_Encrypted(path.c_str())) {
                DisplayMessageBox(m_context, base::FormatText("File %s is encrypted.\r\nThe operation is not "
                                                              "supported in this version.\r\n",
                                                              path.c_str()));
                return;
            }
            std::vector<std::string> names;
            db->GetDeviceWithFuseMap(static_cast<std::uint32_t>(ues_edit_read_num(path.c_str())), names);
            for (const std::string& n : names)
                form.device.Add(n);
            if (!names.empty())
                form.device.Select(0);
            return;
        }
        const std::size_t dash = m_strDeviceName.rfind('-');
        if (!found && dash != std::string::npos) {
            m_strDeviceName = Trimmed(m_strDeviceName.substr(0, dash));
            found = db->GetDeviceWithCodeName(m_strDeviceName.c_str());
        }
    }
    if (found) {
        m_strDeviceName = found->GetName() ? found->GetName() : "";
        form.device.Add(m_strDeviceName);
        form.device.Select(0);
    }
}

void CEBREditorModel::OnInitDialog()
{
    m_grid.m_nEditStyle = 0;
    EditorButtons& b = form.buttons;
    b.readEnabled = b.writeEnabled = b.importEnabled = false;
    b.defaultShown = b.saveAsShown = false;
    if (!m_strDataFile.empty()) {
        LayoutGrid();
        b.readEnabled = true;
        form.caption = m_strDataFile;
        IdentifyDevice();
    }
    if (m_nMode == 1) {
        b.readShown = b.writeShown = b.browseShown = b.importShown = false;
        m_grid.m_bReadOnly = true;
    }
    if (!m_strDeviceName.empty()) {
        form.device.Reset();
        form.device.Add(m_strDeviceName);
        form.device.Select(0);
    }
    LayoutGrid();
    if (m_strDataFile.empty())
        return;
    DeviceInfo* device = EbrDevice();
    if (!device)
        return;
    b.readEnabled = true;
    FillBlockNames(*device);
    OnRead();
}

DeviceInfo* CEBREditorModel::EbrDevice()
{
    m_strDeviceName = Trimmed(form.device.text);
    DeviceInfo* device = FindDevice(m_context.g_pDeviceList.get(), m_strDeviceName);
    if (device) {
        RestoreLengths(device);
        if (!device->GetlistControlEBR().empty())
            return device;
        form.buttons.readEnabled = form.buttons.writeEnabled = form.buttons.importEnabled = false;
    }
    m_strDeviceName.clear();
    form.device.Reset();
    Box(m_context, "Data file is invalid or \r\nthe device does not have EBR field.");
    return nullptr;
}

void CEBREditorModel::OnBrowse(const std::string& chosen)
{
    const std::string path =
        BrowsedFile(m_context, chosen, [](const std::string& p) { return PathHasAny(p, kDataExtensions); });
    if (path.empty())
        return;
    m_strDataFile = path;
    m_strSaveFile.clear();
    form.caption = path;
    IdentifyDevice();
    DeviceInfo* device = EbrDevice();
    if (!device)
        return;
    EditorButtons& b = form.buttons;
    b.readEnabled = true;
    b.writeEnabled = b.importEnabled = false;
    FillBlockNames(*device);
    m_strEbrName = ebrNames.SelectedText();
    LayoutGrid();
}

void CEBREditorModel::OnRead()
{
    DeviceInfo* device = ComboDevice();
    if (!device) {
        Box(m_context, "Data file Read Error.");
        return;
    }
    if (!PathHasAny(m_strDataFile, kDataExtensions)) {
        Box(m_context, "Invalid Data file.");
        return;
    }
    if (device->GetlistControlEBR().empty())
        return;
    ebrNames.Select(0);
    m_strEbrName = ebrNames.SelectedText();
    const int rc = ISCReadEBRInfo(m_strDataFile.c_str(), device, m_context.g_strStartDir.c_str(),
                                  m_context.g_strWorkingDir.c_str(), m_context.g_strDatabaseDir.c_str(),
                                  static_cast<int>(ebrNames.items.size()), m_context.g_strLogFileName.c_str());
    if (rc == 0) {
        ebrNames.Select(0);
        m_strEbrName = ebrNames.SelectedText();
        LayoutGrid();
        ShowBlock(device);
        form.buttons.importEnabled = form.buttons.writeEnabled = true;
    } else if (rc == kIscEncrypted) {
        ShowEncrypted(m_context, m_strDataFile, "Cannot read from file.");
    } else if (rc == kIscNoControl) {
        Box(m_context, "Data file does not have EBR field.");
    } else {
        Box(m_context, "Invalid Data file.");
    }
}

void CEBREditorModel::OnSelchangeEbrName(int index)
{
    if (index < 0 || index >= static_cast<int>(ebrNames.items.size()))
        return;
    m_strDeviceName = Trimmed(form.device.text);
    DeviceInfo* device = FindDevice(m_context.g_pDeviceList.get(), m_strDeviceName);
    if (CollectBlock(device) < 0) {
        Box(m_context, "Cannot Get Control Data Field.");
        return;
    }
    ebrNames.Select(index);
    m_strEbrName = ebrNames.SelectedText();
    LayoutGrid();
    ShowBlock(device);
}

void CEBREditorModel::OnOK()
{
    DeviceInfo* device = ComboDevice();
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
    const std::string package = FirstPackage(device, true);
    if (device->GetlistControlEBR().empty())
        return;
    if (const int rc = CollectBlock(device); rc < 0) {
        DisplayMessageBox(m_context, base::FormatText("%s rcode = %d\r\n", "Cannot write to file.", rc));
        return;
    }
    const int rc = ISCWriteEBRInfo(m_strDataFile.c_str(), m_strSaveFile.c_str(), device,
                                   m_context.g_strStartDir.c_str(), m_context.g_strWorkingDir.c_str(),
                                   package.c_str(), m_context.g_strDatabaseDir.c_str(),
                                   static_cast<int>(ebrNames.items.size()), m_context.g_strLogFileName.c_str(),
                                   CreatorText().c_str());
    if (rc == 0)
        Box(m_context, "Write to file successful.");
    else if (rc == kIscEncrypted)
        ShowEncrypted(m_context, m_strDataFile, "Cannot write to file.");
    else
        DisplayMessageBox(m_context, base::FormatText("%s rcode = %d\r\n", "Cannot write to file.", rc));
}

void CEBREditorModel::OnSaveAs(const std::string& chosen)
{
    const std::string path = Trimmed(chosen);
    if (path.empty())
        return;
    if (!PathHasAny(path, kDataExtensions)) {
        m_strSaveFile.clear();
        Refused(m_context, path);
        return;
    }
    m_strSaveFile = chosen;
    OnOK();
}

std::string CEBREditorModel::SaveAsFilter() const
{
    if (PathHasAny(m_strDataFile, {".ISC", ".isc"}))
        return "Data File (*.isc)";
    if (PathHasAny(m_strDataFile, {".JED", ".jed"}))
        return "Data File (*.jed)";
    return "Data File (*.rbt *.bit)";
}

void CEBREditorModel::SaveEbrOnly(const std::function<std::string()>& choose)
{
    BLog log(m_context.g_strLogFileName.c_str(), "a");
    DeviceInfo* device = ComboDevice();
    if (!device) {
        Box(m_context, "Invalid Device.");
        return;
    }
    if (device->GetlistControlEBR().empty() || CollectBlock(device) < 0) {
        Box(m_context, "Cannot Get Control Data Field.");
        return;
    }
    // The blocks from the last to the first, each shown over a grid laid out
    // for it: a grid of another block's size would show part of it only.
    const EbrScheme scheme = EbrSchemeOf(device->GetFamily());
    std::vector<std::uint8_t> image;
    for (int i = static_cast<int>(ebrNames.items.size()) - 1; i >= 0; --i) {
        ebrNames.Select(i);
        m_strEbrName = ebrNames.SelectedText();
        LayoutGrid();
        const std::vector<CControlEBRList>& blocks = device->GetlistControlEBR();
        if (blocks.empty() || ShowBlock(device) < 0 || CollectBlock(device) < 0) {
            Box(m_context, "Invalid EBR control");
            return;
        }
        const std::vector<CControlEBRBit>& words = blocks[static_cast<std::size_t>(BlockIndex(*device))].GetBitList();
        const std::vector<std::uint8_t> part = EbrBlockImage(words, EbrRowsByAddress(words), scheme);
        image.insert(image.end(), part.begin(), part.end());
    }
    const std::string path = Trimmed(choose ? choose() : std::string());
    if (path.empty())
        return;
    if (const std::string refused = platform::AtomicFile::InUse(path); !refused.empty()) {
        DisplayMessageBox(m_context, "Error:  " + refused + "\r\n");
        return;
    }
    int rc = 0;
    std::vector<char> bytes(image.begin(), image.end());
    if (PathHasAny(path, {".HEX", ".hex", ".MCS", ".mcs"})) {
        XFPGenerateIntelHex writer;
        rc = writer.Generate(path.c_str(), bytes, true, log, 0, nullptr, nullptr);
    } else if (PathHasAny(path, {".XTEK", ".xtek"})) {
        XFPGenerateExtendedTektronixHex writer;
        rc = writer.Generate(path.c_str(), bytes, true, log, 0, nullptr, nullptr);
    } else if (PathHasAny(path, {".BIN", ".bin", ".BIT", ".bit"})) {
        rc = WriteFileBytes(path, std::string(bytes.begin(), bytes.end())) ? 0 : -1;
    } else if (PathHasAny(path, {".TXT", ".txt", ".MEM", ".mem"})) {
        rc = WriteFileBytes(path, MemoryText(image, 8)) ? 0 : -1;
    } else {
        m_strSaveFile.clear();
        Refused(m_context, path);
        return;
    }
    if (rc != 0)
        DisplayMessageBox(m_context, base::FormatText("%s write to file unsuccessful\r\n", path.c_str()));
    else
        Box(m_context, "Write to file successful.");
}

void CEBREditorModel::OnImport(const std::function<std::string()>& choose)
{
    m_strDeviceName = Trimmed(form.device.text);
    DeviceInfo* device = FindDevice(m_context.g_pDeviceList.get(), m_strDeviceName);
    if (!device || device->GetlistControlEBR().empty())
        return;
    const std::string path = Trimmed(choose ? choose() : std::string());
    if (path.empty())
        return;
    if (!PathHasAny(path, {".HEX", ".hex", ".MCS", ".mcs", ".BIN", ".bin", ".BIT", ".bit", ".TXT", ".txt", ".XTEK",
                           ".xtek", ".MEM", ".mem", ".EXO", ".exo"}) ||
        ChosenFileFault(path) != nullptr) {
        Box(m_context, "Data file is invalid.");
        return;
    }
    std::vector<CControlEBRList> blocks = device->GetlistControlEBR();
    std::vector<CControlEBRBit>& words = blocks.back().GetBitList();
    const std::vector<EbrRow> rows = EbrRowsByAddress(words);
    const EbrScheme scheme = EbrSchemeOf(device->GetFamily());
    // The block takes at most its own image's bytes; one more tells a
    // longer file.
    const std::size_t wanted = EbrBlockImage(words, rows, scheme).size() + 1;
    std::vector<std::uint8_t> image;
    bool read = true;
    if (PathHasAny(path, {".HEX", ".hex", ".MCS", ".mcs", ".XTEK", ".xtek", ".EXO", ".exo"}) &&
        IsITELAndMOTFile(path.c_str()) >= 0) {
        std::uint64_t lowest = 0;
        read = HexFileImage(path.c_str(), image, &lowest, wanted) == kHexOk;
        // The hex readers reverse every byte; the export wrote them as
        // they stand, so an exported file comes back as it went.
        for (std::uint8_t& b : image)
            b = ReversedByte(b);
    } else if (PathHasAny(path, {".TXT", ".txt", ".MEM", ".mem"})) {
        std::vector<std::uint8_t> text;
        read = ReadFileBytes(path, text);
        image = ReadMemoryText(std::string(text.begin(), text.end()), wanted);
    } else {
        read = ReadFileBytes(path, image, wanted);
    }
    if (!read) {
        Box(m_context, "Data file is invalid.");
        return;
    }
    std::size_t at = 0;
    FillEbrRows(words, rows, scheme, [&] { return at < image.size() ? image[at++] : -1; });
    device->SetlistControlEBR(std::move(blocks));
    ebrNames.Select(static_cast<int>(ebrNames.items.size()) - 1);
    m_strEbrName = ebrNames.SelectedText();
    LayoutGrid();
    ShowBlock(device);
    if (at < image.size())
        DisplayMessageBox(m_context, "Successful.\r\nClick on Write to Save.\r\nNote:PROM file size is bigger than the "
                                     "memory size.\r\nTerminated at the end of the EBR block.\r\n");
    else
        Box(m_context, "Successful. Click on Write to Save.");
}

} // namespace dialogs
