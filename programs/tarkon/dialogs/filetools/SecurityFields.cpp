#include "programs/tarkon/dialogs/filetools/SecurityFields.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "programs/tarkon/dialogs/filetools/FileToolSteps.h"
#include "base/BCString.h"
#include "base/Blanks.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"

namespace {

std::string Trim(const std::string& text) { return std::string(bkit::TrimSpace(text)); }

} // namespace

CSecurityFieldsDlg::CSecurityFieldsDlg(tarkon::ShellContext& context) : m_context(context) {}

CSecurityFieldsDlg::~CSecurityFieldsDlg() = default;

bool CSecurityFieldsDlg::Refuse(const std::string& text)
{
    DisplayMessageBox(m_context, text + "\r\n");
    return false;
}

CSecurityFieldsDlg::Kind CSecurityFieldsDlg::KindOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return Kind::None;
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".isc")
        return Kind::Isc;
    if (ext == ".rbt" || ext == ".bit")
        return Kind::Bitstream;
    return ext == ".jed" ? Kind::Jedec : Kind::None;
}

void CSecurityFieldsDlg::OnInitDialog()
{
    m_bReadEnabled = m_bWriteEnabled = false;
    InitGrid(false);
}

void CSecurityFieldsDlg::InitGrid(bool rovip3)
{
    m_columns = rovip3 ? std::vector<std::string>{"Security", "CPU Persist", "SSPI Persist"}
                       : std::vector<std::string>{"Security", "Persistent"};
    m_cells.assign(m_columns.size(), Cell{"ON", kGrey});
    m_cells[0].text = "OFF";
}

namespace {

// The editor's own copy of a record, with the database's lengths and fuse
// count.
std::unique_ptr<DeviceInfo> CopyRecord(const DeviceInfo* record)
{
    auto copy = std::make_unique<DeviceInfo>(record);
    copy->SetAddressLength(copy->GetBackupAddressLength());
    copy->SetDataLength(copy->GetBackupDataLength());
    copy->SetFuseNumber(copy->GetBackupFuseNumber());
    return copy;
}

} // namespace

DeviceInfo* CSecurityFieldsDlg::Chosen()
{
    const std::string name = Trim(m_strDevice);
    if (!m_pDevice || name.empty())
        return nullptr;
    if (m_pDevice->GetName() != nullptr && name == m_pDevice->GetName())
        return m_pDevice.get();
    // Another part of a JEDEC file's fuse-count list was picked: the editor
    // works on that part's record from then on.
    const DeviceList* db = m_context.g_pDeviceList.get();
    const DeviceInfo* record = db ? db->GetDeviceWithName(name.c_str()) : nullptr;
    if (record == nullptr)
        return nullptr;
    m_pDevice = CopyRecord(record);
    return m_pDevice.get();
}

bool CSecurityFieldsDlg::SetMeansOn() const
{
    const char* family = m_pDevice ? m_pDevice->GetFamily() : nullptr;
    return IsDunorFamily(family) != 0 || (family != nullptr && std::string(family).find("Pellix") != std::string::npos);
}

