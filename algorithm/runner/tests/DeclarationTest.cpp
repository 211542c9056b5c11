// Declarations, data streams, name lookups and assignments.

#include "algorithm/runner/tests/RunnerTestUtil.h"
#include "base/tests/MemoryLimit.h"


#include <cstdlib>

namespace runnertest {
namespace {

using svprunner::PortScan;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The TDI bytes of the recorded scans.
std::vector<std::string> ScannedTdi(const RecordingPort& port)
{
    std::vector<std::string> out;
    // The space after SDR matters: it keeps the SDRVerify calls out of the result.
    for (const std::string& c : port.CallsStartingWith("SDR ")) {
        // The 4 skips the characters of "TDI=", and the value ends at the next space. From "SDR 8
        // TDI=11 TDO=- MASK=-" this takes "11".
        const std::size_t at = c.find("TDI=") + 4;
        out.push_back(c.substr(at, c.find(' ', at) - at));
    }
    return out;
}

// Loading succeeds in all four programs; the declarations are judged when the operation runs. A
// name counts as taken even if the second declaration has another type, as with int32 A and float
// A.
TEST_F(RunnerTest, TwoRootDeclarationsOfOneNameAreRefused)
{
    ASSERT_EQ(LoadMain("STATE RESET;", "int32 A;\nfloat A;"), 0);
    EXPECT_EQ(Run(), SvpRunner::kErrDuplicate);
    EXPECT_THAT(AllErrors(), HasSubstr("float A;"));
    ASSERT_EQ(LoadMain("STATE RESET;", "file F = \"a.txt\";\nfile F = \"b.txt\";"), 0);
    EXPECT_EQ(Run(), SvpRunner::kErrDuplicate);
    // A file name needs its quotes, and const is refused before string. Both are faults of the
    // declaration itself and have a code other than the one for a repeated name.
    ASSERT_EQ(LoadMain("STATE RESET;", "file F = a.txt;"), 0);
    EXPECT_EQ(Run(), SvpRunner::kErrDeclaration);
    ASSERT_EQ(LoadMain("STATE RESET;", "const string S = \"x\";"), 0);
    EXPECT_EQ(Run(), SvpRunner::kErrDeclaration);
}

TEST_F(RunnerTest, ADataStreamIsDeclaredAnewEachTimeItsBlockRuns)
{
    // S without an index takes the next row at each scan, so five passes over four rows make four
    // scans and then fail with kErrRow.
    ASSERT_EQ(LoadMain("repeat 5 {\n SDR 32 TDI (S);\n}", "datastream S[4][32];"), 0);
    // The fifth row is missing, every time.
    for (int run = 0; run < 2; ++run) {
        // The log is emptied so that the second run is judged alone. If the row position of the
        // first run survived, the second would fail at its first scan and record nothing.
        port.calls.clear();
        EXPECT_EQ(Run(), SvpCalc::kErrRow);
        EXPECT_THAT(ScannedTdi(port), ElementsAre("00000000", "00000000", "00000000", "00000000"));
    }
}

// The value 0x3 becomes 0003 in a 16-bit row, and the third row, which has no value, stays 0000. A
// 12-bit row takes two bytes, so ABC is recorded as 0ABC.
TEST_F(RunnerTest, DataStreamValuesAreRightAlignedInTheirRows)
{
    ASSERT_EQ(LoadMain("datastream S[3][16] = { 0x0102, 0x3 };\ndatastream T[1][12] = {0xABC};\n"
                       "SDR 16 TDI (S[1]);\nSDR 16 TDI (S[2]);\nSDR 16 TDI (S[3]);\nSDR 12 TDI (T[1]);"),
              0);
    EXPECT_EQ(Run(), 0) << AllErrors();
    EXPECT_THAT(ScannedTdi(port), ElementsAre("0102", "0003", "0000", "0ABC"));
}

class BadDataStream : public RunnerTest, public ::testing::WithParamInterface<const char*> {};

// These faults share the error code of a repeated name. The STATE RESET after the declaration
// shows that the run stops there, since nothing may reach the port.
TEST_P(BadDataStream, IsRefusedAsADeclarationError)
{
    ASSERT_EQ(LoadMain(std::string(GetParam()) + "\nSTATE RESET;"), 0);
    EXPECT_EQ(Run(), SvpRunner::kErrDuplicate);
    EXPECT_TRUE(port.calls.empty());
}

// The limit on a value is counted in bits and not in bytes: 0x1000 needs 13 bits, so it is too
// wide for a 12-bit row although both would fill two bytes. In the last entry a row of 100000 bits
// is 12500 bytes, and a million of them are 12.5 GB.
INSTANTIATE_TEST_SUITE_P(RunnerTest, BadDataStream,
                         ::testing::Values("datastream S[2][8] = 0x01, 0x02;",  // no "{"
                                           "datastream S[0][8];",               // no rows
                                           "datastream S[1 - 2][8];",           // below one row
                                           "datastream S[2][Nowhere];",         // a width that does not evaluate
                                           "datastream S[1][8] = {12};",        // no "0x"
                                           "datastream S[1][8] = {0x1G};",      // no hexadecimal digit
                                           "datastream S[1][8] = {0x100};",     // wider than the row
                                           "datastream S[1][12] = {0x1000};",   // wider than 12 bits
                                           "datastream S[1][8] = {0x01 0x02};", // two values without ","
                                           "datastream S[8];",                  // no width
                                           "datastream S;",
                                           // Rows beyond what any algorithm declares, by count, width or both.
                                           "datastream S[100000000][8];",
                                           "datastream S[1][1000000000];",
                                           "datastream S[1000000][100000];"));

// 100 GB asked for by one line ends with the processor's error under a
// 256 MB address space, never with a kill. The sanitizers reserve far more
// address space than that, so their build leaves the limit out.
TEST_F(RunnerTest, AHugeDataStreamEndsWithAnErrorInBoundedMemory)
{
    if (testsupport::kSanitizedBuild)
        GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    // A row of 8000000 bits is 1000000 bytes, and 100000 of those make the 100 GB.
    ASSERT_EQ(LoadMain("datastream S[100000][8000000];\nSDR 8 TDI (0x01);"), 0);
    // The lambda folds both demands into one number: 0 if the run was refused with kErrDuplicate
    // and the port saw no call, 1 otherwise.
    const testsupport::LimitedEnd end = testsupport::RunWithAddressLimit(
        testsupport::kSmallInputAddressSpace, [this] { return Run() == SvpRunner::kErrDuplicate && port.calls.empty() ? 0 : 1; });
    // Being killed is checked apart from the code, so that running out of memory can be told from
    // a wrong result of the run.
    EXPECT_TRUE(end.exited) << "killed by signal " << end.signal;
    EXPECT_EQ(end.code, 0);
}

// The largest stream the bound allows is made and used.
TEST_F(RunnerTest, ADataStreamUpToTheBoundIsMade)
{
    const long long width = 8 * 1024;
    // A row of 8192 bits is charged 1024 bytes plus the fixed cost per row. The integer division
    // rounds down, so this is the largest row count that fits, and the test must use the same
    // formula as the bound it probes.
    const long long rows = svprunner::kMaxDataStreamBytes / (width / 8 + svprunner::kDataStreamRowCost);
    ASSERT_EQ(LoadMain("datastream S[" + std::to_string(rows) + "][" + std::to_string(width) + "];\nSDR 8 TDI (0x01);"),
              0);
    EXPECT_EQ(Run(), 0) << AllErrors();
    // One row more than fits. The scan after the declaration must not be reached.
    ASSERT_EQ(LoadMain("datastream S[" + std::to_string(rows + 1) + "][" + std::to_string(width) +
                       "];\nSDR 8 TDI (0x01);"),
              0);
    EXPECT_EQ(Run(), SvpRunner::kErrDuplicate);
    EXPECT_THAT(AllErrors(), HasSubstr("no more than 64 MiB of rows"));
    EXPECT_TRUE(port.calls.empty());
}

// The bound holds for all the streams the run holds together, not for each
// declaration: streams of 60% of it in two functions of one operation are
// refused at the second, in the root and a function likewise; a stream
// declared anew counts once.
TEST_F(RunnerTest, TheBoundCountsEveryStreamTheRunHolds)
{
    const long long width = 8 * 1024;
    // Multiplying by 6 before dividing by 10 keeps the integer arithmetic exact enough. Rounding
    // down leaves a stream at or just under 60% of the bound, so one fits and two, at about 120%,
    // do not.
    const long long rows = svprunner::kMaxDataStreamBytes * 6 / 10 / (width / 8 + svprunner::kDataStreamRowCost);
    const std::string stream = "[" + std::to_string(rows) + "][" + std::to_string(width) + "];\n";
    AlgorithmText a;
    // Again runs fnA twice and would reach the same 120% if the stream of the first call were
    // still counted at the second. Both needs two different streams and must fail.
    a.operations = "\"Again\" = { fnA, fnA };\n\"Both\" = { fnA, fnB };";
    a.script = "function fnA {\n datastream A" + stream + " SDR 8 TDI (0x01);\n}\n"
               "function fnB {\n datastream B" + stream + " SDR 8 TDI (0x02);\n}\n";
    ASSERT_EQ(Load(a), 0);
    EXPECT_EQ(Run("Again"), 0) << AllErrors();
    port.calls.clear();
    EXPECT_EQ(Run("Both"), SvpRunner::kErrDuplicate);
    // The message has to quote the declaration that went over the bound, which is the one in fnB,
    // and not the stream that was already there.
    EXPECT_THAT(AllErrors(), HasSubstr("B[" + std::to_string(rows) + "]"));
    EXPECT_EQ(port.CallsStartingWith("SDR ").size(), 1u) << "fnB scans nothing";

    // G is declared in the root and L in the function. The root is read first, so L is the one
    // refused, before the scan that follows it.
    ASSERT_EQ(LoadMain("datastream L" + stream + "SDR 8 TDI (0x01);", "datastream G" + stream), 0);
    EXPECT_EQ(Run(), SvpRunner::kErrDuplicate);
    EXPECT_TRUE(port.calls.empty());
}

TEST_F(RunnerTest, AbsentMasksAreEmptyAndFuseArrayTdoIsTheTdiRows)
{
    SvpData data;
    // The data holds a TDI field and nothing else. FuseArray_TDO is then answered from the TDI
    // rows, giving 3C, while the missing FuseArray_MASK is no error and reaches the port as no
    // mask, logged as "-".
    AddField(data, "FuseArray_TDI", 8, {"3C"});
    runner.SetExternalSVPData(&data);
    ASSERT_EQ(LoadMain("SDR_VERIFY 8 TDI (0x00) TDO (FuseArray_TDO) MASK (FuseArray_MASK);"), 0);
    EXPECT_EQ(Run(), 0) << AllErrors();
    EXPECT_THAT(port.CallsStartingWith("SDRVerify"), ElementsAre("SDRVerify 8 TDI=00 TDO=3C MASK=-"));
}

TEST_F(RunnerTest, ExternalDataComesBeforeLocalAndGlobalStreams)
{
    SvpData data;
    AddField(data, "Rows", 8, {"EE"});
    runner.SetExternalSVPData(&data);
    // Rows exists both in the external data and as a local stream, and the external EE wins over
    // 11. Global has no external field, so the lookup goes on to the root stream and finds 22.
    ASSERT_EQ(LoadMain("datastream Rows[1][8] = {0x11};\nSDR 8 TDI (Rows[1]);\nSDR 8 TDI (Global[1]);",
                       "datastream Global[1][8] = {0x22};"),
              0);
    EXPECT_EQ(Run(), 0) << AllErrors();
    EXPECT_THAT(ScannedTdi(port), ElementsAre("EE", "22"));
}

// The tdi list is compared in failing cases too. It is empty there because the faulty assignment
// comes before any scan.
struct AssignmentCase {
    const char* body;
    int code;
    std::vector<std::string> tdi;
};

class Assignments : public RunnerTest, public ::testing::WithParamInterface<AssignmentCase> {};

TEST_P(Assignments, ChangeTokensAndRows)
{
    const std::string declarations =
        "int32 I = 1;\nconst int32 C = 2;\nfloat F = 0.5;\nint32 A[3] = {1, 2, 3};\nfloat G[2];\nstring T = \"t\";";
    // The stream R is put in front of each body because declarations must come before the first
    // statement of a function.
    ASSERT_EQ(LoadMain(std::string("datastream R[3][16];\n") + GetParam().body, declarations), 0);
    EXPECT_EQ(Run(), GetParam().code) << GetParam().body << AllErrors();
    EXPECT_EQ(ScannedTdi(port), GetParam().tdi) << GetParam().body;
}

// Token arrays count from 0 and rows from 1: A[2] = 9 changes the third element and leaves A[0] at
// 1. Assigning to the const C is accepted. Floats are observed through an IF that sets I. An
// assignment to R without an index writes the next row, so two of them fill rows 1 and 2 and leave
// row 3 zero; R.row = 3 moves that position first.
INSTANTIATE_TEST_SUITE_P(
    RunnerTest, Assignments,
    ::testing::Values(AssignmentCase{"I = I + 4;\nSDR 32 TDI (I);", 0, {"00000005"}},
                      AssignmentCase{"C = 7;\nSDR 32 TDI (C);", 0, {"00000007"}},
                      AssignmentCase{"A[2] = 9;\nSDR 32 TDI (A[2]);\nSDR 32 TDI (A[0]);", 0, {"00000009", "00000001"}},
                      AssignmentCase{"F = 1.25 * 2;\nIF (F == 2.5) {\n I = 8;\n}\nSDR 32 TDI (I);", 0, {"00000008"}},
                      AssignmentCase{"G[1] = 1.5;\nIF (G[1] == 1.5) {\n I = 3;\n}\nSDR 32 TDI (I);", 0, {"00000003"}},
                      AssignmentCase{"A = 1;", SvpRunner::kErrTokenType, {}},
                      AssignmentCase{"I[1] = 1;", SvpRunner::kErrTokenType, {}},
                      AssignmentCase{"T = 1;", SvpRunner::kErrTokenType, {}},
                      AssignmentCase{"I = Nowhere;", SvpCalc::kErrOperand, {}},
                      // Rows: a shorter value is right-aligned with zeros before it, a
                      // longer one keeps its low-order bytes.
                      AssignmentCase{"R[2] = 0x12;\nSDR 16 TDI (R[2]);", 0, {"0012"}},
                      AssignmentCase{"R[1] = 0xABCDEF;\nSDR 16 TDI (R[1]);", 0, {"CDEF"}},
                      AssignmentCase{
                          "R = 0x1111;\nR = 0x2222;\nSDR 16 TDI (R[1]);\nSDR 16 TDI (R[2]);\nSDR 16 TDI (R[3]);",
                          0,
                          {"1111", "2222", "0000"}},
                      AssignmentCase{"R[4] = 0x1;", SvpRunner::kErrNoRow, {}},
                      AssignmentCase{"R.row = 3;\nR = 0x3333;\nSDR 16 TDI (R[3]);", 0, {"3333"}},
                      AssignmentCase{"R.rows = 3;", SvpRunner::kErrMalformed, {}},
                      AssignmentCase{"Nowhere.row = 1;", SvpRunner::kErrName, {}}));

// The width is chosen so that each step has to cross a block border: filling a row, scanning it,
// storing the answer and comparing two rows. Handling the first block alone would lose the last
// 8,000 bytes.
TEST_F(RunnerTest, RowsWiderThanOneBufferBlockTravelWhole)
{
    // 320,000 bits are 40,000 bytes: more than one 32,000-byte block.
    ASSERT_EQ(LoadMain("datastream W[2][320000];\ndatastream V[1][320000] = {0x1};\n"
                       "W[1] = #1 ^ 320000;\n"
                       "SDR 320000 TDI (W[1]) TDO (W[2]);\n"
                       "IF (W[2] == W[1]) {\n STATE RESET;\n}\n"
                       "IF (V[1] != 0x1) {\n STATE IDLE;\n}\n"
                       "SDR 320000 TDI (V[1]);"),
              0);
    // Plays a device that sends back what it receives, so W[2] ends up equal to W[1] and the first
    // IF holds. Bytes are copied one at a time through the indexed access, which does not depend
    // on how the buffer is divided.
    port.onScan = [](PortScan, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer*) {
        EXPECT_EQ(bits, 320000);
        EXPECT_EQ(tdi->GetTotalSize(), 40000u);
        // The second scan gives no TDO, so there is no buffer to fill.
        if (tdo != nullptr)
            for (int i = 0; i < 40000; ++i)
                tdo->WriteData(i, tdi->ReadData(i));
        return 0;
    };
    EXPECT_EQ(Run(), 0) << AllErrors();
    // The second IF must stay false: V[1] holds 1 at its far end, beyond the first block, and a
    // comparison that missed it would add "State 2".
    EXPECT_THAT(port.CallsStartingWith("State"), ElementsAre("State 1"));
    const std::vector<std::string> tdi = ScannedTdi(port);
    ASSERT_EQ(tdi.size(), 2u);
    // The 40,000 bytes are 80,000 hexadecimal digits. The first row is all ones, and in the second
    // the right-aligned 1 is the very last digit.
    EXPECT_EQ(tdi[0], std::string(80000, 'F'));
    EXPECT_EQ(tdi[1], std::string(79998, '0') + "01");
}

} // namespace
} // namespace runnertest
