#pragma once

// What a user is told when the system will not let them open a USB cable.

#include <cstdint>
#include <string>

namespace platform {

// The udev rule line that lets the users at the seat and the group plugdev
// open a USB device of these IDs.
std::string UdevRule(uint16_t vendor, uint16_t product);

// The message for a device of these IDs that this user may not open: where
// the rules file is, the line itself, and what to do after.
std::string UsbAccessDeniedText(uint16_t vendor, uint16_t product);

} // namespace platform
