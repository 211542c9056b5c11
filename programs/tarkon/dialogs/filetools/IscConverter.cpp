#include "programs/tarkon/dialogs/filetools/IscConverter.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "programs/tarkon/dialogs/filetools/FileToolSteps.h"
#include "base/Blanks.h"
#include "dataconv/bitstream/BitstreamToISC.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "platform/system/SettingsCheck.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/svf/SourceChain.h"

namespace {

constexpr const char* kOverwriteSection = "Overwrite ISC data file UES";

std::string Trim(const std::string& text) { return std::string(bkit::TrimSpace(text)); }

std::string LastExtension(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool Readable(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

int Refuse(tarkon::ShellContext& context, const std::string& text)
{
    DisplayMessageBox(context, text);
    return -1;
}

} // namespace

// ---- The ISC Data File Converter ----

CISCDeviceInfoDlg::CISCDeviceInfoDlg(tarkon::ShellContext& context, dialogs::FileToolTexts texts)
    : m_context(context), m_texts(texts)
{
}

CISCDeviceInfoDlg::~CISCDeviceInfoDlg() = default;

void CISCDeviceInfoDlg::OnInitDialog()
{
    m_bOverwriteUsercode = tarkon::ReadSetting(m_context, kOverwriteSection, "Overwrite") == "TRUE";
}

std::string CISCDeviceInfoDlg::EntityText(const std::string& partNumbers)
{
    std::string out;
    for (std::size_t i = 0; i < partNumbers.size(); ++i) {
        const char c = partNumbers[i];
        if (c == ',') {
            out += c;
            if (i + 1 < partNumbers.size())
                out += partNumbers[++i];
        } else if (c == '-' || c == '/') {
            out += '_';
        } else if (c != ' ') {
            out += c;
        }
    }
    return out;
}

bool CISCDeviceInfoDlg::OnSelected(const std::string& family, const std::string& device, const std::string& package,
                                   const std::string& partNumber)
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    const FamilyList* f = db ? db->GetFamily(family.c_str()) : nullptr;
    if (f == nullptr)
        return Refuse(m_context, "Device Family is not Valid!\r\n"), false;
    const DeviceInfo* record = f->GetDeviceWithCodeName(device.c_str());
    if (record == nullptr)
        return Refuse(m_context, "Device is not Valid!\r\n"), false;
    const std::string comm = record->GetComm() ? record->GetComm() : "";
    if (comm == "QOR") {
        DisplayMessageBox(m_context, "Cannot generate ISC data data for Brenvok Lagecy devices");
        return false;
    }
    const PackageList* packages = record->GetDevicePackage();
    if (packages == nullptr || packages->GetPackageCount() == 0)
        return Refuse(m_context, "Device Package is not Valid!\r\n"), false;
    m_pDevice = std::make_unique<DeviceInfo>(record);
    m_strFamily = family;
    m_strPackage = package;
    m_strPartNumber = partNumber;
    m_strInterface = comm == "DUAL" ? "JTAG" : comm;
    std::string list;
    for (int i = 0; i < packages->GetPackageCount(); ++i) {
        const Package* p = packages->GetPackage(i);
        const char* pon = p ? (p->GetBackupPON() && *p->GetBackupPON() ? p->GetBackupPON() : p->GetPON()) : nullptr;
        if (pon == nullptr)
            continue;
        if (!list.empty())
            list += ", \n\t\t\t\t\t\t";
        list += pon;
    }
    m_strEntityList = EntityText(list);
    m_bOverwriteEnabled = record->GetPhysicalUESLength() > 0;
    if (!m_bOverwriteEnabled)
        m_bOverwriteUsercode = false;
    m_strDeviceName = device;
    m_strEntityName = EntityText(partNumber);
    m_strDataFile.clear();
    m_strIscFile.clear();
    return true;
}

CISCDeviceInfoDlg::Browse CISCDeviceInfoDlg::DataFileBrowse() const
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    const char* given = db && !m_strFamily.empty() ? db->GetExtensionwfamilyName(m_strFamily.c_str()) : nullptr;
    if (given == nullptr || *given == '\0')
        return {"JED (*.jed)|*.jed||", "JED", "Open Data File"};
    std::string e = given;
    for (std::size_t at; (at = e.find(";*.isc")) != std::string::npos;)
        e.erase(at, 6);
    if (e == "*.isc")
        e = "*.jed";
    return {"Data File (" + e + ")|" + e + "||", "Data File", "Open Data File"};
}

void CISCDeviceInfoDlg::OnDataFileChosen(const std::string& path)
{
    m_strDataFile = Trim(path);
    m_strIscFile = svfgen::ReplaceExtension(m_strDataFile, ".isc");
    if (!Readable(m_strDataFile))
        DisplayMessageBox(m_context, "Invalid Data File\r\n");
}

