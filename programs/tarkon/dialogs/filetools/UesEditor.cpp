#include "programs/tarkon/dialogs/filetools/UesEditor.h"

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "programs/tarkon/dialogs/filetools/FileToolSteps.h"
#include "base/BCString.h"
#include "base/Blanks.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/dialogs/NumberFormat.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/support/AppOptions.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kZev = "<ZEV>";
constexpr const char* kJtag = "<JTAG>";
// The one device whose UES is 64 bits whatever the database says.
constexpr const char* kHalvek22V10 = "Halvek 22V10";

std::string Trim(const std::string& text) { return std::string(bkit::TrimSpace(text)); }
std::string Text(const char* s) { return s ? s : ""; }
bool Same(const char* a, const char* b) { return a && b && std::string(a) == b; }

int HexValue(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    if (!std::isxdigit(u))
        return 0;
    return std::isdigit(u) ? c - '0' : std::toupper(u) - 'A' + 10;
}

std::string Hex2(unsigned value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}

} // namespace

CUESEditorDlg::CUESEditorDlg(tarkon::ShellContext& context) : m_context(context) {}

CUESEditorDlg::~CUESEditorDlg() = default;

bool CUESEditorDlg::Refuse(const std::string& text)
{
    DisplayMessageBox(m_context, text + "\r\n");
    return false;
}

CUESEditorDlg::Kind CUESEditorDlg::KindOf(const std::string& path)
{
    // The last extension of the name, in any case; anything else is JEDEC.
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return Kind::Jedec;
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".isc")
        return Kind::Isc;
    if (ext == ".bit" || ext == ".rbt")
        return Kind::Bitstream;
    return Kind::Jedec;
}

std::string CUESEditorDlg::FieldLabel(int mode)
{
    return mode == 2 ? "UES Field in ASCII Format"
           : mode == 3 ? "UES Field in Decimal Format"
                       : "UES Field in Hexadecimal Format";
}

void CUESEditorDlg::OnInitDialog()
{
    m_nDisplayMode = tarkon::ReadUesDisplayMode(m_context);
    m_devices.clear();
    m_strDevice.clear();
    ResetCounters();
}

void CUESEditorDlg::ResetCounters()
{
    m_strCounter = "0/0";
    m_strPosition = " 0";
    m_strValue.clear();
    m_nLimit = 0;
    m_bValueEnabled = false;
}

bool CUESEditorDlg::OnBrowse(const std::string& given)
{
    const std::string path = Trim(given);
    std::error_code ec;
    const Kind kind = KindOf(path);
    if (kind == Kind::Jedec) {
        if (!fs::exists(path, ec))
            return Refuse("JEDEC file cannot be found.");
        if (fs::is_directory(path, ec))
            return Refuse("File name given is a directory.");
        if (GetJEDEC_Encrypted(path.c_str()))
            return DisplayMessageBox(m_context, "File " + path +
                                                    " is encrypted.\r\nThe operation is not supported in this version.\r\n"),
                   false;
        const unsigned long fuses = ues_edit_read_num(path.c_str());
        // 0: no QF field; the all-ones values are the reader's errors.
        if (fuses == 0 || fuses == static_cast<unsigned long>(-1) || fuses == static_cast<unsigned long>(-4))
            return Refuse("The JEDEC file gives no fuse count (QF).");
        m_nFuseCount = fuses;
    } else {
        if (!fs::exists(path, ec))
            return Refuse("ISC data file cannot be found.");
        if (fs::is_directory(path, ec))
            return Refuse("File name given is a directory.");
    }
    m_nUESBits = 0;
    m_strUES.clear();
    m_strDataFile = path;
    m_strCaption = path;
    ResetCounters();
    FillDeviceList();
    return true;
}

