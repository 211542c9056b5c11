// STAPL programs written by the algorithm processor: the authored
// algorithms and written-for-the-test ones, every file checked against the
// standard's rules, the frame and the control flow where their form matters.

#include <functional>

#include "algorithm/runner/tests/SimBoardTest.h"
#include "algorithm/tests/StaplCheck.h"

namespace runnertest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// What one run of the writer leaves behind: the result of ExecuteSTAPL, the file's text and the
// error messages joined in order.
struct StaplProgram {
    int rc = 0;
    std::string text; // line ends as "\n"
    std::string errors;
};

std::string Unix(const std::string& text)
{
    // Carriage returns are dropped wherever they stand, so the expected texts can be written with
    // plain "\n" whatever line ends the file has.
    std::string out;
    for (const char c : text)
        if (c != '\r')
            out += c;
    return out;
}

std::string Numbered(const std::string& text)
{
    // Puts a number before each line, so that a finding of the checker can be located in a failure
    // report. Text that ends with a line end gets one more number with nothing after it.
    std::string out;
    int line = 1;
    out += "1: ";
    for (const char c : text) {
        out += c;
        if (c == '\n')
            out += std::to_string(++line) + ": ";
    }
    return out;
}

// Write takes one algorithm through the whole sequence: open the file, set the options, declare
// the variables, write the operations, add the CRC, close, read back. The rules are checked inside
// it, so each test that calls it checks them too, except with an empty operation list, which
// yields no action and no procedure.
class StaplProgramTest : public SimBoardTest {
protected:
    using Options = std::function<void(SvpRunner&)>;

    // One program of the algorithm for the operations, as the STAPL file
    // generation writes it.
    StaplProgram Write(const std::string& algorithm, const std::vector<std::string>& operations,
                       const std::unique_ptr<SvpData>& data, const Options& options = {})
    {
        const std::string file = program->dir.File("out.stp");
        StaplProgram out;
        // The port is declared before the runner, which keeps a pointer to it, and so is destroyed
        // after it.
        SvpPort port;
        SvpRunner runner;
        runner.SetSvpPort(&port);
        EXPECT_EQ(runner.Initialize(program->dir.Path().c_str()), 0);
        EXPECT_EQ(runner.LoadSVPFile(algorithm.c_str()), 0);
        // A null data set is allowed: the runner then simply has no external data.
        runner.SetExternalSVPData(data.get());
        EXPECT_EQ(runner.WriteSTAPL(1, false, file.c_str(), "NOTE \"CREATOR\" \"algorithm processor tests\";\n"), 0);
        runner.setSTAPLMaskValue("F");
        // The options have to be set before the declarations are written, since these already
        // depend on them, for instance on whether fuse arrays are compressed.
        if (options)
            options(runner);
        runner.WriteSTAPLVariableDeclarations(operations);
        // The code is stored and not checked here, because several tests expect a failure and
        // still want the file closed and read.
        out.rc = runner.ExecuteSTAPL(operations);
        // The CRC covers what was written before it, so it comes last, and the file is closed
        // before ReadFile opens it.
        EXPECT_EQ(runner.WriteSTAPLCRC(), 0);
        EXPECT_EQ(runner.WriteSTAPL(0, false, nullptr, nullptr), 0);
        out.text = Unix(ReadFile(file));
        ErrorHandler* errors = runner.GetErrorHandler();
        for (int i = 0; errors != nullptr && i < errors->GetNumberOfErrorOccured(); ++i)
            out.errors += errors->GetErrorOccured(i);
        // Whatever the result, the file is a whole program.
        if (!operations.empty())
            ExpectConforming(out);
        return out;
    }

    static void ExpectConforming(const StaplProgram& p)
    {
        // Comparing with an empty list, instead of testing for emptiness, makes a failure print
        // the findings themselves, followed by the numbered program they refer to.
        const std::vector<std::string> findings = svptest::CheckStapl(p.text);
        EXPECT_EQ(findings, std::vector<std::string>{}) << Numbered(p.text);
    }
};

// Writes the algorithm text into the program directory.
std::string Algorithm(const ProgramDir& program, const std::string& operations, const std::string& script,
                      const std::string& name = "test.svp")
{
    // Only the operations and the script vary between tests; the row width is fixed at 8. With the
    // default name, a second call in the same test replaces the first file.
    AlgorithmText a;
    a.operations = operations;
    a.script = script;
    a.parameters = "<Row_Width value=\"8\"/>";
    const std::string file = program.dir.File(name);
    WriteFile(file, a.Xml());
    return file;
}

// The text from the first occurrence of `from` to the next of `to`.
std::string Between(const std::string& text, const std::string& from, const std::string& to)
{
    // The result starts with "from" itself and stops short of "to": between "a" and "b", the text
    // "a1b2" gives "a1". A missing start gives an empty string, which an exact comparison will not
    // accept; a missing end gives the rest of the text.
    const std::size_t a = text.find(from);
    if (a == std::string::npos)
        return "";
    const std::size_t b = text.find(to, a + from.size());
    return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// Control flow, variables and checks of two functions of one operation.
const char* const kFlow = R"(
int32 Count = 2;
function fnMain {
	int32 Tries = 3;
	datastream Buf[1][8];
	IF (Count == 2) {
		SIR 8 TDI (0x01);
	}
	IF (Count != 2) {
		SIR 8 TDI (0x02);
	}
	ELSE {
		SIR 8 TDI (0x03);
	}
	IF (ISSECURED == 1) {
		SIR 8 TDI (0x04);
	}
	ELSEIF (Tries == 4) {
		SIR 8 TDI (0x05);
	}
	IF (Buf == 0x5A) {
		SDR 8 TDI (0x11);
	}
	ELSE {
		SDR 8 TDI (0x22);
	}
	TRY 2 {
		SDR_VERIFY 8 TDI (0x00) TDO (0x01) MASK (0xFF);
	}
	ELSE {
		print (1, "Device not ready");
	}
	Tries = Tries + 1;
	Buf = 0xA5;
	loop 5 {
		RUN_TEST IDLE TCK 10;
		SDR_VERIFY 8 TDI (0x00) TDO (0x00) MASK (0x01);
	}
	check_over_program (Buf, Buf);
	IF (Tries == 5) {
		SIR 8 TDI (0x06);
	}
}
function fnNext {
	int32 Tries = 7;
	Buf.row = 1;
	IF (Buf != 0x5A) {
		SIR 8 TDI (0x07);
	}
}
)";

