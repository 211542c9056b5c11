/*
 * Two kinds of line-level hardware are simulated here: an MPSSE chip driven by command bytes, and
 * an I2C bus driven by single line changes. The MPSSE fixture opens a channel on the default board
 * and sends raw bytes, then checks the answer bytes, or the clock edges and TAP state that reached
 * the chain. The I2C fixture acts as the bus master, with start, stop, write and read composed
 * from Drive calls. Each helper leaves the clock low, apart from the stop, so that they can follow
 * one another in any legal transfer.
 */
#include <gtest/gtest.h>

#include "platform/ftdi/Mpsse.h"
#include "sim/SimMpsse.h"
#include "sim/SimSession.h"
#include "sim/tests/SimTestUtil.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace op = platform::ftdi::mpsse;

class SimMpsse : public ::testing::Test {
protected:
    // The channel has to be set before List, because Open takes an entry of that list. The ASSERTs
    // leave only this function, not the test that calls it.
    void Open(platform::ftdi::Chip chip = platform::ftdi::Chip::FT2232H, std::shared_ptr<sim::MpsseWiring> wiring = {})
    {
        std::string error;
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default", error);
        ASSERT_TRUE(board) << error;
        bus = std::make_unique<sim::SimFtdiBus>(board);
        sim::SimFtdiChannel c;
        c.chip = chip;
        c.wiring = wiring;
        bus->SetChannels({c});
        std::vector<platform::ftdi::DeviceEntry> list;
        ASSERT_EQ(bus->List(list, error), platform::ftdi::kDeviceOk);
        int result = 0;
        chip_ = bus->Open(list.at(0), result, error);
        ASSERT_TRUE(chip_) << error;
    }
    // Reads with a timeout of 0 and returns what is there, at most 64 bytes. An empty result means
    // that the commands gave no answer.
    Bytes Send(const Bytes& commands)
    {
        EXPECT_EQ(chip_->Write(commands.data(), commands.size()), platform::ftdi::kDeviceOk);
        Bytes answer(64);
        const int n = chip_->Read(answer.data(), answer.size(), 0);
        answer.resize(static_cast<size_t>(n));
        return answer;
    }
    std::shared_ptr<sim::SimBoard> board;
    std::unique_ptr<sim::SimFtdiBus> bus;
    std::unique_ptr<platform::ftdi::FtdiDevice> chip_;
};

TEST_F(SimMpsse, UnknownCommandsAreEchoedAsTheChipDoes)
{
    Open(platform::ftdi::Chip::FT2232D);
    EXPECT_EQ(Send({0xAA, 0xAB}), (Bytes{0xFA, 0xAA, 0xFA, 0xAB}));
    // The older chip does not know that kClockBits takes an argument, so it treats the 0x00 as a
    // third unknown command. With the two above that makes 5 bad commands.
    EXPECT_EQ(Send({op::kDivideBy5Off, op::kClockBits, 0x00}), (Bytes{0xFA, 0x8A, 0xFA, 0x8E, 0xFA, 0x00}))
        << "high-speed commands are unknown to the full-speed chip";
    EXPECT_EQ(bus->Stats().badCommands, 5u);
}

TEST_F(SimMpsse, LoopbackShowsTheBitOrderOfEachCommand)
{
    Open();
    struct Case {
        const char* name;
        Bytes command;
        Bytes answer;
    };
    // Length fields hold the count less one, so 0x03 means 4 bits. LSB first, 0x0A goes out as 0,
    // 1, 0, 1 and the bits enter at the top, leaving 0xA0; MSB first, 0xA0 goes out as 1, 0, 1, 0
    // and enters from the bottom as 0x0A. The TMS command clocks 3 bits while bit 7 holds TDI
    // high, so three ones fill the top: 0xE0.
    const Case cases[] = {
        {"bytes, LSB first", {op::kBytesInOutLsb, 0x01, 0x00, 0x5A, 0xC3}, {0x5A, 0xC3}},
        {"4 bits, LSB first: in at the top", {op::kBitsInOutLsb, 0x03, 0x0A}, {0xA0}},
        {"4 bits, MSB first: in at the bottom",
         {op::kWriteTdi | op::kReadTdo | op::kBitMode | op::kWriteOnFalling, 0x03, 0xA0},
         {0x0A}},
        {"TMS bits read TDI held from bit 7", {op::kTmsInOut, 0x02, 0x80}, {0xE0}},
    };
    Send({op::kLoopbackOn});
    for (const Case& c : cases)
        EXPECT_EQ(Send(c.command), c.answer) << c.name;
}

