#include <gtest/gtest.h>

#include "bitstream/tests/XfpCodecPeer.h"

namespace {

using xfptest::Hex;
using xfptest::Script;
using xfptest::ScriptFixture;

class InterpreterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(f.LoadFile(std::string(TARKON_SOURCE_DIR) + "/bitstream/tests/data/statements.xfp"), 0)
            << f.LogText();
    }
    // The bytes an operation appends to the data image.
    std::string Run(const char* operation, int expected = 0)
    {
        const std::size_t before = f.codec.GetDataImage().size();
        EXPECT_EQ(XfpCodecPeer::ExecuteOperation(f.codec, operation), expected) << operation << ": " << f.LogText();
        const auto& image = f.codec.GetDataImage();
        return Hex(std::vector<unsigned char>(image.begin() + static_cast<long>(before), image.end()));
    }

    ScriptFixture f;
};

TEST_F(InterpreterTest, EachStatementAppendsItsCommandWords)
{
    struct Case {
        const char* operation;
        int result;
        const char* bytes;
    };
    const Case cases[] = {
        {"Command", 0, "92 2B CD EF"},
        {"CommandWide", 0, "81 2B CD EF"},
        {"CommandShort", 0, "92 00 00 01"},
        {"IfElse", 0, "81 00 00 01 83 00 00 03"},
        {"TwoElses", 0, "84 00 00 04 85 00 00 05"},
        {"ElseIf", 0, "86 00 00 06"},
        {"Repeat", 0, "88 00 00 08 88 00 00 08 88 00 00 08"},
        {"While", 0, "8A 00 00 01 8A 00 00 02 8A 00 00 03 8A 00 00 04 8A 00 00 05"},
        {"Flip", 0, "8B 00 40 80 8B 00 01 80"},
        {"Bit", 0, "A5 00 00 A5"},
        {"Nested", 0, "8D 00 00 0D 8C 00 00 0C"},
        {"Locals", 0, "8E 00 00 0E"},
        {"MarkThenFail", -998, "A5 00 00 A5"},
        {"Calls", -998, ""},
        {"RepeatNegative", -997, ""},
        {"BitOutside", -996, ""},
        {"CommandEmpty", -994, ""},
        {"Recursion", -997, ""},
        {"NoSuchOperation", -1000, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.operation, c.result), c.bytes) << c.operation;
    const std::string log = f.LogText();
    EXPECT_NE(log.find("XFP Error: function \"Missing\" undefined.\n"), std::string::npos);
    EXPECT_NE(log.find("XFP Error: operation \"NoSuchOperation\" not found.\n"), std::string::npos);
    EXPECT_NE(log.find("XFP Error: undeclared indentifier \"h0\".\n"), std::string::npos);
    EXPECT_NE(log.find("XFP Error: syntax error near \"S[16]\".\n"), std::string::npos);
}

// A script nobody checked may repeat for ever: past its budget an operation
// ends with the internal error, and each operation starts with the whole
// budget.
TEST_F(InterpreterTest, AnOperationPastItsStatementBudgetEnds)
{
    struct Case {
        long budget;
        int result;
        const char* bytes;
    };
    const Case cases[] = {
        {0, 0, "88 00 00 08 88 00 00 08 88 00 00 08"},
        {6, 0, "88 00 00 08 88 00 00 08 88 00 00 08"},
        {4, -997, "88 00 00 08 88 00 00 08"},
    };
    for (const Case& c : cases) {
        f.codec.SetStatementBudget(c.budget);
        for (int twice = 0; twice < 2; ++twice)
            EXPECT_EQ(Run("Repeat", c.result), c.bytes) << c.budget;
    }
}

