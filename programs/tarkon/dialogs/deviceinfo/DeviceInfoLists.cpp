// The Device Information dialog's operation lists by access mode, and the
// operation and I/O state handlers.
#include <initializer_list>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/dialogs/deviceinfo/AccessModes.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace dialogs {

using chainview::Has;

// What a list does when the stored operation is not among its entries.
enum class Fallback { Keep, Adopt, Default, Spi };

// One way of a filler: the access kinds it takes (none listed: every kind,
// and devices without one), the access list's entry it selects (null: the
// filler's own mode value) with the entry tried when that is absent, the
// candidates it offers, whether the NARV serial cable replaces its list,
// and its fallback.
struct Branch {
    std::initializer_list<const char*> kinds;
    const char* entry;
    const char* fallbackEntry;
    OperationFilter filter;
    bool cable;
    Fallback fallback;
    const char* defaultOperation;
};

// A filler: its mode value, whether it leaves "&Expand" enabled, forces the
// narrow form for ZelmoPlus families, shows the operation in the list's
// field, and is a flash or slave-port list (which folds the additional data
// files and disables the custom I/O vector).
struct DeviceInfoModel::FillRow {
    const char* mode;
    bool expand;
    bool narrow;
    bool show;
    bool port;
    std::initializer_list<Branch> branches;
};

