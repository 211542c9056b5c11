// The CPLD or FPGA device page of the FPGA loader's sheet without its window.
#include "programs/tarkon/dialogs/flash/FpgaLoaderCpld.h"

#include <algorithm>
#include <cstdio>

#include "base/BCString.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/dialogs/flash/AppBsdlCheck.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/FileFinder.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace dialogs {

using deviceinfo::Str;

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Operations that need no data file (and whose file goes unchecked).
bool NeedsNoDataFile(const char* op)
{
    return IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsDisplayIDInst(op) || IsVerifyIDInst(op) ||
           IsDisplayUSERCODEInst(op) || IsEraseOnlyInst(op) || IsRefreshInst(op) || IsReadDONEInst(op) ||
           IsReadInst(op) || IsProgramDONEInst(op) || IsEraseDONEInst(op) || IsControlRegisterInst(op) ||
           IsBypassInst(op) || IsMDRInst(op) == 1;
}

bool SkipsDataFileCheck(const char* op)
{
    return IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsDisplayIDInst(op) || IsVerifyIDInst(op) ||
           IsDisplayUSERCODEInst(op) || IsEraseOnlyInst(op) || IsBypassInst(op) || IsRefreshInst(op) ||
           IsReadandSaveInst(op) || IsReadDONEInst(op) || IsProgramDONEInst(op) || IsControlRegisterInst(op) ||
           IsEraseDONEInst(op) || IsReadInst(op) || IsMDRInst(op) == 1;
}

std::string Framed(const char* format, const std::string& a, const std::string& b = {})
{
    char text[1024];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

} // namespace

CpldPageModel::CpldPageModel(tarkon::ShellContext& context, FpgaLoaderRequests& requests, FpgaLoaderState& state,
                             std::unique_ptr<XcfChainDev>& record)
    : m_context(context), m_requests(requests), m_state(state), m_pCPLDDevice(record)
{
    for (int id : {kCpSelect, kCpName, kCpFullName, kCpPackage, kCpDataFile, kCpBrowse, kCpBrowseBsdl, kCpBsdl,
                   kCpGenerate, kCpOperation, kCpDefault})
        m_controls[id];
}

DeviceInfo* CpldPageModel::Device(const std::string& name) const
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    return db && !name.empty() ? db->GetDeviceWithCodeName(name.c_str()) : nullptr;
}

bool CpldPageModel::FamilyIsFpga(const std::string& family) const
{
    return IsFPGADevice(m_context, family.c_str()) != 0;
}

void CpldPageModel::Box(const std::string& text, bool interactive)
{
    if (interactive)
        DisplayMessageBox(m_context, text);
}

void CpldPageModel::BoxAndLog(const std::string& text, bool interactive)
{
    if (!interactive)
        return;
    DisplayMessageBox(m_context, text);
    DisplayMessage(m_context, text);
}

std::string CpldPageModel::DefaultDataFileName(const DeviceInfo& device, const std::string& packageType) const
{
    const Package* package = device.GetDevicePackage()->GetPackage(packageType.c_str());
    const std::string family = Str(device.GetFamily());
    if (!FamilyIsFpga(family))
        return package ? Str(package->GetJDF()) : "";
    if (package && package->GetINI() && *package->GetINI())
        return package->GetINI();
    return IsDirectSPIDevice(family.c_str()) == 0 ? Str(device.GetSoftIPFile()) : "";
}

std::string CpldPageModel::DefaultDataFile(const DeviceInfo& device, const std::string& packageType) const
{
    const std::string name = DefaultDataFileName(device, packageType);
    if (name.empty())
        return "";
    CFileFinder finder;
    finder.Recursive() = true;
    finder.SetFolder(m_context.g_strDatabaseDir);
    std::string last;
    if (finder.FindFiles(name, true))
        for (const CFoundFile& f : finder.GetFiles())
            last = f.name;
    return last;
}

