// Runs of small programs on the recording backend: flow, declarations,
// scans, padding, waits and the exit codes.

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "staplrunner/StaplRun.h"
#include "staplrunner/tests/TestProgram.h"

namespace {

struct Outcome {
    int code = -100;
    int exitCode = -100;
    int errorLine = -1;
    std::string messages;
    std::string trace;
    std::vector<std::string> ops;
    std::string tms;
    bool compareFailed = false;
};

Outcome RunProgram(const std::string& text, stapl::RunRequest request = {}, stapl::RecordingBackend* backend = nullptr)
{
    Outcome o;
    stapl::StaplProgram program;
    const int load = program.Load(text);
    if (load != 0) {
        o.code = load;
        return o;
    }
    stapl::RecordingBackend own;
    stapl::RecordingBackend& tap = backend ? *backend : own;
    stapl::RecordingOutput out;
    stapl::StaplRun run(program, tap, out);
    if (request.action.empty())
        request.action = "A";
    request.statementBudget = 100000;
    o.code = run.Init(request);
    if (o.code == 0)
        o.code = run.Go();
    o.exitCode = run.ExitCode();
    o.errorLine = run.ErrorLine();
    o.messages = out.messages;
    o.trace = out.trace;
    o.ops = tap.lines;
    o.tms = tap.tms;
    o.compareFailed = run.CompareFailed();
    return o;
}

struct FlowCase {
    const char* name;
    const char* declarations;
    const char* body;
    int code;
    const char* messages; // "" when not checked
};

const FlowCase flowCases[] = {
    {"ForRunsInclusive", "INTEGER I;\n", "FOR I = 0 TO 3;\nPRINT I;\nNEXT I;\n", 0, "0\r\n1\r\n2\r\n3\r\n"},
    {"ForStepsDown", "INTEGER I;\n", "FOR I = 3 TO 0 STEP -1;\nPRINT I;\nNEXT I;\n", 0, "3\r\n2\r\n1\r\n0\r\n"},
    {"ForStepZero", "INTEGER I;\n", "FOR I = 0 TO 3 STEP 0;\nNEXT I;\n", 3, ""},
    {"NextOfAnotherLoop", "INTEGER I;\nINTEGER J;\n", "FOR I = 0 TO 1;\nNEXT J;\n", 14, ""},
    {"NextWithoutFor", "INTEGER I;\n", "NEXT I;\n", 14, ""},
    {"NestedIfRunsInner", "", "IF 1 THEN IF 1 THEN PRINT \"in\";\n", 0, "in\r\n"},
    {"FalseIfSkips", "", "IF 0 THEN PRINT \"no\";\nPRINT \"yes\";\n", 0, "yes\r\n"},
    {"IfNeedsBoolean", "", "IF 2 THEN PRINT \"x\";\n", 12, ""},
    {"PrintItems", "", "PRINT \"A\", 3, CHR$(66);\n", 0, "A3B\r\n"},
    {"PrintKeepsBlanks", "", "PRINT \"a  b\";\n", 0, "a  b\r\n"},
    {"PopIntoBooleanOfFive", "BOOLEAN B;\n", "PUSH 5;\nPOP B;\n", 12, ""},
    {"PopIntoBooleanOfOne", "BOOLEAN B;\n", "PUSH 1;\nPOP B;\nPRINT B;\n", 0, "1\r\n"},
    {"PopWithoutPush", "INTEGER I;\n", "POP I;\n", 15, ""},
    {"AssignToConstantArray", "BOOLEAN C[4] = #1010;\n", "C[0] = 1;\n", 13, ""},
    {"IntegerArrayWithDataIsWritable", "INTEGER N[2] = 1, 2;\n", "N[1] = 7;\nPRINT N[0] + N[1];\n", 0, "9\r\n"},
    {"IntegerDataFirstValueHighest", "INTEGER N[3] = 1, 2, 3;\n", "PRINT N[0], N[2];\n", 0, "31\r\n"},
    {"IntegerDataOfAnotherCount", "INTEGER N[3] = 1, 2;\n", "", 11, ""},
    // Plain numbers read as in an expression: kept to 32 bits, leading zeros
    // dropped; other items are expressions, and a digit run joined to a name
    // is a name (here undefined).
    {"IntegerDataNumbersAndExpressions", "INTEGER N[4] = 4294967297, 007, 2 + 3, 2147483648;\n",
     "PRINT N[3], \" \", N[2], \" \", N[1], \" \", N[0];\n", 0, "1 7 5 -2147483648\r\n"},
    {"IntegerDataDigitsJoinedToAName", "INTEGER N[2] = 1, 2X;\n", "", 5, ""},
    // Negated numbers as the expression gives them (its lowest value cannot
    // be negated), blanks and line ends between the items, and a list that
    // does not fill the array.
    {"IntegerDataNegatedNumbers", "INTEGER N[4] =\n-1,\t- 7 ,\n 0,-2147483647;\n",
     "PRINT N[3], \" \", N[2], \" \", N[1], \" \", N[0];\n", 0, "-1 -7 0 -2147483647\r\n"},
    {"IntegerDataNegatedLowest", "INTEGER N[2] = 1, -2147483648;\n", "PRINT N[0], \" \", -2147483648;\n", 0,
     "-2147483648 -2147483648\r\n"},
    {"IntegerDataShortOfTheCount", "INTEGER N[3] = 1, 2;\n", "", 11, ""},
    {"SliceAssignCopiesShorterLength", "BOOLEAN V[8];\n", "V[7..0] = #1111;\nPRINT INT(V[7..0]);\n", 0,
     "15\r\n"},
    {"KeywordPrefixIsAName", "INTEGER WAIT_TIME;\n", "WAIT_TIME = 5;\nPRINT WAIT_TIME;\n", 0, "5\r\n"},
    {"UndeclaredAssignment", "", "WAITING = 1;\n", 3, ""},
    {"RedeclaredElsewhere", "INTEGER I;\n", "INTEGER I;\n", 6, ""},
    {"DeclarationInLoopKeepsArray", "INTEGER I;\n",
     "FOR I = 0 TO 2;\nBOOLEAN V[4];\nV[I] = 1;\nNEXT I;\nPRINT INT(V[3..0]);\n", 0, "7\r\n"},
    {"HexDataFromLastDigit", "BOOLEAN V[6] = $2F;\n", "PRINT INT(V[5..0]);\n", 0, "47\r\n"},
    {"HexDataWithBlanks", "BOOLEAN V[16] = $12 34;\n", "PRINT INT(V[15..0]);\n", 0, "4660\r\n"},
    {"BinaryDataFromLastDigit", "BOOLEAN V[8] = #10000000;\n", "PRINT V[7], V[0];\n", 0, "10\r\n"},
    // Only the prefixed forms are STAPL's.
    {"BooleanCommaList", "BOOLEAN V[2] = 1, 0;\n", "", 3, ""},
    {"BooleanBinKeyword", "BOOLEAN V[2] = BIN 10;\n", "", 3, ""},
    // The data fill the array exactly: no digit dropped, none made up.
    {"BinaryDataShortOfTheCount", "BOOLEAN V[8] = #101;\n", "", 3, ""},
    {"BinaryDataBeyondTheCount", "BOOLEAN V[4] = #10101;\n", "", 3, ""},
    {"HexDataShortOfTheCount", "BOOLEAN V[8] = $F;\n", "", 3, ""},
    {"HexDataBeyondTheCount", "BOOLEAN V[8] = $1FF;\n", "", 3, ""},
    {"DataBehindAThenOfAnotherCount", "", "IF 1 THEN BOOLEAN V[8] = #101;\n", 3, ""},
    {"DataBehindAThen", "", "IF 1 THEN BOOLEAN V[8] = #10000001;\nPRINT INT(V[7..0]);\n", 0, "129\r\n"},
    // Met again, an integer array keeps what was written to it since.
    {"IntegerDataDeclaredAgain", "INTEGER I;\n",
     "FOR I = 0 TO 1;\nINTEGER N[2] = 1, 2;\nN[0] = N[0] + 10;\nNEXT I;\nPRINT N[0];\n", 0, "22\r\n"},
    // A Boolean array with data is a constant: met again in a procedure it
    // is defined twice.
    {"BooleanDataDeclaredAgain", "INTEGER I;\n", "FOR I = 0 TO 1;\nBOOLEAN V[4] = #1010;\nNEXT I;\n", 6, ""},
    {"ExitOutOfRange", "", "EXIT 70000;\n", 7, ""},
    {"ExitCodeUnmapped", "", "EXIT 10;\n", 0, ""},
    {"CrcInsideProcedure", "", "CRC 1234;\n", 19, ""},
    {"ExportPrintsSigned", "", "EXPORT \"K\", -1;\n", 0, "Export: key = \"K\", value = -1\n"},
    {"GotoForward", "", "GOTO L;\nPRINT \"skipped\";\nL: PRINT \"here\";\n", 0, "here\r\n"},
    {"GotoUnknownLabel", "", "GOTO NOWHERE;\n", 5, ""},
    {"ReturnInStapl", "", "RETURN;\n", 3, ""},
    {"VmapOfStarredNames", "", "VMAP \"**TCK**\", \"tdi\";\n", 0, ""},
    {"VmapNamingASignalTwice", "", "VMAP \"tck\", \"TCK\";\n", 18, ""},
    // Each spelling of a line is a row of its own; stars belong to the name.
    {"VmapStarredAndPlainSpellings", "", "VMAP \"**TCK**\", \"tck\";\n", 0, ""},
    {"VmapStarsOnlyAsWritten", "", "VMAP \"*TCK\";\n", 18, ""},
    {"VmapUnknownSignal", "", "VMAP \"TCK\", \"CLK\";\n", 18, ""},
    // The passive serial lines are names a VMAP knows, but no cable line
    // stands behind them: their vector is refused, never taken as done.
    {"VmapPassiveSerialLines", "", "VMAP \"nconfig\", \"CONF_DONE\", \"NSTATUS\", \"DCLK\", \"DATA\";\n", 0, ""},
    {"VectorOverTheJtagLines", "BOOLEAN D[2] = #11;\n", "VMAP \"TCK\", \"TMS\";\nVECTOR D[1..0], D[1..0];\n", 0, ""},
    {"VectorOverAPassiveSerialLine", "BOOLEAN D[2] = #11;\n", "VMAP \"TCK\", \"NCONFIG\";\nVECTOR D[1..0], D[1..0];\n", 10,
     ""},
    // With no signal mapped a vector does nothing and its compare passes;
    // mapped lines cannot be read back.
    {"VectorWithoutVmap", "BOOLEAN D[2] = #11;\n", "VECTOR D[1..0], D[1..0];\n", 0, ""},
    {"VectorCompareWithoutVmap", "BOOLEAN D[2] = #11;\nBOOLEAN R = 0;\n",
     "VECTOR D[1..0], D[1..0], COMPARE D[1..0], D[1..0], R;\nPRINT R;\n", 0, "1\r\n"},
    {"VectorCaptureOfMappedLines", "BOOLEAN D[2] = #11;\nBOOLEAN C[2];\n",
     "VMAP \"TCK\", \"TMS\";\nVECTOR D[1..0], D[1..0], CAPTURE C[1..0];\n", 10, ""},
    {"VectorCaptureIntoALiteral", "BOOLEAN D[2] = #11;\n", "VECTOR D[1..0], D[1..0], CAPTURE #11;\n", 3, ""},
    {"VectorCompareIntoAnInteger", "BOOLEAN D[2] = #11;\nINTEGER R;\n",
     "VECTOR D[1..0], D[1..0], COMPARE D[1..0], D[1..0], R;\n", 12, ""},
    {"VectorOfAnotherForm", "BOOLEAN D[2] = #11;\n", "VECTOR D[1..0], D[1..0], VERIFY D[1..0];\n", 3, ""},
    // Names of up to 32 characters.
    {"NameOf32Characters", "INTEGER NAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA = 5;\n", "PRINT NAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA;\n", 0, "5\r\n"},
    {"NameOf33Characters", "INTEGER NAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA;\n", "", 17, ""},
    {"ArrayNameOf40Characters", "BOOLEAN NBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB[8];\n", "", 17, ""},
    // Hexadecimal scan data may hold blanks, binary may not; an array
    // operand is a range, not one element.
    {"BinaryScanDataWithABlank", "", "DRSCAN 4, #10 11;\n", 3, ""},
    {"BinaryScanData", "", "DRSCAN 4, #1011;\n", 0, ""},
    {"HexScanDataWithABlank", "", "DRSCAN 8, $A 5;\n", 0, ""},
    {"ScanOfOneIndexedElement", "BOOLEAN B8[8];\n", "DRSCAN 1, B8[5];\n", 3, ""},
    {"ScanOfAOneElementRange", "BOOLEAN B8[8];\n", "DRSCAN 1, B8[5..5];\n", 0, ""},
    // 16 records: the action's call and 15 more.
    {"StackOfSixteenRecords", "INTEGER I;\n", "PUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPOP I;\nPOP I;\nPOP I;\nPOP I;\nPOP I;\nPOP I;\nPOP I;\nPOP I;\nPOP I;\nPOP I;\nPOP I;\nPOP I;\nPOP I;\nPOP I;\nPOP I;\n", 0, ""},
    {"StackOfSeventeenRecords", "", "PUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\nPUSH 1;\n", 1, ""},
};

class Flow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(Flow, RunsAsTheLanguageSays)
{
    const FlowCase& c = GetParam();
    const Outcome o = RunProgram(stapltest::OneProcedure(c.body, c.declarations));
    EXPECT_EQ(o.code, c.code) << stapl::ErrorText(o.code);
    if (*c.messages) {
        EXPECT_EQ(o.messages, c.messages);
    }
}

INSTANTIATE_TEST_SUITE_P(Statements, Flow, ::testing::ValuesIn(flowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Print, ALineHoldsAtMost64000Characters)
{
    const std::string part(32000, 'x');
    const Outcome full = RunProgram(stapltest::OneProcedure("PRINT \"" + part + "\", \"" + part + "\";\n"));
    EXPECT_EQ(full.code, 0);
    EXPECT_EQ(full.messages, part + part + "\r\n");
    const Outcome over = RunProgram(stapltest::OneProcedure("PRINT \"" + part + "\", \"" + part + "\", CHR$(65);\n"));
    EXPECT_EQ(over.code, 3);
    EXPECT_EQ(over.messages, "");
}

TEST(Calls, ProcedureCallsAndDataBlocks)
{
    const std::string text = "ACTION A = P;\n"
                             "DATA D;\nINTEGER X = 40;\nENDDATA;\n"
                             "PROCEDURE Q USES D;\nX = X + 1;\nENDPROC;\n"
                             "PROCEDURE P USES Q, D;\nCALL Q;\nCALL Q;\nPRINT X;\nENDPROC;\n";
    const Outcome o = RunProgram(text);
    EXPECT_EQ(o.code, 0) << stapl::ErrorText(o.code);
    // The data block runs once, although both procedures use it.
    EXPECT_EQ(o.messages, "42\r\n");
}

// A procedure or data block name is held to the same 32 characters.
TEST(Calls, BlockNamesOfMoreThan32CharactersAreIllegal)
{
    EXPECT_EQ(RunProgram("ACTION A = NAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA;\nPROCEDURE NAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA;\nENDPROC;\n").code, 0);
    EXPECT_EQ(RunProgram("ACTION A = NAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA;\nPROCEDURE NAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA;\nENDPROC;\n").code, stapl::kIllegalName);
    EXPECT_EQ(RunProgram("ACTION A = P;\nDATA NAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA;\nENDDATA;\nPROCEDURE P;\nENDPROC;\n").code,
              stapl::kIllegalName);
}

// Nested loops and calls share the 16 records.
TEST(Calls, NestedLoopsFillTheStack)
{
    std::string declarations, loops, nexts;
    for (int k = 0; k < 15; ++k) {
        const std::string v = "I" + std::to_string(k);
        declarations += "INTEGER " + v + ";\n";
        loops += "FOR " + v + " = 1 TO 1;\n";
        nexts = "NEXT " + v + ";\n" + nexts;
    }
    EXPECT_EQ(RunProgram(stapltest::OneProcedure(loops + nexts, declarations)).code, 0);
    EXPECT_EQ(RunProgram(stapltest::OneProcedure(loops + "PUSH 1;\n" + nexts, declarations)).code,
              stapl::kOutOfMemory);
}

TEST(Calls, CallOutsideUsesIsAScopeError)
{
    const std::string text = "ACTION A = P;\nPROCEDURE Q;\nENDPROC;\nPROCEDURE P;\nCALL Q;\nENDPROC;\n";
    EXPECT_EQ(RunProgram(text).code, stapl::kScope);
}

// What a program's blocks may name: an ACTION item's word is OPTIONAL or
// RECOMMENDED; a procedure calls itself without listing itself in USES; a
// label is found only inside its own procedure.
TEST(Calls, ItemWordsSelfCallsAndLabelsOfAnotherProcedure)
{
    EXPECT_EQ(RunProgram("ACTION A = P MAYBE;\nPROCEDURE P;\nENDPROC;\n").code, stapl::kSyntax);
    const Outcome self = RunProgram("ACTION A = P;\nDATA D;\nINTEGER N = 0;\nENDDATA;\n"
                                    "PROCEDURE P USES D;\nN = N + 1;\nIF N < 3 THEN CALL P;\nPRINT N;\nENDPROC;\n");
    EXPECT_EQ(self.code, 0);
    EXPECT_EQ(self.messages, "3\r\n3\r\n3\r\n");
    EXPECT_EQ(RunProgram("ACTION A = P;\nPROCEDURE P;\nGOTO L;\nENDPROC;\nPROCEDURE Q;\nL: PRINT 1;\nENDPROC;\n").code,
              stapl::kUndefined);
}

TEST(Calls, CallerBlockReturnsAfterCall)
{
    // After Q returns, P is the running procedure again: its own USES list
    // allows the second call.
    const std::string text = "ACTION A = P;\nPROCEDURE R;\nENDPROC;\nPROCEDURE Q;\nENDPROC;\n"
                             "PROCEDURE P USES Q, R;\nCALL Q;\nCALL R;\nENDPROC;\n";
    EXPECT_EQ(RunProgram(text).code, 0);
}

TEST(Calls, ADataBlockEnteredAgainKeepsItsConstantArray)
{
    const std::string text = "ACTION A = P;\nDATA D;\nBOOLEAN V[4] = #1010;\nENDDATA;\n"
                             "PROCEDURE Q USES D;\nPRINT INT(V[3..0]);\nENDPROC;\n"
                             "PROCEDURE P USES Q;\nCALL Q;\nCALL Q;\nENDPROC;\n";
    const Outcome o = RunProgram(text);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.messages, "10\r\n10\r\n");
}

// Runs one action of a program loaded once: what a run keeps for the next
// (statements as read, an array's data worked out) must not leak values.
std::string RunAgain(const stapl::StaplProgram& program, const std::string& action)
{
    stapl::RecordingBackend tap;
    stapl::RecordingOutput out;
    stapl::StaplRun run(program, tap, out);
    stapl::RunRequest request;
    request.action = action;
    request.statementBudget = 100000;
    int rc = run.Init(request);
    if (rc == 0)
        rc = run.Go();
    return std::to_string(rc) + ":" + out.messages;
}

TEST(Actions, EachRunOfALoadedProgramGetsItsOwnValues)
{
    const std::string text = "ACTION A = P;\nACTION B = Q;\n"
                             "PROCEDURE R;\nINTEGER V[3] = N * 2, (1 << 4) + 1, -3;\n"
                             "PRINT V[2], \" \", V[1], \" \", V[0];\nENDPROC;\n"
                             "PROCEDURE P USES R;\nINTEGER N = 1;\nCALL R;\nENDPROC;\n"
                             "PROCEDURE Q USES R;\nINTEGER N = 5;\nCALL R;\nENDPROC;\n";
    stapl::StaplProgram program;
    ASSERT_EQ(program.Load(text), 0);
    EXPECT_EQ(RunAgain(program, "A"), "0:2 17 -3\r\n");
    EXPECT_EQ(RunAgain(program, "B"), "0:10 17 -3\r\n") << "data that names a variable is worked out again";
    EXPECT_EQ(RunAgain(program, "A"), "0:2 17 -3\r\n");

    // A loop longer than what is kept of the statements read, run twice.
    std::string body = "INTEGER I = 0;\nINTEGER K;\nFOR K = 1 TO 3;\n";
    for (int n = 0; n < 1500; ++n)
        body += n % 2 ? "I = I + 1;\n" : "I = I + 2;\n";
    body += "NEXT K;\nPRINT I;\n";
    stapl::StaplProgram loop;
    ASSERT_EQ(loop.Load(stapltest::OneProcedure(body)), 0);
    EXPECT_EQ(RunAgain(loop, "A"), "0:6750\r\n");
    EXPECT_EQ(RunAgain(loop, "A"), "0:6750\r\n");
}

// What a run meets before its ACTION: NOTEs ahead of every ACTION and the
// other ACTIONs; another statement there is out of place (19), told on its
// line, and an action that is not there is told where the blocks begin.
TEST(Actions, StatementsBeforeTheChosenActionKeepTheirPlace)
{
    struct Case {
        const char* head;
        const char* action;
        int code;
        int line;
    } cases[] = {
        {"NOTE \"K\" \"V\";\nACTION A = P;\n", "A", 0, 0},
        {"ACTION B = P;\nNOTE \"K\" \"V\";\nACTION A = P;\n", "A", 19, 2},
        {"ACTION A = P;\nNOTE \"K\" \"V\";\n", "A", 0, 0}, // behind the chosen one: not reached
        {"PRINT 1;\nACTION A = P;\n", "A", 19, 1},
        {"NOTE \"K\" \"V\";\nCRC 1234;\nACTION A = P;\n", "A", 19, 2},
        {"NOTE \"K\" \"V\";\nACTION A = P;\n", "B", 21, 3},
    };
    for (const Case& c : cases) {
        stapl::StaplProgram program;
        const std::string text = std::string(c.head) + "PROCEDURE P;\nENDPROC;\n";
        ASSERT_EQ(program.Load(text), 0) << text;
        stapl::RecordingBackend tap;
        stapl::RecordingOutput out;
        stapl::StaplRun run(program, tap, out);
        stapl::RunRequest request;
        request.action = c.action;
        int rc = run.Init(request);
        if (rc == 0)
            rc = run.Go();
        EXPECT_EQ(rc, c.code) << text;
        EXPECT_EQ(run.ErrorLine(), c.line) << text;
        EXPECT_TRUE(tap.lines.empty() || c.code == 0) << text;
    }
}

TEST(Actions, OptionalAndRecommendedFollowTheInitList)
{
    const std::string text = "ACTION A = P, O OPTIONAL, R RECOMMENDED;\n"
                             "PROCEDURE P;\nPRINT \"P\";\nENDPROC;\nPROCEDURE O;\nPRINT \"O\";\nENDPROC;\n"
                             "PROCEDURE R;\nPRINT \"R\";\nENDPROC;\n";
    EXPECT_EQ(RunProgram(text).messages, "P\r\nR\r\n");
    stapl::RunRequest request;
    request.initList = {"O=1", "R = 0"};
    EXPECT_EQ(RunProgram(text, request).messages, "P\r\nO\r\n");
    request.action = "B";
    EXPECT_EQ(RunProgram(text, request).code, stapl::kActionNotFound);
}

TEST(Scans, LiteralsAreReadFromTheLastDigit)
{
    const Outcome o = RunProgram(stapltest::OneProcedure("DRSCAN 4, #1001;\nDRSCAN 3, #1011;\nIRSCAN 12, $ABC;\n"));
    ASSERT_EQ(o.code, 0);
    EXPECT_NE(std::find(o.ops.begin(), o.ops.end(), "SDR 4 TDI(9)"), o.ops.end());
    EXPECT_NE(std::find(o.ops.begin(), o.ops.end(), "SDR 3 TDI(3)"), o.ops.end());
    EXPECT_NE(std::find(o.ops.begin(), o.ops.end(), "SIR 12 TDI(ABC)"), o.ops.end());
}

// BOOL() is a 32-bit vector; a range is written from its high index down,
// and empty brackets take the whole array.
TEST(Scans, OperandsOfEachForm)
{
    const Outcome o = RunProgram(stapltest::OneProcedure("DRSCAN 32, BOOL(5);\nDRSCAN 4, V[3..0];\nDRSCAN 8, V[];\n"
                                                         "DRSCAN 4, V[7..4];\n",
                                                         "BOOLEAN V[8] = #10001010;\n"));
    ASSERT_EQ(o.code, 0);
    for (const char* op : {"SDR 32 TDI(00000005)", "SDR 4 TDI(A)", "SDR 8 TDI(8A)", "SDR 4 TDI(8)"})
        EXPECT_NE(std::find(o.ops.begin(), o.ops.end(), op), o.ops.end()) << op;
    const struct {
        const char* scan;
        int code;
    } refused[] = {
        {"DRSCAN 32, BOOL(1 == 1);\n", stapl::kTypeMismatch},
        {"DRSCAN 2, N[1..0];\n", stapl::kTypeMismatch},
        {"DRSCAN 2, W[1..0];\n", stapl::kUndefined},
        {"DRSCAN 2, V[9..8];\n", stapl::kBounds},
        {"DRSCAN 2, V[1..0] X;\n", stapl::kSyntax},
        // Written upwards, a range names no bits to shift.
        {"DRSCAN 8, V[0..7];\n", stapl::kBounds},
        {"DRSCAN 2, #00, CAPTURE V[0..1];\n", stapl::kBounds},
        {"V[0..3] = #1111;\n", stapl::kBounds},
        {"V[3..0] = V[0..3];\n", stapl::kBounds},
    };
    for (const auto& r : refused)
        EXPECT_EQ(RunProgram(stapltest::OneProcedure(r.scan, "BOOLEAN V[8];\nINTEGER N[2];\n")).code, r.code) << r.scan;
}

// A program without ACTION or PROCEDURE is Jam 1: its bare digits are
// hexadecimal data.
TEST(Scans, Jam1DataIsHexadecimal)
{
    const Outcome o = RunProgram("DRSCAN 12, 0A5;\nIRSCAN 8, 10;\nEXIT 0;\n");
    ASSERT_EQ(o.code, 0);
    for (const char* op : {"SDR 12 TDI(A5)", "SIR 8 TDI(10)"})
        EXPECT_NE(std::find(o.ops.begin(), o.ops.end(), op), o.ops.end()) << op;
}

// FREQUENCY is STAPL's: a Jam 1 program that holds one is at fault.
TEST(Scans, Jam1HasNoFrequency)
{
    const Outcome o = RunProgram("FREQUENCY 100;\nEXIT 0;\n");
    EXPECT_EQ(o.code, stapl::kSyntax);
    EXPECT_TRUE(std::none_of(o.ops.begin(), o.ops.end(), [](const std::string& op) { return op.rfind("FREQUENCY", 0) == 0; }));
}

// A UTF-8 byte-order mark, as some editors save one, before whatever the
// file begins with: the program runs as without it, and a fault behind it
// is told on its own line.
TEST(Files, AByteOrderMarkBeforeTheProgramIsPassedOver)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::string program = stapltest::OneProcedure("DRSCAN 8, $A5;\n");
    for (const std::string& begin : {std::string(), std::string("NOTE \"K\" \"V\";\n"), std::string("' c\n"),
                                     std::string("\r\n")}) {
        SCOPED_TRACE(begin);
        const Outcome o = RunProgram(bom + begin + program);
        EXPECT_EQ(o.code, 0);
        EXPECT_NE(std::find(o.ops.begin(), o.ops.end(), "SDR 8 TDI(A5)"), o.ops.end());
    }
    const Outcome bad = RunProgram(bom + stapltest::OneProcedure("PRINT 1;\nFOO;\n"));
    EXPECT_EQ(bad.code, stapl::kSyntax);
    EXPECT_EQ(bad.errorLine, 4);
}

