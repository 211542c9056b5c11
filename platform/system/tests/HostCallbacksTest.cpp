/*
 * Checks the table through which library code reaches functions that a host program registers by
 * name. There are two kinds, one taking text and one taking a number, and a lookup must match both
 * name and kind. The two sinks record what arrives in globals, and the fixture resets these and
 * the table around each test.
 */
#include "platform/system/HostCallbacks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Globals, because the callbacks are plain function pointers and carry no object to write to.
std::string g_text;
int g_value = 0;

// Turns a null into visible text, so a test can tell a null that was passed on from a call that
// was left out.
void TextSink(char* text) { g_text += text ? text : "(null)"; }
void ValueSink(int value) { g_value = value; }

class HostCallbacks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table outlives a single test, so entries of an earlier one are dropped first.
        platform::ClearHostCallbacks();
        g_text.clear();
        g_value = 0;
    }
    void TearDown() override { platform::ClearHostCallbacks(); }
};

TEST_F(HostCallbacks, MissingCallbackIsSkipped)
{
    char text[] = "hello";
    EXPECT_FALSE(platform::CallHostCallback("DisplayDLLMessage", text));
    EXPECT_FALSE(platform::CallHostCallback("DisplayvgDLLRetCode", 5));
    EXPECT_EQ(platform::FindHostTextCallback(nullptr), nullptr);
    EXPECT_EQ(g_text, "");
}

TEST_F(HostCallbacks, RegisteredCallbacksAreCalledByName)
{
    platform::RegisterHostCallback("DisplayDLLMessage", &TextSink);
    platform::RegisterHostCallback("DisplayvgDLLRetCode", &ValueSink);
    char text[] = "IDLE->PAUSE-DR\n";
    EXPECT_TRUE(platform::CallHostCallback("DisplayDLLMessage", text));
    EXPECT_TRUE(platform::CallHostCallback("DisplayvgDLLRetCode", 4096));
    EXPECT_EQ(g_text, "IDLE->PAUSE-DR\n");
    EXPECT_EQ(g_value, 4096);
    // Another library's name is not this one.
    EXPECT_FALSE(platform::CallHostCallback("DisplayvgDLLMessage", text));
}

TEST_F(HostCallbacks, NullTextIsIgnoredAndTheCallReturns)
{
    platform::RegisterHostCallback("DisplayDLLMessage", &TextSink);
    // True although the sink did not run with the null: had it run, g_text would read "(null)".
    EXPECT_TRUE(platform::CallHostCallback("DisplayDLLMessage", static_cast<char*>(nullptr)));
    EXPECT_EQ(g_text, "");
}

TEST_F(HostCallbacks, KindMustMatchAndNullRemoves)
{
    platform::RegisterHostCallback("DisplayvgDLLRetCode", &ValueSink);
    EXPECT_EQ(platform::FindHostTextCallback("DisplayvgDLLRetCode"), nullptr);
    EXPECT_EQ(platform::FindHostValueCallback("DisplayvgDLLRetCode"), &ValueSink);

    // The cast picks the overload, as a bare nullptr would fit both callback kinds. Registering
    // null has the effect of removing the entry.
    platform::RegisterHostCallback("DisplayvgDLLRetCode", static_cast<platform::HostValueCallback>(nullptr));
    EXPECT_FALSE(platform::CallHostCallback("DisplayvgDLLRetCode", 1));

    platform::RegisterHostCallback("DisplayDLLMessage", &TextSink);
    platform::UnregisterHostCallback("DisplayDLLMessage");
    EXPECT_EQ(platform::FindHostTextCallback("DisplayDLLMessage"), nullptr);
}

} // namespace
