/*
 * Runs the serial cable driver and its port class against a simulated cable on a pseudo-terminal,
 * so that an exchange can be checked byte by byte. The fixture points COM2 at the simulator's
 * device before a test; the test then calls the driver and compares its return code and message
 * with the bytes, host rates and final rate the simulator logged. The cable and the JTAG object
 * are new for each test, but the device table and the read timeout belong to the narv namespace
 * and outlive them, so they are set again in tear-down.
 */
#include "cable/ports/NarVDriver.h"

#include <gtest/gtest.h>

#include "cable/ports/SerialPort.h"
#include "cable/ports/SerialPortList.h"
#include "sim/SimSerialCable.h"

namespace {

// The serial cable at the far end of a pseudo-terminal, reached as COM2.
class NarvSerial : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(cable.Start(error)) << error;
        narv::SetSerialDevice(2, cable.DevicePath());
        // A handshake that gets no answer lasts until this timeout runs out, so a short one keeps
        // the silent-cable cases quick.
        narv::SetReadTimeout(std::chrono::milliseconds(50));
    }
    void TearDown() override
    {
        cable.Stop();
        narv::SetSerialDevice(2, "");
        narv::SetReadTimeout(std::chrono::milliseconds(1000));
    }

    std::vector<int> HostRates() const
    {
        std::vector<int> rates;
        for (const auto& r : cable.Log())
            rates.push_back(r.hostRate);
        return rates;
    }

    sim::SimSerialCable cable;
    BS_JTAG jtag;
};

TEST_F(NarvSerial, DetectsTheCableAtTheBaseRate)
{
    cable.SetVersion('3', '7');
    EXPECT_EQ(jtag.init_cable("COM2", 9600), 1) << jtag.message();
    EXPECT_STREQ(jtag.message(), "NARV SERIAL cable version 3.7 detected.");
    EXPECT_EQ(jtag.baud_rate(), 19200);
    // A request for 9600 sends no rate command: the link stays at 19200, which baud_rate reports.
    EXPECT_EQ(cable.Bytes(), "rr");
}

TEST_F(NarvSerial, NegotiatesAHigherRateAndSwitchesBack)
{
    EXPECT_EQ(jtag.init_cable("com2", 115200), 1) << jtag.message();
    EXPECT_EQ(cable.Bytes(), "rrX3TX0T");
    // One entry per byte of "rrX3TX0T". The bytes r, r, X, 3 go out at 19200; the host then
    // switches, so T, X, 0 go at 115200, and the last T confirms the return to 19200.
    EXPECT_EQ(HostRates(), (std::vector<int>{19200, 19200, 19200, 19200, 115200, 115200, 115200, 19200}));
    EXPECT_EQ(cable.Rate(), 19200);
    EXPECT_STREQ(jtag.message(), "NARV SERIAL cable version 2.1 detected.");
}

TEST_F(NarvSerial, AnUnsupportedRateIsRefusedBeforeAnythingIsSent)
{
    EXPECT_EQ(jtag.init_cable("com2", 28800), -1);
    EXPECT_STREQ(jtag.message(), "Unsupported baud rate 28800.");
    EXPECT_EQ(jtag.start_jtag("com2", 28800), -1);
    EXPECT_EQ(cable.Bytes(), "");
}

TEST_F(NarvSerial, PortNamesOutsideComOneToThreeAreRefused)
{
    EXPECT_EQ(jtag.init_cable("com4", 19200), -1);
    EXPECT_STREQ(jtag.message(), "Invalid serial port selection, \"com4\"");
    // The refused name is quoted in the message, so an overlong name tests the limit on the text.
    const std::string longName(5000, 'x');
    EXPECT_EQ(jtag.init_cable(longName.c_str(), 19200), -1);
    EXPECT_LE(std::string(jtag.message()).size(), 1023u) << "the result text is bounded";
    EXPECT_EQ(narv::SerialDevice("COM1"), "/dev/ttyS0");
    EXPECT_EQ(narv::SerialDevice("Com2"), cable.DevicePath());
    EXPECT_EQ(narv::SerialDevice("lpt1"), "");
}

TEST_F(NarvSerial, JtagModeAtAHigherRate)
{
    ASSERT_EQ(jtag.start_jtag("com2", 57600), 1) << jtag.message();
    // J starts JTAG mode, X2 selects 57600, T tests the new rate and S asks for the TMS mode
    // acknowledge. clean_jtag later adds X0T to go back to 19200.
    EXPECT_EQ(cable.Bytes(), "JX2TS");
    EXPECT_EQ(cable.Rate(), 57600);
    EXPECT_EQ(jtag.clean_jtag(), 1) << jtag.message();
    EXPECT_EQ(cable.Bytes(), "JX2TSX0T");
    EXPECT_EQ(cable.Rate(), 19200);
}

TEST_F(NarvSerial, ADroppedHandshakeFailsTheCall)
{
    struct Case {
        char silent;
        int rate;
        const char* message;
    };
    // In the messages -1 is a read that got no byte, and 83 and 84 are the codes of 'S' and 'T'.
    // The 'T' case needs a rate above 19200, because no rate test is sent at the base rate.
    const Case cases[] = {
        {'J', 19200, "JTAG cable initialization failed."},
        {'S', 19200, "Received -1 expected 83, JTAG TMS mode acknowledge failed."},
        {'T', 38400, "Received -1 expected 84, JTAG baud rate test failed."},
    };
    for (const Case& c : cases) {
        cable.Silence(c.silent, 5);
        // A new object per case keeps a failed start from affecting the next one.
        BS_JTAG fresh;
        EXPECT_EQ(fresh.start_jtag("com2", c.rate), -1) << c.silent;
        EXPECT_STREQ(fresh.message(), c.message);
        cable.Silence(c.silent, 0);
    }
    cable.Silence('r', 2);
    EXPECT_EQ(jtag.init_cable("com2", 19200), -1);
    EXPECT_STREQ(jtag.message(), "The NARV SERIAL cable did not answer the version request.");
}

TEST_F(NarvSerial, CleaningUpAtTheBaseRateSendsNothing)
{
    ASSERT_EQ(jtag.start_jtag("com2", 19200), 1) << jtag.message();
    EXPECT_EQ(jtag.clean_jtag(), 1);
    EXPECT_EQ(cable.Bytes(), "JS");
    // The port is free again for the next user.
    narv::SerialPort port;
    EXPECT_TRUE(port.open("com2")) << port.message();
}

TEST_F(NarvSerial, TheSerialPortIsUsedByOneProgramAtATime)
{
    narv::SerialPort first;
    ASSERT_TRUE(first.open("com2")) << first.message();
    narv::SerialPort second;
    EXPECT_FALSE(second.open("com2"));
    EXPECT_EQ(std::string(second.message()), "Could not open comm port com2 (" + cable.DevicePath() + ").");
    // The failed open leaves no port behind, so a read gives 0 and a close gives false, each with
    // its own message.
    EXPECT_EQ(second.read_byte(), 0);
    EXPECT_STREQ(second.message(), "Bad port in read operation!");
    EXPECT_FALSE(second.close());
    EXPECT_STREQ(second.message(), "Bad port in close operation!");
}

TEST(SerialPortList, NoCallbackListsNothing)
{
    EXPECT_FALSE(EnumSerialPorts(nullptr, nullptr));
}

} // namespace
