// Edit Device in the Device Information dialog: the fill from the row's
// own device, the chain rules, then the store.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "base/FileDoor.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace chainview {
namespace {

DeviceInformation FillFromDevice(const XcfChainDev& d, const XcfChain& chain)
{
    DeviceInformation f;
    f.fromDevice = true;
    const bool nop = Text(d.GetName()) == "JTAG-NOP";
    f.name = Text(d.GetName());
    // A device the chain file gives no bypass record (a "JTAG-SVF" device
    // takes its length from its file) has no length: not -1.
    f.irLength = std::max(0, d.GetByPass()->GetInstrLen());
    f.bypassInstruction = Text(d.GetByPass()->GetInstr());
    if (!nop) {
        f.dataFile = Text(d.GetFile());
        f.readBackFile = Text(d.GetReadBackFile());
        f.maskFile = Text(d.GetMaskFile());
        f.checksum = Text(d.GetJedecChecksum());
        f.fileTime = Text(d.GetFileTime());
    }
    f.operation = Text(d.GetOperation());
    f.family = Text(d.GetFamily());
    f.package = Text(d.GetPackage());
    f.pon = Text(d.GetPON());
    f.vendor = Text(d.GetVendor());
    f.description = Text(d.GetRef());
    f.deviceComm = Text(d.GetComm());
    f.chainComm = Text(chain.GetComm());
    // The ID code and the byte-shift flag are the device's until changed.
    f.deviceId = d.GetDeviceID();
    f.byteShift = d.GetByteShiftControl() ? 1 : 0;
    const XcfDevOption* o = d.GetDeviceOption();
    f.ioState = Text(o->GetIOState(0));
    f.lvds = Text(o->GetIOLVDS());
    f.ioVector = Text(o->GetIOVector());
    f.ioVectorMask = Text(o->GetIOVectorMask());
    f.bsdlFile = Text(o->GetBSDLFile());
    f.ioVectorFile = Text(o->GetIOVectorFile(0));
    f.autoIncrement = o->GetAutoIncrement();
    f.tckFrequency = std::to_string(static_cast<int>(o->GetTCKFrequency()));
    f.svfProcessor = Text(o->GetSVFProcessor());
    f.svfVendor = Text(o->GetSVFVendor());
    const std::string usercode = Text(o->GetUSERCODE());
    const std::size_t prefix = usercode.find("0x");
    f.usercode = prefix == std::string::npos ? std::string() : usercode.substr(prefix + 2);
    f.reinitialize = o->IsReinitialize();
    f.debugMode = o->IsDebugMode();
    f.overrideUes = o->IsOverrideUES();
    f.accessMode = Text(o->GetAccessMode());
    // The stored vector's length: a custom or dynamic vector is edited on it.
    if (f.ioState == "Custom" || f.ioState == "Dynamic IO")
        f.preloadLength = o->GetPreloadLength();
    if (IsFlashBehindFpgaMode(f.accessMode)) {
        f.flashCopy = std::make_unique<XcfChainDev>(&d);
        f.loaderRecord = f.flashCopy.get();
    }
    if (o->GetMDROption())
        f.mdr = std::make_unique<MDROption>(o->GetMDROption());
    if (o->GetUSFOption())
        f.usf = std::make_unique<USFOption>(o->GetUSFOption());
    if (o->GetSecurityOption())
        f.security = std::make_unique<SecurityOption>(o->GetSecurityOption());
    return f;
}

// The files of a device that the Device Information dialog reads: its data
// file, the BSDL and I/O vector files of its I/O state and the BSDL file of
// its Kelmix options.
std::vector<NamedFile> ResolveNamedFiles(DeviceInformation& f, const std::string& chainFile)
{
    std::vector<NamedFile> files;
    ResolveNamedFile(
        f.dataFile, chainFile, files, [](const XcfChainDev& d) { return d.GetFile(); },
        [](XcfChainDev& d, const char* p) { d.SetFile(p); });
    ResolveNamedFile(
        f.bsdlFile, chainFile, files, [](const XcfChainDev& d) { return d.GetDeviceOption()->GetBSDLFile(); },
        [](XcfChainDev& d, const char* p) { d.GetDeviceOption()->SetBSDLFile(p); });
    ResolveNamedFile(
        f.ioVectorFile, chainFile, files,
        [](const XcfChainDev& d) { return d.GetDeviceOption()->GetIOVectorFile(0); },
        [](XcfChainDev& d, const char* p) { d.GetDeviceOption()->SetIOVectorFile(0, p); });
    if (f.mdr) {
        std::string bsdl = Text(f.mdr->GetBSDLFile());
        ResolveNamedFile(
            bsdl, chainFile, files,
            [](const XcfChainDev& d) -> const char* {
                const MDROption* mdr = d.GetDeviceOption()->GetMDROption();
                return mdr ? mdr->GetBSDLFile() : nullptr;
            },
            [](XcfChainDev& d, const char* p) { d.GetDeviceOption()->GetMDROption()->SetBSDLFile(p); });
        if (bsdl != Text(f.mdr->GetBSDLFile()))
            f.mdr->SetBSDLFile(bsdl.c_str());
    }
    return files;
}

// The configuration data a flash programmer's sheet opens with: the
// loader's own, or where it names none the data file its row shows (a
// read-and-save names its read-back file there instead), found beside the
// chain file as a run finds it.
struct LoaderDataFile {
    std::string given, found;
};

LoaderDataFile ResolveLoaderDataFile(XcfChainDev& d, const std::string& chainFile)
{
    XcfFPGALoader* loader = d.GetFPGALoader();
    if (!loader)
        return {};
    XcfFPGADevice* fpga = loader->GetFPGADeviceInfo();
    std::string given = fpga ? Text(fpga->GetFile()) : "";
    if (given.empty()) {
        const XcfFlashDevice* flash = loader->GetFlashDeviceInfo();
        if (flash && flash->GetOperation() && IsReadandSaveInst(flash->GetOperation()))
            return {};
        given = Text(d.GetFile());
        if (given.empty())
            return {};
        if (!fpga)
            fpga = loader->NewFPGADevice();
    }
    const std::string found = tarkon::ResolveDataFile(chainFile, given);
    fpga->SetFile(found.c_str());
    return {given, found};
}

// The loader's records that name the data file by the path found take the
// name as the chain file gives it: a flash written through them then runs
// from the chain's folder wherever it moves, as the device's own file does.
bool KeepLoaderFileName(XcfChainDev& d, const std::string& given, const std::string& found)
{
    XcfFPGALoader* loader = d.GetFPGALoader();
    if (!loader || given == found || found.empty())
        return false;
    bool kept = false;
    const auto keep = [&](XcfChainDev* record) {
        if (record && Text(record->GetFile()) == found) {
            record->SetFile(given.c_str());
            kept = true;
        }
    };
    keep(loader->GetFlashDeviceInfo());
    if (XcfFlashChain* chain = loader->GetFlashChainInfo())
        for (int i = 0; i < chain->GetDeviceCount(); ++i)
            keep(chain->GetDevice(i));
    XcfFPGADevice* fpga = loader->GetFPGADeviceInfo();
    if (!fpga)
        return kept;
    keep(fpga);
    std::vector<CLocalFPGAChain> local = fpga->Get_LocalFPGAChain();
    bool localKept = false;
    for (CLocalFPGAChain& entry : local)
        if (entry.GetFile() == found) {
            entry.SetFile(given.c_str());
            localKept = true;
        }
    if (localKept) {
        fpga->SetLocalFPGAChain(static_cast<const CLocalFPGAChain*>(nullptr));
        fpga->SetLocalFPGAChain(std::move(local));
    }
    return kept || localKept;
}

// The loader's records name their files as the chain file gives them; the
// dialogs open them where a run finds them, beside the chain file. The
// names changed, each with the path it was found at.
std::vector<std::pair<std::string, std::string>> ResolveLoaderFileNames(XcfChainDev& d, const std::string& chainFile)
{
    std::vector<std::pair<std::string, std::string>> names;
    XcfFPGALoader* loader = d.GetFPGALoader();
    if (!loader)
        return names;
    const auto found = [&](const std::string& given) {
        const std::string path = given.empty() ? given : tarkon::ResolveDataFile(chainFile, given);
        if (path != given && std::find(names.begin(), names.end(), std::pair{given, path}) == names.end())
            names.emplace_back(given, path);
        return path;
    };
    const auto resolve = [&](XcfChainDev* record) {
        if (record)
            record->SetFile(found(Text(record->GetFile())).c_str());
    };
    resolve(loader->GetFlashDeviceInfo());
    if (XcfFlashChain* chain = loader->GetFlashChainInfo())
        for (int i = 0; i < chain->GetDeviceCount(); ++i)
            resolve(chain->GetDevice(i));
    if (XcfFPGADevice* fpga = loader->GetFPGADeviceInfo()) {
        resolve(fpga);
        std::vector<CLocalFPGAChain> local = fpga->Get_LocalFPGAChain();
        for (CLocalFPGAChain& entry : local)
            entry.SetFile(found(entry.GetFile()).c_str());
        fpga->SetLocalFPGAChain(static_cast<const CLocalFPGAChain*>(nullptr));
        fpga->SetLocalFPGAChain(std::move(local));
    }
    return names;
}

// After the sheet's OK a name that still holds the path found goes back as
// it was written.
void KeepLoaderDataFile(XcfChainDev& d, const LoaderDataFile& file)
{
    if (file.given == file.found)
        return;
    if (Text(d.GetFile()) == file.found)
        d.SetFile(file.given.c_str());
    KeepLoaderFileName(d, file.given, file.found);
}

} // namespace