// The forms a STAPL file generation writes: compact, complete, compressed.
enum class Form { Compact, Complete, Compressed };

// Each pair of an operation and a form is a test of its own: seven operations in three forms make
// 21 programs.
class AuthoredOperation : public StaplProgramTest,
                          public ::testing::WithParamInterface<std::tuple<const char*, Form>> {};

TEST_P(AuthoredOperation, IsAConformingProgram)
{
    const auto [operation, form] = GetParam();
    // The compact form is the one with both switches off. The form is captured as "form = form"
    // because C++17 does not let a lambda capture a structured binding by its plain name.
    const StaplProgram p = Write(SimFuseAlgorithm(), {operation}, FuseRowsData(), [form = form](SvpRunner& r) {
        r.setIsFullSTAPLFile(form == Form::Complete);
        r.setSTAPLWriteACAFormat(form == Form::Compressed);
    });
    // Only the result is left to check, since Write has already held the file against the rules.
    EXPECT_EQ(p.rc, 0) << p.errors;
}

INSTANTIATE_TEST_SUITE_P(SimFuse, AuthoredOperation,
                         ::testing::Combine(::testing::Values("Erase,Program,Verify", "Erase Only", "Verify Only",
                                                              "Read and Save JEDEC", "Display ID", "Read USERCODE",
                                                              "Bypass"),
                                            ::testing::Values(Form::Compact, Form::Complete, Form::Compressed)));

TEST_F(StaplProgramTest, TheReadsCaptureWhatTheyShiftOutAndGoOnToTheirExit)
{
    // Each read names the array its data is captured into, and whether the operation has an exit
    // function whose scans must still follow the read.
    struct Read {
        const char* operation;
        const char* array;
        bool exitFunction; // leaves programming mode at the end
    };
    const Read reads[] = {
        {"Display ID", "IDRead", false},
        {"Read USERCODE", "UsercodeRead", false},
        {"Read and Save JEDEC", "ReadBack", true},
    };
    for (const Read& read : reads) {
        for (const bool complete : {false, true}) {
            const std::string what = std::string(read.operation) + (complete ? ", complete" : ", compact");
            const StaplProgram p = Write(SimFuseAlgorithm(), {read.operation}, FuseRowsData(),
                                         [&](SvpRunner& r) { r.setIsFullSTAPLFile(complete); });
            EXPECT_EQ(p.rc, 0) << what << p.errors;
            // The array's name carries the program's number, 0 here, so the search text is for
            // example ", CAPTURE IDRead_0_".
            const std::size_t capture = p.text.find(std::string(", CAPTURE ") + read.array + "_0_");
            ASSERT_NE(capture, std::string::npos) << what << "\n" << p.text;
            // Nothing between the read and the end of its function (or of
            // the program) can leave for a failure exit.
            std::size_t end = std::min(p.text.find("SUCCESS_0:", capture), p.text.find("'Skip the quit", capture));
            // npos is the largest value of its type, so the minimum above picks the marker that
            // exists. If neither does, the rest runs to the end of the file and the checks below
            // become stricter, not weaker.
            const std::string rest = p.text.substr(capture, end == std::string::npos ? std::string::npos : end - capture);
            EXPECT_THAT(rest, Not(HasSubstr("COMPARE"))) << what;
            EXPECT_THAT(rest, Not(HasSubstr("GOTO"))) << what;
            if (!read.exitFunction)
                continue;
            const std::string leave = "IRSCAN 8, $EF;\nWAIT\tIDLE,\t3 CYCLES;\nSTATE\tIDLE;\n";
            // The complete form keeps the exit function in a procedure of its own, which the
            // ACTION line has to list. The compact form has it in line, so the same scans must be
            // found in the text after the capture.
            if (complete) {
                // A long list of functions goes on a new line after every fifth.
                EXPECT_THAT(p.text, HasSubstr("= fnInit, fnCheckID, fnEnable, fnReadBack, fnCaptureUsercode, "
                                              "fnSaveWithUsercode, \n\t\t\t\t\tfnExit, DO_EXIT_QOR;\n"))
                    << what;
                EXPECT_THAT(Between(p.text, "PROCEDURE fnExit", "ENDPROC;"), HasSubstr(leave)) << what;
            } else {
                EXPECT_THAT(rest, HasSubstr(leave)) << what;
            }
        }
    }
}

TEST_F(StaplProgramTest, AReadTheProgramHasNoArrayForIsAFailureAndTheFileStaysWhole)
{
    auto data = std::make_unique<SvpData>();
    AddField(*data, "Other", 8, {"5A"});
    struct Case {
        const char* what;
        const char* declaration; // in the function
        const char* target;
    };
    // The scan is 8 bits wide. The first target is 16 bits wide, the second is declared outside
    // the functions and the third exists only in the fuse data, so none of them has an array this
    // procedure could capture into.
    const Case cases[] = {
        {"a stream of another width", "\tdatastream Wide[1][16];\n", "Wide"},
        {"a stream of the whole algorithm", "", "Global"},
        {"a field of the fuse data", "", "Other"},
    };
    for (const Case& c : cases) {
        // The declaration is put inside fnRead, ahead of the scan; for the other two targets it is
        // empty.
        const std::string file =
            Algorithm(*program, "\"Run\" = { fnRead, fnAfter };",
                      std::string("datastream Global[1][8];\nfunction fnRead {\n") + c.declaration +
                          "\tSDR 8 TDI (0x00) TDO (" + c.target + ");\n\tSIR 8 TDI (0x02);\n}\n"
                          "function fnAfter {\n\tSIR 8 TDI (0x03);\n}\n");
        const StaplProgram p = Write(file, {"Run"}, data);
        EXPECT_EQ(p.rc, SvpRunner::kErrStaplCapture) << c.what;
        EXPECT_THAT(p.errors, HasSubstr("cannot capture")) << c.what;
        EXPECT_THAT(p.errors, HasSubstr("Failed in Function fnRead")) << c.what;
        // Nothing of the scan may be written, not even without its capture, and the statement
        // after it is left out too. Write has meanwhile checked that the file is still a
        // conforming program.
        EXPECT_THAT(p.text, Not(HasSubstr("DRSCAN 8"))) << c.what;
        EXPECT_THAT(p.text, Not(HasSubstr("IRSCAN 8, $02;"))) << c.what;
    }
}

