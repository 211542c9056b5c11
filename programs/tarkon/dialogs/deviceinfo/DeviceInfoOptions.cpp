// The Device Information dialog's option launchers (keys, user flash, the
// Kelmix options, the flash behind the FPGA) and the access mode change.
#include <cstdlib>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"
#include "programs/tarkon/dialogs/keys/KeyLaunchers.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace dialogs {


// --- The option button ----------------------------------------------------

void DeviceInfoModel::OnOptionsButton()
{
    m_strOperation = Trimmed(Text(kDiOperation));
    const char* op = m_strOperation.c_str();
    const char* family = m_strFamily.c_str();
    if (IsMDRInst(op) != 0)
        EditMDROptions();
    else if (IsProgramInst(op) == 12)
        EditUserFlashOptions();
    else if (IsOperationNeedEncryptKey(op))
        EditEncryptionKey();
    else if ((IsDunorFamily(family) || IsJuvo2Family(family)) && IsOperationNeedFlashProtect(op))
        EditProtectionKey();
    else
        EditFlashDevice(FlashSetupKindFor());
}

void DeviceInfoModel::EditEncryptionKey()
{
    m_strDeviceName = Trimmed(Text(kDiDeviceName));
    DeviceInfo* device = Device(m_strDeviceName);
    if (!device) {
        BoxAndLog("Please Select Device.\r\n");
        return;
    }
    m_strOperation = Trimmed(Text(kDiOperation));
    const KeyLaunch launch{m_context, m_requests.Keys(), device, deviceinfo::Str(device->GetName()),
                           deviceinfo::Str(device->GetFamily()), m_strOperation};
    LaunchEncryptionKey(launch, m_pSecurityOption);
}

void DeviceInfoModel::EditProtectionKey()
{
    m_strDeviceName = Trimmed(Text(kDiDeviceName));
    DeviceInfo* device = Device(m_strDeviceName);
    if (!device) {
        BoxAndLog("Please Select Device.\r\n");
        return;
    }
    m_strOperation = Trimmed(Text(kDiOperation));
    const KeyLaunch launch{m_context, m_requests.Keys(), device, deviceinfo::Str(device->GetName()),
                           deviceinfo::Str(device->GetFamily()), m_strOperation};
    LaunchProtectionKey(launch, m_pSecurityOption);
}

void DeviceInfoModel::EditUserFlashOptions()
{
    m_strDeviceName = Trimmed(Text(kDiDeviceName));
    DeviceInfo* device = Device(m_strDeviceName);
    if (!device) {
        BoxAndLog("Please Select Device.\r\n");
        return;
    }
    if (device->GetlistControlEBR().empty()) {
        Show({kDiOptions}, false);
        Enable({kDiIOState}, true);
        SelectItem(kDiOperation, 0);
        m_strOperation = Trimmed(Text(kDiOperation));
        BoxAndLog("The device does not support EBR field.\r\n");
        return;
    }
    UserFlashFields f;
    f.deviceName = m_strDeviceName;
    f.family = deviceinfo::Str(device->GetFamily());
    if (m_pUSFOption) {
        if (m_pUSFOption->GetUSFFile() && *m_pUSFOption->GetUSFFile())
            f.promFile = m_pUSFOption->GetUSFFile();
        if (m_pUSFOption->GetStartEBR() >= 0)
            f.startEbr = m_pUSFOption->GetStartEBR();
        if (m_pUSFOption->GetEndEBR() >= 0)
            f.endEbr = m_pUSFOption->GetEndEBR();
    }
    if (!m_requests.UserFlashOptions(f))
        return;
    m_pUSFOption = std::make_unique<USFOption>();
    m_pUSFOption->SetUSFFile(f.promFile.c_str());
    m_pUSFOption->SetStartEBR(f.startEbr);
    m_pUSFOption->SetEndEBR(f.endEbr);
}

