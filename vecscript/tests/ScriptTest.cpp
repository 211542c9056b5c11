// Vector scripts written into vector files: how statements are cut from
// the text, what the declaration blocks and statements write, and the
// messages of the statements that fail.

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/tests/MemoryLimit.h"
#include "vecscript/tests/VecScriptTestUtil.h"

namespace vstest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A script run into a vector file; the file's body after the head lines.
struct FileRun {
    int rc = 0;
    std::string error;
    std::string body;
};

class Scripts : public ::testing::Test {
protected:
    FileRun Run(const std::string& text, const std::string& operation = "Go", bool quiet = false)
    {
        svptest::WriteFile(dir.Path("s.svp"), text);
        Call call;
        call.script = dir.Path("s.svp");
        call.operation = operation;
        call.live = false;
        call.quiet = quiet;
        call.startReset = false;
        call.dataSize = dataSize;
        call.data = data;
        call.output = dir.Path("out.svf");
        std::remove(call.output.c_str());
        FileRun r;
        r.rc = RunScript(call);
        r.error = Error();
        const std::string file = svptest::ReadFile(call.output);
        const std::string head = "STATE\tIDLE ;\n";
        const size_t at = file.find(head);
        r.body = at == std::string::npos ? file : file.substr(at + head.size());
        return r;
    }

    svptest::ScratchDir dir{"vecscript", ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    unsigned long dataSize = 0;
    std::string data;
};

// The operation "Go" around the statements.
std::string Op(const std::string& statements)
{
    return "OPERATION Go;\n" + statements + "\nEND_OPERATION;\n";
}

struct OutputCase {
    const char* name;
    std::string script;
    std::string expected; // a piece of the file's body
};

class StatementOutput : public Scripts, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(StatementOutput, WritesItsLines)
{
    const FileRun r = Run(GetParam().script, "Go", true);
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr(GetParam().expected));
}

const char* const kIntAddr = "SIGNAL;\nINT32 ADDR = 1;\nEND_SIGNAL;\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, StatementOutput,
    ::testing::Values(
        OutputCase{"SendByteLiteral", Op("SEND_BYTE (1,h06,--);"), "SDR\t8\tTDI (06) ;\n"},
        OutputCase{"SendByteIntegerVariable", std::string(kIntAddr) + Op("SEND_BYTE (3,ADDR,--);"),
                   "SDR\t24\tTDI (800000) ;\n"},
        OutputCase{"ReceiveByte", Op("RECEIVE_BYTE (1,h00,h01,--);"),
                   "SDR\t8\tTDI (FF)\n\t\tTDO (00)\n\t\tMASK (01) ;\n"},
        OutputCase{"ReceiveByteInALoop", Op("LOOP 5;\nRECEIVE_BYTE (1,h00,h01,--);\nEND_LOOP;"),
                   "LOOP 5 ;\nSDR\t8\tTDI (FF)\n\t\tTDO (00)\n\t\tMASK (01) ;\nENDLOOP ;\n"},
        OutputCase{"SdrVerbatim", Op("SDR 8 TDI(FF);"), "SDR 8 TDI(FF) ;\n"},
        OutputCase{"SdrItemList", std::string(kIntAddr) + Op("SDR 35 TDI(02+ADDR+00);"), "SDR 35 TDI(280000000) ;\n"},
        OutputCase{"SdrLastItemAsLiteral", std::string(kIntAddr) + Op("SDR 16 TDI(02+ADDR);"), "SDR 19 TDI(2ADDR) ;\n"},
        OutputCase{"SirSpiProgram", Op("SIR 8 TDI(SPI_PROGRAM);"), "SIR 8 TDI(38) ;\n"},
        OutputCase{"SdrSpiDevice", Op("SDR 4 TDI(SPI_DEVICE);"), "SDR 4 TDI( 0 ) ;\n"},
        OutputCase{"SdrIdPlaceholder", Op("SDR 20 TDI(00000) TDO(_ID_);"), "SDR 20 TDI(00000) TDO(00040) ;\n"},
        OutputCase{"Delay", Op("DELAY 10;"), "RUNTEST 10 ;\n"},
        OutputCase{"Runtest", Op("RUNTEST IDLE 5 TCK;"), "RUNTEST IDLE 5 TCK ;\n"},
        OutputCase{"Enddr", Op("ENDDR DRPAUSE;"), "ENDDR DRPAUSE ;\n"},
        OutputCase{"LoopDelay", Op("LDELAY IDLE 5 TCK 2.0E-3 SEC;"), "RUNTEST IDLE 5 TCK 2.00E-003 SEC ;\n"},
        OutputCase{"LoopDelayWithoutTime", Op("LDELAY IDLE 5 TCK;"), "RUNTEST IDLE 5 TCK  ;\n"},
        OutputCase{"SetPinTrstBits", Op("SETPIN jtagTRST_PIN b101;"), "TRST OFF ;\nTRST ON ;\nTRST OFF ;\n"},
        OutputCase{"SetPinQoren", Op("SETPIN jtagQOREN_PIN 0;"), "QOREN LOW ;\n"},
        OutputCase{"VerifyBurstLiteral", Op("VERIFY_BURST (8,h80);"), "SDR\t8\tTDI (FF)\n\t\tTDO (01) ;\n"}),
    [](const ::testing::TestParamInfo<OutputCase>& i) { return std::string(i.param.name); });

