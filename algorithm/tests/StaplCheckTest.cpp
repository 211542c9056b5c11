// The STAPL conformance check itself: a program that follows the standard
// passes, and each kind of fault is found.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "algorithm/SvpStaplSink.h"
#include "algorithm/tests/StaplCheck.h"

namespace {

// A program with its CRC statement.
std::string Signed(const std::string& body)
{
    // With four digits the text takes ten bytes including its terminating null, and even eight
    // digits would fit. The sum covers the body exactly as passed, so changing the body after
    // signing makes the CRC statement wrong.
    char crc[16];
    std::snprintf(crc, sizeof crc, "CRC %.4X;", svpport::StaplCrc(body.data(), body.size()));
    return body + crc;
}

const std::string kHead = "NOTE \"CREATOR\" \"test\";\n"
                          "ACTION PROGRAM = DO_IT;\n"
                          "DATA D;\nBOOLEAN R;\nBOOLEAN A[8] = $A5;\nINTEGER I;\nENDDATA;\n"
                          "PROCEDURE DO_IT USES D;\n";
// Statements that run through to the end reach EXIT 0, while GOTO FAIL lands on the second exit.
// The label has to stay, since a jump to a missing label is itself a fault.
const std::string kTail = "EXIT 0;\nFAIL:\nEXIT 11;\nENDPROC;\n";

// Places the statements inside the body of DO_IT and signs the finished text, so a case built this
// way carries a matching CRC and is judged by its statements.
std::string Program(const std::string& statements)
{
    return Signed(kHead + statements + kTail);
}

TEST(StaplCheck, AConformingProgramPasses)
{
    // The compare writes R and the next statement tests it, as the check demands. The STATE path
    // takes one TAP transition at a time, from DRPAUSE through DRUPDATE and round to DRPAUSE
    // again. Literals match their scans: two hexadecimal digits for 8 bits, twelve binary digits
    // for 12.
    const std::string text = Program("IRSTOP IRPAUSE;\nDRSTOP IDLE;\nIRSCAN 8, $16;\n"
                                     "DRSCAN 8, A[7..0], COMPARE $5A, $FF, R;\nIF (!R) THEN GOTO FAIL;\n"
                                     "FOR I = 1 TO 3;\nWAIT IDLE, 10 CYCLES, 100 USEC;\nNEXT I;\n"
                                     "STATE DRPAUSE DREXIT2 DRUPDATE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;\n"
                                     "PRINT \"loops \", I;\n' a comment\nDRSCAN 12, #101010101010;\n");
    // Comparing with an empty list, rather than asking whether the list is empty, makes a failure
    // print the findings.
    EXPECT_EQ(svptest::CheckStapl(text), std::vector<std::string>{});
}

TEST(StaplCheck, EachFaultIsFound)
{
    struct Case {
        const char* fault;
        std::string text;
    };
    // The first two cases skip Signed because the CRC statement is what they test. Cases about the
    // order of the file's parts sign a whole program of their own, since Program can only vary the
    // inside of one procedure. The number 4294967296 is 2 to the power 32, one more than 32 bits
    // hold.
    const Case cases[] = {
        {"no CRC", kHead + kTail},
        {"wrong CRC", kHead + kTail + "CRC 0000;"},
        {"missing semicolon", Program("IRSCAN 8, $16\n")},
        {"undeclared name", Program("DRSCAN 8, $00, COMPARE $00, $FF, NOPE;\n")},
        {"data block not in USES",
         Signed("ACTION P = X;\nDATA D;\nBOOLEAN R;\nENDDATA;\nPROCEDURE X;\nR = 1;\nENDPROC;\n")},
        {"too few hex digits", Program("IRSCAN 8, $6;\n")},
        {"too many hex digits", Program("IRSCAN 4, $16;\n")},
        {"bad compressed data", Program("DRSCAN 80, @Zz;\n")},
        {"goto without label", Program("GOTO NOWHERE;\n")},
        {"for without next", Program("FOR I = 1 TO 2;\n")},
        {"next of another loop", Program("NEXT I;\n")},
        {"unstable wait state", Program("WAIT DRSHIFT, 10 CYCLES;\n")},
        {"wait without time", Program("WAIT IDLE;\n")},
        {"state path skips a state", Program("STATE IDLE DRCAPTURE;\n")},
        {"no state name", Program("STATE;\n")},
        {"drstop not stable", Program("DRSTOP DRSHIFT;\n")},
        {"exit code outside the standard", Program("EXIT 99;\n")},
        {"note inside a procedure", Program("NOTE \"A\" \"B\";\n")},
        {"note after action", Signed("ACTION P = X;\nNOTE \"A\" \"B\";\nPROCEDURE X;\nENDPROC;\n")},
        {"statement outside a procedure", Signed("ACTION P = X;\nPROCEDURE X;\nENDPROC;\nIRSCAN 8, $16;\n")},
        {"action names an unknown procedure", Signed("ACTION P = Y;\nPROCEDURE X;\nENDPROC;\n")},
        {"procedure without end", Signed("ACTION P = X;\nPROCEDURE X;\n")},
        {"integer in a Boolean condition", Program("IF (I + 1) THEN GOTO FAIL;\n")},
        {"compare result is an integer", Program("DRSCAN 8, $00, COMPARE $00, $FF, I;\n")},
        {"capture into a scalar", Program("DRSCAN 8, $00, CAPTURE R;\n")},
        {"string across a line", Program("PRINT \"a\nb\";\n")},
        {"keyword as a name", Program("BOOLEAN WAIT;\n")},
        {"name longer than 32", Program("INTEGER A123456789012345678901234567890123;\n")},
        {"number too large", Program("I = 4294967296;\n")},
        {"statement after CRC", Program("") + "\nIRSCAN 8, $16;"},
        {"vector before vmap", Program("VECTOR A[0], A[1];\n")},
        {"no action", Signed("PROCEDURE X;\nENDPROC;\n")},
    };
    // Any finding satisfies this, whichever fault it names, so a new case should hold no second
    // fault that could hide a miss of the first. A failure prints the case's name and its program.
    for (const Case& c : cases)
        EXPECT_FALSE(svptest::CheckStapl(c.text).empty()) << c.fault << "\n" << c.text;
}

TEST(StaplCheck, AResultNobodyTestsIsFound)
{
    struct Case {
        const char* fault;
        std::string statements;
        const char* finding;
    };
    const Case cases[] = {
        {"never tested", "DRSCAN 8, $00, COMPARE $00, $FF, R;\n", "line 9: the result R of this compare is never tested"},
        {"written again before its test",
         "DRSCAN 8, $00, COMPARE $00, $FF, R;\nDRSCAN 8, $00, COMPARE $00, $FF, R;\nIF (!R) THEN GOTO FAIL;\n",
         "line 9: the result R of this compare is overwritten on line 10 before it is tested"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> findings = svptest::CheckStapl(Program(c.statements));
        // The whole list is compared, so an extra finding fails the case as much as a missing one.
        EXPECT_EQ(findings, std::vector<std::string>{c.finding}) << c.fault;
    }
    // A test in a loop, or after THEN, reads it.
    EXPECT_EQ(svptest::CheckStapl(Program("FOR I = 1 TO 2;\nDRSCAN 8, $00, COMPARE $00, $FF, R;\n"
                                          "IF (R) THEN I = 2;\nNEXT I;\n")),
              std::vector<std::string>{});
}

TEST(StaplCheck, ARangeOfConstantsFitsItsArrayAndItsScan)
{
    // N stays 8; M is set again, so its ranges are not judged.
    const std::string decl = "INTEGER N = 8;\nINTEGER M = 8;\nBOOLEAN B[16];\nM = 4;\n";
    struct Case {
        const char* what;
        std::string statements;
        const char* finding; // null: conforming
    };
    // With N at 8, (N-1)..0 is 7..0, eight bits. The range (2 * N + 3)..12 is 19..12, also eight
    // bits wide, so it fits the scan and only the array's bound of 16 is broken. In the last case
    // M is 4 when the scan runs; judging it by its initial 8 would wrongly report eight bits
    // against four.
    const Case cases[] = {
        {"capture of the scan's width", "DRSCAN 8, $00, CAPTURE B[(N-1)..0];\n", nullptr},
        {"capture wider than the scan", "DRSCAN 4, $0, CAPTURE B[(N - 1)..0];\n",
         "line 13: the range B[7..0] holds 8 bits where 4 are shifted or assigned"},
        {"scan data past the array", "DRSCAN 8, B[(2 * N + 3)..12];\n",
         "line 13: the range B[19..12] lies outside the array of 16 elements"},
        {"assignment of another width", "B[(N-1)..0] = B[15..12];\n",
         "line 13: the range B[15..12] holds 4 bits where 8 are shifted or assigned"},
        {"literal of another width", "B[(N-1)..0] = $5;\n", "line 13: 1 hexadecimal digits for 8 bits"},
        {"a variable's range is not judged", "DRSCAN 4, $0, CAPTURE B[(M-1)..0];\n", nullptr},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> findings = svptest::CheckStapl(Program(decl + c.statements));
        EXPECT_EQ(findings, c.finding ? std::vector<std::string>{c.finding} : std::vector<std::string>{}) << c.what;
    }
}

TEST(StaplCheck, FormsOtherToolsWriteAreTaken)
{
    struct Case {
        const char* what;
        std::string statements;
        bool conforming;
    };
    const Case cases[] = {
        {"array size of constants", "INTEGER N = 4;\nBOOLEAN B[2 * N];\nDRSCAN 8, B[7..0];\n", true},
        {"array size of constants out of the array", "INTEGER N = 4;\nBOOLEAN B[2 * N];\nDRSCAN 8, B[8..1];\n", false},
        {"array of no elements", "INTEGER N = 4;\nBOOLEAN B[N - 4];\n", false},
        {"array size that is no integer", "BOOLEAN B[R];\n", false},
        {"jump out of a loop to its NEXT",
         "FOR I = 1 TO 3;\nIF (I == 2) THEN GOTO OUT;\nNEXT I;\nGOTO DONE;\nOUT:\nI = 3;\nNEXT I;\nDONE:\n", true},
        {"NEXT of a loop still open under another",
         "INTEGER J;\nFOR I = 1 TO 3;\nFOR J = 1 TO 2;\nNEXT I;\nNEXT J;\nNEXT I;\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(svptest::CheckStapl(Program(c.statements)).empty(), c.conforming) << c.what;
}

// A program another maker's tool wrote (array sizes of expressions, jumps
// out of loops to their NEXT, compressed arrays): the check is fair to it
// and still finds a changed byte.
TEST(StaplCheck, AnotherMakersProgramPasses)
{
    // Read in binary so that the line ends reach the check, and its CRC, as they are in the file.
    const std::string path = TARKON_TESTDATA_DIR "/stapl/aero-rtf-recovery.jam";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        GTEST_SKIP() << path << " is absent";
    std::stringstream text;
    text << in.rdbuf();
    const std::string original = text.str();
    EXPECT_EQ(svptest::CheckStapl(original), std::vector<std::string>{});

    std::string changed = original;
    const size_t at = changed.find("NOTE \"DATE\" \"2017");
    // Must stop the test here: with npos the index below would wrap round to 12 and change an
    // unrelated byte.
    ASSERT_NE(at, std::string::npos);
    // Offset 13 is the first digit of the year, after NOTE, the quoted key and the opening quote.
    // 2017 becomes 3017, still a well-formed string, so the CRC is the one thing left to object
    // to.
    changed[at + 13] = '3';
    const std::vector<std::string> findings = svptest::CheckStapl(changed);
    // Stops the test unless there is exactly one finding, which also makes findings[0] valid
    // below.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].find(" given, the file's is "), std::string::npos) << findings[0];
}

TEST(StaplCheck, CrcSkipsCarriageReturns)
{
    // The program is signed with bare line feeds, and the carriage returns go in afterwards
    // without a new CRC. It passes only if the check leaves them out of its sum and accepts them
    // between statements.
    const std::string lf = Program("IRSCAN 8, $16;\n");
    std::string crlf;
    for (const char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(svptest::CheckStapl(crlf), std::vector<std::string>{});
}

} // namespace