namespace {

const std::initializer_list<const char*> kJtagKinds = {"JTAG/XSRAM/SERIAL", "JTAG/XSRAM", "JTAG/SERIAL"};
const std::initializer_list<const char*> kJtagAndFlashKinds = {"JTAG/XSRAM/SERIAL", "JTAG/XSRAM", "JTAG/SERIAL",
                                                               "FLASH/XFLASH/SRAM/XSRAM"};
const std::initializer_list<const char*> kSecurityKinds = {"JTAG/XSRAM/SERIAL", "FLASH/XFLASH/SRAM/XSRAM"};
constexpr OperationFilter kEvery{{}, {}};
constexpr OperationFilter kSpiMaster{{"SPI"}, {"Slave"}};

using F = Fallback;

const DeviceInfoModel::FillRow kFillers[] = {
    {"EE", true, true, false, false, {{{"JTAG/CPU"}, nullptr, nullptr, {{}, {"XEE", "SRAM", "PCM"}}, false, F::Keep, nullptr}}},
    {"X-EE", false, false, false, false, {{{"JTAG/CPU"}, nullptr, nullptr, {{"XEE"}, {}}, false, F::Keep, nullptr}}},
    {"SRAM",
     true,
     true,
     false,
     false,
     {{{"JTAG/CPU"}, nullptr, nullptr, {{"SRAM"}, {"XSRAM"}}, false, F::Keep, nullptr},
      {{"FLASH/XFLASH/SRAM/XSRAM", "JTAG/ATDI/FLASH/XFLASH/SRAM"},
       "Static RAM Cell Mode",
       nullptr,
       {{"SRAM"}, {"XSRAM"}},
       false,
       F::Keep,
       nullptr}}},
    {"X-SRAM",
     false,
     false,
     false,
     false,
     {{{"JTAG/CPU"}, nullptr, nullptr, {{"XSRAM"}, {}}, false, F::Keep, nullptr},
      {{"JTAG/XSRAM/BURST/SERIAL"}, "JTAG Background Mode", nullptr, {{"XSRAM"}, {}}, false, F::Keep, nullptr},
      {{"JTAG/XSRAM/SERIAL", "JTAG/XSRAM"},
       "JTAG Background Mode",
       "Static RAM Cell Background Mode",
       {{"XSRAM"}, {}},
       false,
       F::Keep,
       nullptr},
      {{"FLASH/XFLASH/SRAM/XSRAM", "JTAG/ATDI/FLASH/XFLASH/SRAM"},
       "Static RAM Cell Background Mode",
       nullptr,
       {{"XSRAM"}, {}},
       false,
       F::Keep,
       nullptr}}},
    {"CPU", false, false, false, false, {{{"JTAG/CPU"}, nullptr, nullptr, {{"PCM"}, {}}, false, F::Keep, nullptr}}},
    {"FLASH",
     true,
     true,
     false,
     false,
     {{{"FLASH/XFLASH/SRAM/XSRAM", "JTAG/ATDI/FLASH/XFLASH/SRAM"},
       "Flash Programming Mode",
       nullptr,
       {{"FLASH"}, {"XFLASH"}},
       false,
       F::Keep,
       nullptr}}},
    {"XFLASH",
     false,
     false,
     false,
     false,
     {{{"FLASH/XFLASH/SRAM/XSRAM", "JTAG/ATDI/FLASH/XFLASH/SRAM"},
       "Flash Background Mode",
       nullptr,
       {{"XFLASH"}, {}},
       false,
       F::Keep,
       nullptr}}},
    {"ATDI",
     true,
     true,
     true,
     false,
     {{{"JTAG/ATDI/FLASH/XFLASH/SRAM"},
       "ATDI Pin Selected Programming",
       nullptr,
       {{"ATDI"}, {}},
       false,
       F::Default,
       "ATDI Erase,Program,Verify"},
      {{"JTAG/ATDI"}, "ATDI Pin Selected Programming", nullptr, {{"ATDI"}, {}}, true, F::Default,
       "ATDI Erase,Program,Verify"}}},
    {"SERIAL",
     false,
     false,
     true,
     false,
     {{{"JTAG/SERIAL"}, "Serial Mode", nullptr, {{"Serial"}, {}}, true, F::Default, "Serial Program"},
      {{"JTAG/BURST/SERIAL", "JTAG/XSRAM/BURST/SERIAL", "JTAG/XSRAM/SERIAL", "FLASH/XFLASH/SRAM/XSRAM"},
       "Serial Mode",
       nullptr,
       {{"Serial"}, {}},
       false,
       F::Default,
       "Serial Program"}}},
    {"BURST",
     true,
     false,
     true,
     false,
     {{{"JTAG/BURST/SERIAL", "JTAG/XSRAM/BURST/SERIAL"},
       "JTAG Fast Mode",
       nullptr,
       {{"JTAG Burst", "Fast"}, {}},
       false,
       F::Default,
       "Fast Program"}}},
    {"Byte-wide",
     false,
     false,
     true,
     false,
     {{{"JTAG/BYTEWIDE"}, "Byte-wide", nullptr, {{"Byte-wide"}, {}}, false, F::Default, "Byte-wide Erase,Program,Verify"}}},
    {"Adaptive",
     false,
     false,
     true,
     false,
     {{{"JTAG/BYTEWIDE"},
       "Adaptive JTAG",
       nullptr,
       {{"Intelligent"}, {}},
       false,
       F::Default,
       "Intelligent Erase,Program,Verify"}}},
    {"JTAG",
     true,
     true,
     true,
     false,
     {{{"JTAG/SERIAL"}, "JTAG Mode", nullptr, {{}, {"Serial", "SPI"}}, true, F::Default, "Program,Verify"},
      {{"JTAG/BURST/SERIAL"}, "JTAG 1532 Mode", nullptr, {{}, {"Serial", "JTAG Burst", "Fast"}}, true, F::Default,
       "Program,Verify"},
      {{"JTAG/XSRAM/BURST/SERIAL"},
       "JTAG 1532 Mode",
       nullptr,
       {{}, {"Serial", "XSRAM", "JTAG Burst", "Fast"}},
       true,
       F::Default,
       "Program,Verify"},
      {{"JTAG/XSRAM/SERIAL", "JTAG/XSRAM"},
       "JTAG 1532 Mode",
       nullptr,
       {{}, {"Serial", "XSRAM", "SPI", "Manufacturing", "Security", "Hashing"}},
       true,
       F::Adopt,
       nullptr},
      {{"JTAG/BYTEWIDE"}, "Standard JTAG", nullptr, {{}, {"Intelligent", "Byte-wide"}}, false, F::Default,
       "Erase,Program,Verify"},
      {{"JTAG/ATDI/FLASH/XFLASH/SRAM"},
       "JTAG 1532 Mode",
       nullptr,
       {{}, {"ATDI", "XFLASH", "FLASH", "SRAM", "XSRAM"}},
       false,
       F::Default,
       "Erase,Program,Verify"},
      {{"JTAG/ATDI"}, "JTAG 1532 Mode", nullptr, {{}, {"ATDI"}}, true, F::Default, "Erase,Program,Verify"},
      {{}, "JTAG 1532 Mode", nullptr, kEvery, true, F::Default, "Erase,Program,Verify"}}},
    // The security lists: their filters are the shared ones.
    {"SECURITY", true, false, false, false, {{kSecurityKinds, nullptr, nullptr, kEvery, true, F::Adopt, nullptr}}},
    {"SECKEYS", false, false, true, false, {{kSecurityKinds, nullptr, nullptr, kEvery, true, F::Adopt, nullptr}}},
    {"SECPRODUCT", true, true, true, false, {{kSecurityKinds, nullptr, nullptr, kEvery, true, F::Adopt, nullptr}}},
    {"SPI Flash Programming",
     false,
     false,
     true,
     true,
     {{kJtagAndFlashKinds, "SPI Flash Programming", "SPI Flash Background Programming", kSpiMaster, false, F::Spi,
       nullptr}}},
    {"SSPI Flash Programming",
     false,
     false,
     true,
     true,
     {{kJtagAndFlashKinds, "SSPI Flash Programming", nullptr, kSpiMaster, false, F::Spi, nullptr}}},
    {"SPI2 Flash Programming",
     false,
     false,
     true,
     true,
     {{kJtagKinds, "SPI2 Flash Programming", nullptr, kSpiMaster, false, F::Spi, nullptr}}},
    {"SSPI2 Flash Programming",
     false,
     false,
     true,
     true,
     {{kJtagKinds, "SSPI2 Flash Programming", nullptr, kSpiMaster, false, F::Spi, nullptr}}},
    {"Dual Boot SPI Flash Programming",
     false,
     false,
     true,
     true,
     {{kJtagKinds, "Dual Boot SPI Flash Programming", nullptr, kSpiMaster, false, F::Spi, nullptr}}},
    {"Slave SPI Interface Programming",
     false,
     false,
     true,
     true,
     {{kJtagAndFlashKinds, "Slave SPI Interface Programming", nullptr, {{"SPI"}, {}}, false, F::Adopt, nullptr}}},
    {"I2C Interface Programming",
     false,
     false,
     true,
     true,
     {{{}, "I2C Interface Programming", nullptr, {{"I2C"}, {}}, false, F::Adopt, nullptr}}},
    {"Parallel Flash Programming",
     false,
     false,
     true,
     true,
     {{kJtagAndFlashKinds, "FPGA Loader Programming", nullptr, {{"Parallel Flash"}, {}}, false, F::Adopt, nullptr}}},
};

const DeviceInfoModel::FillRow* FillerOf(const std::string& mode)
{
    for (const DeviceInfoModel::FillRow& f : kFillers)
        if (mode == f.mode)
            return &f;
    return nullptr;
}

bool Accepts(const Branch& branch, const std::string& kind)
{
    if (branch.kinds.size() == 0)
        return true;
    for (const char* k : branch.kinds)
        if (kind == k)
            return true;
    return false;
}

// The entry by which a family's programming modes show the filler's mode;
// empty when the family names none of them.
std::string NamedModeEntry(const FamilyList* family, const std::string& mode, bool fpga, bool juvo2)
{
    if (!family)
        return {};
    for (const std::string& code : family->GetListProgrammingModeControl()) {
        const std::string name = AccessModeName(code, fpga, juvo2, false);
        if (!name.empty() && ModeOfAccessEntry(name) == mode)
            return name;
    }
    return {};
}

} // namespace

