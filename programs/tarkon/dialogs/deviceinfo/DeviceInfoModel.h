#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "programs/tarkon/chainview/ChainMixing.h"
#include "programs/tarkon/dialogs/ChoiceBox.h"
#include "programs/tarkon/shell/data/KeyEntries.h"

class BScanParser;
class BScanPinMap;
class DeviceInfo;
class DeviceList;
class FamilyList;
class MDROption;
class SecurityOption;
class USFOption;
class XcfChainDev;

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

using chainview::IsFlashBehindFpgaMode;

// The controls of the "Device Information" dialog by their template ids.
enum DeviceInfoControl : int {
    kDiOk = 1,
    kDiCancel = 2,
    kDiReinitialize = 84,
    kDiDebugMode = 86,
    kDiFullName = 107,
    kDiSelect = 109,
    kDiDeviceName = 110,
    kDiBrowseDataFile = 112,
    kDiDataFile = 113,
    kDiImportIRLength = 114,
    kDiBrowseMaskFile = 117,
    kDiOperation = 122,
    kDiTckFrequency = 124,
    kDiSvfVendor = 125,
    kDiIOState = 126,
    kDiBsdlFile = 127,
    kDiBrowseBsdl = 128,
    kDiAdvanced = 129,
    kDiIRLength = 215,
    kDiIRSpin = 216,
    kDiEditIOVector = 338,
    kDiPackage = 343,
    kDiBrowseIOVector = 350,
    kDiIOVectorFile = 352,
    kDiPartDescription = 421,
    kDiExpand = 490,
    kDiFrame = 491,
    kDiDisableSvfCheck = 501,
    kDiAccessGroup = 620,
    kDiOptions = 751,
    kDiPanelCaption = 823,
    kDiPanelEnd = 825,
    kDiReadBackFile = 827,
    kDiBrowseReadBack = 829,
    kDiMaskFile = 831,
    kDiAccessMode = 877,
};

// One control as the dialog shows it: an edit's text or a button's
// caption, and for a list its entries, selection and field text.
struct DialogControl {
    bool enabled = true;
    bool shown = true;
    bool checked = false;
    std::string text;
    ChoiceBox box;
};

// A file dialog the Device Information dialog opens: its title, its filter
// ("SVF (*.svf)|*.svf|ALL (*.*)|*.*||"), its default extension, and
// whether it saves, wants an existing file or asks before overwriting.
struct FileRequest {
    std::string title, filter, defaultExtension;
    bool save = false;
    bool mustExist = false;
    bool overwritePrompt = false;
};

// A device chosen in the Select Device dialog (pon: the part-order number).
struct DevicePick {
    std::string family, device, package, pon;
};

// The settings the "Advanced..." button hands to the Advanced Device
// Information dialog and takes back after OK.
struct AdvancedDeviceFields {
    std::string deviceName, dataFile, operation, interface = "JTAG";
    std::string bypassPattern, svfProcessor = "SVF Processor", svfVendor = "JTAG STANDARD", ues;
    bool overrideUes = true;
    unsigned autoIncrement = 0;
};

// The I/O Vector Editor's exchange: the inputs of a run and, after OK, its
// vector (one byte per bit, element 0 the lowest bit) and files.
struct IoVectorEdit {
    int pinCount = 0;
    std::string bsdlFile, ioState, ioVectorFile;
    int mode = 2; // 2 no stored vector, 3 a stored vector given
    int length = 0;
    std::vector<std::uint8_t> vector, mask;
    bool fromOk = false;
    // After OK.
    int resultLength = 0;
    std::optional<std::vector<std::uint8_t>> result, resultMask;
    std::string lvds;
};

// The user flash options' exchange.
struct UserFlashFields {
    std::string deviceName, family, promFile;
    int startEbr = 0, endEbr = 0;
};

// The three flash set-up dialogs of a flash behind the FPGA; what they are
// handed and give back (the dual-image one alone has the secure flag).
enum class FlashSetupKind { DualImage, SingleImage, SerialOrParallel };
struct FlashSetupFields {
    std::string family, deviceName, package, fileText, accessMode;
    int spiOrParallel = -1; // 1 SPI, 0 parallel, -1 the dialog's own choice
    std::string flashName, flashPackage, flashFamily, flashVendor, partNumber, flashOperation;
    bool reinitialize = false, secure = false;
    std::uint32_t dataSize = 0, deviceSize = 0, startAddress = 0, endAddress = 0;
};

