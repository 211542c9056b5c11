/*
 * Reads and writes the stored cable and port settings, and turns a port's text into the addresses
 * or names that reach it. The readers put a default in place of an empty or unusable setting, so
 * callers get a usable value. The table of fixed parallel ports serves both ParsePortSetting and
 * the messages, which therefore spell a known address the same way.
 */
#include "programs/tarkon/dialogs/PortCableSettings.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "base/BString.h"
#include "cable/SimCable.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace dialogs {

std::string ReadPortCableSetting(tarkon::ShellContext& context, const char* key)
{
    return tarkon::ReadSetting(context, kPortCableSection, key);
}

void WritePortCableSetting(tarkon::ShellContext& context, const char* key, const std::string& value)
{
    tarkon::WriteSetting(context, kPortCableSection, key, value);
}

std::string ReadCableSetting(tarkon::ShellContext& context)
{
    std::string cable = ReadPortCableSetting(context, kKeyCable);
    return cable.empty() ? kCableBrenvok : cable;
}

std::string ReadPortSetting(tarkon::ShellContext& context)
{
    std::string port = ReadPortCableSetting(context, kKeyPort);
    return port.empty() ? kDefaultPort : port;
}

bool ReadFlagSetting(tarkon::ShellContext& context, const char* key)
{
    // The match is exact: an empty setting or "true" in small letters reads as false.
    return ReadPortCableSetting(context, key) == "TRUE";
}

int ReadBaudRateSetting(tarkon::ShellContext& context)
{
    const std::string text = ReadPortCableSetting(context, kKeyBaudRate);
    char* end = nullptr;
    const long rate = std::strtol(text.c_str(), &end, 10);
    // Text without a leading number, zero, negatives and rates above 10000000 give the default.
    // Text after the digits is ignored, so "9600x" reads as 9600.
    if (text.empty() || end == text.c_str() || rate <= 0 || rate > 10000000)
        return kDefaultBaudRate;
    return static_cast<int>(rate);
}

namespace {

struct FixedPort {
    const char* text;
    uint16_t base;
};
constexpr FixedPort kFixedPorts[] = {{"0x03BC", 0x3BC}, {"0x0378", 0x378}, {"0x0278", 0x278}};

bool IsComPort(const std::string& text)
{
    return text.size() == 4 && text.compare(0, 3, "COM") == 0 && text[3] >= '1' && text[3] <= '4';
}

const char* FixedPortText(uint16_t base)
{
    for (const FixedPort& port : kFixedPorts)
        if (port.base == base)
            return port.text;
    return nullptr;
}

} // namespace

// Tries the forms in turn: fixed address, COM1 to COM4, USB name, then any hexadecimal number. The
// number has to come last, because the scan would take the C of "COM1" as 0xC and the E of
// "EzUSB-" as 0xE. Empty text leaves everything but the text at its default.
PortSetting ParsePortSetting(const std::string& text)
{
    PortSetting port;
    port.text = text;
    if (text.empty())
        return port;
    for (const FixedPort& fixed : kFixedPorts) {
        if (text == fixed.text) {
            port.output = fixed.base;
            // The input address is the one right after the output: 0x378 gives 0x379.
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
    unsigned long value = 0;
    // The 0x prefix is optional here, so "378" and "0x378" both give 0x378. Text that is no number
    // ends up as output 0 and input 1.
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

// A simulated cable is reported as the type it is wired as; other names pass through unchanged.
std::string WiredCableType(const std::string& cable)
{
    if (cable != kCableSim)
        return cable;
    return cablelink::SimCableWiredAsPelmor() ? kCablePelmor : kCableBrenvok;
}

std::string FormatText(const char* format, const std::string& value)
{
    // The first call only measures. The buffer gets one more byte for the terminating zero, which
    // the last resize drops again. The format must take exactly one string.
    const int size = std::snprintf(nullptr, 0, format, value.c_str());
    if (size <= 0)
        return format;
    std::string out(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, value.c_str());
    out.resize(static_cast<size_t>(size));
    return out;
}

std::string ParallelNotDetectedText(uint16_t output, const std::string& portText)
{
    // A fixed port shows the table's spelling, so 0x378 prints as 0x0378 however the user typed
    // it; other addresses show portText.
    const char* fixed = FixedPortText(output);
    return FormatText("qorDOWNLOAD cable not detected on parallel port address %s.\r\n", fixed ? fixed : portText);
}

std::string ParallelPowerOffText(uint16_t output, const std::string& portText)
{
    const char* fixed = FixedPortText(output);
    return FormatText("qorDOWNLOAD cable detected on parallel port address %s.\r\nHowever, the board power is not "
                      "turned ON.\r\n",
                      fixed ? fixed : portText);
}

} // namespace dialogs
