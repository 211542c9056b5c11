/*
 * Drives a simulated JTAG chain clock by clock and checks state moves, IDCODE, BYPASS and user
 * register scans, TRST, tracing, faults and power. The scan tests first send TMS 111110, which
 * resets the chain and stops in Run-Test/Idle, because ScanIr and ScanDr start there and return
 * there. Device 0 is nearest TDI and the last device nearest TDO, so the last device's bits come
 * out first and its new bits must go in first. Element 0 of a Bits value is the first bit shifted,
 * and BitsFromValue puts the lowest bit there.
 */
#include "sim/SimTapChain.h"

#include <gtest/gtest.h>

#include "sim/TapState.h"
#include "SimTestUtil.h"

using sim::Bits;
using sim::BitsFromValue;
using sim::TapState;
using namespace simtest;

namespace {

// The IR lengths differ (4 + 6 + 8 = 18 bits), so a scan split at the wrong place shows. Each
// IDCODE has bit 0 set, which tells it from the 0 that a bypass register captures. No device lists
// BYPASS; the tests reach it with all ones or an unlisted opcode.
const char* const kThreeDevices = R"({
  "devices": [
    { "name": "A", "irLength": 4, "idcode": "0x11111001",
      "instructions": [ { "name": "IDCODE", "opcode": "0001", "register": "IDCODE" } ] },
    { "name": "B", "irLength": 6, "idcode": "0x22222003",
      "registers": [ { "name": "USER1", "length": 12, "capture": "0xABC" } ],
      "instructions": [ { "name": "IDCODE", "opcode": "000001", "register": "IDCODE" },
                        { "name": "USER1", "opcode": "000100", "register": "USER1" } ] },
    { "name": "C", "irLength": 8, "idcode": "0x33333005",
      "instructions": [ { "name": "IDCODE", "opcode": "0x01", "register": "IDCODE" } ] }
  ]
})";

// The path from Test-Logic-Reset to each state, as IEEE 1149.1 draws it.
struct StateCase {
    TapState state;
    // TMS values in clock order, starting from a board just built, which must already be in
    // Test-Logic-Reset.
    const char* pathFromReset;
    TapState afterTms0;
    TapState afterTms1;
};

// Sixteen states with two TMS values each give 32 transitions. The paths to the pause states go
// around the shift states: 01010 runs through Run-Test/Idle, Select-DR, Capture-DR and Exit1-DR to
// Pause-DR.
const StateCase kStates[] = {
    {TapState::TestLogicReset, "", TapState::RunTestIdle, TapState::TestLogicReset},
    {TapState::RunTestIdle, "0", TapState::RunTestIdle, TapState::SelectDRScan},
    {TapState::SelectDRScan, "01", TapState::CaptureDR, TapState::SelectIRScan},
    {TapState::CaptureDR, "010", TapState::ShiftDR, TapState::Exit1DR},
    {TapState::ShiftDR, "0100", TapState::ShiftDR, TapState::Exit1DR},
    {TapState::Exit1DR, "0101", TapState::PauseDR, TapState::UpdateDR},
    {TapState::PauseDR, "01010", TapState::PauseDR, TapState::Exit2DR},
    {TapState::Exit2DR, "010101", TapState::ShiftDR, TapState::UpdateDR},
    {TapState::UpdateDR, "01011", TapState::RunTestIdle, TapState::SelectDRScan},
    {TapState::SelectIRScan, "011", TapState::CaptureIR, TapState::TestLogicReset},
    {TapState::CaptureIR, "0110", TapState::ShiftIR, TapState::Exit1IR},
    {TapState::ShiftIR, "01100", TapState::ShiftIR, TapState::Exit1IR},
    {TapState::Exit1IR, "01101", TapState::PauseIR, TapState::UpdateIR},
    {TapState::PauseIR, "011010", TapState::PauseIR, TapState::Exit2IR},
    {TapState::Exit2IR, "0110101", TapState::ShiftIR, TapState::UpdateIR},
    {TapState::UpdateIR, "011011", TapState::RunTestIdle, TapState::SelectDRScan},
};

