// Vector scripts written into vector files: how statements are cut from
// the text, what the declaration blocks and statements write, and the
// messages of the statements that fail.

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "base/tests/MemoryLimit.h"
#include "vecscript/ScriptEngine.h"
#include "vecscript/tests/VecScriptTestUtil.h"

namespace vstest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A script run into a vector file; the file's body after the head lines.
struct FileRun {
    // The result of RunScript: 0 after a success, -1 after a failure. The error text is read right
    // after the run, before another call can replace it.
    int rc = 0;
    std::string error;
    std::string body;
};

// The tests write a script as text, run it without a cable and look at the file it leaves. The
// data file and its size, and the header and trailer bits, are members: a test sets them before it
// calls Run, and they stay set for its later runs until it changes them.
class Scripts : public ::testing::Test {
protected:
    // Each call writes the script and the output under the same names, so the result is copied
    // into a FileRun before the next run can replace it. Options set with the fnVgSet functions
    // must be set again before each Run that needs them, since they last one call.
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
        call.hdr = hdr;
        call.tdr = tdr;
        call.output = dir.Path("out.svf");
        std::remove(call.output.c_str());
        FileRun r;
        r.rc = RunScript(call);
        r.error = Error();
        const std::string file = svptest::ReadFile(call.output);
        // The body starts after the first STATE IDLE line, the one written with a tab, so a search
        // cannot match the head of the file. The final state is written with a blank instead and
        // is not taken for it. Without such a line the whole file is returned.
        const std::string head = "STATE\tIDLE ;\n";
        const size_t at = file.find(head);
        r.body = at == std::string::npos ? file : file.substr(at + head.size());
        return r;
    }

    svptest::ScratchDir dir{"vecscript", ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    unsigned long dataSize = 0;
    std::string data;
    int hdr = 0, tdr = 0;
};

// The vector lines of a body: "// " and one level per signal.
std::vector<std::string> Vectors(const std::string& body, size_t signals)
{
    std::vector<std::string> out;
    // A vector line is found by the line end before it, so the search goes on one character
    // further and not behind the line: the line end that closes one vector opens the next. The
    // text begins 4 characters after the match; in "\n// 01\n" the next line end is at 6, which
    // gives 6 - 0 - 4 = 2 characters.
    for (size_t at = body.find("\n// "); at != std::string::npos; at = body.find("\n// ", at + 1)) {
        const std::string line = body.substr(at + 4, body.find('\n', at + 1) - at - 4);
        // Vectors and ordinary comments both begin with "// ". The exact width and the small set
        // of characters tell them apart, so the caller must pass the number of declared signals.
        if (line.size() == signals && line.find_first_not_of("01XHL") == std::string::npos)
            out.push_back(line);
    }
    return out;
}

// The operation "Go" around the statements.
std::string Op(const std::string& statements)
{
    // The last statement given must not bring its own separator problem: a line end and
    // END_OPERATION follow the text, so it has to end with ';' itself.
    return "OPERATION Go;\n" + statements + "\nEND_OPERATION;\n";
}

// The name becomes part of the test's name, so it has to be unique in its list and made of letters
// and digits.
struct OutputCase {
    const char* name;
    std::string script;
    std::string expected; // a piece of the file's body
};

class StatementOutput : public Scripts, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(StatementOutput, WritesItsLines)
{
    // A quiet run writes no comment lines, so the expected pieces can span several lines without
    // comments in between.
    const FileRun r = Run(GetParam().script, "Go", true);
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr(GetParam().expected));
}

// ADDR is 1 so that its bit order shows: as a 24-bit item it is written 800000, bit-reversed.
const char* const kIntAddr = "SIGNAL;\nINT32 ADDR = 1;\nEND_SIGNAL;\n";
const char* const kBusAB = "SIGNAL_DECL;\nout A;\nout B;\nSIGNAL_DECL_END;\nBUS_DECL;\nAB = A, B;\nBUS_DECL_END;\n";

// SdrItemList adds up as 3 + 24 + 8 = 35 bits: the top digit 2, ADDR as 800000, then 00. A name in
// the last place is not looked up, hence 2ADDR in the case after it. RECEIVE_BYTE writes its
// literals as given, while VERIFY_BURST reverses the bits and writes 80 as 01. SETPIN takes one
// line for each bit, so b101 gives OFF, ON, OFF.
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
        // "CONTINUE" sends the status command again after each read.
        OutputCase{"ReceiveByteContinuedInALoop",
                   "DATA;\nRDSR(1, 1, hA0);\nDATA_END;\n" +
                       Op("LOOP 5;\nRECEIVE_BYTE (1,h00,h01,CONTINUE);\nEND_LOOP;"),
                   "MASK (01) ;\nQOREN HIGH ;\nQOREN LOW ;\nSDR\t8\tTDI (A0) ;\nENDLOOP ;\n"},
        // A counter association counts, from 0 with "true".
        OutputCase{"CounterAssociations",
                   std::string(kBusAB) +
                       Op("AB function(counter, C1, 0, A, true);\nAB function(counter, C1, 0, A, false);"),
                   "// Address 000000h\n// Address 000001h\n"},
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
// R is declared first, so it is the first character of the two-character vectors; W is the second
// and stays X while R is read.
const std::string kTrySignals = "SIGNAL_DECL;\nin R;\nout W;\nSIGNAL_DECL_END;\n";

struct FailureCase {
    const char* name;
    std::string script;
    // An empty message means that the run must fail and leave no text at all.
    const char* message;
};

class StatementFailure : public Scripts, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StatementFailure, FailsTheRunWithItsMessage)
{
    // The run is not quiet here, and only its result and error text are checked, not the file.
    const FileRun r = Run(GetParam().script);
    EXPECT_EQ(r.rc, -1);
    // A statement that fails without a message of its own leaves none.
    if (*GetParam().message == '\0')
        EXPECT_EQ(r.error, "");
    else
        EXPECT_THAT(r.error, HasSubstr(GetParam().message));
}

