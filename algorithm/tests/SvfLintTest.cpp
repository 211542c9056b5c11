/*
 * Feeds SVF text to the checker and compares the return code, the message and the line number with
 * what each case expects. Most tests are tables whose rows go through one helper, which calls
 * CheckText afresh for each row, so state such as scan lengths or the current TAP state carries
 * over between statements of a row but not between rows. The later tests use files: they cover the
 * logging entry function, reading in blocks, and a set of SVF files that must pass. Expected
 * messages are compared as whole strings, so rewording a message in the checker breaks the rows
 * that quote it.
 */
#include <gtest/gtest.h>

#include <string>

#include "AlgorithmTestUtil.h"
#include "algorithm/SvfLint.h"

using namespace algotest;

namespace {

struct Case {
    // A std::string and not a C string, because one row holds a zero byte in the middle of its
    // text.
    std::string svf;
    // Empty: the file passes. Else the error text after "Error at or near
    // line N: ".
    std::string error;
    // Compared only when an error is expected. It defaults to 1, so rows give it only when the
    // text runs over several lines.
    int line = 1;
};

// The token is quoted in the letter case of the input, so lsdr is reported as lsdr. An empty token
// is what the checker reports when the text ends too early, and also for an empty quoted text.
std::string Syntax(const std::string& token)
{
    return "syntax error: '" + token + "': undeclared identifier";
}

void Check(const Case& c)
{
    svflint::Finding f;
    const int rc = svflint::CheckText(c.svf, &f);
    // A passing case needs only the return code 0; the finding is printed if that fails but is not
    // compared.
    if (c.error.empty()) {
        EXPECT_EQ(rc, 0) << c.svf << "\n" << f.message;
        return;
    }
    EXPECT_EQ(rc, -1) << c.svf;
    EXPECT_EQ(f.message, "Error at or near line " + std::to_string(c.line) + ": " + c.error) << c.svf;
    EXPECT_EQ(f.line, c.line) << c.svf;
}

} // namespace

