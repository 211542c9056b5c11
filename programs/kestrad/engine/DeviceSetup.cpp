// Device selection: the panel set up for the device in its name field, the
// new project of one device, and the data file's Browse.

#include <strings.h>

#include <filesystem>

#include "base/Blanks.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfFPGALoader.h"
#include "rules/OperationRules.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/engine/PanelText.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"

using kestrad::Framed;
using kestrad::Text;

namespace {

bool IsVectorDevice(const std::string& name)
{
    return name == "JTAG-SVF" || name == "JTAG-STAPL";
}

// The access mode a new device project starts with, by its access list.
const char* FirstAccessMode(const std::string& access)
{
    if (access == "JTAG/CPU")
        return "EE";
    for (const char* list : {"JTAG/SERIAL", "JTAG/BURST/SERIAL", "JTAG/XSRAM/BURST/SERIAL", "JTAG/XSRAM/SERIAL",
                             "JTAG/XSRAM", "JTAG/BYTEWIDE"})
        if (access == list)
            return "JTAG";
    return nullptr;
}

} // namespace

bool CDeviceSetupPanel::VoltageIsUsersChoice() const
{
    return IsVectorDevice(m_strDeviceName);
}

std::unique_ptr<XcfProject> CDeviceSetupPanel::NewDeviceProject(const DeviceInfo& info) const
{
    auto project = std::make_unique<XcfProject>();
    project->SetVersion("7.4");
    project->SetComment("");
    XcfProjectOption* o = project->GetOptions();
    o->SetProgramMode("SEQUENTIAL");
    o->SetProcessType("ENTIRED CHAIN");
    o->SetOperationOverride("No Override");
    o->SetStartTAP("TLR");
    o->SetEndTAP("TLR");
    o->SetTCKDelay(1);
    const bool zev = Text(info.GetComm()) == "ZEV";
    XcfChain* chain = project->NewChain();
    chain->SetComm(zev ? "ZEV" : "JTAG");
    XcfChainDev* device = chain->NewDevice();
    device->SetPos(1);
    device->SetComm(zev ? "ZEV" : "JTAG");
    device->SetName(info.GetCodeName());
    device->SetDeviceID(zev ? info.GetqorDeviceID() : info.GetjtagDeviceID());
    device->SetFamily(info.GetFamily());
    device->SetVendor(info.GetVendor());
    device->SetPackage(m_strPackage.c_str());
    device->SetPON(m_strPartNumber.c_str());
    device->SetKestradSetting(m_strKestradSetting.c_str());
    const std::string name = Text(info.GetCodeName());
    const std::string family = Text(info.GetFamily());
    device->SetOperation(name == "JTAG-SVF"                           ? "Process SVF"
                         : name == "JTAG-STAPL" || family == "Custom" ? "Bypass"
                                                                      : "Erase,Program,Verify");
    XcfDevBypass* bypass = device->GetByPass();
    bypass->SetInstrLen(info.GetIRLength());
    const DeviceList* db = m_context.g_pDeviceList.get();
    std::string instruction = db ? Text(db->GetBypassInstwfamilyName(family.c_str())) : "";
    if (instruction.empty())
        instruction.assign(info.GetIRLength(), '1');
    bypass->SetInstr(instruction.data());
    bypass->SetBypassLen(1);
    std::string zero = "0";
    bypass->SetBypassVal(zero.data());
    XcfDevOption* option = device->GetDeviceOption();
    option->SetIOState(0, "HighZ");
    option->SetAutoIncrement(0);
    option->SetTCKFrequency(1.0f);
    option->SetSVFProcessor("Tarkon");
    option->SetSVFVendor("JTAG STANDARD");
    const bool reinitialize = db && db->GetReInitializewfamilyName(family.c_str()) &&
                              !IsFPGADevice(m_context, family.c_str()) && !IsNarvFamily(family.c_str());
    option->SetReinitialize(reinitialize ? 1 : 0);
    option->SetOverrideUES(1);
    if (const char* mode = FirstAccessMode(Text(info.GetAccess())))
        option->SetAccessMode(mode);
    if (info.GetPin() == 5)
        o->AddPin("QOREN", LOW);
    for (const char* pin : {"TMS", "TCK", "TDI", "TDO", "TRST"})
        o->AddPin(pin, LOW);
    if (m_hardware && m_hardware->CableType() == "BRENVOK")
        o->AddPin("CableEN", HIGH);
    return project;
}

