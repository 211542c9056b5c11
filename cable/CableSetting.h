#pragma once

// What every program's cable start-up reads the same way: the parallel
// cable a cable type is driven as, what a "Port" text names, and the
// texts a start-up reports its failures in. Tarkon's cable start-up and
// StaplStepper's cable preparation share them.

#include <cstdint>
#include <string>

namespace cablelink {

// The parallel cable a cable type is driven as: "SIM" as its board is wired
// ("BRENVOK" or "PELMOR"), every other type as itself.
std::string WiredCableType(const std::string& cable);

// What a "Port" text names.
struct PortSetting {
    enum Kind { kParallel, kSerial, kUsb };
    Kind kind = kParallel;
    uint16_t output = 0x378;
    uint16_t input = 0x379;
    std::string usbName;  // kUsb: the cable instance name, as written
    std::string comPort;  // kSerial: the port name, as written
    std::string text;     // the "Port" text, for the messages
};
// Empty, "0x03BC", "0x0378", "0x0278": the standard ports; "COM1" to "COM4":
// a serial port; a text holding "EzUSB-" or "FTUSB-" (either case): a USB
// cable; any other text: a hexadecimal port base ("%lX"), input port one above.
PortSetting ParsePortSetting(const std::string& text);

// True when the parallel-port base reaches a port of this computer: the
// three standard bases are /dev/parport0 to 2; other addresses reach none.
bool IsMappedParallelPort(uint16_t base);

// "qorDOWNLOAD cable not detected on parallel port address ..." and
// "... detected ... However, the board power is not turned ON.": the three
// standard bases by their fixed names, any other by the "Port" text.
std::string ParallelNotDetectedText(uint16_t output, const std::string& portText);
std::string ParallelPowerOffText(uint16_t output, const std::string& portText);

inline constexpr const char* kTextOsUnknown = "Error Detecting the Operating System.\r\n";
// A parallel-port driver failure keeps its first line; what follows tells
// how a Linux system gives a user the port.
#define TARKON_PARALLEL_ACCESS_HINT                                                                                     \
    "\r\nOn Linux the parallel port is reached through the kernel's ppdev driver and its node /dev/parportN (N the "  \
    "port's number):\r\nload the driver (sudo modprobe ppdev), and give your user the group that owns the "            \
    "node\r\n(usually lp: sudo usermod -aG lp $USER, then log in again).\r\nqordriverinstl, beside tarkon, checks "  \
    "the port nodes and your access and says what is missing.\r\n"
// Tarkon's text, and StaplStepper's.
inline constexpr const char* kTextParallelDriver =
    "Failed to Load BVK WinNT/2000/XP Parallel Port Driver.\r\n" TARKON_PARALLEL_ACCESS_HINT;
inline constexpr const char* kTextNtDriver = "Fail to Load Windows NT/2000/XP Driver.\r\n" TARKON_PARALLEL_ACCESS_HINT;
#undef TARKON_PARALLEL_ACCESS_HINT
// The USB hint: the udev rules that give the cables to their users.
#define TARKON_USB_ACCESS_HINT                                                                                          \
    "If you have not installed the udev rules of the USB cables, install them:\r\n"                                   \
    "  sudo cp scripts/60-tarkon-cables.rules /etc/udev/rules.d/\r\n"                                                  \
    "  sudo udevadm control --reload && sudo udevadm trigger\r\n"                                                      \
    "and give your user the group plugdev (sudo usermod -aG plugdev $USER, then log in again);\r\n"                    \
    "then plug the cable in again.\r\n"                                                                            \
    "qordriverinstl, beside tarkon, checks the rules and says what is missing.\r\n\r\n"
inline constexpr const char* kTextFtdiOpen =
    "Failed to Open FTDI USB port.\r\n\r\n" TARKON_USB_ACCESS_HINT
    "If you recently plugged in the cable, please wait a few seconds and try again.\r\nThis will give the operating "
    "system time to recognize the cable.\r\n";
// The steppers' setup dialog names the FTDI driver.
inline constexpr const char* kTextFtdiDriver =
    "Failed to Load FTDI USB Driver.\r\n\r\n" TARKON_USB_ACCESS_HINT
    "If you recently plugged in the cable, please wait a few seconds and try again.\r\nThis will give the operating "
    "system time to recognize the cable and load the driver.\r\n";
inline constexpr const char* kTextUsbDriver =
    "Failed to Load BVK Windows USB Driver.\r\n\r\n" TARKON_USB_ACCESS_HINT
    "If you recently plugged in the cable, please wait a few seconds and try again.\r\nThis will give the operating "
    "system time to recognize the cable.\r\n";
#undef TARKON_USB_ACCESS_HINT
inline constexpr const char* kTextUsbPowerOff =
    "qorDOWNLOAD cable detected on USB Port.\r\nHowever, the board power is not turned ON.\r\n";
// The wait for a cable that another process holds ran past its limit
// ("Mutex Setting"/"Max Delay Time"): the run does not share the cable.
inline constexpr const char* kTextCableHeld =
    "\r\nThe cable is still in use by another process after the longest wait (\"Max Delay Time\" of \"Mutex "
    "Setting\").\r\n";

} // namespace cablelink
