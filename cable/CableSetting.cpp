#include "cable/CableSetting.h"

#include <cstdio>

#include "base/BString.h"
#include "base/TextFormat.h"
#include "cable/SimCable.h"

namespace cablelink {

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

std::string WiredCableType(const std::string& cable)
{
    if (cable != "SIM")
        return cable;
    return SimCableWiredAsPelmor() ? "PELMOR" : "BRENVOK";
}

PortSetting ParsePortSetting(const std::string& text)
{
    PortSetting port;
    port.text = text;
    if (text.empty())
        return port;
    for (const FixedPort& fixed : kFixedPorts) {
        if (text == fixed.text) {
            port.output = fixed.base;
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

} // namespace cablelink