void CUESEditorDlg::FillDeviceList()
{
    m_devices.clear();
    m_strDevice.clear();
    const DeviceList* db = m_context.g_pDeviceList.get();
    if (db == nullptr)
        return;
    const auto only = [this](const DeviceInfo* d) {
        m_devices = {Text(d->GetName())};
        m_strDevice = m_devices.front();
    };
    switch (KindOf(m_strDataFile)) {
    case Kind::Jedec: {
        std::vector<std::string> names;
        db->GetDeviceWithFuseMap(static_cast<std::uint32_t>(m_nFuseCount), names);
        for (const std::string& name : names) {
            const DeviceInfo* d = db->GetDeviceWithName(name.c_str());
            if (d != nullptr && Same(d->GetComm(), "DUAL")) {
                m_devices.push_back(name + kZev);
                m_devices.push_back(name + kJtag);
            } else {
                m_devices.push_back(name);
            }
        }
        if (m_devices.empty())
            Refuse("Invalid Data file or Device does not have USERCODE.");
        else
            m_strDevice = m_devices.front();
        return;
    }
    case Kind::Bitstream: {
        BCString found;
        GetDeviceNameFromFile(found, m_strDataFile.c_str());
        const std::string name = Trim(Text(found.c_str()));
        const DeviceInfo* d = nullptr;
        if (!name.empty()) {
            d = db->GetDeviceWithCodeName(name.c_str());
            if (d == nullptr)
                d = db->GetDeviceWithPON(name.c_str(), false);
            if (d == nullptr && name.rfind('-') != std::string::npos)
                d = db->GetDeviceWithCodeName(Trim(name.substr(0, name.rfind('-'))).c_str());
        }
        if (d != nullptr)
            return only(d);
        DisplayMessageBox(m_context, "The file: " + m_strDataFile +
                                         "\r\ncontains an unknown device or not support in this version.\r\n");
        return;
    }
    case Kind::Isc: {
        std::vector<std::string> entities;
        if (ISCEntityNameReturn(m_strDataFile.c_str(), entities, nullptr) < 0) {
            Refuse("Invalid Data file.");
            return;
        }
        for (const std::string& e : entities)
            if (const DeviceInfo* d = db->GetDeviceWithEntityName(e.c_str()))
                return only(d);
        return;
    }
    }
}

DeviceInfo* CUESEditorDlg::Choose(int& jtag)
{
    std::string name = Trim(m_strDevice);
    jtag = 1;
    for (const char* marker : {kZev, kJtag}) {
        const std::size_t at = name.find(marker);
        if (at != std::string::npos) {
            jtag = marker == kJtag ? 1 : 0;
            name = Trim(name.substr(0, at));
        }
    }
    const DeviceList* db = m_context.g_pDeviceList.get();
    const DeviceInfo* record = db && !name.empty() ? db->GetDeviceWithName(name.c_str()) : nullptr;
    if (record == nullptr)
        return nullptr;
    // The editor's own copy, back at the database's values.
    m_pDevice = std::make_unique<DeviceInfo>(record);
    m_pDevice->RestoreDeviceBackupValue();
    if (Same(m_pDevice->GetComm(), "ZEV"))
        jtag = 0;
    else if (Same(m_pDevice->GetComm(), "JTAG"))
        jtag = 1;
    return m_pDevice.get();
}

int CUESEditorDlg::OnRead()
{
    int jtag = 1;
    DeviceInfo* device = Choose(jtag);
    if (device == nullptr)
        return Refuse("Data file read error."), -1;
    m_nUESBits = static_cast<int>(jtag ? device->GetjtagLogicalUESLength() : device->GetqorLogicalUESLength());
    const DeviceList* db = m_context.g_pDeviceList.get();
    const FamilyList* family = db && device->GetFamily() ? db->GetFamily(device->GetFamily()) : nullptr;
    if (family != nullptr && family->IsCDRFixed()) {
        BCString found;
        GetDeviceNameFromFile(found, m_strDataFile.c_str());
        device->ChangeDeviceCDRValue(Text(found.c_str()).c_str());
    }
    int rc = 0;
    std::string text;
    if (KindOf(m_strDataFile) == Kind::Jedec) {
        rc = ReadUESInfo(m_strDataFile.c_str(), device, jtag, text);
    } else {
        const Package* package = device->GetDevicePackage() ? device->GetDevicePackage()->GetPackage(0) : nullptr;
        const std::string type = package ? Text(package->GetType()) : "";
        rc = ISCReadUESInfo(m_strDataFile.c_str(), device, 1, text, m_context.g_strStartDir.c_str(),
                            m_context.g_strWorkingDir.c_str(), type.c_str(), m_context.g_strDatabaseDir.c_str(),
                            m_context.g_strLogFileName.c_str());
        if (rc > 0)
            rc = 0;
    }
    if (rc != 0)
        return Refuse("Invalid Data file."), -1;
    m_strUES = text;
    ShowUes();
    return 0;
}

void CUESEditorDlg::ShowUes()
{
    m_bValueEnabled = true;
    const int bits = m_nUESBits;
    if (Same(m_pDevice->GetName(), kHalvek22V10)) {
        m_nUESBits = 64;
        m_nLimit = 16;
        m_strCounter = "64/16";
        if (m_strUES.size() > 16)
            m_strUES.resize(16);
    } else {
        const int digits = m_nDisplayMode == 2 ? bits / 8 : m_nDisplayMode == 3 ? 10 : bits / 4;
        m_nLimit = digits;
        m_strCounter = std::to_string(bits) + "/" + std::to_string(digits);
    }
    m_strValue = ToDisplay(m_strUES, m_nDisplayMode);
    m_strPosition = " 0";
}

