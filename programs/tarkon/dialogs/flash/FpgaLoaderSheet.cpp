/*
 * Moves an FPGA loader's settings between a chain device and the working records that the sheet's
 * pages edit. Prepare fills the records and the shared state from the device's loader, or from a
 * new loader if it has none, so it must run before the pages are used. OnOK saves the pages in
 * order, hands each record to the loader and finally rewrites the chain device as a loader entry.
 * OnBack keeps only the CPLD part.
 */
#include "programs/tarkon/dialogs/flash/FpgaLoaderSheet.h"

#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/chainview/ChainFiles.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "rules/OperationRules.h"

namespace dialogs {

namespace {

// Building a std::string from a null pointer is undefined, so null texts become empty here.
std::string Str(const char* text) { return text ? text : ""; }

} // namespace

FpgaLoaderSheet::FpgaLoaderSheet(tarkon::ShellContext& context, FpgaLoaderState& state, FpgaLoaderRecords& records,
                                 FpgaLoaderPages& pages)
    : m_context(context), m_state(state), m_records(records), m_pages(pages)
{
}

// Resets the state but not the records: a part that an existing loader lacks leaves its record as
// it was. Without a chain device only the reset happens.
void FpgaLoaderSheet::Prepare()
{
    m_state = FpgaLoaderState{};
    if (!m_pChainDev)
        return;
    if (const XcfFPGALoader* loader = m_pChainDev->GetFPGALoader()) {
        if (const XcfChainDev* cpld = loader->GetCPLDDeviceInfo()) {
            // The records are separate objects built from the loader's parts; OnOK and OnBack hand
            // them to the loader again.
            m_records.cpld = std::make_unique<XcfChainDev>(cpld);
            m_state.cpldFamily = Str(cpld->GetFamily());
        }
        if (const XcfFPGADevice* fpga = loader->GetFPGADeviceInfo()) {
            m_records.fpga = std::make_unique<XcfFPGADevice>(fpga);
            m_state.configDataFile = Str(fpga->GetFile());
        }
        if (const XcfFlashDevice* flash = loader->GetFlashDeviceInfo()) {
            m_records.flash = std::make_unique<XcfFlashDevice>(flash);
            m_state.flashFamily = Str(flash->GetFamilyName());
            m_state.flashDeviceCount = flash->GetNumberFlash();
            m_records.weConnect = flash->IsWEConnect();
            m_records.busyConnect = flash->IsBUSYConnect();
        }
        return;
    }
    XcfFPGALoader* loader = NewLoader(*m_pChainDev);
    m_records.cpld = std::make_unique<XcfChainDev>(loader->GetCPLDDeviceInfo());
    m_records.fpga = std::make_unique<XcfFPGADevice>(loader->NewFPGADevice());
    m_records.flash = std::make_unique<XcfFlashDevice>(loader->NewFLASHDevice());
}

// Starts the loader's CPLD from the chain device's own name, file, family, package and operation.
// Null or empty texts are skipped, so the new CPLD keeps its initial value for them.
XcfFPGALoader* FpgaLoaderSheet::NewLoader(XcfChainDev& device)
{
    XcfFPGALoader* loader = device.NewFPGALoader();
    XcfChainDev* cpld = loader->NewCPLDDevice();
    const auto take = [](const char* text, auto set) {
        if (text && *text)
            set(text);
    };
    take(device.GetName(), [cpld](const char* t) { cpld->SetName(t); });
    take(device.GetFile(), [cpld](const char* t) { cpld->SetFile(t); });
    take(device.GetFamily(), [cpld](const char* t) { cpld->SetFamily(t); });
    take(device.GetPackage(), [cpld](const char* t) { cpld->SetPackage(t); });
    take(device.GetOperation(), [cpld](const char* t) { cpld->SetOperation(t); });
    return loader;
}

// Shows each page before saving it, so a failed check returns false with that page in front and
// the sheet still open. Records of pages that passed earlier are already in the loader by then: if
// the configuration page fails, the CPLD has been handed over.
bool FpgaLoaderSheet::OnOK()
{
    m_pages.ShowPage(0);
    if (m_pChainDev) {
        XcfFPGALoader* loader = m_pChainDev->GetFPGALoader();
        if (!loader)
            loader = m_pChainDev->NewFPGALoader();
        m_pages.ShowPage(1);
        if (m_pages.SaveCpld(true) < 0)
            return false;
        if (m_records.cpld)
            loader->SetCPLDDeviceInfo(m_records.cpld.get());
        m_pages.ShowPage(2);
        if (m_pages.SaveConfig(true) < 0)
            return false;
        if (m_records.fpga)
            loader->SetFPGADeviceInfo(m_records.fpga.get());
        m_pages.ShowPage(3);
        const int flash = m_pages.SaveFlash(true);
        if (flash < 0) {
            // The flash data comes from the configuration data page.
            if (flash == -100)
                m_pages.ShowPage(2);
            return false;
        }
        if (m_records.flash) {
            // The wiring flags replace those in the flash record only when hardwarePage is set;
            // otherwise the record's own flags stand.
            if (m_records.hardwarePage) {
                m_records.flash->SetWEConnect(m_records.weConnect);
                m_records.flash->SetBUSYConnect(m_records.busyConnect);
            }
            loader->SetFlashDeviceInfo(m_records.flash.get());
            loader->SetFlashChainInfo(nullptr);
        }
        // Must follow the handovers above, since RewriteAsLoader reads the parts back from the
        // loader. Without a database or an "FPGA Loader" entry the rewrite is skipped, and OnOK
        // still succeeds.
        const DeviceList* db = m_context.g_pDeviceList.get();
        if (const DeviceInfo* device = db ? db->GetDeviceWithCodeName("FPGA Loader") : nullptr)
            RewriteAsLoader(*m_pChainDev, *device);
        m_pChainDev->GetFPGALoader()->SetFlashChainInfo(nullptr);
    }
    m_pages.ClosePages();
    return true;
}

// Saves the CPLD page without interaction and ignores the result, so going back is not stopped by
// invalid entries. The other pages are not saved.
void FpgaLoaderSheet::OnBack()
{
    m_pages.ShowPage(0);
    if (!m_pChainDev)
        return;
    if (XcfFPGALoader* loader = m_pChainDev->GetFPGALoader()) {
        m_pages.ShowPage(1);
        m_pages.SaveCpld(false);
        if (m_records.cpld)
            loader->SetCPLDDeviceInfo(m_records.cpld.get());
    }
    m_pages.ClosePages();
}

// Turns the chain device into a loader entry: identity from the database device, bypass data and
// BSDL file from the CPLD, operation from the flash and data file from the FPGA or the read-back.
// Fields belonging to the former device are cleared. The device must already have a loader, as it
// is used without a null check.
void FpgaLoaderSheet::RewriteAsLoader(XcfChainDev& d, const DeviceInfo& loaderDevice)
{
    const XcfFPGALoader* loader = d.GetFPGALoader();
    const XcfChainDev* cpld = loader->GetCPLDDeviceInfo();
    const XcfFlashDevice* flash = loader->GetFlashDeviceInfo();
    const XcfFPGADevice* fpga = loader->GetFPGADeviceInfo();
    d.SetName(loaderDevice.GetName());
    d.SetNameList(nullptr);
    chainview::RebuildNameList(&d);
    if (cpld && cpld->GetBSDLFile() && *cpld->GetBSDLFile())
        d.SetBSDLFilename(cpld->GetBSDLFile());
    d.SetISCDataFilename("");
    d.SetISCOutputDataFilename("");
    d.SetISCDataFileCRC(0);
    d.SetDeviceID(0);
    // The CPLD is the part that sits in the scan chain, so the entry needs its instruction and
    // bypass lengths for shifts to line up. The local strings turn null into empty text and
    // provide writable buffers that live until both setters return.
    if (cpld) {
        XcfDevBypass* bypass = d.GetByPass();
        const XcfDevBypass* from = cpld->GetByPass();
        bypass->SetInstrLen(from->GetInstrLen());
        bypass->SetBypassLen(from->GetBypassLen());
        std::string instr = Str(from->GetInstr()), value = Str(from->GetBypassVal());
        bypass->SetInstr(instr.data());
        bypass->SetBypassVal(value.data());
    }
    if (flash && flash->GetOperation() && *flash->GetOperation())
        d.SetOperation(flash->GetOperation());
    if (fpga && fpga->GetFile() && *fpga->GetFile()) {
        // For a read-and-save operation the entry names the flash's read-back file instead of the
        // FPGA's data file. The time text is taken from whichever file was chosen, and an empty
        // one leaves the stored time unchanged.
        const bool readBack = flash && IsReadandSaveInst(Str(flash->GetOperation()).c_str());
        const std::string file = readBack ? Str(flash->GetReadBackFile()) : Str(fpga->GetFile());
        d.SetFile(file.c_str());
        const std::string stamp = tarkon::DataFileTimeText(file);
        if (!stamp.empty())
            d.SetFileTime(stamp.c_str());
    }
    d.SetJedecChecksum("");
    d.SetFamily(loaderDevice.GetFamily());
    d.SetPackage("All");
    d.SetPON(Str(loaderDevice.GetPON()).c_str());
    d.SetByteShiftControl(false);
    d.SetVendor(loaderDevice.GetVendor());
    d.SetRef("");
    d.SetSvpDataStream(nullptr);
    d.SetIniSvpDataStream(nullptr);
    d.SetSVPFile("");
    d.SetTurboSVPFile("");
    XcfDevOption* o = d.GetDeviceOption();
    o->SetIOState(0, "");
    o->SetIOVector("");
    o->SetBSDLFile("");
    o->SetIOVectorFile(0, "");
    o->SetUSERCODE("");
    o->SetSVFProcessor("");
    o->SetSVFVendor("");
    o->SetPreloadLength(0);
    o->SetReinitialize(0);
    o->SetOverrideUES(0);
    // The two SPI2 modes survive the reset and another mode becomes empty. The text is copied
    // first, so it does not depend on the option's own storage while SetAccessMode replaces it.
    const std::string mode = Str(o->GetAccessMode());
    o->SetAccessMode(mode == "SPI2 Flash Programming" || mode == "SSPI2 Flash Programming" ? mode.c_str() : "");
    o->SetTCKFrequency(1.0f);
    o->SetMDROption(nullptr);
    o->SetUSFOption(nullptr);
    o->SetSecurityOption(nullptr);
}

} // namespace dialogs