// A file with no statement at all (empty, blank, comments alone) has
// nothing to run: it is refused, never told as run to its end.
TEST(Files, AProgramWithoutAStatementIsRefused)
{
    for (const char* text : {"", "\n\n \t\n", "' only a comment", "' one\r\n' two\r\n"}) {
        SCOPED_TRACE(text);
        const Outcome o = RunProgram(text);
        EXPECT_EQ(o.code, stapl::kUnexpectedEnd);
        EXPECT_EQ(o.errorLine, 1);
        EXPECT_TRUE(o.ops.empty());
    }
    EXPECT_EQ(RunProgram("EXIT 0;").code, 0) << "one statement is a program";
}

TEST(Scans, RangeOfAnotherLengthIsABoundsError)
{
    EXPECT_EQ(RunProgram(stapltest::OneProcedure("DRSCAN 16, V[3..0];\n", "BOOLEAN V[4];\n")).code, stapl::kBounds);
    // A range longer than the scan gives its first elements, as a literal does.
    const Outcome longer = RunProgram(stapltest::OneProcedure("DRSCAN 3, V[7..2];\nIRSCAN 2, V[];\n",
                                                              "BOOLEAN V[8] = #00011010;\n"));
    ASSERT_EQ(longer.code, 0);
    EXPECT_NE(std::find(longer.ops.begin(), longer.ops.end(), "SDR 3 TDI(6)"), longer.ops.end());
    EXPECT_NE(std::find(longer.ops.begin(), longer.ops.end(), "SIR 2 TDI(2)"), longer.ops.end());
    EXPECT_EQ(RunProgram(stapltest::OneProcedure("PREDR 1001;\n")).code, stapl::kSyntax);
    EXPECT_EQ(RunProgram(stapltest::OneProcedure("PREDR 8, #1111;\n")).code, stapl::kBounds);
}

