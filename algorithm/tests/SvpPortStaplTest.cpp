// The STAPL output of the execution interface: the statements of each
// instruction in the frame a program writer gives them, checked against the
// standard's rules for every file written, and byte for byte where the form
// matters.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "algorithm/SvpPort.h"
#include "algorithm/tests/StaplCheck.h"
#include "algorithm/tests/SvpTestUtil.h"

namespace {

using svptest::Filled;
using svptest::ReadFile;
using svptest::Row;
using ::testing::HasSubstr;
using ::testing::Not;

// The declarations a program writer gives the statements of chain file k.
std::string Declarations(int k)
{
    // The chain file number is part of each name except BRENVOK_LOOP, so with k = 0 the port's
    // RESULT_0 or LOOP_INDEX_0 finds its declaration. A statement using a new variable needs a
    // declaration here as well.
    const std::string n = std::to_string(k);
    std::string d;
    for (const char* b : {"RESULT_", "TRY_RESULT_", "LOOP_RESULT_", "LOOP_MAIN_RESULT_"})
        d += "BOOLEAN " + std::string(b) + n + " = 1;\n";
    for (const char* i : {"LOOP_INDEX_", "LOOP_MAX_", "LOOP_COUNT_", "LOOP_MAIN_INDEX_", "LOOP_MAIN_MAX_", "TRY_INDEX_",
                          "REPEAT_INDEX_", "FUSEARRAY_TDI_INDEX_", "FUSEARRAY_TDO_INDEX_", "FUSEARRAY_TDI_PAD_",
                          "FUSEARRAY_TDO_PAD_"})
        d += "INTEGER " + std::string(i) + n + " = 0;\n";
    d += "INTEGER BRENVOK_LOOP = 0;\n";
    // The lengths agree with the array sizes, 64 for the fuse arrays and 32 for the usercode,
    // because the scans slice the arrays by these variables.
    d += "INTEGER FUSEARRAY_TDI_LENGTH_" + n + " = 64;\nINTEGER FUSEARRAY_TDO_LENGTH_" + n + " = 64;\n";
    d += "BOOLEAN FUSEARRAY_TDI_" + n + "[64] = $0123456789ABCDEF;\nBOOLEAN FUSEARRAY_TDO_" + n + "[64];\n";
    d += "BOOLEAN FUSEARRAY_MASK_" + n + "[64];\n";
    d += "BOOLEAN DIR_" + n + "[1];\nBOOLEAN IN_" + n + "[1];\n";
    d += "BOOLEAN USERCODE_TDI_" + n + "[32] = $12345678;\nBOOLEAN USERCODE_TDO_" + n + "[32];\n";
    d += "INTEGER USERCODE_TDI_LENGTH_" + n + " = 32;\nINTEGER USERCODE_TDO_LENGTH_" + n + " = 32;\n";
    // These names carry a second index that the port appends itself: a scan given the name UFM
    // writes UFM_0_0.
    d += "BOOLEAN UFM_" + n + "_0[64];\nINTEGER UFM_LENGTH_" + n + "_0 = 64;\nINTEGER ROW_" + n + "_0 = 1;\n";
    return d;
}

// The labels the statements jump to, and the ends of the program.
std::string Labels(int k)
{
    // EXIT 0 stands first, so a program that gets through the body ends there instead of running
    // on into a failure label. The labels ending in _1 serve the full-file mode, and LABEL_JUMP
    // with 5 serves the tests that pass 5 as their jump label.
    const std::string n = std::to_string(k);
    return "EXIT 0;\nFAIL_VERIFY_" + n + ":\nEXIT 11;\nFAIL_VERIFY_" + n + "_1:\nEXIT 11;\nLOOP_FAILURE_" + n +
           ":\nEXIT 8;\nLOOP_FAILURE_" + n + "_1:\nEXIT 8;\nLABEL_JUMP_" + n + "_5:\nEXIT 10;\n";
}

// Tests hand their calls to Program, which puts them into a complete STAPL file, checks that file
// and gives back just the port's own statements for comparison.
class SvpPortStapl : public ::testing::Test {
protected:
    void SetUp() override
    {
        svptest::ResetEngineSettings();
        m_scratch = std::make_unique<svptest::ScratchDir>(
            "svpport_stapl", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_dir = m_scratch->Dir();
    }

    std::string Path(const char* name = "out.stp") const { return m_scratch->Path(name); }

    // A whole program: the frame, the instructions, the labels and the CRC;
    // the file must pass the conformance check. Returns the statements the
    // port wrote (the text between the frame's parts), line ends as "\n".
    std::string Program(const std::function<void(SvpPort&)>& calls, int k = 0)
    {
        // The name must be set before WriteSTAPL(1) opens the file. The port lives until the
        // function returns, so settings made by the calls do not carry over to the port of the
        // next Program.
        SvpPort port;
        port.SetSTAPLFilename(Path().c_str());
        EXPECT_EQ(port.WriteSTAPL(1), 0);
        port.SetSTAPLChainFileItr(k);
        // With F a verify without a mask compares every bit. A test that wants another value sets
        // it again inside its calls.
        port.setSTAPLMaskValue("F");
        // The markers around the body are STAPL comments, which begin with an apostrophe, so Body
        // can find them without the program changing its meaning.
        const std::string head = "NOTE \"CREATOR\" \"SvpPort tests\";\nACTION PROGRAM = MAIN;\nPROCEDURE MAIN;\n" +
                                 Declarations(k) + "' ---- body\n";
        EXPECT_EQ(port.WriteSTAPLData(head.c_str()), 0);
        calls(port);
        const std::string tail = "' ---- end\n" + Labels(k) + "ENDPROC;\n";
        EXPECT_EQ(port.WriteSTAPLData(tail.c_str()), 0);
        // The CRC is written after all other text because it covers what stands before it.
        // WriteSTAPL(0) then closes the file, and only after that is it read back.
        EXPECT_EQ(port.WriteSTAPLCRC(), 0);
        EXPECT_EQ(port.WriteSTAPL(0), 0);
        const std::string text = ReadFile(Path());
        EXPECT_EQ(svptest::CheckStapl(text), std::vector<std::string>{}) << text;
        return Body(text);
    }

    static std::string Body(const std::string& text)
    {
        // Carriage returns are dropped first, since the markers and the expected texts are written
        // with plain line feeds.
        std::string lf;
        for (const char c : text)
            if (c != '\r')
                lf += c;
        const size_t from = lf.find("' ---- body\n");
        const size_t to = lf.find("' ---- end\n");
        // Without both markers the whole text is returned, so the failing comparison shows what
        // the file really held.
        if (from == std::string::npos || to == std::string::npos)
            return lf;
        // 12 is the length of the opening marker with its line feed; it must change together with
        // the marker's text.
        return lf.substr(from + 12, to - from - 12);
    }

    std::unique_ptr<svptest::ScratchDir> m_scratch;
    std::filesystem::path m_dir;
};

// One call of each kind, compared byte for byte. The header and trailer appear by length alone,
// the frequency only as a comment in hertz, and 1.0 ms becomes 1000 USEC, while a time of zero
// leaves the USEC part out.
TEST_F(SvpPortStapl, StatementsOfEachInstruction)
{
    const std::string body = Program([](SvpPort& p) {
        p.SetHIR(8, nullptr);
        p.SetTIR(0, nullptr);
        p.SetHDR(1, Row("1").get());
        p.SetTDR(0, nullptr);
        p.SetENDIR(PAUSE_IR);
        p.SetENDDR(IDLE);
        p.SetFrequency(1.0e6f);
        p.State(RESET);
        p.RunTest(IDLE, 100, 1.0f);
        p.RunTest(PAUSE_DR, 0, 0.0f);
        EXPECT_EQ(p.SIR(8, Row("16").get(), nullptr, nullptr), 0);
        p.SDRVerify(32, Row("12345678").get(), Row("ABCDEF01").get(), Row("FFFF0000").get());
        p.SDRVerify(6, Row("3F").get(), Row("15").get(), nullptr);
        p.SDRVerify(12, Row("ABC").get(), Row("123").get(), nullptr);
        // The STAPL form multiplies the count by eight, so 2 becomes DRSCAN 16 for the two bytes
        // A55A.
        p.BSDR(2, Row("A55A").get(), nullptr, nullptr);
        p.SetPin(PIN_TRST, LOW);
        // The leading exclamation marks are removed and each line becomes a STAPL comment of its
        // own.
        p.WriteLOGComment("! Erase\n! Program the device");
    });
    EXPECT_EQ(body, "PREIR\t8;\nPOSTIR\t0;\nPREDR\t1;\nPOSTDR\t0;\nIRSTOP\tIRPAUSE;\nDRSTOP\tIDLE;\n"
                    "' FREQUENCY\t1000000;\nSTATE\tRESET;\nWAIT\tIDLE,\t100 CYCLES,\t1000  USEC;\n"
                    "WAIT\tDRPAUSE,\t0 CYCLES;\n"
                    "IRSCAN 8, $16;\n"
                    "DRSCAN 32, $12345678, COMPARE $ABCDEF01, $FFFF0000, RESULT_0;\n"
                    "IF (!RESULT_0) THEN GOTO FAIL_VERIFY_0;\n"
                    "DRSCAN 6, $3F, COMPARE $15, $3F, RESULT_0;\nIF (!RESULT_0) THEN GOTO FAIL_VERIFY_0;\n"
                    "DRSCAN 12, $ABC, COMPARE $123, $FFF, RESULT_0;\nIF (!RESULT_0) THEN GOTO FAIL_VERIFY_0;\n"
                    "DRSCAN 16, $A55A;\n"
                    "\n'NOTE \"VECTOR\" \"ON\";\nVMAP \"**TRST**\";\nDIR_0[0] = 1;\nIN_0[0] = 0;\n"
                    "VECTOR DIR_0[0], IN_0[0];\n"
                    "'Erase\n'Program the device\n");
}

TEST_F(SvpPortStapl, HeaderTrailerAndEndStatesReachTheEngine)
{
    Program([](SvpPort& p) {
        p.SetHDR(2, Row("3").get());
        p.SetTIR(5, nullptr);
        // Set to a different length than the header, so the check for 2 below would notice if it
        // overwrote SetHDR's value.
        p.SetUHDR(7, nullptr);
        p.SetENDDR(PAUSE_DR);
    });
    EXPECT_EQ(fnGetHDR(), 2);
    EXPECT_EQ(fnGetTIR(), 5);
    EXPECT_EQ(fnGetEndDR(), PAUSE_DR);
}

TEST_F(SvpPortStapl, GeneratedMasksFollowTheMaskValue)
{
    struct Case {
        int bits;
        const char* value;
        const char* mask;
    };
    // The mask is cut to the scan's length and written with one digit for each started group of
    // four bits: 6 bits give $3F, 10 bits $3FF, 1 bit $1. A value that is no hex digit, such as X,
    // gives zeros.
    const Case cases[] = {{6, "F", "$3F"}, {6, "0", "$00"}, {1, "F", "$1"}, {1, "0", "$0"},
                          {12, "F", "$FFF"}, {12, "0", "$000"}, {10, "F", "$3FF"}, {8, "X", "$00"}};
    for (const Case& c : cases) {
        const std::string body = Program([&](SvpPort& p) {
            p.setSTAPLMaskValue(c.value);
            p.SDRVerify(c.bits, Row("0").get(), Row("0").get(), nullptr);
        });
        EXPECT_THAT(body, HasSubstr(std::string(", ") + c.mask + ", RESULT_0;")) << c.bits << " " << c.value;
    }
}

TEST_F(SvpPortStapl, CompressedDataDecodesToTheRow)
{
    // 1000 bits: zeros with a few ones, compressible; its bit 0 is the
    // row's last byte.
    auto row = Filled(125, 0);
    // 1000 bits are 125 bytes, so index 124 is the last. Different values at the two ends show the
    // order: 0x81 from the end of the row decodes as the first byte and 0x80 as the last.
    row->WriteData(124, static_cast<unsigned char>(0x81));
    row->WriteData(0, static_cast<unsigned char>(0x80));
    const std::string body = Program([&](SvpPort& p) { p.SDR(1000, row.get(), nullptr, nullptr); });
    ASSERT_THAT(body, HasSubstr("DRSCAN 1000, @"));
    // Cuts out the text between the @ that marks compressed data and the semicolon that ends the
    // statement.
    const std::string text = body.substr(body.find('@') + 1, body.find(';') - body.find('@') - 1);
    std::vector<unsigned char> bytes;
    std::string why;
    ASSERT_TRUE(svptest::AcaDecodeText(text, 2, bytes, why)) << why;
    ASSERT_EQ(bytes.size(), 125u);
    EXPECT_EQ(bytes[0], 0x81);
    EXPECT_EQ(bytes[124], 0x80);

    const std::string plain = Program([&](SvpPort& p) {
        // Without compression the row is written in hex from its first byte on, so the literal
        // starts with 80 and then zeros.
        p.setSTAPLWriteACAFormat(false);
        p.SDR(1000, row.get(), nullptr, nullptr);
    });
    EXPECT_THAT(plain, HasSubstr("DRSCAN 1000, $80000000"));
}

// However long, a scan is one statement with one literal: no player then
// enters a piece from Pause-DR, where players go on differently.
TEST_F(SvpPortStapl, LongScansAreOneStatement)
{
    // 18750 bytes hold exactly the 150000 bits of the data scan; the instruction scan uses 70000
    // of them.
    auto row = Filled(18750, 0x5A);
    for (const bool aca : {false, true}) {
        SCOPED_TRACE(aca ? "compressed" : "plain");
        const std::string body = Program([&](SvpPort& p) {
            p.setSTAPLWriteACAFormat(aca);
            p.SDRVerify(150000, row.get(), row.get(), nullptr);
            p.SIR(70000, row.get(), nullptr, nullptr);
        });
        EXPECT_THAT(body, HasSubstr(aca ? "DRSCAN 150000, @" : "DRSCAN 150000, $"));
        EXPECT_THAT(body, HasSubstr(aca ? "IRSCAN 70000, @" : "IRSCAN 70000, $"));
        // Equal first and last positions mean a single occurrence. Two failed searches would be
        // equal too, but the checks above have already found the statement.
        EXPECT_EQ(body.find("DRSCAN"), body.rfind("DRSCAN"));
        EXPECT_EQ(body.find("IRSCAN"), body.rfind("IRSCAN"));
        EXPECT_THAT(body, Not(HasSubstr("DRSTOP")));
        EXPECT_THAT(body, Not(HasSubstr("IRSTOP")));
    }
}

TEST_F(SvpPortStapl, ALongScanWhoseResultALoopOrARetryTestsIsOneStatement)
{
    // Pieces would each leave for the failure exit: the loop's own result
    // and its end come after the whole scan.
    auto row = Filled(18750, 0x5A);
    struct Case {
        const char* name;
        std::function<void(SvpPort&)> calls;
        const char* expected;
    };
    // Each mode has its own result variable, and the expected text is the end of the one statement
    // followed by that mode's exit. In the retry, the final 5 is the number in LABEL_JUMP_0_5.
    const Case cases[] = {
        {"polling loop",
         [&](SvpPort& p) {
             p.SetLoopCountMax(10);
             p.SDRLoopVerify(70000, row.get(), row.get(), nullptr);
         },
         "LOOP_RESULT_0;\nIF (LOOP_RESULT_0) THEN LOOP_INDEX_0 = LOOP_MAX_0;\nNEXT LOOP_INDEX_0;\n"
         "IF (!LOOP_RESULT_0) THEN GOTO LOOP_FAILURE_0;\n"},
        {"main loop",
         [&](SvpPort& p) {
             p.SetSTAPLLoopMain(true);
             p.SDRVerify(150000, row.get(), row.get(), nullptr);
         },
         "LOOP_MAIN_RESULT_0;\nIF (LOOP_MAIN_RESULT_0) THEN LOOP_MAIN_INDEX_0 = LOOP_MAIN_MAX_0;\n"},
        {"retry",
         [&](SvpPort& p) {
             p.SetSTAPLTry(2);
             p.SDRVerify(150000, row.get(), row.get(), row.get(), nullptr, nullptr, 5);
         },
         "TRY_RESULT_0;\nIF (!TRY_RESULT_0) THEN GOTO LABEL_JUMP_0_5;\n"},
    };
    for (const Case& c : cases) {
        const std::string body = Program([&](SvpPort& p) {
            p.setSTAPLWriteACAFormat(false);
            c.calls(p);
        });
        EXPECT_EQ(body.find("DRSCAN"), body.rfind("DRSCAN")) << c.name;
        EXPECT_THAT(body, Not(HasSubstr("DRSTOP"))) << c.name;
        // The exclamation mark stands directly before RESULT_0 in the pattern, so the tests of
        // LOOP_RESULT_0 and TRY_RESULT_0 do not match it.
        EXPECT_THAT(body, Not(HasSubstr("(!RESULT_0)"))) << c.name;
        EXPECT_THAT(body, HasSubstr(c.expected)) << c.name;
    }
}

TEST_F(SvpPortStapl, AReadCapturesWhatItShiftsOut)
{
    auto row = Filled(8750, 0x00);
    const std::string body = Program([&](SvpPort& p) {
        // The frame declares only UFM_0_0, so this array and its length are declared here for the
        // file to pass the conformance check. The 8750 bytes of the row make the 70000 bits.
        p.WriteSTAPLData("INTEGER BIG_LENGTH_0_0 = 70000;\nBOOLEAN BIG_0_0[70000];\n");
        // A scan longer than the pieces of the long form is one capture.
        p.GetStaplFlags().capture = true;
        p.SDR(70000, row.get(), row.get(), nullptr, nullptr, "BIG");
        // In the repeat loop too, without the fuse-array indexes; a mask
        // changes nothing.
        p.WriteSTAPLData("FOR REPEAT_INDEX_0 = 1 TO 2;\n");
        // SetSTAPLRepeat only tells the port that it is inside a loop; the test writes the FOR and
        // NEXT statements itself.
        p.SetSTAPLRepeat(true);
        // Set again because one scan uses the flag up.
        p.GetStaplFlags().capture = true;
        p.SDR(64, Row("0").get(), Row("0").get(), Row("FFFFFFFFFFFFFFFF").get(), nullptr, "UFM");
        p.SetSTAPLRepeat(false);
        p.WriteSTAPLData("NEXT REPEAT_INDEX_0;\n");
        // The flag is spent: the next scan compares.
        p.SDR(8, Row("00").get(), Row("00").get(), nullptr, nullptr, "UFM");
    });
    EXPECT_THAT(body, HasSubstr("DRSCAN 70000, @"));
    EXPECT_THAT(body, HasSubstr(", CAPTURE BIG_0_0[(BIG_LENGTH_0_0 -1)..0];\n"));
    EXPECT_THAT(body, HasSubstr("FOR REPEAT_INDEX_0 = 1 TO 2;\nDRSCAN 64, $0000000000000000, CAPTURE "
                                "UFM_0_0[(UFM_LENGTH_0_0 -1)..0];\nNEXT REPEAT_INDEX_0;\n"));
    EXPECT_THAT(body, HasSubstr("DRSCAN 8, $00, COMPARE $00, $FF, RESULT_0;\n"));
    // The whole body has one COMPARE, that of the last scan, so neither capture wrote one.
    EXPECT_EQ(body.find("COMPARE"), body.rfind("COMPARE"));

    SvpPort port;
    port.SetSTAPLFilename(Path("refused.stp").c_str());
    ASSERT_EQ(port.WriteSTAPL(1), 0);
    port.GetStaplFlags().capture = true;
    // The name starts with a digit and so is no STAPL identifier. The flag is spent on a refused
    // scan as well, so it cannot turn a later scan into a capture.
    EXPECT_EQ(port.SDR(8, Row("00").get(), Row("00").get(), nullptr, nullptr, "1st[0]"), kSvpRefused);
    EXPECT_FALSE(port.GetStaplFlags().capture);
}

TEST_F(SvpPortStapl, PollingLoopTestsTheResultItCompares)
{
    const std::string body = Program([](SvpPort& p) {
        p.SetLoopCountMax(10);
        p.SetLoopDelay(PAUSE_DR, 0, 2.0f);
        p.SDRLoopVerify(8, Row("00").get(), Row("01").get(), Row("03").get());
    });
    // A match ends the FOR loop by setting its index to the maximum, so the real number of tries
    // is kept in LOOP_COUNT_0. It is printed only above 1, just as a live poll that matches at
    // once logs no count.
    EXPECT_EQ(body, "\nBRENVOK_LOOP = 1;\nLOOP_MAX_0 = 10;\nFOR LOOP_INDEX_0 = 1 TO LOOP_MAX_0;\n"
                    "LOOP_COUNT_0 = LOOP_INDEX_0;\nWAIT\tDRPAUSE,\t2000  USEC;\n"
                    "STATE DRPAUSE DREXIT2 DRUPDATE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;\n"
                    "DRSCAN 8, $00, COMPARE $01, $03, LOOP_RESULT_0;\n"
                    "IF (LOOP_RESULT_0) THEN LOOP_INDEX_0 = LOOP_MAX_0;\nNEXT LOOP_INDEX_0;\n"
                    "IF (!LOOP_RESULT_0) THEN GOTO LOOP_FAILURE_0;\n"
                    "IF (LOOP_COUNT_0 > 1) THEN PRINT \"\t Number of Loops = \", LOOP_COUNT_0, \"/\",LOOP_MAX_0;\n"
                    "BRENVOK_LOOP = 0;\n\n");
}

TEST_F(SvpPortStapl, LoopsEndAlsoWithoutACompare)
{
    const std::string body = Program([](SvpPort& p) {
        p.SetBeginLoop(3);
        p.SDR(8, Row("A5").get(), nullptr, nullptr);
        // No compare closed this loop, so SetEndLoop has to write the NEXT and clear BRENVOK_LOOP.
        p.SetEndLoop();
        // Full-file mode adds _1 to the failure label, which is why Labels defines both forms.
        p.SetFullSTAPLFile(true);
        p.SetBeginLoop(2);
        // This compare ends the loop itself, so the SetEndLoop after it must add nothing: a second
        // NEXT would have no FOR.
        p.SDRVerify(8, Row("A5").get(), Row("00").get(), Row("FF").get());
        p.SetEndLoop(); // the compare closed it
    });
    EXPECT_THAT(body, HasSubstr("DRSCAN 8, $A5;\nNEXT LOOP_INDEX_0;\nBRENVOK_LOOP = 0;\n"));
    EXPECT_THAT(body, HasSubstr("GOTO LOOP_FAILURE_0_1;\n"));
}

TEST_F(SvpPortStapl, TryModesJumpToTheirLabel)
{
    const std::string two = Program([](SvpPort& p) {
        // Mode 2 tests TRY_RESULT_0 and jumps after the scan. Back in mode 0 the same arguments
        // give the ordinary failure exit, and the label number 5 is ignored.
        p.SetSTAPLTry(2);
        p.SDRVerify(8, Row("01").get(), Row("02").get(), Row("FF").get(), nullptr, nullptr, 5);
        p.SetSTAPLTry(0);
        p.SDRVerify(8, Row("01").get(), Row("02").get(), Row("FF").get(), nullptr, nullptr, 5);
    });
    EXPECT_EQ(two, "DRSCAN 8, $01, COMPARE $02, $FF, TRY_RESULT_0;\nIF (!TRY_RESULT_0) THEN GOTO LABEL_JUMP_0_5;\n"
                   "DRSCAN 8, $01, COMPARE $02, $FF, RESULT_0;\nIF (!RESULT_0) THEN GOTO FAIL_VERIFY_0;\n");
    const std::string one = Program([](SvpPort& p) {
        // In mode 1 the caller opens the FOR loop and the scan writes its NEXT, followed by the
        // jump taken when no try succeeded.
        p.WriteSTAPLData("FOR TRY_INDEX_0 = 1 TO 3;\n");
        p.SetSTAPLTry(1);
        p.SDRVerify(8, Row("01").get(), Row("02").get(), Row("FF").get(), nullptr, nullptr, 5);
    });
    EXPECT_THAT(one, HasSubstr("TRY_RESULT_0;\nNEXT TRY_INDEX_0;\n' Next TRY iteration\n"
                               "IF (!TRY_RESULT_0) THEN GOTO LABEL_JUMP_0_5;\n"));
    EXPECT_THAT(one, Not(HasSubstr("RESULT_0) THEN GOTO FAIL_VERIFY_0")));
}

TEST_F(SvpPortStapl, FuseArraysUsercodeAndCapture)
{
    const std::string body = Program([](SvpPort& p) {
        // The name is written in capitals with the chain file number. Given the TDI name for both
        // sides, the port first copies that array into the TDO array, so the compare reads the
        // same usercode.
        p.SDRVerify(32, Row("0").get(), Row("0").get(), Row("FFFFFFFF").get(), "Usercode_TDI", "Usercode_TDI");
        p.SDR(64, Row("0").get(), nullptr, nullptr, "FuseArray_TDI[0]");
        p.setIsSTAPLTDO(true);
        // The flag makes this scan a capture, and the subscript in the name is cut off: the port
        // adds its own range, from UFM_LENGTH_0_0.
        p.SDR(64, Row("0").get(), Row("0").get(), nullptr, nullptr, "UFM [0..63]");
        p.WriteSTAPLData("FOR REPEAT_INDEX_0 = 1 TO 1;\n");
        p.SetSTAPLRepeat(true);
        // Both flags are set right before the scan so that it takes its data from the fuse arrays.
        // With length 64, pad 0 and REPEAT_INDEX_0 at 1, the index is 64 - 0 - 64 * 0 = 64, which
        // selects bits 63 down to 0.
        p.setIsSTAPLTDI(true);
        p.setIsSTAPLTDO(true);
        p.SDRVerify(64, Row("0").get(), Row("0").get(), Row("0").get(), "FuseArray_TDI", "FuseArray_TDO");
        p.SetSTAPLRepeat(false);
        p.WriteSTAPLData("NEXT REPEAT_INDEX_0;\n");
        // From here the array index is computed from ROW_0_0 in place of the repeat index. It
        // holds for one scan, so the last scan is written as a plain literal again.
        EXPECT_EQ(p.SetSTAPLFuseOutputType(true, "ROW"), 0);
        p.setIsSTAPLTDI(true);
        p.SDR(64, Row("0").get(), nullptr, nullptr, "FuseArray_TDI");
        p.SDR(8, Row("AA").get(), nullptr, nullptr); // the function loop ended with the scan before
    });
    EXPECT_THAT(body, HasSubstr("USERCODE_TDO_0[(USERCODE_TDO_LENGTH_0 - 1)..0] = "
                                "USERCODE_TDI_0[(USERCODE_TDI_LENGTH_0 - 1)..0];\n"
                                "DRSCAN 32, USERCODE_TDI_0[(32-1)..0], COMPARE USERCODE_TDO_0[(32-1)..0], $FFFFFFFF,"
                                " RESULT_0;\n"));
    EXPECT_THAT(body, HasSubstr("DRSCAN 64, FUSEARRAY_TDI_0[(FUSEARRAY_TDI_LENGTH_0-1)..0];\n"));
    EXPECT_THAT(body, HasSubstr("DRSCAN 64, $0000000000000000, CAPTURE UFM_0_0[(UFM_LENGTH_0_0 -1)..0];\n"));
    EXPECT_THAT(body, HasSubstr("FUSEARRAY_TDI_INDEX_0 = FUSEARRAY_TDI_LENGTH_0 - FUSEARRAY_TDI_PAD_0 - ( "
                                "(FUSEARRAY_TDI_PAD_0 + 64) * (REPEAT_INDEX_0 - 1) );\n"));
    EXPECT_THAT(body, HasSubstr("DRSCAN 64, FUSEARRAY_TDI_0[(FUSEARRAY_TDI_INDEX_0 - 1)..(FUSEARRAY_TDI_INDEX_0 - "
                                "64)], COMPARE  FUSEARRAY_TDO_0[(FUSEARRAY_TDO_INDEX_0 - 1)..(FUSEARRAY_TDO_INDEX_0 - "
                                "64)], FUSEARRAY_MASK_0[(FUSEARRAY_TDO_INDEX_0 - 1)..(FUSEARRAY_TDO_INDEX_0 - 64)], "
                                "RESULT_0;\n"));
    EXPECT_THAT(body, HasSubstr("* (ROW_0_0 - 1) ) ;\n"));
    EXPECT_THAT(body, HasSubstr("DRSCAN 8, $AA;\n"));
}

TEST_F(SvpPortStapl, NamesAndStatesSTAPLCannotCarryAreRefused)
{
    const std::string body = Program([](SvpPort& p) {
        EXPECT_EQ(p.SetSTAPLFuseOutputType(true, nullptr), kSvpRefused);
        // The semicolon would end the statement and start another one, so the name is refused
        // before it gets into the file.
        EXPECT_EQ(p.SetSTAPLFuseOutputType(true, "N; EXIT 0"), kSvpRefused);
        p.setIsSTAPLTDO(true);
        EXPECT_EQ(p.SDR(8, Row("0").get(), Row("0").get(), nullptr, nullptr, "a+b"), kSvpRefused);
        p.setIsSTAPLTDO(false);
        // A STAPL program can stop only in RESET, IDLE, IRPAUSE or DRPAUSE, so shift and capture
        // states have no form.
        EXPECT_EQ(p.State(SHIFT_DR), kSvpRefused);
        EXPECT_EQ(p.State(qorEXECUTE), kSvpRefused);
        EXPECT_EQ(p.SetENDDR(CAPTURE_DR), kSvpRefused);
        EXPECT_EQ(p.RunTest(SHIFT_IR, 5, 0), kSvpRefused);
        EXPECT_EQ(p.SetPin(static_cast<ePinName>(8), HIGH), kSvpRefused);
        EXPECT_EQ(p.SDRwDMASK(8, Row("0").get(), nullptr, Row("FF").get()), 0); // no STAPL form
        EXPECT_EQ(p.SetFrequency(-5.0f), kSvpRefused);
    });
    // The body stays empty: each refusal comes before anything is written, and SDRwDMASK, though
    // it returns 0, writes nothing either.
    EXPECT_EQ(body, "");
}

TEST_F(SvpPortStapl, CommentsCannotLeaveTheirStatement)
{
    const std::string body = Program([](SvpPort& p) {
        // Exclamation marks split the text into separate PRINT statements, and double quotes
        // become single ones, so EXIT 0 stays inside the string. With false as the last argument,
        // every line of the output is commented out.
        p.WriteSTAPLComment("! Erase ! 50% \"done\"; EXIT 0; PRINT \"", true);
        p.WriteSTAPLComment("! first\nEXIT 3;", false);
        p.WriteLOGComment("! one\nEXIT 4;");
    });
    EXPECT_EQ(body, "\n\nPRINT \"\t Erase\";\nPRINT \"\t 50% 'done'; EXIT 0; PRINT '\";\n\n"
                    "\n\n'PRINT \"\t first\";\n'PRINT \"\tEXIT 3;\";\n\n"
                    "'one\n'EXIT 4;\n");
}

TEST_F(SvpPortStapl, CrcCoversWhatTheFileHeldBefore)
{
    SvpPort port;
    // 0x906E is the well-known check value of the X.25 CRC-16 for these nine digits.
    EXPECT_EQ(port.CalcSTAPLCRC("123456789", 9), 0x906E);
    // Carriage returns are not counted, so six bytes with CR LF give the same value as four with
    // LF.
    EXPECT_EQ(port.CalcSTAPLCRC("a\r\nb\r\n", 6), port.CalcSTAPLCRC("a\nb\n", 4));

    port.SetSTAPLFilename(Path().c_str());
    ASSERT_EQ(port.WriteSTAPL(1), 0);
    port.WriteSTAPLData(("NOTE \"A\" \"B\";\nACTION P = MAIN;\nPROCEDURE MAIN;\n" + Declarations(0)).c_str());
    port.SIR(8, Row("16").get(), nullptr, nullptr);
    ASSERT_EQ(port.WriteSTAPL(0), 0);
    // Mode 2 goes on at the end of the existing file, where mode 1 starts a new one. The CRC
    // written at the end has to include the part from before the file was closed.
    ASSERT_EQ(port.WriteSTAPL(2), 0);
    port.SIR(8, Row("17").get(), nullptr, nullptr);
    port.WriteSTAPLData(("' ---- end\n" + Labels(0) + "ENDPROC;\n").c_str());
    port.WriteSTAPLCRC();
    ASSERT_EQ(port.WriteSTAPL(0), 0);
    EXPECT_EQ(svptest::CheckStapl(ReadFile(Path())), std::vector<std::string>{});
}

TEST_F(SvpPortStapl, AFileThatCannotBeWrittenFailsItsInstructions)
{
    svptest::WriteFile(Path(), "keep\r\n");
    ::chmod(Path().c_str(), 0444);
    ::chmod(m_dir.c_str(), 0777);
    const std::string path = Path();
    // Run without privileges because root may write to a read-only file regardless of its mode.
    // The instructions after the failed open have to report the failure too.
    EXPECT_TRUE(svptest::AsUnprivileged([&] {
        SvpPort port;
        port.SetSTAPLFilename(path.c_str());
        return port.WriteSTAPL(1) == kSvpFailed && port.SIR(8, Row("16").get(), nullptr, nullptr) == kSvpFailed &&
               port.WriteSTAPLData("x") == kSvpFailed;
    }));
    // The failed open must not have cut the file short: its old content is still there.
    EXPECT_EQ(ReadFile(Path()), "keep\r\n");

    if (!std::filesystem::exists("/dev/full"))
        return;
    SvpPort full;
    full.SetSTAPLFilename("/dev/full");
    // The device /dev/full opens normally and fails at the first real write, so the error can only
    // appear later.
    ASSERT_EQ(full.WriteSTAPL(2), 0);
    // 300000 equal bytes would compress to very little and might wait in a buffer until the close.
    // As plain hex they make 600000 digits, enough for the write to fail within SDR. The close
    // then reports the failure again.
    auto row = Filled(300000, 0x3C);
    full.setSTAPLWriteACAFormat(false);
    EXPECT_EQ(full.SDR(2400000, row.get(), nullptr, nullptr), kSvpFailed);
    EXPECT_EQ(full.WriteSTAPL(0), kSvpFailed);
}

TEST_F(SvpPortStapl, MessagesStayOutOfTheLogWhileSTAPLIsWritten)
{
    const std::string log = Path("run.log");
    fnSetLogFileName(log.c_str());
    Program([](SvpPort& p) { p.WriteMessageComment("hello"); });
    // Outside STAPL output the same call writes to the log even without debug mode; here the log
    // file is not even created.
    EXPECT_FALSE(std::filesystem::exists(log));
}

} // namespace
