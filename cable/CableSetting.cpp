/*
 * Turns the text of a port setting into a port kind with its addresses or name, resolves the
 * simulated cable to a wired type, and builds the messages shown when a cable or its driver cannot
 * be reached. The parser and the two address messages share one table of fixed parallel addresses,
 * so an address and its spelling stay paired. The driver messages pass through one builder, which
 * takes the causes reported by the port or USB layer and falls back to setup steps when there are
 * none. Nothing is kept here between calls.
 */
#include "cable/CableSetting.h"

#include <cstdio>

#include "base/BString.h"
#include "base/TextFormat.h"
#include "cable/SimulatedBoard.h"
#include "cable/ports/LptGate.h"
#include "platform/system/UsbAccess.h"

namespace cablelink {

namespace {

struct FixedPort {
    const char* text;
    uint16_t base;
};
constexpr FixedPort kFixedPorts[] = {{"0x03BC", 0x3BC}, {"0x0378", 0x378}, {"0x0278", 0x278}};

// Exactly COM1 to COM4 in capitals; "COM5", "COM10" and "com1" are not serial ports here.
bool IsComPort(const std::string& text)
{
    return text.size() == 4 && text.compare(0, 3, "COM") == 0 && text[3] >= '1' && text[3] <= '4';
}

// Null for an address outside the table, which callers use both as a membership test and as the
// sign to fall back on the user's own text.
const char* FixedPortText(uint16_t base)
{
    for (const FixedPort& port : kFixedPorts)
        if (port.base == base)
            return port.text;
    return nullptr;
}

} // namespace

// Only the exact name "SIM" is resolved, from the simulated board's current wiring; other names,
// even an empty one, come back unchanged.
std::string WiredCableType(const std::string& cable)
{
    if (cable != "SIM")
        return cable;
    return SimCableWiredAsPelmor() ? "PELMOR" : "BRENVOK";
}

// The order of the tests matters: the hexadecimal read at the end would accept the leading C of
// "COM1" as 0xC and the E of "EzUSB-0" as 0xE, so the named ports must be recognised first. Empty
// text leaves the other fields at their defaults.
PortSetting ParsePortSetting(const std::string& text)
{
    PortSetting port;
    port.text = text;
    if (text.empty())
        return port;
    for (const FixedPort& fixed : kFixedPorts) {
        if (text == fixed.text) {
            port.output = fixed.base;
            // The input address is the one after the output address: 0x378 gives 0x379.
            port.input = static_cast<uint16_t>(fixed.base + 1);
            return port;
        }
    }
    if (IsComPort(text)) {
        port.kind = PortSetting::kSerial;
        port.comPort = text;
        return port;
    }
    if (FindSubString(text.c_str(), "EzUSB-", 0, true) >= 0 || FindSubString(text.c_str(), "FTUSB-", 0, true) >= 0) {
        port.kind = PortSetting::kUsb;
        port.usbName = text;
        return port;
    }
    // Hexadecimal with or without "0x", so "378" gives output 0x378 and input 0x379. Text that
    // does not start as a number gives 0 and 1, and a larger value keeps its low 16 bits.
    unsigned long value = 0;
    if (std::sscanf(text.c_str(), "%lX", &value) != 1)
        value = 0;
    port.output = static_cast<uint16_t>(value);
    port.input = static_cast<uint16_t>(value + 1);
    return port;
}

bool IsMappedParallelPort(uint16_t base)
{
    return FixedPortText(base) != nullptr;
}

std::string ParallelNotDetectedText(uint16_t output, const std::string& portText)
{
    // A table address is shown in its fixed spelling, however it was typed: "378" is reported as
    // "0x0378". Another address appears as the user wrote it.
    const char* fixed = FixedPortText(output);
    return base::FormatText("qorDOWNLOAD cable not detected on parallel port address %s.\r\n",
                            fixed ? fixed : portText.c_str());
}

std::string ParallelPowerOffText(uint16_t output, const std::string& portText)
{
    const char* fixed = FixedPortText(output);
    return base::FormatText("qorDOWNLOAD cable detected on parallel port address %s.\r\nHowever, the board power is "
                            "not turned ON.\r\n",
                            fixed ? fixed : portText.c_str());
}

namespace {

// The layers below end their lines with "\n"; the cable texts with "\r\n".
std::string CrLf(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "\n" that already follows "\r" is left alone, so "a\r\nb\n" becomes "a\r\nb\r\n"; the
        // test for i == 0 keeps the look back inside the string.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// How a Linux system gives a user the port or the cable, for a failure whose
// cause nobody gave.
constexpr const char* kParallelSteps =
    "On Linux the parallel port is reached through the kernel's ppdev driver and its node /dev/parportN (N the "
    "port's number):\r\nload the driver (sudo modprobe ppdev), and give your user the group that owns the "
    "node\r\n(usually lp: sudo usermod -aG lp $USER, then log in again).\r\n";
// Needs at least one udev rules folder, since it takes the first; it runs for each USB text, even
// when a cause is known and the steps are then dropped.
std::string UsbSteps()
{
    return "If you have not installed the udev rules of the USB cables, install them:\r\n" +
           platform::CableRulesInstallSteps(platform::OwnCableRules(), platform::UdevRulesFolders().front());
}
constexpr const char* kWhereToLook =
    "qordriverinstl, beside tarkon, checks the parallel ports and the USB cables and says what is missing;\r\n"
    "the section \"Cables on Linux\" of the suite's README tells how to set them up.\r\n";
// Ends without a full stop because each caller finishes the sentence in its own way.
constexpr const char* kRecentlyPlugged =
    "\r\nIf you recently plugged in the cable, please wait a few seconds and try again.\r\nThis will give the "
    "operating system time to recognize the cable";

// Empty causes are skipped, so a caller may pass on a last error without checking it. One
// non-empty cause is enough to suppress the general steps; the pointer to further help is added
// either way.
std::string DriverText(const char* first, const std::vector<std::string>& causes, const std::string& steps)
{
    std::string text = std::string(first) + "\r\n\r\n";
    bool told = false;
    for (const std::string& cause : causes) {
        if (cause.empty())
            continue;
        text += CrLf(cause) + "\r\n";
        told = true;
    }
    return text + (told ? std::string() : steps) + kWhereToLook;
}

} // namespace

std::string TextParallelDriver()
{
    return DriverText("Failed to Load BVK WinNT/2000/XP Parallel Port Driver.", {platform::LptGateLastError()},
                      kParallelSteps);
}

std::string TextNtDriver()
{
    return DriverText("Fail to Load Windows NT/2000/XP Driver.", {platform::LptGateLastError()}, kParallelSteps);
}

std::string TextPelmorNotDetected()
{
    return DriverText("Cable not detected.", {platform::LptGateLastError()}, kParallelSteps);
}

std::string TextUsbDriver(const std::vector<std::string>& causes)
{
    return DriverText("Failed to Load BVK Windows USB Driver.", causes, UsbSteps()) + kRecentlyPlugged + ".\r\n";
}

// The cause is fetched when the text is built; an empty one brings in the udev steps.
std::string TextUsbDriver()
{
    return TextUsbDriver({UsbOpenCause()});
}

std::string TextFtdiOpen()
{
    return DriverText("Failed to Open FTDI USB port.", {UsbOpenCause()}, UsbSteps()) + kRecentlyPlugged + ".\r\n";
}

std::string TextFtdiDriver()
{
    return DriverText("Failed to Load FTDI USB Driver.", {UsbOpenCause()}, UsbSteps()) + kRecentlyPlugged +
           " and load the driver.\r\n";
}

} // namespace cablelink