void CpldPageModel::FillOperations(const FamilyList& family)
{
    const std::string name = Str(family.GetName());
    const int group = IsDirectSPIDevice(name.c_str());
    const bool rovip3 = IsRovip3Family(name.c_str()) != 0;
    const bool fpga = FamilyIsFpga(name);
    const auto passes = [&](const char* op) {
        if (IsBypassInst(op))
            return true;
        switch (group) {
        case 1:
        case 4: return IsVerifyIDInst(op) || IsProgramInst(op);
        case 2: return rovip3 ? IsVerifyIDInst(op) || IsBurstInst(op) : IsEraseOnlyInst(op) != 0;
        case 3: return IsVerifyIDInst(op) != 0;
        default: return IsProgramInst(op) != 0;
        }
    };
    ChoiceBox& box = m_controls[kCpOperation].box;
    box.Reset();
    for (int i = 0; i < family.GetOperationCount(); ++i) {
        const std::string op = Str(family.GetOperation(i));
        if (!passes(op.c_str()))
            continue;
        if (fpga && (op.empty() || Has(op, "Serial") || Has(op, "XSRAM") || Has(op, "SPI") || Has(op, "Parallel") ||
                     Has(op, "FLASH")))
            continue;
        box.Add(op);
    }
    const auto at = std::find(box.items.begin(), box.items.end(), m_strOperation);
    if (at != box.items.end())
        box.Select(static_cast<int>(at - box.items.begin()));
    else if (fpga)
        box.Select(0);
    else
        box.text = "Bypass";
    // Groups 2 (but Rovip3) and 3 take no data file; only an FPGA keeps
    // that off, a CPLD's file fields come back on.
    const bool files = group != 3 && !(group == 2 && !rovip3);
    m_controls[kCpDataFile].enabled = m_controls[kCpBrowse].enabled = fpga ? files : true;
    for (int id : {kCpBsdl, kCpBrowseBsdl, kCpGenerate})
        m_controls[id].enabled = !fpga;
}

void CpldPageModel::OnInitDialog()
{
    m_controls[kCpDefault].shown = false;
    m_controls[kCpOperation].box.Reset();
    const DeviceList* db = m_context.g_pDeviceList.get();
    const XcfChainDev* r = m_pCPLDDevice.get();
    const FamilyList* family = r && db ? db->GetFamily(Str(r->GetFamily()).c_str()) : nullptr;
    if (family && family->IsFPGALoaderSupport()) {
        if (r->GetName() && *r->GetName())
            m_strDeviceName = r->GetName();
        if (r->GetRef() && *r->GetRef())
            m_strFullName = r->GetRef();
        m_strDataFile = Str(r->GetFile());
        m_strBSDLFile = Str(r->GetBSDLFile());
        if (r->GetOperation())
            m_strOperation = r->GetOperation();
        m_strPackage = Str(r->GetPackage());
        m_state.cpldFamily = Str(r->GetFamily());
        const DeviceInfo* device = Device(m_strDeviceName);
        const std::string fam = Str(r->GetFamily());
        if (FamilyIsFpga(fam)) {
            m_strFamily = fam;
            m_strBSDLFile.clear();
            if (device && !DefaultDataFileName(*device, m_strPackage).empty()) {
                m_controls[kCpDefault].shown = true;
                if (m_strDataFile.empty())
                    m_strDataFile = DefaultDataFile(*device, m_strPackage);
            }
        } else if (device) {
            const Package* package = device->GetDevicePackage()->GetPackage(m_strPackage.c_str());
            m_controls[kCpDefault].shown = package && package->GetJDF() && *package->GetJDF();
        }
    }
    m_controls[kCpDataFile].text = m_strDataFile;
    m_controls[kCpBsdl].text = m_strBSDLFile;
    m_controls[kCpFullName].text = m_strFullName;
    m_controls[kCpPackage].text = m_strPackage;
    if (!m_strDeviceName.empty() && m_strDeviceName != "N/A") {
        m_controls[kCpName].text = m_strDeviceName;
        OnUpdateDeviceName();
    }
}

