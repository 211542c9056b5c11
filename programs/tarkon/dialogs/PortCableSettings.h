#pragma once

#include <cstdint>
#include <string>

namespace tarkon {
struct ShellContext;
}

// The settings section "Port and Cable Setting": the cable type, the port it
// hangs on and the wiring of the optional cable pins, with the reading rules
// that every cable start-up shares and the texts it reports failures in.
namespace dialogs {

inline constexpr const char* kPortCableSection = "Port and Cable Setting";

// Keys of the section.
inline constexpr const char* kKeyCable = "Cable";
inline constexpr const char* kKeyPort = "Port";
inline constexpr const char* kKeyTrstConnected = "TRST Connected";
inline constexpr const char* kKeyTrstActive = "Active State";
inline constexpr const char* kKeyQorenConnected = "QOREN Connected";
inline constexpr const char* kKeyQorenActive = "QOREN Active State";
inline constexpr const char* kKeyProgConnected = "PROG Connected";
inline constexpr const char* kKeyDoneConnected = "DONE Connected";
inline constexpr const char* kKeyInitConnected = "INIT Connected";
inline constexpr const char* kKeyLptMode = "LPT Mode";
inline constexpr const char* kKeyOriginalLptMode = "Original LPT Mode";
inline constexpr const char* kKeyRestoreLptMode = "Restore LPT Mode";
inline constexpr const char* kKeyBaudRate = "BaudRate";
inline constexpr const char* kKeyKeyPort = "KeyPort";
inline constexpr const char* kKeyMonitorConnection = "Monitor Connection";

// Cable types. "SIM" is the simulated board behind the parallel port.
inline constexpr const char* kCableBrenvok = "BRENVOK";
inline constexpr const char* kCablePelmor = "PELMOR";
inline constexpr const char* kCableUsb = "USB";
inline constexpr const char* kCableUsb2 = "USB2";
inline constexpr const char* kCableCpuParallel = "CPU Parallel";
inline constexpr const char* kCableNarvSerial = "NARV Serial";
inline constexpr const char* kCableSim = "SIM";

inline constexpr const char* kDefaultPort = "0x0378";
inline constexpr int kDefaultBaudRate = 115200;

// A key of the section through the settings store; missing reads as empty.
std::string ReadPortCableSetting(tarkon::ShellContext& context, const char* key);
void WritePortCableSetting(tarkon::ShellContext& context, const char* key, const std::string& value);
// "Cable", empty read as "BRENVOK"; "Port", empty read as "0x0378".
std::string ReadCableSetting(tarkon::ShellContext& context);
std::string ReadPortSetting(tarkon::ShellContext& context);
// Exactly "TRUE" is on.
bool ReadFlagSetting(tarkon::ShellContext& context, const char* key);
// "BaudRate" in decimal; empty or not a number reads as 115200.
int ReadBaudRateSetting(tarkon::ShellContext& context);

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

// The parallel cable a cable type is driven as: "SIM" as its board is wired
// ("BRENVOK" or "PELMOR"), every other type as itself.
std::string WiredCableType(const std::string& cable);

// The failure texts of cable start-up, shared by every starter.
inline constexpr const char* kTextOsUnknown = "Error Detecting the Operating System.\r\n";
inline constexpr const char* kTextAborted = "\r\n\tProcess aborted by user.\r\n";
// Each keeps its first line; what follows tells how a Linux system gives a
// user the port or the cable.
inline constexpr const char* kTextParallelDriver =
    "Failed to Load BVK WinNT/2000/XP Parallel Port Driver.\r\n\r\nOn Linux the parallel port is reached through the "
    "kernel's ppdev driver and its node /dev/parportN (N the port's number):\r\nload the driver (sudo modprobe ppdev), "
    "and give your user the group that owns the node\r\n(usually lp: sudo usermod -aG lp $USER, then log in "
    "again).\r\nqordriverinstl, beside tarkon, checks the port nodes and your access and says what is missing.\r\n";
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
inline constexpr const char* kTextUsbDriver =
    "Failed to Load BVK Windows USB Driver.\r\n\r\n" TARKON_USB_ACCESS_HINT
    "If you recently plugged in the cable, please wait a few seconds and try again.\r\nThis will give the operating "
    "system time to recognize the cable.\r\n";
#undef TARKON_USB_ACCESS_HINT
inline constexpr const char* kTextUsbPowerOff =
    "qorDOWNLOAD cable detected on USB Port.\r\nHowever, the board power is not turned ON.\r\n";
inline constexpr const char* kTextCableNotDetected = "Cable not detected.\r\n";
// The wait for a cable that another process holds ran past its limit
// ("Mutex Setting"/"Max Delay Time"): the run does not share the cable.
inline constexpr const char* kTextCableHeld =
    "\r\nThe cable is still in use by another process after the longest wait (\"Max Delay Time\" of \"Mutex "
    "Setting\").\r\n";
inline constexpr const char* kTextUnknownCable = "Unknown download cable type \"%s\".\r\n";

// "qorDOWNLOAD cable not detected on parallel port address ..." and
// "... detected ... However, the board power is not turned ON.": the three
// standard bases by their fixed names, any other by the "Port" text.
std::string ParallelNotDetectedText(uint16_t output, const std::string& portText);
std::string ParallelPowerOffText(uint16_t output, const std::string& portText);
// A text with one "%s" filled in.
std::string FormatText(const char* format, const std::string& value);

} // namespace dialogs
