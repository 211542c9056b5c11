#pragma once

#include <string>

class DeviceInfo;
class SvpData;

// Small services that the chain view, the configuration check, the engine
// and the generators share.

// The instruction length of the first "SIR" (SVF) or "IRSCAN" (STAPL)
// statement of a file; -8 when the file cannot be opened, -1 when it has
// no such statement. Lines of any length.
int GetSvfIRLength(const std::string& path);
int GetStaplIRLength(const std::string& path);

// One item of a BSDL file in lower case ("NAME" for the entity's name, or an
// attribute such as "INSTRUCTION_LENGTH" or "IDCODE_REGISTER", a string
// value's quoted pieces joined); empty when the item is not found;
// "File given not found or cannot opened: " and the path when the file
// cannot be opened.
std::string GetBsdlAttribute(const std::string& path, const std::string& item);

// Puts a USERCODE (hexadecimal text) into a device's fuse data: a fresh
// "Usercode_TDO" (or "Usercode_TDI") row under the device's UES mask, and a
// fresh "ID" row. 0, also for a null text (nothing changed); -1 for a null
// set or device, or when memory runs out.
int ReplaceUsercodeField(SvpData* data, DeviceInfo* device, const char* usercode, int jtag);

// "101" gives "5"; "5" gives "0101" and "3M" gives "0011MMMM".
std::string BinToHex(const std::string& bits);
std::string HexToBin(const std::string& hex);

// The temperature (degrees Celsius) of a temperature read-out code; empty
// above 63.
std::string GetDTRTemperatureText(unsigned code);

// Orders A2 before A10.
bool LessByLengthThenText(const std::string& a, const std::string& b);
bool GreaterInt(int a, int b);
