// The Serial Ports Setting rules with the serial cable at the far end of a
// pseudo-terminal, reached as COM2; COM1 names no device.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "cable/RecordingCableHost.h"
#include "cable/SerialPortsModel.h"
#include "cable/ports/SerialPort.h"
#include "sim/SimSerialCable.h"

namespace {

class SerialPorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(cable.Start(error)) << error;
        narv::SetSerialDevice(1, "/nonexistent/tty-of-com1");
        narv::SetSerialDevice(2, cable.DevicePath());
        narv::SetReadTimeout(std::chrono::milliseconds(50));
        host.serialPorts = {"COM1", "COM2", "COM2"};
    }
    void TearDown() override
    {
        cable.Stop();
        narv::SetSerialDevice(1, "");
        narv::SetSerialDevice(2, "");
        narv::SetReadTimeout(std::chrono::milliseconds(1000));
    }

    sim::SimSerialCable cable;
    cablelink::RecordingCableHost host;
};

TEST_F(SerialPorts, AutoDetectFindsThePortTheCableAnswersOn)
{
    host.settings[cablelink::kSetupKeyBaudRate] = "9600";
    cablelink::SerialPortsModel m(host);
    m.Init();
    EXPECT_EQ(m.portBox.items, (std::vector<std::string>{"COM1", "COM2"})) << "a name repeated at once is listed once";
    EXPECT_EQ(m.portBox.selection, 0);
    EXPECT_EQ(m.cableBox.text, "NARV Serial");
    EXPECT_EQ(m.baudRate, "9600");
    m.AutoDetect();
    EXPECT_EQ(m.portBox.selection, 1);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].find("\r\nSetting baudrate to 9600 on COM2.\r\n"), std::string::npos) << host.boxes[0];
    EXPECT_EQ(host.Joined(host.messages), host.boxes[0]);

    // OK on the found port stores the three keys.
    EXPECT_TRUE(m.Ok());
    EXPECT_EQ(host.settings[cablelink::kSetupKeyPort], "COM2");
    EXPECT_EQ(host.settings[cablelink::kSetupKeyCable], "NARV Serial");
    EXPECT_EQ(host.settings[cablelink::kSetupKeyBaudRate], "9600");
}

TEST_F(SerialPorts, WithoutACableAutoDetectSaysSoAndOkStoresTheChoiceAfterItsReport)
{
    cable.Stop();
    host.settings[cablelink::kSetupKeyBaudRate] = "4800"; // not offered: the highest rate
    cablelink::SerialPortsModel m(host);
    m.Init();
    EXPECT_EQ(m.baudRate, "115200");
    m.AutoDetect();
    EXPECT_EQ(m.portBox.selection, 0) << "the selection stays";
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], "\r\nNo NARV Download cable connected to any of the Serial Ports.\r\n");
    EXPECT_EQ(host.Joined(host.messages), host.boxes[0]);

    m.BaudRateChosen(1);
    EXPECT_TRUE(m.Ok());
    EXPECT_NE(host.Joined(host.boxes).find("Download cable failed to communicate on COM1\r\n"), std::string::npos)
        << host.Joined(host.boxes);
    EXPECT_EQ(host.settings[cablelink::kSetupKeyPort], "COM1");
    EXPECT_EQ(host.settings[cablelink::kSetupKeyBaudRate], "9600");
}

} // namespace
