// Comparisons: fuse-data flags, tokens and data rows.

#include "algorithm/runner/tests/RunnerTestUtil.h"

namespace runnertest {
namespace {

using ::testing::ElementsAre;

constexpr int kHolds = 1; // the IF body ran
constexpr int kFails = 2; // the ELSE body ran

// The outcome field carries either a branch marker or an error code, so a case is read correctly
// as long as no expected error code equals 1 or 2.
struct CompareCase {
    const char* condition;
    int outcome; // kHolds, kFails or the run's error code
};

// Base of both suites below: it wraps a condition in a small program and judges it by the calls
// the port recorded.
class ConditionTest : public RunnerTest {
protected:
    // The two branches issue different STATE instructions, so the recorded call tells which one
    // ran: RESET is logged as "State 1" and IDLE as "State 2".
    void Check(const CompareCase& c)
    {
        // The row cases depend on these values: R has two 16-bit rows, 0012 and 00FF, and W has a
        // single 12-bit row, ABC.
        const std::string body = std::string("datastream R[2][16] = {0x0012, 0x00FF};\n"
                                             "datastream W[1][12] = {0xABC};\n"
                                             "IF (") +
                                 c.condition + ") {\n STATE RESET;\n}\nELSE {\n STATE IDLE;\n}";
        ASSERT_EQ(LoadMain(body, "int32 X = 5;\nint32 Big = -1;\nfloat F = 1.0;\nint32 A[3] = {1, 2, 3};\n"
                                 "float G[2] = {0.5, 1.5};\nstring S = \"s\";"),
                  0);
        const int rc = Run();
        if (c.outcome == kHolds || c.outcome == kFails) {
            // A condition that is false still gives a run result of 0; the result differs from 0
            // here just when the condition could not be evaluated.
            EXPECT_EQ(rc, 0) << c.condition << AllErrors();
            EXPECT_THAT(port.calls, ElementsAre(c.outcome == kHolds ? "State 1" : "State 2")) << c.condition;
        } else {
            // An error must not be taken for a false condition. If it were, the ELSE body would
            // run and leave "State 2" in the log, which the check for an empty log catches.
            EXPECT_EQ(rc, c.outcome) << c.condition;
            EXPECT_TRUE(port.calls.empty()) << c.condition;
        }
    }
};

class Comparisons : public ConditionTest, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(Comparisons, DecideTheCondition)
{
    Check(GetParam());
}

// Big is -1, whose 32-bit pattern is FFFFFFFF, and 3F800000 is the pattern of the float 1.0. In
// the 12-bit row W the leading F of 0xFABC lies above the width, so the case holds, while 0xABD
// differs in the lowest bit. In the 16-bit row R[2], 0x01FF differs from 00FF within the width and
// fails. R[3] is past the two declared rows.
INSTANTIATE_TEST_SUITE_P(
    RunnerTest, Comparisons,
    ::testing::Values(
        CompareCase{"X == 5", kHolds}, CompareCase{"X != 5", kFails}, CompareCase{"X == 4 + 1", kHolds},
        CompareCase{"X != A[2]", kHolds},
        // Hexadecimal right operands, also in parentheses.
        CompareCase{"X == 0x5", kHolds}, CompareCase{"X == (0x5)", kHolds}, CompareCase{"X == ( 0x05 )", kHolds},
        CompareCase{"Big == 0xFFFFFFFF", kHolds},
        // A float compared with a hexadecimal number compares its bit pattern.
        CompareCase{"F == 0x3F800000", kHolds}, CompareCase{"F == 1", kHolds}, CompareCase{"F != 1.5", kHolds},
        CompareCase{"A[1] == 2", kHolds}, CompareCase{"G[1] == 1.5", kHolds},
        CompareCase{"X[1] == 5", SvpRunner::kErrTokenType}, CompareCase{"A == 1", SvpRunner::kErrTokenType},
        CompareCase{"S == 1", SvpRunner::kErrTokenType}, CompareCase{"X == Nowhere", SvpCalc::kErrOperand},
        // Rows: right-aligned values, bits above the width not compared.
        CompareCase{"R[1] == 0x12", kHolds}, CompareCase{"R[1] == 0x0012", kHolds},
        CompareCase{"R[2] != 0x00FF", kFails}, CompareCase{"R[2] == 0x01FF", kFails},
        CompareCase{"R.row == 0x12", kHolds}, CompareCase{"R == 0x12", kHolds}, CompareCase{"W[1] == 0xFABC", kHolds},
        CompareCase{"W[1] != 0x0ABC", kFails}, CompareCase{"W[1] == 0xABD", kFails},
        CompareCase{"R[3] == 0x0", SvpRunner::kErrNoRow}, CompareCase{"R.col == 1", SvpRunner::kErrMalformed},
        CompareCase{"Nowhere == 1", SvpRunner::kErrName}, CompareCase{"R[1] == Nowhere", SvpCalc::kErrOperand}));

// The security and zuassp values take effect when withData is set; otherwise no fuse data is given
// to the runner and they are ignored. The spi value is applied either way.
struct FlagCase {
    const char* condition;
    int security;
    bool zuassp;
    bool spi;
    bool withData;
    int outcome;
};

class Flags : public ConditionTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(Flags, AreReadFromTheFuseDataAndTheRunner)
{
    const FlagCase& f = GetParam();
    if (f.withData) {
        SvpData data;
        data.SetSecurity(f.security);
        data.SetZuASSP(f.zuassp);
        // Set in each case that has data, which is why ISENCRYPTED == 1 holds although FlagCase
        // has no field for it.
        data.SetEncrypted(true);
        runner.SetExternalSVPData(&data);
    }
    // SPI support belongs to the runner and not to the fuse data, so the ISSPIFLASH cases can run
    // without data.
    runner.SetSPISupport(f.spi);
    Check(CompareCase{f.condition, f.outcome});
}

// ISSECURED compares its operand with the security value, yet against 0 the expected outcome is
// false for security 0 as well as for 3. ISZUASSP == 0 holds with the flag set because the flag
// alone decides.
INSTANTIATE_TEST_SUITE_P(RunnerTest, Flags,
                         ::testing::Values(FlagCase{"ISSECURED == 0", 0, false, false, true, kFails},
                                           FlagCase{"ISSECURED == 0", 3, false, false, true, kFails},
                                           FlagCase{"ISSECURED == 3", 3, false, false, true, kHolds},
                                           FlagCase{"ISSECURED == 2", 3, false, false, true, kFails},
                                           FlagCase{"ISSECURED == Nowhere", 3, false, false, true,
                                                    SvpCalc::kErrOperand},
                                           // The right operand of the other flags is not read.
                                           FlagCase{"ISZUASSP == 0", 0, true, false, true, kHolds},
                                           FlagCase{"ISZUASSP == 1", 0, false, false, true, kFails},
                                           FlagCase{"ISENCRYPTED == 1", 0, false, false, true, kHolds},
                                           FlagCase{"ISPROTECTED == 1", 0, false, false, true, kFails},
                                           FlagCase{"ISUPDATEDCRC == 1", 0, false, false, true, kFails},
                                           FlagCase{"ISZUASSP == 1", 0, false, false, false, kFails},
                                           FlagCase{"ISSPIFLASH == 1", 0, false, true, false, kHolds},
                                           FlagCase{"ISSPIFLASH == 1", 0, false, false, false, kFails},
                                           // The flags are names of EQUAL only.
                                           FlagCase{"ISSPIFLASH != 1", 0, false, true, false, SvpRunner::kErrName}));

} // namespace
} // namespace runnertest