TEST_F(SimMpsse, CommandsSplitAcrossWritesRunWhenWhole)
{
    Open();
    Send({op::kTmsOut, 0x00, 0x00});
    EXPECT_EQ(board->Chain().RisingEdges(), 0u) << "the lines are inputs until the low byte is set";
    // The direction byte 0x0B makes bits 0, 1 and 3 outputs, which are TCK, TDI and TMS; TDO on
    // bit 2 stays an input. The value 0x08 starts with TMS high and TCK low.
    Send({op::kSetLow, 0x08, 0x0B});
    // Opcode and length without the data byte: the chip keeps them and clocks nothing until the
    // rest arrives.
    EXPECT_EQ(Send({op::kTmsOut, 0x04}), Bytes{});
    EXPECT_EQ(board->Chain().RisingEdges(), 0u);
    // 0x1F completes the command: length 4 means 5 bits, all ones, which resets the TAP. The
    // second command clocks a single 0 to reach Run-Test/Idle, so there are 5 + 1 = 6 edges.
    EXPECT_EQ(Send({0x1F, op::kTmsOut, 0x00, 0x00}), Bytes{});
    EXPECT_EQ(board->Chain().RisingEdges(), 6u);
    EXPECT_EQ(board->Chain().State(), sim::TapState::RunTestIdle);
    // Shift-IR, then the instruction registers' capture comes out on TDO.
    Send({op::kTmsOut, 0x03, 0x03});
    EXPECT_EQ(board->Chain().State(), sim::TapState::ShiftIR);
    const Bytes got = Send({op::kBytesInLsb, 0x00, 0x00});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0] & 0x03, 0x01) << "an instruction register captures ...01";
}

TEST_F(SimMpsse, UnpluggedCableTakesNothing)
{
    Open();
    // The cable is pulled after Open, so the test covers a handle that was good before as well as
    // a new listing.
    board->SetPlugged(false);
    const Bytes b = {op::kSendImmediate};
    EXPECT_EQ(chip_->Write(b.data(), b.size()), platform::ftdi::kDeviceFailed);
    std::vector<platform::ftdi::DeviceEntry> list;
    std::string error;
    bus->List(list, error);
    EXPECT_TRUE(list.empty());
    EXPECT_NE(error.find("unplugged"), std::string::npos);
}

// The I2C bus at line level, driven as a master would.
class I2cBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        eeprom = std::make_shared<sim::SimI2cEeprom>(0x50, 256, 8);
        bus.Attach(eeprom);
    }
    // The arguments of Drive are SCL and SDA. SDA falling while SCL is high is the start
    // condition. Both lines go high first, which also makes this usable as a repeated start.
    void Start()
    {
        bus.Drive(true, true);
        bus.Drive(true, false);
        bus.Drive(false, false);
    }
    // SDA goes low while SCL is low, where a change means nothing, so that its rise under a high
    // SCL is the stop condition.
    void Stop()
    {
        bus.Drive(false, false);
        bus.Drive(true, false);
        bus.Drive(true, true);
    }
    // A byte out, MSB first; true when the device acknowledged it.
    bool Write(uint8_t b)
    {
        // SDA changes only while SCL is low. A change under a high clock would be taken for a
        // start or a stop.
        for (int i = 7; i >= 0; --i) {
            bus.Drive(false, (b >> i) & 1);
            bus.Drive(true, (b >> i) & 1);
            bus.Drive(false, (b >> i) & 1);
        }
        // The master releases SDA for the ninth clock, and a device that acknowledges pulls it
        // low.
        bus.Drive(false, true);
        bus.Drive(true, true);
        const bool ack = !bus.Sda();
        bus.Drive(false, true);
        return ack;
    }
    // `ack` tells the device whether another byte is wanted. The last read of a transfer passes
    // false, so that the device lets go of SDA and the master can form a stop.
    uint8_t Read(bool ack)
    {
        uint8_t b = 0;
        for (int i = 0; i < 8; ++i) {
            bus.Drive(false, true);
            bus.Drive(true, true);
            b = static_cast<uint8_t>(b << 1 | (bus.Sda() ? 1 : 0));
            bus.Drive(false, true);
        }
        bus.Drive(false, !ack);
        bus.Drive(true, !ack);
        bus.Drive(false, !ack);
        bus.Drive(false, true);
        return b;
    }
    sim::SimI2cBus bus;
    std::shared_ptr<sim::SimI2cEeprom> eeprom;
};

