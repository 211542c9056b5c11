// The interpreter: every instruction through the recording port, the
// blocks, operations and functions, and how failures travel.

#include "algorithm/runner/tests/RunnerTestUtil.h"

namespace runnertest {
namespace {

using svprunner::PortScan;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Splits a fixture into its lines and drops the empty ones, so blank lines or a final line break
// in the file do not count as expected calls.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

TEST_F(RunnerTest, EveryInstructionMakesItsCallsInOrder)
{
    std::string xml = ReadFile(kFixtures + "/AllOpcodes.svp");
    // The fixture names files by a placeholder that is replaced with the test's own directory. The
    // search starts from the beginning each time and ends when no placeholder is left, which
    // requires that the directory path does not contain the placeholder itself.
    for (std::size_t at = xml.find("@DIR@"); at != std::string::npos; at = xml.find("@DIR@"))
        xml.replace(at, 5, dir.Path().string());
    const std::string file = dir.File("all.svp");
    WriteFile(file, xml);
    ASSERT_EQ(runner.LoadSVPFile(file.c_str()), 0);
    // Whatever was recorded up to here is dropped, so the comparison below covers the operation
    // and not the loading.
    port.calls.clear();

    int polls = 0;
    // Stands in for the device. Results of 1000 are failures on the cable, 0 is a pass, and the
    // order of the tests decides which rule a scan falls under.
    port.onScan = [&](PortScan kind, int, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask) {
        // The answer depends on whether the scan has a mask, so a mask that got lost on the way
        // would show up in the data that is read.
        if (kind == PortScan::SDR && tdo != nullptr)
            tdo->WriteData(0, static_cast<unsigned char>(mask != nullptr ? 0x3C : 0xA5)); // what the device sends
        if (kind == PortScan::SDRVerify && Hex(tdo) == "FF")
            return 1000;
        // A verify of 00 against 00 without a mask fails twice and passes the third time. The
        // counter is kept outside the lambda because it must last from one scan to the next.
        if (kind == PortScan::SDRVerify && Hex(tdi) == "00" && Hex(tdo) == "00" && mask == nullptr)
            return ++polls <= 2 ? 1000 : 0;
        return 0;
    };
    EXPECT_EQ(Run("All"), 0) << AllErrors();
    // The whole log is compared in order, so a new, missing or moved call fails the test and the
    // fixture has to change with it.
    EXPECT_THAT(port.calls, ElementsAreArray(Lines(ReadFile(kFixtures + "/AllOpcodes.calls"))));
    EXPECT_THAT(settings.calls, ElementsAre("SetLoop 1", "SetLoop 0", "PrintNumberLoop 2/3"));
    // The return code the algorithm sets is kept apart from the result of the run, which was 0
    // above.
    EXPECT_EQ(runner.GetReturnCode(), 7);
    EXPECT_EQ(ReadFile(dir.File("log.txt")), "hello");
}

} // namespace
} // namespace runnertest