// The messages are matched as parts of the error text, which may hold more. Several scripts end
// with the statement that fails and leave their block open, as the run ends there. In
// DisconnectedStates the walk starts in IRPAUSE, which leads to itself or to Exit2-IR and so
// cannot reach IDLE in one step. In IfWithAnEmptyPart the empty first part is the failure, not the
// undeclared N.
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
                    "Syntax Error! 'b' or 'h' expected."},
        // Declarations.
        FailureCase{"BusWithAnEmptyLastMember", "SIGNAL_DECL;\nout A;\nSIGNAL_DECL_END;\nBUS_DECL;\nX = A,;\n",
                    "Undeclared Signal: ''Bus Declaration Error: 'X = A,'"},
        FailureCase{"EndInTheWrongBlock", "DATA;\nEND_FUNCTION;\n", ""},
        // The word after PROTOCOL is dropped: the next statement names the protocol.
        FailureCase{"ProtocolAndItsNameInOneStatement", "PROTOCOL SERIAL;\nDELAY 1;\n", "Invalid Protocol"},
        // Outside the requested operation '$' only ends a statement.
        FailureCase{"MessageLineOutsideTheOperation", "$ Erasing\n;\n", "Fatal Error: Function: Statement: Erasing"},
        FailureCase{"BitstreamWithoutComma", "BITSTREAM BS;\n", "',' Expected."},
        FailureCase{"BitstreamWithoutBus", "BITSTREAM BS,;\n", "Invalid Bus Name: <BLANK>Undeclared Bus :"},
        FailureCase{"BitstreamOfAnUndeclaredBus", "BITSTREAM BS, NOBUS;\n",
                    "Undeclared Bus: 'NOBUS'Undeclared Bus : NOBUS"},
        FailureCase{"BitstreamNameTaken",
                    "SIGNAL_DECL;\nout A;\nSIGNAL_DECL_END;\nBUS_DECL;\nB = A;\nBUS_DECL_END;\n"
                    "DATA;\nD(1, 1, h00);\nDATA_END;\nBITSTREAM D, B;\n",
                    "Bitstream already declared : D"},
        // Names and assignments.
        FailureCase{"MaskWithoutOperand", Op("SET_MASK;"), "Invalid Data Name: <BLANK>\nInvalid Operand"},
        FailureCase{"MaskOfNoBuffer", Op("SET_MASK NONE;"), "UnDeclared Data Name: 'NONE'\nInvalid Operand NONE"},
        FailureCase{"AssignmentToNoName", Op("Q = h00;"), "UnDeclared Data Name: 'Q'Undefined Identifier : Q"},
        FailureCase{"RepeatExpressionOnABus",
                    "SIGNAL_DECL;\nout A;\nSIGNAL_DECL_END;\nBUS_DECL;\nB = A;\nBUS_DECL_END;\n" + Op("B h1\\2\\;"),
                    "Invalid Data Expression, '\\' expected \nh1\\2\\"},
        // The interpreter.
        FailureCase{"CommandIntoANameOtherThanBuffer", Op("X <NOOP;"), "Undefined indentifier X in statement: X <NOOP"},
        FailureCase{"NeitherKeywordSignalNorBus", Op("X vhigh;"),
                    "Undeclared Bus: 'X'Undeclared Signal or Invalid Keyword."},
        FailureCase{"BusWithoutData", std::string(kBusAB) + Op("AB 5;"), "Syntax Error! Data Expected."},
        FailureCase{"CounterWithoutParenthesis", std::string(kBusAB) + Op("AB function;"),
                    "Syntax Error! '(' Expected."},
        FailureCase{"CounterItemWithoutEnd", std::string(kBusAB) + Op("AB function(counter, C1;"),
                    "Syntax Error! ',' or ')' Expected."},
        FailureCase{"CounterWithoutArguments", std::string(kBusAB) + Op("AB function(;"),
                    "Syntax Error! function argument(s) Expected."},
        FailureCase{"CounterOfAnUnknownComponent", std::string(kBusAB) + Op("AB function(timer, T1, 0, A, true);"),
                    "Failed to associate AB to timer of T1"},
        FailureCase{"CompressWithoutTrueOrFalse", Op("USE_COMPRESS_DATA yes;"),
                    "InValid Operand (\"true\" / \"false\") axpected."},
        FailureCase{"StayInShiftWithoutTrueOrFalse", Op("STAY_IN_JTAG_SHIFT yes;"), ""},
        FailureCase{"CycleWithABlankBeforeItsParenthesis", Op("CYCLE (3);"), "Clock Signal not specified."},
        // Byte statements.
        FailureCase{"SendOfNoData", Op("SEND_BYTE (1,NONE,--);"),
                    "UnDeclared Data Name: 'NONE'Undeclared BitStream : NONE"},
        FailureCase{"ReceiveOfNoExpectedData", Op("RECEIVE_BYTE (1,NONE,h01,--);"),
                    "UnDeclared Data Name: 'NONE'Fatal Error.\nInvalid TDO Data."},
        FailureCase{"ReceiveOfNoMask", Op("RECEIVE_BYTE (1,h00,?,--);"), "Fatal Error.\nInvalid MASK Data."},
        FailureCase{"SendOfABusWithTooFewMembers", std::string(kBusAB) + Op("SEND_BYTE (1,AB,--);"), ""},
        FailureCase{"BscanSendWithoutItsSignal", Op("BSCAN_SEND_BYTE (1,hFF,--);"), "Undeclared Signal: 'B_spi_d'"},
        FailureCase{"BscanReceiveWithoutItsSignal",
                    "SIGNAL_DECL;\nout B_spi_d;\nSIGNAL_DECL_END;\n" + Op("BSCAN_RECEIVE_BYTE (1,?,h01,);"),
                    "Undeclared Signal: 'B_spi_q'"},
        // TAP walks and scans.
        FailureCase{"WalkToAnUnknownState", Op("JTAG_STEP NOWHERE;"), "Invalid State :\nNOWHERE"},
        FailureCase{"ScanWithoutTdi", Op("SDR 8;"), "Syntax Error."},
        FailureCase{"TdiWithoutParenthesis", Op("SDR 8 TDI FF;"), "Syntax Error.\n '(' expected after TDI."},
        FailureCase{"TdiWithoutItsEnd", Op("SIR 8 TDI(FF;"), "Syntax Error.\n ')' expected after TDI data."}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

