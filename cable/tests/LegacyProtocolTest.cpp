// The older in-system-programming protocol on a simulated chain of its own.

#include "cable/tests/CableFixture.h"

#include "cable/CInterface.h"
#include "sim/SimLegacyChain.h"

namespace cabletest {
namespace {

using Legacy = sim::SimLegacyDevice;

class LegacyProtocol : public CableTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        CableTest::SetUp();
        chain = std::make_shared<sim::SimLegacyChain>();
        chain->Add(std::make_unique<Legacy>("L1", 0xA7, 4, 16, 2));
        board->SetResponder(chain);
        UseParallel("BRENVOK", GetParam());
    }

    Legacy& Device() { return chain->Device(0); }

    // An instruction in the shift state, then the execute state.
    void Instruction(uint8_t opcode)
    {
        ASSERT_EQ(fnJumpState(qorSHIFT), 0);
        auto ir = Row(Format("%02X", opcode));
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
    for (int i = 0; i < 8; ++i) {
        ci.qor_SDO();
        ci.sclock();
    }
    unsigned id = 0;
    for (int i = 0; i < 8; ++i)
        id |= static_cast<unsigned>(ci.ReadBuff(i) & 1) << i;
    EXPECT_EQ(id, 0xA7u);
}

TEST_P(LegacyProtocol, ProgramsAndVerifiesARow)
{
    fnSetProtocol(ISP_PROTOCOL);
    fnSetEndIR(qorEXECUTE);
    fnSetEndDR(qorEXECUTE);
    ASSERT_EQ(fnJumpState(qorIDLE), 0);

    Instruction(Legacy::kErase);
    RunTCK(1);
    Instruction(Legacy::kAddressShift);
    auto address = Row("2");
    ASSERT_EQ(jtagShiftData(kScanDR, 2, address.get(), nullptr, nullptr), 0);
    Instruction(Legacy::kDataShift);
    auto data = Row("5AA5");
    ASSERT_EQ(jtagShiftData(kScanDR, 16, data.get(), nullptr, nullptr), 0);
    Instruction(Legacy::kProgram);
    RunTCK(1);
    fnSetBufferAcess(); // what the driver queue holds reaches the device
    EXPECT_EQ(Device().Erases(), 1u);
    EXPECT_EQ(Device().Programs(), 1u);
    EXPECT_EQ(sim::BitsToValue(Device().Rows()[2]), 0x5AA5u);
    EXPECT_EQ(sim::BitsToValue(Device().Rows()[1]), 0xFFFFu) << "the other rows stay erased";

    Instruction(Legacy::kVerify);
    RunTCK(1);
    Instruction(Legacy::kDataShift);
    auto zeros = Row("0000");
    auto readBack = Zeros(2);
    ASSERT_EQ(jtagShiftData(kScanDR, 16, zeros.get(), readBack.get(), nullptr), 0);
    EXPECT_EQ(Hex(readBack.get()), "5AA5");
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
    ci.execute(true);
    ci.execute(true);
    ASSERT_EQ(ci.ProtocolState(), 2);
    fnSetBufferAcess();

    // From state 2: three clocks with MODE high and two plain ones.
    std::shared_ptr<sim::SimParallelPort> port = sim::AttachedPort();
    uint8_t before = port->DataRegister();
    port->SetWriteLog(true);
    ci.execute(true);
    fnSetBufferAcess();
    int modeHigh = 0;
    int modeLow = 0;
    for (const auto& w : port->WriteLog()) {
        if (w.reg != platform::PortRegister::Data)
            continue;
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
    for (int i = 0; i < 500000; ++i)
        ci.qor_SDO();
    EXPECT_EQ(ci.ReadBackCount(), 500000);
    EXPECT_EQ(ci.ReadBuff(499999), 1) << "SDO idles high";
    EXPECT_EQ(ci.ReadBuff(500000), 0) << "past the samples";
    EXPECT_EQ(ci.ReadBuff(-1), 0);
}

// A USB stand-in: what the composer's pump hands to the cable.
class PumpCable final : public cablelink::CableDriver {
public:
    std::vector<uint8_t> sent;
    int bits = 0;
    cablelink::LastBit last = cablelink::LastBit::Clock;
    std::vector<uint8_t> answer;

    const char* Name() const override { return "pump"; }
    int Shift(const cablelink::ShiftRequest& r) override
    {
        bits = r.bits;
        last = r.last;
        sent.assign(r.tdi, r.tdi + (r.bits + 7) / 8);
        for (size_t k = 0; r.tdo && k < sent.size(); ++k)
            r.tdo[k] = k < answer.size() ? answer[k] : 0;
        return kCableOk;
    }

protected:
    void DrivePin(unsigned char, unsigned char) override {}
    void ChangePin(unsigned char, unsigned char) override {}
    unsigned char ReadTdo() override { return 0; }
};

TEST(LegacyComposer, BitsGoToTheUsbCableInOneShift)
{
    cablelink::ScopedEngine engine;
    auto owned = std::make_unique<PumpCable>();
    PumpCable& cable = *owned;
    cable.answer = {0x81, 0x02};
    ASSERT_EQ(engine.Get().OpenCable(std::move(owned)), kCableOk);
    CInterface ci;
    ci.jone(); // MODE is not composed: jone is one
    for (int i = 0; i < 7; ++i)
        ci.zero();
    ci.one();
    EXPECT_EQ(ci.ComposedBytes(), (std::vector<uint8_t>{0x80, 0x80}));
    EXPECT_EQ(ci.pump(1, 0, 1, 1), 0);
    EXPECT_EQ(cable.sent, (std::vector<uint8_t>{0x01, 0x01})) << "each byte reversed for the cable";
    EXPECT_EQ(cable.bits, 9);
    EXPECT_EQ(cable.last, cablelink::LastBit::Exit);
    EXPECT_EQ(ci.ComposedBits(), 0);
    // The answer, bit 0 of the first byte first, fill bits included.
    const int expected[] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ci.ReadBuff(i), expected[i]) << i;
    EXPECT_EQ(ci.pump(1, 0, 1, 1), 1) << "nothing composed";
}

} // namespace
} // namespace cabletest