void CpldPageModel::OnEditText(int id, const std::string& text)
{
    if (id == kCpOperation) {
        std::string ignored;
        if (!TypeInto(m_controls[id].box, ignored, text))
            m_controls[id].box.selected = -1;
        return;
    }
    m_controls[id].text = text;
    if (id == kCpName)
        OnUpdateDeviceName();
}

void CpldPageModel::OnSelectOperation(int index) { m_controls[kCpOperation].box.Select(index); }

void CpldPageModel::OnUpdateDeviceName()
{
    m_state.cpldFamily.clear();
    m_strDeviceName = Trimmed(m_controls[kCpName].text);
    const DeviceInfo* device = Device(m_strDeviceName);
    if (!device)
        return;
    m_strFamily = Str(device->GetFamily());
    m_state.cpldFamily = m_strFamily;
    const PackageList* packages = device->GetDevicePackage();
    if (packages->GetPackageCount() > 0) {
        if (m_strPackage.empty())
            m_strPackage = Str(packages->GetPackage(0)->GetType());
        if (m_strFullName.empty())
            m_strFullName = Str(packages->GetPackage(0)->GetPON());
    }
    if (const FamilyList* family = m_context.g_pDeviceList->GetFamily(m_strFamily.c_str()))
        FillOperations(*family);
    m_controls[kCpPackage].text = m_strPackage;
    m_controls[kCpFullName].text = m_strFullName;
}

std::string CpldPageModel::DefaultOperation(const DeviceList* database, const std::string& name)
{
    const FamilyList* family = database ? database->GetFamily(name.c_str()) : nullptr;
    const std::string first =
        family && family->GetOperationCount() > 0 ? Str(family->GetOperation(0)) : "Erase,Program,Verify";
    if (Has(first, "FLASH"))
        return "SRAM Program Only";
    switch (IsDirectSPIDevice(name.c_str())) {
    case 4: return "Enable SPI";
    case 1: return "Verify ID";
    case 2: return IsRovip3Family(name.c_str()) ? "Verify ID" : "Erase Only";
    case 3: return "SRAM Erase Only";
    default: return first;
    }
}

void CpldPageModel::ApplyDefaultOperation()
{
    const std::string op = DefaultOperation(m_context.g_pDeviceList.get(), m_strFamily);
    ChoiceBox& box = m_controls[kCpOperation].box;
    std::string ignored;
    if (!TypeInto(box, ignored, op))
        box.selected = -1;
}