void DeviceInfoModel::EditMDROptions()
{
    m_strDeviceName = Trimmed(Text(kDiDeviceName));
    m_strDataFile = Trimmed(Text(kDiDataFile));
    m_strPackage = Trimmed(Text(kDiPackage));
    DeviceInfo* device = Device(m_strDeviceName);
    if (!device) {
        BoxAndLog("Please Select Device.\r\n");
        return;
    }
    if (!IsDunor1Family(device->GetFamily())) {
        // Without an MDR option the delay dialog opens on its own 1 ms.
        unsigned long delay = m_pMDROption ? static_cast<unsigned long>(m_pMDROption->GetMDRDelay()) : 1;
        if (!m_requests.DelayOption(delay))
            return;
        m_pMDROption = std::make_unique<MDROption>();
        m_pMDROption->SetMDRDelay(static_cast<int>(delay));
        return;
    }
    m_nBoundaryScanLength = static_cast<int>(device->GetBSCANLength());
    if (m_strPackage.empty() || m_strPackage == "All") {
        Box("Please Select Device Package.\r\n");
        const std::unique_ptr<DeviceList> copy = DatabaseWithoutHiddenFamilies();
        const std::optional<DevicePick> pick =
            m_requests.SelectDevice(*copy, {m_strFamily, m_strDeviceName, m_strPackage, m_strPON});
        if (!pick)
            return;
        m_strPackage = pick->package;
        if (m_strPackage.empty() || m_strPackage == "All")
            return;
        SetText(kDiPackage, m_strPackage);
    }
    if (!m_requests.KelmixOptionsOpen()) {
        KelmixSheet sheet;
        const std::size_t dash = m_strPackage.find('-');
        sheet.pinCount = dash == std::string::npos ? 0 : std::atoi(m_strPackage.substr(0, dash).c_str());
        const char* bsdl = m_pMDROption ? m_pMDROption->GetBSDLFile() : nullptr;
        if (m_pMDROption && bsdl && *bsdl && !IsFileReadable(bsdl)) {
            Box("Error Opening file\r\n" + std::string(bsdl) + ".");
            sheet.option = std::make_unique<MDROption>();
        } else if (m_pMDROption) {
            sheet.option = std::make_unique<MDROption>(m_pMDROption.get());
        } else {
            sheet.option = std::make_unique<MDROption>();
        }
        sheet.deviceName = m_strDeviceName;
        sheet.boundaryLength = m_nBoundaryScanLength;
        m_requests.ShowKelmixOptions(sheet);
        return;
    }
    KelmixSheet again;
    m_requests.ShowKelmixOptions(again);
}

int DeviceInfoModel::OnGpioOptionsClosed(int code, const MDROption* sheetOption)
{
    if (!m_requests.KelmixOptionsOpen())
        return -1;
    if (code != 5 && code != 2)
        return 0;
    m_pMDROption = sheetOption ? std::make_unique<MDROption>(sheetOption) : nullptr;
    m_requests.CloseKelmixOptions();
    return 0;
}

void DeviceInfoModel::OnBrowseMaskFile()
{
    const std::optional<std::string> chosen =
        m_requests.ChooseFile({"Open Mask File", "MASK File (*.msk;*.mska)|*.msk;*.mska||", "MASK File"});
    if (!chosen)
        return;
    m_strMaskFile = Trimmed(*chosen);
    SetText(kDiMaskFile, m_strMaskFile);
}

void DeviceInfoModel::OnBrowseReadBackFile()
{
    const std::optional<std::string> chosen = m_requests.ChooseFile(
        {"Open Read Back File", "Read Back File (*.rbk;*.rbka)|*.rbk;*.rbka||", "Read Back File"});
    if (!chosen)
        return;
    m_strReadBackFile = Trimmed(*chosen);
    SetText(kDiReadBackFile, m_strReadBackFile);
}

// --- The access mode change -----------------------------------------------

void DeviceInfoModel::BitstreamClearing(std::initializer_list<const char*> extensions)
{
    if (!IsJuvo2Family(m_strFamily.c_str()) || m_strDataFile.empty())
        return;
    const std::string ext = chainview::LowerExtension(m_strDataFile);
    for (const char* e : extensions)
        if (ext == e) {
            m_strDataFile.clear();
            SetText(kDiDataFile, "");
            return;
        }
}