TEST(Scans, PaddingSurroundsTheData)
{
    const Outcome o = RunProgram(stapltest::OneProcedure("PREIR 3;\nPOSTIR 2, #01;\nPREDR 4, #1010;\nIRSCAN 4, #0000;\n"
                                                  "DRSCAN 2, #11;\n"));
    ASSERT_EQ(o.code, 0);
    // IR: three ones first, the data, then the trailer 01 (element 0 = 1).
    EXPECT_NE(std::find(o.ops.begin(), o.ops.end(), "SIR 9 TDI(87)"), o.ops.end());
    EXPECT_NE(std::find(o.ops.begin(), o.ops.end(), "SDR 6 TDI(3A)"), o.ops.end());
}

TEST(Scans, FixedPaddingReplacesTheProgramsOwn)
{
    stapl::RunRequest request;
    request.ignoreHeaderTrailer = true;
    request.hir = 2;
    request.tdr = 1;
    const Outcome o = RunProgram(stapltest::OneProcedure("PREIR 5;\nIRSCAN 2, #00;\nDRSCAN 1, #1;\n"), request);
    ASSERT_EQ(o.code, 0);
    EXPECT_NE(std::find(o.ops.begin(), o.ops.end(), "SIR 4 TDI(3)"), o.ops.end());
    EXPECT_NE(std::find(o.ops.begin(), o.ops.end(), "SDR 2 TDI(1)"), o.ops.end());
    // Traced, the options' lengths come first: trailers, then headers; data
    // registers padded with zeros, instruction registers with ones.
    request.continueOnError = true;
    request.tir = 33;
    const Outcome traced = RunProgram(stapltest::OneProcedure("PREIR 5;\n"), request);
    ASSERT_EQ(traced.code, 0);
    EXPECT_EQ(traced.trace.rfind("TDR\t1\tTDI (0);\nTIR\t33\tTDI (1FFFFFFFF);\nHDR\t0;\nHIR\t2\tTDI (3);\n", 0), 0u)
        << traced.trace;
}

