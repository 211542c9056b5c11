#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "programs/tarkon/chainview/ChainMixing.h"

class IscActionList;
class XcfChainDev;

namespace chainview {

// How an editor ends: OK, Cancel, or "< Back" of the multiple Flash
// Programmer dialog and of the FPGA Loader wizard.
enum EditorResult : int { kEditorOk = 1, kEditorCancel = 2, kEditorBack = 12323 };

// The fields of the Device Information dialog. The dialog also ends with
// Cancel after the user picked a device that another editor describes,
// leaving the picked name, family and package here.
struct DeviceInfoFields : DeviceInformation {
    DeviceInfoFields();
    ~DeviceInfoFields();
    std::string comm;               // the device's interface: "ZEV", "JTAG", "DUAL"
    std::string chainComm = "JTAG"; // the chain's interface when the dialog was filled
    std::string operationOverride = "No Override";
    std::string initialPon;                // shown when the package gives no part number
    int preloadLength = 0;                 // bits
    std::vector<std::uint8_t> preloadBits; // byte i holds bits 8i..8i+7
    std::vector<std::uint8_t> ioVectorMaskBits;
    // A working copy of the whole device for flash access modes, on which
    // the dialog edits the FPGA-loader set-up; the dialog owns it.
    std::unique_ptr<XcfChainDev> loaderWorkingDevice;
};

// The fields of the JTAG-ISC Device Information dialog. The bypass
// instruction and bypass register hold one bit per register bit (bit 0
// first), so a register of any length comes back as it went in.
struct JtagIscFields {
    JtagIscFields();
    ~JtagIscFields();
    std::string name, description, vendor, family, package;
    std::string bsdlFile, fileTime, iscDataFile, iscOutputDataFile;
    std::string ioState, ioVectorFile, operation;
    std::uint32_t iscCrc = 0;
    std::uint32_t deviceId = 0, idMask = 0, usercodeMask = 0, usercode = 0;
    std::uint16_t idInstruction = 0, usercodeInstruction = 0;
    int preloadLength = 0;
    std::vector<std::uint8_t> preloadBits;
    int irLength = 0, bypassLength = 0;
    std::vector<bool> bypassInstruction, bypassValue;
    std::unique_ptr<IscActionList> actions;
};

// The FPGA Loader wizard as the flows set it up: its caption, the root
// page's title, the sheet's title (empty: left alone) and the pages under
// the root page.
struct FpgaLoaderSheet {
    std::string caption = "FPGA Loader";
    std::string rootTitle = "The FPGA Loader";
    std::string title;
    std::vector<std::string> pages{"CPLD or FPGA Device", "Configuration Data Setup", "Flash Device", "Hardware Setup"};
};

// The "Project Settings" dialog. The chain picture (kind, counts, access
// text) only enables its controls. It has no control for the parity check
// and hands back what it was given.
struct ProjectSettingsFields {
    std::string comment, processMode, processType, operationOverride, startTap, endTap, access;
    int avoidTlr = 0, continueOnError = 0, disableCheckConfig = 0, sequentialEnable = 1, verifyUsercode = 0;
    int tckDelay = 1, deglitch = 0, parityCheck = 0;
    int chainKind = 1; // 0 in-system-programming chain, 1 JTAG chain, 2 two chains
    int deviceCount = 0, pelmorCount = 0;
};

// The small "Project Setting" dialog of the serial process modes.
struct SerialModeFields {
    std::string comment, access;
    int tckDelay = 1;
    int continueOnError = 0;
};

struct RepetitiveDownloadFields {
    unsigned long repetitions = 1;
    unsigned long stopOnError = 1;
};

struct DelayOptionFields {
    unsigned long milliseconds = 1;
};

// The dialogs the chain view's edit flows open. The window implements them
// with its dialogs; each runs modally on the fields it is given and returns
// an EditorResult. The flows alone change the chain project.
class DeviceEditors {
public:
    virtual ~DeviceEditors() = default;
    virtual int RunDeviceInformation(DeviceInfoFields& dialog) = 0;
    virtual int RunJtagIscDeviceInformation(JtagIscFields& dialog) = 0;
    // Both edit the heap copy of a chain device they are given.
    virtual int RunMultiFlashProgrammer(XcfChainDev& device) = 0;
    virtual int RunFpgaLoaderWizard(const FpgaLoaderSheet& sheet, XcfChainDev& device) = 0;
    virtual int RunProjectSettings(ProjectSettingsFields& dialog) = 0;
    virtual int RunSerialMode(SerialModeFields& dialog) = 0;
    virtual int RunRepetitiveDownload(RepetitiveDownloadFields& dialog) = 0;
    virtual int RunDelayOption(DelayOptionFields& dialog) = 0;
};

// A "0x" hex text as the bytes of a bit stream of `bits` bits: pairs of
// digits in text order, the first digit the high nibble; a last unpaired
// digit and digits beyond the stream are dropped.
std::vector<std::uint8_t> HexTextToBits(const std::string& text, int bits);
// The bytes of a bit stream of `bits` bits as "0x" and two upper-case digits
// a byte.
std::string BitsToHexText(const std::vector<std::uint8_t>& bytes, int bits);

// The store of a confirmed JTAG-ISC dialog into a chain device; Add Device
// fills a new record with it too.
void StoreJtagIscFields(XcfChainDev& device, const JtagIscFields& dialog);

} // namespace chainview
