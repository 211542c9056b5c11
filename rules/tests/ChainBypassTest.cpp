#include <gtest/gtest.h>

#include "rules/ChainBypass.h"

using rules::BypassMember;
using rules::ComputeBypassBits;
using rules::HeaderTrailerBits;

namespace {

BypassMember Member(int length, const char* instruction, int data = 1, const char* value = "0")
{
    return {length, instruction, data, value};
}

} // namespace

TEST(ChainBypass, MiddleDeviceOfThreeGetsEachSideInChainOrder)
{
    const std::vector<BypassMember> chain{Member(8, "11111111"), Member(10, "1111111111"), Member(5, "11110")};
    HeaderTrailerBits b;
    ASSERT_TRUE(ComputeBypassBits(chain, 1, b));
    EXPECT_EQ(b.tirLength, 8);
    EXPECT_EQ(b.tirPattern, "11111111");
    EXPECT_EQ(b.hirLength, 5);
    EXPECT_EQ(b.hirPattern, "11110");
    EXPECT_EQ(b.tdrLength, 1);
    EXPECT_EQ(b.hdrLength, 1);

    ASSERT_TRUE(ComputeBypassBits(chain, 2, b));
    EXPECT_EQ(b.tirPattern, "11111111" "1111111111");
    EXPECT_EQ(b.tdrPattern, "00");
    EXPECT_EQ(b.hirLength, 0);
    EXPECT_EQ(b.hdrPattern, "");
}

TEST(ChainBypass, OneDeviceChainHasNoBits)
{
    HeaderTrailerBits b;
    b.tirLength = 7;
    ASSERT_TRUE(ComputeBypassBits({Member(8, "11111111")}, 0, b));
    EXPECT_EQ(b.tirLength + b.tdrLength + b.hirLength + b.hdrLength, 0);
    EXPECT_TRUE(b.tirPattern.empty() && b.hirPattern.empty() && b.tdrPattern.empty() && b.hdrPattern.empty());
}

// A pattern that does not match its count would shift every later bit of
// the scan: it is cut, or filled with ones (opcode) and zeros (data).
TEST(ChainBypass, PatternsAreFittedToTheirCounts)
{
    struct Case {
        BypassMember member;
        std::string instruction, data;
    } cases[] = {
        {Member(4, "111111"), "1111", "0"},
        {Member(6, "10"), "101111", "0"},
        {Member(3, ""), "111", "0"},
        {Member(2, "11", 3, "1"), "11", "100"},
        {Member(2, "11", 0, "0"), "11", ""},
    };
    for (const Case& c : cases) {
        HeaderTrailerBits b;
        ASSERT_TRUE(ComputeBypassBits({Member(8, "11111111"), c.member}, 0, b));
        EXPECT_EQ(b.hirPattern, c.instruction);
        EXPECT_EQ(b.hirLength, static_cast<int>(c.instruction.size()));
        EXPECT_EQ(b.hdrPattern, c.data);
        EXPECT_EQ(b.hdrLength, static_cast<int>(c.data.size()));
    }
}

TEST(ChainBypass, TargetOutsideTheChainFailsAndLeavesTheResult)
{
    const std::vector<BypassMember> chain{Member(8, "11111111"), Member(5, "11111")};
    for (int target : {-1, 2}) {
        HeaderTrailerBits b;
        b.hirPattern = "kept";
        EXPECT_FALSE(ComputeBypassBits(chain, target, b));
        EXPECT_EQ(b.hirPattern, "kept");
    }
    HeaderTrailerBits b;
    EXPECT_FALSE(ComputeBypassBits({}, 0, b));
}