std::string CUESEditorDlg::ToDisplay(const std::string& ues, int mode)
{
    if (mode == 2) {
        std::string shown;
        for (std::size_t i = 0; i + 1 < ues.size(); i += 2) {
            const int c = HexValue(ues[i]) * 16 + HexValue(ues[i + 1]);
            shown += c >= 0x20 && c <= 0x7E && c != '.' ? static_cast<char>(c) : '.';
        }
        return shown;
    }
    if (mode == 3) {
        std::uint32_t value = 0;
        for (std::size_t i = ues.size() > 8 ? ues.size() - 8 : 0; i < ues.size(); ++i)
            value = value * 16 + static_cast<std::uint32_t>(HexValue(ues[i]));
        return CNumberFormat(value).Format(0);
    }
    return ues;
}

std::string CUESEditorDlg::FromDisplay(const std::string& given, int mode, int limit, const std::string& previous,
                                       std::string& ues)
{
    const std::string value = given.substr(0, 119);
    if (mode == 3) {
        std::uint64_t number = 0;
        for (const char c : value) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                break;
            number = number * 10 + static_cast<std::uint64_t>(c - '0');
            if (number > 0xFFFFFFFFull)
                break;
        }
        if (number > 0xFFFFFFFFull)
            return "Cannot exceed 32 bit maximum integer.";
        if (static_cast<int>(value.size()) > limit)
            return "UES exceeds maximum number of digits.";
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(number));
        ues = std::string(previous.size() > 8 ? previous.size() - 8 : 0, '0') + hex;
        return "";
    }
    if (mode == 2) {
        ues.clear();
        for (const char ch : value) {
            const unsigned char c = static_cast<unsigned char>(ch);
            ues += c < 0x20 || c == 0x7F || c == '.' ? "FF" : Hex2(c);
        }
        return "";
    }
    ues = value;
    return "";
}

int CUESEditorDlg::OnWrite(const std::string& value)
{
    int jtag = 1;
    DeviceInfo* device = Choose(jtag);
    if (device == nullptr)
        return Refuse("Invalid Device."), -1;
    std::error_code ec;
    if (!fs::exists(m_strDataFile, ec))
        return Refuse("Data file cannot be found."), -1;
    if (fs::is_directory(m_strDataFile, ec))
        return Refuse("File name given is a directory."), -1;
    if (::access(m_strDataFile.c_str(), W_OK) != 0)
        return Refuse("File is read only."), -1;
    if (dialogs::RefusedInUse(m_context, m_strDataFile))
        return -1;
    std::string ues;
    if (const std::string refusal = FromDisplay(value, m_nDisplayMode, m_nLimit, m_strUES, ues); !refusal.empty())
        return Refuse(refusal), -1;
    std::size_t open = 0;
    for (const char c : ues)
        open += c == '.' ? 1 : 0;
    const std::string name = Text(device->GetName());
    if (open > 0 && (name == kHalvek22V10 || name == "Halvek 22LV10") &&
        !DisplayYesNoBox(m_context, "All the '.' character(s) will be filled with 0's for Harvo devices"))
        return -1;
    if (open == ues.size() && !DisplayYesNoBox(m_context, std::string("Clear UESField?\nThe UES field will be filled with all ") +
                                                              (jtag ? "1's" : "0's")))
        return -1;
    if (!DisplayYesNoBox(m_context, "Overwrite the Data file?\r\n"))
        return -1;
    int rc = 0;
    if (KindOf(m_strDataFile) == Kind::Jedec) {
        rc = WriteUESInfo(m_strDataFile.c_str(), device, jtag, ues.c_str(), tarkon::kProgramVersion);
    } else {
        const Package* package = device->GetDevicePackage() ? device->GetDevicePackage()->GetPackage(0) : nullptr;
        const std::string type = package ? Text(package->GetType()) : "";
        const std::string header = std::string("Tarkon(R) System Version ") + tarkon::kProgramVersion;
        rc = ISCWriteUESInfo(m_strDataFile.c_str(), device, jtag, ues.c_str(), m_context.g_strStartDir.c_str(),
                             m_context.g_strWorkingDir.c_str(), type.c_str(), m_context.g_strDatabaseDir.c_str(),
                             header.c_str(), m_context.g_strLogFileName.c_str());
    }
    if (rc == 0) {
        m_strUES = ues;
        DisplayMessageBox(m_context, "UES write to file successful.\r\n");
        return 0;
    }
    if (rc == -19)
        DisplayMessageBox(m_context, "The file: " + m_strDataFile + " is encrypted.\r\nCannot write to file.\r\n");
    else
        Refuse("Cannot write UES to file.");
    return -1;
}