void CDeviceSetupPanel::ShowIeee1532Layout(bool ieee1532)
{
    using namespace kestrad;
    m_view.Show({kDataFileLabel, kDataBrowse, kDataFile, kIrLengthLabel, kImportButton, kIrLength, kOperationList,
                 kOperationLabel, kPackageLabel, kPackage, kAccessGroup, kAccessList},
                !ieee1532);
    m_view.Show({kBsdlLabel, kBsdlBrowse, kBsdlFile, kInputIscRadio, kOutputIscRadio, kIscOutputFile, kIscOutputBrowse,
                 kIscInputFile, kIscInputBrowse, kActionListLabel, kActionTree, kAdapterList, kAdapterLabel},
                ieee1532);
    // The two ISC rows share one place: only the ticked radio's row shows.
    if (ieee1532)
        OnInputIscFile();
}

std::unique_ptr<XcfProject> CDeviceSetupPanel::NewIeee1532Project(const DeviceInfo& info) const
{
    auto project = std::make_unique<XcfProject>();
    project->SetVersion("7.4");
    project->SetComment("");
    XcfProjectOption* o = project->GetOptions();
    o->SetProgramMode("SEQUENTIAL");
    o->SetProcessType("ENTIRED CHAIN");
    o->SetOperationOverride("No Override");
    o->SetStartTAP("TLR");
    o->SetEndTAP("TLR");
    o->SetTCKDelay(1);
    XcfChain* chain = project->NewChain();
    chain->SetComm("JTAG");
    XcfChainDev* device = chain->NewDevice();
    device->SetPos(1);
    device->SetComm("JTAG");
    device->SetName(info.GetCodeName());
    device->SetDeviceID(0);
    device->SetDeviceIDInst(0);
    device->SetDeviceIDMask(0xFFFFFFFFu);
    device->SetDeviceUsercodeInst(0);
    device->SetDeviceUsercodeMask(0xFFFFFFFFu);
    device->SetFamily(m_strFamily.c_str());
    device->SetVendor("");
    device->SetPackage(m_strPackage.c_str());
    device->SetPON(m_strPartNumber.c_str());
    device->SetKestradSetting(m_strKestradSetting.c_str());
    device->SetBSDLFilename("");
    device->SetISCDataFilename("");
    device->SetISCOutputDataFilename("");
    device->SetISCDataFileCRC(0);
    device->SetOperation("Bypass");
    XcfDevBypass* bypass = device->GetByPass();
    bypass->SetInstrLen(0);
    const bool zelmoPlus = IsZelmoPlusFamily(m_strFamily.c_str()) != 0;
    std::string value = zelmoPlus ? "00" : "0";
    bypass->SetBypassLen(zelmoPlus ? 2 : 1);
    bypass->SetBypassVal(value.data());
    XcfDevOption* option = device->GetDeviceOption();
    option->SetIOState(0, "HighZ");
    option->SetAutoIncrement(0);
    option->SetReinitialize(0);
    option->SetOverrideUES(0);
    return project;
}

