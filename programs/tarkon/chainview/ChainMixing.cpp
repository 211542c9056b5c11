#include "programs/tarkon/chainview/ChainMixing.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace chainview {

namespace {

constexpr std::size_t kFieldLimit = 399;

// A field text as the chain model takes it: at most 399 characters.
std::string Field(const std::string& t) { return t.substr(0, kFieldLimit); }

} // namespace

bool IsFlashBehindFpgaMode(const std::string& mode)
{
    return mode == "SPI Flash Programming" || mode == "SSPI Flash Programming" || mode == "SPI2 Flash Programming" ||
           mode == "SSPI2 Flash Programming" || mode == "Dual Boot SPI Flash Programming" ||
           mode == "Parallel Flash Programming";
}

bool CMyListView::CheckProgramModeRules()
{
    if (!m_pProject)
        return true;
    const std::string mode = Text(m_pProject->GetOptions()->GetProgramMode());
    if (mode == "SERIAL") {
        Refuse("Support only one (1) device on Serial mode in this version.\r\n");
        return false;
    }
    if (mode == "Slave SPI Interface Programming") {
        Refuse("Support only one (1) device on Slave SPI Interface Programming mode in this version.\r\n");
        return false;
    }
    if (mode == "I2C Interface Programming") {
        Refuse("Support only one (1) device on I2C Interface Programming mode in this version.\r\n");
        return false;
    }
    if (m_strCableType == "NARV Serial") {
        for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
            XcfChain* chain = m_pProject->GetChain(c);
            for (int d = 0; d < chain->GetDeviceCount(); ++d) {
                if (IsReadandSaveInst(chain->GetDevice(d)->GetOperation())) {
                    Refuse("Support only one (1) device on Read Back mode in this version.\r\n");
                    return false;
                }
            }
        }
    }
    return true;
}

bool CMyListView::CheckAccessModes(XcfChain* chain, const std::string& accessMode)
{
    if (accessMode.empty())
        return true;
    bool serial = false;
    bool jtag = false;
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        const std::string mode = Text(chain->GetDevice(d)->GetDeviceOption()->GetAccessMode());
        serial = serial || mode == "SERIAL";
        jtag = jtag || mode == "JTAG";
    }
    if ((serial && accessMode == "JTAG") || (jtag && accessMode == "SERIAL")) {
        Refuse("Cannot mix JTAG Mode and SERIAL Mode.\r\n");
        return false;
    }
    if (serial && accessMode == "BURST") {
        Refuse("Cannot mix JTAG Fast Mode and SERIAL Mode.\r\n");
        return false;
    }
    return true;
}

bool CMyListView::ScanInterfaces(XcfChain* chain, const std::string& comm, bool& sawZev, bool& sawOther)
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    bool sawJtag = false;
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        const DeviceInfo* info = db ? db->GetDeviceWithCodeName(chain->GetDevice(d)->GetName()) : nullptr;
        if (!info)
            continue;
        const std::string theirs = Text(info->GetComm());
        sawZev = sawZev || theirs == "ZEV";
        sawJtag = sawJtag || theirs == "JTAG";
        sawOther = sawOther || (theirs != "ZEV" && theirs != "JTAG");
        if (sawZev && sawJtag) {
            Refuse("Cannot mix ZEV devices and JTAG devices.\r\n");
            return false;
        }
        if (theirs != comm && theirs != "DUAL" && comm != "DUAL") {
            Refuse(Format("Cannot mix %s devices into %s chain.\r\n", comm, theirs));
            return false;
        }
    }
    return true;
}

bool CMyListView::CheckMixedProject(XcfChain* receiving, const std::string& comm)
{
    const std::string first = Text(m_pProject->GetChain(0)->GetComm());
    if (first == Text(m_pProject->GetChain(1)->GetComm())) {
        Refuse(Format("Allow only one %s chain in mixed chain.\r\n", first));
        return false;
    }
    const std::string chainComm = Text(receiving->GetComm());
    if ((chainComm == "ZEV" && comm == "JTAG") || (chainComm == "JTAG" && comm == "ZEV")) {
        Refuse(Format("Cannot mix %s devices into %s chain.\r\n", comm, chainComm));
        return false;
    }
    return true;
}

bool CMyListView::CheckChainMixing(Placement placement, const NewDeviceEntry& entry, int receivingChain)
{
    XcfChain* receiving = m_pProject ? m_pProject->GetChain(receivingChain) : nullptr;
    if (!receiving)
        return false;
    // The first chain of a new project takes the new device's interface.
    if (placement == Placement::NewProject) {
        receiving->SetComm(entry.regular && entry.comm == "ZEV" ? "ZEV" : "JTAG");
        return true;
    }
    const bool mixed = m_pProject->GetChainCount() == 2;
    const std::string chainComm = Text(receiving->GetComm());

    if (!entry.regular) {
        if (placement != Placement::BelowMarkEmptyChain && chainComm == "ZEV") {
            Refuse("Cannot mix JTAG devices into ZEV chain.\r\n");
            return false;
        }
        if (placement == Placement::AfterSelected && mixed) {
            const std::string first = Text(m_pProject->GetChain(0)->GetComm());
            if (first == Text(m_pProject->GetChain(1)->GetComm())) {
                Refuse(Format("Allow only one %s chain in mixed chain.\r\n", first));
                return false;
            }
            return true;
        }
        if (placement == Placement::AfterSelected || placement == Placement::WorkingChain)
            receiving->SetComm("JTAG");
        return true;
    }

    if (placement == Placement::BelowMarkEmptyChain) {
        if (chainComm != entry.comm && entry.comm != "DUAL") {
            Refuse(Format("Cannot mix %s Device into %s chain.\r\n", entry.comm, chainComm));
            return false;
        }
        return true;
    }
    // The access-mode rules hold in every chain the command visits.
    if (placement == Placement::WorkingChain) {
        if (!CheckAccessModes(receiving, entry.accessMode))
            return false;
    } else {
        for (int c = 0; c < m_pProject->GetChainCount(); ++c)
            if (!CheckAccessModes(m_pProject->GetChain(c), entry.accessMode))
                return false;
    }
    bool sawZev = false;
    bool sawOther = false;
    if (placement == Placement::WorkingChain && mixed && !CheckMixedProject(receiving, entry.comm))
        return false;
    if ((placement != Placement::WorkingChain || receiving->GetDeviceCount() > 0) &&
        !ScanInterfaces(receiving, entry.comm, sawZev, sawOther))
        return false;
    if (mixed) {
        return placement == Placement::WorkingChain || CheckMixedProject(receiving, entry.comm);
    }
    if (placement == Placement::AfterSelected)
        receiving->SetComm(sawZev || (sawOther && entry.comm == "ZEV") ? "ZEV" : "JTAG");
    else
        receiving->SetComm(sawZev ? "ZEV" : "JTAG");
    return true;
}

