/*
 * Runs the ATE program writer on small vector files and checks the programs, result codes and file
 * counts it gives. A test typically takes an Args from Base, adjusts it, passes it to atetest::Run
 * and reads the output back. Programs are judged byte for byte against golden files, by replay
 * into a Timeline that must equal the one computed from the input, or by exact fragments of text.
 * Input vectors are ordered BSCAN TMS TCK TDI TDO and the default project writes TCK TMS TDI TDO
 * BSCAN, so 01C0X comes out as C10X0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/tests/NonRegularFiles.h"
#include "converters/ateout/AteOut.h"
#include "converters/ateout/AteWriter.h"
#include "converters/tests/AteTestSupport.h"
#include "converters/tests/QorTestSupport.h"

namespace {

using atetest::Args;

// Waits compared to the microsecond.
std::vector<std::pair<size_t, long>> Rounded(const std::vector<std::pair<size_t, double>>& waits)
{
    // Whole microseconds absorb the floating-point error of times that Replay computes, such as
    // 10000 cycles of 0.001 ms; 0.07 ms becomes 70.
    std::vector<std::pair<size_t, long>> out;
    for (const auto& [edges, ms] : waits)
        out.emplace_back(edges, std::lround(ms * 1000));
    return out;
}
using atetest::LinesOf;
using atetest::TextOf;

const char* const kDialects[] = {"tst", "genrad", "hp3070", "hp3065", "tera1800", "teral200"};

std::string Fixture(const std::string& name)
{
    return std::string(TARKON_SOURCE_DIR) + "/converters/tests/data/ate/" + name;
}

// These two dialects write waits in whole milliseconds of at least 1, so Expected has to round the
// input's waits before they are compared.
bool Teradyne(const std::string& dialect)
{
    return dialect == "tera1800" || dialect == "teral200";
}

// A fixed clock in UTC for every test of this file.
class AteOut : public testing::Test {
protected:
    void SetUp() override
    {
        // Golden files are compared byte for byte, so nothing in a program may vary with the
        // machine's time zone or the current time. tzset makes the C library take up the changed
        // TZ.
        setenv("TZ", "UTC0", 1);
        tzset();
        ateout::SetClock([] { return std::time_t{1700000000}; });
    }
    void TearDown() override { ateout::SetClock(nullptr); }

    // Writes the vectors to jtag.tst in the test's folder; legacy and param stay empty. The
    // project pointer does not own: a test that assigns a new project must do so before calling
    // Base, or the Args would point at the destroyed one. A second call overwrites jtag.tst.
    Args Base(const std::string& dialect, const std::string& vectors)
    {
        Args a;
        a.dialect = dialect;
        a.jtag = dir.File("jtag.tst");
        qortest::WriteText(a.jtag, vectors);
        a.out = dir.File("program.out");
        a.project = project.get();
        return a;
    }
    // The files of a numbered run, in number order.
    std::vector<std::string> Numbered(const std::string& extension) const
    {
        std::vector<std::string> files;
        // Stops at the first number without a file, so a gap in the numbering shows up as a count
        // that is too low.
        for (int n = 0;; ++n) {
            const std::string f = ateout::NumberedFileName(dir.File("program.out"), n, extension);
            if (!std::filesystem::exists(f))
                return files;
            files.push_back(f);
        }
    }

    qortest::TempDir dir;
    std::unique_ptr<XcfProject> project = atetest::MakeProject();
};

class Dialects : public AteOut, public testing::WithParamInterface<const char*> {};

TEST_P(Dialects, SmallVectorFileGivesTheGoldenProgram)
{
    const std::vector<uint8_t> vectors = qortest::ReadBytes(Fixture("vectors.tst"));
    Args a = Base(GetParam(), std::string(vectors.begin(), vectors.end()));
    const atetest::Outcome o = atetest::Run(a);
    ASSERT_EQ(o.result, 0);
    EXPECT_EQ(o.files, 1);
    EXPECT_EQ(qortest::ReadBytes(a.out), qortest::ReadBytes(Fixture(std::string("golden.") + GetParam())));
}

TEST_P(Dialects, VectorFilesWithEitherLineEndGiveTheSameProgram)
{
    const std::vector<uint8_t> bytes = qortest::ReadBytes(Fixture("vectors.tst"));
    std::string crlf;
    for (char c : bytes)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Args a = Base(GetParam(), crlf);
    ASSERT_EQ(atetest::Run(a).result, 0);
    EXPECT_EQ(qortest::ReadBytes(a.out), qortest::ReadBytes(Fixture(std::string("golden.") + GetParam())));
}

// Compares meaning instead of text: the program is replayed into clock edges, expected TDO levels
// and waits, and the same three are computed straight from the input vectors.
TEST_P(Dialects, ReplayRebuildsTheEdgesAndWaitsOfTheVectors)
{
    const std::string vectors = atetest::RandomVectors(400, 21);
    Args a = Base(GetParam(), vectors);
    ASSERT_EQ(atetest::Run(a).result, 0);
    bool crlf = false;
    const atetest::Timeline got = atetest::Replay(GetParam(), LinesOf(TextOf(a.out, &crlf)));
    const atetest::Timeline want = atetest::Expected(vectors, Teradyne(GetParam()));
    EXPECT_TRUE(crlf) << "every line ends in CR LF";
    EXPECT_TRUE(got.problems.empty()) << got.problems.front();
    ASSERT_EQ(got.edges.size(), want.edges.size());
    EXPECT_EQ(got.edges, want.edges);
    EXPECT_EQ(got.expected, want.expected);
    EXPECT_EQ(Rounded(got.waits), Rounded(want.waits));
}

// Splitting must not change what the board sees: the files joined in number order replay as one
// program and must give the timeline of the whole input. At 40 vectors per file, 400 vectors have
// to make more than three files.
TEST_P(Dialects, NumberedFilesKeepTheTimeline)
{
    const std::string vectors = atetest::RandomVectors(400, 22);
    Args a = Base(GetParam(), vectors);
    a.numbered = 1;
    a.vectorsPerFile = 40;
    const atetest::Outcome o = atetest::Run(a);
    ASSERT_EQ(o.result, 0);
    EXPECT_FALSE(std::filesystem::exists(a.out)) << "the pattern itself is never written";
    std::string all;
    int files = 0;
    // A dialect writes one extension, so the other three passes find nothing.
    for (const char* ext : {".tst", ".gr", ".pcf", ".asc"}) {
        for (const std::string& f : Numbered(ext)) {
            all += TextOf(f);
            ++files;
        }
    }
    EXPECT_EQ(files, o.files);
    EXPECT_GT(files, 3);
    const atetest::Timeline got = atetest::Replay(GetParam(), LinesOf(all));
    const atetest::Timeline want = atetest::Expected(vectors, Teradyne(GetParam()));
    EXPECT_EQ(got.edges, want.edges);
    EXPECT_EQ(got.expected, want.expected);
    EXPECT_EQ(Rounded(got.waits), Rounded(want.waits));
}

INSTANTIATE_TEST_SUITE_P(All, Dialects, testing::ValuesIn(kDialects));

// The name is the folder, up to four letters of the base name, a four-digit number and the given
// extension; the pattern's own extension is dropped and backslashes become slashes. A shorter base
// name is kept whole, and a bare drive prefix such as C: counts as the folder.
TEST_F(AteOut, NumberedNamesTakeFolderAndFourLettersOfTheBaseName)
{
    EXPECT_EQ(ateout::NumberedFileName("C:\\work\\program.pcf", 0, ".pcf"), "C:/work/prog0000.pcf");
    EXPECT_EQ(ateout::NumberedFileName("C:\\work\\program.pcf", 1, ".pcf"), "C:/work/prog0001.pcf");
    EXPECT_EQ(ateout::NumberedFileName("/tmp/out/ab.x", 12, ".asc"), "/tmp/out/ab0012.asc");
    EXPECT_EQ(ateout::NumberedFileName("C:program.tst", 3, ".tst"), "C:prog0003.tst");
    EXPECT_EQ(ateout::NumberedFileName("plain", 0, ".gr"), "plai0000.gr");
}

// A null lastOfFile leaves the end of the file unchecked; a null firstOfNext demands that the next
// file does not open with the header line.
struct SplitCase {
    const char* dialect;
    const char* lastOfFile;  // what ends each file but the last
    const char* firstOfNext; // the line that opens the next
};

TEST_F(AteOut, SplitFilesEndAndOpenInTheirDialect)
{
    const SplitCase cases[] = {
        {"hp3070", "end unit", "! Board 42"},
        {"hp3065", "end unit", "! Board 42"},
        {"genrad", "+end unit", nullptr},
        {"tera1800", "End Vector;", "! Board 42"},
        {"teral200", "%COMPILE ISPTEST1", "%NAME ISPTEST2"},
        {"tst", nullptr, nullptr},
    };
    for (const SplitCase& c : cases) {
        // Six vectors in groups of three, two and one, with waits between them and a limit of 2,
        // must give three files in each dialect.
        Args a = Base(c.dialect, "01C0X\n01C0X\n01C0X\nn$ wait 1\n00C0X\n00C0X\nn$ wait 2\n00C0X\n");
        a.numbered = 1;
        a.vectorsPerFile = 2;
        const atetest::Outcome o = atetest::Run(a);
        ASSERT_EQ(o.result, 0) << c.dialect;
        ASSERT_EQ(o.files, 3) << c.dialect;
        const std::string ext = std::string(c.dialect).rfind("hp", 0) == 0 ? ".pcf"
                                : c.dialect == std::string("genrad") ? ".gr"
                                : c.dialect == std::string("tst")    ? ".tst"
                                                                     : ".asc";
        const std::vector<std::string> files = Numbered(ext);
        ASSERT_EQ(files.size(), 3u) << c.dialect;
        const std::vector<std::string> first = LinesOf(TextOf(files[0]));
        const std::vector<std::string> second = LinesOf(TextOf(files[1]));
        if (c.lastOfFile) {
            EXPECT_EQ(first.back(), c.lastOfFile) << c.dialect;
        }
        if (c.firstOfNext) {
            EXPECT_EQ(second.front(), c.firstOfNext) << c.dialect;
        } else {
            EXPECT_NE(second.front(), "! Board 42") << c.dialect;
        }
        // hp3070 and hp3065 share an extension and so their file names, as do the two Teradyne
        // dialects; files left from one round could be counted in the next.
        for (const std::string& f : files)
            std::filesystem::remove(f);
    }
}

// The first file keeps the wait, after a row "000X0" that holds TCK, TMS and TDI low. The wait
// stands between pcf blocks, so an empty block follows it before the unit ends. The second file
// repeats the header and goes on with unit u1 instead of starting again at u0.
TEST_F(AteOut, HpUnitsCountOnAndTheWaitBeforeASplitIdlesTheBoard)
{
    Args a = Base("hp3070", "01C0X\n01C0X\nn$ wait 5\n00C0X\n");
    a.numbered = 1;
    a.vectorsPerFile = 2;
    ASSERT_EQ(atetest::Run(a).result, 0);
    const std::vector<std::string> files = Numbered(".pcf");
    ASSERT_EQ(files.size(), 2u);
    const std::string first = TextOf(files[0]);
    EXPECT_NE(first.find("\"000X0\"\nend pcf\nwait 5\npcf\nend pcf\nend unit\n"), std::string::npos) << first;
    EXPECT_EQ(TextOf(files[1]).rfind("! Board 42\nunit \"u1\"\npcf \n", 0), 0u);
}

// A clocked vector becomes two HP rows, TCK high and then low. The second vector, 01C0X, has the
// high row "110X0" while the others have "100X0" or "111X0", so finding "110X0" in both files
// identifies the repeated vector.
TEST_F(AteOut, HpSplitAtClockRepeatsTheHighHalf)
{
    Args a = Base("hp3070", "00C0X\n01C0X\n00C0X\n01C1X\n");
    a.numbered = 1;
    a.vectorsPerFile = 3;
    a.splitAtClock = 1;
    ASSERT_EQ(atetest::Run(a).result, 0);
    const std::vector<std::string> files = Numbered(".pcf");
    ASSERT_GE(files.size(), 2u);
    const std::vector<std::string> first = LinesOf(TextOf(files[0]));
    const std::string second = TextOf(files[1]);
    // The pair of the second vector ends the first file; its high half opens
    // the next after the unit.
    EXPECT_NE(std::find(first.begin(), first.end(), "\"110X0\""), first.end());
    EXPECT_NE(second.find("pcf \n\"110X0\"\n"), std::string::npos) << second;
}

// Ten before the limit of 12 is 2, and the first burst closes with a count of 3 after TCK is
// lowered. The next file opens with its own procedure name, numbered on to ISPTEST2.
TEST_F(AteOut, TeraL200SplitsAtAClockedVectorTenBeforeTheLimit)
{
    std::string vectors;
    for (int i = 0; i < 6; ++i)
        vectors += "01C0X\n";
    Args a = Base("teral200", vectors);
    a.numbered = 1;
    a.vectorsPerFile = 12;
    ASSERT_EQ(atetest::Run(a).result, 0);
    const std::vector<std::string> files = Numbered(".asc");
    ASSERT_GE(files.size(), 2u);
    const std::string first = TextOf(files[0]);
    EXPECT_NE(first.find("ML TCK\nFTEST;\n! Total burst vector count  in ISPTEST1 : 3\npatc stop;"), std::string::npos)
        << first;
    EXPECT_EQ(TextOf(files[1]).rfind("%NAME ISPTEST2\n%DECLARATION SECTION\n\tGLOBAL PROCEDURE ISPTEST2;\n"
                                     "%CODE SECTION\nENTRY ISPTEST2;\nLOAD;\n",
                                     0),
              0u);
}

// The JTAG chain comes first and the legacy chain follows in a unit of its own, so the file count
// stays 1. The vectors tell the chains apart: 01C0X gives "110X0" and 00C1X gives "101X0".
TEST_F(AteOut, TwoChainsAppendToOneFile)
{
    project = atetest::MakeProject({"JTAG", "ZEV"});
    Args a = Base("hp3070", "01C0X\n");
    a.legacy = dir.File("legacy.tst");
    qortest::WriteText(a.legacy, "00C1X\n");
    const atetest::Outcome o = atetest::Run(a);
    ASSERT_EQ(o.result, 0);
    EXPECT_EQ(o.files, 1);
    const std::string text = TextOf(a.out);
    const size_t jtag = text.find("\"110X0\"");
    const size_t unit = text.find("unit \"u1\"\npcf \n");
    const size_t legacy = text.find("\"101X0\"");
    ASSERT_NE(jtag, std::string::npos);
    ASSERT_NE(unit, std::string::npos);
    ASSERT_NE(legacy, std::string::npos);
    EXPECT_LT(jtag, unit);
    EXPECT_LT(unit, legacy);
    EXPECT_NE(text.find("!N$  2 devices in the ZEV daisychain."), std::string::npos);
}

// The JTAG path names a missing file, so success shows that the project's chains, not the paths
// given, decide which vector file is needed. 00C1X from the legacy file comes out as C01X0.
TEST_F(AteOut, LegacyChainAloneUsesTheLegacyVectors)
{
    project = atetest::MakeProject({"ZEV"});
    Args a = Base("tst", "01C0X\n");
    a.jtag = dir.File("absent.tst");
    a.legacy = dir.File("legacy.tst");
    qortest::WriteText(a.legacy, "00C1X\n");
    ASSERT_EQ(atetest::Run(a).result, 0);
    EXPECT_NE(TextOf(a.out).find("\nC01X0\n"), std::string::npos);
}

struct PinCase {
    std::vector<std::pair<std::string, eSignal>> pins;
    const char* input;
    const char* vector;
};

TEST_F(AteOut, PinListDecidesTheVectorWidth)
{
    // Input columns keep a fixed order: QOREN if present, then TMS TCK TDI TDO, then TRST if
    // listed. The output follows the pin list instead. In the fourth case 11C0H0 reads as QOREN 1,
    // TMS 1, TCK C, TDI 0, TDO H, TRST 0 and is written as 1C0H10. An ABSENT QOREN takes no column
    // on either side.
    const PinCase cases[] = {
        {{{"TMS", HIGH}, {"TCK", LOW}, {"TDI", LOW}, {"TDO", ABSENT}}, "1C0H\n", "1C0H"},
        {{{"TMS", HIGH}, {"TCK", LOW}, {"TDI", LOW}, {"TDO", ABSENT}, {"QOREN", ABSENT}}, "1C0H\n", "1C0H"},
        {{{"TRST", HIGH}, {"TDO", ABSENT}, {"TDI", LOW}, {"TCK", LOW}, {"TMS", HIGH}}, "1C0H1\n", "1H0C1"},
        {{{"TMS", HIGH}, {"TCK", LOW}, {"TDI", LOW}, {"TDO", ABSENT}, {"QOREN", HIGH}, {"TRST", HIGH}},
         "11C0H0\n", "1C0H10"},
        // No pin list: the leading character is BSCAN, written fifth.
        {{}, "11C0H\n", "1C0H1"},
    };
    for (const PinCase& c : cases) {
        project = atetest::MakeProject({"JTAG"}, c.pins);
        Args a = Base("tst", c.input);
        ASSERT_EQ(atetest::Run(a).result, 0) << c.vector;
        const std::vector<std::string> lines = LinesOf(TextOf(a.out));
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.vector), lines.end()) << c.vector;
    }
}

// hp3065 repeats a cycle of 0.001 ms with 2 repeats on top, so 10 ms is 10000 + 2 and a wait
// without a time is 2. tera1800 combines delay pulses of 10 ms and 1 ms: 25 ms is two of the first
// and five of the second, while 0.3 ms and 500us are raised to one pulse of 1 ms. teral200 loops
// once per millisecond.
TEST_F(AteOut, WaitTimesAndTheirRenderings)
{
    struct Case {
        const char* dialect;
        const char* wait;
        const char* expected;
    };
    // For the longest wait hp3065 needs 2147483647 * 1000 + 2 repeats, a count that does not fit
    // in 32 bits.
    const Case cases[] = {
        {"hp3065", "n$ wait 10", "repeat 10002 times\n"},
        {"hp3065", "n$ wait", "repeat 2 times\n"},
        {"tera1800", "n$ wait 25", "Begin REPEAT 2;\nHL---X-;\nLL---X-;\nEnd REPEAT;\n 'Pulse the 1ms delay 1shot\n"
                                   "Begin REPEAT 5;\nLH---X-;"},
        {"tera1800", "n$ wait 0.3", " 'Pulse the 1ms delay 1shot\nBegin REPEAT 1;\nLH---X-;"},
        {"tera1800", "n$ wait 500us", " 'Pulse the 1ms delay 1shot\nBegin REPEAT 1;\nLH---X-;"},
        {"teral200", "n$ wait 7", "! Waiting 7 ms\nML TCK patc loop 7;\npatc wait 1000;\npatc endloop;\n!N$  wait 7\n"},
        {"genrad", "n$ wait 7", "\n+wait 7\n"},
        // Waits past what a count of milliseconds holds are written as the longest one.
        {"teral200", "n$ wait 3333333333333", "! Waiting 2147483647 ms\nML TCK patc loop 2147483647;\n"},
        {"hp3065", "n$ wait inf", "repeat 2147483647002 times\n"},
    };
    for (const Case& c : cases) {
        Args a = Base(c.dialect, std::string("01C0X\n") + c.wait + "\n");
        ASSERT_EQ(atetest::Run(a).result, 0) << c.wait;
        EXPECT_NE(TextOf(a.out).find(c.expected), std::string::npos) << c.dialect << " " << c.wait << "\n"
                                                                     << TextOf(a.out);
    }
}

// The parameter counts microseconds, so 2000 gives 2.000 ms. Zero, a negative number and an empty
// text fall back to 1, the 0.001 ms cycle that Replay assumes by default.
TEST_F(AteOut, Hp3065CycleComesFromItsParameter)
{
    const std::pair<const char*, const char*> cases[] = {
        {"0", "Cycle= 0.001ms"}, {"-5", "Cycle= 0.001ms"}, {"2000", "Cycle= 2.000ms"}, {"", "Cycle= 0.001ms"}};
    for (const auto& [param, cycle] : cases) {
        Args a = Base("hp3065", "01C0X\nn$ wait 10\n");
        a.param = param;
        ASSERT_EQ(atetest::Run(a).result, 0);
        EXPECT_NE(TextOf(a.out).find(cycle), std::string::npos) << param;
    }
}

// The second vector differs from the first only in its TDO column, so just the TDO line and a test
// are written for it. With legacyNames set the pins appear as SDO, MODE, SDI and SCLK, which
// Replay does not read, so the text itself is matched.
TEST_F(AteOut, TeraL200WritesOnlyWhatChanged)
{
    Args a = Base("teral200", "00000\n0000X\n");
    a.legacyNames = 1;
    ASSERT_EQ(atetest::Run(a).result, 0);
    const std::string text = TextOf(a.out);
    EXPECT_NE(text.find("IOX SDO\nMH MODE\nML QOREN SDI SCLK\nFTEST;\n"), std::string::npos);
    EXPECT_NE(text.find("!-----------2:000X0-----------------\nIOX SDO\nFTEST;\n"), std::string::npos) << text;
}

TEST_F(AteOut, GenradCopiesItsConfigurationFile)
{
    Args a = Base("genrad", "01C0X\n");
    a.param = dir.File("board.cfg");
    // One line ends in CR LF and one in LF. A CR copied along would stand before the program's own
    // CR LF and survive TextOf, so the match below also shows that both kinds of line end are
    // removed.
    qortest::WriteText(a.param, "line one\r\nline two\n");
    ASSERT_EQ(atetest::Run(a).result, 0);
    EXPECT_NE(TextOf(a.out).find("! Contents of configuration file " + a.param +
                                 "\n! line one\n! line two\n+begin program\n"),
              std::string::npos);
    a.param = dir.File("absent.cfg");
    EXPECT_EQ(atetest::Run(a).result, -70);
    bkittest::NonRegularFiles nonRegular;
    for (const std::string& path : nonRegular.Paths()) {
        a.param = path;
        EXPECT_EQ(atetest::Run(a).result, -70) << path;
    }
}

TEST_F(AteOut, HpOpeningIsWrittenWithoutAHeader)
{
    Args a = Base("hp3065", "01C0X\n");
    a.header = "";
    ASSERT_EQ(atetest::Run(a).result, 0);
    EXPECT_EQ(TextOf(a.out).rfind("unit \"u0\"\npcf \n", 0), 0u);
}

// Run hands DoHP a private copy of the arguments, where a change to the dialect text would go
// unseen; the direct call lets the test look at the buffer afterwards. The upper-case name still
// has to select a dialect.
TEST_F(AteOut, DialectTextOfTheCallerIsLeftAlone)
{
    Args a = Base("tst", "01C0X\n");
    char dialect[] = "TERA1800";
    int files = 0;
    EXPECT_EQ(DoHP(a.jtag.data(), a.legacy.data(), dialect, 0, a.out.data(), a.header.data(), 0, a.param.data(),
                   &files, project.get(), 0, 0),
              0);
    EXPECT_STREQ(dialect, "TERA1800");
    EXPECT_NE(TextOf(a.out).find("Vector;\nBegin Set;\n"), std::string::npos);
}

TEST_F(AteOut, RefusalsCreateNothing)
{
    Args a = Base("hp9999", "01C0X\n");
    EXPECT_EQ(atetest::Run(a).result, -70);
    EXPECT_FALSE(std::filesystem::exists(a.out));
    a = Base("tst", "01C0X\n");
    a.project = nullptr;
    EXPECT_EQ(atetest::Run(a).result, -8);
    EXPECT_FALSE(std::filesystem::exists(a.out));
    a = Base("tst", "01C0X\n");
    a.out = dir.File("missing/dir/p.tst");
    EXPECT_EQ(atetest::Run(a).result, -70);
}

// One failing input and the result code it must give. The name becomes part of the test's name, so
// it must be unique and use only characters that GoogleTest accepts there.
struct FailingRun {
    const char* name;
    const char* dialect;
    const char* vectors; // the JTAG vector file; null: it is missing
    const char* param;   // the GenRad configuration file, when it is missing
    int result;
};

// The last case fails late: in a numbered run with a limit of 1, two groups have been read in full
// before the third turns out short. Even then no existing file may have been replaced.
const FailingRun kFailingRuns[] = {
    {"MissingVectorFile", "hp3070", nullptr, "", -8},
    {"MissingGenradConfiguration", "genrad", "01C0X\n", "absent.cfg", -70},
    {"ShortVectorLine", "hp3070", "01C0X\n01C\n", "", -8},
    {"ShortVectorLineAfterASplit", "tst", "01C0X\nN$ wait 1\n01C0X\nN$ wait 1\n01C\n", "", -8},
};

class AteFailingRun : public AteOut, public testing::WithParamInterface<FailingRun> {};

// The program a failing run was pointed at, single or numbered, is left as
// it was, and nothing of the run is left beside it.
TEST_P(AteFailingRun, LeavesTheExistingFilesAsTheyWere)
{
    const FailingRun& c = GetParam();
    for (const int numbered : {0, 1}) {
        Args a = Base(c.dialect, c.vectors ? c.vectors : "");
        if (!c.vectors)
            a.jtag = dir.File("absent.tst");
        if (*c.param)
            a.param = dir.File(c.param);
        a.numbered = numbered;
        a.vectorsPerFile = numbered;
        const std::string extension = std::string(".") + (std::string(c.dialect) == "genrad" ? "gr"
                                                          : std::string(c.dialect) == "tst" ? "tst"
                                                                                            : "pcf");
        // Numbers 0 and 1 are both occupied, since the last case gets past them before it fails.
        const std::vector<std::string> targets =
            numbered ? std::vector<std::string>{ateout::NumberedFileName(a.out, 0, extension),
                                                ateout::NumberedFileName(a.out, 1, extension)}
                     : std::vector<std::string>{a.out};
        for (const std::string& t : targets)
            qortest::WriteText(t, "the board's program of yesterday\r\n");
        const std::filesystem::path folder = std::filesystem::path(a.out).parent_path();
        // Listed once the targets exist and again after the run: comparing the names finds a
        // temporary file left behind as well as a target that vanished.
        std::set<std::string> before;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            before.insert(e.path().filename().string());

        const atetest::Outcome o = atetest::Run(a);

        EXPECT_EQ(o.result, c.result) << "numbered " << numbered;
        EXPECT_EQ(o.files, 0) << "numbered " << numbered;
        for (const std::string& t : targets)
            EXPECT_EQ(TextOf(t), "the board's program of yesterday\n") << t;
        std::set<std::string> after;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            after.insert(e.path().filename().string());
        EXPECT_EQ(after, before) << "numbered " << numbered;
        for (const std::string& t : targets)
            std::filesystem::remove(t);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, AteFailingRun, testing::ValuesIn(kFailingRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// The same failures with no program in place beforehand: the output must stay absent. A files
// value of 0 has to come from DoHP, since Outcome starts at -1.
TEST_F(AteOut, AFailingRunCreatesNoProgram)
{
    Args a = Base("hp3070", "01C0X\n01C\n");
    const atetest::Outcome o = atetest::Run(a);
    EXPECT_EQ(o.result, -8);
    EXPECT_EQ(o.files, 0);
    EXPECT_FALSE(std::filesystem::exists(a.out));
    a.numbered = 1;
    a.vectorsPerFile = 1;
    EXPECT_EQ(atetest::Run(a).result, -8);
    EXPECT_TRUE(Numbered(".pcf").empty());
    a = Base("hp3070", "");
    a.jtag = dir.File("absent.tst");
    EXPECT_EQ(atetest::Run(a).result, -8);
    EXPECT_FALSE(std::filesystem::exists(a.out));
}

// The old file gets mode 0640, because a replacement made as a new file would otherwise take the
// process's default mode and could lock out or admit other users.
TEST_F(AteOut, ASucceedingRunReplacesTheProgramKeepingItsMode)
{
    Args a = Base("tst", "01C0X\n");
    qortest::WriteText(a.out, "old\r\n");
    std::filesystem::permissions(a.out, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                            std::filesystem::perms::group_read);
    const atetest::Outcome o = atetest::Run(a);
    ASSERT_EQ(o.result, 0);
    EXPECT_EQ(o.files, 1);
    EXPECT_NE(TextOf(a.out).find("N$BRENVOK_NOTE \"DEVICE\""), std::string::npos) << TextOf(a.out);
    // The mask leaves set-id and sticky bits out of the comparison.
    EXPECT_EQ(std::filesystem::status(a.out).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
}

} // namespace