// The edit's rules in the device's chain; a refusal shows its message.
bool CMyListView::CheckEditedDevice(const DeviceInformation& f, int chainIndex, const XcfChainDev* edited)
{
    XcfChain* chain = m_pProject->GetChain(chainIndex);
    if (!f.accessMode.empty()) {
        bool serial = false;
        bool jtag = false;
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            const XcfChainDev* other = chain->GetDevice(d);
            if (other == edited)
                continue;
            const std::string mode = Text(other->GetDeviceOption()->GetAccessMode());
            serial = serial || mode == "SERIAL";
            jtag = jtag || mode == "JTAG";
        }
        if ((serial && f.accessMode == "JTAG") || (jtag && f.accessMode == "SERIAL")) {
            Refuse("Cannot mix JTAG Mode and SERIAL Mode.\r\n");
            return false;
        }
        if (serial && f.accessMode == "BURST") {
            Refuse("Cannot mix JTAG Fast Mode and SERIAL Mode.\r\n");
            return false;
        }
    }
    const DeviceList* db = m_context.g_pDeviceList.get();
    const DeviceInfo* picked = db ? db->GetDeviceWithCodeName(f.name.c_str()) : nullptr;
    const std::string comm = picked ? Text(picked->GetComm()) : f.deviceComm;
    if (m_pProject->GetChainCount() == 1 && chain->GetDeviceCount() == 1) {
        if (comm == "ZEV")
            chain->SetComm("ZEV");
        else if (!(comm == "DUAL" && Text(chain->GetComm()) == "ZEV"))
            chain->SetComm("JTAG");
        return true;
    }
    bool isp = false;
    bool jtagSeen = false;
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        const DeviceInfo* info = db ? db->GetDeviceWithCodeName(chain->GetDevice(d)->GetName()) : nullptr;
        if (!info)
            continue;
        const std::string theirs = Text(info->GetComm());
        if (theirs == "ZEV" || f.chainComm == "ZEV")
            isp = true;
        else if (theirs == "JTAG")
            jtagSeen = true;
        if (isp && jtagSeen) {
            Refuse("Cannot mix ZEV devices and JTAG devices.\r\n");
            return false;
        }
        if (comm != theirs && comm != "DUAL" && theirs != "DUAL") {
            Refuse(Format("Cannot mix %s devices into %s chain.\r\n", comm, theirs));
            return false;
        }
    }
    if (m_pProject->GetChainCount() == 2)
        return CheckMixedProject(chain, comm);
    chain->SetComm(isp ? "ZEV" : "JTAG");
    return true;
}