// The modeless Kelmix options sheet: its MDR option and the GPIO page's
// presets; the dialog hears OnGpioOptionsClosed when it closes.
struct KelmixSheet {
    std::unique_ptr<MDROption> option;
    std::string deviceName;
    int pinCount = 0;
    int boundaryLength = 0;
    std::string caption = "Kelmix Options";
    std::string versionText = "Tarkon Version 18.0.2";
};

// A hint in a balloon at a control.
struct BalloonHint {
    std::string title, text;
    int anchor = 0; // the control's id
    bool questionIcon = false;
    unsigned options = 0;
    int timeoutMs = 0;
};

// The windows the Device Information dialog opens: file dialogs, the
// Select Device dialog and its sub-dialogs. The dialogs this build lacks
// say so and answer Cancel.
class DeviceInfoRequests {
public:
    virtual ~DeviceInfoRequests() = default;
    virtual std::optional<std::string> ChooseFile(const FileRequest& request) = 0;
    virtual std::optional<DevicePick> SelectDevice(const DeviceList& database, const DevicePick& preset) = 0;
    virtual bool AdvancedDeviceInfo(AdvancedDeviceFields& fields) = 0;
    virtual bool EditIoVector(IoVectorEdit& edit) = 0;
    virtual tarkon::KeyDialogs& Keys() = 0;
    virtual bool UserFlashOptions(UserFlashFields& fields) = 0;
    // Shows the sheet (made or shown again); its closing reaches the dialog
    // through OnGpioOptionsClosed.
    virtual void ShowKelmixOptions(KelmixSheet& sheet) = 0;
    virtual bool KelmixOptionsOpen() const = 0;
    virtual void CloseKelmixOptions() = 0;
    virtual bool DelayOption(unsigned long& milliseconds) = 0;
    virtual bool FlashSetup(FlashSetupKind kind, FlashSetupFields& fields) = 0;
    virtual void ShowBalloon(const BalloonHint& hint) { (void)hint; }
    // A text file (the log) in the user's editor; false when none starts.
    virtual bool OpenInTextEditor(const std::string& path)
    {
        (void)path;
        return false;
    }
    // The wait cursor while a check runs.
    virtual void WaitCursor(bool on) { (void)on; }
};

// The seven I/O states of a device whose family names none.
const std::vector<const char*>& StandardIOStates();

// The access modes of a flash behind the FPGA reached over SPI (OK builds
// the flash structure for them and for "Parallel Flash Programming":
// chainview::IsFlashBehindFpgaMode).
bool IsSpiFlashMode(const std::string& mode);

// "Device Information": one device of the chain project. The chain view
// sets the members, the dialog's form shows the control table after each
// handler and hands the user's actions to the handlers; OnOK ends the
// dialog with OK (endResult 1) only when every check passed, and a choice
// of a device this dialog does not edit ends it with Cancel (2).
class DeviceInfoModel {
public:
    DeviceInfoModel(tarkon::ShellContext& context, DeviceInfoRequests& requests);
    virtual ~DeviceInfoModel();
    DeviceInfoModel(const DeviceInfoModel&) = delete;
    DeviceInfoModel& operator=(const DeviceInfoModel&) = delete;

