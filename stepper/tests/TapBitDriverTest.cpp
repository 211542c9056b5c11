// The manual TAP tools' bit driver and diagram walk on the simulated board,
// checked against the board's trace of TCK edges.
#include <gtest/gtest.h>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "stepper/TapBitDriver.h"
#include "stepper/TapDiagram.h"
#include "stepper/TextConversion.h"

namespace {

using stepper::CTapBitDriver;
using stepper::TapPadding;
using stepper::TapState;

// Puts a simulated board behind the cable calls and hands out drivers for it. A test sees the
// result from two sides: the state and bits the driver reports, and the state and clock edges the
// board recorded. The two TapState enums, stepper's and sim's, are separate types and are compared
// separately.
class BitDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use board
        // without checking it.
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        fnSetCable(const_cast<char*>("SIM"));
        // Without tracing, Rising would have no edges to return.
        board->Chain().SetTracing(true);
    }
    // Runs before the fixture's members are destroyed, so the current board is reset while board
    // and cable still exist.
    void TearDown() override { sim::SetCurrentBoard(nullptr); }

    // The driver gets callbacks, not values: padding is fetched when it asks, so a test may change
    // the fields after building the driver. Both lambdas hold this, so a driver must not outlive
    // the fixture.
    CTapBitDriver Driver()
    {
        return CTapBitDriver(&cable, [this] { return padding; }, [this](const std::string& t) { boxes.push_back(t); });
    }
    // From Test-Logic-Reset along the diagram's path, as the dialog moves.
    void Walk(CTapBitDriver& d, TapState from, TapState to)
    {
        stepper::CTapDiagram diagram;
        // This moves the board's TAP but does not tell the driver which state was reached, so the
        // tests call SetCurrentState before they shift.
        diagram.ClockPath(from, to, [&](bool tms) { tms ? d.ClockTMS1() : d.ClockTMS0(); });
        fnSetBufferAcess();
    }
    // The trace holds both edges of each clock. A TAP takes in TMS and TDI on the rising edge, so
    // one entry per clock remains, with the values the board acted on.
    std::vector<sim::TraceEdge> Rising() const
    {
        std::vector<sim::TraceEdge> out;
        for (const sim::TraceEdge& e : board->Chain().Trace())
            if (e.rising)
                out.push_back(e);
        return out;
    }
    sim::TapState ChainState() const { return board->Chain().State(); }

    // Declared first, so it is constructed before the cable and destroyed after it.
    cablelink::ScopedEngine engine;
    std::shared_ptr<sim::SimBoard> board;
    CInterface cable;
    TapPadding padding;
    std::vector<std::string> boxes;
};

TEST_F(BitDriver, NinetySixBitsFromShiftDrReadTheThreeIdcodes)
{
    CTapBitDriver d = Driver();
    d.ClockTMS1(); // Test-Logic-Reset for sure
    // Test-Logic-Reset selects the IDCODE register in devices that have one, so a DR scan straight
    // after it reads the codes without loading an instruction.
    Walk(d, TapState::TestLogicReset, TapState::ShiftDR);
    ASSERT_EQ(ChainState(), sim::TapState::ShiftDR);
    padding.drEnd = static_cast<int>(TapState::RunTestIdle);
    d.SetCurrentState(TapState::ShiftDR);
    const std::string read = d.ShiftToEndState(96, std::string(96, '1'));
    // The 24 hex digits are 96 bits, three codes of 32 bits each.
    EXPECT_EQ(stepper::BitsToHex(read), "1A5C0EFB2B6D1EFB3C7E2EFB");
    EXPECT_EQ(ChainState(), sim::TapState::RunTestIdle);
    EXPECT_EQ(d.CurrentState(), TapState::RunTestIdle);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BitDriver, OneBitExitsWithItsOnlyClockThenMovesToTheEnd)
{
    CTapBitDriver d = Driver();
    Walk(d, TapState::TestLogicReset, TapState::ShiftDR);
    // Drops the clocks of the walk, so the edges counted below belong to the shift alone.
    board->Chain().ClearTrace();
    padding.drEnd = static_cast<int>(TapState::PauseDR);
    d.SetCurrentState(TapState::ShiftDR);
    EXPECT_EQ(d.ShiftToEndState(1, "1").size(), 1u);
    const auto edges = Rising();
    // With a single data bit the first clock is also the last: it carries the bit and TMS 1
    // together. The second clock moves on to the end state.
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_TRUE(edges[0].tms);
    EXPECT_TRUE(edges[0].tdi);
    EXPECT_FALSE(edges[1].tms); // Exit1-DR to Pause-DR
    EXPECT_EQ(ChainState(), sim::TapState::PauseDR);
}