TEST_F(StaplProgramTest, AnExclusiveScanKeepsNothingAndComparesNothing)
{
    // "Anything" is declared nowhere. A plain scan would fail on it, but the exclusive ones do not
    // look at the TDO operand: two are written as bare scans, and the verify compares with $00
    // under the mask $FF.
    const std::string file = Algorithm(*program, "\"Run\" = { fnMain };",
                                       "function fnMain {\n\tESDR 8 TDI (0x5A) TDO (Anything);\n"
                                       "\tESIR 8 TDI (0x16) TDO (Anything);\n"
                                       "\tESDR_VERIFY 8 TDI (0x5A) TDO (Anything);\n}\n");
    const StaplProgram p = Write(file, {"Run"}, nullptr);
    ASSERT_EQ(p.rc, 0) << p.errors;
    EXPECT_THAT(p.text, HasSubstr("DRSCAN 8, $5A;\nIRSCAN 8, $16;\nDRSCAN 8, $5A, COMPARE $00, $FF, RESULT_0;\n"));
}

TEST_F(StaplProgramTest, TheLoopsOfThePollingAlgorithmAreConformingPrograms)
{
    // Each of the three operations must come out as a counted FOR loop whose limit is a variable
    // of the program, with its matching NEXT.
    for (const char* operation : {"Loop Erase", "Polling Erase", "Short Loop Erase"}) {
        const StaplProgram p = Write(kFixtures + "/PollBusy.svp", {operation}, nullptr);
        EXPECT_EQ(p.rc, 0) << operation << p.errors;
        EXPECT_THAT(p.text, HasSubstr("FOR LOOP_INDEX_0 = 1 TO LOOP_MAX_0;")) << operation;
        EXPECT_THAT(p.text, HasSubstr("NEXT LOOP_INDEX_0;")) << operation;
    }
}

// Follows the fuse data through the program: the arrays are declared, the expected rows are filled
// from the programmed ones, and the repeat takes one row a pass.
TEST_F(StaplProgramTest, TheCompactProgramIsOneProcedureWithTheDataAndTheExits)
{
    const StaplProgram p = Write(SimFuseAlgorithm(), {"Erase,Program,Verify"}, FuseRowsData());
    ASSERT_EQ(p.rc, 0) << p.errors;
    EXPECT_THAT(p.text, HasSubstr("ACTION PROGRAM \"Erase,Program,Verify\" = DO_PROGRAM_0;\n"));
    // 256 bits in rows of 32 are 8 rows, which is also the count of the REPEAT loop below. 32 bits
    // fill whole hexadecimal digits, so no padding is needed.
    EXPECT_THAT(p.text, HasSubstr("INTEGER FUSEARRAY_TDI_LENGTH_0 = 256;\nINTEGER FUSEARRAY_TDI_PAD_0 = 0;\n"
                                  "BOOLEAN FUSEARRAY_TDI_0[256] = $\n\t\t\t01234567\n\t\t\t89ABCDEF"));
    // No expected rows of its own: the verify compares with the programmed ones.
    EXPECT_THAT(p.text, HasSubstr("BOOLEAN FUSEARRAY_TDO_0[256];\n"));
    // The expected array is declared without a value, so this assignment has to be in the program
    // for the verify to have something to compare with.
    EXPECT_THAT(p.text, HasSubstr("FUSEARRAY_TDO_0[(FUSEARRAY_TDO_LENGTH_0 - 1)..0] = FUSEARRAY_TDI_0["));
    EXPECT_THAT(p.text, HasSubstr("PROCEDURE DO_PROGRAM_0 USES VARIABLE_INIT_0, STATIC_VARIABLE;\n"));
    EXPECT_THAT(p.text, HasSubstr("FOR REPEAT_INDEX_0 = 1 TO 8;\n"));
    // The index marks the upper end of the row: with the index at 32, bits 31 down to 0 are
    // shifted.
    EXPECT_THAT(p.text,
                HasSubstr("DRSCAN 32, FUSEARRAY_TDI_0[(FUSEARRAY_TDI_INDEX_0 - 1)..(FUSEARRAY_TDI_INDEX_0 - 32)];"));
    // A failure sets its own status number, and the procedure ends in one EXIT that returns it.
    // The CRC has to follow the last ENDPROC directly.
    EXPECT_THAT(p.text, HasSubstr("\nFAIL_VERIFY_0:\nPRINT \"Verification Failure.\";\nSTATUS_FLAG_0 = 11;\n"));
    EXPECT_THAT(p.text, HasSubstr("\nQUIT_0:\nEXIT STATUS_FLAG_0;\n\nENDPROC;\nCRC "));
}