TEST_F(InterpreterTest, StatementSplitAndErrors)
{
    struct Case {
        const char* statement;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {"call(Mark)", -998, "function \"Mark)\" undefined"},
        {"Call Mark", -999, "instruction \"Call\" undefined"},
        {"nothing", -999, "instruction \"nothing\" undefined"},
        {"command(OP DATA)", -996, "syntax error near \"command\""},
        {"command(OP, DATA", -996, "syntax error near \"command\""},
        {"command(UNDECLARED, DATA)", -994, "undeclared indentifier \"UNDECLARED\""},
        {"repeat 3", -996, "syntax error near \"repeat\""},
        {"repeat (2)", -997, "internal error occurred"},
        {"if (X == h01", -996, "syntax error near \"if\""},
        {"if (X)", -997, "internal error occurred"},
        {"while (X)", -997, "internal error occurred"},
        {"if (check_bit(F, C, 3))", -999, "instruction \"check_bit\" undefined"},
        {"flip(NOBUFFER)", -994, "undeclared indentifier \"NOBUFFER\""},
        {"flip ROWS", -996, "syntax error near \"flip\""},
        {"Y = 8/0", -994, "division by zero \"8/0\""},
        {"Y = NOSTREAM[1]", -996, "syntax error near \"NOSTREAM[1]\""},
        {"Y = S[1", -996, "syntax error near \"S[1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(XfpCodecPeer::Execute(f.codec, c.statement), c.result);
        EXPECT_NE(f.LogText().find(c.message), std::string::npos) << f.LogText();
    }
}

TEST_F(InterpreterTest, ConditionFlagBelongsToEachCodec)
{
    ASSERT_EQ(Run("TwoElses"), "84 00 00 04 85 00 00 05");
    ScriptFixture other;
    ASSERT_EQ(other.Load(Script("<Parameter>INT32 X = 1;</Parameter><Operation name=\"O\">call F;</Operation>"
                                "<Script><![CDATA[function F { if (X) { command(h01, h01); } }]]></Script>")),
              0);
    ASSERT_EQ(XfpCodecPeer::ExecuteOperation(other.codec, "O"), 0);
    EXPECT_TRUE(XfpCodecPeer::ConditionFlag(other.codec));
    EXPECT_FALSE(XfpCodecPeer::ConditionFlag(f.codec)) << "another codec's if does not reach this one";
}

TEST_F(InterpreterTest, AssignmentsTakeIntegerValues)
{
    struct Case {
        const char* statement;
        int value;
    };
    const Case cases[] = {{"Y = 10-3-2", 9}, {"Y = 2*3+4", 14}, {"Y = S[9]", 1}, {"Y = S[0]", 0},
                          {"Y = ROWS.NumberOfRows", 2}, {"Y = hFF", 255}, {"Y = OP", 0x12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ASSERT_EQ(XfpCodecPeer::Execute(f.codec, c.statement), 0) << f.LogText();
        const BVariable* y = XfpCodecPeer::Parameter(f.codec, "Y");
        EXPECT_EQ(y->GetBVariableType(), BVariable::BV_INT);
        EXPECT_EQ(y->GetInteger(), c.value);
        EXPECT_EQ(y->GetName(), "Y");
    }
}

TEST_F(InterpreterTest, OperandBytes)
{
    struct Case {
        const char* operand;
        int result;
        const char* bytes;
    };
    const Case cases[] = {
        {"~h0F#3", 0, "F0 F0 F0"}, {"h0F#0", 0, "0F"},        {"h0", 0, ""},
        {"b10000001", 0, "81"},    {"h 01 A2", 0, "01 A2"},   {"OP", 0, "12"},
        {"~OP", 0, "ED"},          {"DATA", 0, "00 AB CD EF"}, {"ROWS", 0, "01 02"},
        {"crc16", 0, "00 00"},     {"UNKNOWN", -994, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operand);
        std::string out;
        EXPECT_EQ(XfpCodecPeer::OutputData(f.codec, out, c.operand), c.result);
        EXPECT_EQ(Hex(out), c.bytes);
    }
}

TEST(InterpreterLimitsTest, WhileStopsAtItsPassLimit)
{
    ScriptFixture f;
    ASSERT_EQ(f.Load(Script("<Parameter>INT32 X = 1;</Parameter><Operation name=\"O\">call F;</Operation>"
                            "<Script><![CDATA[function F { while (X) { } }]]></Script>")),
              0);
    EXPECT_EQ(XfpCodecPeer::ExecuteOperation(f.codec, "O"), -997);
    EXPECT_NE(f.LogText().find("XFP Error: internal error occurred.\n"), std::string::npos);
}

TEST(InterpreterLimitsTest, DeeplyNestedScriptTextIsRefused)
{
    ScriptFixture f;
    std::string body = "function F { ";
    for (int i = 0; i < 300; ++i)
        body += "if (X) { ";
    EXPECT_EQ(f.Load(Script("<Script><![CDATA[" + body + "]]></Script>")), -13);
}

} // namespace