bool DeviceInfoModel::FillOperationsOf(const std::string& mode)
{
    const FillRow* filler = FillerOf(mode);
    if (!filler)
        return false;
    RunFiller(filler, mode);
    return true;
}

void DeviceInfoModel::RunFiller(const FillRow* filler, const std::string& mode)
{
    Enable({kDiExpand}, filler->expand);
    if (filler->port)
        panelCollapsed = true;
    m_strAccessMode = filler->mode;
    m_strDeviceName = Trimmed(Text(kDiDeviceName));
    DeviceInfo* device = Device(m_strDeviceName);
    if (!device)
        return;
    m_strFamily = deviceinfo::Str(device->GetFamily());
    if (filler->narrow && IsZelmoPlusFamily(m_strFamily.c_str())) {
        if (!m_bNarrow)
            ToggleExpand();
        Enable({kDiExpand}, false);
    }
    const std::string kind = deviceinfo::Str(device->GetAccess());
    const Branch* branch = nullptr;
    for (const Branch& b : filler->branches)
        if (Accepts(b, kind)) {
            branch = &b;
            break;
        }
    const bool juvo2 = IsJuvo2Family(m_strFamily.c_str()) != 0;
    // A device without an access text whose family names this mode among its
    // programming modes gets the mode's list by its first rule: the access
    // list offers the mode, so picking it, and opening a device saved in it,
    // must show that mode's operations.
    std::string namedEntry;
    if (!branch && kind.empty()) {
        namedEntry =
            NamedModeEntry(Family(m_strFamily), mode, IsFPGADevice(m_context, m_strFamily.c_str()) != 0, juvo2);
        if (!namedEntry.empty())
            branch = filler->branches.begin();
    }
    if (!branch)
        return;

    const bool security = mode == "SECURITY" || mode == "SECKEYS" || mode == "SECPRODUCT";
    const std::string entry = !namedEntry.empty() ? namedEntry
                              : security          ? SecurityEntryName(mode, juvo2)
                              : branch->entry     ? branch->entry
                                                  : mode;
    const bool i2c = mode == "I2C Interface Programming";
    if (i2c && FindExact(kDiAccessMode, entry) < 0)
        return;
    Show({kDiAccessGroup, kDiAccessMode}, true);
    int at = FindExact(kDiAccessMode, entry);
    if (at < 0 && branch->fallbackEntry)
        at = FindExact(kDiAccessMode, branch->fallbackEntry);
    SelectItem(kDiAccessMode, at >= 0 ? at : 0);

    // The candidates: the family's operations, those of the flash's MRAM
    // family for the SPI lists.
    FamilyList* family = Family(m_strFamily);
    if ((mode == "SPI Flash Programming" || mode == "SPI2 Flash Programming") && m_pFlashDevice) {
        const XcfFPGALoader* loader = m_pFlashDevice->GetFPGALoader();
        const XcfFlashDevice* flash = loader ? loader->GetFlashDeviceInfo() : nullptr;
        const DeviceInfo* record = flash && flash->GetName() ? Device(flash->GetName()) : nullptr;
        if (record && IsMRAMFamily(record->GetFamily()))
            family = Family(deviceinfo::Str(record->GetFamily()));
    }
    const bool noEbr = device->GetlistControlEBR().empty();
    ResetList(kDiOperation);
    if (branch->cable && m_strCableType == "NARV Serial") {
        if (mode == "SERIAL") {
            AddItem(kDiOperation, "Serial Program");
        } else {
            AddItem(kDiOperation, "Program");
            AddItem(kDiOperation, "Read and Save");
        }
    } else {
        for (int i = 0; family && i < family->GetOperationCount(); ++i) {
            const std::string op = deviceinfo::Str(family->GetOperation(i));
            if (op.empty())
                continue;
            if (security ? !OffersSecurityOperation(mode, op) : !Passes(branch->filter, op))
                continue;
            if (mode == "Slave SPI Interface Programming" && !Has(op, "Slave"))
                continue;
            if (mode == "XFLASH" && noEbr) {
                const int program = IsProgramInst(op.c_str());
                if (program == 11 || program == 12)
                    continue;
            }
            AddItem(kDiOperation, op);
        }
    }

    const int found = FindExact(kDiOperation, m_strOperation);
    if (found >= 0) {
        SelectItem(kDiOperation, found);
    } else if (mode == "SECURITY" && !SecurityListOf(m_strOperation).empty()) {
        // A stored key, fuse or option operation brings up its own list.
        FillOperationsOf(SecurityListOf(m_strOperation));
        return;
    } else {
        switch (branch->fallback) {
        case Fallback::Keep:
            SelectItem(kDiOperation, 0);
            break;
        case Fallback::Adopt:
            SelectItem(kDiOperation, 0);
            m_strOperation = Text(kDiOperation);
            break;
        case Fallback::Default:
            SelectItem(kDiOperation, 0);
            m_strOperation = branch->defaultOperation;
            break;
        case Fallback::Spi:
            if (m_strOperation == "SPI Flash Unlock Device" || m_strOperation == "SPI Flash Set POWER2 Mode") {
                const int selected = Box(kDiOperation).selected;
                AddItem(kDiOperation, m_strOperation);
                Box(kDiOperation).selected = selected;
            } else {
                SelectItem(kDiOperation, 0);
                m_strOperation = Text(kDiOperation);
            }
            break;
        }
        if (mode == "Parallel Flash Programming" && kind == "FLASH/XFLASH/SRAM/XSRAM") {
            m_strDataFile.clear();
            SetText(kDiDataFile, "");
        }
    }
    if (filler->show)
        SetText(kDiOperation, m_strOperation);
    if (filler->port)
        Enable({kDiIOState, kDiEditIOVector, kDiBsdlFile, kDiBrowseBsdl, kDiIOVectorFile, kDiBrowseIOVector}, false);
}

