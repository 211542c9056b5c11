// The older in-system-programming protocol on a simulated chain of its own.

#include "cable/tests/CableFixture.h"

#include "cable/CInterface.h"
#include "sim/SimLegacyChain.h"

namespace cabletest {
namespace {

using Legacy = sim::SimLegacyDevice;

// Each test runs on both the direct and the queued port path. The device sits on the board as its
// responder, so the ordinary engine calls reach it through the parallel cable's pins.
class LegacyProtocol : public CableTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        CableTest::SetUp();
        chain = std::make_shared<sim::SimLegacyChain>();
        // The tests depend on these numbers: 0xA7 is the id read back, a data scan is 16 bits long
        // and an address scan 2.
        chain->Add(std::make_unique<Legacy>("L1", 0xA7, 4, 16, 2));
        board->SetResponder(chain);
        UseParallel("BRENVOK", GetParam());
    }

    Legacy& Device() { return chain->Device(0); }

    // An instruction in the shift state, then the execute state.
    void Instruction(uint8_t opcode)
    {
        // A failed ASSERT in this helper leaves the helper alone. The test that called it runs on,
        // so the first failure reported is the one to look at.
        ASSERT_EQ(fnJumpState(qorSHIFT), 0);
        auto ir = Row(Format("%02X", opcode));
        // Scan type 0, without kScanDR, is an instruction scan.
        ASSERT_EQ(jtagShiftData(0, Legacy::kIrLength, ir.get(), nullptr, nullptr), 0);
        ASSERT_EQ(fnJumpState(qorEXECUTE), 0);
    }

    static std::string Format(const char* f, unsigned v) { return cablelink::Format(f, v); }

    std::shared_ptr<sim::SimLegacyChain> chain;
};