TEST_F(StaplProgramTest, AnOperationOfTheNameTableHasItsActionAndProcedure)
{
    // This name has an action and a procedure of its own, VERIFY and DO_VERIFY, and the procedure
    // has no program number, unlike DO_PROGRAM_0. The data blocks and labels it uses keep theirs.
    const std::string file =
        Algorithm(*program, "\"FLASH Verify Only\" = { fnMain };", "function fnMain {\n\tSIR 8 TDI (0x01);\n}\n");
    const StaplProgram p = Write(file, {"FLASH Verify Only"}, nullptr);
    ASSERT_EQ(p.rc, 0) << p.errors;
    EXPECT_THAT(p.text, HasSubstr("ACTION VERIFY \"FLASH Verify Only\" = DO_VERIFY;\n"));
    EXPECT_THAT(p.text, HasSubstr("PROCEDURE DO_VERIFY USES VARIABLE_INIT_0, STATIC_VARIABLE;\n"));
    EXPECT_THAT(p.text, HasSubstr("\nLOOP_FAILURE_0:\n"));
}

TEST_F(StaplProgramTest, TheCompleteFormWritesEachFunctionOnceAsAProcedure)
{
    // Both operations use fnInit, which must still be written once. The ACTION lines carry the
    // sharing: each lists its functions in order and ends with the common exit procedure.
    const std::string file = Algorithm(*program,
                                       "\"Erase,Program,Verify\" = { fnInit, fnProgram };\n"
                                       "\"Verify Only\" = { fnInit, fnVerify };",
                                       "function fnInit {\n\tSTATE RESET;\n}\n"
                                       "function fnProgram {\n\tSDR 8 TDI (0x5A);\n}\n"
                                       "function fnVerify {\n\tSDR_VERIFY 8 TDI (0x00) TDO (0x5A);\n}\n");
    const StaplProgram p =
        Write(file, {"Erase,Program,Verify", "Verify Only"}, nullptr, [](SvpRunner& r) { r.setIsFullSTAPLFile(true); });
    ASSERT_EQ(p.rc, 0) << p.errors;
    EXPECT_THAT(p.text, HasSubstr("ACTION EPV \"Erase,Program,Verify\" = fnInit, fnProgram, DO_EXIT_QOR;\n"));
    EXPECT_THAT(p.text, HasSubstr("ACTION VO \"Verify Only\" = fnInit, fnVerify, DO_EXIT_QOR;\n"));
    for (const char* procedure : {"fnInit", "fnProgram", "fnVerify"}) {
        // " USES" belongs to the search text so that a longer procedure name with the same
        // beginning does not match.
        const std::string head = std::string("PROCEDURE ") + procedure + " USES";
        // First and last occurrence being equal means at most one. It also holds when there is
        // none, which the next line rules out.
        EXPECT_EQ(p.text.find(head), p.text.rfind(head)) << procedure;
        EXPECT_NE(p.text.find(head), std::string::npos) << procedure;
    }
    // Each procedure has its own exits: the verify's failure label is numbered.
    EXPECT_THAT(p.text, HasSubstr("IF (!RESULT_0) THEN GOTO FAIL_VERIFY_0_3;"));
    EXPECT_THAT(p.text, HasSubstr("\nFAIL_VERIFY_0_3:\n"));
    EXPECT_THAT(p.text, HasSubstr("PROCEDURE DO_EXIT_QOR;\nPRINT \"Successful File Execution.\";\nEXIT 0;\n"));
}

TEST_F(StaplProgramTest, TheProgramsOfAChainShareOneFile)
{
    const std::string file = program->dir.File("chain.stp");
    // Each device of the chain has its own port and runner, so nothing but the file and the chain
    // settings connects the three programs.
    for (int k = 0; k < 3; ++k) {
        SvpPort port;
        SvpRunner runner;
        runner.SetSvpPort(&port);
        ASSERT_EQ(runner.Initialize(program->dir.Path().c_str()), 0);
        ASSERT_EQ(runner.LoadSVPFile(SimFuseAlgorithm().c_str()), 0);
        // The temporary data set is gone at the end of this statement. That is fine because the
        // runner makes its own copy.
        runner.SetExternalSVPData(FuseRowsData().get());
        // The first program starts the file with mode 1; the later ones use mode 2 to add to it
        // and pass no header, which belongs at the top once.
        ASSERT_EQ(
            runner.WriteSTAPL(k == 0 ? 1 : 2, false, file.c_str(), k == 0 ? "NOTE \"DEVICES\" \"3\";\n" : nullptr), 0);
        runner.setisSTAPLChainDevice(true);
        // The position in the chain becomes the number at the end of the names, as in
        // DO_PROGRAM_1, and keeps the three programs' names apart. The total tells the runner
        // which program is the last.
        runner.setSTAPLChainFileItr(k);
        runner.setSTAPLTotNumFile(3);
        const std::vector<std::string> operations = {"Erase,Program,Verify"};
        runner.WriteSTAPLVariableDeclarations(operations);
        EXPECT_EQ(runner.ExecuteSTAPL(operations), 0);
        // One CRC closes the whole file, so the first two rounds must not write it. Each round
        // still closes the file so that the next can open it again.
        if (k == 2) {
            EXPECT_EQ(runner.WriteSTAPLCRC(), 0);
        }
        EXPECT_EQ(runner.WriteSTAPL(0, false, nullptr, nullptr), 0);
    }
    StaplProgram p;
    p.text = Unix(ReadFile(file));
    ExpectConforming(p);
    // One action runs the three procedures in chain order, so the user of the file sees a single
    // operation.
    EXPECT_THAT(p.text,
                HasSubstr("ACTION PROGRAM \"Erase,Program,Verify\" = DO_PROGRAM_0, DO_PROGRAM_1, DO_PROGRAM_2;"));
    // The shared block appears once, while each program has its own block of initial values.
    EXPECT_EQ(p.text.find("DATA STATIC_VARIABLE;"), p.text.rfind("DATA STATIC_VARIABLE;"));
    for (const char* own : {"DATA VARIABLE_INIT_1;", "PROCEDURE DO_PROGRAM_2 USES VARIABLE_INIT_2"})
        EXPECT_THAT(p.text, HasSubstr(own));
    // The first two programs jump over their quit so that the next one runs. The last has nothing
    // to go on to and must not jump.
    EXPECT_THAT(p.text, HasSubstr("GOTO SKIP_QUIT_0;"));
    EXPECT_THAT(p.text, HasSubstr("GOTO SKIP_QUIT_1;"));
    EXPECT_THAT(p.text, Not(HasSubstr("GOTO SKIP_QUIT_2;")));
}