// Eight out signals D0..D7 and the bus BUS over them, D7 first.
const std::string kByteBus = "SIGNAL_DECL;\nout D0;\nout D1;\nout D2;\nout D3;\nout D4;\nout D5;\nout D6;\nout D7;\n"
                             "SIGNAL_DECL_END;\nBUS_DECL;\nBUS = D7, D6, D5, D4, D3, D2, D1, D0;\nBUS_DECL_END;\n";
const std::string kTrySignals = "SIGNAL_DECL;\nin R;\nout W;\nSIGNAL_DECL_END;\n";

struct FailureCase {
    const char* name;
    std::string script;
    const char* message;
};

class StatementFailure : public Scripts, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StatementFailure, FailsTheRunWithItsMessage)
{
    const FileRun r = Run(GetParam().script);
    EXPECT_EQ(r.rc, -1);
    EXPECT_THAT(r.error, HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, StatementFailure,
    ::testing::Values(
        FailureCase{"OutsideAnyBlock", "SDR 8 TDI(FF);\n", "Fatal Error: Function: Statement: SDR 8 TDI(FF)"},
        FailureCase{"NoOption", Op("SEND_BYTE (1,h06);"), "Fatal Error: Overflow handle option required."},
        FailureCase{"WrongOption", Op("SEND_BYTE (1,h06,STOP);"), "Fatal Error: Invalid overflow handle option"},
        FailureCase{"ZeroCount", Op("SEND_BYTE (0,h06,--);"), "Fatal Error: Invalid byte count"},
        FailureCase{"NoCount", Op("SEND_BYTE (--,h06,--);"), "Fatal Error: Invalid byte count"},
        FailureCase{"EmptyParentheses", Op("SEND_BYTE ();"), "Syntax Error: ')' expected."},
        FailureCase{"NoParenthesis", Op("SEND_BYTE 1,h06,--;"), "Syntax Error: '(' expected."},
        FailureCase{"ThreeOperands", Op("BSCAN_RECEIVE_BYTE (1,h00,h01);"), "Syntax Error: ',' expected."},
        FailureCase{"ZeroScanLength", Op("SDR 0 TDI(00);"), "Invalid Bit Length."},
        // A command-form burst reads past the data at most one block of erased bytes.
        FailureCase{"CommandBurstFarBeyondTheData", Op("BURST (13000001,IMG + IMG);"),
                    "Burst Count Out Of Range : 13000001"},
        FailureCase{"VerifyBurstBeyondAnyCount", Op("VERIFY_BURST (2147483647,hFF);"),
                    "Burst Count Out Of Range : 2147483647"},
        FailureCase{"ReadBurstBeyondAnyCount", Op("VERIFY_BURST (2147483647,?);"),
                    "Burst Count Out Of Range : 2147483647"},
        FailureCase{"NoTdi", Op("SDR 8 TDO(00);"), "'TDI' keyword expected."},
        FailureCase{"UnknownKeyword", Op("FROB 3;"), "Undeclared Signal or Invalid Keyword."},
        FailureCase{"SignalTwice", "SIGNAL_DECL;\nout A;\nin A;\nSIGNAL_DECL_END;\n",
                    "Signal Declaration Error: 'in A'"},
        FailureCase{"BusOfMixedDirections", "SIGNAL_DECL;\nout A;\nin B;\nSIGNAL_DECL_END;\nBUS_DECL;\nX = A, B;\n",
                    "Bus Declaration Error: 'X = A, B'"},
        FailureCase{"FunctionTwice", "FUNCTION F;\nEND_FUNCTION;\nFUNCTION F;\n", ""},
        FailureCase{"DataTwice", "DATA;\nD(1, 1, hFF);\nD(1, 1, h00);\n", "D Already declared."},
        FailureCase{"BadProtocol", "PROTOCOL;\nSPI;\n", "Invalid Protocol"},
        FailureCase{"StateCapture", "SIGNAL_DECL;\nin TMS;\nin TCK;\nSIGNAL_DECL_END;\n" + Op("STATE DRCAPTURE;"),
                    "Invalid State Encountered : DRCAPTURE"},
        FailureCase{"DisconnectedStates",
                    "SIGNAL_DECL;\nin TMS;\nin TCK;\nSIGNAL_DECL_END;\n" +
                        Op("STATE RESET;\nSTATE IRPAUSE;\nJTAG_STEP IDLE;"),
                    "IRPAUSE State and IDLE State are Disconnected States."},
        FailureCase{"CycleOfTwoClocks", "SIGNAL_DECL;\nin A;\nin B;\nSIGNAL_DECL_END;\n" + Op("CYCLE (A, B, 3);"),
                    "Error: Only one clock signal can be toggled at a time."},
        FailureCase{"DivisionByZero", "SIGNAL;\nINT32 N = 4;\nEND_SIGNAL;\n" + Op("N = N/0;"), "Division by 0"},
        FailureCase{"IfWithAnEmptyPart", Op("IF (N Equal 0);\nELSE;\nDELAY 1;\nEND_IF;"), "Fatal Error."},
        FailureCase{"LoopInALoop", Op("LOOP 2;\nLOOP 3;\nDELAY 1;\nEND_LOOP;"),
                    "Fatal Error! When Processing repeat loop."},
        FailureCase{"UndeclaredFunction", "FUNCTION F;\nEND_FUNCTION;\n" + Op("Call G;"),
                    "Undeclared Function: 'G'\nDeclared Funtions:\n\tF;"},
        FailureCase{"MissingOperation", "OPERATION Other;\nEND_OPERATION;\n", "The script has no operation \"Go\"."},
        FailureCase{"LastStatementWithoutSeparator", "OPERATION Go;\nEND_OPERATION", "Statement without ';'"},
        FailureCase{"SuspendIndexZero", Op("COM_SUSPEND 0 F;"), "Invalid Byte Index 0"},
        FailureCase{"OutputBufferToNothing", Op("OUTPUT_BUFFER (NOWHERE);"), "Undefined Signal name : NOWHERE"},
        FailureCase{"SuspendHandlerUndeclared",
                    kByteBus + Op("COM_SUSPEND 1 NOFUNC;\n<(BUS, --, x, --, WRITE, --, --);"),
                    "Suspend Handler undefined"},
        FailureCase{"SuspendIndexBeyondTheWord", kByteBus + Op("COM_SUSPEND 5 F;\n<(BUS, --, x, --, WRITE, --, --);"),
                    "Index out of range."},
        FailureCase{"CycleOfAnEmptyListWithoutClock", Op("CYCLE ();"), "Clock Signal not specified."},
        FailureCase{"CycleWithNothingAfterTheParenthesis", Op("CYCLE (;"), "Missing parameter."},
        FailureCase{"CycleOfAnUndeclaredClock", Op("CYCLE (NOCLK, 2);"), "Undeclared Signal : NOCLK"},
        FailureCase{"CycleListWithoutEnd", Op("CYCLE (NOCLK, 2;"), "Syntax Error : '(' or ',' expected."},
        FailureCase{"TryOfAnUndeclaredName", kTrySignals + Op("try (NOPE, vHIGH, 1) catch (0, 1);"),
                    "Undefined Signal/Bus Name: NOPE"},
        FailureCase{"TryOfADrivenState", kTrySignals + Op("try (R, HIGH, 1) catch (0, 1);"),
                    "Invalid Signal State: HIGH"},
        FailureCase{"TryOfAnOutSignal", kTrySignals + Op("try (W, vHIGH, 1) catch (0, 1);"),
                    "Unable to read from an 'out' Signal : W"},
        FailureCase{"TryWithoutCatch", kTrySignals + Op("try (R, vHIGH, 1) (0, 1);"),
                    "Syntax Error! 'catch' expected."},
        FailureCase{"TryWithoutParenthesis", kTrySignals + Op("try R, vHIGH, 1;"), "'(' expected."},
        FailureCase{"IfOverAnUndeclaredBuffer", Op("IF (NONE[0] NotEqual hFF);\nDELAY 1;\nEND_IF;"), "NONE"},
        FailureCase{"IfOfABufferWithoutAValueLiteral",
                    "DATA;\nD(1, 1, hFF);\nDATA_END;\n" + Op("IF (D[0] NotEqual FF);\nDELAY 1;\nEND_IF;"),
                    "Syntax Error! 'b' or 'h' expected."}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

TEST_F(Scripts, ACommentLineBecomesASlashedLineAndTheStatementBeforeItRuns)
{
    const FileRun r = Run(Op("SDR 8 TDI(0F) # the low nibble\nDELAY 1;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("//SDR 8 TDI(0F) # the low nibble\n"));
    EXPECT_THAT(r.body, HasSubstr("SDR 8 TDI(0F) ;\n"));
    // The statement runs once.
    EXPECT_EQ(r.body.find("SDR 8 TDI(0F) ;"), r.body.rfind("SDR 8 TDI(0F) ;"));
}

TEST_F(Scripts, AColonEndsAStatementAndAStatementMaySpanLines)
{
    const FileRun r = Run("PROTOCOL: SERIAL;\nFUNCTION\nInit;\nSDR 8\n TDI(AA);\nEND_FUNCTION;\n" + Op("Call Init;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("SDR 8\n TDI(AA) ;\n"));
}

TEST_F(Scripts, OnlyTheRequestedOperationRunsAndItsEndStopsTheReading)
{
    const FileRun r = Run("OPERATION Other;\nSDR 8 TDI(11);\nEND_OPERATION;\n" + Op("SDR 8 TDI(22);") +
                          "OPERATION Go;\nSDR 8 TDI(33);\nEND_OPERATION;\n");
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("TDI(22)"));
    EXPECT_THAT(r.body, Not(HasSubstr("SDR 8 TDI(11) ;")));
    EXPECT_THAT(r.body, Not(HasSubstr("SDR 8 TDI(33) ;")));
}

TEST_F(Scripts, QuietRunsWriteNoCommentsButTheirScans)
{
    const FileRun r = Run(Op("# a comment\nSDR 8 TDI(AA);"), "Go", true);
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, Not(HasSubstr("//")));
    EXPECT_THAT(r.body, HasSubstr("SDR 8 TDI(AA) ;"));
}

TEST_F(Scripts, ABusyConnectedBlockIsSkippedWhenTheBusyPinIsNotConnected)
{
    svptest::WriteFile(dir.Path("s.svp"), Op("IF BUSYCONNECTED;\nSDR 8 TDI(BB);\nEND_IF;\nSDR 8 TDI(CC);"));
    Call call;
    call.script = dir.Path("s.svp");
    call.operation = "Go";
    call.live = false;
    call.busyConnected = false;
    call.output = dir.Path("out.svf");
    ASSERT_EQ(RunScript(call), 0) << Error();
    const std::string file = svptest::ReadFile(call.output);
    EXPECT_THAT(file, Not(HasSubstr("TDI(BB)")));
    EXPECT_THAT(file, HasSubstr("TDI(CC)"));
}

TEST_F(Scripts, RepeatOverTheDataStopsWhenTheImageIsUsedUp)
{
    std::vector<uint8_t> image(600, 0xA5);
    WriteBytes(dir.Path("img.bin"), image);
    data = dir.Path("img.bin");
    dataSize = image.size();
    const FileRun r = Run("DATA;\nIMG(--, --, FILE(BIT, " + data + "));\nDATA_END;\n" +
                          Op("REPEAT 0;\nSDR 8 TDI(IMG+00);\nEND_REPEAT;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    // 256, 256 and 88 bytes, each scan with the byte of the last item.
    size_t scans = 0;
    for (size_t at = r.body.find("\nSDR "); at != std::string::npos; at = r.body.find("\nSDR ", at + 1))
        ++scans;
    EXPECT_EQ(scans, 3u);
    EXPECT_THAT(r.body, HasSubstr("SDR 712 TDI("));
}

TEST_F(Scripts, TheTapModelClocksItsMovesThroughTheSignals)
{
    const FileRun r = Run("SIGNAL_DECL;\nout TMS;\nout TCK;\nSIGNAL_DECL_END;\n" +
                          Op("STATE RESET;\nSTATE DRSHIFT;\nCURRENT_STATE;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    // One vector per clock: the TMS column is the first of each line.
    std::string tms;
    for (size_t at = r.body.find("\n// "); at != std::string::npos; at = r.body.find("\n// ", at + 1)) {
        const std::string line = r.body.substr(at + 4, r.body.find('\n', at + 1) - at - 4);
        if (line.size() == 2 && (line[0] == '0' || line[0] == '1'))
            tms += line[0];
    }
    EXPECT_EQ(tms, "11111"
                   "0"
                   "1010"
                   "10");
    EXPECT_THAT(r.body, HasSubstr("// Current State = DRSHIFT\n"));
}

TEST_F(Scripts, AnIfComparesAnIntegerAndRunsOnePart)
{
    const FileRun r = Run("SIGNAL;\nINT32 N = 3;\nEND_SIGNAL;\n" +
                          Op("IF (N Equal 3);\nSDR 8 TDI(01);\nELSE;\nSDR 8 TDI(02);\nEND_IF;\n"
                             "IF (M Equal 3);\nSDR 8 TDI(03);\nELSE;\nSDR 8 TDI(04);\nEND_IF;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("TDI(01)"));
    EXPECT_THAT(r.body, Not(HasSubstr("TDI(02)")));
    EXPECT_THAT(r.body, Not(HasSubstr("TDI(03)")));
    EXPECT_THAT(r.body, HasSubstr("TDI(04)"));
}

TEST_F(Scripts, ADotryRunsTheNextAlternativeWhenOneFails)
{
    const FileRun r = Run(Op("DOTRY 2;\nSEND_BYTE (0,h00,--);\nELSE;\nSDR 8 TDI(5A);\nENDTRY;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    // Two attempts, each running the second alternative.
    EXPECT_EQ(r.body.find("SDR 8 TDI(5A) ;"), r.body.find("SDR 8 TDI(5A) ;"));
    EXPECT_NE(r.body.rfind("SDR 8 TDI(5A) ;"), r.body.find("SDR 8 TDI(5A) ;"));
}

TEST_F(Scripts, ABurstWritesItsBytesInTheOrderTheCableShiftsThem)
{
    dataSize = 2;
    const FileRun r = Run("DATA;\nIMG(1, 2, h1234);\nDATA_END;\n" + Op("BURST (2,IMG);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    // The bytes 12 34 leave most significant bit first: an SVF reader shifts 2C48 the same way.
    EXPECT_THAT(r.body, HasSubstr("SDR\t16\tTDI (2C48) ;\n"));
}

TEST_F(Scripts, ACommandBurstPastTheEndOfTheDataPadsWithErasedBytes)
{
    dataSize = 1;
    const FileRun r = Run("DATA;\nIMG(1, 1, h12);\nDATA_END;\n" + Op("BURST (3,IMG + IMG);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    // The command byte 12 leaves bit 0 first, the data byte 12 and one erased byte most significant bit first.
    EXPECT_THAT(r.body, HasSubstr("SDR\t24\tTDI (FF4812) ;\n"));
}

TEST_F(Scripts, ARunOutOfMemoryFailsWithItsMessageAndWritesNothing)
{
    if (testsupport::kSanitizedBuild)
        GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    // A blank check of almost 256 MiB: its expected bytes alone exceed the limit.
    const testsupport::LimitedEnd end = testsupport::RunWithAddressLimit(testsupport::kSmallInputAddressSpace, [&] {
        const FileRun r = Run(Op("VERIFY_BURST (2147483000,hFF);"));
        const bool written = std::filesystem::exists(dir.Path("out.svf"));
        return r.rc == -1 && r.error.find("Not Enough PC Memory.") != std::string::npos && !written ? 0 : 1;
    });
    EXPECT_TRUE(end.exited) << "killed by signal " << end.signal;
    EXPECT_EQ(end.code, 0);
}

// Two thousand million vectors asked for: the host's stop ends the CYCLE
// at the vector it reaches, clocked or not.
TEST_F(Scripts, AStopEndsALongCycle)
{
    const std::string unclocked = Op("CYCLE 2000000000;");
    const std::string clocked = "SIGNAL_DECL;\nin CLK;\nSIGNAL_DECL_END;\nCLOCK;\nCLK;\n" + Op("CYCLE 2000000000;");
    for (const std::string& script : {unclocked, clocked}) {
        std::atomic<bool> done{false};
        std::thread stopper([&] {
            // Asked again until the run has ended: the run clears the flag as it begins.
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                g_bstop = true;
            }
        });
        const FileRun r = Run(script);
        done = true;
        stopper.join();
        EXPECT_EQ(r.rc, -1) << script;
        EXPECT_THAT(r.error, HasSubstr("Process aborted by user.")) << script;
    }
    g_bstop = false;
}

TEST_F(Scripts, AFunctionCalledInALoopRunsInsteadOfBeingCollected)
{
    const FileRun r =
        Run("FUNCTION POLL;\nRECEIVE_BYTE (1,h00,h01,--);\nEND_FUNCTION;\n" + Op("LOOP 7;\nCall POLL;\nEND_LOOP;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("LOOP 7 ;\n// Process Statement\tCall POLL\nSDR\t8\tTDI (FF)"));
}

TEST_F(Scripts, CommandStatementsWriteTheirWordsAndDataToABus)
{
    const FileRun r = Run("SIGNAL_DECL;\nout D0;\nout D1;\nout D2;\nout D3;\nout D4;\nout D5;\nout D6;\nout D7;\n"
                          "SIGNAL_DECL_END;\nBUS_DECL;\nBUS = D7, D6, D5, D4, D3, D2, D1, D0;\nBUS_DECL_END;\n"
                          "DATA;\nD(2, 1, h3C);\nDATA_END;\n" +
                          Op("<(BUS, 1, x, --, WRITE_INC, D, --);\n<(BUS, 1, x, --, NOOP, --, --);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("// Write Command: WRITE_INC\n"));
    // The bus, D7 first: the word 41 00 00 01, then the data byte 3C, then NOOP FF.
    std::vector<std::string> vectors;
    for (size_t at = r.body.find("\n// "); at != std::string::npos; at = r.body.find("\n// ", at + 1)) {
        const std::string line = r.body.substr(at + 4, r.body.find('\n', at + 1) - at - 4);
        if (line.size() == 8 && line.find_first_not_of("01") == std::string::npos)
            vectors.push_back(line);
    }
    // Each vector line lists the signals in declaration order, D0 first.
    const std::vector<std::string> expected = {"10000010", "00000000", "00000000", "10000000", "00111100", "11111111"};
    EXPECT_EQ(vectors, expected);
}

// The vector lines of a body that are width characters long, in order.
std::vector<std::string> VectorLines(const std::string& body, size_t width)
{
    std::vector<std::string> out;
    for (size_t at = body.find("\n// "); at != std::string::npos; at = body.find("\n// ", at + 1)) {
        const std::string line = body.substr(at + 4, body.find('\n', at + 1) - at - 4);
        if (line.size() == width && line.find_first_not_of("01XHLZ") == std::string::npos)
            out.push_back(line);
    }
    return out;
}

// The vector line of one byte on kByteBus: D0 first, so bit 0 first.
std::string ByteLine(unsigned byte)
{
    std::string line;
    for (int b = 0; b < 8; ++b)
        line += (byte >> b) & 1 ? '1' : '0';
    return line;
}

std::vector<std::string> ByteLines(std::initializer_list<unsigned> bytes)
{
    std::vector<std::string> out;
    for (unsigned b : bytes)
        out.push_back(ByteLine(b));
    return out;
}

// How often a text stands in a body.
size_t Count(const std::string& body, const std::string& text)
{
    size_t n = 0;
    for (size_t at = body.find(text); at != std::string::npos; at = body.find(text, at + 1))
        ++n;
    return n;
}

// The byte vectors of kByteBus before and after the first place of a marker.
struct Around {
    std::vector<std::string> before, after;
};

Around BytesAround(const std::string& body, const std::string& marker)
{
    const size_t at = body.find(marker);
    if (at == std::string::npos)
        return {};
    return {VectorLines(body.substr(0, at), 8), VectorLines(body.substr(at), 8)};
}

TEST_F(Scripts, AClockPulseCycleIsTwoVectorsAndWithoutPulsesOneVectorACycle)
{
    const FileRun r = Run("SIGNAL_DECL;\nout CLK;\nout S;\nSIGNAL_DECL_END;\nCLOCK;\nCLK;\n" +
                          Op("S HIGH;\nCYCLE 2;\nCLOCK_LOW;\nS LOW;\nCYCLE 3;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    const std::vector<std::string> expected = {"11", "01", "11", "01", "00", "00", "00"};
    EXPECT_EQ(VectorLines(r.body, 2), expected);
    // A CYCLE naming its clock keeps it for the CYCLEs after it.
    const FileRun named = Run("SIGNAL_DECL;\nout SCK;\nSIGNAL_DECL_END;\n" + Op("CYCLE (SCK, 2);\nCYCLE (1);"));
    ASSERT_EQ(named.rc, 0) << named.error;
    const std::vector<std::string> pulses = {"1", "0", "1", "0", "1", "0"};
    EXPECT_EQ(VectorLines(named.body, 1), pulses);
}

TEST_F(Scripts, AMaskedRowByteDrivesItsClearedBitsAsX)
{
    const FileRun r = Run("SIGNAL_DECL;\nout S;\nSIGNAL_DECL_END;\nDATA;\nD(1, 1, hFF);\nM(1, 1, h0F);\nDATA_END;\n" +
                          Op("SET_MASK M;\n<(S, 1, x, --, --, D, --);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    const std::vector<std::string> expected = {"X", "X", "X", "X", "1", "1", "1", "1"};
    EXPECT_EQ(VectorLines(r.body, 1), expected);
}

// Literal and "?" data are one row written once: a count carried in the
// command word counts that one row, times its size where the command says so.
TEST_F(Scripts, ACommandWordCountsLiteralDataAsOneRow)
{
    const FileRun r = Run(kByteBus + Op("<(BUS, 3, x, --, WRITE_ADDRESS, h112233, --);\n"
                                        "<(BUS, 2, --, --, WRITE_INC, ?, --);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_EQ(VectorLines(r.body, 8),
              ByteLines({0x42, 0x00, 0x00, 0x03, 0x11, 0x22, 0x33, 0xC1, 0x00, 0x00, 0x01, 0x00, 0x00}));
}

TEST_F(Scripts, ALiteralWordIsWrittenWithItsTopBitOnlyWithoutARepetition)
{
    const FileRun r = Run(kByteBus + Op("<(BUS, --, x, --, h12345678, --, --);\n"
                                        "<(BUS, 1, x, --, h0000AAAA, --, --);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("// Custom Command: h92345678\n"));
    EXPECT_THAT(r.body, Not(HasSubstr("h8000AAAA")));
    EXPECT_EQ(VectorLines(r.body, 8), ByteLines({0x92, 0x34, 0x56, 0x78}));
}

TEST_F(Scripts, ALengthPrefixSelectsTheBytesOfTheRow)
{
    const FileRun r = Run(kByteBus + "DATA;\nR(1, 8, h0001020304050607);\nDATA_END;\n" +
                          Op("<-2-3(BUS, 1, x, --, --, R, --);\n<-6(BUS, 1, x, --, --, R, --);\n"
                             "<2(BUS, 1, x, --, --, R, --);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_EQ(VectorLines(r.body, 8), ByteLines({0x02, 0x03, 0x04, 0x06, 0x07, 0x00, 0x01}));
}

TEST_F(Scripts, ASuspendHandlerRunsOnceBetweenTheBytesOfTheNextWord)
{
    const FileRun r = Run(kByteBus + "FUNCTION F;\nSDR 8 TDI(EE);\nEND_FUNCTION;\n" +
                          Op("COM_SUSPEND 2 F;\n<(BUS, --, x, --, WRITE, --, --);\n<(BUS, --, x, --, CLEAR, --, --);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    // The handler's scan stands after the second vector of the first word, and only there.
    ASSERT_EQ(Count(r.body, "SDR 8 TDI(EE) ;"), 1u);
    const Around a = BytesAround(r.body, "SDR 8 TDI(EE) ;");
    EXPECT_EQ(a.before, ByteLines({0x40, 0x00}));
    EXPECT_EQ(a.after, ByteLines({0x00, 0x00, 0x60, 0x00, 0x00, 0x00}));
}

TEST_F(Scripts, ABufferStatementCollectsTheBytesThatOutputBufferWrites)
{
    const FileRun r = Run(kByteBus + "DATA;\nD(1, 1, h3C);\nDATA_END;\n" +
                          Op("BUFFER <(BUS, 1, x, --, WRITE, D, --);\nSDR 8 TDI(EE);\nOUTPUT_BUFFER (BUS);"));
    ASSERT_EQ(Count(r.body, "SDR 8 TDI(EE) ;"), 1u) << r.error;
    const Around a = BytesAround(r.body, "SDR 8 TDI(EE) ;");
    EXPECT_TRUE(a.before.empty());
    EXPECT_EQ(a.after, ByteLines({0x40, 0x00, 0x00, 0x00, 0x3C}));
}

TEST_F(Scripts, AByteTestOfABufferSelectsAPartAndPassesOverTheBytesItMatched)
{
    dataSize = 4;
    const FileRun r = Run("DATA;\nD(1, 4, hFFFF0000);\nDATA_END;\n" +
                          Op("IF (D[0...2] NotEqual hFF);\nSDR 8 TDI(01);\nELSE;\nSDR 8 TDI(02);\nEND_IF;\n"
                             "IF (D[2] NotEqual hFF);\nSDR 8 TDI(03);\nELSE;\nSDR 8 TDI(04);\nEND_IF;\n"
                             "IF (D[0...3] NotEqual hFF);\nSDR 8 TDI(05);\nELSE;\nSDR 8 TDI(06);\nEND_IF;\n"
                             "BURST (1,D);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, Not(HasSubstr("TDI(01)")));
    EXPECT_THAT(r.body, HasSubstr("TDI(02)"));
    EXPECT_THAT(r.body, HasSubstr("TDI(03)"));
    EXPECT_THAT(r.body, Not(HasSubstr("TDI(04)")));
    EXPECT_THAT(r.body, HasSubstr("TDI(05)"));
    // The two matched bytes were passed over: the burst goes on with the third.
    EXPECT_THAT(r.body, HasSubstr("SDR\t8\tTDI (00) ;\n"));
}

TEST_F(Scripts, ATryReadsItsSignalOverItsVectorsAndTakesItsResultFromTheCatchValue)
{
    FileRun r = Run(kTrySignals + Op("try (R, vHIGH, 10) catch (1, 0);"));
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(VectorLines(r.body, 2), std::vector<std::string>(10, "HX"));
    r = Run(kTrySignals + Op("try (R, vLOW, 3) catch (0, 1);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_EQ(VectorLines(r.body, 2), std::vector<std::string>(3, "LX"));
}

TEST_F(Scripts, BlocksOfAnotherKindNestAndRunAsBlocksOfTheirOwn)
{
    dataSize = 3;
    const FileRun r = Run("SIGNAL;\nINT32 N = 3;\nEND_SIGNAL;\n" +
                          Op("REPEAT 2;\nIF (N Equal 3);\nSDR 8 TDI(01);\nELSE;\nSDR 8 TDI(02);\nEND_IF;\nEND_REPEAT;\n"
                             "IF (N Equal 3);\nREPEAT 2;\nSDR 8 TDI(03);\nEND_REPEAT;\nEND_IF;\n"
                             "REPEAT -1;\nSDR 8 TDI(04);\nEND_REPEAT;\n"
                             "IF false;\nSDR 8 TDI(05);\nEND_IF;\nIF true;\nSDR 8 TDI(06);\nEND_IF;\n"
                             "DOTRY 1;\nSEND_BYTE (0,h00,--);\nELSE;\nENDTRY;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_EQ(Count(r.body, "SDR 8 TDI(01) ;"), 2u);
    EXPECT_EQ(Count(r.body, "SDR 8 TDI(02) ;"), 0u);
    EXPECT_EQ(Count(r.body, "SDR 8 TDI(03) ;"), 2u);
    EXPECT_EQ(Count(r.body, "SDR 8 TDI(04) ;"), 2u); // the data size less one
    EXPECT_EQ(Count(r.body, "SDR 8 TDI(05) ;"), 0u);
    EXPECT_EQ(Count(r.body, "SDR 8 TDI(06) ;"), 1u);
}

TEST_F(Scripts, OpenBurstsTakeAPageAtATimeAndNothingOnceTheDataIsUsedUp)
{
    WriteBytes(dir.Path("img.bin"), std::vector<uint8_t>(300, 0xA5));
    data = dir.Path("img.bin");
    dataSize = 300;
    const FileRun r = Run("DATA;\nIMG(--, --, FILE(BIT, " + data + "));\nDATA_END;\n" +
                          Op("BURST (0,IMG);\nBURST (0,IMG);\nBURST (0,IMG);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    const size_t first = r.body.find("SDR\t2048\tTDI (");
    const size_t second = r.body.find("SDR\t352\tTDI (");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    // The third has no bits to send and writes no scan.
    EXPECT_EQ(r.body.find("SDR\t", second + 1), std::string::npos);
    // Nor does a verify of the whole data when there is none.
    dataSize = 0;
    const FileRun none = Run(Op("VERIFY_BURST (0,hFF);\nSDR 8 TDI(EE);"));
    ASSERT_EQ(none.rc, 0) << none.error;
    EXPECT_THAT(none.body, Not(HasSubstr("SDR\t")));
    EXPECT_THAT(none.body, HasSubstr("SDR 8 TDI(EE) ;"));
}

TEST_F(Scripts, InTheDualFlashCaseTrstIsAlwaysWrittenOnAndOtherPinsNotAtAll)
{
    g_intNumberOfDevice = 2;
    const FileRun r = Run(Op("SETPIN jtagTRST_PIN 1;\nSETPIN jtagTDI_PIN 1;\nSETPIN jtagQOREN_PIN 1;"), "Go", true);
    g_intNumberOfDevice = 1;
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("TRST ON ;\nQOREN HIGH ;\n"));
}

TEST_F(Scripts, StandardSvfWaitsTheWholePollTimeInOneRuntest)
{
    fnVgSetWriteStandardSVF(true);
    const FileRun looped = Run(Op("LOOP 100;\nLDELAY IDLE 5 TCK 2.0E-3 SEC;\nEND_LOOP;"), "Go", true);
    fnVgSetWriteStandardSVF(true);
    const FileRun still = Run(Op("LDELAY IDLE 5 TCK;"), "Go", true);
    ASSERT_EQ(looped.rc, 0) << looped.error;
    EXPECT_THAT(looped.body, HasSubstr("RUNTEST IDLE 5 TCK 2.00E-001 SEC ;\n"));
    EXPECT_THAT(looped.body, Not(HasSubstr("LOOP 100")));
    ASSERT_EQ(still.rc, 0) << still.error;
    EXPECT_THAT(still.body, HasSubstr("RUNTEST IDLE 5 TCK  ;\n"));
}

// The TDO and MASK lists of an SDR as the vector file writes them: the
// expected bytes last first, each bit-reversed, 0xFF where the layout codes
// stand, and the first byte as one digit when the scan ends in a short nibble.
TEST_F(Scripts, ExpectedAndMaskListsAreWrittenInTheOrderTheyShift)
{
    dataSize = 4;
    const std::string pattern = "DATA;\nPATTERN(1, 4, h12345678);\nDATA_END;\n";
    FileRun r = Run(pattern + Op("SDR 8 TDI(0000) TDO(PATTERN[1]+) MASK(PATTERN[1]+);"), "Go", true);
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("SDR 19 TDI(000)\n\t\tTDO(F2C48)\n\t\tMASK(0FFFF) ;\n"));

    r = Run(pattern + Op("SDR 8 TDI(0000) TDO(SAVE_PATTERN[0]+00);\nSDR 8 TDI(0000) TDO(BLANK_PATTERN[0]+);"), "Go",
            true);
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("SDR 27 TDI(000)\n\t\tTDO(000FFFF) ;\n"));
    EXPECT_THAT(r.body, HasSubstr("SDR 19 TDI(000)\n\t\tTDO(FFFFF) ;\n"));

    // Identification bytes one after another are all expected; a MASK of one item writes no MASK.
    fnVgSetVendorID(0x01);
    r = Run(Op("SDR 16 TDI(0000) TDO(DEVICE_ID+VENDOR_ID+) MASK(FFFF);"), "Go", true);
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("SDR 16 TDI(0000)\n\t\tTDO(8002) ;\n"));
}

TEST_F(Scripts, AFileSourceNamesItsFileInTheVectorFile)
{
    const FileRun r = Run("DATA;\nI(1, 1, FILE(ID, --));\nDATA_END;\n" + Op("DELAY 1;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("//$Data\t--;\n"));
}

TEST_F(Scripts, ABsdlStatementDeclaresThePortOfEveryPinNumberUpToTheLast)
{
    // GND stands on pin 12, the last of the FPGA's twelve.
    const std::string decl = "SIGNAL_DECL;\nBSDL \"" + FpgaBsdl() + "\";\nSIGNAL_DECL_END;\nBUS_DECL;\n";
    FileRun r = Run(decl + "L = VCC, GND;\nC = TCK, TMS;\nBUS_DECL_END;\n" + Op("DELAY 1;"));
    EXPECT_EQ(r.rc, 0) << r.error;
    r = Run(decl + "X = TCK, NOPIN;\nBUS_DECL_END;\n" + Op("DELAY 1;"));
    EXPECT_EQ(r.rc, -1);
    EXPECT_THAT(r.error, HasSubstr("Bus Declaration Error: 'X = TCK, NOPIN'"));
    r = Run("SIGNAL_DECL;\nBSDL " + FpgaBsdl() + ";\nSIGNAL_DECL_END;\n");
    EXPECT_EQ(r.rc, -1);
    EXPECT_THAT(r.error, HasSubstr("Signal Declaration Error: 'BSDL " + FpgaBsdl() + "'"));
    r = Run("SIGNAL_DECL;\nBSDL \"" + dir.Path("none.bsd") + "\";\nSIGNAL_DECL_END;\n");
    EXPECT_EQ(r.rc, -1);
    EXPECT_THAT(r.error, HasSubstr("Signal Declaration Error: 'BSDL \"" + dir.Path("none.bsd")));
}

} // namespace
} // namespace vstest