TEST(Scans, ScanFromItsOwnPauseGoesOnShifting)
{
    stapl::RecordingBackend tap;
    stapl::RunRequest request;
    request.startAtIdle = true;
    const Outcome o = RunProgram(stapltest::OneProcedure("DRSTOP DRPAUSE;\nDRSCAN 1, #0;\nDRSCAN 1, #0;\n"
                                                  "IRSTOP IRPAUSE;\nIRSCAN 1, #0;\nIRSCAN 1, #0;\nDRSCAN 1, #0;\n"),
                          request, &tap);
    ASSERT_EQ(o.code, 0);
    // Idle to Shift-DR (100), shift (1), to Pause (0); from Pause-DR back
    // into Shift through Exit2 (10); into Shift-IR from Pause-DR (111100);
    // from Pause-IR back through Exit2 (10); into Shift-DR from Pause-IR
    // (11100); the reset at the end (11111).
    EXPECT_EQ(o.tms, "100" "1" "0" "10" "1" "0" "111100" "1" "0" "10" "1" "0" "11100" "1" "0" "11111");
}

TEST(Scans, TheFirstMoveResetsToIdleUnlessIdleIsAssumed)
{
    stapl::RunRequest request;
    request.continueOnError = true;
    const std::string program = stapltest::OneProcedure("DRSCAN 1, #1;\n");
    const Outcome reset = RunProgram(program, request);
    ASSERT_EQ(reset.code, 0);
    EXPECT_EQ(reset.trace.rfind("STATE\tRESET;\nSTATE\tIDLE;\nSDR 1 TDI(1);\n", 0), 0u) << reset.trace;
    // Reset, Idle, into Shift-DR, the bit, back to Idle; the reset at the end.
    EXPECT_EQ(reset.tms, "11111" "0" "100" "1" "10" "11111");
    const Outcome wait = RunProgram(stapltest::OneProcedure("WAIT 5 CYCLES;\n"), request);
    ASSERT_EQ(wait.code, 0);
    EXPECT_EQ(wait.trace.rfind("STATE\tRESET;\nSTATE\tIDLE;\nRUNTEST\tIDLE\t5\tTCK;\n", 0), 0u) << wait.trace;

    request.startAtIdle = true;
    const Outcome idle = RunProgram(program, request);
    ASSERT_EQ(idle.code, 0);
    EXPECT_EQ(idle.trace.rfind("SDR 1 TDI(1);\n", 0), 0u) << idle.trace;
    EXPECT_EQ(idle.tms, "100" "1" "10" "11111");
}