TEST_F(StaplProgramTest, FuseArraysAreCompressedWhereThatIsSmaller)
{
    struct Case {
        bool aca;
        int rows;
        const char* row;
        const char* declaration;
    };
    // "$" starts hexadecimal data and "@" compressed data. As hexadecimal, a 10-bit row is padded
    // by 2 to 12 bits, three digits, so 3 rows are 36 bits. Compressed, it is padded by 6 to 16
    // bits, so 64 rows are 1024 bits.
    const Case cases[] = {
        {false, 3, "2A5",
         "INTEGER FUSEARRAY_TDI_LENGTH_0 = 36;\nINTEGER FUSEARRAY_TDI_PAD_0 = 2;\n"
         "BOOLEAN FUSEARRAY_TDI_0[36] = $\n\t\t\t2A5\n\t\t\t2A5\n\t\t\t2A5; "},
        {true, 64, "000",
         "INTEGER FUSEARRAY_TDI_LENGTH_0 = 1024;\nINTEGER FUSEARRAY_TDI_PAD_0 = 6;\n"
         "BOOLEAN FUSEARRAY_TDI_0[1024] = @"},
        // Too short to gain: hexadecimal all the same.
        {true, 3, "2A5",
         "INTEGER FUSEARRAY_TDI_LENGTH_0 = 36;\nINTEGER FUSEARRAY_TDI_PAD_0 = 2;\n"
         "BOOLEAN FUSEARRAY_TDI_0[36] = $"},
    };
    for (const Case& c : cases) {
        auto data = std::make_unique<SvpData>();
        AddField(*data, "FuseArray_TDI", 10, std::vector<std::string>(static_cast<size_t>(c.rows), c.row));
        // Bypass is enough as the operation, since the fuse arrays are declared whether or not the
        // operation shifts them.
        const StaplProgram p =
            Write(SimFuseAlgorithm(), {"Bypass"}, data, [&](SvpRunner& r) { r.setSTAPLWriteACAFormat(c.aca); });
        EXPECT_EQ(p.rc, 0) << p.errors;
        EXPECT_THAT(p.text, HasSubstr(c.declaration)) << c.aca << " " << c.rows;
    }
}

// The arrays' names stay declared with length 0. The repeat count comes from the algorithm, 3
// here, and the copy of programmed rows into expected ones is left out because there is nothing to
// copy.
TEST_F(StaplProgramTest, WithoutFuseRowsTheArraysHaveTheirLengthsAndARepeatStillWorks)
{
    const std::string file = Algorithm(*program, "\"Run\" = { fnMain };",
                                       "function fnMain {\n\trepeat 3 {\n\t\tSDR 8 TDI (0x00);\n\t}\n}\n");
    const StaplProgram p = Write(file, {"Run"}, nullptr);
    ASSERT_EQ(p.rc, 0) << p.errors;
    EXPECT_THAT(p.text, HasSubstr("INTEGER FUSEARRAY_TDI_LENGTH_0 = 0;\nINTEGER FUSEARRAY_TDI_PAD_0 = 0;\n"));
    EXPECT_THAT(p.text, HasSubstr("FOR REPEAT_INDEX_0 = 1 TO 3;\n"));
    EXPECT_THAT(p.text, Not(HasSubstr("FUSEARRAY_TDO_0[")));
}

TEST_F(StaplProgramTest, AnEmptyOperationListIsRefused)
{
    // The refusal is the result of ExecuteSTAPL. The header is still written, so the checks look
    // for actions and procedures and not for an empty file.
    const StaplProgram p = Write(SimFuseAlgorithm(), {}, FuseRowsData());
    EXPECT_EQ(p.rc, SvpRunner::kErrNoOperation);
    EXPECT_THAT(p.text, Not(HasSubstr("ACTION")));
    EXPECT_THAT(p.text, Not(HasSubstr("PROCEDURE")));
}

// The report names the operation asked for, never another of the list.
TEST_F(StaplProgramTest, AnOperationTheAlgorithmLacksIsNamedInTheReport)
{
    const std::string file = Algorithm(*program, "\"Run\" = { fnGood };\n\"Other\" = { fnGood };",
                                       "function fnGood {\n\tSIR 8 TDI (0x03);\n}\n");
    // "Run" comes before the missing name and is written in full: its scan must be in the file
    // even though the result is a failure.
    const StaplProgram p = Write(file, {"Run", "Missing"}, nullptr);
    EXPECT_EQ(p.rc, SvpRunner::kErrNoOperation);
    EXPECT_THAT(p.errors, HasSubstr("Missing"));
    EXPECT_THAT(p.errors, Not(HasSubstr("Other")));
    EXPECT_THAT(p.text, HasSubstr("IRSCAN 8, $03;"));
}

TEST_F(StaplProgramTest, AFailingFunctionIsTheResultAndTheFileStaysAWholeProgram)
{
    // fnBad fails at its second statement, on a name that does not exist. The rest of that
    // operation is dropped, so fnSkipped leaves no scan, but the next operation is still written.
    const std::string file = Algorithm(*program, "\"Run\" = { fnBad, fnSkipped };\n\"Other\" = { fnGood };",
                                       "function fnBad {\n\tSIR 8 TDI (0x01);\n\tUnknown = 1;\n}\n"
                                       "function fnSkipped {\n\tSIR 8 TDI (0x02);\n}\n"
                                       "function fnGood {\n\tSIR 8 TDI (0x03);\n}\n");
    const StaplProgram p = Write(file, {"Run", "Other"}, nullptr);
    // The later success of "Other" must not replace the first operation's code.
    EXPECT_EQ(p.rc, SvpRunner::kErrName);
    EXPECT_THAT(p.errors, HasSubstr("Failed in Function fnBad"));
    EXPECT_THAT(p.text, Not(HasSubstr("IRSCAN 8, $02;")));
    EXPECT_THAT(p.text, HasSubstr("IRSCAN 8, $03;"));
}