void CSecurityFieldsDlg::FillDeviceList()
{
    m_devices.clear();
    m_strDevice.clear();
    const DeviceList* db = m_context.g_pDeviceList.get();
    if (db == nullptr)
        return;
    const auto take = [this](const DeviceInfo* d) {
        if (d != nullptr && d->GetName() != nullptr) {
            m_devices = {d->GetName()};
            m_strDevice = d->GetName();
        }
    };
    const Kind kind = KindOf(m_strDataFile);
    if (kind == Kind::Isc) {
        std::vector<std::string> entities;
        if (ISCEntityNameReturn(m_strDataFile.c_str(), entities, nullptr) < 0) {
            DisplayMessageBox(m_context, "Invalid ISC Data file.\r\n");
            return;
        }
        for (const std::string& e : entities)
            if (const DeviceInfo* d = db->GetDeviceWithEntityName(e.c_str()))
                return take(d);
        return;
    }
    if (kind == Kind::Jedec && GetJEDEC_Encrypted(m_strDataFile.c_str())) {
        DisplayMessageBox(m_context, "File " + m_strDataFile +
                                         " is encrypted.\r\nThe operation is not supported in this version.\r\n");
        return;
    }
    BCString found;
    GetDeviceNameFromFile(found, m_strDataFile.c_str());
    const std::string name = Trim(found.c_str() ? found.c_str() : "");
    const DeviceInfo* d = nullptr;
    if (!name.empty()) {
        d = db->GetDeviceWithCodeName(name.c_str());
        if (d == nullptr)
            d = db->GetDeviceWithPON(name.c_str(), false);
    }
    if (d != nullptr)
        return take(d);
    if (kind == Kind::Jedec) {
        std::vector<std::string> names;
        db->GetDeviceWithFuseMap(static_cast<std::uint32_t>(ues_edit_read_num(m_strDataFile.c_str())), names);
        m_devices = names;
        if (!names.empty())
            m_strDevice = names.front();
        return;
    }
    if (!name.empty() && name.rfind('-') != std::string::npos)
        take(db->GetDeviceWithCodeName(Trim(name.substr(0, name.rfind('-'))).c_str()));
}

bool CSecurityFieldsDlg::OnBrowse(const std::string& given)
{
    const std::string path = Trim(given);
    if (KindOf(path) == Kind::None)
        return Refuse("Data file is invalid.");
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return Refuse("Data file cannot be found.");
    if (std::filesystem::is_directory(path, ec))
        return Refuse("File name given is a directory.");
    m_strDataFile = path;
    m_strSaveAsFile.clear();
    m_strCaption = path;
    FillDeviceList();
    const DeviceList* db = m_context.g_pDeviceList.get();
    const DeviceInfo* record = db ? db->GetDeviceWithName(Trim(m_strDevice).c_str()) : nullptr;
    if (record == nullptr) {
        m_strDevice.clear();
        m_devices.clear();
        m_pDevice.reset();
        return Refuse("Data file is invalid or \r\nthe device does not have Persistent field.");
    }
    m_pDevice = CopyRecord(record);
    if (m_pDevice->GetlistPersistent_fuse().empty()) {
        m_strDevice.clear();
        m_devices.clear();
        m_pDevice.reset();
        m_bReadEnabled = m_bWriteEnabled = false;
        return Refuse("Data file is invalid or \r\nthe device does not have Persistent fuse.");
    }
    m_bReadEnabled = m_bWriteEnabled = true;
    InitGrid(IsRovip3Family(m_pDevice->GetFamily()) != 0);
    return true;
}

int CSecurityFieldsDlg::OnRead()
{
    DeviceInfo* device = Chosen();
    if (device == nullptr)
        return Refuse("Data file read error."), -1;
    if (KindOf(m_strDataFile) == Kind::None)
        return Refuse("Invalid Data file."), -1;
    std::string text;
    const int rc = ISCReadSecurityInfo(m_strDataFile.c_str(), device, text, m_context.g_strStartDir.c_str(),
                                       m_context.g_strWorkingDir.c_str(), m_context.g_strDatabaseDir.c_str(),
                                       m_context.g_strLogFileName.c_str());
    if (rc >= 0) {
        m_strSecurity = text;
        ShowSecurity();
        return rc;
    }
    if (rc == kIscNoControl)
        Refuse("Data file does not have Security or Persistent field.");
    else if (rc == kIscEncrypted)
        DisplayMessageBox(m_context, "The file: " + m_strDataFile + " is encrypted.\r\nCannot read from file.\r\n");
    else
        Refuse("Invalid Data file.");
    return -1;
}

void CSecurityFieldsDlg::ShowSecurity()
{
    if (m_strSecurity.empty())
        return;
    bool positions[32] = {};
    for (std::size_t j = 0; j < m_strSecurity.size(); ++j)
        positions[j % 32] = positions[j % 32] || m_strSecurity[j] == '1';
    bool all = true;
    for (const bool p : positions)
        all = all && p;
    m_cells[0] = all ? Cell{"OFF", kRed} : Cell{"ON", kGreen};
    const auto& fuses = m_pDevice->GetlistPersistent_fuse();
    for (std::size_t c = 1; c < m_cells.size() && c - 1 < fuses.size(); ++c) {
        const bool on = (fuses[c - 1].GetValue() != 0) == SetMeansOn();
        m_cells[c] = on ? Cell{"ON", kGreen} : Cell{"OFF", kRed};
    }
}

