#pragma once

#include <initializer_list>

#include <string>

class DeviceInfo;
class XcfChainDev;

namespace tarkon {
struct ShellContext;
}

// Turns a chain device's data file into fuse data stored in the chain device
// and fits the device's dimensions to the file, refusing file and operation
// pairs that cannot work together. The kind is the path's last extension,
// in any case: ".bit" a bitstream, ".rbt" and ".msk" an ASCII bitstream or
// mask, ".isc" an ISC data file, ".jed" a JEDEC file. 0 on success and when
// there is nothing to do (empty path, no device record, another kind); a
// negative code after the report otherwise, and then the device record's
// dimensions are those of the database again.
int LoadDeviceDataFile(tarkon::ShellContext& context, const std::string& path, DeviceInfo* device,
                       XcfChainDev* chainDevice);

// A family whose devices differ only in their clock-data-recovery settings
// takes the variant the data file names (until the device's next
// RestoreDeviceBackupValue).
void TakeFileVariant(DeviceInfo* device, const char* path);

// 1 when the database in force marks the family as an FPGA family, else 0.
int IsFPGADevice(tarkon::ShellContext& context, const char* family);
// One of the pseudo-device names of flash programming behind an FPGA.
bool IsFlashProgrammerName(const char* name);
// A pseudo-device by name (a "SPI Flash Programmer" is renamed "Flash
// Programmer"), or a device whose access mode is a flash programming mode.
bool IsFlashProgrammerDevice(XcfChainDev* device);
// The same with the program's own list of flash-programming access modes.
bool IsFlashProgrammerDevice(XcfChainDev* device, std::initializer_list<const char*> accessModes);
// The size of a data file: bits / 8 of an ASCII bitstream (".rbt"), else
// bytes; 0 when it cannot be read.
unsigned GetDataFileSize(const std::string& path);