TEST(Scans, CompareFailureWithoutPollingFlagIsTraced)
{
    stapl::RunRequest request;
    const std::string body = "DRSCAN 4, #0000, COMPARE #1111, #1111, R;\nPRINT R;\n";
    const Outcome off = RunProgram(stapltest::OneProcedure(body, "BOOLEAN R;\n"), request);
    EXPECT_EQ(off.code, 0) << stapl::ErrorText(off.code);
    EXPECT_EQ(off.messages, "0\r\n");
    EXPECT_NE(off.trace.find("SDR 4 TDI(0)\n\tTDO(F)\n\tMASK(F);\nActual TDO (0)\n"), std::string::npos);
    EXPECT_FALSE(off.compareFailed);

    request.continueOnError = true;
    const Outcome on = RunProgram(stapltest::OneProcedure(body, "BOOLEAN R;\n"), request);
    EXPECT_EQ(on.code, 0);
    EXPECT_EQ(on.messages, "1\r\n");
    EXPECT_TRUE(on.compareFailed);
}

TEST(Scans, FailedIrCompareGivesZero)
{
    const Outcome o = RunProgram(stapltest::OneProcedure("IRSCAN 8, $00, COMPARE $FF, $FF, R;\nPRINT R;\n", "BOOLEAN R;\n"));
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.messages, "0\r\n");
}