    // Members the chain view sets and reads back.
    std::string m_strPartDescription;
    bool m_bDisableSvfSyntaxCheck = false;
    std::string m_strFullName, m_strDeviceName;
    std::uint32_t m_dwDeviceID = 0;
    std::string m_strDataFile, m_strReadBackFile, m_strMaskFile, m_strFileTime;
    int m_nIRLength = 5;
    int m_nBoundaryScanLength = 0;
    std::string m_strOperation, m_strFamily, m_strPackage, m_strPON, m_strVendor, m_strChecksum;
    std::string m_strComm = "JTAG", m_strChainComm = "JTAG";
    std::string m_strAccessMode;
    int m_nDataFileKind = 0;
    bool m_bIOVectorSet = false;
    bool m_bInOK = false;
    std::string m_strIOState = "HighZ", m_strIOVector;
    std::string m_strSvfVendor = "JTAG STANDARD";
    int m_nAutoIncrement = 0;
    std::string m_strTckFrequency = "1", m_strSvfProcessor = "SVF Processor", m_strUsercode;
    std::string m_strBsdlFile, m_strIOVectorFile;
    std::string m_strOperationOverride = "No Override";
    bool m_bReinitialize = false;
    bool m_bOverrideUES = true;
    std::string m_strBypassInstr;
    std::string m_strCableType;
    bool m_bByteShiftControl = false;
    std::string m_strIOVectorMask, m_strIOLVDS;
    bool m_bDebugMode = false;
    // The preload vector and its mask as bits: (length + 7) / 8 bytes, byte
    // 0 holding the highest bits.
    std::vector<std::uint8_t> m_ioVectorStream, m_ioMaskStream;
    int m_ioVectorBits = 0, m_ioMaskBits = 0;
    // Working copies: the flash-behind-FPGA device and the sub-options.
    std::unique_ptr<XcfChainDev> m_pFlashDevice;
    std::unique_ptr<MDROption> m_pMDROption;
    std::unique_ptr<USFOption> m_pUSFOption;
    std::unique_ptr<SecurityOption> m_pSecurityOption;
    // The narrow and wide forms.
    bool m_bNarrow = false;
    // Whether the additional data files panel is folded.
    bool panelCollapsed = false;

    // 0 while open, 1 OK, 2 Cancel.
    int endResult = 0;

    // The controls, by id.
    DialogControl& operator[](int id) { return m_controls[id]; }
    const std::map<int, DialogControl>& Controls() const { return m_controls; }
    static bool IsList(int id);

    // Packs a stored vector ("0x" and pairs of hexadecimal digits) into a
    // bit buffer of length bits; a last unpaired digit is dropped.
    static std::vector<std::uint8_t> PackVector(const std::string& text, int length);
    // "0x" and one digit for every started group of four boundary-scan
    // cells; empty for no cells.
    static std::string FillVector(int length, char digit);

    // The handlers.
    bool OnInitDialog();
    void OnCancel();
    // The user typed into an edit or a list's field.
    void OnEditText(int id, const std::string& text);
    // The user picked entry i of a list.
    void OnSelect(int id, int i);
    // A click on a button or a check box.
    void OnClicked(int id);
    void OnOK();

    void OnUpdateDeviceName();
    void OnSelectDevice();
    void OnBrowseDataFile();
    void OnUpdateDataFile();
    void OnImportIRLength();
    void OnBrowseBsdl();
    void OnBrowseIOVector();
    virtual int EditCustomIOVector();
    void OnAdvanced();
    void OnSelchangeSvfVendor();
    int CheckDataFile();
    void OnOptionsButton();
    void EditEncryptionKey();
    void EditProtectionKey();
    void EditUserFlashOptions();
    void EditMDROptions();
    int OnGpioOptionsClosed(int code, const MDROption* sheetOption);
    void OnBrowseMaskFile();
    void OnBrowseReadBackFile();
    void OnDestroy();
    void OnAccessModeChange();
    void OnSelchangeOperation();
    void OnSelchangeIOState();
    void OnEditchangeIOState();
    void OnDisableSvfSyntaxCheck();
    int ReadDataFileUES(const std::string& path, std::string& out);
    void ToggleExpand();
    void OnExpand() { ToggleExpand(); }

    // The operation lists by access mode.
    void FillEEOperations();
    void FillXEEOperations();
    void FillSRAMOperations();
    void FillXSRAMOperations();
    void FillCPUOperations();
    void FillFlashOperations();
    void FillXFlashOperations();
    void FillJTAGOperations();
    void FillATDIOperations();
    void FillSerialOperations();
    void FillBurstOperations();
    void FillByteWideOperations();
    void FillAdaptiveOperations();
    void FillSecurityOperations();
    void FillSecurityKeysOperations();
    void FillSecurityProductionOperations();
    void FillSPIFlashOperations();
    void FillSSPIFlashOperations();
    void FillSPI2FlashOperations();
    void FillSSPI2FlashOperations();
    void FillDualBootOperations();
    void FillSlaveSPIOperations();
    void FillI2COperations();
    void FillParallelFlashOperations();
    // The filler of a mode value; false for a mode without one.
    bool FillOperationsOf(const std::string& mode);

