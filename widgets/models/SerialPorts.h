#pragma once

#include <functional>
#include <string>

// One serial port as the port chooser shows it; the strings live for the
// callback's call only.
struct SerialPortInfo {
    const char* portName;
    const char* friendlyName;
};
using EnumPortsCallback = int (*)(void* context, SerialPortInfo* info);

// Lists the ports the serial cable can open (COM1 to COM3) whose devices
// are serial ports of this machine, without opening any. True when the
// listing ran to its end or the callback stopped it; false without a
// callback.
bool EnumSerialPorts(EnumPortsCallback callback, void* context);

namespace widgets {

// The same over a sysfs tree at sysRoot (normally "/sys") and a resolver
// from "COM1".."COM3" to the device path.
bool EnumSerialPortsIn(const std::string& sysRoot, const std::function<std::string(const std::string&)>& device,
                       EnumPortsCallback callback, void* context);

} // namespace widgets