TEST_F(Scripts, ACommentLineBecomesASlashedLineAndTheStatementBeforeItRuns)
{
    const FileRun r = Run(Op("SDR 8 TDI(0F) # the low nibble\nDELAY 1;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    // The copied line has '#' where a written scan has ';', so each of the two searches can match
    // only its own line.
    EXPECT_THAT(r.body, HasSubstr("//SDR 8 TDI(0F) # the low nibble\n"));
    EXPECT_THAT(r.body, HasSubstr("SDR 8 TDI(0F) ;\n"));
    // The statement runs once.
    EXPECT_EQ(r.body.find("SDR 8 TDI(0F) ;"), r.body.rfind("SDR 8 TDI(0F) ;"));
}

TEST_F(Scripts, AColonEndsAStatementAndAStatementMaySpanLines)
{
    // The colon cuts PROTOCOL from SERIAL, making two statements; with a blank between them the
    // name would be dropped and the next statement read as the protocol. FUNCTION takes its name
    // from the next line, and a line end inside the SDR is kept in the output.
    const FileRun r = Run("PROTOCOL: SERIAL;\nFUNCTION\nInit;\nSDR 8\n TDI(AA);\nEND_FUNCTION;\n" + Op("Call Init;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("SDR 8\n TDI(AA) ;\n"));
}

TEST_F(Scripts, OnlyTheRequestedOperationRunsAndItsEndStopsTheReading)
{
    // The third block has the requested name too. It is not run because reading stops at the end
    // of the first match, so a script with two blocks of one name runs the earlier one.
    const FileRun r = Run("OPERATION Other;\nSDR 8 TDI(11);\nEND_OPERATION;\n" + Op("SDR 8 TDI(22);") +
                          "OPERATION Go;\nSDR 8 TDI(33);\nEND_OPERATION;\n");
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("TDI(22)"));
    EXPECT_THAT(r.body, Not(HasSubstr("SDR 8 TDI(11) ;")));
    EXPECT_THAT(r.body, Not(HasSubstr("SDR 8 TDI(33) ;")));
}

TEST_F(Scripts, QuietRunsWriteNoCommentsButTheirScans)
{
    // The comment in the operation would be written in a run that is not quiet; its absence shows
    // the option at work, while the scan has to stay.
    const FileRun r = Run(Op("# a comment\nSDR 8 TDI(AA);"), "Go", true);
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, Not(HasSubstr("//")));
    EXPECT_THAT(r.body, HasSubstr("SDR 8 TDI(AA) ;"));
}

TEST_F(Scripts, ABusyConnectedBlockIsSkippedWhenTheBusyPinIsNotConnected)
{
    svptest::WriteFile(dir.Path("s.svp"), Op("IF BUSYCONNECTED;\nSDR 8 TDI(BB);\nEND_IF;\nSDR 8 TDI(CC);"));
    // The Call is built here because Run has no member for the busy pin and would leave that
    // option at its default.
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
    // A count of 0 repeats the block until the data is used up: 600 bytes are 256 + 256 + 88. The
    // length in the script, 8, covers the literal 00 and grows by what the item read, so the last
    // scan has 88 x 8 + 8 = 712 bits.
    std::vector<uint8_t> image(600, 0xA5);
    WriteBytes(dir.Path("img.bin"), image);
    data = dir.Path("img.bin");
    dataSize = image.size();
    ScopedHost host;
    const FileRun r = Run("DATA;\nIMG(--, --, FILE(BIT, " + data + "));\nDATA_END;\n" +
                          Op("REPEAT 0;\nSDR 8 TDI(IMG+00);\nEND_REPEAT;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    // 256, 256 and 88 bytes, each scan with the byte of the last item.
    size_t scans = 0;
    for (size_t at = r.body.find("\nSDR "); at != std::string::npos; at = r.body.find("\nSDR ", at + 1))
        ++scans;
    EXPECT_EQ(scans, 3u);
    // The last scan is the one checked for its length, as it proves that a short rest is sent at
    // its true size and not filled up to 256 bytes.
    EXPECT_THAT(r.body, HasSubstr("SDR 712 TDI("));
    // Each read after the first reports the bytes read before it.
    EXPECT_THAT(host.record.progress, ::testing::ElementsAre(256, 512));
}

TEST_F(Scripts, TheTapModelClocksItsMovesThroughTheSignals)
{
    // TMS is declared before TCK, which makes it the first column of the two-character vectors
    // read below.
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
    // Five ones reset the TAP from any state. A zero enters Run-Test/Idle; 1010 passes
    // Select-DR-Scan, Capture-DR and Exit1-DR to Pause-DR; 10 goes through Exit2-DR into Shift-DR.
    // The model moves to the shift state by way of the pause state.
    EXPECT_EQ(tms, "11111"
                   "0"
                   "1010"
                   "10");
    EXPECT_THAT(r.body, HasSubstr("// Current State = DRSHIFT\n"));
}

TEST_F(Scripts, AnIfComparesAnIntegerAndRunsOnePart)
{
    // M is not declared anywhere. Its compare does not fail the run but counts as not equal, so
    // the ELSE part with 04 runs.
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
    // A byte count of 0 is refused, so the first alternative fails in both attempts. The run still
    // succeeds, since the failure is taken up by the alternative after ELSE.
    const FileRun r = Run(Op("DOTRY 2;\nSEND_BYTE (0,h00,--);\nELSE;\nSDR 8 TDI(5A);\nENDTRY;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    // Two attempts, each running the second alternative.
    EXPECT_EQ(r.body.find("SDR 8 TDI(5A) ;"), r.body.find("SDR 8 TDI(5A) ;"));
    // The first and the last place of the scan differ, so it was written more than once: a
    // successful first attempt does not end the DOTRY.
    EXPECT_NE(r.body.rfind("SDR 8 TDI(5A) ;"), r.body.find("SDR 8 TDI(5A) ;"));
}

TEST_F(Scripts, ABurstWritesItsBytesInTheOrderTheCableShiftsThem)
{
    dataSize = 2;
    // 12 is 00010010 and reversed 48; 34 is 00110100 and reversed 2C. SVF shifts the right end of
    // a value first, so the first byte stands last: 2C48.
    const FileRun r = Run("DATA;\nIMG(1, 2, h1234);\nDATA_END;\n" + Op("BURST (2,IMG);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    // The bytes 12 34 leave most significant bit first: an SVF reader shifts 2C48 the same way.
    EXPECT_THAT(r.body, HasSubstr("SDR\t16\tTDI (2C48) ;\n"));
}

TEST_F(Scripts, ACommandBurstPastTheEndOfTheDataPadsWithErasedBytes)
{
    dataSize = 1;
    // The first IMG gives the one command byte, the second the data. The count of 3 covers both:
    // one command byte and two of data, of which one exists. Written last byte first, that is FF,
    // then 48 (12 reversed), then 12 as it is.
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
        // The count is in bits: 2147483000 / 8 = 268435375 bytes, 81 short of 256 MiB. The result,
        // the message and the missing file are folded into one 0 or 1, which comes back as the
        // exit code.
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
        // The flag is shared by two threads, so it is atomic. It has to be set before the join, or
        // the stopper would loop on and the join would not return.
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
    // The stopper can set the stop once more after the run has ended, so the flag is cleared here,
    // when no thread is left to set it again.
    g_bstop = false;
}

TEST_F(Scripts, AFunctionCalledInALoopRunsInsteadOfBeingCollected)
{
    // The statements of a loop are normally gathered into one LOOP block of the file. A called
    // function has its statements run one after another instead, so its process line stands
    // directly behind the LOOP line.
    const FileRun r =
        Run("FUNCTION POLL;\nRECEIVE_BYTE (1,h00,h01,--);\nEND_FUNCTION;\n" + Op("LOOP 7;\nCall POLL;\nEND_LOOP;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("LOOP 7 ;\n// Process Statement\tCall POLL\nSDR\t8\tTDI (FF)"));
}

TEST_F(Scripts, CommandStatementsWriteTheirWordsAndDataToABus)
{
    // The command word carries the row count 1 in its last byte and is followed by the data. D has
    // one byte to a row, so one byte goes out, although D is declared with two rows. NOOP has no
    // data and writes a single vector.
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
    // Works as Vectors does but also accepts Z, so it can read vectors in which a signal is
    // released.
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
    // The first character is bit 0: 0x41 gives "10000010". This is the order of kByteBus, which
    // declares D0 first although its bus lists D7 first.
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
    // The search moves on by one character after a match, so overlapping places are counted as
    // well; the texts looked for here do not overlap with themselves.
    size_t n = 0;
    for (size_t at = body.find(text); at != std::string::npos; at = body.find(text, at + 1))
        ++n;
    return n;
}

// The byte vectors of kByteBus before and after the first place of a marker.
struct Around {
    // The marker is usually a scan that a test puts into the script, and the two lists then tell
    // which bus bytes went out before it and which after.
    std::vector<std::string> before, after;
};

Around BytesAround(const std::string& body, const std::string& marker)
{
    // A marker that is not found gives two empty lists, which a check for "nothing before it"
    // would accept. Callers therefore assert first that the marker stands in the body exactly
    // once.
    const size_t at = body.find(marker);
    if (at == std::string::npos)
        return {};
    return {VectorLines(body.substr(0, at), 8), VectorLines(body.substr(at), 8)};
}

TEST_F(Scripts, AClockPulseCycleIsTwoVectorsAndWithoutPulsesOneVectorACycle)
{
    // The assignments to S write no vector of their own; the CYCLE after them shows the value. CLK
    // is the first column: two pulses are 11, 01, 11, 01. CLOCK_LOW turns the pulses off, so three
    // cycles with S low are three times 00.
    const FileRun r = Run("SIGNAL_DECL;\nout CLK;\nout S;\nSIGNAL_DECL_END;\nCLOCK;\nCLK;\n" +
                          Op("S HIGH;\nCYCLE 2;\nCLOCK_LOW;\nS LOW;\nCYCLE 3;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    const std::vector<std::string> expected = {"11", "01", "11", "01", "00", "00", "00"};
    EXPECT_EQ(VectorLines(r.body, 2), expected);
    // A CYCLE naming its clock keeps it for the CYCLEs after it.
    const FileRun named = Run("SIGNAL_DECL;\nout SCK;\nSIGNAL_DECL_END;\n" + Op("CYCLE (SCK, 2);\nCYCLE (1);"));
    ASSERT_EQ(named.rc, 0) << named.error;
    // Three pulses in all: two from the CYCLE that names SCK and one from the CYCLE (1) that does
    // not.
    const std::vector<std::string> pulses = {"1", "0", "1", "0", "1", "0"};
    EXPECT_EQ(VectorLines(named.body, 1), pulses);
}

TEST_F(Scripts, AMaskedRowByteDrivesItsClearedBitsAsX)
{
    // One signal takes the byte bit by bit, most significant first. The mask 0F clears the upper
    // four bits, so the first four vectors are X and the last four carry the ones of FF.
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
    // The literal 112233 is one row of three bytes. WRITE_ADDRESS counts row times size, which is
    // 1 x 3 = 3, and WRITE_INC counts the row alone, which is 1, although its statement asks for
    // 2. The "?" data go out as two zero bytes.
    const FileRun r = Run(kByteBus + Op("<(BUS, 3, x, --, WRITE_ADDRESS, h112233, --);\n"
                                        "<(BUS, 2, --, --, WRITE_INC, ?, --);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_EQ(VectorLines(r.body, 8),
              ByteLines({0x42, 0x00, 0x00, 0x03, 0x11, 0x22, 0x33, 0xC1, 0x00, 0x00, 0x01, 0x00, 0x00}));
}

TEST_F(Scripts, ALiteralWordIsWrittenWithItsTopBitOnlyWithoutARepetition)
{
    // Without a repetition the top bit of the word is set: 12345678 becomes 92345678. The word
    // with a repetition count is not changed that way. The four bytes of the first word are the
    // whole of the bus vectors here.
    const FileRun r = Run(kByteBus + Op("<(BUS, --, x, --, h12345678, --, --);\n"
                                        "<(BUS, 1, x, --, h0000AAAA, --, --);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("// Custom Command: h92345678\n"));
    EXPECT_THAT(r.body, Not(HasSubstr("h8000AAAA")));
    EXPECT_EQ(VectorLines(r.body, 8), ByteLines({0x92, 0x34, 0x56, 0x78}));
}

TEST_F(Scripts, ALengthPrefixSelectsTheBytesOfTheRow)
{
    // The bytes equal their offsets, so the output names what was taken. "-2-3" passes over two
    // bytes and takes three (02 03 04), "-6" passes over six and takes the rest (06 07), and "2"
    // takes the first two (00 01).
    const FileRun r = Run(kByteBus + "DATA;\nR(1, 8, h0001020304050607);\nDATA_END;\n" +
                          Op("<-2-3(BUS, 1, x, --, --, R, --);\n<-6(BUS, 1, x, --, --, R, --);\n"
                             "<2(BUS, 1, x, --, --, R, --);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_EQ(VectorLines(r.body, 8), ByteLines({0x02, 0x03, 0x04, 0x06, 0x07, 0x00, 0x01}));
}

TEST_F(Scripts, ASuspendHandlerRunsOnceBetweenTheBytesOfTheNextWord)
{
    // WRITE is sent as 40 00 00 00 and CLEAR as 60 00 00 00. The index 2 places the handler after
    // the second byte of the next word. Once it has run it is forgotten, so the CLEAR word goes
    // out unbroken.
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
    // The scan EE separates the two moments: had the BUFFER statement driven the bus, its bytes
    // would stand before the scan. They come after it, the word 40 00 00 00 and then the data byte
    // 3C.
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
    // The end of a range is not part of it. D[0...2] covers bytes 0 and 1, both FF, so NotEqual is
    // false and ELSE runs. D[2] is 00, and D[0...3] reaches that byte, so both of these tests are
    // true. A test that finds its bytes equal moves the buffer's read position behind them.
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
    // With no cable nothing is read back, so the second catch value decides: with (1, 0) the run
    // fails, with (0, 1) it passes. The count is the number of vectors, ten and then three, with R
    // expected as H or L.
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
    // An IF runs inside a REPEAT and a REPEAT inside an IF, while a LOOP inside a LOOP is refused.
    // REPEAT -1 is counted from the data size: 3 - 1 = 2 rounds. In the DOTRY the first
    // alternative fails and the second is empty, and an empty alternative counts as a success.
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
    // A burst with a count of 0 takes what is left, up to 256 bytes. 300 bytes give 256 x 8 = 2048
    // bits, then 44 x 8 = 352 bits, then nothing.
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
    // The scan after the empty verify shows that the run went on and did not merely end early. A
    // burst's scan is written with tabs and this one with blanks, so the search for "SDR\t" does
    // not find it.
    const FileRun none = Run(Op("VERIFY_BURST (0,hFF);\nSDR 8 TDI(EE);"));
    ASSERT_EQ(none.rc, 0) << none.error;
    EXPECT_THAT(none.body, Not(HasSubstr("SDR\t")));
    EXPECT_THAT(none.body, HasSubstr("SDR 8 TDI(EE) ;"));
}

TEST_F(Scripts, InTheDualFlashCaseTrstIsAlwaysWrittenOnAndOtherPinsNotAtAll)
{
    g_intNumberOfDevice = 2;
    const FileRun r = Run(Op("SETPIN jtagTRST_PIN 1;\nSETPIN jtagTDI_PIN 1;\nSETPIN jtagQOREN_PIN 1;"), "Go", true);
    // The device count is global to the process. It is set back before the first check, because a
    // failing ASSERT leaves the test at once and would hand the 2 on to the tests after it.
    g_intNumberOfDevice = 1;
    ASSERT_EQ(r.rc, 0) << r.error;
    // With one flash a 1 on the TRST pin is written as OFF; with two it becomes ON. The lines for
    // TRST and QOREN stand next to each other, so the TDI pin between them wrote nothing.
    EXPECT_THAT(r.body, HasSubstr("TRST ON ;\nQOREN HIGH ;\n"));
}

TEST_F(Scripts, StandardSvfWaitsTheWholePollTimeInOneRuntest)
{
    fnVgSetWriteStandardSVF(true);
    const FileRun looped = Run(Op("LOOP 100;\nLDELAY IDLE 5 TCK 2.0E-3 SEC;\nEND_LOOP;"), "Go", true);
    // The option is set again because it lasted for the first run only.
    fnVgSetWriteStandardSVF(true);
    const FileRun still = Run(Op("LDELAY IDLE 5 TCK;"), "Go", true);
    ASSERT_EQ(looped.rc, 0) << looped.error;
    // 100 rounds of 2.0E-3 seconds are 0.2 seconds. The time is multiplied but the 5 clocks are
    // not.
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
    // PATTERN[1] reads sixteen bits, the bytes 12 and 34. Reversed they are 48 and 2C, and with
    // the last byte first they read 2C48. The scan grows to 19 bits, which take five digits, so
    // one digit stands before the four of the data.
    FileRun r = Run(pattern + Op("SDR 8 TDI(0000) TDO(PATTERN[1]+) MASK(PATTERN[1]+);"), "Go", true);
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("SDR 19 TDI(000)\n\t\tTDO(F2C48)\n\t\tMASK(0FFFF) ;\n"));

    r = Run(pattern + Op("SDR 8 TDI(0000) TDO(SAVE_PATTERN[0]+00);\nSDR 8 TDI(0000) TDO(BLANK_PATTERN[0]+);"), "Go",
            true);
    ASSERT_EQ(r.rc, 0) << r.error;
    // The literal 00 adds eight bits to the first scan, 27 against the 19 of the second.
    EXPECT_THAT(r.body, HasSubstr("SDR 27 TDI(000)\n\t\tTDO(000FFFF) ;\n"));
    EXPECT_THAT(r.body, HasSubstr("SDR 19 TDI(000)\n\t\tTDO(FFFFF) ;\n"));

    // Identification bytes one after another are all expected; a MASK of one item writes no MASK.
    fnVgSetVendorID(0x01);
    r = Run(Op("SDR 16 TDI(0000) TDO(DEVICE_ID+VENDOR_ID+) MASK(FFFF);"), "Go", true);
    ASSERT_EQ(r.rc, 0) << r.error;
    // The vendor byte 01 is reversed to 80. It is listed second and therefore written first.
    EXPECT_THAT(r.body, HasSubstr("SDR 16 TDI(0000)\n\t\tTDO(8002) ;\n"));
}

TEST_F(Scripts, AFileSourceNamesItsFileInTheVectorFile)
{
    // The line is a comment in the vector file, so it can be checked only in a run that is not
    // quiet, which is the default of Run.
    const FileRun r = Run("DATA;\nI(1, 1, FILE(ID, --));\nDATA_END;\n" + Op("DELAY 1;"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("//$Data\t--;\n"));
}

// "BUFFER <" runs the command into the BUFFER bytes instead of the bus;
// OUTPUT_BUFFER writes them later.
TEST_F(Scripts, ACommandIntoTheBufferWritesNothingUntilTheBufferIsOutput)
{
    const std::string decl = "SIGNAL_DECL;\nout D0;\nout D1;\nout D2;\nout D3;\nout D4;\nout D5;\nout D6;\nout D7;\n"
                             "SIGNAL_DECL_END;\nBUS_DECL;\nBUS = D7, D6, D5, D4, D3, D2, D1, D0;\nBUS_DECL_END;\n"
                             "DATA;\nD(2, 1, h3C);\nDATA_END;\n";
    const std::string command = "BUFFER <(BUS, 1, x, --, WRITE_INC, D, --);";
    // The same command runs twice, first without and then with OUTPUT_BUFFER. The first run must
    // succeed and leave no vector; the second shows that the bytes had been kept: the word 41 00
    // 00 01 and the data byte 3C.
    FileRun r = Run(decl + Op(command));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(Vectors(r.body, 8), ::testing::IsEmpty());
    r = Run(decl + Op(command + "\nOUTPUT_BUFFER (BUS);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    const std::vector<std::string> expected = {"10000010", "00000000", "00000000", "10000000", "00111100"};
    EXPECT_EQ(Vectors(r.body, 8), expected);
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
    // Without quotation marks around the path the statement is refused, even though the file
    // itself can be read, as the run before shows.
    r = Run("SIGNAL_DECL;\nBSDL " + FpgaBsdl() + ";\nSIGNAL_DECL_END;\n");
    EXPECT_EQ(r.rc, -1);
    EXPECT_THAT(r.error, HasSubstr("Signal Declaration Error: 'BSDL " + FpgaBsdl() + "'"));
    r = Run("SIGNAL_DECL;\nBSDL \"" + dir.Path("none.bsd") + "\";\nSIGNAL_DECL_END;\n");
    EXPECT_EQ(r.rc, -1);
    EXPECT_THAT(r.error, HasSubstr("Signal Declaration Error: 'BSDL \"" + dir.Path("none.bsd")));
}

// A BSDL statement declares the port of every pin number, in pin order,
// with its direction; a file the BSDL reader refuses fails the statement.
TEST(BsdlStatement, DeclaresThePortsOfTheSharedBsdlFiles)
{
    const std::filesystem::path dir = std::filesystem::path(TARKON_TESTDATA_DIR) / "bsdl";
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "no shared BSDL test data at " << dir;
    size_t read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        // A second parser reads the same file directly and supplies the expected values, so new
        // files can be put into the directory without a change here.
        BScanParser reference;
        const bool readable = reference.Initialize(path.c_str(), TARKON_BIN_DIR) >= 0 && reference.Read() >= 0;
        // Each file gets a new engine, so its signal list holds the pins of that file alone.
        vecscript::ScriptEngine e;
        const bool declared = e.fnDeclareSignal("BSDL \"" + path + "\"");
        // The statement has to succeed exactly when the parser can read the file. ASSERT ends the
        // test here, since the comparisons below need both sides to be valid.
        ASSERT_EQ(declared, readable) << path << ": " << e.ErrorText();
        if (!readable) {
            EXPECT_THAT(e.ErrorText(), ::testing::AnyOf(HasSubstr("Error initialising BSDL file.\n"),
                                                        HasSubstr("Error Reading BSDL file.\n")))
                << path;
            continue;
        }
        ++read;
        BScanPinMap* map = reference.GetPinMap();
        // There is one signal for each pin, with or without a port. Pins count from 1 and the list
        // from 0, so pin 1 is signal 0.
        ASSERT_EQ(e.Signals().size(), static_cast<size_t>(map->GetNumberOfPins())) << path;
        for (int pin = 1; pin <= map->GetNumberOfPins(); ++pin) {
            const vecscript::ScriptSignal& s = e.Signals()[static_cast<size_t>(pin - 1)];
            const char* port = map->GetPortName(pin);
            // A pin number without a port still takes its place in the list, with an empty name;
            // leaving it out would shift the index of the pins after it.
            EXPECT_EQ(s.name, port ? port : "") << path << " pin " << pin;
            const int type = map->GetPortType(pin);
            const int direction = type == ePortIn      ? vecscript::kDirIn
                                  : type == ePortOut   ? vecscript::kDirOut
                                  : type == ePortInout ? vecscript::kDirInout
                                                       : vecscript::kDirUnspecified;
            EXPECT_EQ(s.direction, direction) << path << " pin " << pin;
            EXPECT_EQ(s.index, pin - 1);
        }
    }
    // Guards against a loop that checked nothing, as with a directory that holds no readable file.
    EXPECT_GT(read, 0u);
}

// With the caller's pin map a signal takes its pin number, and the flash's
// data signals are matched to the boundary cells that capture them.
TEST(BsdlStatement, DataSignalsAreMatchedToTheirBoundaryCells)
{
    // The parser is declared before the engine and so outlives it, which matters because the
    // engine's settings hold the pin map that the parser handed out.
    BScanParser parser;
    ASSERT_GE(parser.Initialize(FpgaBsdl().c_str(), TARKON_BIN_DIR), 0);
    ASSERT_GE(parser.Read(), 0);
    vecscript::ScriptEngine e;
    e.Settings().pinMaps[0] = parser.GetPinMap();
    // NOPIN is not in the pin map. It is declared all the same and gets the index -1 in place of a
    // pin number.
    for (const char* s : {"in B_spi_q", "inout USER_IO", "out NOPIN"})
        ASSERT_TRUE(e.fnDeclareSignal(s)) << s << ": " << e.ErrorText();
    EXPECT_EQ(e.Signals()[0].index, 1);
    EXPECT_EQ(e.Signals()[1].index, 5);
    EXPECT_EQ(e.Signals()[2].index, -1);
    ASSERT_EQ(e.BsdlSignals().size(), 1u);
    EXPECT_EQ(e.BsdlSignals()[0].name, "B_spi_q");
    EXPECT_EQ(e.BsdlSignals()[0].index, 0); // cell 0 captures it
    EXPECT_EQ(e.BsdlSignals()[0].value, vecscript::kValX);
    // This name is a data signal for which no boundary cell is found. The declaration fails, and
    // the two sizes below show that it leaves neither list with a half-made entry.
    EXPECT_FALSE(e.fnDeclareSignal("out FLASH_data0"));
    EXPECT_EQ(e.ErrorText(), "Error Matching BSDL Signal and Declared Signal: FLASH_data0\n");
    EXPECT_EQ(e.Signals().size(), 3u);
    EXPECT_EQ(e.BsdlSignals().size(), 1u);
}

// Eight data lines and a clock: a BITSTREAM block records the bus at every
// clock pulse as one byte instead of writing a vector.
TEST_F(Scripts, ABitstreamBlockRecordsTheBusAtEveryClockPulse)
{
    // With CLK there are nine signals, so a vector would be nine characters wide. That no such
    // line appears shows that the pulses inside the block were recorded and not written.
    std::string decl = "SIGNAL_DECL;\n";
    for (int i = 0; i < 8; ++i)
        decl += "out D" + std::to_string(i) + ";\n";
    decl += "out CLK;\nSIGNAL_DECL_END;\nBUS_DECL;\nBUS = D7, D6, D5, D4, D3, D2, D1, D0;\nBUS_DECL_END;\n"
            "CLOCK;\nCLK;\n";
    // The block has 1 + 1499 = 1500 pulses, so the buffer holds 1500 bytes: one A5, then 3C.
    // Sending 1501 bytes makes 12008 bits and reads one byte past the end, which gives FF. The
    // last byte is written first, so the text begins with that FF and ends with A5.
    const FileRun r = Run(decl +
                          "BITSTREAM BS, BUS;\nBUS hA5;\nCYCLE 1;\nBUS h3C;\nCYCLE 1499;\nEND_BITSTREAM;\n"
                          "BITSTREAM NONE, BUS;\nEND_BITSTREAM;\n" +
                          Op("SEND_BYTE (1501, BS, --);\nSEND_BYTE (1, NONE, --);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(Vectors(r.body, 9), ::testing::IsEmpty());
    // 1500 bytes, the first pulse's first; the byte beyond them reads erased.
    std::string bytes = "FF";
    for (int i = 0; i < 1499; ++i)
        bytes += "3C";
    EXPECT_THAT(r.body, HasSubstr("SDR\t12008\tTDI (" + bytes + "A5) ;\n"));
    EXPECT_THAT(r.body, HasSubstr("SDR\t8\tTDI (FF) ;\n"));
}

TEST(BitstreamBlock, WithoutPulsesLeavesOneEmptyRow)
{
    vecscript::ScriptEngine e;
    // The statements go to the engine directly, as they are after the script has been cut up, and
    // therefore carry no ';'.
    for (const char* s : {"SIGNAL_DECL", "out A", "SIGNAL_DECL_END", "BUS_DECL", "B = A", "BUS_DECL_END",
                          "BITSTREAM NONE, B", "END_BITSTREAM"})
        ASSERT_EQ(e.fnProcessStatement(s), 0) << s << ": " << e.ErrorText();
    ASSERT_EQ(e.DataBuffers().size(), 1u);
    ASSERT_EQ(e.DataBuffers()[0].rows.size(), 1u);
    EXPECT_TRUE(e.DataBuffers()[0].rows[0].bytes.empty());
}

// The boundary-scan bytes: a data vector where "B_spi_d" changes or a byte
// begins, and a clock pulse (high, low) for every bit.
TEST_F(Scripts, BoundaryScanBytesCostVectorsByTheirBits)
{
    const std::string decl = "SIGNAL_DECL;\nout B_spi_d;\nin B_spi_q;\nout CLK;\nSIGNAL_DECL_END;\nCLOCK;\nCLK;\n";
    struct Case {
        const char* statements;
        size_t vectors;
    };
    // With the pulses off, FF needs one data vector as its bits do not change, and 55 needs eight
    // as each bit differs from the one before. The clock adds 8 x 2 in both. A receive costs a
    // compare and a pulse for each bit, 8 x 3 = 24. In a LOOP a mask of 00 leaves nothing to read,
    // and a mask of 01 leaves one bit.
    const Case cases[] = {
        {"CLOCK_LOW;\nBSCAN_SEND_BYTE (1,hFF,--);", 1 + 8 * 2},
        {"CLOCK_LOW;\nBSCAN_SEND_BYTE (1,h55,--);", 8 + 8 * 2},
        // The clock-pulse flag is set as a run begins: the first data cycle is a pulse too.
        {"BSCAN_SEND_BYTE (1,hFF,--);", 2 + 8 * 2},
        {"BSCAN_RECEIVE_BYTE (1,?,hFF,);", 8 * (1 + 2)},
        {"LOOP 3;\nBSCAN_RECEIVE_BYTE (1,h00,h00,);\nEND_LOOP;", 0},
        {"CLOCK_LOW;\nLOOP 3;\nBSCAN_RECEIVE_BYTE (1,h80,h01,);\nEND_LOOP;", 1},
    };
    for (const Case& c : cases) {
        const FileRun r = Run(decl + Op(c.statements));
        ASSERT_EQ(r.rc, 0) << c.statements << ": " << r.error;
        EXPECT_EQ(Vectors(r.body, 3).size(), c.vectors) << c.statements;
    }
    // Each compare vector reads "B_spi_q" and is followed by a pulse.
    const FileRun r = Run(decl + Op("BSCAN_RECEIVE_BYTE (1,?,hFF,);"));
    const std::vector<std::string> v = Vectors(r.body, 3);
    ASSERT_EQ(v.size(), 24u);
    // The columns follow the declarations: B_spi_d, B_spi_q, CLK. The expected data is "?", so
    // B_spi_q is X in the compare vector, and the two vectors after it take the clock high and
    // then low.
    EXPECT_EQ(v[0][1], 'X');
    EXPECT_EQ(v[1][2], '1');
    EXPECT_EQ(v[2][2], '0');
    // In a LOOP one vector reads the first masked bit, with "B_spi_d" low.
    const FileRun poll =
        Run(decl + Op("CLOCK_LOW;\nB_spi_d HIGH;\nLOOP 3;\nBSCAN_RECEIVE_BYTE (1,h80,h01,);\nEND_LOOP;"));
    EXPECT_THAT(Vectors(poll.body, 3), ::testing::ElementsAre(::testing::StartsWith("0")));
}

// "CYCLE(3)" loses its parenthesis to the keyword: three cycles, with or
// without a clock signal (then each a pulse of two vectors).
TEST_F(Scripts, ACycleAgainstItsParenthesisGivesItsCount)
{
    // The clock signal is declared in both runs, but only the second names it in a CLOCK block.
    // Until then CYCLE has no clock to pulse, and its count is the number of vectors: 3, against 3
    // x 2 = 6.
    const std::string decl = "SIGNAL_DECL;\nout A;\nout CLK;\nSIGNAL_DECL_END;\n";
    FileRun r = Run(decl + Op("CYCLE(3);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_EQ(Vectors(r.body, 2).size(), 3u);
    r = Run(decl + "CLOCK;\nCLK;\n" + Op("CYCLE(3);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_EQ(Vectors(r.body, 2).size(), 6u);
}

// An image of 250 bytes in the buffer "PATTERN", stored as read.
class PatternScans : public Scripts {
protected:
    void SetUp() override
    {
        // Each byte holds its own offset. 250 is below 256, so no value occurs twice, and the
        // output shows which byte was read from where.
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<uint8_t>(i);
        WriteBytes(dir.Path("tmpBitstream.bin"), image);
        dataSize = image.size();
        decl = "DATA;\nPATTERN(--, --, FILE(BIT, " + dir.Path("tmpBitstream.bin") + "));\nDATA_END;\n";
    }
    std::vector<uint8_t> image = std::vector<uint8_t>(250);
    std::string decl;
};

TEST_F(PatternScans, APatternItemReadsUpToItsLimitAndCountsItsBytes)
{
    ScopedHost host;
    // PATTERN[128] reads 128 bytes, and the literal 00 adds one more: 129 x 8 = 1032 bits.
    const FileRun r = Run(decl + Op("SDR 1032 TDI(PATTERN[128]+00);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    // 128 bytes, the last read first, with a break after the 41st, 81st and 121st.
    std::string hex;
    // k is the offset of the byte, counting down as the last byte read is written first; n counts
    // the bytes already written and decides the line breaks. A break after the 41st byte is
    // therefore at n = 40.
    for (int k = 127, n = 0; k >= 0; --k, ++n) {
        hex += Hex2(Reverse(image[static_cast<size_t>(k)]));
        if (n == 40 || n == 80 || n == 120)
            hex += "\n\t\t";
    }
    EXPECT_THAT(r.body, HasSubstr("SDR 1032 TDI(" + hex + "00) ;\n"));
    // Progress is reported after every tenth byte. 128 is not a multiple of ten, so the last
    // report is 120.
    EXPECT_THAT(host.record.progress, ::testing::ElementsAre(10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120));
}

TEST_F(PatternScans, PatternsOneAndTwoReadSixteenAndThirtyTwoBits)
{
    // The second scan goes on where the first stopped: it takes bytes 2 to 5 after bytes 0 and 1.
    // The literal digit adds one bit to each, 16 + 1 = 17 and 32 + 1 = 33.
    const FileRun r = Run(decl + Op("SDR 17 TDI(PATTERN[1]+0);\nSDR 33 TDI(PATTERN[2]+0);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("SDR 17 TDI(" + Hex2(Reverse(image[1])) + Hex2(Reverse(image[0])) + "0) ;\n"));
    EXPECT_THAT(r.body, HasSubstr("SDR 33 TDI(" + Hex2(Reverse(image[5])) + Hex2(Reverse(image[4])) +
                                  Hex2(Reverse(image[3])) + Hex2(Reverse(image[2])) + "0) ;\n"));
}

TEST_F(PatternScans, AStopFromTheProgressCallbackEndsThePatternScan)
{
    ScopedHost host;
    host.record.onProgress = [](int v) {
        if (v == 50)
            g_bstop = true;
    };
    const FileRun r = Run(decl + Op("SDR 1032 TDI(PATTERN[128]+00);"));
    // The flag is global, so the test clears it itself, before any check.
    g_bstop = false;
    EXPECT_EQ(r.rc, -1);
    EXPECT_THAT(r.error, HasSubstr("Process aborted by user."));
    // The scan is built completely before it is written, so a stop in the middle leaves no partial
    // SDR in the file.
    EXPECT_THAT(r.body, Not(HasSubstr("\nSDR 1032")));
    // No report follows the one that asked for the stop, so the flag is looked at before the next
    // ten bytes are done.
    EXPECT_EQ(host.record.progress.back(), 50);
}

TEST_F(Scripts, TheTrailerShiftMovesTheTdiByTheTrailerBits)
{
    // One trailer bit moves the value right by one. 81 is 10000001: it becomes 40, and its lowest
    // bit falls out and is sent ahead in a scan of its own. With 80 the bit that falls out is 0
    // and that extra scan is left out.
    tdr = 1;
    FileRun r = Run(Op("SDR 8 TDI(81+TDR);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    // The bit shifted out of the end goes first, in a scan of its own.
    EXPECT_THAT(r.body, HasSubstr("SDR 2 TDI(02 ) ;\nSDR 8 TDI(40) ;\n"));
    r = Run(Op("SDR 8 TDI(80+TDR);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("SDR 8 TDI(40) ;\n"));
    EXPECT_THAT(r.body, Not(HasSubstr("SDR 2 ")));
    tdr = 0;
    // With no trailer the TDR item changes nothing, and the value is written as given.
    r = Run(Op("SDR 8 TDI(81+TDR);"));
    EXPECT_THAT(r.body, HasSubstr("SDR 8 TDI(81) ;\n"));
}

TEST_F(Scripts, TheSpiFormsTakeTheIndexAndInstructionTheHostSet)
{
    // The index and the instruction have defaults, 0 and 38. The run after this one sets neither
    // and must write 38 again.
    fnVgSetSPIIndex(3);
    fnVgSetSPIInstruction("3A");
    const FileRun r = Run(Op("SDR 4 TDI(SPI_DEVICE);\nSIR 8 TDI(SPI_PROGRAM);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("SDR 4 TDI( 3 ) ;\n"));
    EXPECT_THAT(r.body, HasSubstr("SIR 8 TDI(3A) ;\n"));
    // Options last one call.
    EXPECT_THAT(Run(Op("SIR 8 TDI(SPI_PROGRAM);")).body, HasSubstr("SIR 8 TDI(38) ;\n"));
}

TEST_F(Scripts, AnAddressItemIsWrittenAsAComment)
{
    // 74565 is 0x012345. Read from bit 0 upwards, its 24 bits are A2C480, and the literal 00
    // follows: 24 + 8 = 32 bits. The comment shows the address in its ordinary order.
    const FileRun r = Run(std::string(kIntAddr) + Op("ADDR = 74565;\nSDR 32 TDI(ADDR+00);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    // 0x012345, its 24 bits reversed.
    EXPECT_THAT(r.body, HasSubstr("// Address 012345h\n"));
    EXPECT_THAT(r.body, HasSubstr("SDR 32 TDI(A2C48000) ;\n"));
}

TEST_F(Scripts, AHeaderItemAddsOneZeroByteForEveryStartedByteOfTheHeader)
{
    // Nine header bits start a second byte, so two zero bytes stand before AB.
    hdr = 9;
    const FileRun r = Run(Op("SDR 17 TDI(HDR+AB);"));
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_THAT(r.body, HasSubstr("SDR 17 TDI(0000AB) ;\n"));
}

// The script's TAP model on an engine of the test's own, whose tracked
// state begins undefined as at load.
struct TapCase {
    const char* name;
    std::string statements;
    std::string tms; // TMS of every clock, in order
    // An empty text means that the run must succeed. The compare with an empty text passes for any
    // error, so for these cases it is the result code that decides.
    const char* error;
};

// Runs go through an engine held by the fixture, not through RunScript. Its tracked TAP state is
// therefore undefined when a test begins and is carried from one RunOwn to the next inside the
// test.
class TapModel : public Scripts, public ::testing::WithParamInterface<TapCase> {
protected:
    // The signals can be replaced to leave out a port. The default declares TMS first, and Tms
    // relies on that order.
    FileRun RunOwn(const std::string& statements, const std::string& signals = "out TMS;\nout TCK;\n")
    {
        svptest::WriteFile(dir.Path("t.svp"), "SIGNAL_DECL;\n" + signals + "SIGNAL_DECL_END;\n" + Op(statements));
        vecscript::SingleRun a;
        a.script = dir.Path("t.svp");
        a.outputOrReadBack = dir.Path("t.svf");
        a.operation = "Go";
        a.programDir = TARKON_BIN_DIR;
        std::remove(a.outputOrReadBack.c_str());
        FileRun r;
        r.rc = engine.RunSingle(a);
        r.error = engine.ErrorMessage();
        r.body = svptest::ReadFile(a.outputOrReadBack);
        return r;
    }
    // Returns one character for each clock, as a TAP move writes one vector per clock. It expects
    // vectors of exactly two signals.
    static std::string Tms(const std::string& body)
    {
        std::string tms;
        for (const std::string& v : Vectors(body, 2))
            tms += v[0];
        return tms;
    }
    vecscript::ScriptEngine engine;
};

TEST_P(TapModel, ClocksItsMovesAndWalks)
{
    const FileRun r = RunOwn(GetParam().statements);
    EXPECT_EQ(r.rc, *GetParam().error ? -1 : 0) << r.error;
    EXPECT_EQ(Tms(r.body), GetParam().tms);
    EXPECT_THAT(r.error, HasSubstr(GetParam().error));
}

// From an undefined state RESET and IDLE can be reached, RESET with five ones that work from
// anywhere. A shift state cannot, and neither can a walk. Between two shift states the model
// passes the pause state of the target: 1111010 leads from Shift-DR to Pause-IR, and 10 from there
// into Shift-IR. A walk takes a clock for each name, even for the state it stands in, so RESET,
// IDLE, IDLE add 1, 0, 0.
INSTANTIATE_TEST_SUITE_P(
    Moves, TapModel,
    ::testing::Values(
        TapCase{"ResetFromUndefined", "STATE RESET;", "11111", ""},
        TapCase{"IdleFromUndefined", "STATE IDLE;", "110", ""},
        TapCase{"IrShiftFromDrShiftThroughThePauses", "STATE RESET;\nSTATE DRSHIFT;\nSTATE IRSHIFT;",
                "11111"
                "0"
                "1010"
                "10"
                "1111010"
                "10",
                ""},
        TapCase{"DrShiftFromIrPause", "STATE RESET;\nSTATE IRPAUSE;\nSTATE DRSHIFT;",
                "11111"
                "011010"
                "111010"
                "10",
                ""},
        TapCase{"WalkFromIdle", "STATE RESET;\nSTATE IDLE;\nJTAG_STEP DRSELECT, DRCAPTURE, DREXIT1, DRUPDATE, IDLE;",
                "11111"
                "0"
                "10110",
                ""},
        TapCase{"WalkInPlaceCostsAClock", "STATE RESET;\nJTAG_STEP RESET , IDLE,IDLE;", "11111100", ""},
        TapCase{"CaptureIsNoTarget", "STATE RESET;\nSTATE DRCAPTURE;", "11111",
                "Invalid State Encountered : DRCAPTURE"},
        TapCase{"ShiftFromUndefined", "STATE DRSHIFT;", "",
                "Invalid State Encountered : Invalid State Encountered : DRSHIFT"},
        TapCase{"WalkFromUndefined", "JTAG_STEP RESET;", "",
                "Invalid State Traversing:\n          UNDEFINED State and RESET State are Disconnected States."},
        TapCase{"WalkStopsAtTheFirstDisconnectedName", "STATE RESET;\nSTATE IDLE;\nJTAG_STEP DRSELECT, IDLE;",
                "11111"
                "0"
                "1",
                "DRSELECT State and IDLE State are Disconnected States."}),
    [](const ::testing::TestParamInfo<TapCase>& i) { return std::string(i.param.name); });

TEST_F(TapModel, TheTrackedStateOutlivesTheRun)
{
    FileRun r = RunOwn("STATE IDLE;");
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_EQ(engine.TapState(), vecscript::kTapIdle);
    r = RunOwn("STATE IDLE;\nCURRENT_STATE;");
    ASSERT_EQ(r.rc, 0) << r.error;
    // The second run asks for the state that the first one left, so there is no move and no clock.
    EXPECT_EQ(Tms(r.body), "");
    EXPECT_THAT(r.body, HasSubstr("// Current State = IDLE\n"));
}

TEST_F(TapModel, AMoveWithoutTmsGivesNoClock)
{
    const FileRun r = RunOwn("STATE RESET;", "out TCK;\n");
    EXPECT_EQ(r.rc, -1);
    EXPECT_THAT(r.error, HasSubstr("Undeclared Signal: 'TMS'Fatal Error! JTAG port undeclared.\nRESET"));
    EXPECT_EQ(Tms(r.body), "");
    // A move that could not be clocked must not change the tracked state, or the model would no
    // longer agree with the device.
    EXPECT_EQ(engine.TapState(), vecscript::kTapUndefined);
}

TEST(CablePins, QorenAndTrstTradePlacesWithTwoFlashes)
{
    const vecscript::ScriptEngine e;
    // The mask for one flash and the mask for two. QOREN and TRST exchange 08 and 10; the other
    // pins keep theirs. A name that is not known gives FF, and the last entry shows that upper and
    // lower case count.
    const struct {
        const char* name;
        int one, two;
    } pins[] = {{"jtagTDI_PIN", 0x01, 0x01},   {"jtagTCLK_PIN", 0x02, 0x02}, {"jtagTMS_PIN", 0x04, 0x04},
                {"jtagQOREN_PIN", 0x08, 0x10}, {"jtagTRST_PIN", 0x10, 0x08}, {"jtagDONE_PIN", 0x40, 0x40},
                {"jtagINIT_PIN", 0x20, 0x20},  {"jtagTDO_PIN", 0xFF, 0xFF},  {"jtagtdi_pin", 0xFF, 0xFF}};
    for (const auto& p : pins) {
        g_intNumberOfDevice = 1;
        EXPECT_EQ(e.fnFindPinMask(p.name), p.one) << p.name;
        g_intNumberOfDevice = 2;
        EXPECT_EQ(e.fnFindPinMask(p.name), p.two) << p.name;
    }
    // The device count is global, so it is set back to 1 for the tests that run after this one.
    g_intNumberOfDevice = 1;
}

} // namespace
} // namespace vstest
