#pragma once

#include <string>
#include <vector>

class BCString;
class DeviceList;
class XcfProject;

namespace rules {

// What a per-device row of an embedded chain check tests.
enum class DeviceRuleKind {
    NotCompliant,   // family not IEEE 1532 compliant (or unknown) and operation not exactly "Bypass"
    AccessModeOnly, // an access mode is set and is not exactly `mode`
    AccessMode,     // the access mode is exactly `mode`
    DynamicIO,      // I/O state 0 is "Dynamic IO", any case
    ReadAndSave,
    Checksum,       // checksum or data-CRC operation
    ReadDone,
    Bypass,         // never refuses: the device counts as bypassed and the rows after it are skipped
    Display,        // a read operation, or the name holds "display" in any case
};

// One row: its test, the refusal text and, for the access-mode rows, the mode.
struct DeviceRule {
    DeviceRuleKind kind;
    std::string message;
    std::string mode;
};

// The limits of one embedded file format, in the order they are tried. An
// empty project-level text switches that rule off.
struct EmbeddedChainRules {
    std::string turbo;           // program mode "turbo", any case
    std::string synchronized;    // sequential enable/disable off
    std::string multipleChains;  // two or more chains
    std::string iscComm;         // the chain communication text of an ISC chain, any case
    std::string iscChain;
    std::string multipleDevices; // two or more devices in the first chain
    std::vector<DeviceRule> devices;
    std::string allBypass;       // every device bypassed, an empty chain included
};

// product + " does not support " + what + ".\r\n"
std::string NotSupported(const std::string& product, const std::string& what);

// The rows every embedded format shares after its access-mode rows, worded
// for product: dynamic I/O, read and save, checksum, read DONE, bypass,
// display.
std::vector<DeviceRule> CommonDeviceRules(const std::string& product);

// The limits most embedded formats share, worded for product: no turbo, no
// synchronized enable and disable, one chain, no ISC chain of iscComm, no
// device that is not IEEE 1532 compliant, one device when oneDevice; when
// onlyAccessMode is not empty, every device in that access mode (else the
// accessRefusal text); then the common rows and no all-bypass chain.
EmbeddedChainRules StandardEmbeddedRules(const std::string& product, const std::string& iscComm, bool oneDevice,
                                         const std::string& onlyAccessMode = "",
                                         const std::string& accessRefusal = "");

// True when the project passes every rule (also when it has no first
// chain); else false with the first refusal's text in message, which is
// left untouched on success.
bool CheckEmbeddedChain(const XcfProject& project, const DeviceList& database, const EmbeddedChainRules& rules,
                        BCString& message);

// The Slim TKE page's own limits: turbo is allowed (it has a builder),
// access modes other than JTAG are refused.
const EmbeddedChainRules& SlimTkePageRules();

} // namespace rules
