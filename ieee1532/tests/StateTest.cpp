// Programming states: kinds, kind-checked accessors and priorities.

#include <gtest/gtest.h>

#include "ieee1532/BsErrors.h"
#include "ieee1532/BsState.h"

namespace {

// The constructor's arguments choose the kind: none gives INIT, one bit string and a flag give
// UPDATE, and a count with seconds gives a wait. INIT carries no bits and no wait, so each of
// these accessors throws on it.
TEST(State, EveryAccessorOfAnotherKindFails)
{
    const BsState init;
    EXPECT_EQ(init.GetType(), INIT);
    EXPECT_THROW(init.GetInstructionBits(), BsErrorTypeMismatch);
    EXPECT_THROW(init.GetUpdateBits(), BsErrorTypeMismatch);
    EXPECT_THROW(init.GetExpected(), BsErrorTypeMismatch);
    EXPECT_THROW(init.GetMask(), BsErrorTypeMismatch);
    EXPECT_THROW(init.GetOutputPair(), BsErrorTypeMismatch);
    EXPECT_THROW(init.GetCrcPair(), BsErrorTypeMismatch);
    EXPECT_THROW(init.GetWait(), BsErrorTypeMismatch);

    const BsState update(BsBitString("101", 2), false);
    EXPECT_EQ(update.GetType(), UPDATE);
    EXPECT_THROW(update.GetInstructionBits(), BsErrorTypeMismatch);
    EXPECT_EQ(update.GetUpdateBits().Text(), "101");

    BsState wait(0, 0.0);
    EXPECT_EQ(wait.GetWait().tck, 0);
    EXPECT_THROW(wait.SetOutputPair(BsBitString("1", 2), BsBitString("1", 2)), BsErrorTypeMismatch);
    // Negative seconds are raised to 0.0 instead of being refused.
    EXPECT_EQ(BsState(-5, -1.0).GetWait().seconds, 0.0); // never below 0
}

// Two bit strings make a capture. Its output pair and CRC pair are stored apart: setting the CRC
// pair to 01 and 11 leaves the output pair empty.
TEST(State, ACaptureStartsWithEmptyPairs)
{
    BsState capture(BsBitString("10", 2), BsBitString("11", 2));
    EXPECT_TRUE(capture.GetOutputPair().first.IsEmpty());
    EXPECT_TRUE(capture.GetCrcPair().second.IsEmpty());
    capture.SetCrcPair(BsBitString("01", 2), BsBitString("11", 2));
    EXPECT_TRUE(capture.GetOutputPair().first.IsEmpty());
    EXPECT_EQ(capture.GetCrcPair().first.Text(), "01");
}

// 10 is only the starting value; a priority of 0 is accepted and kept as given.
TEST(State, DeviceStatesStartAtPriorityTen)
{
    BsDeviceState s(BsBitString("1", 2), true);
    EXPECT_EQ(s.GetPriority(), 10);
    s.SetPriority(0);
    EXPECT_EQ(s.GetPriority(), 0);
}

} // namespace