TEST_F(StaplProgramTest, TheAddressesOfARowPointerAreOneArrayWrittenOnce)
{
    // The address is 4 bits wide and starts at 8. Each pass of the repeat moves it one bit, giving
    // 8, 4, 2 and 1, four rows of 4 bits or 16 in all.
    const std::string file = Algorithm(*program, "\"Run\" = { fnMain };",
                                       "int32 Address_Length = 4;\ndatastream Address[1][Address_Length];\n"
                                       "datastream Address_CFG[3][24] = {0x123456, 0xABCDEF, 0x000001};\n"
                                       "function fnMain {\n\tAddress = 0x8;\n\tAddress.row = 1;\n"
                                       "\trepeat 4 {\n\t\tSDR 4 TDI (Address[1]);\n\t}\n\tAddress.row = 1;\n"
                                       "\tAddress_CFG.row = 1;\n\tSDR 24 TDI (Address_CFG[1]);\n}\n");
    const StaplProgram p = Write(file, {"Run"}, nullptr);
    ASSERT_EQ(p.rc, 0) << p.errors;
    // Row 1 and its three shifts, one address a row of the array.
    const std::string addresses = "INTEGER FUSEARRAY_ADDRESS_INDEX_0_0 = 0;\nINTEGER FUSEARRAY_ADDRESS_PAD_0_0 = 0;\n"
                                  "INTEGER FUSEARRAY_ADDRESS_LENGTH_0_0 = 16;\n"
                                  "BOOLEAN FUSEARRAY_ADDRESS_0_0[16] = $ 8\n\t\t\t4\n\t\t\t2\n\t\t\t1\n\t\t\t; \n";
    EXPECT_THAT(p.text, HasSubstr(addresses));
    // Address.row is set to 1 twice in the script, yet the array may be declared only once; a
    // second declaration of the same name would break the program.
    EXPECT_EQ(p.text.find("BOOLEAN FUSEARRAY_ADDRESS"), p.text.rfind("BOOLEAN FUSEARRAY_ADDRESS"));
    // The scan steps through the one array by its index instead of naming four separate addresses.
    EXPECT_THAT(p.text, HasSubstr("DRSCAN 4, FUSEARRAY_ADDRESS_0_0[(FUSEARRAY_ADDRESS_INDEX_0_0 - 1).."
                                  "(FUSEARRAY_ADDRESS_INDEX_0_0 - 4)];\n"));
    // Rows narrower than 32 bits are widened to 32 with leading zeros.
    EXPECT_THAT(p.text, HasSubstr("INTEGER Address_CFG_LENGTH_0_0 = 96;\nBOOLEAN Address_CFG_0_0[96] = $"
                                  "0012345600ABCDEF00000001; \n"));
}

// A mask of several rows is an array of the data block; one of a single row
// is not (the scans take that one from the algorithm).
TEST_F(StaplProgramTest, AFuseArrayMaskOfSeveralRowsIsAnArrayOfTheDataBlock)
{
    // Two rows of 8 bits must give a 16-bit array. With one row the name may not appear anywhere
    // in the program.
    for (const int rows : {2, 1}) {
        SCOPED_TRACE(rows);
        auto data = std::make_unique<SvpData>();
        AddField(*data, "FuseArray_TDI", 8, {"11", "22"});
        AddField(*data, "FuseArray_MASK", 8, std::vector<std::string>(static_cast<std::size_t>(rows), "0F"));
        const StaplProgram p = Write(SimFuseAlgorithm(), {"Bypass"}, data);
        EXPECT_EQ(p.rc, 0) << p.errors;
        if (rows == 2)
            EXPECT_THAT(p.text, HasSubstr("INTEGER FUSEARRAY_MASK_LENGTH_0 = 16;\nINTEGER FUSEARRAY_MASK_PAD_0 = 0;\n"
                                          "BOOLEAN FUSEARRAY_MASK_0[16] = $\n\t\t\t0F\n\t\t\t0F; \n"));
        else
            EXPECT_THAT(p.text, Not(HasSubstr("FUSEARRAY_MASK")));
    }
}

// A row shifted in place is the same array read from its next element.
TEST_F(StaplProgramTest, AShiftedRowAssignmentOnlyStepsTheArraysIndex)
{
    // The value A5 is assigned once. The shift by one is written as an index one higher, and no
    // shifted value is computed or stored in the program.
    const std::string file = Algorithm(*program, "\"Run\" = { fnMain };",
                                       "function fnMain {\n\tdatastream Buf[1][8];\n\tBuf[1] = 0xA5;\n"
                                       "\tBuf[1] = Buf[1] >> 1;\n\tSDR 8 TDI (Buf[1]);\n}\n");
    const StaplProgram p = Write(file, {"Run"}, nullptr);
    ASSERT_EQ(p.rc, 0) << p.errors;
    EXPECT_THAT(p.text, HasSubstr("Buf_ITR_0_0 = 1;\nBuf_0_0[(Buf_LENGTH_0_0 - 1)..0] = $A5; \n"
                                  "Buf_ITR_0_0 = Buf_ITR_0_0 + 1;\n"));
    // Equal first and last positions show that the shift did not write a second assignment of the
    // row.
    EXPECT_EQ(p.text.find("Buf_0_0[(Buf_LENGTH_0_0 - 1)..0] ="), p.text.rfind("Buf_0_0[(Buf_LENGTH_0_0 - 1)..0] ="));
}

// ---- control flow ----