bool CMyListView::EditDevice(int row, DeviceEditors& editors)
{
    if (row < 0) {
        Refuse("Please select a device.\r\n");
        return true;
    }
    // The row names one device: its chain and its place there.
    const std::optional<ChainRow> r = m_rows.GetRow(row);
    XcfChainDev* device = GetRowDevice(row);
    if (!r || !device)
        return true;
    const std::string name = Text(device->GetName());
    if (Text(device->GetFamily()) != "IEEE 1532") {
        const FamilyList* family = Family(device->GetFamily());
        if (family && IsHidenFamily(family))
            return true;
    }
    if (IsFlashProgrammerName(name.c_str())) {
        const std::string access = Text(device->GetDeviceOption()->GetAccessMode());
        const bool flashTitle = name == "Flash Programmer" || name == "SPI Flash Programmer";
        std::unique_ptr<DeviceInformation> restart;
        if (!EditFlashProgrammer(row, *device, name, access, flashTitle, editors, restart))
            return true;
        return EditInDeviceInformation(row, editors, std::move(restart));
    }
    if (name == "JTAG-ISC" || Text(device->GetFamily()) == "IEEE 1532")
        return EditJtagIscDevice(row, device, editors);
    return EditInDeviceInformation(row, editors, nullptr);
}

std::unique_ptr<DeviceInformation> CMyListView::RestartFields(const std::string& name, const std::string& family,
                                                              const std::string& package,
                                                              const std::string& reference, int row)
{
    auto f = std::make_unique<DeviceInformation>();
    f->name = name;
    f->family = family;
    f->package = package;
    // The reference text is the part description, where a fill from the
    // device puts it too.
    f->description = reference;
    const std::optional<ChainRow> r = m_rows.GetRow(row);
    const XcfChainDev* device = GetRowDevice(row);
    if (r && device) {
        f->deviceComm = Text(device->GetComm());
        f->chainComm = Text(m_pProject->GetChain(r->chain)->GetComm());
    }
    return f;
}