INSTANTIATE_TEST_SUITE_P(DirectAndQueued, LegacyProtocol, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Queued" : "Direct"; });

TEST_P(LegacyProtocol, TheIdShiftsOutInTheIdleState)
{
    CInterface ci;
    fnSetOS(GetParam());
    ci.move_to_id_state(false);
    EXPECT_EQ(ci.ProtocolState(), 0);
    EXPECT_EQ(Device().CurrentState(), Legacy::State::Idle);
    // The first id bit stands on SDO before any clock, so each round samples first and clocks
    // after; the other order would lose bit 0.
    for (int i = 0; i < 8; ++i) {
        ci.qor_SDO();
        ci.sclock();
    }
    unsigned id = 0;
    // The lowest bit comes first: 0xA7 is 10100111, so the samples arrive as 1, 1, 1, 0, 0, 1, 0,
    // 1.
    for (int i = 0; i < 8; ++i)
        id |= static_cast<unsigned>(ci.ReadBuff(i) & 1) << i;
    EXPECT_EQ(id, 0xA7u);
}

TEST_P(LegacyProtocol, ProgramsAndVerifiesARow)
{
    fnSetProtocol(ISP_PROTOCOL);
    // With both end states at execute, the engine does not leave the programming states between an
    // instruction and its data.
    fnSetEndIR(qorEXECUTE);
    fnSetEndDR(qorEXECUTE);
    ASSERT_EQ(fnJumpState(qorIDLE), 0);

    Instruction(Legacy::kErase);
    // Shifting in the opcode only loads it; the clock in the execute state lets the device carry
    // it out. Program and verify below get theirs the same way.
    RunTCK(1);
    Instruction(Legacy::kAddressShift);
    auto address = Row("2");
    ASSERT_EQ(jtagShiftData(kScanDR, 2, address.get(), nullptr, nullptr), 0);
    Instruction(Legacy::kDataShift);
    auto data = Row("5AA5");
    ASSERT_EQ(jtagShiftData(kScanDR, 16, data.get(), nullptr, nullptr), 0);
    Instruction(Legacy::kProgram);
    RunTCK(1);
    // On the queued path the device's counters and rows are meaningless until the queue has been
    // sent, so this must come before the checks.
    fnSetBufferAcess(); // what the driver queue holds reaches the device
    EXPECT_EQ(Device().Erases(), 1u);
    EXPECT_EQ(Device().Programs(), 1u);
    EXPECT_EQ(sim::BitsToValue(Device().Rows()[2]), 0x5AA5u);
    EXPECT_EQ(sim::BitsToValue(Device().Rows()[1]), 0xFFFFu) << "the other rows stay erased";

    // The address is still 2 from the shift above, so verify loads the row just programmed. The
    // next data scan then shifts it out while zeros go in.
    Instruction(Legacy::kVerify);
    RunTCK(1);
    Instruction(Legacy::kDataShift);
    auto zeros = Row("0000");
    auto readBack = Zeros(2);
    ASSERT_EQ(jtagShiftData(kScanDR, 16, zeros.get(), readBack.get(), nullptr), 0);
    EXPECT_EQ(Hex(readBack.get()), "5AA5");
    fnSetBufferAcess();
}

// A part that moves its address on by itself takes row after row from one
// address shift, and its loads read them back in the same order.
TEST_P(LegacyProtocol, AnAutoIncrementingPartTakesRowAfterRow)
{
    Device().SetAutoIncrement(true);
    fnSetProtocol(ISP_PROTOCOL);
    fnSetEndIR(qorEXECUTE);
    fnSetEndDR(qorEXECUTE);
    ASSERT_EQ(fnJumpState(qorIDLE), 0);
    Instruction(Legacy::kAddressShift);
    auto zero = Row("0");
    ASSERT_EQ(jtagShiftData(kScanDR, 2, zero.get(), nullptr, nullptr), 0);
    // No address shift between the rows: 1234 lands in row 0, its program moves the address to 1,
    // and 5678 lands in row 1. That leaves the address at 2.
    for (const char* value : {"1234", "5678"}) {
        Instruction(Legacy::kDataShift);
        auto data = Row(value);
        ASSERT_EQ(jtagShiftData(kScanDR, 16, data.get(), nullptr, nullptr), 0);
        Instruction(Legacy::kProgram);
        RunTCK(1);
    }
    fnSetBufferAcess();
    EXPECT_EQ(sim::BitsToValue(Device().Rows()[0]), 0x1234u);
    EXPECT_EQ(sim::BitsToValue(Device().Rows()[1]), 0x5678u);
    EXPECT_EQ(sim::BitsToValue(Device().Rows()[2]), 0xFFFFu) << "the address moved once a program";
    EXPECT_EQ(Device().Address(), 2u);

    Instruction(Legacy::kAddressShift);
    // Programming left the address at 2, an erased row, so it has to go back to 0 before reading.
    ASSERT_EQ(jtagShiftData(kScanDR, 2, zero.get(), nullptr, nullptr), 0);
    // The second pass gets 5678 without a new address, so a verify moves the address on as a
    // program does.
    for (const char* value : {"1234", "5678"}) {
        Instruction(Legacy::kVerify);
        RunTCK(1);
        Instruction(Legacy::kDataShift);
        auto zeros = Row("0000");
        auto readBack = Zeros(2);
        ASSERT_EQ(jtagShiftData(kScanDR, 16, zeros.get(), readBack.get(), nullptr), 0);
        EXPECT_EQ(Hex(readBack.get()), value);
    }
    fnSetBufferAcess();
}

TEST_P(LegacyProtocol, ExecuteMovesByTheProtocolState)
{
    CInterface ci;
    fnSetOS(GetParam());
    ci.move_to_reset_state();
    EXPECT_EQ(ci.ProtocolState(), -1);
    ci.execute(true);
    EXPECT_EQ(ci.ProtocolState(), 0);
    // The state goes from -1 after reset to 0, then up to 2 with these two calls. It does not keep
    // rising: the call from state 2 ends in state 1.
    ci.execute(true);
    ci.execute(true);
    ASSERT_EQ(ci.ProtocolState(), 2);
    // Sends what the earlier moves queued, so that the write log started below holds the next
    // execute alone.
    fnSetBufferAcess();

    // From state 2: three clocks with MODE high and two plain ones.
    std::shared_ptr<sim::SimParallelPort> port = sim::AttachedPort();
    // Rising edges are found by comparing neighbouring writes. Starting from the port's present
    // value keeps a clock line that is already high from counting as an edge.
    uint8_t before = port->DataRegister();
    port->SetWriteLog(true);
    ci.execute(true);
    // The queued clocks have to reach the port before its log is read.
    fnSetBufferAcess();
    int modeHigh = 0;
    int modeLow = 0;
    for (const auto& w : port->WriteLog()) {
        if (w.reg != platform::PortRegister::Data)
            continue;
        // MODE is taken from the same write that raises the clock, as this is the level the device
        // sees at the edge.
        if ((w.value & kPinTck) && !(before & kPinTck))
            ++((w.value & kPinTms) ? modeHigh : modeLow);
        before = w.value;
    }
    EXPECT_EQ(modeHigh, 3);
    EXPECT_EQ(modeLow, 2);
    EXPECT_EQ(ci.ProtocolState(), 1);
}

using LegacyStore = CableTest;

// The direct path keeps the samples itself (the driver path in its queue).
TEST_F(LegacyStore, TheReadBackStoreGrowsWithItsSamples)
{
    UseParallel("BRENVOK");
    CInterface ci;
    // No clock is made, so each sample is 1. A 0 from ReadBuff below can then only mean an index
    // outside the store.
    for (int i = 0; i < 500000; ++i)
        ci.qor_SDO();
    EXPECT_EQ(ci.ReadBackCount(), 500000);
    EXPECT_EQ(ci.ReadBuff(499999), 1) << "SDO idles high";
    EXPECT_EQ(ci.ReadBuff(500000), 0) << "past the samples";
    EXPECT_EQ(ci.ReadBuff(-1), 0);
}

// The composer on a simulated USB cable: the gathered bits reach the chain
// in one bulk shift, and the captured bits come back as samples.
class LegacyComposer : public CableTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LegacyComposer, BitsGoToTheUsbCableInOneShift)
{
    // Nine bits do not fill whole bytes, which brings the padding of the last byte into the test.
    SelectOnUsb(GetParam(), 9, "081");
    ASSERT_EQ(fnJumpState(SHIFT_DR), 0);
    CInterface ci;
    ci.jone(); // MODE is not composed: jone is one
    for (int i = 0; i < 7; ++i)
        ci.zero();
    ci.one();
    // Bits are packed from the top of each byte: 1 and seven zeros make 0x80, and the ninth bit
    // starts a second byte, followed by seven fill bits.
    EXPECT_EQ(ci.ComposedBytes(), (std::vector<uint8_t>{0x80, 0x80}));
    // Adding both libraries' counters lets one check serve either cable.
    const uint64_t before = platform::ftdi::Stats().scanCalls + platform::usblink::Stats().shiftCalls;
    EXPECT_EQ(ci.pump(1, 0, 1, 1), 0);
    EXPECT_EQ(platform::ftdi::Stats().scanCalls + platform::usblink::Stats().shiftCalls, before + 1);
    EXPECT_EQ(ci.ComposedBits(), 0);
    // The two cables stop in different states after the exit, so code that goes on from here must
    // not assume one of them.
    EXPECT_EQ(Chain().State(), GetParam() ? sim::TapState::Exit1DR : sim::TapState::PauseDR) << "the exit flag";
    // The register's captured bits, first out first, fill bits stored too.
    const int expected[] = {1, 0, 0, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ci.ReadBuff(i), expected[i]) << i;
    // Two whole bytes were shifted, so 9 register bits and 7 fill bits are stored; a reader has to
    // know the register's length.
    EXPECT_EQ(ci.ReadBackCount(), 16);
    fnJumpState(IDLE);
    EXPECT_EQ(HexOfBits(Chain().Device(0).UpdatedValue("DATA"), 3), "101") << "the first composed bit went first";
    // The first pump emptied the composer, and an empty one gives 1 instead of 0.
    EXPECT_EQ(ci.pump(1, 0, 1, 1), 1) << "nothing composed";
}

INSTANTIATE_TEST_SUITE_P(Cables, LegacyComposer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Ftdi" : "EzUsb"; });

TEST_F(CableTest, TheComposerPumpsNothingWithoutAUsbCable)
{
    UseParallel("BRENVOK");
    CInterface ci;
    // Composing is switched on, yet on a parallel cable pump gives the result 1.
    ci.qor_compose(true);
    EXPECT_EQ(ci.pump(1, 0, 1, 1), 1);
}

} // namespace
} // namespace cabletest