TEST(SvfLintTest, ScansAndTheirFields)
{
    const Case cases[] = {
        {"SDR 8 TDI(FF);", ""},
        {"sdr 8 tdi (ff);", ""},
        {"lsdr 8 tdi(ff);", Syntax("lsdr")},
        {"LSDR 8 TDI(FF) TDO(00) MASK(01);", ""},
        {"SDR 8 TDI(FF) TDI(00);", "duplicate TDI, TDO, MASK or SMASK"},
        {"SDR 8 TDI(FF) MASK(FF) DMASK(0F);", "duplicate TDI, TDO, MASK or SMASK"},
        {"SDR 8 TDI(FF) LVDS(0F) MASK(01);", "duplicate TDI, TDO, MASK or SMASK"},
        {"SDR 8 TDI(FF) READ(00) CRC(0) READ(1);", "duplicate TDI, TDO, MASK or SMASK"},
        {"SDR 8 TDI(FFF);", "TDI string is too long"},
        {"SDR 6 TDI(03F);", ""},
        {"SDR 5 TDI(001F);", "TDI string is too long"},
        {"SDR 8 TDI(F);", ""},
        {"SDR 12 TDI(1E5);", ""},
        {"SDR 8 TDI(1.5);", "invalid Hex number"},
        {"SDR 8 TDI(0xFF);", "invalid Hex number"},
        {"SDR 8x TDI(FF);", "invalid integer number"},
        {"SDR 99999999999 TDI(FF);", "invalid integer number"},
        {"SDR 1E1 TDI(FF);", Syntax("1E1")},
        {"SDR 8 TDI (F ! the high half\nF);", "", 2},
        {"SDR 8 TDI ();", Syntax(")")},
        {"SDR 8 TDI (ON);", Syntax("ON")},
        {"HDR 0;", ""},
        {"HDR 0 TDI(0);", ""},
        {"HDR 0 TDO(0);", "TDO string is too long"},
        {"SDR 0 TDI(0);", "length must be greater than 0"},
        {"SDR 8;", "TDI must be specified in the first SDR"},
        {"TIR 4;", "TDI must be specified in the first TIR"},
        {"SDR 8 TDI(00); SDR 16;", "TDI must be specified if length changed"},
        {"SDR 8 TDI(00); SDR 8;", ""},
        {"SIR 8 TDI(00); SDR 8;", "TDI must be specified in the first SDR"},
        {"LCOUNT 5;", ""},
        {"LCOUNT 5; HDR 8;", "TDI must be specified in the first HDR"},
        {"HDR 8 TDI(00); LCOUNT 5 MASK(FFF); HDR 8;", ""},   // LCOUNT is not checked
        {"SDR 8 RMASK(FF);", Syntax("RMASK")},
        {"SIR 8 TDI(0) CMASK(FF);", Syntax("CMASK")},
        {"SIR 8 READ(00);", Syntax("READ")},
        {"SDR 8 TDI(0) READ(00) RMASK(FF) CRC(1) CMASK(0F);", ""},
        {"SDR 8 TDI(0) READ(000);", "READ string is too long"},
        {"SDR 8 TDI(0) READ(0) RMASK(000);", "RMASK string is too long"},
        {"SDR 8 TDI(0) CRC(000);", "CRC string is too long"},
        {"SDR 8 TDI(0) CRC(0) CMASK(000);", "CMASK string is too long"},
        {"SDR 8 TDI(0) MASK(000);", "MASK string is too long"},
        {"SDR 8 TDI(0) SMASK(000);", "SMASK string is too long"},
        {"SDR 8 TDI(FF) - ;", Syntax("-")},
        {"SDR 8 TDI(FF) + ;", Syntax("+")},
        {"SDR 8 TDI(FF) # ;", Syntax("#")},
        {"SDR 8 TDI(FF) \xE9 ;", Syntax("\xE9")},
        {"SDR 8 TDI(FF)", Syntax("")},
        {"SDR 8 TDI(FF)/;", ""},   // a lone slash is passed over
        {std::string("SDR 8 TDI(FF);\0 anything at all", 31), ""},
        {"SDR 8 TDI(00);\n\nSDR 8 TDI(FFF)\n;", "TDI string is too long", 4},
        {"", Syntax("")},
        {"! only a comment\n// and another\n", Syntax(""), 3},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(SvfLintTest, StatesAndStatePaths)
{
    // A path of several states must begin one step from the current state, while a lone stable
    // state may be named from anywhere: after RUNTEST DRCAPTURE, STATE IDLE passes but STATE IDLE
    // DRSELECT and so on does not. The current state is moved by scans too, as ENDDR DRPAUSE
    // followed by an SDR shows. A bad first step and a bad later step have different messages. In
    // the timing rows, 1000 clocks at 1 MHz take 1 ms and would also exceed the 0.5 ms maximum,
    // but the comparison of minimum with maximum is reported first. FREQUENCY without a value
    // leaves no rate to turn clocks into time, so 2000 clocks pass.
    const Case cases[] = {
        {"STATE IDLE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;", ""},
        // A path begins with a step from the current state (IDLE at first).
        {"STATE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;", ""},
        {"STATE DRPAUSE DREXIT2 DRUPDATE IDLE;", "invalid state path from current state"},
        {"ENDIR IRPAUSE; SIR 8 TDI(ED); STATE IREXIT2 IRUPDATE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;", ""},
        {"RUNTEST DRCAPTURE 10 TCK; STATE DREXIT1 DRPAUSE;", ""},
        {"STATE DRSELECT;", "invalid state path"},
        {"STATE IDLE DRCAPTURE DRPAUSE;", "invalid state path"},
        {"STATE RESET IDLE DRSELECT IRSELECT IRCAPTURE IREXIT1 IRPAUSE IREXIT2 IRUPDATE IDLE;", ""},
        {"STATE IRPAUSE;STATE RESET RESET IDLE;", ""},   // Test-Logic-Reset is one step from anywhere
        {"STATE IDLE DRSELECT RESET IDLE;", ""},
        {"STATE;", Syntax(";")},
        {"STATE TDI;", Syntax("TDI")},
        {"ENDDR DRPAUSE; SDR 8 TDI(0); STATE DRPAUSE DREXIT2 DRUPDATE IDLE;", ""},
        {"ENDDR DRSHIFT;", "stable state must be specified"},
        {"ENDIR IRPAUSE; ENDIR RESET;", ""},
        {"RUNTEST DRCAPTURE 10 TCK;", ""},
        {"RUNTEST DRCAPTURE 10 TCK; STATE IDLE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;",
         "invalid state path from current state"},
        {"RUNTEST DRCAPTURE 10 TCK; STATE IDLE;", ""},
        {"RUNTEST DRSHIFT 10 TCK;", "run state must be stable state"},
        {"RUNTEST 10 TCK ENDSTATE DRCAPTURE;", "end state must be stable state"},
        {"RUNTEST 0 TCK;", "run count must be greater than 0"},
        {"RUNTEST IDLE ENDSTATE IDLE;", Syntax("ENDSTATE")},
        {"RUNTEST 1 SEC 100 TCK;", Syntax("100")},
        {"RUNTEST 1E-3 SEC;", ""},
        {"RUNTEST 1 SEC;", ""},
        {"RUNTEST 1.5E3 TCK;", Syntax("TCK")},
        {"RUNTEST IDLE 100 SCK 1E-2 SEC MAXIMUM 1 SEC ENDSTATE DRPAUSE;", ""},
        {"FREQUENCY 1E6 HZ; RUNTEST 1000 TCK 1E-3 SEC MAXIMUM 5E-4 SEC;", "MIN time is greater than MAX time"},
        {"FREQUENCY 1E6 HZ; RUNTEST 2000 TCK 1E-3 SEC MAXIMUM 1E-3 SEC;", "run count exceeds MAX time"},
        {"FREQUENCY; RUNTEST 2000 TCK 1E-3 SEC MAXIMUM 1E-3 SEC;", ""},
        {"FREQUENCY 1E6 MHZ;", Syntax("MHZ")},
        {"FREQUENCY 1E6 SEC;", Syntax("SEC")},
        {"FREQUENCY 0 HZ;", "frequency must be greater than 0"},
        {"FREQUENCY 1000000 hz;", ""},
        {"FREQUENCY fast HZ;", "invalid integer number"},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(SvfLintTest, TrstPioAndAliases)
{
    // TRST ABSENT has two rules: no TRST may follow it, and no scan, state, PIO or run statement
    // may come before it. Header lengths, end states, frequency, PIOMAP and an earlier TRST ON do
    // not count as such. PIO takes its levels as a single word, so in (H X) the X is refused.
    // PIOMAP has two forms, direction words or level letters before the names, and the first pair
    // decides which one the rest must keep to.
    const Case cases[] = {
        {"TRST ABSENT; SDR 8 TDI(0); TRST OFF;", "no more TRST is allowed after TRST ABSENT"},
        {"SDR 8 TDI(0); TRST ABSENT;", "TRST ABSENT must exist before any SIR, SDR, PIO, STATE and RUNTEST"},
        {"PIO (H); TRST ABSENT;", "TRST ABSENT must exist before any SIR, SDR, PIO, STATE and RUNTEST"},
        {"HDR 0; ENDDR IDLE; FREQUENCY; PIOMAP (IN a); TRST ON; TRST ABSENT;", ""},
        {"TRST ON; TRST ABSENT;", ""},
        {"TRST ABSENT; TRST ABSENT;", "no more TRST is allowed after TRST ABSENT"},
        {"TRST z; TRST Z;", ""},
        {"TRST X;", Syntax("X")},
        {"QOREN ON;", ""},
        {"LDELAY IDLE 10 TCK;", ""},
        {"LDELAY IDLE 0 TCK;", "run count must be greater than 0"},
        {"PIO (HLUDXZ);", ""},
        {"PIO (H X);", Syntax("X")},
        {"PIO ();", Syntax(")")},
        {"PIOMAP (IN a OUT b);", ""},
        {"PIOMAP (H a X b);", ""},
        {"PIOMAP (IN a H b);", Syntax("H")},
        {"PIOMAP (H a IN b);", Syntax("IN")},
        {"PIOMAP (INOUT IN);", Syntax("IN")},
    };
    for (const Case& c : cases)
        Check(c);
}

// What the suite's own SVF writers add to SVF, in the forms they write it.
TEST(SvfLintTest, TheStatementsOfTheSuitesWriters)
{
    const Case cases[] = {
        {"LOOP 3 ;\nSIR 8 TDI(00);\nENDLOOP ;", ""},
        {"LOOP 3;", "LOOP without ENDLOOP"},
        {"ENDLOOP;", "ENDLOOP without LOOP"},
        {"LOOP 2; LOOP 2;", "LOOP inside a LOOP"},
        {"LOOP 0; ENDLOOP;", "loop count must be greater than 0"},
        {"loop 3; endloop;", Syntax("loop")},
        {"QOREN HIGH; QOREN LOW;", ""},
        {"TRST ABSENT; SDR 8 TDI(0); QOREN LOW;", ""}, // the enable pin is no TRST
        {"QOREN high;", Syntax("high")},
        {"UHDR 4;", ""},
        {"UHDR 4; HDR 8;", "TDI must be specified in the first HDR"},
        {"HDR 8 TDI(00); UHDR 4; HDR 8;", ""},
        {"UHDR 4 TDI(FFF);", "TDI string is too long"},
        {"BSDR 16 TDI(1234) TDO(0055) MASK(00FF);", ""},
        {"BSDR 8;", "TDI must be specified in the first SDR"},
        {"BDELAY IDLE 2 TCK 1.50E-003 SEC;", ""},
        {"LDELAY RESET; BDELAY IDLE;", ""},
        {"RUNTEST RESET;", Syntax(";")},
        {"BDELAY IDLE 0 TCK;", "run count must be greater than 0"},
        {"I2C_START; I2C_RESTART; I2C_STOP;", ""},
        {"I2C_START 1;", Syntax("1")},
        {"SDR 8 TDI(00) TDO(5A) CMASK(0F);", ""},
        {"SDR 8 TDI(00) TDO(5A) MASK(FF) CMASK(0F);", "duplicate TDI, TDO, MASK or SMASK"},
        {"SDR 8 TDI(00) TDO(5A) CMASK(0FF);", "MASK string is too long"},
        {"LVDS 2 (1:2,3:4);", ""},
        {"LVDS 2 (1 2);", ""},
        {"LVDS 0 (1:2);", "LVDS pair count must be greater than 0"},
        {"LVDS 1 (1:);", Syntax(")")},
        {"LVDS 1 (a:b);", "invalid integer number"},
        {"SOURCE \"PROMFILE\" \"prom_file_name\" ;", ""},
        {"SOURCE \"PROMBUFF\" 2\n\"A5\n0F\";\nSDR 8 TDI(FFF);", "TDI string is too long", 4},
        {"SOURCE \"PROMBUFF\" 0\n\"00\";", "PROMBUFF count must be greater than 0", 2},
        {"SOURCE \"PROMBUFF\" 1\n\"0G\";", "invalid Hex number", 2},
        {"SOURCE \"PROMFILE\" ;", Syntax(";")},
        {"SOURCE \"PROMFILE\" \"\" ;", Syntax("")},
        {"SOURCE \"OTHER\" \"x\" ;", Syntax("OTHER")},
        {"SOURCE \"PROMBUFF\" 1 \"00;", Syntax("\"00;")},
        {"SDR 8 TDI(\"FF\");", Syntax("FF")},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(SvfLintTest, QuotedTokensAreCutAndTokensHaveNoLengthLimit)
{
    const std::string word(100, 'W');
    // The message quotes only the first 70 of the 100 characters.
    Check({"SDR 8 TDI(0) " + word + ";", Syntax(word.substr(0, 70))});
    // 25000 digits of 4 bits each fill the 100000 bits exactly, so a token cut short or a digit
    // counted twice could show up as a wrong verdict on a long scan.
    const std::string digits(25000, 'A');
    Check({"SDR 100000 TDI(" + digits + ") TDO(" + digits + ");", ""});
    Check({"! " + std::string(10000, 'c') + "\nSDR 8 TDI(0);", "", 2});
}

TEST(SvfLintTest, TheEntryLogsOneLinePerFailureAndPrintsNothing)
{
    TempDir dir("lint");
    const std::string good = dir.File("good.svf");
    const std::string bad = dir.File("bad.svf");
    const std::string log = dir.File("lint.log");
    // The line ends are CR LF here, and the checker must take them as it takes a plain LF.
    WriteFile(good, "SIR 8 TDI(01);\r\nSDR 32 TDI(00000000) TDO(3C7E2EFB) MASK(FFFFFFFF);\r\n");
    WriteFile(bad, "SDR 8 TDI(00);\n\nSDR 8 TDI(FFF)\n;\n");

    // Standard output is captured from here until the end of the entry function's calls, where it
    // must turn out empty.
    testing::internal::CaptureStdout();
    // 99 is a value no call here reports, so it shows whether the entry function wrote the line at
    // all. A passing file sets it to 0.
    int line = 99;
    EXPECT_EQ(fnSvfLint(good.c_str(), log.c_str(), &line), 0);
    EXPECT_EQ(line, 0);
    // After a passing file the log may be missing or empty; either is accepted.
    EXPECT_FALSE(fs::exists(log) && fs::file_size(log) > 0);
    EXPECT_EQ(fnSvfLint(bad.c_str(), log.c_str(), &line), -1);
    EXPECT_EQ(line, 4);
    // Each call numbers its own file from line 1 again.
    WriteFile(good, "SDR 8 TDI(0);\nSTART 2;\n");
    EXPECT_EQ(fnSvfLint(good.c_str(), log.c_str(), &line), -1);
    EXPECT_EQ(line, 2);
    // Both failures are in the log, so the second call appended to it. Each entry ends in CR LF.
    EXPECT_EQ(ReadFile(log), "Error at or near line 4: TDI string is too long\r\n"
                             "Error at or near line 2: syntax error: 'START': undeclared identifier\r\n");

    line = 99;
    EXPECT_EQ(fnSvfLint(dir.File("missing.svf").c_str(), log.c_str(), &line), -1);
    EXPECT_EQ(line, 99);
    EXPECT_EQ(fnSvfLint(good.c_str(), dir.File("no/such/dir/x.log").c_str(), &line), -1);
    EXPECT_EQ(line, 99);
    // Both the log path and the line pointer may be null.
    EXPECT_EQ(fnSvfLint(bad.c_str(), nullptr, nullptr), -1);   // the line goes to the error stream
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    svflint::Finding f;
    EXPECT_EQ(svflint::CheckFile(dir.File("missing.svf"), &f), -1);
    EXPECT_EQ(f.line, 0);
}

// A file is checked as it is read, a block at a time: wherever a block ends
// (inside a word, a number, a hexadecimal value, a quoted text, a comment
// mark or a line end), the file gets the finding its whole text gets, with
// its line. A zero byte ends the file there, as it ends the text.
TEST(SvfLintTest, AFileReadInBlocksGetsTheFindingOfItsWholeText)
{
    TempDir dir("blocks");
    // 1 MiB. The offsets below reach the end of a block only as long as the checker reads in
    // blocks of this size, so the two must change together.
    constexpr std::size_t kBlock = std::size_t(1) << 20;
    // This local type hides the Case at the top of the file within this test.
    struct Case {
        const char* name;
        std::string tail; // what follows the padding, around the first block's end
        // Pins the verdict itself; without it the file and the text could agree on a wrong result.
        bool passes;
    };
    const Case cases[] = {
        {"a scan", "SDR 32 TDI (0123ABCD) TDO (FFFFFFFF) MASK (00000000);\nRUNTEST 1.5E-3 SEC;\n", true},
        {"a word that is no statement", "SDR 8 TDI(00);\nBOGUSWORD 8;\n", false},
        {"a hexadecimal value too long", "SDR 8 TDI (" + std::string(40, '0') + ");\n", false},
        {"a quoted text", "SOURCE \"PROMBUFF\" 2\n\"A5\n0F\";\nSDR 8 TDI(FFF);\n", false},
        {"a comment mark", "//SIR x\nSIR 8 TDI(FF);\n", true},
        {"a zero byte ends the file", "SIR 8 TDI(FF);\n" + std::string(1, '\0') + "anything at all", true},
    };
    for (const Case& c : cases) {
        // The tail starts 12, 8 and 4 bytes before the block's end, right at it, and 4 bytes after
        // it, so the cut falls at different places in its first words.
        for (std::size_t at = kBlock - 12; at <= kBlock + 4; at += 4) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(at));
            // Comment lines up to `at`, then the statements.
            std::string text;
            // Each comment line is 79 bytes long. The loop adds one only while more than 80 bytes
            // are left, so at least 2 bytes remain afterwards and the subtraction below cannot
            // wrap around.
            while (text.size() + 80 < at)
                text += "! " + std::string(76, 'c') + "\n";
            // Blanks and one line end fill up the rest, so the tail begins at offset `at` exactly
            // and at the start of a line.
            text += std::string(at - text.size() - 1, ' ') + "\n" + c.tail;
            const std::string path = dir.File("big.svf");
            WriteFile(path, text);
            svflint::Finding whole, file;
            // The result for the whole text serves as the reference for the file.
            const int textResult = svflint::CheckText(text, &whole);
            EXPECT_EQ(svflint::CheckFile(path, &file), textResult);
            EXPECT_EQ(textResult == 0, c.passes) << whole.message;
            EXPECT_EQ(file.message, whole.message);
            EXPECT_EQ(file.line, whole.line);
        }
    }
}

// Real SVF files from other tools, and the files this project's tests play.
TEST(SvfLintTest, SvfFilesOfOthersAndOfThisProjectPass)
{
    const std::vector<std::string> files = KnownGoodSvfFiles();
    for (const std::string& file : files) {
        svflint::Finding f;
        EXPECT_EQ(svflint::CheckFile(file, &f), 0) << file << ": " << f.message;
    }
}
