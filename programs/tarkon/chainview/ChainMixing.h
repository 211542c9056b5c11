#pragma once

#include <cstdint>
#include <memory>
#include <string>

class MDROption;
class SecurityOption;
class USFOption;
class XcfChain;
class XcfChainDev;

namespace chainview {

// Where Add Device puts a new entry.
enum class Placement { AfterSelected, BelowMarkEmptyChain, BelowMarkWithDevices, WorkingChain, NewProject };

// The new entry as the mixing rules see it: a regular device (with its
// database interface and its access mode) or a JTAG-ISC device, FPGA loader
// or flash programmer.
struct NewDeviceEntry {
    bool regular = true;
    std::string comm;       // "ZEV", "JTAG" or "DUAL"
    std::string accessMode; // may be empty
};

// What the Device Information dialog hands to a new chain device.
struct DeviceInformation {
    std::string name, bypassInstruction, dataFile, readBackFile, maskFile, fileTime, checksum;
    std::string operation, family, package, pon, vendor, description;
    std::string ioState, ioVector, ioVectorMask, lvds, bsdlFile, ioVectorFile;
    std::string tckFrequency, svfProcessor, svfVendor, accessMode, usercode;
    // The device's interface and its chain's when the dialog was filled.
    std::string deviceComm, chainComm;
    std::uint32_t deviceId = 0;
    int irLength = 0;
    int byteShift = 0;
    int autoIncrement = 0;
    int reinitialize = 0;
    int debugMode = 0;
    int overrideUes = 0;
    // The part-order number of the package chosen in the dialog.
    std::string fullName;
    // Filled from a device of the chain (else a new device, or one the
    // dialog restarts on with its name, family and package alone).
    bool fromDevice = false;
    // The project's operation override: the dialog offers operations only
    // without one.
    std::string operationOverride = "No Override";
    // The boundary-scan length the I/O vector covers.
    int preloadLength = 0;
    // Records the dialog built; the filling takes them over.
    std::unique_ptr<MDROption> mdr;
    std::unique_ptr<USFOption> usf;
    std::unique_ptr<SecurityOption> security;
    // The working copy of a device whose flash behind the FPGA is
    // programmed, with its loader; the dialog's result keeps it.
    std::unique_ptr<XcfChainDev> flashCopy;
    // The dialog's own loader record for flash access modes (it keeps it).
    const XcfChainDev* loaderRecord = nullptr;

    DeviceInformation();
    ~DeviceInformation();
    DeviceInformation(DeviceInformation&&) noexcept;
    DeviceInformation& operator=(DeviceInformation&&) noexcept;
};

// The access modes that program a flash behind an FPGA: the device becomes
// the dialog's loader record.
bool IsFlashBehindFpgaMode(const std::string& mode);

// Fills an empty chain device at its position from the dialog; a loader
// record of a flash access mode replaces the device in its chain slot.
void FillNewDeviceRecord(XcfChain& chain, XcfChainDev& record, DeviceInformation& dialog);

} // namespace chainview
