#pragma once

#include <cstdint>
#include <string>

class DeviceInfo;

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// What the header of an application-specific BSDL file says: a file that
// cannot be read, one without the generator's mark on line 3, one of an
// older or newer generator (the version on line 5), or one of this one.
enum class AppBsdlHeader { Unreadable, NotApplicationSpecific, Older, Newer, Current };
AppBsdlHeader ReadAppBsdlHeader(const std::string& path);

// An IDCODE_REGISTER value ("0001..." most significant first) as the
// hexadecimal digits of its bytes; a first byte of four bits or fewer
// gives one digit.
std::string IdcodeDigits(const std::string& bits);

// The checks of an application-specific BSDL file for a loader device
// (header, then its IDCODE against the device's ID under its mask): 0, or
// -1 after the message (only an unreadable file is told in quiet mode).
int CheckAppBsdlFile(tarkon::ShellContext& context, const std::string& path, const DeviceInfo& device,
                     bool interactive);

} // namespace dialogs