namespace runnertest {
namespace {

// ---- Condition blocks ----

struct BranchCase {
    // Assigned to Count at the start of the body, before the conditions are evaluated.
    int count;
    std::vector<std::string> calls;
};

class Branches : public RunnerTest, public ::testing::WithParamInterface<BranchCase> {};

// Count 1 also satisfies Count != 3, so that case shows that a taken IF shuts out the ELSEIF after
// it. The final STATE IRPAUSE, logged as "State 3", shows that the run goes on after the chain.
TEST_P(Branches, OneBranchOfIfElseIfElseRuns)
{
    const std::string body = "Count = " + std::to_string(GetParam().count) +
                             ";\nIF (Count == 1) {\n STATE RESET;\n}\nELSEIF (Count != 3) {\n STATE IDLE;\n}\n"
                             "ELSE {\n STATE DRPAUSE;\n}\nSTATE IRPAUSE;";
    ASSERT_EQ(LoadMain(body, "int32 Count;"), 0);
    EXPECT_EQ(Run(), 0) << AllErrors();
    EXPECT_EQ(port.calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(RunnerTest, Branches,
                         ::testing::Values(BranchCase{1, {"State 1", "State 3"}}, BranchCase{2, {"State 2", "State 3"}},
                                           BranchCase{3, {"State 4", "State 3"}}));

TEST_F(RunnerTest, ElseRunsAfterAFalseIfEvenTwiceAndNeverWithoutOne)
{
    // The first ELSE has no condition before it and is skipped. The IF is false, and running the
    // ELSE after it does not use that result up, so the next ELSE runs as well.
    ASSERT_EQ(LoadMain("ELSE {\n STATE RESET;\n}\nIF (Count == 1) {\n STATE IDLE;\n}\nELSE {\n STATE DRPAUSE;\n}\n"
                       "ELSE {\n STATE IRPAUSE;\n}",
                       "int32 Count = 0;"),
              0);
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(port.calls, ElementsAre("State 4", "State 3"));
}

// The name in the condition cannot be resolved, which ends the run with kErrName. The ELSE must
// not run, as it would for a condition that is merely false, and the message quotes the condition.
TEST_F(RunnerTest, AnErrorInAConditionIsAnErrorOfTheRun)
{
    ASSERT_EQ(LoadMain("IF (Nowhere == 1) {\n STATE RESET;\n}\nELSE {\n STATE IDLE;\n}"), 0);
    EXPECT_EQ(Run(), SvpRunner::kErrName);
    EXPECT_THAT(port.calls, IsEmpty());
    EXPECT_THAT(AllErrors(), HasSubstr("Nowhere == 1"));
}

TEST_F(RunnerTest, AConditionWhoseScanFailsOnTheCableIsFalse)
{
    ASSERT_EQ(LoadMain("IF (SDR_VERIFY 8 TDI (0x00) TDO (0x01)) {\n STATE RESET;\n}\nELSE {\n STATE IDLE;\n}\n"
                       "IF (SDR_VERIFY 8 TDI (0x00) TDO (0x01)) {\n STATE DRPAUSE;\n}"),
              0);
    // The results are handed out one per scan. The first verify gets 1000, so its IF is false and
    // the ELSE gives "State 2"; the second gets 0 and its IF gives "State 4". Unlike an unknown
    // name, the cable failure does not reach the result of the run.
    port.scanResults = {1000, 0};
    EXPECT_EQ(Run(), 0) << AllErrors();
    EXPECT_THAT(port.CallsStartingWith("State"), ElementsAre("State 2", "State 4"));
}

TEST_F(RunnerTest, TheRowPointerFormHoldsWhenTheFieldExists)
{
    // With a single = this is no comparison of the row number: the condition holds because Rows
    // can be found.
    ASSERT_EQ(LoadMain("datastream Rows[2][8];\nIF (Rows.row = 2) {\n STATE RESET;\n}\n"
                       "SDR 8 TDI (Rows);"),
              0);
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(port.CallsStartingWith("State"), ElementsAre("State 1"));
}

struct MalformedCase {
    const char* body;
    int code;
};

class Malformed : public RunnerTest, public ::testing::WithParamInterface<MalformedCase> {};

// The appended STATE RESET is the probe: it would be logged if the run went on after the fault.
// The last error must name the function that was running, whatever the fault inside it.
TEST_P(Malformed, StopsTheRunWithItsCode)
{
    ASSERT_EQ(LoadMain(std::string(GetParam().body) + "\nSTATE RESET;", "int32 X;"), 0);
    EXPECT_EQ(Run(), GetParam().code) << GetParam().body;
    EXPECT_THAT(port.CallsStartingWith("State"), IsEmpty());
    EXPECT_THAT(LastError(), HasSubstr("Failed in Function fnMain"));
}

// An assignment needs spaces around its =, so "X=5;" is refused with the same code as the
// undeclared Y. In the late declaration, the assignment before it has already ended the part of
// the function where declarations are read.
INSTANTIATE_TEST_SUITE_P(
    RunnerTest, Malformed,
    ::testing::Values(MalformedCase{"IF (X == 1 {\n STATE IDLE;\n}", SvpRunner::kErrMalformed},
                      MalformedCase{"X=5;", SvpRunner::kErrName}, MalformedCase{"Y = 5;", SvpRunner::kErrName},
                      MalformedCase{"ENDDR NOWHERE;", SvpRunner::kErrEndState},
                      MalformedCase{"FREQUENCY HZ 5;", SvpRunner::kErrMalformed},
                      MalformedCase{"FREQUENCY 5;", SvpRunner::kErrMalformed},
                      MalformedCase{"X == ;", SvpCalc::kErrEmptyOperand},
                      MalformedCase{"repeat Nowhere {\n STATE IDLE;\n}", SvpCalc::kErrOperand},
                      MalformedCase{"X = 1;\nint32 Late;", SvpRunner::kErrLateDeclaration},
                      // A block head that is no statement: among a function's
                      // declarations, and inside a block, where none are read.
                      MalformedCase{"NOSEP {\n STATE IDLE;\n}", SvpRunner::kErrNoSeparatorDecl},
                      MalformedCase{"IF (X == 0) {\n NOSEP {\n  STATE IDLE;\n }\n}", SvpRunner::kErrSyntax}));

// An IF without parentheses is passed over without an error, unlike the one with an unclosed
// parenthesis above. With a count of 0 no body runs, and TRY 0 does not enable its ELSE either,
// since no pass has failed.
TEST_F(RunnerTest, IfWithoutParenthesesAndBlocksOfZeroDoNothing)
{
    ASSERT_EQ(LoadMain("IF X {\n STATE RESET;\n}\nrepeat 0 {\n STATE IDLE;\n}\nloop 0 {\n STATE IDLE;\n}\n"
                       "TRY 0 {\n STATE IDLE;\n}\nELSE {\n STATE DRPAUSE;\n}\nSTATE IRPAUSE;",
                       "int32 X;"),
              0);
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(port.calls, ElementsAre("State 3"));
}

// STATE is more lenient than ENDDR, which ends the run with kErrEndState for the same unknown
// word. Here the port simply receives 0.
TEST_F(RunnerTest, StateWithAWordThatIsNoStatePassesStateZero)
{
    ASSERT_EQ(LoadMain("STATE NOWHERE;\nSTATE DRCAPTURE;\nSTATE qorSHIFT ;"), 0);
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(port.calls, ElementsAre("State 0", "State 10", "State 9"));
}

TEST_F(RunnerTest, WithRevCTheFrequencyIsLeftToTheCable)
{
    ASSERT_EQ(LoadMain("FREQUENCY 2500000 HZ;"), 0);
    EXPECT_EQ(Run(), 0);
    runner.WriteSVF(1, false, true, nullptr, nullptr, false);
    // Emptied after the first run and the WriteSVF call, so an empty log at the end means that the
    // second run sent no frequency.
    port.calls.clear();
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(port.calls, IsEmpty());
}

// ---- Prints that stop ----

TEST_F(RunnerTest, AFailingPrintStopsTheWholeOperation)
{
    AlgorithmText a;
    // Nested puts the print inside an IF, so the stop has to travel out of the block and then out
    // of the function. In both operations fnSecond must not start.
    a.operations = "\"Run\" = { fnFirst, fnSecond };\n\"Nested\" = { fnNested, fnSecond };";
    // Flag is declared without a value, and the print inside the IF is reached because it then
    // compares equal to 0.
    a.script = "int32 Flag;\nfunction fnFirst {\n print (1,\"the device does not answer\");\n STATE RESET;\n}\n"
               "function fnNested {\n IF (Flag == 0) {\n  print (2,\"nested\");\n  STATE RESET;\n }\n STATE IDLE;\n}\n"
               "function fnSecond {\n STATE DRPAUSE;\n}";
    ASSERT_EQ(Load(a), 0);
    // The run reports kErrStopped, not the 1 or 2 given to the print. The message still goes to
    // the port before the stop.
    EXPECT_EQ(Run(), SvpRunner::kErrStopped);
    EXPECT_THAT(port.calls, ElementsAre("WriteMessageComment \"the device does not answer\""));
    port.calls.clear();
    EXPECT_EQ(Run("Nested"), SvpRunner::kErrStopped);
    EXPECT_THAT(port.calls, ElementsAre("WriteMessageComment \"nested\""));
}

TEST_F(RunnerTest, WithContinueOnErrorAPrintGivesItsCodeAndTheRunGoesOn)
{
    settings.continueOnError = true;
    ASSERT_EQ(LoadMain("print (3,\"warning\");\nSTATE RESET;\nprint (4,\"last\");"), 0);
    // The code of a later print replaces that of an earlier one: 3 is set first, 4 comes last, and
    // the run returns 4.
    EXPECT_EQ(Run(), 4);
    EXPECT_THAT(port.calls, ElementsAre("WriteMessageComment \"warning\"", "State 1", "WriteMessageComment \"last\""));
}

// ---- TRY ----

TEST_F(RunnerTest, ATryCatchesACableFailureButNotAnAlgorithmError)
{
    ASSERT_EQ(LoadMain("TRY 3 {\n SDR_VERIFY 8 TDI (0x00) TDO (0x01);\n}\nELSE {\n STATE RESET;\n}"), 0);
    // The first pass succeeds and the second fails, so the third of the three is not started. The
    // run itself still ends with 0, as the ELSE has dealt with the failure.
    port.scanResults = {0, 1000};
    EXPECT_EQ(Run(), 0) << AllErrors();
    // Passes go on until one fails; the failure enables the ELSE.
    EXPECT_EQ(port.CallsStartingWith("SDRVerify").size(), 2u);
    EXPECT_THAT(port.CallsStartingWith("State"), ElementsAre("State 1"));

    // An unknown name is an error of the algorithm, which a TRY does not catch: the run stops and
    // the ELSE is not reached. The check for no State calls needs an empty log after LoadMain,
    // since "State 1" was recorded above.
    ASSERT_EQ(LoadMain("TRY 1 {\n SDR_VERIFY 8 TDI (Nowhere) TDO (0x01);\n}\nELSE {\n STATE RESET;\n}"), 0);
    EXPECT_EQ(Run(), SvpCalc::kErrOperand);
    EXPECT_THAT(port.CallsStartingWith("State"), IsEmpty());
}

// A TRY runs its full count while its passes succeed, here two scans. This is the opposite of a
// live loop, which ends at the first verify that passes.
TEST_F(RunnerTest, APassingTryMakesTheElseBeSkipped)
{
    ASSERT_EQ(LoadMain("TRY 2 {\n SDR_VERIFY 8 TDI (0x00) TDO (0x01);\n}\nELSE {\n STATE RESET;\n}"), 0);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(port.CallsStartingWith("SDRVerify").size(), 2u);
    EXPECT_THAT(port.CallsStartingWith("State"), IsEmpty());
}

// ---- Loops ----

TEST_F(RunnerTest, ALiveLoopWithoutAVerifyRunsEveryPass)
{
    ASSERT_EQ(LoadMain("loop 3 {\n RUN_TEST IDLE TCK 1;\n}"), 0);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(port.CallsStartingWith("RunTest").size(), 3u);
    EXPECT_THAT(settings.calls, ElementsAre("SetLoop 1", "SetLoop 0"));
}

TEST_F(RunnerTest, ALiveLoopWhoseVerifyNeverPassesFails)
{
    ASSERT_EQ(LoadMain("loop 2 {\n SDR_VERIFY 8 TDI (0x00) TDO (0x01);\n}\nSTATE RESET;"), 0);
    // One failure for each of the two passes. The loop gives up with kErrCable after the last one,
    // and the statement behind it is not run.
    port.scanResults = {1000, 1000};
    EXPECT_EQ(Run(), SvpRunner::kErrCable);
    EXPECT_THAT(port.CallsStartingWith("State"), IsEmpty());
    // The loop is switched off in the settings before the number of passes is reported, and this
    // also happens when the loop fails.
    EXPECT_THAT(settings.calls, ElementsAre("SetLoop 1", "SetLoop 0", "PrintNumberLoop 2/2"));
}

TEST_F(RunnerTest, ALiveLoopPassingAtOnceLogsNothing)
{
    ASSERT_EQ(LoadMain("loop 5 {\n SDR_VERIFY 8 TDI (0x00) TDO (0x01);\n STATE RESET;\n}"), 0);
    EXPECT_EQ(Run(), 0);
    // The passing verify ends the loop in the middle of the first pass: STATE RESET stands after
    // it in the body and is not run. With no failed pass there is no PrintNumberLoop either.
    EXPECT_THAT(port.calls, ElementsAre("SDRVerify 8 TDI=00 TDO=01 MASK=-", "EnableWriteData 0 0"));
    EXPECT_THAT(settings.calls, ElementsAre("SetLoop 1", "SetLoop 0"));
}

TEST_F(RunnerTest, BlocksInALiveLoopKeepTheirConditions)
{
    ASSERT_EQ(LoadMain("loop 2 {\n IF (X == 1) {\n  STATE RESET;\n }\n repeat 2 {\n  STATE IDLE;\n }\n"
                       " SDR_VERIFY 8 TDI (0x00) TDO (0x01);\n}",
                       "int32 X = 0;"),
              0);
    EXPECT_EQ(Run(), 0);
    // The false IF adds nothing and the repeat adds two calls. The verify then passes, so there is
    // one pass; a second would have made four.
    EXPECT_THAT(port.CallsStartingWith("State"), ElementsAre("State 2", "State 2"));
}

// Retrying is for cable failures. An error of the algorithm ends the loop in its first pass, yet
// SetLoop 0 must still follow so that the settings do not stay in loop mode.
TEST_F(RunnerTest, AnErrorInALiveLoopStopsIt)
{
    ASSERT_EQ(LoadMain("loop 4 {\n ENDDR NOWHERE;\n SDR_VERIFY 8 TDI (0x00) TDO (0x01);\n}"), 0);
    EXPECT_EQ(Run(), SvpRunner::kErrEndState);
    EXPECT_THAT(port.CallsStartingWith("SDRVerify"), IsEmpty());
    EXPECT_THAT(settings.calls, ElementsAre("SetLoop 1", "SetLoop 0"));
}

// In a file the loop is carried out by whatever plays the file, so the body is written once
// between the begin and end marks with the count of 7. The cable settings are left alone, as
// nothing loops during the run.
TEST_F(RunnerTest, AFileOutputWritesTheLoopOnce)
{
    ASSERT_EQ(LoadMain("loop 7 {\n RUN_TEST IDLE TCK 1;\n SDR_VERIFY 8 TDI (0x00) TDO (0x01);\n}"), 0);
    port.svf = true;
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(port.calls, ElementsAre("SetBeginLoop 7", "RunTest 2 1 0", "SDRVerify 8 TDI=00 TDO=01 MASK=-",
                                        "EnableWriteData 0 0", "SetEndLoop"));
    EXPECT_THAT(settings.calls, IsEmpty());
}

// ---- TKE ----

TEST_F(RunnerTest, UnderTkeARepeatWithoutRowDataIsOneRepeatBlock)
{
    ASSERT_EQ(LoadMain("repeat 2 {\n SDR 8 TDI (FuseArray_TDI);\n}"), 0);
    SvpData data;
    AddField(data, "FuseArray_TDI", 8, {"11", "22"});
    runner.SetExternalSVPData(&data);
    port.tke = true;
    EXPECT_EQ(Run(), 0);
    // Both passes lie between one begin and one end token. The data field moves on by a row per
    // pass, so 11 and 22 are both written out instead of the first one being repeated.
    EXPECT_THAT(port.calls, ElementsAre("WriteBeginRepeatToken 2", "EnableWriteData 1 1", "SDR 8 TDI=11 TDO=- MASK=-",
                                        "EnableWriteData 0 0", "EnableWriteSlimTKE 0", "EnableWriteData 1 1",
                                        "SDR 8 TDI=22 TDO=- MASK=-", "EnableWriteData 0 0", "EnableWriteSlimTKE 0",
                                        "EnableWriteSlimTKE 1", "WriteEndRepeatToken"));
}

// Here the mask rules out the repeat tokens, and the two passes are written one after the other in
// full.
TEST_F(RunnerTest, UnderTkeARepeatWithAMaskIsWrittenPassByPass)
{
    ASSERT_EQ(LoadMain("repeat 2 {\n SDR_VERIFY 8 TDI (0x00) TDO (0x11) MASK (0x0F);\n}"), 0);
    port.tke = true;
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(port.calls, ElementsAre("SDRVerify 8 TDI=00 TDO=11 MASK=0F", "EnableWriteData 0 0",
                                        "SDRVerify 8 TDI=00 TDO=11 MASK=0F", "EnableWriteData 0 0"));
}

TEST_F(RunnerTest, UnderTkeTheInitFunctionStandsInForSvfInit)
{
    AlgorithmText a;
    // The text from the "!" on is the comment of the function call and not part of the function's
    // name.
    a.operations = "\"Run\" = { SVFINIT ! set up };";
    a.script = "function INIT {\n STATE RESET;\n}\nfunction SVFINIT {\n STATE IDLE;\n}";
    ASSERT_EQ(Load(a), 0);
    EXPECT_EQ(Run(), 0);
    // A live run takes SVFINIT as it is named and gives "State 2". With the TKE output the same
    // entry runs INIT, which gives "State 1", and the comment is written before the function runs.
    EXPECT_THAT(port.calls, ElementsAre("State 2"));
    port.calls.clear();
    port.tke = true;
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(port.calls, ElementsAre("WriteSVFComment ! set up", "State 1"));
}

// ---- Operations and functions ----

TEST_F(RunnerTest, OperationsAreFoundByTheirExactNameInTheSelectedList)
{
    AlgorithmText a;
    // The text closes the first operation list and opens a second one, so the algorithm has two
    // lists that both contain an operation called Run.
    a.operations = "\"Run\" = { fnA ! first, fnMissing, fnA };\n</Operation_List>\n"
                   "<Operation_List label=\"Other\">\n\"Run\" = { fnB };";
    a.script = "function fnA {\n STATE RESET;\n}\nfunction fnB {\n STATE IDLE;\n}";
    ASSERT_EQ(Load(a), 0);
    // Names are matched with their case, so "run" is not found and no function runs.
    EXPECT_EQ(Run("run"), SvpRunner::kErrNoOperation);
    // The functions before the missing one have run.
    EXPECT_EQ(Run(), SvpRunner::kErrNoFunction);
    // Functions are looked up one by one as the operation reaches them. The first fnA has run,
    // fnMissing stops the operation, and the fnA after it is not started.
    EXPECT_THAT(port.calls, ElementsAre("State 1"));
    port.calls.clear();
    runner.SetOperationGroupIndex(1);
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(port.calls, ElementsAre("State 2"));
    port.calls.clear();
    // Back to the first list, now with the SVF output: the comment of fnA is written ahead of the
    // calls of its body.
    runner.SetOperationGroupIndex(0);
    port.svf = true;
    EXPECT_EQ(Run(), SvpRunner::kErrNoFunction);
    EXPECT_THAT(port.calls, ElementsAre("WriteSVFComment ! first", "State 1"));
}

// A function's comment goes to the outputs that hold comments (SVF, TKE and
// I2C TKE as a comment, STAPL as a PRINT or a commented-out one); the slim
// and slave-SPI files and a live run keep none.
TEST_F(RunnerTest, AFunctionsCommentGoesOnlyToTheOutputsThatHoldComments)
{
    AlgorithmText a;
    a.operations = "\"Run\" = { fnMain ! erase the array };";
    a.script = "function fnMain {\n STATE RESET;\n}";
    ASSERT_EQ(Load(a), 0);
    struct Case {
        const char* name;
        // A pointer to member lets the table name the flag to switch on, so one loop can serve
        // outputs that differ in nothing but that flag.
        bool RecordingPort::*output; // null: a live run
        bool printDebug;
        const char* comment; // null: none
    };
    const Case cases[] = {
        {"SVF", &RecordingPort::svf, false, "WriteSVFComment ! erase the array"},
        {"TKE", &RecordingPort::tke, false, "WriteSVFComment ! erase the array"},
        {"I2C TKE", &RecordingPort::i2c, false, "WriteSVFComment ! erase the array"},
        {"STAPL", &RecordingPort::stapl, false, "WriteSTAPLComment ! erase the array 0"},
        {"STAPL with prints", &RecordingPort::stapl, true, "WriteSTAPLComment ! erase the array 1"},
        {"slim TKE", &RecordingPort::slim, false, nullptr},
        {"slave-SPI TKE", &RecordingPort::sspi, false, nullptr},
        {"live", nullptr, false, nullptr},
    };
    for (const Case& c : cases) {
        // A new port and runner for each case keep the flags of one output from leaking into the
        // next. The port is declared first and so is destroyed after the runner that was given it.
        RecordingPort out;
        SvpRunner r;
        r.SetRunnerPort(&out);
        r.SetCableSettings(&settings);
        ASSERT_EQ(r.Initialize(kProgramDir.c_str()), 0);
        ASSERT_EQ(r.LoadSVPFile(dir.File("algorithm.svp").c_str()), 0);
        if (c.output != nullptr)
            out.*c.output = true;
        r.setSTAPLPrintDebug(c.printDebug);
        out.calls.clear();
        EXPECT_GE(r.Execute("Run"), 0) << c.name;
        // Other calls may start with Write as well. The first one is examined, so a comment has to
        // come ahead of them to be found.
        const std::vector<std::string> comments = out.CallsStartingWith("Write");
        const bool commented = !comments.empty() && comments.front().find("erase the array") != std::string::npos;
        // The message calls front() on a list that may be empty, but it is built only when the
        // check fails, and then commented is true and the list has an element.
        if (c.comment == nullptr)
            EXPECT_FALSE(commented) << c.name << ": " << comments.front();
        else
            EXPECT_EQ(commented ? comments.front() : std::string(), c.comment) << c.name;
    }
}

// With an empty or null operation name no function runs, but the root is still read, so the
// duplicate A is reported.
TEST_F(RunnerTest, WithoutAnOperationOnlyTheRootDeclarationsAreRead)
{
    ASSERT_EQ(LoadMain("STATE RESET;", "int32 A;\nint32 A;"), 0);
    EXPECT_EQ(Run(""), SvpRunner::kErrDuplicate);
    ASSERT_EQ(LoadMain("STATE RESET;", "int32 A;"), 0);
    EXPECT_EQ(runner.Execute(nullptr), 0);
    EXPECT_THAT(port.calls, IsEmpty());
}

TEST_F(RunnerTest, ALocalTokenHidesTheGlobalOneOfItsName)
{
    // The repeat takes its count from the nearest declaration: 3 passes with the local N, where
    // the root's N would give one.
    ASSERT_EQ(LoadMain("int32 N = 3;\nrepeat N {\n STATE RESET;\n}", "int32 N = 1;"), 0);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(port.calls.size(), 3u);
}

// An algorithm nobody checked may repeat for ever: past its budget an
// operation stops, and each operation starts with the whole budget.
TEST_F(RunnerTest, AnOperationPastItsStatementBudgetStops)
{
    ASSERT_EQ(LoadMain("repeat 10 {\n STATE IDLE;\n}"), 0);
    struct Case {
        long long budget;
        int result;
        std::size_t states;
    };
    // The repeat itself counts as one statement and each STATE as another. The program thus needs
    // 11, which a budget of 11 just allows, while 6 covers the repeat and five of the ten STATEs.
    // A budget of 0 sets no limit.
    const Case cases[] = {{0, 0, 10}, {11, 0, 10}, {6, SvpRunner::kErrBudget, 5}};
    for (const Case& c : cases) {
        runner.SetStatementBudget(c.budget);
        // The second run is the test of the reset: with a budget of 11, anything still counted
        // from the first run would stop it early.
        for (int twice = 0; twice < 2; ++twice) {
            port.calls.clear();
            EXPECT_EQ(Run(), c.result) << c.budget;
            EXPECT_EQ(port.CallsStartingWith("State").size(), c.states) << c.budget;
        }
    }
    EXPECT_THAT(AllErrors(), HasSubstr("ran past the statements it may run"));
}

} // namespace
} // namespace runnertest