void CSecurityFieldsDlg::OnGridClick(int column)
{
    if (Chosen() == nullptr) {
        Refuse("Please Select Device.");
        return;
    }
    if (column < 0 || column >= static_cast<int>(m_cells.size()) || m_cells[column].text.empty())
        return;
    if (column > 0 && m_pDevice->GetlistPersistent_fuse().empty())
        return;
    Cell& cell = m_cells[static_cast<std::size_t>(column)];
    cell = cell.text == "OFF" ? Cell{"ON", kGreen} : Cell{"OFF", kRed};
}

bool CSecurityFieldsDlg::GetSecurityFromGrid()
{
    auto& fuses = m_pDevice->GetlistPersistent_fuse();
    for (std::size_t c = 1; c < m_cells.size() && c - 1 < fuses.size(); ++c) {
        const bool on = m_cells[c].text == "ON";
        fuses[c - 1].SetValue(on == SetMeansOn() ? 1 : 0);
    }
    return m_cells[0].text == "ON";
}

int CSecurityFieldsDlg::OnWrite()
{
    DeviceInfo* device = Chosen();
    if (device == nullptr)
        return Refuse("Invalid Device."), -1;
    if (m_strSaveAsFile.empty())
        m_strSaveAsFile = m_strDataFile;
    std::error_code ec;
    if (!std::filesystem::exists(m_strDataFile, ec))
        return Refuse("Data file cannot be found."), -1;
    if (std::filesystem::is_directory(m_strDataFile, ec))
        return Refuse("File name given is a directory."), -1;
    if (::access(m_strDataFile.c_str(), W_OK) != 0)
        return Refuse("File is read only."), -1;
    if (dialogs::RefusedInUse(m_context, m_strSaveAsFile))
        return -1;
    if (::access(m_strSaveAsFile.c_str(), R_OK) == 0 &&
        !DisplayYesNoBox(m_context, m_strSaveAsFile + "\nThis file already exists.\nOverwrite existing file?"))
        return -1;
    const Package* package = device->GetDevicePackage()->GetPackage(0);
    const std::string pon = package && package->GetPON() ? package->GetPON() : "";
    const bool security = GetSecurityFromGrid();
    const std::string version = std::string("Tarkon(R) System Version ") + tarkon::kProgramVersion;
    const int rc = ISCWriteSecurityInfo(m_strDataFile.c_str(), m_strSaveAsFile.c_str(), device, security,
                                        m_context.g_strStartDir.c_str(), m_context.g_strWorkingDir.c_str(),
                                        pon.c_str(), m_context.g_strDatabaseDir.c_str(),
                                        m_context.g_strLogFileName.c_str(), version.c_str());
    if (rc == 0) {
        DisplayMessageBox(m_context, "Write to file successful.\r\n");
        return 0;
    }
    if (rc == kIscEncrypted)
        DisplayMessageBox(m_context, "The file: " + m_strDataFile + " is encrypted.\r\nCannot write to file.\r\n");
    else
        DisplayMessageBox(m_context, "Cannot write to file. rcode = " + std::to_string(rc) + "\r\n");
    return -1;
}

std::string CSecurityFieldsDlg::SaveAsFilter() const
{
    switch (KindOf(m_strDataFile)) {
    case Kind::Isc: return "Data File (*.isc)|*.isc||";
    case Kind::Jedec: return "Data File (*.jed)|*.jed||";
    default: return "Data File (*.rbt;*.bit)|*.rbt;*.bit||";
    }
}

int CSecurityFieldsDlg::OnSaveAs(const std::string& given)
{
    const std::string path = Trim(given);
    if (KindOf(path) == Kind::None) {
        m_strSaveAsFile.clear();
        DisplayMessageBox(m_context, path + "\r\nData file is invalid.\r\n");
        return -1;
    }
    m_strSaveAsFile = path;
    return OnWrite();
}
