#include "sim/SimShiftPort.h"

#include <gtest/gtest.h>

#include "sim/SimSession.h"
#include "SimTestUtil.h"

using namespace simtest;

namespace {

TEST(ShiftPort, ReadsIdcodesAndBypassesByBytes)
{
    auto board = std::shared_ptr<sim::SimBoard>(BoardFrom(sim::DefaultBoardText()));
    sim::SimShiftPort port(board);
    ASSERT_EQ(port.MoveTms(0x1F, 5), 0);        // reset
    ASSERT_EQ(port.MoveTms(0b0010, 4), 0);      // Run-Test/Idle -> Shift-DR
    uint8_t tdo[12] = {};
    ASSERT_EQ(port.Shift(nullptr, tdo, 96, true), 0);
    const uint8_t expected[12] = {0xFB, 0x2E, 0x7E, 0x3C, 0xFB, 0x1E, 0x6D, 0x2B, 0xFB, 0x0E, 0x5C, 0x1A};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(tdo[i], expected[i]) << "byte " << i;
    EXPECT_EQ(board->Chain().State(), sim::TapState::Exit1DR);

    // All 22 IR bits to ones, then a 13-bit DR scan shows the three-bit delay.
    port.MoveTms(0b00111, 5); // Exit1-DR -> Update-DR -> Select-DR -> Select-IR -> Capture-IR -> Shift-IR
    const uint8_t ones[3] = {0xFF, 0xFF, 0xFF};
    uint8_t irOut[3] = {};
    port.Shift(ones, irOut, 22, true);
    EXPECT_EQ(irOut[0], 0x01); // U3's capture, its bit 0 first
    port.MoveTms(0b0011, 4);   // Update-IR, Select-DR, Capture-DR, Shift-DR
    const uint8_t data[2] = {0xA5, 0x03};
    uint8_t out[2] = {};
    port.Shift(data, out, 13, true);
    EXPECT_EQ(out[0], static_cast<uint8_t>(0xA5 << 3));
    EXPECT_EQ(out[1], static_cast<uint8_t>((0xA5 >> 5) | (0x03 << 3)) & 0x1F);
}

TEST(ShiftPort, UnpluggedCableAndPower)
{
    auto board = std::shared_ptr<sim::SimBoard>(BoardFrom(sim::DefaultBoardText()));
    sim::SimShiftPort port(board);
    EXPECT_EQ(port.Vcc(), 1);
    board->SetPowered(false);
    EXPECT_EQ(port.Vcc(), 0);
    uint8_t tdo[1] = {};
    EXPECT_EQ(port.Shift(nullptr, tdo, 8, false), 0);
    EXPECT_EQ(tdo[0], 0xFF);

    board->SetPlugged(false);
    EXPECT_EQ(port.MoveTms(0x1F, 5), sim::SimShiftPort::kNoCable);
    EXPECT_EQ(port.Shift(nullptr, tdo, 8, false), sim::SimShiftPort::kNoCable);
    EXPECT_EQ(port.Clocks(3), sim::SimShiftPort::kNoCable);
    EXPECT_EQ(port.ReadTdo(), sim::SimShiftPort::kNoCable);
    EXPECT_EQ(board->Chain().RisingEdges(), 0u); // nothing clocked without power or cable
}

} // namespace

// A chain long enough to shift as one register reads and writes as a chain
// of devices does: every IDCODE out in turn, the instruction shifted into
// each device, and the bypass delay of one bit a device.
TEST(ShiftPort, ALongChainShiftsAsItsDevicesDo)
{
    const auto Id = [](int i) { return 0x10001u + 2u * static_cast<unsigned>(i); };
    constexpr int kDevices = 300;
    std::string text = R"({ "name": "long", "devices": [)";
    for (int i = 0; i < kDevices; ++i)
        text += std::string(i ? "," : "") + R"({ "name": "D)" + std::to_string(i) + R"(", "irLength": 4, "idcode": "0x)" +
                sim::BitsToHex(sim::BitsFromValue(Id(i), 32)) + R"(" })";
    auto board = BoardFrom(text + "] }");
    ASSERT_TRUE(board);
    sim::SimTapChain& chain = board->Chain();
    Tms(chain, "111110");
    const sim::Bits ids = ScanDr(chain, sim::Bits(32 * kDevices, 0));
    for (int i = 0; i < kDevices; ++i)
        ASSERT_EQ(sim::BitsToValue(Slice(ids, 32 * static_cast<size_t>(kDevices - 1 - i), 32)), Id(i)) << i;

    // Every device to BYPASS: a DR scan comes out one bit a device late,
    // behind the bypass registers' captured zeros.
    const sim::Bits captured = ScanIr(chain, sim::Bits(4 * kDevices, 1));
    EXPECT_EQ(Slice(captured, 0, 4), sim::BitsFromValue(1, 4)) << "each capture ends in 01";
    for (int i = 0; i < kDevices; ++i)
        EXPECT_EQ(chain.Device(static_cast<size_t>(i)).State(), sim::TapState::RunTestIdle);
    sim::Bits pattern(40);
    for (size_t k = 0; k < pattern.size(); ++k)
        pattern[k] = (k * 7 + 3) % 5 < 2;
    const sim::Bits out = ScanDr(chain, Concat({pattern, sim::Bits(kDevices, 0)}));
    EXPECT_EQ(Slice(out, 0, kDevices), sim::Bits(kDevices, 0));
    EXPECT_EQ(Slice(out, kDevices, pattern.size()), pattern);
}