TEST_F(I2cBus, EepromWritesPagesAndReadsSequentially)
{
    Start();
    // 0xA0 is the address 0x50 shifted left by one with the write bit 0; 0xA1 below is the same
    // address for reading.
    ASSERT_TRUE(Write(0xA0));
    ASSERT_TRUE(Write(0x06));
    // Writing starts at 0x06 in a page of 8 bytes, so the third byte would belong at 0x08 and
    // wraps to 0x00.
    for (uint8_t v : {0x11, 0x22, 0x33})
        ASSERT_TRUE(Write(v));
    Stop();
    EXPECT_EQ(eeprom->Memory()[0x06], 0x11);
    EXPECT_EQ(eeprom->Memory()[0x07], 0x22);
    EXPECT_EQ(eeprom->Memory()[0x00], 0x33) << "the page of 8 bytes wraps";

    Start();
    ASSERT_TRUE(Write(0xA0));
    // This write carries only the memory address. It sets where the read after the repeated start
    // begins and changes no data.
    ASSERT_TRUE(Write(0x06));
    Start(); // repeated start
    ASSERT_TRUE(Write(0xA1));
    EXPECT_EQ(Read(true), 0x11);
    EXPECT_EQ(Read(false), 0x22);
    Stop();
    // One stop for each of the two transfers; the repeated start does not count as one.
    EXPECT_EQ(bus.Stops(), 2u);
    EXPECT_TRUE(bus.Sda()) << "released after the last byte";

    Start();
    EXPECT_FALSE(Write(0xA4)) << "no device at 0x52";
    Stop();
}

// The I2C flash beside the EEPROM: a command byte goes on the bus in scan
// order (least significant bit first), the part acknowledges what it knows,
// answers its ID code until the master stops acknowledging, leaves a
// command byte it does not know unacknowledged, and acts on a command at
// the stop.
TEST_F(I2cBus, TheFlashPartAnswersItsCommandsAndNotOthers)
{
    sim::SlaveSpiPart part;
    part.name = "SI1";
    part.idcode = 0x1A4E0EFB;
    part.rows = 2;
    part.width = 32;
    auto flash = std::make_shared<sim::SimI2cFlash>(part);
    bus.Attach(flash);
    // Write sends the highest bit first, so the byte is mirrored to put bit 0 on the bus first:
    // 0x19 = 00011001 becomes 10011000 = 0x98. Bytes that are read need the same turn.
    const auto wire = [](uint8_t b) {
        uint8_t r = 0;
        for (int i = 0; i < 8; ++i)
            r = static_cast<uint8_t>(r | ((b >> i) & 1) << (7 - i));
        return r;
    };
    Start();
    ASSERT_TRUE(Write(wire(0x19)));
    uint32_t id = 0;
    // The low byte comes first. The first three are acknowledged and the fourth is not, which ends
    // the answer.
    for (int k = 0; k < 4; ++k)
        id |= static_cast<uint32_t>(wire(Read(k < 3))) << (8 * k);
    Stop();
    EXPECT_EQ(id, 0x1A4E0EFBu);

    Start();
    EXPECT_FALSE(Write(wire(0xFF))) << "no device knows 0xFF";
    Stop();
    // The EEPROM still answers at its own address.
    Start();
    EXPECT_TRUE(Write(0xA0));
    Stop();

    Start();
    for (const uint8_t b : {wire(0x72), uint8_t{0}, uint8_t{0}})
        ASSERT_TRUE(Write(b));
    // All three bytes are acknowledged by now, so only the stop can make the difference between
    // this check and the next.
    EXPECT_FALSE(flash->Part().ProgrammingMode()) << "a command acts as its transfer ends";
    Stop();
    EXPECT_TRUE(flash->Part().ProgrammingMode());
}

} // namespace
