/*
 * Checks the path table and the route checker by brute force and by worked examples. Paths are
 * replayed with Walk, and sequences of TMS bits are enumerated to show that no shorter one would
 * do. The routes of RouteCheck.h are strings, so they are turned into TmsPath patterns before they
 * go through the same walk.
 */
#include "platform/jtag/TapGraph.h"
#include "platform/jtag/tests/RouteCheck.h"

#include <gtest/gtest.h>

namespace {

using platform::jtag::kTapStateCount;
using platform::jtag::ShortestPath;
using platform::jtag::TapState;
using platform::jtag::TmsPath;
using platform::jtag::Walk;

TapState At(int i)
{
    return static_cast<TapState>(i);
}

TEST(TapGraph, FiveTmsHighPulsesResetFromEveryState)
{
    // Five are needed from Shift-DR, for example: Exit1-DR, Update-DR, Select-DR-Scan,
    // Select-IR-Scan, Test-Logic-Reset.
    for (int s = 0; s < kTapStateCount; ++s)
        EXPECT_EQ(Walk(At(s), platform::jtag::kResetPath), TapState::TestLogicReset) << TapStateName(At(s));
}

TEST(TapGraph, EveryShortestPathIsTheOnlyOneOfItsLength)
{
    for (int from = 0; from < kTapStateCount; ++from) {
        for (int to = 0; to < kTapStateCount; ++to) {
            const TmsPath p = ShortestPath(At(from), At(to));
            SCOPED_TRACE(std::string(TapStateName(At(from))) + " -> " + TapStateName(At(to)));
            EXPECT_EQ(Walk(At(from), p), At(to));
            // No shorter sequence gets there, and no other of the same length.
            int same = 0;
            // Tries each bit pattern of each length up to the path's own; 4 clocks mean 1 + 2 + 4
            // + 8 + 16 = 31 walks. From a state to itself the empty sequence is the one match.
            for (int len = 0; len <= p.clocks; ++len)
                for (uint32_t bits = 0; bits < (1u << len); ++bits)
                    if (Walk(At(from), TmsPath{bits, len}) == At(to)) {
                        EXPECT_EQ(len, p.clocks) << "a shorter path exists";
                        ++same;
                    }
            EXPECT_EQ(same, 1);
        }
    }
}

// The reference of the route check: the shortest way that shifts no bit.
TEST(TapRouteCheck, ItsReferenceIsTheShortestRouteThatPassesNoShiftState)
{
    const auto shifts = [](TapState from, TmsPath p) {
        // The state after the last clock is left out, because the target may itself be a Shift
        // state.
        for (int i = 0; i + 1 < p.clocks; ++i) {
            from = platform::jtag::NextTapState(from, (p.pattern >> i) & 1);
            if (jtagtest::IsShift(from))
                return true;
        }
        return false;
    };
    for (int from = 0; from < kTapStateCount; ++from) {
        for (int to = 0; to < kTapStateCount; ++to) {
            const std::string tms = jtagtest::ShortestWithoutShift(At(from), At(to));
            TmsPath p{0, static_cast<int>(tms.size())};
            // The first character becomes bit 0: "11101" gives pattern 0x17 with 5 clocks.
            for (std::size_t i = 0; i < tms.size(); ++i)
                p.pattern |= (tms[i] == '1' ? 1u : 0u) << i;
            SCOPED_TRACE(std::string(TapStateName(At(from))) + " -> " + TapStateName(At(to)));
            EXPECT_EQ(Walk(At(from), p), At(to));
            EXPECT_FALSE(shifts(At(from), p));
            for (int len = 0; len < p.clocks; ++len)
                for (uint32_t bits = 0; bits < (1u << len); ++bits)
                    EXPECT_FALSE(Walk(At(from), TmsPath{bits, len}) == At(to) && !shifts(At(from), TmsPath{bits, len}))
                        << "a shorter one";
        }
    }
    // The three clocks "101" would pass Shift-DR, so the route goes round by Update-DR,
    // Select-DR-Scan and Capture-DR. In the next line Shift-DR is the target, and so it is
    // allowed.
    EXPECT_EQ(jtagtest::ShortestWithoutShift(TapState::PauseDR, TapState::Exit1DR), "11101");
    EXPECT_EQ(jtagtest::ShortestWithoutShift(TapState::PauseDR, TapState::ShiftDR), "10");
}

// The route check finds each fault a move table can have, and passes the
// longer routes that keep to the graph.
TEST(TapRouteCheck, FindsEachFault)
{
    using S = TapState;
    // An entry count is judged against the shortest route without a Shift state. From
    // Select-DR-Scan to Run-Test/Idle that is "110", through Test-Logic-Reset, with no Capture, so
    // "010110" fails by its one Capture-DR. "11111" passes between adjacent states because TMS
    // high alone is a reset, and "111110" passes because a route back to its start only has to
    // return.
    const struct {
        S from, to;
        const char* tms;
        const char* fault; // its start, "" for none
    } cases[] = {
        {S::Exit2DR, S::UpdateDR, "1", ""},
        {S::Exit2DR, S::UpdateDR, "11011", "takes 5 clocks between adjacent states"},
        {S::Exit1DR, S::RunTestIdle, "0110", ""},
        {S::CaptureDR, S::RunTestIdle, "10110", ""},
        {S::SelectDRScan, S::TestLogicReset, "111", ""},
        {S::RunTestIdle, S::PauseDR, "1010", ""},
        {S::RunTestIdle, S::PauseDR, "101", "ends in Exit1-DR"},
        {S::PauseDR, S::Exit1DR, "101", "passes Shift-DR"},
        {S::PauseDR, S::Exit1DR, "11101", ""},
        {S::SelectDRScan, S::RunTestIdle, "010110", "enters Capture"},
        {S::SelectDRScan, S::RunTestIdle, "110", ""},
        {S::Exit1DR, S::ShiftDR, "1100", "enters Capture"},
        {S::SelectIRScan, S::TestLogicReset, "11111", ""},
        {S::RunTestIdle, S::RunTestIdle, "111110", ""},
        {S::RunTestIdle, S::PauseDR, "1x10", "TMS"},
    };
    for (const auto& c : cases) {
        const std::string fault = jtagtest::RouteFault(c.from, c.to, c.tms);
        // A prefix test. An empty expected text matches any fault, so the next line is what makes
        // the good routes come back empty.
        EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << c.tms << ": " << fault;
        EXPECT_EQ(fault.empty(), *c.fault == 0) << c.tms << ": " << fault;
    }
}

TEST(TapGraph, PathsBetweenTheStableStates)
{
    struct Case {
        TapState from, to;
        uint32_t pattern;
        int clocks;
    };
    // Patterns read from bit 0 up: 0x16 in 6 clocks is 0, 1, 1, 0, 1, 0, which goes through
    // Run-Test/Idle, Select-DR-Scan, Select-IR-Scan, Capture-IR and Exit1-IR to Pause-IR.
    const Case cases[] = {
        {TapState::TestLogicReset, TapState::RunTestIdle, 0x00, 1},
        {TapState::TestLogicReset, TapState::PauseIR, 0x16, 6},
        {TapState::RunTestIdle, TapState::PauseDR, 0x05, 4},
        {TapState::PauseIR, TapState::PauseDR, 0x17, 6},
        {TapState::ShiftDR, TapState::PauseIR, 0x2F, 7},
        {TapState::PauseDR, TapState::ShiftDR, 0x01, 2},
        {TapState::PauseDR, TapState::CaptureDR, 0x07, 4},
        {TapState::ShiftIR, TapState::RunTestIdle, 0x03, 3},
        {TapState::PauseDR, TapState::PauseDR, 0x00, 0},
    };
    for (const Case& c : cases) {
        const TmsPath p = ShortestPath(c.from, c.to);
        EXPECT_EQ(p.pattern, c.pattern) << TapStateName(c.from) << " -> " << TapStateName(c.to);
        EXPECT_EQ(p.clocks, c.clocks) << TapStateName(c.from) << " -> " << TapStateName(c.to);
    }
}

} // namespace