// The set-up dialog of a flash programmer on a copy of source. OK puts the
// copy in the row's place; Back leaves in restart what the Device
// Information dialog is to show next. True when that dialog follows.
bool CMyListView::EditFlashProgrammer(int row, const XcfChainDev& source, const std::string& name,
                                      const std::string& accessMode, bool flashTitle, DeviceEditors& editors,
                                      std::unique_ptr<DeviceInformation>& restart)
{
    auto copy = std::make_unique<XcfChainDev>(&source);
    int result = kEditorCancel;
    LoaderDataFile dataFile;
    if (name == "Flash Programmer" && accessMode == "FPGA Loader Programming") {
        result = editors.MultiFlashProgrammerDialog(*copy);
    } else {
        FpgaLoaderSheet sheet;
        if (flashTitle) {
            sheet.rootTitle = "The Flash Programmer";
            sheet.title = "Flash Programmer";
        }
        dataFile = ResolveLoaderDataFile(*copy, m_strXcfFile);
        result = editors.TitledFpgaLoaderWizard(sheet, *copy);
    }
    const std::optional<ChainRow> r = m_rows.GetRow(row);
    const XcfChainDev* edited = GetRowDevice(row);
    if (result == kEditorOk && r && edited) {
        KeepLoaderDataFile(*copy, dataFile);
        copy->SetPos(edited->GetPos());
        m_pProject->GetChain(r->chain)->SetDevice(r->device, copy.get());
        FinishChange(row);
        return false;
    }
    if (result != kEditorBack)
        return false;
    const XcfFPGALoader* loader = copy->GetFPGALoader();
    const XcfChainDev* cpld = loader ? loader->GetCPLDDeviceInfo() : nullptr;
    if (cpld) {
        const std::string cpldName = Text(cpld->GetName());
        restart = RestartFields(cpldName == "N/A" ? "" : cpldName, Text(cpld->GetFamily()), Text(cpld->GetPackage()),
                                Text(cpld->GetRef()), row);
    } else {
        restart = RestartFields("", "", "", "", row);
    }
    return true;
}