void CDeviceSetupPanel::OnDeviceChanged()
{
    using namespace kestrad;
    m_strKestradSetting = "00000000";
    if (m_hardware)
        m_hardware->ReleaseProgrammer(m_strKestradSetting);
    m_view.Show({kKeyButton}, false);
    // Code names are looked up as typed: the database holds them in either case.
    const std::string previous = m_strDeviceName;
    m_strDeviceName = std::string(bkit::TrimSpace(m_view[kDeviceName].text));
    // Another device's keys are no keys of this one: kept, they would be
    // saved into its project.
    if (m_strDeviceName != previous)
        m_pSecurityOption.reset();
    const DeviceList* db = m_context.g_pDeviceList.get();
    DeviceInfo* info = db ? db->GetDeviceWithCodeName(m_strDeviceName.c_str()) : nullptr;
    if (info) {
        info->RestoreDeviceBackupValue();
        m_strFamily = Text(info->GetFamily());
        if (m_strDeviceName == "JTAG-ISC" || m_strFamily == "IEEE 1532") {
            ShowIeee1532Layout(true);
            ReplaceProject(NewIeee1532Project(*info), "");
            if (m_hardware)
                m_hardware->DetectProgrammer(m_strKestradSetting, true);
            SetModified(true);
            return;
        }
        ShowIeee1532Layout(false);
        m_nIRLength = info->GetIRLength();
        const PackageList* packages = info->GetDevicePackage();
        const Package* package = nullptr;
        if (packages && packages->GetPackageCount() > 0) {
            package = m_strPackage.empty() ? packages->GetPackage(0) : packages->GetPackage(m_strPackage.c_str());
            if (package && m_strPackage.empty())
                m_strPackage = Text(package->GetType());
        }
        if (package) {
            m_strPartNumber = Text(package->GetPON());
            const std::string setting = Text(package->GetKestradSetting());
            m_strKestradSetting = setting.empty() ? "00000000" : setting;
        }
        // The FPGA in front of a flash is powered at 3.3 V whatever its package says.
        if (strcasecmp(m_strDeviceName.c_str(), "FPGA Loader") == 0)
            m_strKestradSetting = "00101100";
        m_view.Show({kPackageLabel, kPackage}, true);
        m_view.Show({kAdapterLabel, kAdapterList}, false);
        m_view[kPackage].text = m_strPackage;
        m_view[kIrLength].text = std::to_string(m_nIRLength);
        BuildAccessOptions();
        ReplaceProject(NewDeviceProject(*info), "");
    }
    const bool custom = m_strDeviceName == "JTAG-NOP" || m_strFamily == "Custom";
    if (IsVectorDevice(m_strDeviceName)) {
        m_nVectorFileKind = m_strDeviceName == "JTAG-SVF" ? 1 : 2;
        m_view.Enable({kOperationList}, true);
        if (m_hardware) {
            if (m_view.adapters.Selected() == "Default")
                m_strKestradSetting = "00001100";
            if (Project())
                Project()->GetChain(0)->GetDevice(0)->SetKestradSetting(m_strKestradSetting.c_str());
            DisplayMessage(m_context, Framed("Please select correct Voltage for current device."));
        }
    } else if (custom) {
        m_view.Enable({kDataFile, kDataBrowse, kOperationList}, false);
        m_view[kDataFile].text.clear();
        m_view.Enable({kIrLength, kImportButton}, true);
    } else {
        m_view.Enable({kOperationList, kDataFile, kDataBrowse}, true);
        m_view.Enable({kIrLength, kImportButton}, false);
        m_nVectorFileKind = 0;
    }
    if (m_hardware)
        m_hardware->DetectProgrammer(m_strKestradSetting, false);
    if (m_options) {
        // Only an FPGA device has read-back and mask files to set.
        m_options->Show(IsFPGADevice(m_context, m_strFamily.c_str()) != 0);
        m_options->ClearFileNames();
    }
    SetModified(true);
}

std::optional<kestrad::DeviceChoice> CDeviceSetupPanel::ChooseDatabaseDevice()
{
    // The dialog offers a copy of the database without its hidden families.
    const DeviceList* db = m_context.g_pDeviceList.get();
    if (!db)
        return m_ui->SelectDevice(m_strDeviceName);
    DeviceList selectable(db);
    for (int i = selectable.GetFamilyCount() - 1; i >= 0; --i)
        if (IsHidenFamily(selectable.GetFamily(i)))
            selectable.DeleteFamily(i);
    return m_ui->SelectDeviceFrom(selectable, m_strDeviceName);
}

