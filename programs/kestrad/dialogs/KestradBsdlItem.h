#pragma once

#include <string>

class XcfChainDev;

namespace kestrad {

// One item of a BSDL file as Kestrad reads it: the words matched as written
// (the keywords in lower case, the item as given), and a message in place of
// a value for a missing file, a missing item or a malformed value.
std::string GetBsdlAttribute(const std::string& path, const std::string& item);

// Whether the chain device stands for a flash behind an FPGA: one of the
// flash-programmer pseudo devices (a "SPI Flash Programmer" is renamed
// "Flash Programmer"), or a device set to one of Kestrad's three flash
// programming access modes.
bool IsFlashProgrammerDevice(XcfChainDev* device);

} // namespace kestrad