TEST(Tap, EveryTransitionOfTheStateDiagram)
{
    for (const StateCase& c : kStates) {
        for (int tms = 0; tms <= 1; ++tms) {
            // A new board for each transition keeps the step before from affecting the next.
            auto board = BoardFrom(kThreeDevices);
            sim::SimTapChain& chain = board->Chain();
            Tms(chain, c.pathFromReset);
            ASSERT_EQ(chain.State(), c.state) << sim::TapStateName(c.state);
            Tms(chain, tms ? "1" : "0");
            // Reads the state of one device, where the check above reads the chain's, so the two
            // must move together.
            EXPECT_EQ(chain.Device(2).State(), tms ? c.afterTms1 : c.afterTms0)
                << sim::TapStateName(c.state) << " with TMS=" << tms;
            EXPECT_EQ(sim::NextTapState(c.state, tms), tms ? c.afterTms1 : c.afterTms0);
        }
    }
}

// Five is the longest way needed: Shift-DR goes through Exit1-DR, Update-DR, Select-DR and
// Select-IR before it reaches reset.
TEST(Tap, FiveTmsHighReachResetFromEveryState)
{
    for (const StateCase& c : kStates) {
        auto board = BoardFrom(kThreeDevices);
        Tms(board->Chain(), c.pathFromReset);
        Tms(board->Chain(), "11111");
        EXPECT_EQ(board->Chain().State(), TapState::TestLogicReset) << sim::TapStateName(c.state);
    }
}

TEST(Tap, IdcodesComeOutAfterResetNearestTdoFirst)
{
    auto board = BoardFrom(kThreeDevices);
    sim::SimTapChain& chain = board->Chain();
    Tms(chain, "111110");
    // No IR scan comes first: reset alone has selected IDCODE in each device, so 3 x 32 bits read
    // them all.
    const Bits out = ScanDr(chain, Bits(96, 0));
    EXPECT_EQ(Slice(out, 0, 32), BitsFromValue(0x33333005, 32));
    EXPECT_EQ(Slice(out, 32, 32), BitsFromValue(0x22222003, 32));
    EXPECT_EQ(Slice(out, 64, 32), BitsFromValue(0x11111001, 32));
    EXPECT_EQ(chain.Device(1).InstructionName(), "IDCODE");
}

TEST(Tap, IrCaptureEndsInZeroOneAndBypassDelaysOneBitPerDevice)
{
    auto board = BoardFrom(kThreeDevices);
    sim::SimTapChain& chain = board->Chain();
    Tms(chain, "111110");
    // 18 IR bits, all ones: every device in BYPASS. Out come the captures.
    const Bits captured = ScanIr(chain, Bits(18, 1));
    Bits expected = Concat({BitsFromValue(0x01, 8), BitsFromValue(0x01, 6), BitsFromValue(0x01, 4)});
    EXPECT_EQ(captured, expected);
    for (size_t i = 0; i < chain.Size(); ++i)
        EXPECT_EQ(chain.Device(i).InstructionName(), "BYPASS");

    const Bits pattern = BitsFromValue(0b1011001110, 10);
    // Three devices in BYPASS delay the data by three bits, so three more zeros are sent to push
    // the last pattern bits out: pattern bit k comes out at position k + 3.
    const Bits out = ScanDr(chain, Concat({pattern, Bits(3, 0)}));
    EXPECT_EQ(Slice(out, 0, 3), Bits(3, 0)); // the three bypass captures
    EXPECT_EQ(Slice(out, 3, 10), pattern);
}

TEST(Tap, UserRegisterCapturesShiftsAndUpdates)
{
    auto board = BoardFrom(kThreeDevices);
    sim::SimTapChain& chain = board->Chain();
    sim::SimDevice& b = chain.Device(1);
    Bits seen;
    b.SetUpdateHook("USER1", [&](const Bits& v) { seen = v; });
    Tms(chain, "111110");
    // C and A in BYPASS, B selects USER1 (opcode 000100).
    ScanIr(chain, Concat({Bits(8, 1), BitsFromValue(0b000100, 6), Bits(4, 1)}));
    ASSERT_EQ(b.InstructionName(), "USER1");

    // DR: C's bypass bit first, then B's 12 bits, then A's bypass bit.
    const Bits value = BitsFromValue(0x5E7, 12);
    // The scan must be exactly 1 + 12 + 1 bits long, so that `value` lies in B's register when
    // ScanDr passes through Update-DR. Any other length would leave it shifted. The same clocks
    // bring out the 0xABC captured before.
    const Bits out = ScanDr(chain, Concat({Bits(1, 0), value, Bits(1, 0)}));
    EXPECT_EQ(Slice(out, 1, 12), BitsFromValue(0xABC, 12));
    EXPECT_EQ(b.UpdatedValue("USER1"), value);
    EXPECT_EQ(seen, value);

    // From the next Capture-DR on, the hook's value takes the place of the capture given in the
    // board text.
    b.SetCaptureHook("USER1", [] { return BitsFromValue(0x123, 12); });
    const Bits again = ScanDr(chain, Bits(14, 0));
    EXPECT_EQ(Slice(again, 1, 12), BitsFromValue(0x123, 12));
}