void DeviceInfoModel::FillEEOperations() { FillOperationsOf("EE"); }
void DeviceInfoModel::FillXEEOperations() { FillOperationsOf("X-EE"); }
void DeviceInfoModel::FillSRAMOperations() { FillOperationsOf("SRAM"); }
void DeviceInfoModel::FillXSRAMOperations() { FillOperationsOf("X-SRAM"); }
void DeviceInfoModel::FillCPUOperations() { FillOperationsOf("CPU"); }
void DeviceInfoModel::FillFlashOperations() { FillOperationsOf("FLASH"); }
void DeviceInfoModel::FillXFlashOperations() { FillOperationsOf("XFLASH"); }
void DeviceInfoModel::FillJTAGOperations() { FillOperationsOf("JTAG"); }
void DeviceInfoModel::FillATDIOperations() { FillOperationsOf("ATDI"); }
void DeviceInfoModel::FillSerialOperations() { FillOperationsOf("SERIAL"); }
void DeviceInfoModel::FillBurstOperations() { FillOperationsOf("BURST"); }
void DeviceInfoModel::FillByteWideOperations() { FillOperationsOf("Byte-wide"); }
void DeviceInfoModel::FillAdaptiveOperations() { FillOperationsOf("Adaptive"); }
void DeviceInfoModel::FillSecurityOperations() { FillOperationsOf("SECURITY"); }
void DeviceInfoModel::FillSecurityKeysOperations() { FillOperationsOf("SECKEYS"); }
void DeviceInfoModel::FillSecurityProductionOperations() { FillOperationsOf("SECPRODUCT"); }
void DeviceInfoModel::FillSPIFlashOperations() { FillOperationsOf("SPI Flash Programming"); }
void DeviceInfoModel::FillSSPIFlashOperations() { FillOperationsOf("SSPI Flash Programming"); }
void DeviceInfoModel::FillSPI2FlashOperations() { FillOperationsOf("SPI2 Flash Programming"); }
void DeviceInfoModel::FillSSPI2FlashOperations() { FillOperationsOf("SSPI2 Flash Programming"); }
void DeviceInfoModel::FillDualBootOperations() { FillOperationsOf("Dual Boot SPI Flash Programming"); }
void DeviceInfoModel::FillSlaveSPIOperations() { FillOperationsOf("Slave SPI Interface Programming"); }
void DeviceInfoModel::FillI2COperations() { FillOperationsOf("I2C Interface Programming"); }
void DeviceInfoModel::FillParallelFlashOperations() { FillOperationsOf("Parallel Flash Programming"); }