int CISCDeviceInfoDlg::OnOK()
{
    m_strDataFile = Trim(m_strDataFile);
    m_strIscFile = Trim(m_strIscFile);
    const platform::SettingsCheck stored;
    tarkon::WriteSetting(m_context, kOverwriteSection, "Overwrite", m_bOverwriteUsercode ? "TRUE" : "FALSE");
    if (!stored.Stored())
        return Refuse(m_context, stored.Message() + "\r\n");
    if (m_strDataFile.empty() || m_strIscFile.empty() || Trim(m_strEntityName).empty())
        return Refuse(m_context, "Please fill up all the edit fields!\nOperation Aborted.\r\n");
    if (tarkon::RefuseOutputOverInput(m_context, {m_strIscFile}, tarkon::GenerationInputs(m_strDataFile, nullptr)) ||
        dialogs::RefusedInUse(m_context, m_strIscFile))
        return -1;
    std::error_code ec;
    if (std::filesystem::exists(m_strIscFile, ec) &&
        !DisplayYesNoBox(m_context, m_strIscFile + "\r\nThis file already exists.\r\nOverwrite existing file?"))
        return -1;
    if (!m_pDevice)
        return Refuse(m_context, "Please Select a Device!\nOperation Aborted.\r\n");
    if (m_strInterface == "QOR")
        return Refuse(m_context, "Cannot generate ISC data data for Brenvok Lagecy devices.\nOperation Aborted.\r\n");
    // The check may give the converter a copy of the device sized to the file.
    std::unique_ptr<DeviceInfo> sized;
    if (dialogs::CheckConverterDataFile(m_context, m_strDeviceName, m_strDataFile, sized) < 0)
        return -1;
    DeviceInfo* device = sized ? sized.get() : m_pDevice.get();
    const std::string creator = std::string("Tarkon(R) System v") + tarkon::kProgramVersion;
    const std::string ext = LastExtension(m_strDataFile);
    const auto convert = ext == ".bit" ? BIT2ISC : ext == ".rbt" || ext == ".msk" ? RBT2ISC : JEDEC2ISC;
    const int rc = convert(m_strDataFile.c_str(), device, 1, m_context.g_strStartDir.c_str(),
                           m_context.g_strWorkingDir.c_str(), m_strPackage.c_str(), m_context.g_strDatabaseDir.c_str(),
                           m_strEntityList.c_str(), m_strIscFile.c_str(), m_bOverwriteUsercode ? 1 : 0,
                           creator.c_str());
    if (rc < 0) {
        char text[96];
        std::snprintf(text, sizeof text, "ISC Data File Generation Failed!\nError Code:0x%.8X\r\n",
                      static_cast<unsigned>(rc));
        DisplayMessageBox(m_context, text);
        return rc;
    }
    DisplayMessageBox(m_context, "Generate ISC Data File Successful.\r\n");
    return rc;
}

int CISCDeviceInfoDlg::OnView(const dialogs::ViewerStart& start)
{
    return dialogs::ViewIscDataFile(m_context, Trim(m_strIscFile), start);
}

// ---- The Jedec Files Comparison ----

CJedecCompareDlg::CJedecCompareDlg(tarkon::ShellContext& context, dialogs::FileToolTexts texts)
    : m_context(context), m_texts(texts)
{
}

void CJedecCompareDlg::OnFirstFileChosen(const std::string& path)
{
    m_strFirstFile = Trim(path);
    if (LastExtension(m_strFirstFile) == ".jed") {
        m_strOutputFile = svfgen::ReplaceExtension(m_strFirstFile, ".out");
        m_bViewEnabled = false;
    }
}

int CJedecCompareDlg::OnOK()
{
    const struct {
        std::string* path;
        const char* missing;
    } inputs[] = {{&m_strFirstFile, "Please Enter Fisrt Jedec File.\r\n"},
                  {&m_strSecondFile, "Please Enter Second Jedec File.\r\n"}};
    for (const auto& in : inputs) {
        *in.path = Trim(*in.path);
        if (!svfgen::HasExtension(*in.path, ".jed"))
            return Refuse(m_context, in.missing);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(*in.path, ec))
            return Refuse(m_context, "File" + *in.path + ": Not Found or Invalid.\r\n");
    }
    m_strOutputFile = Trim(m_strOutputFile);
    if (m_strOutputFile.empty())
        return Refuse(m_context, "Please Enter Output File.\r\n");
    if (tarkon::RefuseOutputOverInput(m_context, {m_strOutputFile},
                                      tarkon::GenerationInputs(m_strFirstFile, nullptr, {m_strSecondFile})) ||
        dialogs::RefusedInUse(m_context, m_strOutputFile))
        return -1;
    std::error_code ec;
    if (std::filesystem::exists(m_strOutputFile, ec) &&
        !DisplayYesNoBox(m_context, m_strOutputFile + "\r\nThis file already exists.\r\nOverwrite existing file?"))
        return -1;
    bool written = false;
    const int rc = jedcodec::CompareJedecFiles(m_strFirstFile.c_str(), m_strSecondFile.c_str(),
                                               m_strOutputFile.c_str(), written);
    // The report tells what was found, also why a comparison failed; one
    // that could not be written leaves an older file of its name unshown.
    m_bViewEnabled = written;
    // A file the comparison could not read, or a report it could not write,
    // is a failure, not a difference.
    if (rc < 0 && !written)
        return Refuse(m_context, "Operation failed.\r\nFile " + m_strFirstFile + " and File " + m_strSecondFile +
                                     "\r\ncould not be compared.\r\nThe output file " + m_strOutputFile +
                                     " could not be written.\r\n");
    if (rc < 0)
        return Refuse(m_context, "Operation failed.\r\nFile " + m_strFirstFile + " and File " + m_strSecondFile +
                                     "\r\ncould not be compared.\r\nView the output file for more details.\r\n");
    if (rc == 0) {
        DisplayMessageBox(m_context, "Operation Successful.\r\nFile " + m_strFirstFile + " and File " +
                                         m_strSecondFile + "\r\nare identical.\r\n");
        return 0;
    }
    DisplayMessageBox(m_context, "Operation successful.\r\nFile " + m_strFirstFile + " and File " + m_strSecondFile +
                                     "\r\nare different.\r\nView the output file for more details.\r\n");
    return 1;
}

int CJedecCompareDlg::OnView(const dialogs::ViewerStart& start)
{
    return dialogs::ViewCompareReport(m_context, Trim(m_strOutputFile), start, m_texts);
}