TEST(Tap, UnlistedOpcodeActsAsBypass)
{
    auto board = BoardFrom(kThreeDevices);
    sim::SimTapChain& chain = board->Chain();
    Tms(chain, "111110");
    ScanIr(chain, Concat({BitsFromValue(0x5A, 8), Bits(6, 1), Bits(4, 1)}));
    EXPECT_EQ(chain.Device(2).InstructionName(), "BYPASS");
    // The data comes out three bits late, so C too adds a single bit, although 0x5A is not among
    // its opcodes.
    const Bits out = ScanDr(chain, Concat({BitsFromValue(0b101, 3), Bits(3, 0)}));
    EXPECT_EQ(Slice(out, 3, 3), BitsFromValue(0b101, 3));
}

TEST(Tap, IdcodeWithoutAnInstructionHoldsUntilUpdateIr)
{
    // With no instructions listed, no opcode is tied to the IDCODE register. Reset selects it, and
    // after BYPASS is loaded it takes another reset to get it back.
    auto board = BoardFrom(R"({ "devices": [ { "name": "N", "irLength": 3, "idcode": "0x00012345" } ] })");
    sim::SimTapChain& chain = board->Chain();
    Tms(chain, "111110");
    EXPECT_EQ(chain.Device(0).InstructionName(), "IDCODE");
    EXPECT_EQ(ScanDr(chain, Bits(32, 0)), BitsFromValue(0x00012345, 32));
    ScanIr(chain, Bits(3, 1));
    EXPECT_EQ(chain.Device(0).InstructionName(), "BYPASS");
    EXPECT_EQ(ScanDr(chain, BitsFromValue(0b11, 2)), BitsFromValue(0b10, 2)); // the bypass bit, then TDI
    Tms(chain, "11111");
    EXPECT_EQ(chain.Device(0).InstructionName(), "IDCODE");
}

TEST(Tap, TdoChangesOnTheFallingEdgeOnly)
{
    auto board = BoardFrom(kThreeDevices);
    sim::SimTapChain& chain = board->Chain();
    Tms(chain, "1111101"); // Select-DR-Scan
    chain.Rising(false, false); // -> Capture-DR
    chain.Falling();
    // TDO is driven only while shifting, so in Capture-DR it is still released and reads high.
    EXPECT_FALSE(chain.Device(2).TdoDriven());
    chain.Rising(false, false); // capture, -> Shift-DR
    EXPECT_TRUE(chain.Tdo()); // not driven yet
    chain.Falling();
    EXPECT_TRUE(chain.Tdo()); // IDCODE bit 0 of C
    chain.Rising(false, false); // shifts; bit 1 (0) waits for the falling edge
    EXPECT_TRUE(chain.Tdo());
    // 0x33333005 ends in binary 101. Bit 0 looks the same as the released line, so the 0 of bit 1
    // is the first visible change, and it must appear here and not at the rising edge before.
    chain.Falling();
    EXPECT_FALSE(chain.Tdo());
}

TEST(Tap, TrstResetsAtOnceAndHoldsTheChain)
{
    auto board = BoardFrom(kThreeDevices);
    sim::SimTapChain& chain = board->Chain();
    Tms(chain, "111110");
    ScanIr(chain, Bits(18, 1));
    // Leaves the chain in a state and an instruction that both differ from those after reset, so
    // the checks below see both change.
    Tms(chain, "100"); // Shift-DR in BYPASS
    ASSERT_EQ(chain.State(), TapState::ShiftDR);

    // No clock follows before the checks: TRST must act without TCK.
    chain.SetTrst(true);
    for (size_t i = 0; i < chain.Size(); ++i) {
        EXPECT_EQ(chain.Device(i).State(), TapState::TestLogicReset);
        EXPECT_EQ(chain.Device(i).InstructionName(), "IDCODE");
    }
    // Without TRST these values would lead from reset to Shift-DR.
    Tms(chain, "0100"); // ignored while TRST is asserted
    EXPECT_EQ(chain.State(), TapState::TestLogicReset);

    chain.SetTrst(false);
    Tms(chain, "0");
    EXPECT_EQ(chain.State(), TapState::RunTestIdle);
    EXPECT_EQ(Slice(ScanDr(chain, Bits(32, 0)), 0, 32), BitsFromValue(0x33333005, 32));
}

