// Edit Device in the Device Information dialog: the fill from the row's
// own device, the chain rules, then the store.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "rules/FamilyRules.h"

namespace chainview {
namespace {

DeviceInformation FillFromDevice(const XcfChainDev& d, const XcfChain& chain)
{
    DeviceInformation f;
    const bool nop = Text(d.GetName()) == "JTAG-NOP";
    f.name = Text(d.GetName());
    f.irLength = d.GetByPass()->GetInstrLen();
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
    if (o->GetMDROption())
        f.mdr = std::make_unique<MDROption>(o->GetMDROption());
    if (o->GetUSFOption())
        f.usf = std::make_unique<USFOption>(o->GetUSFOption());
    if (o->GetSecurityOption())
        f.security = std::make_unique<SecurityOption>(o->GetSecurityOption());
    return f;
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
    if (IsFlashProgrammerName(name.c_str()))
        return false;
    if (name == "JTAG-ISC" || Text(device->GetFamily()) == "IEEE 1532")
        return EditJtagIscDevice(row, device, editors);
    XcfChain* chain = m_pProject->GetChain(r->chain);
    DeviceInformation fields = FillFromDevice(*device, *chain);
    DropDeviceCaches(device);
    if (editors.DeviceInformationDialog(fields) != kEditorOk)
        return true;
    return StoreDeviceInformation(row, device, fields);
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
    const std::string& mode = fields.accessMode;
    const bool flashMode = mode == "SPI Flash Programming" || mode == "SSPI Flash Programming" ||
                           mode == "SPI2 Flash Programming" || mode == "SSPI2 Flash Programming" ||
                           mode == "Dual Boot SPI Flash Programming" || mode == "Parallel Flash Programming";
    if (!(fields.loaderRecord && flashMode))
        device->SetFPGALoader(nullptr);
    FillNewDeviceRecord(*chain, *device, fields);
    m_nQORENState = 8;
    FinishChange(row);
    return true;
}

} // namespace chainview