TEST(Scans, CaptureIntoConstantArrayIsRefused)
{
    EXPECT_EQ(RunProgram(stapltest::OneProcedure("DRSCAN 4, #0000, CAPTURE C[3..0];\n", "BOOLEAN C[4] = #0000;\n")).code,
              stapl::kAssignConstant);
}

TEST(Waits, CyclesTimeAndEndState)
{
    const Outcome o = RunProgram(stapltest::OneProcedure("WAIT 100 CYCLES, 10 USEC;\nWAIT IDLE, 5 CYCLES, DRPAUSE;\n"));
    ASSERT_EQ(o.code, 0);
    EXPECT_NE(std::find(o.ops.begin(), o.ops.end(), "CLOCKS IDLE 100"), o.ops.end());
    EXPECT_NE(std::find(o.ops.begin(), o.ops.end(), "WAIT IDLE 10us"), o.ops.end());
    EXPECT_NE(std::find(o.ops.begin(), o.ops.end(), "MOVE IDLE DRPAUSE"), o.ops.end());
    EXPECT_EQ(RunProgram(stapltest::OneProcedure("WAIT 100;\n")).code, stapl::kSyntax);
}

TEST(Waits, TrstDrivesTheTrstLine)
{
    const Outcome o = RunProgram(stapltest::OneProcedure("TRST 10 USEC;\n"));
    ASSERT_EQ(o.code, 0);
    const auto on = std::find(o.ops.begin(), o.ops.end(), "TRST ON");
    ASSERT_NE(on, o.ops.end());
    EXPECT_EQ(*(on + 1), "WAIT RESET 10us");
    EXPECT_EQ(*(on + 2), "TRST OFF");
}