TEST(Tap, TraceRecordsEveryEdge)
{
    auto board = BoardFrom(kThreeDevices);
    sim::SimTapChain& chain = board->Chain();
    chain.SetTracing(true);
    chain.Clock(true, true);
    chain.Clock(false, false);
    // Each Clock records two entries, the rising edge and then the falling one, so t[2] and t[3]
    // belong to the second call.
    const auto& t = chain.Trace();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_TRUE(t[0].rising);
    EXPECT_TRUE(t[0].tms);
    EXPECT_TRUE(t[0].tdi);
    EXPECT_FALSE(t[1].rising);
    EXPECT_TRUE(t[2].rising);
    EXPECT_FALSE(t[2].tms);
    EXPECT_EQ(t[3].state, TapState::RunTestIdle);

    chain.ClearTrace();
    chain.SetTracing(true, 3);
    // Four clocks make eight edges, of which the limit keeps three.
    Tms(chain, "1111");
    EXPECT_EQ(chain.Trace().size(), 3u);
}

TEST(Tap, FaultsShowAtTdo)
{
    auto board = BoardFrom(kThreeDevices);
    sim::SimTapChain& chain = board->Chain();
    Tms(chain, "111110");

    // A device that nobody listed, nearest TDI.
    sim::DeviceDescription extra;
    extra.name = "X";
    extra.irLength = 3;
    extra.idcode = 0x0000A001;
    extra.instructions.push_back({"IDCODE", BitsFromValue(1, 3), "IDCODE", sim::Action::None});
    ASSERT_EQ(sim::CompleteDescription(extra), "");
    chain.Insert(0, std::make_unique<sim::SimDevice>(extra));
    // The new device has not followed the chain's earlier clocks; another reset brings all four
    // into step with IDCODE selected. X is farthest from TDO, so its IDCODE follows 3 x 32 other
    // bits.
    Tms(chain, "111110");
    EXPECT_EQ(Slice(ScanDr(chain, Bits(128, 0)), 96, 32), BitsFromValue(0x0000A001, 32));

    // The insertion moved C from index 2 to 3.
    chain.Device(3).SetIdcode(0x0BADC0DF);
    EXPECT_EQ(Slice(ScanDr(chain, Bits(32, 0)), 0, 32), BitsFromValue(0x0BADC0DF, 32));

    chain.SetBreakAfter(1); // A reads the pull-up: its data never reaches B
    ScanIr(chain, Bits(21, 1));
    // With the chain whole, four bypass bits would put the first four zeros sent at positions 4 to
    // 7. Ones there come from the pull-up behind the break.
    const Bits out = ScanDr(chain, Concat({Bits(4, 0), BitsFromValue(0b0110, 4)}));
    EXPECT_EQ(Slice(out, 4, 4), Bits(4, 1));

    chain.SetBreakAfter(std::nullopt);
    chain.SetStuckTdo(false);
    // Ones go in, so even with the bypass delay an unstuck chain would show some by the fifth bit.
    EXPECT_EQ(ScanDr(chain, Bits(8, 1)), Bits(8, 0));
}

TEST(Tap, PowerOffFreezesAndPowerOnResets)
{
    auto board = BoardFrom(kThreeDevices);
    sim::SimTapChain& chain = board->Chain();
    Tms(chain, "111110100"); // Shift-DR
    board->SetPowered(false);
    EXPECT_TRUE(chain.Tdo());
    Tms(chain, "0000");
    EXPECT_EQ(chain.State(), TapState::ShiftDR);
    board->SetPowered(true);
    // No clock has run since power came back, so power-up itself must reset the chain out of
    // Shift-DR.
    EXPECT_EQ(chain.State(), TapState::TestLogicReset);
}

} // namespace
