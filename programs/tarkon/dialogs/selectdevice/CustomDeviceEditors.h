#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dialogs {

// What the IEEE 1532 Device Information dialog edits.
struct Ieee1532DeviceFields {
    std::string name, description, package;
    std::uint32_t idCode = 0, idMask = 0xFFFFFFFF;
    std::uint32_t usercodeInstruction = 0, usercodeMask = 0xFFFFFFFF;
    int idLength = 32;
    std::uint32_t idInstruction = 0;
    std::string bsdlFile, bsdlFileTime;
    int irLength = 0;
    std::uint32_t bypassInstruction = 0;
    int bypassLength = 1;
    std::uint32_t bypassValue = 0;
};

// What the Custom Device Information dialog edits; the ID, mask and read-ID
// texts are hexadecimal as typed.
struct CustomDeviceFields {
    std::string fullName, name, id, idMask;
    int idLength = 32;
    std::string readIdInstruction, bsdlFile;
    int irLength = 0;
    std::string operation = "Bypass", package, vendor;
    std::string interface = "JTAG";
    std::string bypassPattern, adapterVendor, adapterName, kestradControl;
    int programTime = 0, eraseTime = 0, rowWidth = 0, addressLength = 0;
    int usercodeLength = 0, bscanLength = 0, totalFuses = 0;
    std::vector<std::string> operations; // every entry of the operation list, at OK
};

// What the Custom SPI Serial Flash Device dialog edits. density: the
// database's size code (Mbits; 512 = 512 Kbits, 513 = 512 Mbits).
struct CustomSpiFlashFields {
    std::string vendor, name, description, package, deviceId;
    int density = 0;
    std::uint32_t sectorSize = 65536;
};

// The three editors the database dialog's Add and Edit open; each returns
// false for Cancel (fields then unchanged).
class CustomDeviceEditors {
public:
    virtual ~CustomDeviceEditors() = default;
    virtual bool Edit1532Device(Ieee1532DeviceFields& fields) = 0;
    virtual bool EditCustomDevice(CustomDeviceFields& fields) = 0;
    virtual bool EditSpiFlashDevice(CustomSpiFlashFields& fields) = 0;
};

} // namespace dialogs
