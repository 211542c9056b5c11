// What every program's cable start-up reads the same way: the "Port" forms,
// the driver texts and the parallel-port texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cable/CableSetting.h"

namespace {

using cablelink::PortSetting;

TEST(CableSetting, PortTextsGiveTheirPortsAndCables)
{
    struct Case {
        const char* text;
        PortSetting::Kind kind;
        uint16_t output;
        uint16_t input;
        const char* name;
    };
    const Case cases[] = {
        {"", PortSetting::kParallel, 0x378, 0x379, ""},
        {"0x03BC", PortSetting::kParallel, 0x3BC, 0x3BD, ""},
        {"0x0278", PortSetting::kParallel, 0x278, 0x279, ""},
        {"3BC", PortSetting::kParallel, 0x3BC, 0x3BD, ""},
        {"0x378", PortSetting::kParallel, 0x378, 0x379, ""},
        {"2F8", PortSetting::kParallel, 0x2F8, 0x2F9, ""},
        {"COM2", PortSetting::kSerial, 0x378, 0x379, "COM2"},
        {"EzUSB-0", PortSetting::kUsb, 0x378, 0x379, "EzUSB-0"},
        {"ftusb-1", PortSetting::kUsb, 0x378, 0x379, "ftusb-1"},
    };
    for (const Case& c : cases) {
        const PortSetting port = cablelink::ParsePortSetting(c.text);
        EXPECT_EQ(port.kind, c.kind) << c.text;
        EXPECT_EQ(port.output, c.output) << c.text;
        EXPECT_EQ(port.input, c.input) << c.text;
        EXPECT_EQ(c.kind == PortSetting::kUsb ? port.usbName : port.comPort, c.name) << c.text;
    }
}

// The driver texts keep their first line; what follows is how Linux gives
// a user the port or the cable, with no Windows installation left in it.
TEST(CableSetting, DriverTextsKeepTheirFirstLineAndGiveTheLinuxHint)
{
    struct Case {
        const char* text;
        const char* first;
        std::vector<const char*> hints;
    };
    const Case cases[] = {
        {cablelink::kTextParallelDriver, "Failed to Load BVK WinNT/2000/XP Parallel Port Driver.\r\n", {"/dev/parportN", "ppdev", "qordriverinstl"}},
        {cablelink::kTextNtDriver, "Fail to Load Windows NT/2000/XP Driver.\r\n", {"/dev/parportN", "ppdev", "qordriverinstl"}},
        {cablelink::kTextFtdiOpen, "Failed to Open FTDI USB port.\r\n", {"scripts/60-tarkon-cables.rules", "plugdev", "qordriverinstl"}},
        {cablelink::kTextUsbDriver, "Failed to Load BVK Windows USB Driver.\r\n", {"scripts/60-tarkon-cables.rules", "plugdev", "qordriverinstl"}},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        EXPECT_EQ(text.rfind(c.first, 0), 0u) << text;
        const std::string rest = text.substr(std::string(c.first).size());
        for (const char* hint : c.hints)
            EXPECT_NE(rest.find(hint), std::string::npos) << hint << "\n" << rest;
        for (const char* windows : {"Windows", "WinNT", "Help topic", "Installing/Uninstalling"})
            EXPECT_EQ(rest.find(windows), std::string::npos) << windows << "\n" << rest;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    }
}

TEST(CableSetting, NotDetectedTextNamesFixedPortsOrThePortText)
{
    EXPECT_EQ(cablelink::ParallelNotDetectedText(0x3BC, "3BC"),
              "qorDOWNLOAD cable not detected on parallel port address 0x03BC.\r\n");
    EXPECT_EQ(cablelink::ParallelNotDetectedText(0x2F8, "2F8"),
              "qorDOWNLOAD cable not detected on parallel port address 2F8.\r\n");
    EXPECT_EQ(cablelink::ParallelPowerOffText(0x378, ""),
              "qorDOWNLOAD cable detected on parallel port address 0x0378.\r\nHowever, the board power is not turned "
              "ON.\r\n");
}

TEST(CableSetting, TheSimulatedCableIsDrivenAsItsBoardIsWired)
{
    EXPECT_EQ(cablelink::WiredCableType("USB2"), "USB2");
    EXPECT_EQ(cablelink::WiredCableType("PELMOR"), "PELMOR");
    // Without a board of its own the simulated cable is the default board's BRENVOK.
    EXPECT_EQ(cablelink::WiredCableType("SIM"), "BRENVOK");
}

} // namespace