// The Device Information dialog, filled from the row's device or from a
// restart, and the editors the user moves on to from it.
bool CMyListView::EditInDeviceInformation(int row, DeviceEditors& editors, std::unique_ptr<DeviceInformation> restart)
{
    for (;;) {
        const std::optional<ChainRow> r = m_rows.GetRow(row);
        XcfChainDev* device = GetRowDevice(row);
        if (!r || !device)
            return true;
        DeviceInformation fields;
        std::vector<NamedFile> files;
        std::string dataGiven, dataFound;
        std::vector<std::pair<std::string, std::string>> loaderNames;
        if (restart) {
            fields = std::move(*restart);
            restart.reset();
        } else {
            fields = FillFromDevice(*device, *m_pProject->GetChain(r->chain));
            DropDeviceCaches(device);
            dataGiven = fields.dataFile;
            files = ResolveNamedFiles(fields, m_strXcfFile);
            dataFound = fields.dataFile;
            if (fields.flashCopy)
                loaderNames = ResolveLoaderFileNames(*fields.flashCopy, m_strXcfFile);
        }
        fields.operationOverride = OperationOverrideName(Text(m_pProject->GetOptions()->GetOperationOverride()));
        // The dialog's own rewrites of the device's data file (its UES written
        // back, an encrypted bitstream converted over itself) replace the
        // file this window holds for the device.
        const bkit::PermitScope dataFile(DeviceFilePermit(tarkon::ResolveDataFile(m_strXcfFile, Text(device->GetFile()))));
        const int result = editors.DeviceInformationDialog(fields);
        if (result == kEditorOk) {
            const bool stored = StoreDeviceInformation(row, device, fields);
            XcfChainDev* edited = GetRowDevice(row);
            bool kept = edited && KeepNamedFiles(*edited, files);
            // The flash records behind an FPGA take the data file the dialog
            // held, by the path it found.
            kept = (edited && KeepLoaderFileName(*edited, dataGiven, dataFound)) || kept;
            for (const auto& [given, found] : loaderNames)
                kept = (edited && KeepLoaderFileName(*edited, given, found)) || kept;
            if (kept)
                RefreshKeepingStatus();
            return stored;
        }
        if (result != kEditorCancel)
            return true;
        if (IsFlashProgrammerName(fields.name.c_str())) {
            const XcfChainDev& source = fields.loaderRecord ? *fields.loaderRecord : *device;
            if (!EditFlashProgrammer(row, source, fields.name, fields.accessMode, fields.loaderRecord != nullptr,
                                     editors, restart))
                return true;
            continue;
        }
        if (fields.name != "JTAG-ISC" && fields.family != "IEEE 1532")
            return true;
        JtagIscFields isc = PickedJtagIscFields(fields.family, fields.name);
        const int iscResult = editors.JtagIscDialog(isc);
        if (iscResult == kEditorOk) {
            StoreJtagIscFields(isc, *device);
            FinishChange(row);
            return true;
        }
        if (iscResult != kEditorCancel || isc.name == "JTAG-ISC" || isc.family == "IEEE 1532")
            return true;
        restart = RestartFields(isc.name, isc.family, isc.package, isc.reference, row);
    }
}

// Every rule first, then the store into the row's device.
bool CMyListView::StoreDeviceInformation(int row, XcfChainDev* device, DeviceInformation& fields)
{
    const std::optional<ChainRow> r = m_rows.GetRow(row);
    if (!r || !CheckEditedDevice(fields, r->chain, device))
        return true;
    XcfChain* chain = m_pProject->GetChain(r->chain);
    // A loader stays only with a flash access mode, where the dialog's
    // loader record takes the device's place.
    if (!(fields.loaderRecord && IsFlashBehindFpgaMode(fields.accessMode)))
        device->SetFPGALoader(nullptr);
    FillNewDeviceRecord(*chain, *device, fields);
    m_nQORENState = 8;
    FinishChange(row);
    return true;
}

} // namespace chainview