// --- The operation and I/O state handlers ---------------------------------

bool DeviceInfoModel::HasUsableProtectKey() const
{
    if (!m_pSecurityOption)
        return false;
    const char* key = m_pSecurityOption->GetProtectKey();
    return (key && *key) || m_pSecurityOption->GetProtectKeyOption();
}

void DeviceInfoModel::OnSelchangeOperation()
{
    Enable({kDiBrowseDataFile, kDiDataFile}, true);
    m_strOperation = Text(kDiOperation);
    if (!Box(kDiOperation).HasSelection())
        return;
    m_strOperation = Box(kDiOperation).SelectedText();
    const char* op = m_strOperation.c_str();
    DisableDataFileForOperation();

    const bool pseudo = m_strDeviceName == "JTAG-NOP" || m_strDeviceName == "JTAG-SVF" ||
                        m_strDeviceName == "JTAG-ISC" || m_strDeviceName == "JTAG-STAPL" ||
                        m_strFamily == "Custom" || m_strFamily == "IEEE 1532";
    if (!pseudo) {
        if (IsBypassInst(op)) {
            m_strBypassInstr.assign(static_cast<std::size_t>(m_nIRLength > 0 ? m_nIRLength : 0), '1');
        } else if (IsDisplayIDInst(op) || IsVerifyIDInst(op) || IsDisplayUSERCODEInst(op) ||
                   IsVerifyUSERCODEInst(op) || IsReadDONEInst(op) || IsReadInst(op) || IsProgramDONEInst(op) ||
                   IsControlRegisterInst(op) || IsEraseDONEInst(op)) {
            const DeviceInfo* device = Device(m_strDeviceName);
            const char* bypass =
                device ? m_context.g_pDeviceList->GetBypassInstwfamilyName(device->GetFamily()) : nullptr;
            if (bypass)
                m_strBypassInstr = bypass;
        } else if (IsReadandSaveInst(op)) {
            m_strDataFile.clear();
            SetText(kDiDataFile, "");
        }
    }
    if (IsFPGADevice(m_context, m_strFamily.c_str()))
        if (DeviceInfo* device = Device(m_strDeviceName))
            device->RestoreDeviceBackupValue();
    if (IsZelmoPlusFamily(m_strFamily.c_str()))
        Enable({kDiExpand}, false);
    if (m_strAccessMode == "XFLASH") {
        if (!m_bNarrow && IsMDRInst(op) == 0)
            ToggleExpand();
        Enable({kDiExpand}, false);
    }

    DialogControl& button = m_controls[kDiOptions];
    const char* family = m_strFamily.c_str();
    const auto showButton = [&](const char* caption) {
        button.text = caption;
        button.shown = true;
    };
    if (IsMDRInst(op)) {
        if ((IsDunorFamily(family) || IsJuvo2Family(family)) && IsOperationNeedFlashProtect(op) &&
            !HasUsableProtectKey())
            EditProtectionKey();
        showButton("Kelmix Options...");
        Enable({kDiExpand}, true);
        if (IsDunor1Family(family)) {
            Enable({kDiIOState}, false);
            EditMDROptions();
        } else {
            SetText(kDiIOState, "Leave Alone");
        }
    } else if (IsProgramInst(op) == 12) {
        showButton("User FLASH Options...");
        Enable({kDiIOState}, false);
        EditUserFlashOptions();
    } else if (IsSpiFlashMode(m_strAccessMode)) {
        if (!IsScanInst(op))
            showButton("SPI Flash Options...");
    } else if (m_strAccessMode == "Parallel Flash Programming") {
        showButton("Parallel Flash Options...");
    } else if (IsOperationNeedEncryptKey(op)) {
        showButton("Security Key...");
        EditEncryptionKey();
    } else if ((IsDunorFamily(family) || IsJuvo2Family(family)) && IsOperationNeedFlashProtect(op)) {
        showButton("Protection Key...");
        EditProtectionKey();
    } else {
        button.shown = false;
    }
}