class StaplFlowTest : public StaplProgramTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, since it makes the program directory that the algorithm
        // file is written to.
        StaplProgramTest::SetUp();
        flow = Write(Algorithm(*program, "\"Run\" = { fnMain ! main, fnNext ! next };", kFlow), {"Run"}, nullptr);
        // A fatal failure in SetUp keeps the test body from running, so the tests below can rely
        // on a complete text.
        ASSERT_EQ(flow.rc, 0) << flow.errors;
    }
    StaplProgram flow;
};

TEST_F(StaplFlowTest, AConditionDecidedWhileWritingLeavesNoTest)
{
    // Count == 2 holds for the program written: its body in line.
    EXPECT_THAT(flow.text, HasSubstr("INTEGER Buf_ITR_0_0 = 1;\nIRSCAN 8, $01;\n"));
    // A flag that is clear leaves its body out, and the ELSEIF is tested.
    EXPECT_THAT(flow.text, Not(HasSubstr("$04")));
    // Tests are written the other way round: for "Tries == 4" the program jumps past the body when
    // the value is not 4.
    EXPECT_THAT(flow.text, HasSubstr("IF(Tries_0_0 != 4) THEN GOTO LABEL_JUMP_0_3;\nIRSCAN 8, $05;\n"));
}

TEST_F(StaplFlowTest, AnIfWithAnElseJumpsOverTheElseBody)
{
    // "Count != 2" becomes a jump on "== 2" to label 1, the ELSE body, and the first body ends
    // with a jump to label 2 behind it. Assigning the status flag to itself changes nothing; it
    // only gives the label a statement.
    EXPECT_EQ(Between(flow.text, "INTEGER Count_0_0", "IF(Tries"), "INTEGER Count_0_0 = 2;\n"
                                                                   "IF(Count_0_0 == 2) THEN GOTO LABEL_JUMP_0_1;\n"
                                                                   "IRSCAN 8, $02;\n"
                                                                   "GOTO LABEL_JUMP_0_2;\n\n'ELSE \n"
                                                                   "LABEL_JUMP_0_1: STATUS_FLAG_0 = STATUS_FLAG_0;\n"
                                                                   "IRSCAN 8, $03;\n"
                                                                   "LABEL_JUMP_0_2: STATUS_FLAG_0 = STATUS_FLAG_0;\n");
}

TEST_F(StaplFlowTest, ADataFieldIsComparedElementByElement)
{
    // The program compares bit by bit with a constant array. The first difference jumps to label
    // 6, the ELSE body; a loop that runs to its end goes on to label 5, the body for equality,
    // which then jumps to label 7 past the ELSE. The loop uses the field's own index variable.
    EXPECT_EQ(Between(flow.text, "BOOLEAN Buf_COMPARE", "'Start TRY"),
              "BOOLEAN Buf_COMPARE_0_0[8] = $5A;\n"
              "FOR Buf_ITR_0_0 = 0 TO Buf_LENGTH_0_0 -1;\n"
              "IF( Buf_0_0[ Buf_ITR_0_0 ] != Buf_COMPARE_0_0[ Buf_ITR_0_0 ]) THEN GOTO LABEL_JUMP_0_6;\n"
              "NEXT Buf_ITR_0_0;\n"
              "GOTO LABEL_JUMP_0_5;\n"
              "LABEL_JUMP_0_5:\n"
              "DRSCAN 8, $11;\n"
              "GOTO LABEL_JUMP_0_7;\n\n'ELSE \n"
              "LABEL_JUMP_0_6: STATUS_FLAG_0 = STATUS_FLAG_0;\n"
              "DRSCAN 8, $22;\n"
              "LABEL_JUMP_0_7: STATUS_FLAG_0 = STATUS_FLAG_0;\n");
}

TEST_F(StaplFlowTest, AFailedTryRunsItsElseAndAFailingPrintLeavesThroughTheFailureExit)
{
    // The loop repeats the scan without leaving early, and the result is tested once after it: a
    // failure goes to label 8, the ELSE body, and a success to label 9 behind it. The print with a
    // first argument of 1 is followed by a jump to the failure exit, so the statements after the
    // TRY are not reached that way.
    EXPECT_EQ(Between(flow.text, "'Start TRY", "Tries_0_0 = "), "'Start TRY statement\n"
                                                                "FOR TRY_INDEX_0 = 1 TO 2;\n"
                                                                "DRSCAN 8, $00, COMPARE $01, $FF, TRY_RESULT_0;\n"
                                                                "NEXT TRY_INDEX_0;\n' Next TRY iteration\n"
                                                                "IF (!TRY_RESULT_0) THEN GOTO LABEL_JUMP_0_8;\n"
                                                                "GOTO LABEL_JUMP_0_9;\n'End TRY statement\n\n'ELSE \n"
                                                                "LABEL_JUMP_0_8: STATUS_FLAG_0 = STATUS_FLAG_0;\n"
                                                                "PRINT \"Device not ready\";\n"
                                                                "GOTO FAIL_VERIFY_0;\n"
                                                                "LABEL_JUMP_0_9: STATUS_FLAG_0 = STATUS_FLAG_0;\n");
}

TEST_F(StaplFlowTest, VariablesKeepTheirNamesAcrossTheFunctionsOfTheProgram)
{
    // The compact form puts both functions in one procedure, where a name may be declared only
    // once.
    EXPECT_THAT(flow.text, HasSubstr("Tries_0_0 = Tries_0_0 + 1;\n"));
    // The index is set back to 1 along with the assignment, which matters because the comparison
    // loop before it used the same variable.
    EXPECT_THAT(flow.text, HasSubstr("Buf_ITR_0_0 = 1;\nBuf_0_0[(Buf_LENGTH_0_0 - 1)..0] = $A5; \n"));
    // The second function declares Tries again: the program assigns it.
    EXPECT_THAT(flow.text, HasSubstr("Tries_0_0 = 7;\n"));
    EXPECT_THAT(flow.text, Not(HasSubstr("INTEGER Tries_0_1")));
    // fnNext does not declare Buf itself; it tests the array that fnMain declared, under the same
    // name.
    EXPECT_THAT(flow.text, HasSubstr("IF( Buf_0_0[ Buf_ITR_0_0 ] != Buf_COMPARE_0_0[ Buf_ITR_0_0 ]) THEN GOTO "));
}