    // The flash-behind-FPGA structure of OK; false when a step stopped.
    bool BuildFlashStructure();
    // The set-up of the flash behind the FPGA (button 751 for a flash mode).
    void EditFlashDevice(FlashSetupKind kind);

private:
    // Texts of the controls.
    std::string Text(int id) const;
    void SetText(int id, const std::string& text);
    // Writes an edit as the dialog's own code does; 110 and 113 run their
    // handlers.
    void PutText(int id, const std::string& text);
    void Enable(std::initializer_list<int> ids, bool on);
    void Show(std::initializer_list<int> ids, bool on);
    void Check(int id, bool on) { m_controls[id].checked = on; }
    ChoiceBox& Box(int id) { return m_controls[id].box; }
    void ResetList(int id);
    void AddItem(int id, const std::string& text);
    void SelectItem(int id, int i);
    // The exact find of a list (whole text, letter case ignored).
    int FindExact(int id, const std::string& text) const;
    void SetIRLengthText(unsigned n);

    // Messages: the box, and the box and the log.
    void Box(const std::string& text);
    void BoxAndLog(const std::string& text);
    void Log(const std::string& text);
    // The log first, then the box.
    void LogAndBox(const std::string& text);
    bool Ask(const std::string& question);
    int AskYesNoCancel(const std::string& question);

    DeviceInfo* Device(const std::string& name) const;
    FamilyList* Family(const std::string& name) const;
    std::string ReadCableType() const;
    void FillStandardIOStates();
    void FillDefaultOperations();
    bool DataFileNotNeeded(const std::string& operation) const;
    void DisableDataFileForOperation();
    void ApplyDeviceControls();
    void ApplySelectedAccess(DeviceInfo& device, FamilyList* family);
    void ShowPanelForFamily();
    void NarvLists();
    void ApplyStoredAccessMode();
    void SetOptionsCaptionForOperation();
    void SelectStoredOperation();
    void FillAccessModesAndOperations(DeviceInfo& device, FamilyList* family);
    // A STAPL file's actions as the operation list, "Bypass" last; browse:
    // the browse handler's messages and selection.
    void FillStaplActions(const std::string& path, bool browse);
    std::unique_ptr<DeviceList> DatabaseWithoutHiddenFamilies() const;

    // OK's steps.
    bool CheckDeviceAndPackage(DeviceInfo*& device);
    bool CheckDataFileStep(DeviceInfo& device);
    bool CheckIOState(DeviceInfo& device);
    bool CheckBypassPattern(DeviceInfo& device);
    bool CheckSubOptions();
    void ZelmoQuestionStop(bool& stop);

    // The data file rules.
    int CheckSvfOrStapl(const std::string& path, bool svf);
    int CheckIscFile(const std::string& path);
    int CheckBitstreamFile(const std::string& path, bool binary);
    int CheckJedecFile(const std::string& path);
    int CheckBitstreamName(const std::string& path, DeviceInfo& device, bool binary);
    int CheckBitstreamEncryption(std::string& path, DeviceInfo& device, bool binary);
    int ConvertToJtag(std::string& path, DeviceInfo& device, bool binary);
    int CheckEncryptedJedec(const std::string& path, DeviceInfo* device);
    int CheckJedecSecurityOptions(const std::string& path, DeviceInfo& device);
    void SetEncryptedSizes(const std::string& path, DeviceInfo& device);
    void SecuredOperationSearch(DeviceInfo& device, int (*test)(const char*), bool longList, bool& hit);
    void SelectOperationIfListed();
    std::string ReadOperationCombo();

public:
    // One operation list filler.
    struct FillRow;

private:
    void RunFiller(const FillRow* filler, const std::string& mode);

    // Launchers.
    FlashSetupKind FlashSetupKindFor() const;
    void RefillSpiOperations(const std::string& flashFamily);
    void BitstreamClearing(std::initializer_list<const char*> extensions);
    void FlashMode(const std::string& mode, void (DeviceInfoModel::*filler)());
    void FpgaLoaderHandOff(const std::string& name, const std::string& access);
    void SecurityKeyButton();
    void ProtectionKeyButton();
    void WiringHint(bool serial);
    bool HasUsableProtectKey() const;

    tarkon::ShellContext& m_context;
    DeviceInfoRequests& m_requests;
    std::map<int, DialogControl> m_controls;
    std::unique_ptr<BScanParser> m_pBsdlParser;
    BScanPinMap* m_pPinMap = nullptr;
    std::optional<std::vector<std::uint8_t>> m_pIOVectorBits;
};

} // namespace dialogs