void DeviceInfoModel::OnSelchangeIOState()
{
    if (!Box(kDiIOState).HasSelection())
        return;
    m_strIOState = Box(kDiIOState).SelectedText();
    m_strIOVectorFile.clear();
    SetText(kDiIOVectorFile, "");
    const bool custom = m_strIOState == "Custom" || m_strIOState == "Dynamic IO";
    const bool capture = m_strIOState == "Capture";
    Enable({kDiEditIOVector}, custom);
    Enable({kDiBsdlFile, kDiBrowseBsdl}, custom || capture);
    Enable({kDiIOVectorFile, kDiBrowseIOVector}, custom);
}

void DeviceInfoModel::OnEditchangeIOState()
{
    m_strIOState = Trimmed(Text(kDiIOState));
    const int at = FindExact(kDiIOState, m_strIOState);
    if (at < 0)
        return;
    SelectItem(kDiIOState, at);
    OnSelchangeIOState();
}

void DeviceInfoModel::OnDisableSvfSyntaxCheck() { m_bDisableSvfSyntaxCheck = m_controls[kDiDisableSvfCheck].checked; }

int DeviceInfoModel::ReadDataFileUES(const std::string& path, std::string& out)
{
    if (path.empty())
        return 0;
    out.clear();
    DeviceInfo* device = Device(m_strDeviceName);
    if (!device)
        return 0;
    const std::string comm = deviceinfo::Str(device->GetComm());
    const int jtag = comm == deviceinfo::kZev ? 0 : comm == "JTAG" ? 1 : m_strChainComm == deviceinfo::kZev ? 0 : 1;
    const int rc = ReadUESInfo(path.c_str(), device, jtag, out);
    if (deviceinfo::Str(device->GetName()) == "Halvek 22V10" && out.size() > 16)
        out.resize(16);
    return rc;
}

} // namespace dialogs
