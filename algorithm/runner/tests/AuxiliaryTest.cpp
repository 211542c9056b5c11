// print, comments, LVDS pairs, waits, pins, the algorithm's own files and
// the programming checks.

#include "algorithm/runner/tests/RunnerTestUtil.h"
#include "fusedata/SvpDataCodec.h"

namespace runnertest {
namespace {

using svprunner::PortScan;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The item is taken exactly as it stands after the comma. "Code" names the field and shows its
// first row, 0ABC, while " Code" with its leading blank names nothing and is shown as text, blank
// included. The parentheses inside the quoted item do not end it. The SDR that follows still sends
// row 0ABC and not 0FFF.
TEST_F(RunnerTest, PrintShowsAFieldsFirstRowOrTheItemAsWritten)
{
    SvpData data;
    AddField(data, "Code", 12, {"0ABC", "0FFF"});
    runner.SetExternalSVPData(&data);
    ASSERT_EQ(LoadMain("print (0,Code);\nprint (0, Code);\nprint (0,\"done (all)\");\nSDR 12 TDI (Code);"), 0);
    EXPECT_EQ(Run(), 0);
    // A print leaves the row pointer where it was.
    EXPECT_THAT(port.calls, ElementsAre("WriteMessageComment 0x0ABC", "WriteMessageComment  Code",
                                        "WriteMessageComment \"done (all)\"", "SDR 12 TDI=0ABC TDO=- MASK=-",
                                        "EnableWriteData 0 0"));
}

// The statement loads without complaint, since the item list is only looked at when the statement
// runs.
TEST_F(RunnerTest, APrintWithoutItsCommaIsMalformed)
{
    ASSERT_EQ(LoadMain("print (\"no code\");"), 0);
    EXPECT_EQ(Run(), SvpRunner::kErrMalformed);
}

// Only the word after the equals sign is replaced: an int32 gives 8, a float its six decimals,
// 0.250000. A comment naming a string token writes no call at all, and one without an equals sign
// passes unchanged. Declaring RowCount also reaches the settings, which is why their calls are
// checked too.
TEST_F(RunnerTest, CommentsShowTokenValues)
{
    ASSERT_EQ(LoadMain("! Rows = RowCount;\n! Step = Step;\n! Name = Name;\n! plain text;",
                       "int32 RowCount = 8;\nfloat Step = 0.25;\nstring Name = \"n\";"),
              0);
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(port.calls, ElementsAre("WriteLOGComment ! Rows = 8", "WriteLOGComment ! Step = 0.250000",
                                        "WriteLOGComment ! plain text"));
    EXPECT_THAT(settings.calls, ElementsAre("SetRowCount 8"));
}

// One LVDS statement, and the TDI byte in hex that the first merged write must carry after it.
struct LvdsCase {
    const char* lvds;
    const char* merged;
};

class LvdsPairs : public RunnerTest, public ::testing::WithParamInterface<LvdsCase> {};

// A masked write is two scans: a read under DMASK, then a write that takes the TDI bits where
// DMASK is 1 and the bits read back elsewhere. With TDI 00, DMASK 01 and 02 read back, the plain
// merge is 02. Pair 1:2 finds bit 1 set and leaves bit 2 clear; pair 5:6 finds bit 5 clear and
// sets bit 6, which makes 42.
TEST_P(LvdsPairs, DriveTheNegativeCellOppositeToThePositiveOne)
{
    ASSERT_EQ(LoadMain(std::string(GetParam().lvds) + "\nSDR 8 TDI (0x00) DMASK (0x01);\n"
                                                      "SDR 8 TDI (0x00) DMASK (0x01);"),
              0);
    // The device reads back bit 1 set, bit 5 clear.
    port.onScan = [](PortScan, int, BByteBuffer*, BByteBuffer* tdo, BByteBuffer*) {
        // Only the reading scan passes a TDO buffer; the merged write passes null and must not be
        // written to.
        if (tdo != nullptr)
            tdo->WriteData(0, static_cast<unsigned char>(0x02));
        return 0;
    };
    EXPECT_EQ(Run(), 0) << AllErrors();
    // The pairs serve one masked write; the next one merges plainly.
    EXPECT_THAT(port.CallsStartingWith("SDRwDMASK 8 TDI="),
                ElementsAre("SDRwDMASK 8 TDI=00 TDO=00 DMASK=01",
                            std::string("SDRwDMASK 8 TDI=") + GetParam().merged + " TDO=- DMASK=-",
                            "SDRwDMASK 8 TDI=00 TDO=00 DMASK=01", "SDRwDMASK 8 TDI=02 TDO=- DMASK=-"));
}

// In the second case the item x uses up the second count, so 5:6 is never reached and bit 6 stays
// clear, giving 02. In the last, bit 0 lies under DMASK 1; were its pair driven, bit 7 would be
// set and the byte would be 82.
INSTANTIATE_TEST_SUITE_P(RunnerTest, LvdsPairs,
                         ::testing::Values(LvdsCase{"LVDS 2 (1:2, 5:6);", "42"},
                                           // The count ends the list; an item without ":" counts.
                                           LvdsCase{"LVDS 2 (1:2, x, 5:6);", "02"},
                                           LvdsCase{"LVDS 1 (5:6, 1:2);", "42"},
                                           // A pair whose first cell is under DMASK 1 keeps its value.
                                           LvdsCase{"LVDS 1 (0:7);", "02"}));

// The statement goes into the SVF text word for word, semicolon included, ahead of the scans. The
// masked write that follows is still split into its read and its merged write.
TEST_F(RunnerTest, WhileSvfIsWrittenLvdsIsAComment)
{
    ASSERT_EQ(LoadMain("LVDS 1 (1:2);\nSDR 8 TDI (0x00) DMASK (0x01);"), 0);
    port.svf = true;
    port.onScan = [](PortScan, int, BByteBuffer*, BByteBuffer* tdo, BByteBuffer*) {
        if (tdo != nullptr)
            tdo->WriteData(0, static_cast<unsigned char>(0x02));
        return 0;
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(port.calls[0], "WriteSVFComment LVDS 1 (1:2);");
    EXPECT_THAT(port.CallsStartingWith("SDRwDMASK"),
                ElementsAre("SDRwDMASK 8 TDI=00 TDO=00 DMASK=01", "SDRwDMASK 8 TDI=02 TDO=- DMASK=-"));
}

// A count of 0 and a list without parentheses are both found when the statement runs; the load
// itself gives 0.
TEST_F(RunnerTest, MalformedLvdsIsRefused)
{
    for (const char* lvds : {"LVDS 0 (1:2);", "LVDS 2 1:2;"}) {
        ASSERT_EQ(LoadMain(lvds), 0);
        EXPECT_EQ(Run(), SvpRunner::kErrMalformed) << lvds;
    }
}

// A wait statement with the settings it runs under, the code the run must give and the exact port
// calls; an empty list means that no call may reach the port.
struct WaitCase {
    const char* body;
    bool revC;
    float kHz;
    int code;
    std::vector<std::string> calls;
};

class Waits : public RunnerTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(Waits, PassTheirStateClocksAndDelay)
{
    ASSERT_EQ(LoadMain(GetParam().body, "int32 N = 4;\nfloat T = 2.5;"), 0);
    settings.kHz = GetParam().kHz;
    // The third argument chooses the mode in which a delay must be expressed as clocks; the cases
    // that set it are the ones that depend on the frequency.
    runner.WriteSVF(0, false, GetParam().revC, nullptr, nullptr, false);
    // The WriteSVF set-up may leave calls of its own in the record, and the comparison below is
    // with the whole list.
    port.calls.clear();
    EXPECT_EQ(Run(), GetParam().code) << GetParam().body;
    EXPECT_EQ(port.calls, GetParam().calls) << GetParam().body;
}

// The numbers of a call are state, clocks and delay, and a part left out is 0. With N = 4 and T =
// 2.5, N+1 and T * 2 both give 5. With revC a delay becomes clocks, 10 * 500 = 5000; this needs a
// frequency, so 0 kHz fails as soon as DELAY is given but not for TCK alone. The product 100000000
// * 100000 is beyond a 32-bit int and gets the same code. A bare RUN_TEST still calls the port, a
// bare LDELAY does not.
INSTANTIATE_TEST_SUITE_P(
    RunnerTest, Waits,
    ::testing::Values(WaitCase{"RUN_TEST;", false, 1000, 0, {"RunTest 0 0 0"}},
                      WaitCase{"RUN_TEST DRPAUSE TCK (N+1) DELAY T * 2;", false, 1000, 0, {"RunTest 4 5 5"}},
                      WaitCase{"RUN_TEST TCK 3;", false, 1000, 0, {"RunTest 0 3 0"}},
                      WaitCase{"RUN_TEST IDLE TCK Nowhere;", false, 1000, SvpCalc::kErrOperand, {}},
                      WaitCase{"RUN_TEST IDLE DELAY 10;", true, 500, 0, {"RunTest 2 5000 0"}},
                      WaitCase{"RUN_TEST IDLE TCK 3 DELAY 10;", true, 0, SvpRunner::kErrNoFrequency, {}},
                      WaitCase{"RUN_TEST IDLE TCK 3;", true, 0, 0, {"RunTest 2 3 0"}},
                      WaitCase{"RUN_TEST IDLE DELAY 100000000;", true, 100000, SvpRunner::kErrNoFrequency, {}},
                      WaitCase{"LDELAY IDLE;", false, 1000, 0, {"SetLoopDelay 2 0 0"}},
                      WaitCase{"LDELAY;", false, 1000, 0, {}},
                      WaitCase{"BDELAY DRPAUSE TCK 2 DELAY 0.5;", false, 1000, 0, {"SetByteModeLoopDelay 4 2 0.5"}}));

// A null call stands for a refused statement, which must leave the port untouched.
struct PinCase {
    const char* setpin;
    int code;
    const char* call;
};

class Pins : public RunnerTest, public ::testing::WithParamInterface<PinCase> {};

TEST_P(Pins, DriveTheLevelTheWordNames)
{
    ASSERT_EQ(LoadMain(GetParam().setpin), 0);
    EXPECT_EQ(Run(), GetParam().code) << GetParam().setpin;
    if (GetParam().call != nullptr)
        EXPECT_THAT(port.calls, ElementsAre(GetParam().call));
    else
        EXPECT_THAT(port.calls, IsEmpty());
}

// ON and HIGH drive 1, OFF and LOW 0, Z 2 and ABSENT 8; a blank before the semicolon does no harm.
// A missing level and an unknown pin have codes of their own.
INSTANTIATE_TEST_SUITE_P(
    RunnerTest, Pins,
    ::testing::Values(PinCase{"setpin TRST ON;", 0, "SetPin 3 1"}, PinCase{"setpin TDI HIGH;", 0, "SetPin 1 1"},
                      PinCase{"setpin TMS OFF;", 0, "SetPin 4 0"}, PinCase{"setpin TCK LOW ;", 0, "SetPin 5 0"},
                      PinCase{"setpin QOREN ABSENT;", 0, "SetPin 6 8"}, PinCase{"setpin CABLE_EN Z;", 0, "SetPin 7 2"},
                      PinCase{"setpin TRST;", SvpRunner::kErrNoOperand, nullptr},
                      PinCase{"setpin PROG HIGH;", SvpRunner::kErrPin, nullptr}));

// ---- Files ----

class Files : public RunnerTest {
protected:
    // Out and Data lie in the test's directory. Nowhere has a path whose directories do not exist,
    // so that it is declared correctly and fails only when it is opened.
    std::string Declarations() const
    {
        return "file Out = \"" + dir.File("out.txt") + "\";\nfile Data = \"" + dir.File("rows.xml") +
               "\";\nfile Nowhere = \"" + dir.File("no/such/dir/x.txt") + "\";";
    }
};

// The percent signs must reach the file unchanged, so the text may not be used as a format string.
// An empty text adds nothing, and neither does an fwrite with a further argument, though the run
// goes on and gives 0.
TEST_F(Files, TextIsWrittenAsItStandsAndWaAppends)
{
    WriteFile(dir.File("out.txt"), "kept ");
    ASSERT_EQ(LoadMain("fopen Out att \"wa\" format \"Text\";\nfwrite Out (\"100% %s %n\");\n"
                       "fwrite Out (\"\");\nfwrite Out (\"args\", 1);\nfclose Out;",
                       Declarations()),
              0);
    EXPECT_EQ(Run(), 0) << AllErrors();
    EXPECT_EQ(ReadFile(dir.File("out.txt")), "kept 100% %s %n");
    // Mode "w" drops what the first run left, so only the new text remains.
    ASSERT_EQ(LoadMain("fopen Out att \"w\" format \"Text\";\nfwrite Out (\"new\");\nfclose Out;", Declarations()), 0);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(ReadFile(dir.File("out.txt")), "new");
}

struct FileErrorCase {
    const char* body;
    int code;
};

class FileErrors : public Files, public ::testing::WithParamInterface<FileErrorCase> {};

// The load must succeed in each case: these are errors of the run, not of the declarations.
TEST_P(FileErrors, AreReportedAndStopTheRun)
{
    ASSERT_EQ(LoadMain(GetParam().body, Declarations()), 0);
    EXPECT_EQ(Run(), GetParam().code) << GetParam().body;
}

// The codes depend on how far a statement gets. The mode must be "w" or "wa" in quotes. Opening an
// open file again gives kErrFormatChange if the format differs and kErrOpenTwice if it is the
// same. Writing to a file never opened gives kErrFormat, to one closed again kErrNotOpen. Other is
// a name Declarations does not declare.
INSTANTIATE_TEST_SUITE_P(
    RunnerTest, FileErrors,
    ::testing::Values(
        FileErrorCase{"fopen Out att \"x\" format \"Text\";", SvpRunner::kErrAccess},
        FileErrorCase{"fopen Out att \"wb\" format \"Text\";", SvpRunner::kErrAccess},
        FileErrorCase{"fopen Out att w format \"Text\";", SvpRunner::kErrAccess},
        FileErrorCase{"fopen Out \"w\" format \"Text\";", SvpRunner::kErrSyntax},
        FileErrorCase{"fopen Out att \"w\";", SvpRunner::kErrNoOperand},
        FileErrorCase{"fopen Out att \"w\" as \"Text\";", SvpRunner::kErrSyntax},
        FileErrorCase{"fopen Out att \"w\" format \"Binary\";", SvpRunner::kErrFormat},
        FileErrorCase{"fopen Other att \"w\" format \"Text\";", SvpRunner::kErrName},
        FileErrorCase{"fopen Out;", SvpRunner::kErrSyntax},
        FileErrorCase{"fopen Out att \"w\" format \"Text\";\nfopen Out att \"w\" format \"SVF_Plus\";",
                      SvpRunner::kErrFormatChange},
        FileErrorCase{"fopen Out att \"w\" format \"Text\";\nfopen Out att \"w\" format \"Text\";",
                      SvpRunner::kErrOpenTwice},
        FileErrorCase{"fopen Nowhere att \"w\" format \"Text\";", SvpRunner::kErrFileIO},
        FileErrorCase{"fwrite Out (\"never opened\");", SvpRunner::kErrFormat},
        FileErrorCase{"fopen Out att \"w\" format \"Text\";\nfclose Out;\nfwrite Out (\"closed\");",
                      SvpRunner::kErrNotOpen},
        FileErrorCase{"fopen Out att \"w\" format \"Text\";\nfwrite Out (no quote);", SvpRunner::kErrEndState},
        FileErrorCase{"fopen Out att \"w\" format \"Text\";\nfwrite Out (\"x\" 1);", SvpRunner::kErrEndState},
        FileErrorCase{"fwrite (\"x\");", SvpRunner::kErrSyntax}, FileErrorCase{"fclose Other;", SvpRunner::kErrName},
        FileErrorCase{"fopen Data att \"w\" format \"SVF_Plus\";\nfwrite Data (Rows,Nowhere);", SvpRunner::kErrName}));

// Reads a fuse-data file back as the suite's codec does.
std::vector<std::string> FieldRows(const std::string& path, const std::string& field)
{
    SvpDataCodec codec;
    // EXPECT and not ASSERT, since GoogleTest's fatal checks can only be used in functions that
    // return void.
    EXPECT_EQ(codec.InitSvpDataFile(path.c_str(), kProgramDir.c_str(), "READ"), 0);
    EXPECT_EQ(codec.Read(), 0);
    codec.CloseFile();
    std::vector<std::string> rows;
    SVFDataField* f = codec.GetSvpData() != nullptr ? codec.GetSvpData()->GetDataField(field.c_str()) : nullptr;
    // Rows are counted from 1. Without data or without the field the result is an empty list,
    // which the caller's comparison then reports.
    for (int r = 1; f != nullptr && r <= f->GetRowCount(); ++r)
        rows.push_back(Hex(f->GetRow(r)));
    return rows;
}

// The first run finds no file, and "wa" creates it. The second run of the same algorithm adds its
// two rows to the same field, after those already there.
TEST_F(Files, FuseDataFilesAreWrittenAndAppendedTo)
{
    const std::string body =
        "datastream Rows[2][16] = {0x1234, 0xABCD};\n"
        "fopen Data att \"wa\" format \"SVF_Plus\";\nfwrite Data (FuseArray_TDI,Rows);\nfclose Data;";
    ASSERT_EQ(LoadMain(body, Declarations()), 0);
    EXPECT_EQ(Run(), 0) << AllErrors();
    EXPECT_THAT(FieldRows(dir.File("rows.xml"), "FuseArray_TDI"), ElementsAre("1234", "ABCD"));
    EXPECT_EQ(Run(), 0) << AllErrors();
    EXPECT_THAT(FieldRows(dir.File("rows.xml"), "FuseArray_TDI"), ElementsAre("1234", "ABCD", "1234", "ABCD"));

    // An append has to read the old contents first. When they cannot be read, the run fails and
    // the file keeps its contents byte for byte.
    WriteFile(dir.File("rows.xml"), "<DIV_Avid_Iviz><DataField>broken");
    EXPECT_EQ(Run(), SvpRunner::kErrAppendRead);
    EXPECT_EQ(ReadFile(dir.File("rows.xml")), "<DIV_Avid_Iviz><DataField>broken");
}

// ---- Programming checks ----

struct CheckCase {
    const char* expected;
    const char* actual;
    int code;
    const char* message;
};

class OverProgram : public RunnerTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(OverProgram, FindsTheFirstBitReadAsOneWhereZeroWasWanted)
{
    // The width of A follows from the length of its literal: "0xF4" has four characters and gets 8
    // bits, "0x00F0" has six and gets 16, which produces the rows of unequal length.
    ASSERT_EQ(LoadMain(std::string("datastream E[1][8] = {") + GetParam().expected + "};\n" + "datastream A[1][" +
                       (std::string(GetParam().actual).size() > 4 ? "16" : "8") + "] = {" + GetParam().actual +
                       "};\ncheck_over_program (E, A);"),
              0);
    EXPECT_EQ(Run(), GetParam().code);
    if (GetParam().message != nullptr)
        EXPECT_THAT(port.calls, ElementsAre(std::string("WriteMessageComment ") + GetParam().message));
    else
        EXPECT_THAT(port.calls, IsEmpty());
}

// Bits are numbered from 1 at the most significant end: F4 is 11110100, and its sixth bit is 1
// where F0 has 0. Reading 70 passes, because a 0 where 1 was wanted is not this check's concern.
// 00F0 has the same value as F0 but fails on length alone.
INSTANTIATE_TEST_SUITE_P(
    RunnerTest, OverProgram,
    ::testing::Values(CheckCase{"0xF0", "0xF0", 0, nullptr}, CheckCase{"0xF0", "0x70", 0, nullptr},
                      CheckCase{"0xF0", "0xF4", SvpRunner::kErrCable,
                                "Over-Programming Bit number 6 : expected 0 actual 1"},
                      CheckCase{"0xF0", "0x00F0", SvpRunner::kErrCable,
                                "Over-Programming check: the expected and the read row differ in length"}));

// A is 10000001. Its first bit is read as 1 in B, which is enough to pass; its eighth is 0 in B
// and in both uses of C, so bit 8 is reported. The run ends there, and the second check with its
// undeclared name is not reached.
TEST_F(RunnerTest, UnderProgrammingIsAOneExpectedAndZeroInAllThreeReads)
{
    ASSERT_EQ(LoadMain("datastream A[1][8] = {0x81};\ndatastream B[1][8] = {0x80};\n"
                       "datastream C[1][8] = {0x00};\ncheck_under_program (A, B, C, C);\n"
                       "check_under_program (A, B, Nowhere, C);"),
              0);
    EXPECT_EQ(Run(), SvpRunner::kErrCable);
    EXPECT_THAT(port.calls, ElementsAre("WriteMessageComment Under-Programming detected. Bit number 8 : expected 1 "
                                        "actual 0"));
    // Here the undeclared name is reached, and it gives kErrMalformed although the other rows
    // match.
    ASSERT_EQ(LoadMain("datastream A[1][8] = {0x81};\ncheck_under_program (A, A, Nowhere, A);"), 0);
    EXPECT_EQ(Run(), SvpRunner::kErrMalformed);
    ASSERT_EQ(LoadMain("datastream A[1][8] = {0x81};\ncheck_under_program (A, A, A, A);\ncheck_over_program A;"), 0);
    EXPECT_EQ(Run(), 0);
}

// The number is kept apart from the run's own result, which stays 0 even for -6. A word that is no
// number leaves 0, while a statement without parentheses fails the run.
TEST_F(RunnerTest, SetReturnCodeKeepsTheNumberForTheCaller)
{
    ASSERT_EQ(LoadMain("set_return_code (-6);"), 0);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(runner.GetReturnCode(), -6);
    ASSERT_EQ(LoadMain("set_return_code (none);"), 0);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(runner.GetReturnCode(), 0);
    ASSERT_EQ(LoadMain("set_return_code 5;"), 0);
    EXPECT_EQ(Run(), SvpRunner::kErrMalformed);
}

} // namespace
} // namespace runnertest