void CpldPageModel::OnSelectDevice()
{
    auto copy = std::make_unique<DeviceList>(m_context.g_pDeviceList.get());
    for (int f = copy->GetFamilyCount() - 1; f >= 0; --f)
        if (!copy->GetFamily(f)->IsFPGALoaderSupport())
            copy->DeleteFamily(f);
    std::optional<DevicePick> pick = m_requests.SelectDevice(
        *copy, DevicePick{m_strFamily, Trimmed(m_controls[kCpName].text), m_strPackage, m_strFullName});
    if (!pick)
        return;
    m_controls[kCpDefault].shown = false;
    m_controls[kCpDataFile].text.clear();
    m_strFamily = pick->family;
    m_strPackage = pick->package;
    m_strFullName = pick->pon;
    m_controls[kCpName].text = pick->device;
    OnUpdateDeviceName();
    const DeviceList* db = m_context.g_pDeviceList.get();
    const FamilyList* family = db->GetFamily(m_strFamily.c_str());
    if (!family) {
        DisplayMessageBox(m_context, "Device Family is not valid.\r\n");
        return;
    }
    DeviceInfo* device = family->GetDeviceWithCodeName(pick->device.c_str());
    if (!device) {
        DisplayMessageBox(m_context, "Device is not valid.\r\n");
        return;
    }
    const bool fpga = FamilyIsFpga(m_strFamily);
    // An FPGA's default file comes from its package's INI file: the package
    // is asked for once, and the chosen package's own file is used.
    if (fpga && (m_strPackage.empty() || m_strPackage == "All")) {
        const PackageList* list = device->GetDevicePackage();
        bool anyIni = false;
        for (int i = 0; i < list->GetPackageCount(); ++i)
            anyIni = anyIni || (list->GetPackage(i)->GetINI() && *list->GetPackage(i)->GetINI());
        if (anyIni) {
            DisplayMessageBox(m_context, "Please Select Device Package.");
            pick = m_requests.SelectDevice(*copy, *pick);
            if (!pick || pick->package.empty() || pick->package == "All") {
                DisplayMessageBox(m_context, "Device Package is not valid.\r\n");
                return;
            }
            m_strPackage = pick->package;
            m_strFullName = pick->pon;
        }
    }
    const PackageList* packages = device->GetDevicePackage();
    const Package* package = packages->GetPackageCount() > 0 ? packages->GetPackage(m_strPackage.c_str()) : nullptr;
    if (!package) {
        DisplayMessageBox(m_context, "Device Package is not valid.\r\n");
        return;
    }
    m_strFullName = Str(package->GetPON());
    m_controls[kCpPackage].text = m_strPackage;
    m_controls[kCpFullName].text = m_strFullName;
    // A CPLD's default is its package's JDF file, an FPGA's the chosen
    // package's INI file or else the device's soft-IP file; only a file
    // found for this device fills the data file in.
    if (DefaultDataFileName(*device, m_strPackage).empty())
        return;
    m_controls[kCpDefault].shown = true;
    if (!fpga)
        m_strDataFile.clear();
    const std::string found = DefaultDataFile(*device, m_strPackage);
    if (found.empty())
        return;
    m_strDataFile = found;
    m_controls[kCpDataFile].text = m_strDataFile;
    ApplyDefaultOperation();
    m_strBSDLFile.clear();
    m_controls[kCpBsdl].text.clear();
    for (int id : {kCpBsdl, kCpBrowseBsdl, kCpGenerate})
        m_controls[id].enabled = false;
}

void CpldPageModel::OnBrowseDataFile()
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    const std::string extension = db ? Str(db->GetExtensionwfamilyName(m_strFamily.c_str())) : "";
    FileRequest r;
    if (!extension.empty()) {
        r.filter = "Data File (" + extension + ")|" + extension + "||";
        r.defaultExtension = "Data File";
        r.title = "Open Data File";
    } else {
        r.filter = "JED (*.jed)|*.jed||";
        r.defaultExtension = "JED";
        r.title = "Open JED File";
    }
    r.mustExist = true;
    if (const std::optional<std::string> path = m_requests.ChooseFile(r)) {
        m_strDataFile = Trimmed(*path);
        m_controls[kCpDataFile].text = m_strDataFile;
    }
}

void CpldPageModel::OnBrowseBsdl()
{
    FileRequest r{"Open  BSDL  File", "BSDL (*.bsm;*bsd)|*.bsm;*.bsd|ALL (*.*)|*.*||", "BSDL"};
    r.mustExist = true;
    if (const std::optional<std::string> path = m_requests.ChooseFile(r)) {
        m_strBSDLFile = Trimmed(*path);
        m_controls[kCpBsdl].text = m_strBSDLFile;
    }
}

void CpldPageModel::OnGenerateBsdl()
{
    if (const std::optional<std::string> bsdl = m_requests.GenerateAppBsdl(m_strDataFile); bsdl && !bsdl->empty()) {
        m_strBSDLFile = *bsdl;
        m_controls[kCpBsdl].text = m_strBSDLFile;
    }
}

void CpldPageModel::OnDefault()
{
    m_strDataFile.clear();
    if (const DeviceInfo* device = Device(m_strDeviceName))
        m_strDataFile = DefaultDataFile(*device, m_strPackage);
    if (!m_strDataFile.empty())
        m_controls[kCpDataFile].text = m_strDataFile;
}