DeviceInformation::DeviceInformation() = default;
DeviceInformation::~DeviceInformation() = default;
DeviceInformation::DeviceInformation(DeviceInformation&&) noexcept = default;
DeviceInformation& DeviceInformation::operator=(DeviceInformation&&) noexcept = default;

void FillNewDeviceRecord(XcfChain& chain, XcfChainDev& record, DeviceInformation& dialog)
{
    const bool nop = dialog.name == "JTAG-NOP";
    record.SetName(Field(dialog.name).c_str());
    record.SetNameList(nullptr);
    record.SetBSDLFilename("");
    record.SetISCDataFilename("");
    record.SetISCOutputDataFilename("");
    record.SetISCDataFileCRC(0);
    record.SetDeviceID(dialog.deviceId);
    XcfDevBypass* bypass = record.GetByPass();
    bypass->SetInstrLen(dialog.irLength);
    std::string instruction = Field(dialog.bypassInstruction);
    bypass->SetInstr(instruction.data());
    const bool wide = !nop && IsZelmoPlusFamily(dialog.family.c_str());
    std::string value = wide ? "00" : "0";
    bypass->SetBypassLen(wide ? 2 : 1);
    bypass->SetBypassVal(value.data());
    if (!nop) {
        record.SetFile(Field(dialog.dataFile).c_str());
        record.SetReadBackFile(Field(dialog.readBackFile).c_str());
        record.SetMaskFile(Field(dialog.maskFile).c_str());
        record.SetFileTime(Field(dialog.fileTime).c_str());
        record.SetJedecChecksum(Field(dialog.checksum).c_str());
    }
    record.SetOperation(Field(dialog.operation).c_str());
    record.SetFamily(Field(dialog.family).c_str());
    record.SetPackage(Field(dialog.package).c_str());
    record.SetPON(Field(dialog.pon).c_str());
    record.SetByteShiftControl(dialog.byteShift != 0);
    record.SetVendor(Field(dialog.vendor).c_str());
    record.SetRef(Field(dialog.description).c_str());
    record.SetSvpDataStream(nullptr);
    record.SetIniSvpDataStream(nullptr);
    record.SetSVPFile("");
    record.SetTurboSVPFile("");
    XcfDevOption* options = record.GetDeviceOption();
    options->SetIOState(0, Field(dialog.ioState).c_str());
    options->SetPreloadLength(dialog.preloadLength);
    options->SetIOVector(Field(dialog.ioVector).c_str());
    options->SetIOVectorMask(Field(dialog.ioVectorMask).c_str());
    options->SetIOLVDS(Field(dialog.lvds).c_str());
    options->SetBSDLFile(Field(dialog.bsdlFile).c_str());
    options->SetIOVectorFile(0, Field(dialog.ioVectorFile).c_str());
    options->SetAutoIncrement(dialog.autoIncrement);
    // A whole number of MHz: the fraction of a text such as "2.5" is dropped.
    options->SetTCKFrequency(static_cast<float>(std::atoi(dialog.tckFrequency.c_str())));
    options->SetSVFProcessor(Field(dialog.svfProcessor).c_str());
    options->SetSVFVendor(Field(dialog.svfVendor).c_str());
    options->SetAccessMode(Field(dialog.accessMode).c_str());
    options->SetUSERCODE(dialog.usercode.empty() ? "" : Field("0x" + dialog.usercode).c_str());
    options->SetReinitialize(dialog.reinitialize);
    options->SetDebugMode(dialog.debugMode);
    options->SetOverrideUES(dialog.overrideUes);
    options->SetMDROption(dialog.mdr.get());
    options->SetUSFOption(dialog.usf.get());
    options->SetSecurityOption(dialog.security.get());
    dialog.mdr.reset();
    dialog.usf.reset();
    dialog.security.reset();

    if (dialog.loaderRecord && IsFlashBehindFpgaMode(dialog.accessMode)) {
        const uint16_t pos = record.GetPos();
        // The chain keeps a copy of the loader record; positions go on that copy.
        XcfChainDev* held = chain.SetDevice(pos - 1, dialog.loaderRecord);
        if (!held)
            return;
        held->SetPos(pos);
        if (XcfFPGALoader* loader = held->GetFPGALoader()) {
            if (XcfFlashDevice* flash = loader->GetFlashDeviceInfo())
                flash->SetPos(pos);
            if (XcfChainDev* cpld = loader->GetCPLDDeviceInfo())
                cpld->SetPos(pos);
        }
    }
}

} // namespace chainview
