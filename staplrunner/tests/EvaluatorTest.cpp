/*
 * Checks the expression evaluator of StaplRun against a table of expressions, each with its
 * expected code, value and type. Each row becomes a test of its own, which loads a small program,
 * steps through its variable declarations and then hands the expression to Evaluate. Rows may use
 * only the four variables declared there. A separate test feeds in very deep nesting, which has to
 * come back as a syntax error.
 */
#include <gtest/gtest.h>

#include "staplrunner/StaplRun.h"
#include "staplrunner/tests/TestProgram.h"

namespace {

using stapl::ValueType;

struct Case {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* expression;
    // 0 for success, else the evaluator's error. In the rows below 3 is a syntax error, 5 an
    // undefined name, 7 a result out of range, 8 a division by zero, 11 an index out of bounds and
    // 12 a wrong type.
    int code;
    // Compared only when code is 0, as is the type; failing rows carry 0 and kTypeNone as fillers.
    // Slices read their first index as the highest bit: V[0..7] puts the 1 at index 0 into bit 7
    // and gives 128, V[7..0] gives 1.
    int32_t value;
    // A bare 1 is kTypeEither, as it can serve as integer or Boolean; the operator around it
    // settles which.
    ValueType type;
};

// Variables: I integer 5, B Boolean 1, V an 8-element Boolean array holding
// 1 at index 0 only, N an integer array written 10, 20 (N[1] is 10).
const Case cases[] = {
    {"Precedence", "1+2*3", 0, 7, stapl::kTypeInteger},
    {"Parentheses", "(1+2)*3", 0, 9, stapl::kTypeInteger},
    {"LeftAssociative", "8-3-2", 0, 3, stapl::kTypeInteger},
    {"ShiftLooserThanPlus", "1<<2+1", 0, 8, stapl::kTypeInteger},
    {"XorTighterThanOr", "1 | 2 ^ 3", 0, 1, stapl::kTypeInteger},
    {"DivisionTruncates", "-7/2", 0, -3, stapl::kTypeInteger},
    {"RemainderSign", "-7%2", 0, -1, stapl::kTypeInteger},
    {"DivideByZero", "5/0", 8, 0, stapl::kTypeNone},
    {"RemainderByZero", "5%0", 8, 0, stapl::kTypeNone},
    {"SumOverflow", "2147483647+1", 7, 0, stapl::kTypeNone},
    {"ProductOverflow", "65536*65536", 7, 0, stapl::kTypeNone},
    {"LowestValueNegated", "-2147483648", 0, INT32_MIN, stapl::kTypeInteger},
    {"MinDividedByMinusOne", "(-2147483647-1)/-1", 7, 0, stapl::kTypeNone},
    {"MinRemainderMinusOne", "(-2147483647-1)%-1", 7, 0, stapl::kTypeNone},
    {"ShiftModulo32", "1<<33", 0, 2, stapl::kTypeInteger},
    {"ArithmeticShiftRight", "-8>>1", 0, -4, stapl::kTypeInteger},
    {"CeilOfDivision", "CEIL(7/2)", 0, 4, stapl::kTypeInteger},
    {"CeilExactDivision", "CEIL(8/2)", 0, 4, stapl::kTypeInteger},
    {"CeilKeepsParentheses", "CEIL((7/2))", 0, 4, stapl::kTypeInteger},
    {"CeilAfterAnotherOperation", "CEIL(7/2+0)", 0, 3, stapl::kTypeInteger},
    {"CeilOfNegativeQuotient", "CEIL(-7/2)", 0, -3, stapl::kTypeInteger},
    {"FloorOfNegativeQuotient", "FLOOR(7/-2)", 0, -4, stapl::kTypeInteger},
    {"FloorOfPositiveQuotient", "FLOOR(7/2)", 0, 3, stapl::kTypeInteger},
    {"FloorOfExactNegativeQuotient", "FLOOR(-8/2)", 0, -4, stapl::kTypeInteger},
    {"Log2RoundsUp", "LOG2(5)", 0, 3, stapl::kTypeInteger},
    {"FloorLog2", "FLOOR(LOG2(5))", 0, 2, stapl::kTypeInteger},
    {"FloorLog2Exact", "FLOOR(LOG2(8))", 0, 3, stapl::kTypeInteger},
    {"CeilSqrt", "CEIL(SQRT(15))", 0, 4, stapl::kTypeInteger},
    {"Log2OfZero", "LOG2(0)", 7, 0, stapl::kTypeNone},
    {"SqrtOfNegative", "SQRT(-1)", 7, 0, stapl::kTypeNone},
    {"AndOfBooleans", "1 && 0", 0, 0, stapl::kTypeBoolean},
    {"AndOfInteger", "2 && 1", 12, 0, stapl::kTypeNone},
    {"LiteralIsEither", "1", 0, 1, stapl::kTypeEither},
    {"BooleanAgainstInteger", "B == I", 12, 0, stapl::kTypeNone},
    {"NotOfBoolean", "!B", 0, 0, stapl::kTypeBoolean},
    {"IntOfBinary", "INT(#1010)", 0, 10, stapl::kTypeInteger},
    {"IntOfHexWithLetters", "INT($1F)", 0, 31, stapl::kTypeInteger},
    {"IntOfBadBinary", "INT(#102)", 3, 0, stapl::kTypeNone},
    {"BinaryOutsideInt", "#1010", 3, 0, stapl::kTypeNone},
    {"SliceHighToLow", "INT(V[7..0])", 0, 1, stapl::kTypeInteger},
    {"SliceLowToHigh", "INT(V[0..7])", 0, 128, stapl::kTypeInteger},
    {"WholeArray", "INT(V[])", 0, 1, stapl::kTypeInteger},
    {"BooleanElement", "V[0]", 0, 1, stapl::kTypeBoolean},
    {"ElementOutOfBounds", "V[8]", 11, 0, stapl::kTypeNone},
    {"SliceOfIntegerArray", "INT(N[1..0])", 12, 0, stapl::kTypeNone},
    {"WholeIntegerArray", "INT(N[])", 12, 0, stapl::kTypeNone},
    {"SliceIndexOutOfBounds", "INT(V[8..0])", 11, 0, stapl::kTypeNone},
    {"IntegerElement", "N[1] + I", 0, 15, stapl::kTypeInteger},
    {"UndefinedName", "X", 5, 0, stapl::kTypeNone},
    {"EqualityIsBoolean", "1 == 1", 0, 1, stapl::kTypeBoolean},
    {"IntOfHex", "INT($10)", 0, 16, stapl::kTypeInteger},
    {"DanglingOperator", "1 +", 3, 0, stapl::kTypeNone},
    {"OpenParenthesis", "(1", 3, 0, stapl::kTypeNone},
    {"UnknownOperator", "1 ? 2", 3, 0, stapl::kTypeNone},
};

class Evaluator : public ::testing::TestWithParam<Case> {};

TEST_P(Evaluator, GivesValueTypeAndCode)
{
    const Case& c = GetParam();
    stapl::StaplProgram program;
    ASSERT_EQ(program.Load(stapltest::OneProcedure(
                  "EXIT 0;\n", "INTEGER I = 5;\nBOOLEAN B = 1;\nBOOLEAN V[8] = #00000001;\nINTEGER N[2] = 10, 20;\n")),
              0);
    stapl::RecordingBackend tap;
    stapl::RecordingOutput out;
    stapl::StaplRun run(program, tap, out);
    stapl::RunRequest request;
    request.action = "A";
    ASSERT_EQ(run.Init(request), 0);
    // One step for each declaration: I, B, V and N. The variables hold their values after that,
    // and EXIT 0 has not run yet. A further declaration needs a further step.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(run.Step(), stapl::kStepDone);
    // No row expects -99, so a value that Evaluate never wrote cannot pass.
    int32_t value = -99;
    ValueType type = stapl::kTypeNone;
    EXPECT_EQ(run.Evaluate(c.expression, value, type), c.code);
    if (c.code == 0) {
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(type, c.type);
    }
}

INSTANTIATE_TEST_SUITE_P(Expressions, Evaluator, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EvaluatorLimits, DeepNestingIsASyntaxErrorNotACrash)
{
    stapl::StaplProgram program;
    ASSERT_EQ(program.Load(stapltest::OneProcedure("EXIT 0;\n")), 0);
    stapl::RecordingBackend tap;
    stapl::RecordingOutput out;
    stapl::StaplRun run(program, tap, out);
    stapl::RunRequest request;
    request.action = "A";
    ASSERT_EQ(run.Init(request), 0);
    int32_t value = 0;
    ValueType type;
    // The nesting is far deeper than recursion on a thread's stack could be counted on to survive,
    // so the evaluator has to stop at its own bound and report kSyntax.
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_EQ(run.Evaluate(deep, value, type), stapl::kSyntax);
    // A chain of signs nests without any parenthesis, so the bound has to count unary operators
    // too.
    const std::string unary(100000, '-');
    EXPECT_EQ(run.Evaluate(unary + "1", value, type), stapl::kSyntax);
    // Nesting within the bound still works.
    EXPECT_EQ(run.Evaluate(std::string(300, '(') + "7" + std::string(300, ')'), value, type), 0);
    // The 300 levels must also leave the value intact. A change of the bound has to keep it above
    // this depth.
    EXPECT_EQ(value, 7);
}

} // namespace