void CDeviceSetupPanel::SelectDevice()
{
    using namespace kestrad;
    const std::optional<DeviceChoice> choice = ChooseDatabaseDevice();
    if (!choice)
        return;
    m_pOwnFlashProgrammer.reset();
    m_pFlashProgrammer = nullptr;
    m_pSecurityOption.reset();
    m_strPackage.clear();
    m_strDeviceName.clear();
    m_strDataFile.clear();
    m_strOperation.clear();
    m_strFamily.clear();
    m_strPartNumber.clear();
    m_strDataFileTime.clear();
    m_strDataFileChecksum.clear();
    m_nVectorFileKind = 0;
    m_strKestradSetting = "00000000";
    m_strFamily = choice->family;
    m_strPackage = choice->package;
    if (choice->device == "JTAG-ISC" || choice->family == "IEEE 1532") {
        m_view[kDeviceName].text = choice->device;
        OnDeviceChanged();
        return;
    }
    if (::IsFlashProgrammerName(choice->device.c_str()) && SetupFlashProgrammer())
        return;
    ShowIeee1532Layout(false);
    m_view.Show({kDataFileLabel}, true);
    m_view.Enable({kIrLength, kImportButton}, false);
    m_view.Enable({kDataFile, kDataBrowse, kOperationList}, true);
    const DeviceList* db = m_context.g_pDeviceList.get();
    const FamilyList* family = db ? db->GetFamily(choice->family.c_str()) : nullptr;
    const DeviceInfo* info = family ? family->GetDeviceWithCodeName(choice->device.c_str()) : nullptr;
    const PackageList* packages = info ? info->GetDevicePackage() : nullptr;
    const char* refusal = !family                                                       ? "Device Family is not valid."
                          : !info                                                       ? "Device is not valid."
                          : !packages || !packages->GetPackage(choice->package.c_str()) ? "Device Package is not Valid."
                                                                                        : nullptr;
    m_view[kDeviceName].text = choice->device;
    if (refusal) {
        // The panel keeps the chosen names; the project stays as it was.
        m_strDeviceName = choice->device;
        Report(Framed(refusal));
        return;
    }
    m_nIRLength = info->GetIRLength();
    if (!choice->setting.empty())
        m_strKestradSetting = choice->setting;
    OnDeviceChanged();
    // The family's first operation picks the mode; the panel is then set up
    // again in it.
    if (ChooseFirstAccessMode())
        OnDeviceChanged();
    if (!choice->setting.empty() && Project()) {
        m_strKestradSetting = choice->setting;
        Project()->GetChain(0)->GetDevice(0)->SetKestradSetting(m_strKestradSetting.c_str());
    }
    if (m_strDeviceName == "JTAG-SVF") {
        m_view.Show({kPackageLabel, kPackage}, false);
        m_view.Show({kAdapterLabel, kAdapterList}, true);
        if (m_view.operations.entries.size() > 1)
            m_view.operations.selected = 1;
    } else if (m_strDeviceName == "JTAG-STAPL") {
        m_view.Show({kPackageLabel, kPackage}, false);
        m_view.Show({kAdapterLabel, kAdapterList}, true);
        m_view.operations.entries = {"Bypass"};
        m_view.operations.selected = 0;
    }
}

bool CDeviceSetupPanel::SetupFlashProgrammer()
{
    using namespace kestrad;
    const std::optional<FlashSetup> flash = m_ui->SpiFlashSetup(m_strFamily, m_strDataFile);
    if (!flash)
        return false;
    m_view[kDeviceName].text = "FPGA Loader";
    OnDeviceChanged();
    XcfChainDev* programmer = ProjectDevice();
    if (!programmer) {
        m_pOwnFlashProgrammer = std::make_unique<XcfChainDev>();
        programmer = m_pOwnFlashProgrammer.get();
    }
    XcfFPGALoader* loader = programmer->GetFPGALoader() ? programmer->GetFPGALoader() : programmer->NewFPGALoader();
    if (!loader) {
        m_pOwnFlashProgrammer.reset();
        return false;
    }
    XcfFlashDevice device;
    device.SetName(flash->device.c_str());
    device.SetPackage(flash->package.c_str());
    m_strPackage = flash->package;
    device.SetFamilyName(flash->family.c_str());
    device.SetVendor(flash->vendor.c_str());
    device.SetAddressBase(flash->startAddress);
    device.SetEndAddress(flash->endAddress);
    device.SetDeviceSize(flash->deviceSize);
    device.SetPON(flash->partNumber.c_str());
    device.SetNumberFlash(1);
    device.SetReinitialize(flash->reinitialize);
    if (const DeviceList* db = m_context.g_pDeviceList.get())
        if (const DeviceInfo* info = db->GetDeviceWithCodeName(flash->device.c_str()))
            device.SetDeviceID(info->GetjtagDeviceID());
    const std::string file(bkit::TrimSpace(flash->dataFile));
    if (IsReadandSaveInst(flash->operation.c_str())) {
        // A read writes the file: it is the read-back file, never the data.
        device.SetReadBackFile(flash->dataFile.c_str());
        if (!file.empty())
            m_strDataFile = file;
    } else {
        device.SetReadBackFile("");
        device.SetFile(flash->dataFile.c_str());
        if (!file.empty()) {
            m_strDataFile = file;
            m_view[kDataFile].text = file;
        }
    }
    if (!flash->operation.empty()) {
        m_strOperation = flash->operation;
        m_view.operations.Select(m_strOperation);
        if (m_view.operations.selected < 0 && !m_view.operations.entries.empty()) {
            m_view.operations.selected = 0;
            m_strOperation = m_view.operations.entries.front();
        }
        m_view[kOperationList].text = m_strOperation;
    }
    loader->SetFlashDeviceInfo(&device);
    m_pFlashProgrammer = programmer;
    return true;
}
