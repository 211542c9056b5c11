#pragma once

#include <string>

#include "base/BitText.h"
#include "rules/InstructionLength.h"

class DeviceInfo;
class SvpData;
class XcfChain;
class XcfChainDev;

// Small services that the chain view, the configuration check, the engine
// and the generators share.

// The instruction length of the first "SIR" (SVF) or "IRSCAN" (STAPL)
// statement of a file; -8 when the file cannot be opened, -1 when it has
// no such statement, kIRLengthTooLong when its number is beyond any
// device's (bkit::kMaxInstructionLength). Lines of any length.
// (One walk, in rules/, that Promwright shares.)
int GetSvfIRLength(const std::string& path);
int GetStaplIRLength(const std::string& path);

// The message for a length the two above gave that is not an instruction
// length; empty for one that is.
std::string FileIRLengthProblem(const std::string& path, int length);

// The message for the instruction length of the chain's device at position
// (from 1) when no device can have it; empty when it is 1 to
// bkit::kMaxInstructionLength bits. A device of a ZEV chain and a
// "JTAG-SVF" or "JTAG-STAPL" device may have none: a length below 1 then
// becomes 0.
std::string InstructionLengthProblem(const XcfChain& chain, const XcfChainDev& device, int position, int& length);
// The message for a bypass record whose bypass register length no device
// has (more than bkit::kMaxInstructionLength bits: the register is one bit
// or two); empty for any other.
std::string BypassLengthProblem(const XcfChainDev& device, int position);

// One item of a BSDL file in lower case ("NAME" for the entity's name, or an
// attribute such as "INSTRUCTION_LENGTH" or "IDCODE_REGISTER", a string
// value's quoted pieces joined); empty when the item is not found;
// "File given not found or cannot opened: " and the path when the file
// cannot be opened.
// Kestrad's form matches the file's words as written and answers a missing
// item or a malformed value with a message ("... not found in ...", "Syntax
// Error at row ...").
struct BsdlItemForm {
    bool caseSensitive = false;
    bool messages = false;
};
std::string GetBsdlAttribute(const std::string& path, const std::string& item, const BsdlItemForm& form = {});

// Puts a USERCODE (hexadecimal text) into a device's fuse data: a fresh
// "Usercode_TDO" (or "Usercode_TDI") row under the device's UES mask, and a
// fresh "ID" row. 0, also for a null text (nothing changed); -1 for a null
// set or device, or when memory runs out.
int ReplaceUsercodeField(SvpData* data, DeviceInfo* device, const char* usercode, int jtag);

// The temperature (degrees Celsius) of a temperature read-out code; empty
// above 63.
std::string GetDTRTemperatureText(unsigned code);

// Orders A2 before A10.
bool LessByLengthThenText(const std::string& a, const std::string& b);
bool GreaterInt(int a, int b);