void DeviceInfoModel::SecurityKeyButton()
{
    m_strOperation = Trimmed(Text(kDiOperation));
    if (IsOperationNeedEncryptKey(m_strOperation.c_str())) {
        m_controls[kDiOptions].text = "Security Key...";
        m_controls[kDiOptions].shown = true;
    }
}

void DeviceInfoModel::ProtectionKeyButton()
{
    m_strOperation = Trimmed(Text(kDiOperation));
    const char* family = m_strFamily.c_str();
    if ((IsDunorFamily(family) || IsJuvo2Family(family)) && IsOperationNeedFlashProtect(m_strOperation.c_str())) {
        m_controls[kDiOptions].text = "Protection Key...";
        m_controls[kDiOptions].shown = true;
    }
}

void DeviceInfoModel::WiringHint(bool serial)
{
    if (m_strCableType == "NARV Serial")
        return;
    BalloonHint hint;
    hint.anchor = kDiAccessMode;
    hint.questionIcon = true;
    hint.options = 8 | 32;
    hint.timeoutMs = 500000;
    if (serial) {
        hint.title = "Using BVK Parallel Download Cable on SERIAL connector";
        hint.text = "Connect:\r\n\tVCC signal to VDD,\r\n\tTCK signal to CCLK,\r\n\tTDI signal to DATA0,\r\n\tTDO "
                    "signal to DONE,\r\n\t QOREN signal to PROG,\r\n\tGND signal to GND.\r\n";
    } else {
        hint.title = "Using BVK Parallel Download Cable on JTAG connector";
        hint.text = "Connect:\r\n\tVCC signal to VDD,\r\n\tTDI signal to TDI,\r\n\tTMS signal to TMS,\r\n\tTCK "
                    "signal to TCK,\r\n\tTDO signal to TDO,\r\n\tGND signal to GND.\r\n";
    }
    m_requests.ShowBalloon(hint);
}

void DeviceInfoModel::FlashMode(const std::string& mode, void (DeviceInfoModel::*filler)())
{
    m_controls[kDiOptions].text = "SPI Flash Options...";
    m_controls[kDiOptions].shown = true;
    m_strAccessMode = mode;
    (this->*filler)();
    if (IsScanInst(m_strOperation.c_str()))
        m_controls[kDiOptions].shown = false;
    else
        OnOptionsButton();
}

void DeviceInfoModel::FpgaLoaderHandOff(const std::string& name, const std::string& access)
{
    m_pFlashDevice = std::make_unique<XcfChainDev>();
    m_pFlashDevice->SetRef(m_strPartDescription.c_str());
    m_pFlashDevice->SetName(m_strDeviceName.c_str());
    m_pFlashDevice->SetFamily(m_strFamily.c_str());
    m_pFlashDevice->SetFile("");
    DeviceInfo* device = Device(m_strDeviceName);
    if (device && (m_strPackage.empty() || m_strPackage == "All")) {
        const PackageList* packages = device->GetDevicePackage();
        for (int p = 0; p < packages->GetPackageCount(); ++p) {
            const Package* pkg = packages->GetPackage(p);
            if (!pkg || !pkg->GetINI() || !*pkg->GetINI())
                continue;
            Box("Please Select Device Package.\r\n");
            const std::unique_ptr<DeviceList> copy = DatabaseWithoutHiddenFamilies();
            const std::optional<DevicePick> pick =
                m_requests.SelectDevice(*copy, {m_strFamily, m_strDeviceName, m_strPackage, m_strPON});
            if (pick) {
                m_strPackage = pick->package;
                break;
            }
        }
    }
    m_pFlashDevice->SetPackage(m_strPackage.c_str());
    m_pFlashDevice->SetOperation("");
    m_strAccessMode = access;
    m_strDeviceName = name;
    endResult = 2;
}