TEST_F(BitDriver, HeaderAndTrailerPadTheData)
{
    padding.drHeader = 2;
    padding.drTrailer = 3;
    CTapBitDriver d = Driver();
    Walk(d, TapState::TestLogicReset, TapState::ShiftDR);
    board->Chain().ClearTrace();
    d.SetCurrentState(TapState::ShiftDR);
    d.ShiftAndExit(2, "x01"); // the rightmost two characters
    const auto edges = Rising();
    ASSERT_EQ(edges.size(), 7u);
    // Two header zeros, the data, then three trailer zeros make seven clocks. The data goes out
    // from the right, so "01" is sent as 1 then 0, and the x beyond the two bits is ignored. TMS
    // rises on the last trailer bit, not on the last data bit, or the trailer would not be
    // shifted.
    const bool tdi[] = {false, false, true, false, false, false, false};
    const bool tms[] = {false, false, false, false, false, false, true};
    for (size_t i = 0; i < edges.size(); ++i) {
        EXPECT_EQ(edges[i].tdi, tdi[i]) << i;
        EXPECT_EQ(edges[i].tms, tms[i]) << i;
    }
    EXPECT_EQ(ChainState(), sim::TapState::Exit1DR);
    EXPECT_EQ(d.CurrentState(), TapState::Exit1DR);
}

