#pragma once

// What every program's cable start-up reads the same way: the parallel
// cable a cable type is driven as, what a "Port" text names, and the
// texts a start-up reports its failures in. Tarkon's cable start-up and
// StaplStepper's cable preparation share them.

#include <cstdint>
#include <string>
#include <vector>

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

// A cable driver that fails is told in the suite's words and then in this
// system's: the first line as the suite has always written it, then why
// Linux would not give the port or the cable (in the port or USB layer's
// own words, where it said), what to do about it, and where to look further.
// Tarkon's texts, Kestrad's, the steppers' and the station's.
std::string TextParallelDriver(); // "Failed to Load BVK WinNT/2000/XP Parallel Port Driver."
std::string TextNtDriver();       // the steppers' "Fail to Load Windows NT/2000/XP Driver."
std::string TextPelmorNotDetected(); // Tarkon's "Cable not detected." of the PELMOR cable
std::string TextUsbDriver();      // "Failed to Load BVK Windows USB Driver."
std::string TextFtdiOpen();       // "Failed to Open FTDI USB port."
std::string TextFtdiDriver();     // the steppers' "Failed to Load FTDI USB Driver."

// Why the last USB cable the engine tried to open would not open, in the USB
// layer's words (a device this user may not open, none attached); empty
// when it opened, or when the cable it opened failed afterwards.
std::string UsbOpenCause();

// TextUsbDriver with the causes a caller gathered itself (the station tries
// an EZ-USB and then an FTDI cable): the empty ones are left out.
std::string TextUsbDriver(const std::vector<std::string>& causes);

inline constexpr const char* kTextUsbPowerOff =
    "qorDOWNLOAD cable detected on USB Port.\r\nHowever, the board power is not turned ON.\r\n";
// The wait for a cable that another process holds ran past its limit
// ("Mutex Setting"/"Max Delay Time"): the run does not share the cable.
inline constexpr const char* kTextCableHeld =
    "\r\nThe cable is still in use by another process after the longest wait (\"Max Delay Time\" of \"Mutex "
    "Setting\").\r\n";

} // namespace cablelink
