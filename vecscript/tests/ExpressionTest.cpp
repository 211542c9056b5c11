// Literals, repeat expressions, row shifts, the integer evaluator with its
// built-in values, counters and bus assignments, on an engine of the test's
// own.

#include <gmock/gmock.h>

#include "base/tests/MemoryLimit.h"
#include "vecscript/ScriptEngine.h"

namespace vecscript {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Each case parses `text` into a copy of `before` and compares the whole row with `after`. The old
// contents are part of the case because a short literal must leave the bytes it does not reach as
// they were.
struct LiteralCase {
    const char* text;
    int bytes;
    bool flipped;
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
};

// The class is empty, as each test makes its own engine. The plain TEST cases further down use the
// same suite name for checks without a parameter.
class Literals : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(Literals, FillTheRowAsWritten)
{
    ScriptEngine e;
    const LiteralCase& c = GetParam();
    std::vector<uint8_t> row = c.before;
    ASSERT_TRUE(e.fnParseDataLiteral(row, c.bytes, c.text, c.flipped));
    EXPECT_THAT(row, ElementsAreArray(c.after));
}

// Unflipped digits fill from the first byte, flipped ones from the last with their bits mirrored:
// h12 is 00010010 and becomes 01001000, or 0x48. An odd last digit lands in the low half, so hABC
// gives AB 0C. Digits beyond the row are dropped, as h1234 in one byte gives 0x12, and the G of
// hFG leaves 0x0F.
INSTANTIATE_TEST_SUITE_P(
    Rows, Literals,
    ::testing::Values(LiteralCase{"hFF", 2, false, {0x11, 0x22}, {0xFF, 0x22}},
                      LiteralCase{"hFF", 2, true, {0x11, 0x22}, {0x11, 0xFF}}, LiteralCase{"h12", 1, true, {0}, {0x48}},
                      LiteralCase{"hABC", 4, false, {0, 0, 0, 0}, {0xAB, 0x0C, 0, 0}},
                      LiteralCase{"b101", 1, false, {0}, {0x05}}, LiteralCase{"b101", 1, true, {0}, {0xA0}},
                      LiteralCase{"b1111 0000", 1, false, {0}, {0xF0}}, LiteralCase{"hFG", 1, false, {0}, {0x0F}},
                      LiteralCase{"h1234", 1, false, {0}, {0x12}},
                      LiteralCase{"h\\A5@2\\", 2, false, {0, 0}, {0xA5, 0xA5}}));

TEST(Literals, ANonHexCharacterIsSkippedWithAMessage)
{
    ScriptEngine e;
    std::vector<uint8_t> row(1, 0);
    // The parse still succeeds: the bad digit leaves a message but does not fail the statement, so
    // the return value alone does not tell a caller about it.
    ASSERT_TRUE(e.fnParseDataLiteral(row, 1, "hFG", false));
    EXPECT_EQ(e.ErrorText(), "Invalid Hex character: 'G'");
}

TEST(Literals, RepeatExpressionsExpand)
{
    ScriptEngine e;
    // The text between backslashes is one group and @2 writes it twice; groups side by side are
    // joined. A group that is not closed adds nothing and leaves the bare radix letter, while an
    // unknown radix letter gives an empty text and a message.
    EXPECT_EQ(e.fnExpandDataExpression("h\\A5@2\\"), "hA5A5");
    EXPECT_EQ(e.fnExpandDataExpression("h\\A5\\5A\\"), "hA55A");
    EXPECT_EQ(e.fnExpandDataExpression("h\\A5@2"), "h");
    EXPECT_EQ(e.fnExpandDataExpression("x\\A5\\"), "");
    EXPECT_THAT(e.ErrorText(), HasSubstr("Undefined Identifier : x\\A5\\"));
    // A count far beyond any row is capped.
    EXPECT_LE(e.fnExpandDataExpression("h\\FF@99999999\\").size(), size_t{1} << 28);
}

class Engine : public ::testing::Test {
protected:
    // Makes a buffer of one row. AppendRow takes the width in bits, so two bytes ask for 16, and
    // the bytes put in afterwards have just that length. A test may hold the returned reference
    // while it creates another buffer, as the shift test does with D and S, so creating one must
    // not move the others.
    ScriptDataBuffer& Buffer(const std::string& name, std::vector<uint8_t> bytes)
    {
        ScriptDataBuffer& b = *e.fnCreateData(name);
        ScriptDataRow* row = ScriptEngine::AppendRow(b, static_cast<int>(8 * bytes.size()));
        row->bytes = std::move(bytes);
        return b;
    }
    ScriptEngine e;
};

TEST_F(Engine, AnAssignmentShiftsTheSourceRow)
{
    ScriptDataBuffer& d = Buffer("D", {0, 0});
    Buffer("S", {0x12, 0x34});
    // 0x1234 moves as one 16-bit number across the byte border, with zeros coming in: 0x0123 to
    // the right, 0x2340 to the left. The second result starts from 0x1234 again, so S itself is
    // not changed.
    ASSERT_TRUE(e.fnAssignStatement("D = S >> 4"));
    EXPECT_THAT(d.rows[0].bytes, ElementsAreArray({0x01, 0x23}));
    ASSERT_TRUE(e.fnAssignStatement("D = S << 4"));
    EXPECT_THAT(d.rows[0].bytes, ElementsAreArray({0x23, 0x40}));
    // A shift by the full width of the row clears the target and still counts as a success.
    ASSERT_TRUE(e.fnAssignStatement("D = S >> 16"));
    EXPECT_THAT(d.rows[0].bytes, ElementsAreArray({0x00, 0x00}));
    EXPECT_FALSE(e.fnAssignStatement("Q = S"));
    EXPECT_THAT(e.ErrorText(), HasSubstr("Undefined Identifier : Q"));
}

TEST_F(Engine, ASavePatternItemMovesTheBurstAndMarksWhatTheCaptureSaves)
{
    e.Settings().dataSize = 4;
    Buffer("PATTERN", {0x12, 0x34, 0x56, 0x78});
    ASSERT_TRUE(e.fnScanRegister(true, "8 TDI(0000) TDO(SAVE_PATTERN[0]+00)")) << e.ErrorText();
    // The burst position counts bits: item [0] moves it from 0 to 8, and item [2] below by another
    // 32 to 40. That is past the 32 bits of the four-byte row, hence EndOfData.
    EXPECT_EQ(e.BurstPosition(), 8);
    EXPECT_TRUE(e.Attributes().saveCapture);
    EXPECT_EQ(e.Attributes().saveWidth, 2);
    EXPECT_EQ(e.Attributes().saveSkip, 0);
    // A pattern item is read from the image and compared; the last 32 bits end the data.
    ASSERT_TRUE(e.fnScanRegister(true, "8 TDI(0000) TDO(PATTERN[2]+)")) << e.ErrorText();
    EXPECT_EQ(e.BurstPosition(), 40);
    EXPECT_TRUE(e.Attributes().patternCompare);
    // The capture mark of the scan before must be gone, since the attributes describe the latest
    // scan and a stale mark would save compared data.
    EXPECT_FALSE(e.Attributes().saveCapture);
    EXPECT_TRUE(e.EndOfData());
}

TEST_F(Engine, IntegerDeclarationsKeepTheirFirstValue)
{
    ASSERT_TRUE(e.fnDeclareInt("INT32 count = 5"));
    ASSERT_TRUE(e.fnDeclareInt("INT32 other"));
    // Declaring a name again succeeds but its new value is ignored, so count stays 5. A
    // declaration without a value starts at 0.
    ASSERT_TRUE(e.fnDeclareInt("INT32 count = 9"));
    EXPECT_EQ(e.fnFindIntVar("count")->value, 5);
    EXPECT_EQ(e.fnFindIntVar("other")->value, 0);
}

struct EvalCase {
    const char* text;
    int32_t value;
};

class Evaluator : public ::testing::TestWithParam<EvalCase> {};

TEST_P(Evaluator, GivesTheValue)
{
    ScriptEngine e;
    // These settings feed the built-in names of the cases: a start address of 1, a size code that
    // stands for 1024 and a data size of 100. Changing one changes the expected values below.
    e.Settings().startAddress = 1;
    e.Settings().deviceSize = 513;
    e.Settings().dataSize = 100;
    e.fnAddIntVar("Addr", 3);
    EXPECT_EQ(e.fnEvaluateInt(GetParam().text), GetParam().value) << GetParam().text;
}

// Operators group to the right without precedence: 10-2-3 is 10-(2-3) = 11, and 2*3+4 is 2*(3+4) =
// 14. Reversal works on 24 bits, so 1 becomes 0x800000, which is 8388608, and 3 becomes 0xC00000.
// Division drops the remainder, so 17/5 is 3.
INSTANTIATE_TEST_SUITE_P(Values, Evaluator,
                         ::testing::Values(EvalCase{"R_START_ADDRESS", 8388608}, EvalCase{"DEVICE_SIZE", 1024},
                                           EvalCase{"DEVICE_SIZE-1", 1023}, EvalCase{"DATA_SIZE-1", -1},
                                           EvalCase{"1-DATA_SIZE", -99}, EvalCase{"10-2-3", 11}, EvalCase{"2*3+4", 14},
                                           EvalCase{"Reverse(Addr)", 0xC00000}, EvalCase{"Addr*7", 21},
                                           EvalCase{"_SECURE_", 0}, EvalCase{"17/5", 3}));

TEST(Evaluator, DeviceSizeCodes)
{
    ScriptEngine e;
    // A plain size such as 100 is doubled to 200. The codes 512 and 513 do not follow that rule:
    // they give 1 and 1024.
    for (const auto& [code, value] : std::vector<std::pair<uint16_t, int>>{{512, 1}, {513, 1024}, {100, 200}}) {
        e.Settings().deviceSize = code;
        EXPECT_EQ(e.fnEvaluateInt("DEVICE_SIZE"), value);
    }
}

TEST(Evaluator, ADivisionByZeroFailsTheStatement)
{
    ScriptEngine e;
    e.fnAddIntVar("N", 4);
    // The failure must reach the caller as false, and the message quotes the whole statement
    // rather than just the expression.
    EXPECT_FALSE(e.fnEvaluateStatement("N = N/0"));
    EXPECT_THAT(e.ErrorText(), HasSubstr("Division by 0 in : N = N/0"));
}

TEST(Evaluator, ALongStatementNeedsMemoryInProportionToItsLength)
{
    if (testsupport::kSanitizedBuild)
        GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    // 80 KB of "1+1+...": once a copy of the rest for every operator.
    std::string ones = "1";
    // The loop adds 39999 terms to the first, so the sum is 40000 and the text 79999 characters
    // long. A copy of the rest at each operator, all held at once, would take about 1.6 GB.
    for (int i = 1; i < 40000; ++i)
        ones += "+1";
    // The lambda's result comes back as the exit code, 0 only if the statement succeeded with the
    // right sum. Death by a signal is reported apart from a wrong result.
    const testsupport::LimitedEnd end = testsupport::RunWithAddressLimit(testsupport::kSmallInputAddressSpace, [&] {
        ScriptEngine e;
        e.fnAddIntVar("X", 0);
        return e.fnEvaluateStatement("X = " + ones) && e.fnFindIntVar("X")->value == 40000 ? 0 : 1;
    });
    EXPECT_TRUE(end.exited) << "killed by signal " << end.signal;
    EXPECT_EQ(end.code, 0);
}

// Opcode 0xFF does not tell a known NOOP from an unknown name. Code that must tell them apart has
// to use the index, where -1 means not found.
TEST(Commands, NoopAndAnUnknownNameShareAnOpcodeButNotAPlace)
{
    EXPECT_EQ(ScriptEngine::fnLookupCommandOpcode("NOOP"), 0xFF);
    EXPECT_EQ(ScriptEngine::fnLookupCommandOpcode("FROB"), 0xFF);
    EXPECT_EQ(ScriptEngine::fnLookupCommandIndex("NOOP"), 32);
    EXPECT_EQ(ScriptEngine::fnLookupCommandIndex("FROB"), -1);
}

// A, B and C belong to both buses, so a statement on either bus changes the same signals. CTL is
// on neither, which lets a test switch a counter's control without touching the outputs.
class Buses : public Engine {
protected:
    void SetUp() override
    {
        e.Settings().operation = "Go";
        for (const char* s : {"A", "B", "C", "D", "CTL"})
            ASSERT_TRUE(e.fnDeclareSignal(std::string("out ") + s));
        ASSERT_TRUE(e.fnDeclareBus("BUS3 = A, B, C"));
        ASSERT_TRUE(e.fnDeclareBus("BUS4 = A, B, C, D"));
    }
    // Returns the values in the order of the names. The lookup result is used unchecked, so the
    // names must be declared in SetUp.
    std::vector<int> Values(std::initializer_list<const char*> names)
    {
        std::vector<int> out;
        for (const char* n : names)
            out.push_back(e.fnFindSignal(n)->value);
        return out;
    }
};

TEST_F(Buses, BitAndHexAssignmentsSetTheMembers)
{
    // The first digit goes to the first member and blanks between digits do not count. With b01, A
    // and B take 0 and 1 from the left and C is high as before. A hex digit is aligned to the
    // right instead: h2 is 010 on three members.
    ASSERT_TRUE(e.fnEvaluateStatement("BUS3 b1 0 1"));
    EXPECT_THAT(Values({"A", "B", "C"}), ElementsAreArray({kValHigh, kValLow, kValHigh}));
    ASSERT_TRUE(e.fnEvaluateStatement("BUS3 b01"));
    EXPECT_THAT(Values({"A", "B", "C"}), ElementsAreArray({kValLow, kValHigh, kValHigh}));
    ASSERT_TRUE(e.fnEvaluateStatement("BUS3 h2"));
    EXPECT_THAT(Values({"A", "B", "C"}), ElementsAreArray({kValLow, kValHigh, kValLow}));
    ASSERT_TRUE(e.fnEvaluateStatement("BUS3 hX"));
    EXPECT_EQ(Values({"A"})[0], kValX);
}

TEST_F(Buses, ACounterDrivesItsBusWhileItsControlIsHigh)
{
    // The first step with the control high puts out the start value 5, or 0101 from A to D,
    // without counting. A step with the control low holds it, and the next high step gives 6, or
    // 0110.
    ASSERT_TRUE(e.fnEvaluateStatement("BUS4 function(counter, C1, 5, CTL, true)"));
    e.fnFindSignal("CTL")->value = kValHigh;
    e.StepCounters();
    EXPECT_THAT(Values({"A", "B", "C", "D"}), ElementsAreArray({kValLow, kValHigh, kValLow, kValHigh}));
    e.fnFindSignal("CTL")->value = kValLow;
    e.StepCounters();
    EXPECT_THAT(Values({"A", "B", "C", "D"}), ElementsAreArray({kValLow, kValHigh, kValLow, kValHigh}));
    e.fnFindSignal("CTL")->value = kValHigh;
    e.StepCounters();
    EXPECT_THAT(Values({"A", "B", "C", "D"}), ElementsAreArray({kValLow, kValHigh, kValHigh, kValLow}));
}

TEST_F(Buses, ACounterThatCannotBeBoundFailsWithItsReason)
{
    const struct {
        const char* statement;
        const char* message;
    } cases[] = {
        {"BUS4 function(counter)", "Fatal Error : not function arguments specified\n"},
        {"BUS4 function(timer, T1, 0, CTL, true)", "Fatal Error : component not supported\n"},
        {"BUS4 function(counter, C2, 0)", "Error : Argument less they expected.\n"},
    };
    for (const auto& c : cases) {
        // The text is emptied before each statement so that the message found below comes from
        // this case and not from an earlier one.
        e.ErrorText().clear();
        EXPECT_FALSE(e.fnEvaluateStatement(c.statement)) << c.statement;
        EXPECT_THAT(e.ErrorText(), HasSubstr(c.message)) << c.statement;
    }
}

TEST_F(Buses, ASignalTakesOnlyItsSixValueWords)
{
    EXPECT_TRUE(e.fnEvaluateStatement("A HIGH"));
    EXPECT_EQ(e.fnFindSignal("A")->value, kValHigh);
    // The value words are matched with their case, so the lower-case form is refused.
    EXPECT_FALSE(e.fnEvaluateStatement("A high"));
}

} // namespace
} // namespace vecscript
