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

namespace widgets {

// Lists the ports COM1 to COM3 whose devices (by `device`, a resolver from
// "COM1".."COM3" to the device path) are serial ports in the sysfs tree at
// sysRoot (normally "/sys"), without opening any. True when the listing ran
// to its end or the callback stopped it; false without a callback.
bool EnumSerialPortsIn(const std::string& sysRoot, const std::function<std::string(const std::string&)>& device,
                       EnumPortsCallback callback, void* context);

} // namespace widgets
