#pragma once

#include <cstdint>
#include <string>

class DeviceInfo;
class DeviceList;
class XcfChainDev;

namespace dialogs {

// The five kinds of chain record a scan writes from a database record.
enum class ScannedKind { kZev, kJtag, kBypassPlaceholder, kUnlisted, kDual };

// The record rules that differ between the programs that scan: the main
// program's by default.
struct ScanRecordRules {
    // A boundary-scan I/O vector from the family's first control.
    bool ioVector = true;
    // The platform-manager family's two-bit bypass register ("00").
    bool wideBypassFamily = true;
    // A bypass operation may be a device's first operation, not only a
    // programming one.
    bool bypassOperations = true;
    // The access mode of a "JTAG/BYTEWIDE" device.
    const char* byteWideAccess = "Adaptive";
    // Older-protocol devices: a bypass register, and no access mode.
    bool legacyBypassRegister = true;
};

// Fills a chain device (position already set) from the database record by
// the rules of its kind: name, comm, family, vendor, package, operation,
// device options, instruction length and bypass.
void FillScannedDevice(DeviceList& database, XcfChainDev& device, const DeviceInfo& record, ScannedKind kind,
                       const ScanRecordRules& rules = {});

// When more than one database device matches the ID, the device gets the
// list of their code names.
void AddSharedNames(DeviceList& database, XcfChainDev& device, const char* comm, uint32_t id);

// The bypass instruction text of a database device, n characters "0"/"1".
std::string BypassInstructionText(DeviceList& database, const DeviceInfo& record);

} // namespace dialogs