TEST(Frequency, RefusalIsABoundsError)
{
    stapl::RecordingBackend tap;
    tap.maxFrequency = 1e6;
    EXPECT_EQ(RunProgram(stapltest::OneProcedure("FREQUENCY 2000000;\n"), {}, &tap).code, stapl::kBounds);
}

TEST(Budget, AnEndlessLoopEndsAtTheBudget)
{
    EXPECT_EQ(RunProgram(stapltest::OneProcedure("L: GOTO L;\n")).code, stapl::kInternal);
}

TEST(Trace, WordsOfALongScan)
{
    stapl::RunRequest request;
    request.continueOnError = true;
    const Outcome o = RunProgram(stapltest::OneProcedure("DRSCAN 40, $FF00000001;\nDRSCAN 32, $00000001;\n"), request);
    ASSERT_EQ(o.code, 0);
    EXPECT_NE(o.trace.find("SDR 40 TDI(FF00000001);\n"), std::string::npos);
    EXPECT_NE(o.trace.find("SDR 32 TDI(00000001);\n"), std::string::npos);
    EXPECT_NE(o.trace.find("STATE\tRESET;\n"), std::string::npos);

    // 22 words: the line breaks after the 20th.
    std::string words = "FFFFFFF";
    for (int k = 1; k < 22; ++k)
        words += std::string(k == 20 ? "\n\t" : "") + "FFFFFFFF";
    const Outcome wide =
        RunProgram(stapltest::OneProcedure("PREDR 0;\nDRSCAN 700, $" + std::string(175, 'F') + ";\n"), request);
    ASSERT_EQ(wide.code, 0);
    EXPECT_NE(wide.trace.find("HDR\t0;\n"), std::string::npos) << wide.trace;
    EXPECT_NE(wide.trace.find("SDR 700 TDI(" + words + ");\n"), std::string::npos) << wide.trace;

    // A header's words break after every 8th, the last one included.
    const Outcome header = RunProgram(
        stapltest::OneProcedure("PREDR 264, $01" + std::string(64, '0') + ";\nPOSTDR 256, $" + std::string(64, 'A') +
                                ";\nPREIR 40, $FF00000001;\n"),
        request);
    ASSERT_EQ(header.code, 0);
    const std::string zeros = "00000000";
    std::string seven;
    for (int k = 0; k < 7; ++k)
        seven += zeros;
    EXPECT_NE(header.trace.find("HDR\t264\tTDI (1" + seven + "\n\t\t\t" + zeros + ");\n"), std::string::npos)
        << header.trace;
    std::string as;
    for (int k = 0; k < 8; ++k)
        as += "AAAAAAAA";
    EXPECT_NE(header.trace.find("TDR\t256\tTDI (" + as + "\n\t\t\t);\n"), std::string::npos) << header.trace;
    EXPECT_NE(header.trace.find("HIR\t40\tTDI (FF00000001);\n"), std::string::npos) << header.trace;

    // Without the option a run whose compares pass leaves no trace.
    const Outcome quiet = RunProgram(
        stapltest::OneProcedure("PREDR 0;\nDRSCAN 4, #0000, COMPARE #0000, #1111, R;\n", "BOOLEAN R;\n"));
    ASSERT_EQ(quiet.code, 0);
    EXPECT_EQ(quiet.trace, "");
}

TEST(Breakpoints, GoStopsAtABreakpointInEveryPass)
{
    const std::string text = "ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nFOR I = 1 TO 3;\nPRINT I;\nNEXT I;\nENDPROC;\n";
    stapl::StaplProgram program;
    ASSERT_EQ(program.Load(text), 0);
    stapl::RecordingBackend tap;
    stapl::RecordingOutput out;
    stapl::StaplRun run(program, tap, out);
    stapl::RunRequest request;
    request.action = "A";
    ASSERT_EQ(run.Init(request), 0);
    int hits = 0;
    int rc = run.GoTo({5});
    while (rc == stapl::kBreakpoint) {
        EXPECT_EQ(run.CurrentLine(), 5);
        ++hits;
        rc = run.GoTo({5}, 5);
    }
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(hits, 3);
    EXPECT_EQ(out.messages, "1\r\n2\r\n3\r\n");
}

} // namespace

