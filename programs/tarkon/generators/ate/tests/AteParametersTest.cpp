// The stored tester options: defaults for empty entries, a round trip, and
// no value saved while any is out of range.

#include <gtest/gtest.h>

#include "programs/tarkon/generators/ate/AteParameters.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

// Each test starts from a fresh TestShell with no stored options, so ReadAteParameters has to
// supply the defaults itself. Its second argument stands in for a missing vector count only, which
// is why the tests pass 1234 or 1 and look at which number comes back. WriteAteParameters answers
// with an empty text when it saved the values, and otherwise with a text naming the refused one.
TEST(AteParameters, EmptyEntriesGiveTheDefaultsAndTheCallersVectorCount)
{
    shelltest::TestShell shell;
    const ate::AteParameters p = ate::ReadAteParameters(shell.context, 1234);
    EXPECT_EQ(p.maxVectors, 1234u);
    EXPECT_EQ(p.tckNode, "TCK_NODE");
    EXPECT_EQ(p.qorenNode, "BSCAN_NODE");
    EXPECT_EQ(p.vectorCycle, "500");
    EXPECT_EQ(p.vectorDelay, "400");
    EXPECT_TRUE(p.splitWithoutInit);
    // Any other text than "TRUE" clears the split option.
    tarkon::WriteSetting(shell.context, "ATE Parameters", "Auto Split file option", "yes");
    EXPECT_FALSE(ate::ReadAteParameters(shell.context, 1).splitWithoutInit);
}

TEST(AteParameters, WrittenValuesReadBack)
{
    shelltest::TestShell shell;
    ate::AteParameters p;
    p.maxVectors = 500000;
    p.tdoNode = "J12_TDO";
    p.vectorCycle = "10000";
    p.vectorDelay = "0";
    p.splitWithoutInit = false;
    ASSERT_EQ(ate::WriteAteParameters(shell.context, p), "");
    // The fallback 1 differs from the stored 500000, so a read that missed the entry would show.
    const ate::AteParameters back = ate::ReadAteParameters(shell.context, 1);
    EXPECT_EQ(back.maxVectors, 500000u);
    EXPECT_EQ(back.tdoNode, "J12_TDO");
    EXPECT_EQ(back.tmsNode, "TMS_NODE");
    EXPECT_EQ(back.vectorCycle, "10000");
    EXPECT_EQ(back.vectorDelay, "0");
    EXPECT_FALSE(back.splitWithoutInit);
}

TEST(AteParameters, NothingIsSavedWhileAValueIsOutOfRange)
{
    struct Case {
        unsigned long maxVectors;
        const char* cycle;
        const char* delay;
        const char* problem;
    };
    // The test above stores a cycle of 10000, so 10001 is the first value past the limit. An empty
    // text and "4x" are refused too, not read as 0 or 4.
    const Case cases[] = {
        {100000001, "500", "400", "Maximum number of vectors"},
        {10, "10001", "400", "Vector Cycle Value"},
        {10, "500", "-1", "Receive Delay Value"},
        {10, "500", "4x", "Receive Delay Value"},
        {10, "", "400", "Vector Cycle Value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        shelltest::TestShell shell;
        ate::AteParameters p;
        p.maxVectors = c.maxVectors;
        p.tckNode = "CHANGED";
        p.vectorCycle = c.cycle;
        p.vectorDelay = c.delay;
        EXPECT_NE(ate::WriteAteParameters(shell.context, p).find(c.problem), std::string::npos);
        // The TCK name is acceptable in itself; its entry staying empty shows that the values are
        // checked before the first one is written.
        EXPECT_EQ(tarkon::ReadSetting(shell.context, "ATE Parameters", "TCK node name"), "");
        EXPECT_EQ(tarkon::ReadSetting(shell.context, "ATE Parameters", "Max Vectors"), "");
    }
}

} // namespace
