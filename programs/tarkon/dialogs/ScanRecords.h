#pragma once

#include <cstdint>
#include <string>

class DeviceInfo;
class DeviceList;
class XcfChainDev;

namespace dialogs {

// The five kinds of chain record a scan writes from a database record.
enum class ScannedKind { kZev, kJtag, kBypassPlaceholder, kUnlisted, kDual };

// Fills a chain device (position already set) from the database record by
// the rules of its kind: name, comm, family, vendor, package, operation,
// device options, instruction length and bypass.
void FillScannedDevice(DeviceList& database, XcfChainDev& device, const DeviceInfo& record, ScannedKind kind);

// When more than one database device matches the ID, the device gets the
// list of their code names.
void AddSharedNames(DeviceList& database, XcfChainDev& device, const char* comm, uint32_t id);

// The bypass instruction text of a database device, n characters "0"/"1".
std::string BypassInstructionText(DeviceList& database, const DeviceInfo& record);

} // namespace dialogs