void DeviceInfoModel::OnAccessModeChange()
{
    if (!Box(kDiAccessMode).HasSelection())
        return;
    Enable({kDiBrowseDataFile, kDiDataFile}, true);
    Show({kDiOptions}, false);
    const std::string entry = Box(kDiAccessMode).SelectedText();
    const auto first = [this] { SelectItem(kDiOperation, 0); };
    if (entry == "X-EE" || entry == "SRAM" || entry == "X-SRAM" || entry == "CPU" || entry == "EE") {
        FillOperationsOf(entry);
        first();
    } else if (entry == "JTAG Mode") {
        FillJTAGOperations();
        WiringHint(false);
        first();
    } else if (entry == "Serial Mode") {
        FillSerialOperations();
        WiringHint(true);
        first();
    } else if (entry == "Standard JTAG" || entry == "JTAG 1532 Mode") {
        FillJTAGOperations();
        first();
    } else if (entry == "Adaptive JTAG") {
        FillAdaptiveOperations();
        first();
    } else if (entry == "Byte-wide") {
        FillByteWideOperations();
        first();
    } else if (entry == "JTAG Background Mode") {
        FillXSRAMOperations();
        first();
    } else if (entry == "JTAG Burst Mode" || entry == "JTAG Fast Mode") {
        FillBurstOperations();
        first();
    } else if (entry == "Flash Programming Mode") {
        BitstreamClearing({".rbt", ".bit"});
        FillFlashOperations();
        first();
    } else if (entry == "Flash Background Mode") {
        BitstreamClearing({".rbt", ".bit"});
        FillXFlashOperations();
        first();
    } else if (entry == "Static RAM Cell Mode") {
        BitstreamClearing({".jed"});
        FillSRAMOperations();
        first();
    } else if (entry == "Static RAM Cell Background Mode") {
        BitstreamClearing({".jed"});
        FillXSRAMOperations();
        first();
    } else if (entry == "SPI Flash Programming" || entry == "SPI Flash Background Programming") {
        FlashMode("SPI Flash Programming", &DeviceInfoModel::FillSPIFlashOperations);
    } else if (entry == "SSPI Flash Programming") {
        FlashMode("SSPI Flash Programming", &DeviceInfoModel::FillSSPIFlashOperations);
    } else if (entry == "Slave SPI Interface Programming" || entry == "I2C Interface Programming") {
        m_strAccessMode = entry;
        if (entry == "I2C Interface Programming")
            FillI2COperations();
        else
            FillSlaveSPIOperations();
        // The port's list keeps a stored key operation selected: its key
        // launcher stays as the opening of the dialog showed it.
        m_strOperation = Trimmed(Text(kDiOperation));
        SetOptionsCaptionForOperation();
    } else if (entry == "SPI2 Flash Programming") {
        FlashMode("SPI2 Flash Programming", &DeviceInfoModel::FillSPI2FlashOperations);
    } else if (entry == "SSPI2 Flash Programming") {
        FlashMode("SSPI2 Flash Programming", &DeviceInfoModel::FillSSPI2FlashOperations);
    } else if (entry == "Dual Boot SPI Flash Programming") {
        FlashMode("Dual Boot SPI Flash Programming", &DeviceInfoModel::FillDualBootOperations);
    } else if (entry == "Advanced Flash Programming" || entry == "Parallel Flash Programming") {
        FpgaLoaderHandOff("FPGA Loader", "JTAG");
        return;
    } else if (entry == "FPGA Loader Programming") {
        FpgaLoaderHandOff("Flash Programmer", "FPGA Loader Programming");
        return;
    } else if (entry == "ATDI Pin Selected Programming") {
        FillATDIOperations();
        first();
    } else if (entry == "Advanced Security") {
        FillSecurityOperations();
        first();
        SecurityKeyButton();
    } else if (entry == "Advanced Security Keys Programming") {
        m_strOperation.clear();
        FillSecurityKeysOperations();
        first();
        SecurityKeyButton();
    } else if (entry == "Advanced Security Encryption File Programming" ||
               entry == "Advanced Security File Programming") {
        m_strOperation.clear();
        FillSecurityOperations();
        first();
        ProtectionKeyButton();
    } else if (entry == "Advanced Security Production Programming") {
        m_strOperation.clear();
        FillSecurityProductionOperations();
        first();
        SecurityKeyButton();
    }
    m_strOperation = Trimmed(Text(kDiOperation));
    DisableDataFileForOperation();
}

} // namespace dialogs
