#pragma once

#include <memory>
#include <string>

#include "cable/BitStream.h"

class IscChain;
class XcfProject;

namespace tarkon {
struct ShellContext;
}

// What the SVF builders and the operation engine share about a whole chain:
// the operation names of its enable and disable frames, its bypass
// streams and its IEEE 1532 model.
namespace svfgen {

// The operation names of one access mode in an enable or disable frame:
// idle is what a device that takes no part in the enable runs.
struct FrameNames {
    const char* mode;
    const char* idle;
    const char* enable;
    const char* disable;
    // Only the operation engine's frames know the mode; the SVF builders
    // give such a device the plain names.
    bool engineOnly;
};

// The names of the access mode (the plain "Enable Only" row when none
// fits); engine: the operation engine's rows count too.
const FrameNames& FrameNamesFor(const char* accessMode, bool engine);

// A scan stream of bits from a "0"/"1" text (first character the most
// significant bit), as long as the text says, at least one bit.
jtagShiftBitStream StreamOfText(const std::string& text, int bits);

// The algorithm of a device the database does not know, which only stays
// in bypass (an existing file is kept); false when it cannot be written,
// with the system's cause in why when given.
bool WriteBypassOnlyAlgorithm(const std::string& path, std::string* why = nullptr);

// The IEEE 1532 model of a project: every device that is not a bypass
// type gets its family's standard bypass, and the devices without IEEE
// 1532 work are named "JTAG-NOP". Null when no device has such work.
std::unique_ptr<IscChain> BuildIscChainModel(tarkon::ShellContext& context, const XcfProject* project);

} // namespace svfgen

class DeviceInfo;
class SVPTurboChain;
class XcfChain;
class XcfChainDev;

namespace svfgen {

// What a device of the chain holds while the others are driven: its
// instruction length ("JTAG-SVF" and "JTAG-STAPL" devices count their
// file's), its BYPASS bits (ones where the record gives fewer or none) and
// its bypass register (one bit for a file device without a record).
struct DeviceBypass {
    int instructionLength = 0;
    std::string instruction;
    int dataLength = 0;
    std::string data;
};

// The device at position (from 1, for the messages) of the chain; false
// after the message (box and log, unless report is false) when its length
// cannot be read or no device has it.
bool ChainDeviceBypass(tarkon::ShellContext& context, const XcfChain& chain, const XcfChainDev& device, int position,
                       DeviceBypass& out, bool report = true);

// Why a turbo run refuses a device whose operation its turbo algorithm
// does not list; the line names the device and the operation before it.
inline constexpr const char* kTurboCannotRun = "The turbo process cannot run this operation.";

// One device of a turbo chain as its caller chose it, for the assembly that
// the operation engine's turbo runs and the turbo file builders share.
struct TurboEntry {
    XcfChain* chain = nullptr;
    XcfChainDev* device = nullptr;
    DeviceInfo* record = nullptr; // null: the database does not know it (bypass only)
    std::string operation;        // the selected operation
    int operationGroup = 0;
    bool dynamic = false;       // some device of the chain has "Dynamic IO"
    std::string algorithmPath;  // where its turbo algorithm is written
    const char* failure = "";   // the line a failure ends with
    std::string* writeError = nullptr; // gets why the algorithm could not be written
    // An operation the turbo algorithm does not list is refused with a line
    // that names the device and its operation (a run on the cable), rather
    // than with the processor's own text alone.
    bool refuseUnlisted = false;
};

// Adds the device to the turbo chain: its bypass instruction and data (bit
// by bit from their texts), lengths, group and operation, and its turbo
// algorithm, kept from an earlier run, composed from the family's turbo
// template, or the bypass-only one. 0, or the failure after its messages.
int AddTurboDevice(tarkon::ShellContext& context, SVPTurboChain& turbo, const TurboEntry& entry);

// True when the entry's turbo algorithm (composed as the assembly would,
// without a word) does not list its operation, so that a run can refuse it
// before anything reaches the cable; false also where it cannot tell.
bool TurboAlgorithmLacks(tarkon::ShellContext& context, const TurboEntry& entry);
// The refusal's line: "Device%d %s: <operation>: " and the reason.
void ReportTurboCannotRun(tarkon::ShellContext& context, const XcfChainDev& device, const std::string& operation);

// The operation select of a chain's turbo algorithm mask, as the cable's
// turbo runs and the tester vectors take it.
int OperationSelect(int mask);
// The same for a generated turbo file (SVF, STAPL, slim TKE): their table
// gives masks 4 to 30 the group 2 and never selects group 3.
int GeneratedOperationSelect(int mask);

} // namespace svfgen