int CpldPageModel::SaveSetting(bool interactive)
{
    m_strDeviceName = Trimmed(m_controls[kCpName].text);
    m_strDataFile = m_controls[kCpDataFile].text;
    m_strBSDLFile = m_controls[kCpBsdl].text;
    m_strPackage = m_controls[kCpPackage].text;
    m_strFullName = m_controls[kCpFullName].text;
    const auto say = [&](const char* text) {
        Box(std::string(text) + "\r\n", interactive);
        return -1;
    };
    DeviceInfo* device = Device(m_strDeviceName);
    if (!device) {
        // An SPI flash is reached without a loader device of its own.
        if (Has(m_state.flashFamily, "SPI")) {
            m_pCPLDDevice = std::make_unique<XcfChainDev>();
            m_pCPLDDevice->SetPos(1);
            m_pCPLDDevice->SetName("N/A");
            return 0;
        }
        return say("Please Select CPLD Device.");
    }
    device->RestoreDeviceBackupValue();
    m_strFamily = Str(device->GetFamily());
    const Package* package = device->GetDevicePackage()->GetPackageCount() > 0
                                 ? device->GetDevicePackage()->GetPackage(m_strPackage.c_str())
                                 : nullptr;
    if (!package)
        return say("CPLD Device Package is not valid.");
    if (!m_pCPLDDevice)
        m_pCPLDDevice = std::make_unique<XcfChainDev>();
    XcfChainDev& r = *m_pCPLDDevice;
    r.SetPos(1);
    r.SetName(device->GetCodeName());
    r.SetPON(package->GetPON());
    r.SetNameList(nullptr);
    r.SetBSDLFilename("");
    if (!m_strBSDLFile.empty()) {
        if (CheckAppBsdlFile(m_context, m_strBSDLFile, *device, interactive) < 0)
            return -1;
        r.SetBSDLFilename(m_strBSDLFile.c_str());
    } else if (IsParallelFlashDevice(m_state.flashFamily.c_str()) == 2) {
        return say("Please Enter the BSDL File.");
    }
    r.SetISCDataFilename("");
    r.SetISCOutputDataFilename("");
    r.SetISCDataFileCRC(0);
    r.SetDeviceID(Str(device->GetComm()) == deviceinfo::kZev ? device->GetqorDeviceID() : device->GetjtagDeviceID());
    const DeviceList* db = m_context.g_pDeviceList.get();
    XcfDevBypass* bypass = r.GetByPass();
    bypass->SetInstrLen(device->GetIRLength());
    std::string instr = Str(db->GetBypassInstwfamilyName(m_strFamily.c_str()));
    if (instr.empty())
        instr.assign(device->GetIRLength(), '1');
    bypass->SetInstr(instr.data());
    bypass->SetBypassLen(1);
    std::string zero = "0";
    bypass->SetBypassVal(zero.data());
    const ChoiceBox& box = m_controls[kCpOperation].box;
    const std::string op = Trimmed(box.text);
    if (std::find(box.items.begin(), box.items.end(), op) == box.items.end())
        return say("Operation is not valid.");
    m_strOperation = op;
    r.SetOperation(op.c_str());
    if (m_strDataFile.empty() && !NeedsNoDataFile(op.c_str()))
        return say("Please Enter Device Data File.");
    r.SetFile("");
    r.SetFileTime("");
    r.SetJedecChecksum("");
    if (!m_strDataFile.empty()) {
        r.SetFile(m_strDataFile.c_str());
        if (m_strDeviceName != "JTAG-NOP" && !SkipsDataFileCheck(op.c_str())) {
            if (CheckDataFile(r, interactive) < 0)
                return -1;
        }
        r.SetFile(m_strDataFile.c_str());
        const std::string stamp = tarkon::DataFileTimeText(m_strDataFile);
        if (!stamp.empty())
            r.SetFileTime(stamp.c_str());
        if (!m_strChecksum.empty())
            r.SetJedecChecksum(m_strChecksum.c_str());
    }
    r.SetFamily(m_strFamily.c_str());
    r.SetPackage(m_strPackage.c_str());
    r.SetRef(m_strFullName.c_str());
    r.SetByteShiftControl(false);
    r.SetVendor(device->GetVendor());
    r.SetSvpDataStream(nullptr);
    r.SetIniSvpDataStream(nullptr);
    r.SetSVPFile("");
    r.SetTurboSVPFile("");
    XcfDevOption* o = r.GetDeviceOption();
    o->SetIOState(0, "HighZ");
    m_boundaryLength = static_cast<int>(device->GetBSCANLength());
    o->SetPreloadLength(m_boundaryLength);
    const FamilyList* family = db->GetFamily(m_strFamily.c_str());
    const bool ones = family && !family->GetListBScanControl().empty() &&
                      family->GetListBScanControl().front().DefaultValue == 1;
    o->SetIOVector(m_boundaryLength == 0 ? "" : DeviceInfoModel::FillVector(m_boundaryLength, ones ? 'F' : '0').c_str());
    o->SetIOVectorMask("");
    o->SetBSDLFile(m_strBSDLFile.c_str());
    o->SetIOVectorFile(0, "");
    o->SetUSERCODE("");
    o->SetReinitialize(0);
    o->SetOverrideUES(0);
    o->SetSVFProcessor("");
    o->SetMDROption(nullptr);
    o->SetUSFOption(nullptr);
    o->SetSecurityOption(nullptr);
    return 0;
}