TEST_F(StaplProgramTest, AFieldOfTheDataBlockIsTestedUnderTheNameItWasDeclaredWith)
{
    // The field comes from the fuse data and is declared in the data block, so its name ends in
    // the program's number alone: ID_0. The constant it is compared with belongs to the procedure
    // and has the longer ending, ID_COMPARE_0_0.
    auto data = std::make_unique<SvpData>();
    AddField(*data, "ID", 8, {"5A"});
    const std::string file = Algorithm(*program, "\"Run\" = { fnMain };",
                                       "function fnMain {\n\tIF (ID != 0x5A) {\n\t\tSIR 8 TDI (0x01);\n\t}\n"
                                       "\tSIR 8 TDI (0x02);\n}\n");
    const StaplProgram p = Write(file, {"Run"}, data);
    ASSERT_EQ(p.rc, 0) << p.errors;
    EXPECT_THAT(p.text, HasSubstr("INTEGER ID_LENGTH_0 = 8;\nBOOLEAN ID_0[8] = $5A; \n"));
    EXPECT_THAT(p.text, HasSubstr("FOR ID_ITR_0 = 0 TO ID_LENGTH_0 -1;\n"
                                  "IF( ID_0[ ID_ITR_0 ] != ID_COMPARE_0_0[ ID_ITR_0 ]) THEN GOTO LABEL_JUMP_0_1;\n"));
}

TEST_F(StaplProgramTest, ConditionsTheProgramCannotTestAreDecidedWhileWritingAndLeaveNoTest)
{
    auto data = std::make_unique<SvpData>();
    AddField(*data, "ID_TDO", 8, {"5A"});
    AddField(*data, "Other", 8, {"5A"});
    // Each IF has a scan value of its own, so the text shows which bodies were kept. A[1] is the
    // second element, 2, because integer arrays count from 0, so $09 is kept and $01 is not.
    // ID_TDO equals 5A, which keeps $02 and drops $08.
    const std::string file = Algorithm(*program, "\"Run\" = { fnMain };",
                                       "int32 A[2] = {1, 2};\nfunction fnMain {\n\tdatastream L[1][8];\n"
                                       "\tIF (A[1] == 1) {\n\t\tSIR 8 TDI (0x01);\n\t}\n"
                                       "\tIF (A[1] == 2) {\n\t\tSIR 8 TDI (0x09);\n\t}\n"
                                       "\tIF (ID_TDO == 0x5A) {\n\t\tSIR 8 TDI (0x02);\n\t}\n"
                                       "\tIF (ID_TDO != 0x5A) {\n\t\tSIR 8 TDI (0x08);\n\t}\n"
                                       "\tIF (L == Other) {\n\t\tSIR 8 TDI (0x03);\n\t}\n"
                                       "\tIF (Nothing == 1) {\n\t\tSIR 8 TDI (0x04);\n\t}\n"
                                       "\tSIR 8 TDI (0x05);\n}\n");
    const StaplProgram p = Write(file, {"Run"}, data);
    ASSERT_EQ(p.rc, 0) << p.errors;
    // The slice ends before the exits, whose own jumps would otherwise spoil the check that no
    // test was written.
    const std::string procedure = Between(p.text, "PROCEDURE DO_PROGRAM_0", "SUCCESS_0");
    // An array element, a field the program does not hold, a missing name.
    EXPECT_THAT(procedure, Not(HasSubstr("THEN GOTO")));
    // The missing name does not fail the function. It leaves a comment in the program, its body is
    // skipped, and writing goes on with the next statement.
    EXPECT_THAT(procedure, HasSubstr("IRSCAN 8, $09;\nIRSCAN 8, $02;\n' Nothing does not exist. \nIRSCAN 8, $05;\n"));
    for (const char* dropped : {"$01", "$08", "$03", "$04"})
        EXPECT_THAT(procedure, Not(HasSubstr(dropped))) << dropped;
}

TEST_F(StaplProgramTest, InTheCompleteFormEachProcedureDeclaresItsVariablesAnew)
{
    // The same algorithm as in the flow tests, but each function is now a procedure that has to
    // declare what it uses. The second Tries therefore is a new variable, Tries_0_1, and not an
    // assignment to Tries_0_0.
    const StaplProgram p = Write(Algorithm(*program, "\"Run\" = { fnMain ! main, fnNext ! next };", kFlow), {"Run"},
                                 nullptr, [](SvpRunner& r) { r.setIsFullSTAPLFile(true); });
    ASSERT_EQ(p.rc, 0) << p.errors;
    EXPECT_THAT(Between(p.text, "PROCEDURE fnMain", "ENDPROC;"), HasSubstr("INTEGER Tries_0_0 = 3;\n"));
    EXPECT_THAT(Between(p.text, "PROCEDURE fnNext", "ENDPROC;"), HasSubstr("INTEGER Tries_0_1 = 7;\n"));
}

TEST_F(StaplFlowTest, TheOverProgrammingCheckIsALoopOfThePrograms)
{
    // The check fails at the first element that is 0 in the first operand and 1 in the second.
    // Both operands are Buf here, so the condition cannot come true; the test is about the form of
    // the loop and its jump to the failure exit.
    EXPECT_THAT(flow.text, HasSubstr("FOR Buf_ITR_0_0 = 0 TO Buf_LENGTH_0_0 -1;\n"
                                     "IF( ( Buf_0_0[ Buf_ITR_0_0] == 0 ) && ( Buf_0_0[ Buf_ITR_0_0] == 1 ) ) THEN "
                                     "GOTO FAIL_VERIFY_0;\nNEXT Buf_ITR_0_0;\n"));
}

} // namespace
} // namespace runnertest