// Before any run there is no end state to walk to (a Mini Step as the
// first command): the driver says where the last bit left the TAP.
TEST_F(BitDriver, AShiftThatLeavesTheRegisterSaysExit1WhereNoEndStateIsKnown)
{
    struct Case {
        const char* name;
        TapState reg;
        bool toEnd;
        TapState state;
        sim::TapState board;
    };
    const Case cases[] = {
        {"DrToNoEndState", TapState::ShiftDR, true, TapState::Exit1DR, sim::TapState::Exit1DR},
        {"IrToNoEndState", TapState::ShiftIR, true, TapState::Exit1IR, sim::TapState::Exit1IR},
        {"IrExits", TapState::ShiftIR, false, TapState::Exit1IR, sim::TapState::Exit1IR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh TapPadding names no end state, which is the condition under test.
        padding = TapPadding{};
        CTapBitDriver d = Driver();
        Walk(d, TapState::TestLogicReset, TapState::TestLogicReset);
        Walk(d, TapState::TestLogicReset, c.reg);
        d.SetCurrentState(c.reg);
        c.toEnd ? d.ShiftToEndState(4, "1010") : d.ShiftAndExit(4, "1010");
        fnSetBufferAcess();
        EXPECT_EQ(d.CurrentState(), c.state);
        EXPECT_EQ(ChainState(), c.board);
    }
}

// The run's own header and trailer bits, each byte first bit first, and
// the register's default where it holds none.
TEST_F(BitDriver, PaddingBitsComeFromTheRunOrTheRegistersDefault)
{
    struct Case {
        const char* name;
        TapState reg;
        int header, trailer;
        std::vector<uint8_t> headerBits, trailerBits;
        const char* tdi; // header, two data bits "01" shifted 1 then 0, trailer
    };
    // Worked through: 0xA0 is 10100000, so a header of 3 sends 101, then the data 10. Where no
    // bits are given, IR pads with ones, which is the BYPASS instruction, and DR pads with zeros.
    // 0x40 gives a trailer of 01. In the last case the ten trailer clocks outrun the eight bits of
    // 0xFF, and the remaining two fall back to the DR default.
    const Case cases[] = {
        {"DrHeaderA0", TapState::ShiftDR, 3, 0, {0xA0}, {}, "10110"},
        {"IrHeaderWithoutData", TapState::ShiftIR, 3, 0, {}, {}, "11110"},
        {"DrHeaderWithoutData", TapState::ShiftDR, 3, 0, {}, {}, "00010"},
        {"IrTrailerBits", TapState::ShiftIR, 0, 2, {}, {0x40}, "1001"},
        {"DrTrailerShorterThanItsBits", TapState::ShiftDR, 0, 10, {}, {0xFF}, "101111111100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        padding = TapPadding{};
        (c.reg == TapState::ShiftDR ? padding.drHeader : padding.irHeader) = c.header;
        (c.reg == TapState::ShiftDR ? padding.drTrailer : padding.irTrailer) = c.trailer;
        (c.reg == TapState::ShiftDR ? padding.drHeaderBits : padding.irHeaderBits) = c.headerBits;
        (c.reg == TapState::ShiftDR ? padding.drTrailerBits : padding.irTrailerBits) = c.trailerBits;
        CTapBitDriver d = Driver();
        Walk(d, TapState::TestLogicReset, TapState::TestLogicReset); // "1": reset for sure
        Walk(d, TapState::TestLogicReset, c.reg);
        board->Chain().ClearTrace();
        d.SetCurrentState(c.reg);
        // Staying in the shift state does not drop the padding: header and trailer are still
        // clocked around the data.
        d.ShiftNoExit(2, "01");
        fnSetBufferAcess();
        std::string tdi;
        for (const sim::TraceEdge& e : Rising()) {
            tdi += e.tdi ? '1' : '0';
            EXPECT_FALSE(e.tms) << "no exit never sets TMS";
        }
        EXPECT_EQ(tdi, c.tdi);
    }
}

TEST_F(BitDriver, IrShiftEndingInPauseDrClocksTheWayRound)
{
    CTapBitDriver d = Driver();
    Walk(d, TapState::TestLogicReset, TapState::ShiftIR);
    padding.irEnd = static_cast<int>(TapState::PauseDR);
    d.SetCurrentState(TapState::ShiftIR);
    board->Chain().ClearTrace();
    d.ShiftToEndState(22, std::string(22, '1'));
    const auto edges = Rising();
    // 22 data clocks, the last of which leaves for Exit1-IR, plus five to reach the end state.
    ASSERT_EQ(edges.size(), 27u);
    std::string tail;
    for (size_t i = 22; i < edges.size(); ++i)
        tail += edges[i].tms ? '1' : '0';
    // From Exit1-IR these bits pass Update-IR, Select-DR-Scan, Capture-DR and Exit1-DR to
    // Pause-DR, so Shift-DR is not entered on the way.
    EXPECT_EQ(tail, "11010");
    EXPECT_EQ(d.CurrentState(), TapState::PauseDR);
    EXPECT_EQ(ChainState(), sim::TapState::PauseDR);
}

TEST_F(BitDriver, ShortInputsAreRefusedAndNothingIsClocked)
{
    CTapBitDriver d = Driver();
    d.SetCurrentState(TapState::ShiftDR);
    board->Chain().ClearTrace();
    // Leaving the register needs a last bit to carry TMS 1, so a count of zero is refused, as is a
    // count of 4 with only three characters. Each refusal shows one message and returns an empty
    // string.
    EXPECT_EQ(d.ShiftToEndState(0, ""), "");
    EXPECT_EQ(d.ShiftAndExit(4, "101"), "");
    EXPECT_EQ(boxes, std::vector<std::string>(2, CTapBitDriver::kTooShort));
    EXPECT_TRUE(Rising().empty());
    // Without exit, no data is fine: only the padding is clocked.
    padding.drTrailer = 2;
    CTapBitDriver padded = Driver();
    padded.SetCurrentState(TapState::ShiftDR);
    // The two edges are the trailer's, and the result holds data bits only, so it is empty. The
    // count of boxes stays at the two from the refusals above.
    EXPECT_EQ(padded.ShiftNoExit(0, ""), "");
    EXPECT_EQ(Rising().size(), 2u);
    EXPECT_EQ(boxes.size(), 2u);
}

TEST(BitDriverWithoutCable, ClocksNothingAndReadsZeros)
{
    // Cable, padding source and message callback may all be null. The shift then returns one zero
    // per requested bit, so the length of the result still matches the count.
    CTapBitDriver d(nullptr, nullptr, nullptr);
    d.SetCurrentState(TapState::ShiftIR);
    EXPECT_EQ(d.ShiftNoExit(5, "11111"), "00000");
    EXPECT_FALSE(d.SampleTDO());
}

} // namespace