int CpldPageModel::CheckDataFile(XcfChainDev& record, bool interactive)
{
    const std::string path = Str(record.GetFile());
    const auto has = [&path](const char* part) { return path.find(part) != std::string::npos; };
    const DeviceList* db = m_context.g_pDeviceList.get();
    const chainview::FileState state = chainview::StateOf(path);
    DeviceInfo* device = Device(m_strDeviceName);
    if (has(".ISC") || has(".isc")) {
        // The device and package checked are the page's own.
        if (!db || db->GetISCReleasewfamilyName(m_strFamily.c_str()) == 0) {
            BoxAndLog(Framed("File %s: %s\r\n", path, "Data File Invalid."), interactive);
            return -1;
        }
        if (state != chainview::FileState::Present) {
            BoxAndLog(Framed("File %s\r\n\t%s\r\n", path,
                             state == chainview::FileState::Missing ? "ISC file cannot be found."
                                                                    : "File name given is a directory."),
                      interactive);
            return -1;
        }
        if (!device) {
            BoxAndLog("Device invalid.\r\n", interactive);
            return -1;
        }
        const std::vector<std::string> entities = chainview::EntityNames(*device);
        if (ISCEntityNameCheck(path.c_str(), entities) < 0) {
            BoxAndLog(Framed("File %s :\r\n %s\r\n", path, "ISC file invalid for this device."), interactive);
            return -1;
        }
        device->RestoreDeviceBackupValue();
        if (IsBurstInst(Str(record.GetOperation()).c_str()))
            device->SetAddressLength(1);
        SvpData data;
        std::string dataCrc, transmissionCrc;
        const int rc = ISC2SVFPlus(path.c_str(), device, 1, &data, m_context.g_strStartDir.c_str(),
                                   m_context.g_strWorkingDir.c_str(), m_strPackage.c_str(),
                                   m_context.g_strDatabaseDir.c_str(), entities, &dataCrc, &transmissionCrc);
        if (rc < 0) {
            BoxAndLog(Framed("File %s: %s\r\n", path, "ISC File Invalid."), interactive);
            return -1;
        }
        std::string header;
        GetCRCData(path.c_str(), header);
        const auto norm = [](std::string s) {
            s = Trimmed(s);
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            return s;
        };
        header = norm(header);
        dataCrc = norm(dataCrc);
        if (!header.empty() && header != "00000000" && !dataCrc.empty() && header.substr(0, 8) != dataCrc.substr(0, 8)) {
            char text[512];
            std::snprintf(text, sizeof text,
                          "ISC File %s Data CRC does not match. \r\n Data CRC \nExpected: 0x%s  In File: 0x%s.\r\n",
                          path.c_str(), dataCrc.c_str(), header.c_str());
            BoxAndLog(text, interactive);
            return -1;
        }
        return 0;
    }
    const bool bit = has(".BIT") || has(".bit");
    const bool rbt = has(".RBT") || has(".rbt") || has(".MSK") || has(".msk");
    if (bit || rbt) {
        if (state != chainview::FileState::Present || !device) {
            const char* why = state == chainview::FileState::Missing     ? "Data file cannot be found."
                              : state == chainview::FileState::Directory ? "File name given is a directory."
                                                                         : "Invalid Device.";
            BoxAndLog(Framed("\r\n\t%s\r\n", why), interactive);
            return -1;
        }
        unsigned long bits = 0;
        if (bit) {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            if (!f) {
                Box(Framed("File %s is invalid for this device.\r\n", path), interactive);
                return -1;
            }
            std::fseek(f, 0, SEEK_END);
            bits = static_cast<unsigned long>(std::ftell(f)) * 8;
            std::fclose(f);
        } else if (RBTCheck(path.c_str(), bits) < 0) {
            BoxAndLog(Framed("\r\nFile %s: is invalid for this device.\r\n", path), interactive);
            return -1;
        }
        device->RestoreDeviceBackupValue();
        if (device->GetFuseNumber() != bits)
            device->SetFuseNumber(static_cast<std::uint32_t>(bits));
        if (IsBurstInst(Str(record.GetOperation()).c_str())) {
            device->SetAddressLength(1);
            device->SetFuseNumber(static_cast<std::uint32_t>(bits));
        }
        return 0;
    }
    if (state != chainview::FileState::Present) {
        Box(Framed("\r\nFile %s: %s\r\n", path,
                   state == chainview::FileState::Missing ? "JEDEC file cannot be found."
                                                          : "File name given is a directory."),
            interactive);
        return -1;
    }
    // An encrypted file refused for programming is told in both modes.
    if (GetJEDEC_Encrypted(path.c_str()) > 0 && device && IsProgramInst(Str(record.GetOperation()).c_str())) {
        DisplayMessageBox(m_context, "File " + path + " is encrypted.\r\nThe operation is not supported in this version.\r\n");
        return -1;
    }
    const unsigned long qf = ues_edit_read_num(path.c_str());
    if (qf != 0 && qf != static_cast<unsigned long>(-1) && device) {
        const unsigned long fuses = device->GetFuseNumber();
        const bool equal = qf == fuses || (qf == 5892 && fuses == 5828) || (qf == 4988064 && fuses == 4982712);
        if (!equal) {
            char text[512];
            std::snprintf(text, sizeof text, "\r\nFile %s\r\n%s\r\nFuseMap Number: File %ld Device %ld", path.c_str(),
                          "JEDEC file is invalid for this device", static_cast<long>(qf), static_cast<long>(fuses));
            Box(text, interactive);
            return -1;
        }
        unsigned long checksum = 0;
        char text[16];
        if (Jedec_read_Checksum(path.c_str(), checksum) >= 0) {
            std::snprintf(text, sizeof text, "0x%04lX", checksum);
            m_strChecksum = text;
        } else {
            m_strChecksum.clear();
        }
        // A clock-data-recovery variant named in the file becomes the
        // device's, and the record's part number follows the page's package.
        if (const FamilyList* family = device->GetFamilyObject(); family && family->IsCDRFixed()) {
            TakeFileVariant(device, path.c_str());
            if (const Package* package = m_strPackage.empty()
                                             ? nullptr
                                             : device->GetDevicePackage()->GetPackage(m_strPackage.c_str()))
                record.SetPON(package->GetPON());
        }
    }
    return 0;
}

} // namespace dialogs