namespace {

// What a stepper's variable views receive.
struct Watching : stapl::RecordingOutput {
    void Variable(const std::string& name, const std::string& value) override { shown += name + "=" + value + ";"; }
    void ClearVariables() override { shown += "|"; }
    void Pulses(int64_t count) override { shown += "P" + std::to_string(count) + ";"; }
    void CompareBit(int64_t number, bool expected, bool actual) override
    {
        shown += "C" + std::to_string(number) + ":" + (expected ? "1" : "0") + (actual ? "1" : "0") + ";";
    }
    std::string shown;
};

// A run of action A whose views a test watches.
struct WatchedRun {
    explicit WatchedRun(const stapl::StaplProgram& program) : run(program, backend, out) {}
    int Init(stapl::RunRequest request = {})
    {
        request.action = "A";
        return run.Init(request);
    }
    stapl::RecordingBackend backend;
    Watching out;
    stapl::StaplRun run;
};

// Each declaration, lookup and write of a scalar is shown: an assignment
// looks its target up twice (as a statement, then as the target), reads
// what its expression names and shows the value written.
TEST(RunViews, StepsShowEachLookupAndWriteAndAGoShowsNothing)
{
    stapl::StaplProgram program;
    ASSERT_EQ(program.Load(stapltest::OneProcedure("I = 5;\nB = I > 3;\nI = I - 7;\nEXIT 0;\n",
                                                   "INTEGER I;\nBOOLEAN B;\n")),
              0);
    for (const bool go : {false, true}) {
        WatchedRun w(program);
        ASSERT_EQ(w.Init(), 0);
        stapl::StaplRun& run = w.run;
        const Watching& out = w.out;
        if (go) {
            EXPECT_EQ(run.Go(), 0);
            EXPECT_EQ(out.shown, "");
        } else {
            while (run.Step() == stapl::kStepDone) {
            }
            EXPECT_EQ(out.shown, "|I=0;B=0;"      // declared
                                 "I=0;I=0;I=5;"   // I = 5
                                 "B=0;B=0;I=5;B=1;" // B = I > 3
                                 "I=5;I=5;I=5;I=-2;"   // I = I - 7
                                 "|");                 // EXIT 0
        }
    }
}

// A step that leaves a block (ENDPROC), jumps (GOTO) or ends the program
// (EXIT) leaves the views empty, as entering a procedure does; a
// declaration does not.
TEST(RunViews, LeavingABlockOrJumpingClearsTheViews)
{
    stapl::StaplProgram program;
    ASSERT_EQ(program.Load("ACTION A = P;\nPROCEDURE P USES Q;\nINTEGER I = 1;\nCALL Q;\nGOTO L;\nL: EXIT 0;\n"
                           "ENDPROC;\nPROCEDURE Q;\nINTEGER J = 2;\nENDPROC;\n"),
              0);
    WatchedRun w(program);
    ASSERT_EQ(w.Init(), 0);
    stapl::StaplRun& run = w.run;
    const Watching& out = w.out;
    std::vector<std::pair<int, bool>> steps; // line stepped, views left empty
    int rc = stapl::kStepDone;
    while (rc == stapl::kStepDone) {
        const int line = run.CurrentLine();
        rc = run.Step();
        steps.emplace_back(line, !out.shown.empty() && out.shown.back() == '|');
    }
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(steps, (std::vector<std::pair<int, bool>>{{3, false}, {4, true}, {9, false}, {10, true}, {5, true},
                                                         {6, true}}))
        << out.shown;
}

// The Output Information counters and the wait's CYCLES and DELAY: a
// wait's clocks or whole milliseconds, each compare's result as it is left,
// and the bit a compare ended on (the first mismatch under the mask, or the
// last bit); the recording backend reads zeros.
TEST(RunViews, StepsShowPulsesAndTheLastComparedBit)
{
    stapl::StaplProgram program;
    ASSERT_EQ(program.Load(stapltest::OneProcedure("WAIT 100 CYCLES;\nWAIT 2999 USEC;\n"
                                                   "DRSCAN 4, #0000, COMPARE #0000, #1111, R;\n"
                                                   "DRSCAN 4, #0000, COMPARE #0100, #1111, R;\n"
                                                   "IRSCAN 4, #0000, COMPARE #0100, #1011, R;\nEXIT 0;\n",
                                                   "BOOLEAN R;\n")),
              0);
    struct Case {
        const char* name;
        bool go;
        bool continueOnError;
        const char* shown;
    };
    const Case cases[] = {
        {"stepped", false, false,
         "|R=0;P100;CYCLES=100;P2;DELAY=2 ms;R=0;Number Of Bits=4;C4:00;R=1;R=1;Number Of Bits=4;C3:10;R=0;R=0;"
         "Number Of Bits=4;C4:00;R=1;|"}, // EXIT 0 empties the views
        {"errors passed over", false, true,
         "|R=0;P100;CYCLES=100;P2;DELAY=2 ms;R=0;Number Of Bits=4;R=1;R=1;Number Of Bits=4;R=1;R=1;Number Of Bits=4;"
         "R=1;|"},
        {"go", true, false, ""},
    };
    for (const Case& c : cases) {
        stapl::RecordingBackend backend;
        Watching out;
        stapl::StaplRun run(program, backend, out);
        stapl::RunRequest request;
        request.action = "A";
        request.continueOnError = c.continueOnError;
        ASSERT_EQ(run.Init(request), 0) << c.name;
        if (c.go)
            EXPECT_EQ(run.Go(), 0) << c.name;
        else
            while (run.Step() == stapl::kStepDone) {
            }
        EXPECT_EQ(out.shown, c.shown) << c.name;
    }
}

// A stepped run shows each padding count the program sets, and a scan's
// length with all its padding: the chain's, then the program's own, or the
// options' lengths that replace them (the program's counts then unshown).
TEST(RunViews, StepsShowThePaddingAndEachScansLength)
{
    stapl::StaplProgram program;
    ASSERT_EQ(program.Load(stapltest::OneProcedure("PREDR 2;\nPOSTDR 1, #1;\nPREIR 3;\nPOSTIR 0;\n"
                                                   "DRSCAN 4, #0000;\nIRSCAN 5, #00000;\nEXIT 0;\n")),
              0);
    struct Case {
        const char* name;
        bool fixed;
        const char* shown;
    } cases[] = {
        {"the program's", false, "|HDR=2;TDR=1;HIR=3;TIR=0;Number Of Bits=8;Number Of Bits=8;|"},
        {"the options'", true, "|Number Of Bits=11;Number Of Bits=11;|"},
    };
    for (const Case& c : cases) {
        stapl::RecordingBackend backend;
        Watching out;
        stapl::StaplRun run(program, backend, out);
        stapl::RunRequest request;
        request.action = "A";
        request.chainHdr.bits = 1; // one device ahead of it in the chain
        request.ignoreHeaderTrailer = c.fixed;
        request.hdr = 4, request.tdr = 2, request.hir = 6, request.tir = 0;
        ASSERT_EQ(run.Init(request), 0) << c.name;
        while (run.Step() == stapl::kStepDone) {
        }
        EXPECT_EQ(out.shown, c.shown) << c.name;
    }
}

// The state a window reads from its own thread follows every move.
TEST(RunViews, TheMirroredTapStateFollowsTheRun)
{
    stapl::StaplProgram program;
    ASSERT_EQ(program.Load(stapltest::OneProcedure("DRSTOP DRPAUSE;\nDRSCAN 4, #0000;\nSTATE IRPAUSE;\nEXIT 0;\n")), 0);
    stapl::RecordingBackend backend;
    stapl::RecordingOutput out;
    stapl::StaplRun run(program, backend, out);
    std::atomic<int> mirror{99};
    run.MirrorTapState(&mirror);
    EXPECT_EQ(mirror.load(), -1) << "told at once";
    stapl::RunRequest request;
    request.action = "A";
    ASSERT_EQ(run.Init(request), 0);
    EXPECT_EQ(mirror.load(), -1) << "undetermined until the first move";
    std::vector<int> seen;
    while (run.Step() == stapl::kStepDone)
        seen.push_back(mirror.load());
    using S = stapl::TapState;
    EXPECT_EQ(seen, (std::vector<int>{-1, static_cast<int>(S::PauseDR), static_cast<int>(S::PauseIR)}));
    EXPECT_EQ(mirror.load(), static_cast<int>(S::TestLogicReset)) << "reset at the end";
}

} // namespace
