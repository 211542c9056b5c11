// A cable kind is a class behind CableDriver: these fakes, a few lines each,
// run the engine's scans on an engine of the test's own.

#include "cable/tests/CableFixture.h"

#include "cable/SimulatedBoard.h"
#include "platform/jtag/TapGraph.h"

namespace cabletest {
namespace {

using cablelink::LastBit;
using cablelink::ShiftRequest;

// A cable whose transport takes whole moves and shifts: it records them and
// answers every shift with `answer` (shift order).
class RecordingCable final : public cablelink::CableDriver {
public:
    struct Shifted {
        int bits;
        LastBit last;
        bool bypass;
        std::vector<uint8_t> tdi;
    };
    std::vector<Shifted> shifts;
    std::vector<platform::jtag::TmsPath> moves;
    std::vector<uint8_t> answer;

    const char* Name() const override { return "recording"; }
    void Move(uint32_t pattern, int clocks, eStates) override { moves.push_back({pattern, clocks}); }
    int Shift(const ShiftRequest& r) override
    {
        const size_t bytes = static_cast<size_t>((r.bits + 7) / 8);
        shifts.push_back({r.bits, r.last, r.bypass, std::vector<uint8_t>(r.tdi, r.tdi + bytes)});
        for (size_t k = 0; r.tdo && k < bytes; ++k)
            r.tdo[k] = k < answer.size() ? answer[k] : 0;
        return kCableOk;
    }
    bool ExitsToPause() const override { return true; }

protected:
    void DrivePin(unsigned char, unsigned char) override {}
    void ChangePin(unsigned char, unsigned char) override {}
    unsigned char ReadTdo() override { return 0; }
};

TEST(Drivers, AWholeScanCableGetsHeaderDataAndTrailerAsShifts)
{
    cablelink::Engine engine;
    auto owned = std::make_unique<RecordingCable>();
    RecordingCable& cable = *owned;
    cable.answer = {0x5B, 0x0A};
    ASSERT_EQ(engine.OpenCable(std::move(owned)), kCableOk);
    engine.State().endDR = IDLE;
    engine.State().hdr.Set(2, nullptr, true);
    engine.State().tdr.Set(3, nullptr, true);
    ASSERT_EQ(engine.JumpState(RESET), kCableOk);

    auto tdi = Row("0A5B");
    auto expected = Row("0A5B");
    EXPECT_EQ(engine.ShiftData({kScanDR | kScanCompare, 12, tdi.get(), expected.get(), nullptr}), kCableOk);
    ASSERT_EQ(cable.shifts.size(), 3u);
    EXPECT_EQ(cable.shifts[0].bits, 2);
    EXPECT_TRUE(cable.shifts[0].bypass);
    EXPECT_EQ(cable.shifts[0].last, LastBit::Clock);
    EXPECT_EQ(cable.shifts[1].tdi, (std::vector<uint8_t>{0x5B, 0x0A})) << "shift order: the last row byte first";
    EXPECT_EQ(cable.shifts[1].last, LastBit::Clock) << "the trailer follows";
    EXPECT_EQ(cable.shifts[2].bits, 3);
    EXPECT_EQ(cable.shifts[2].last, LastBit::Exit);
    // Reset, into Shift-DR in three moves, and from Pause-DR, where the
    // cable stopped, to Run-Test/Idle.
    const std::vector<std::pair<uint32_t, int>> want = {{0x1F, 5}, {0x00, 1}, {0x05, 4}, {0x01, 2}, {0x03, 3}};
    ASSERT_EQ(cable.moves.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(cable.moves[i].pattern, want[i].first) << i;
        EXPECT_EQ(cable.moves[i].clocks, want[i].second) << i;
    }
    EXPECT_EQ(engine.State().currentState, IDLE);

    cable.answer = {0x5A, 0x0A};
    EXPECT_EQ(engine.ShiftData({kScanDR | kScanCompare, 12, tdi.get(), expected.get(), nullptr}), kCableFailed);
    EXPECT_EQ(engine.State().errorCode, 1);
    EXPECT_EQ(fnGetErrorcode(), 0) << "the process engine is another";
}

// A cable of pins only, in front of a TAP with one 4-bit data register: the
// engine's moves and shifts reach it through the pin-level defaults.
class PinOnlyCable final : public cablelink::CableDriver {
public:
    platform::jtag::TapState tap = platform::jtag::TapState::TestLogicReset;
    unsigned dr = 0xA;

    const char* Name() const override { return "pins"; }

protected:
    void DrivePin(unsigned char code, unsigned char level) override
    {
        const bool wasHigh = m_pins & kPinTck;
        ChangePin(code, level);
        if (wasHigh || !(m_pins & kPinTck))
            return;
        if (tap == platform::jtag::TapState::ShiftDR)
            dr = (dr >> 1) | ((m_pins & kPinTdi) ? 0x8u : 0u);
        tap = platform::jtag::NextTapState(tap, m_pins & kPinTms);
    }
    void ChangePin(unsigned char code, unsigned char level) override
    {
        m_pins = level ? static_cast<uint8_t>(m_pins | code) : static_cast<uint8_t>(m_pins & ~code);
    }
    unsigned char ReadTdo() override { return tap == platform::jtag::TapState::ShiftDR ? (dr & 1) : 0; }

private:
    uint8_t m_pins = 0;
};

TEST(Drivers, APinOnlyCableIsDrivenBitByBit)
{
    cablelink::Engine engine;
    auto owned = std::make_unique<PinOnlyCable>();
    PinOnlyCable& cable = *owned;
    ASSERT_EQ(engine.OpenCable(std::move(owned)), kCableOk);
    engine.State().endDR = IDLE;
    ASSERT_EQ(engine.JumpState(RESET), kCableOk);

    auto tdi = Row("05");
    auto tdo = Zeros(1);
    EXPECT_EQ(engine.ShiftData({kScanDR, 4, tdi.get(), tdo.get(), nullptr}), kCableOk);
    EXPECT_EQ(Hex(tdo.get()), "0A") << "the register as it was";
    EXPECT_EQ(cable.dr, 0x5u) << "the register takes the TDI";
    EXPECT_EQ(cable.tap, platform::jtag::TapState::RunTestIdle);
    EXPECT_EQ(engine.State().currentState, IDLE);
}

// The engine reaches the simulated board only through its seam, whose board
// side registers itself as the engine's library loads: taken away, "SIM"
// opens no cable and reaches no port.
TEST(Drivers, SimIsACableOnlyWhileTheSimulatedBoardIsRegistered)
{
    const cablelink::SimulatedBoard* board = cablelink::RegisterSimulatedBoard(nullptr);
    ASSERT_NE(board, nullptr);
    std::unique_ptr<cablelink::CableDriver> cable;
    std::string error;
    std::optional<unsigned long> attached = 1;
    EXPECT_EQ(cablelink::OpenSimCable(0x378, cable, error, attached), kCableMissing);
    EXPECT_EQ(cable, nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(attached);
    EXPECT_FALSE(cablelink::SimCableWiredAsPelmor());

    cablelink::RegisterSimulatedBoard(board);
    error.clear();
    ASSERT_EQ(cablelink::OpenSimCable(0x378, cable, error, attached), kCableOk) << error;
    ASSERT_NE(cable, nullptr);
    EXPECT_STREQ(cable->Name(), "SIM");
    EXPECT_TRUE(attached);
    cablelink::ReleaseSimPort(attached);
    EXPECT_FALSE(attached);
}

} // namespace
} // namespace cabletest
