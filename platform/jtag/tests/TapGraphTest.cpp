#include "platform/jtag/TapGraph.h"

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

TEST(TapGraph, PathsBetweenTheStableStates)
{
    struct Case {
        TapState from, to;
        uint32_t pattern;
        int clocks;
    };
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
