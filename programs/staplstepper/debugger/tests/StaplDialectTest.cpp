// What the editor knows of STAPL: the CRC statement a save writes (checked
// by the interpreter's own CRC check, on a real file), the lines a save
// leaves alone, and the colouring of a line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "base/tests/TextFiles.h"
#include "programs/staplstepper/debugger/StaplDialect.h"
#include "stepper/tests/ColouringRecord.h"
#include "staplrunner/StaplProgram.h"
#include "widgets/models/TextBuffer.h"

namespace {

using testsupport::ReadText;

using staplstepper::StaplDialect;
using widgets::CTextBuffer;

const std::string kAero = std::string(TARKON_TESTDATA_DIR) + "/stapl/aero-rtf-recovery.jam";


// The interpreter's CRC check of a saved file: its result, the value the
// statement holds and the value of the text before it.
struct Check {
    // Zero when the text loads and its CRC holds. Otherwise it is the code that Load returned or,
    // if the load went through, the one from the program's own CheckCrc.
    int result;
    uint16_t expected, actual;
};
// After a failed load both values stay 0 and so compare equal, which is why a caller has to look
// at the result as well as at expected against actual.
Check CheckCrc(const std::string& text)
{
    stapl::StaplProgram program;
    Check c{program.Load(text), 0, 0};
    if (c.result == 0)
        c.result = program.CheckCrc(c.expected, c.actual);
    return c;
}

// The tests share one buffer and one output path. Each call of Saved loads new text into the
// buffer and writes over the same file, so what a test then reads from either belongs to the
// latest save.
class StaplSave : public ::testing::Test {
protected:
    std::string Saved(const std::string& loaded, int mode = -1)
    {
        b.LoadFromText(loaded, mode);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
        // void. After a failed save the function still goes on to read the path.
        EXPECT_TRUE(b.SaveToFile(path)) << b.LastError();
        return ReadText(path);
    }
    // Builds the statement without a line end, so that each test can add the one it expects. The
    // four digits are upper case and padded with zeros, which makes the statement nine characters
    // long.
    static std::string Crc(const std::string& before)
    {
        char text[16];
        std::snprintf(text, sizeof text, "CRC %.4X;", staplstepper::StaplTextCrc(before));
        return text;
    }
    // Has to stay above path, whose initializer calls dir.Path(); members are initialized in the
    // order of their declaration.
    bkit::PrivateTempDir dir{"staplsave"};
    std::string path = dir.Path() + "/out.stp";
    CTextBuffer b{&StaplDialect::Instance()};
};

TEST(StaplCrc, IsTheCrcOfIso13239WithoutCarriageReturns)
{
    // 0x906E is the published check value of this CRC for the nine digits, so the routine is
    // measured against the standard and not only against itself.
    EXPECT_EQ(staplstepper::StaplTextCrc("123456789"), 0x906E);
    EXPECT_EQ(staplstepper::StaplTextCrc("A\r\nB\r\n"), staplstepper::StaplTextCrc("A\nB\n"));
}

TEST_F(StaplSave, ARealFileSavedUnchangedIsTheSameFile)
{
    // GTEST_SKIP returns from the test, so without the data file the assertions below are not
    // reached and the test counts as skipped, not failed.
    if (!std::filesystem::exists(kAero))
        GTEST_SKIP() << "no " << kAero;
    const std::string original = ReadText(kAero);
    ASSERT_TRUE(b.LoadFromFile(kAero));
    EXPECT_EQ(b.GetLineEndMode(), 2);
    ASSERT_TRUE(b.SaveToFile(path)) << b.LastError();
    // The save works the CRC out anew, so the bytes can only be the same if the computed value
    // equals the one already in the file.
    EXPECT_EQ(ReadText(path), original);
    EXPECT_EQ(b.ProgramImage(), original);
    const Check check = CheckCrc(original);
    EXPECT_EQ(check.result, 0);
    EXPECT_EQ(check.expected, 0xF2C1);
    EXPECT_EQ(check.actual, 0xF2C1) << "our CRC equals the file's";
}

TEST_F(StaplSave, ARealFileEditedGetsTheCrcTheInterpreterChecks)
{
    if (!std::filesystem::exists(kAero))
        GTEST_SKIP() << "no " << kAero;
    ASSERT_TRUE(b.LoadFromFile(kAero));
    int line = 0, ch = 0;
    // Only a comment is added, and the CRC must still change: it covers the characters of the
    // text, not just its statements.
    ASSERT_TRUE(b.InsertWithUndo(nullptr, 0, 0, "' an added line\r\n", line, ch, widgets::kActionTyping));
    ASSERT_TRUE(b.SaveToFile(path)) << b.LastError();
    const std::string saved = ReadText(path);
    const Check check = CheckCrc(saved);
    EXPECT_EQ(check.result, 0) << "the interpreter's check passes";
    EXPECT_EQ(check.expected, check.actual);
    // Searches from the end, since the statement closes the file and the same letters may occur
    // earlier. What stands before this position is the text the CRC covers.
    const std::size_t at = saved.rfind("CRC ");
    EXPECT_EQ(check.actual, staplstepper::StaplTextCrc(saved.substr(0, at)));
    EXPECT_NE(check.actual, 0xF2C1);
    EXPECT_EQ(saved.substr(at), Crc(saved.substr(0, at)) + "\n") << "with the file's own line end";
    // The line end behind the statement leaves an empty last line in the buffer, so the CRC line
    // is the one before it.
    const int crcLine = b.GetLineCount() - 2;
    EXPECT_EQ(b.Line(crcLine), Crc(saved.substr(0, at)));
    EXPECT_TRUE(b.GetLineFlags(crcLine) & staplstepper::kCrcLineMark);
    EXPECT_FALSE(b.IsModified());
    EXPECT_EQ(b.ProgramImage(), saved);
}

TEST_F(StaplSave, TheCrcLineIsReplacedInPlace)
{
    const std::string saved = Saved("ACTION A = P;\r\nCRC 1234;\r\n");
    // The expected CRC is taken over text with a bare \n although the file has \r\n; both give the
    // same value because carriage returns are not counted.
    EXPECT_EQ(saved, "ACTION A = P;\r\n" + Crc("ACTION A = P;\n") + "\r\n");
    EXPECT_EQ(b.Line(1), Crc("ACTION A = P;\n"));
    EXPECT_FALSE(b.IsModified());
}

TEST_F(StaplSave, WithoutACrcLineTheStatementFollowsTheTextOnALineOfItsOwn)
{
    // A last line without its line end gets one before the statement.
    EXPECT_EQ(Saved("PROCEDURE P;\nENDPROC;"), "PROCEDURE P;\nENDPROC;\n" + Crc("PROCEDURE P;\nENDPROC;\n") + "\n");
    EXPECT_EQ(b.GetLineCount(), 2) << "the buffer gets no CRC line";
    EXPECT_EQ(Saved("ENDPROC;\r\n"), "ENDPROC;\r\n" + Crc("ENDPROC;\n") + "\r\n");
    // This text has no line end to go by, so mode 1 decides: \n\r is written both after ENDPROC;
    // and after the statement.
    EXPECT_EQ(Saved("ENDPROC;", 1), "ENDPROC;\n\r" + Crc("ENDPROC;\n") + "\n\r");
    // Saved and read again, the file passes the interpreter's check.
    for (const std::string& text : {std::string("ACTION A = P;\r\nPROCEDURE P;\r\nENDPROC;"),
                                    std::string("ACTION A = P;\nPROCEDURE P;\nENDPROC;\n")}) {
        const std::string saved = Saved(text);
        // The save added the statement to the file but not to the buffer, so the buffer must be
        // read again before its ProgramImage holds a CRC to check.
        ASSERT_TRUE(b.LoadFromFile(path));
        const Check check = CheckCrc(std::string(b.ProgramImage()));
        EXPECT_EQ(check.result, 0) << saved;
        EXPECT_EQ(check.expected, check.actual) << saved;
    }
}

TEST_F(StaplSave, LinesThatMerelyBeginWithCrcStay)
{
    // ACA data may begin a line with CRC; so may a word like CRCA.
    const std::string text = "BOOLEAN X[64] = @ACA\nCRC0123abcd;\nCRCA = 1;\nINTEGER I;\n";
    const std::string saved = Saved(text);
    EXPECT_EQ(saved, text + Crc(text) + "\n");
    EXPECT_EQ(b.Line(1), "CRC0123abcd;");
    EXPECT_EQ(b.Line(2), "CRCA = 1;");
    // Harder cases: a CRC statement behind a comment quote, and a line inside a NOTE string
    // running over two lines that looks just like one. Both stay, and the real statement goes at
    // the end.
    const std::string inComment = "' CRC 1234;\nNOTE \"x\" \"\n CRC 5678;\";\n";
    EXPECT_EQ(Saved(inComment), inComment + Crc(inComment) + "\n");
}

TEST_F(StaplSave, TheCrcDoesNotDependOnTheLineEnds)
{
    const std::string dos = Saved("ACTION A = P;\r\nPROCEDURE P;\r\nENDPROC;\r\nCRC 0000;\r\n");
    const std::string unix = Saved("ACTION A = P;\nPROCEDURE P;\nENDPROC;\nCRC 0000;\n");
    // The tail of the \n file is "CRC", a blank, four digits, a semicolon and \n. Index 9 is the
    // place of that \n, so inserting \r there gives the tail expected of the \r\n file.
    EXPECT_EQ(dos.substr(dos.rfind("CRC")), unix.substr(unix.rfind("CRC")).insert(9, "\r"));
    EXPECT_EQ(CheckCrc(dos).result, 0);
    EXPECT_EQ(CheckCrc(unix).result, 0);
}

TEST(StaplLines, CommentsStatementsAndKeywords)
{
    const StaplDialect& d = StaplDialect::Instance();
    // A keyword line need only begin with a keyword, so ACTIONS counts as one here although the
    // colouring leaves that word plain. Lower-case let is a statement but no keyword line.
    struct Case {
        const char* text;
        bool comment, statement, keyword;
    } cases[] = {
        {"  let x = 1;", false, true, false}, {"CRC 1A2B;", false, true, true}, {"REM note", false, true, true},
        {"'comment", true, false, false},     {"!bang", true, false, false},    {"// slashes", true, false, false},
        {"IF", false, false, true},           {"ACTIONS", false, true, true},   {"", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.IsCommentLine(c.text), c.comment) << c.text;
        EXPECT_EQ(d.IsStatementLine(c.text), c.statement) << c.text;
        EXPECT_EQ(d.IsKeywordLine(c.text), c.keyword) << c.text;
    }
}

// The line drawn as a string of colour letters, one per character.
std::string Painted(const std::string& line, std::uint32_t in = 0, std::uint32_t* out = nullptr)
{
    std::vector<widgets::ColorBlock> blocks;
    const std::uint32_t next = StaplDialect::Instance().ScanLineColors(in, line, &blocks);
    if (out)
        *out = next;
    // The scan also accepts a null block list. Scanning twice here makes each painted case check
    // that the state handed to the next line does not depend on whether blocks are collected.
    EXPECT_EQ(StaplDialect::Instance().ScanLineColors(in, line, nullptr), next) << "the same state without blocks";
    // Text that no block covers stays 'n', so a line for which the scan yields no blocks reads as
    // plain.
    std::string painted(line.size(), 'n');
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        // A block holds only its start and colour; it reaches to the start of the next block, or
        // to the end of the line for the last one.
        const int end = b + 1 < blocks.size() ? blocks[b + 1].start : static_cast<int>(line.size());
        const char letter = blocks[b].color == 6    ? 'k'
                            : blocks[b].color == 7  ? 'c'
                            : blocks[b].color == 8  ? '9'
                            : blocks[b].color == 10 ? 's'
                            : blocks[b].color == 11 ? 'd'
                                                    : 'n';
        // A start below zero is raised to 0, since it would otherwise index before the string.
        for (int i = std::max(blocks[b].start, 0); i < end; ++i)
            painted[static_cast<std::size_t>(i)] = letter;
    }
    return painted;
}

TEST(StaplColouring, LinesAsTheyArePainted)
{
    // Each painted string needs one letter per character of its line, with an escaped quote
    // counted once. In the PRINT case that is five k, one n for the blank, six s for it's with its
    // two quotes, and n for the semicolon.
    struct Case {
        const char* name;
        const char* line;
        const char* painted;
    } cases[] = {
        {"keyword, text, comment", "IRSCAN 8, $0F; 'load", "kkkkkknnnnnnnnnccccc"},
        {"a quote first", "  'all comment", "nncccccccccccc"},
        {"a quote inside a string", "PRINT \"it's\";", "kkkkknssssssn"},
        {"mixed case is no keyword", "Action ACTIONS", "nnnnnnnnnnnnnn"},
        {"CRC alone is coloured", "CR CRC CRCX", "nnndddnnnnn"},
        {"a count before TDI", "DRSCAN 32 TDI (0)", "kkkkkkn99nnnnnnnn"},
        {"no TDI, no number", "DRSCAN 32, #0101;", "kkkkkknnnnnnnnnnn"},
        {"a word before a string stays open", "ACTION\"x\" y", "nnnnnnsssnn"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Painted(c.line), c.painted) << c.name;
}

TEST(StaplColouring, OnlyABlockCommentRunsOnUnlessTheLineEndsInABackslash)
{
    std::uint32_t state = 0;
    EXPECT_EQ(Painted("x /* open", 0, &state), "nnccccccc");
    EXPECT_EQ(state, 0x04u);
    EXPECT_EQ(Painted("still */ LET", state, &state), "ccccccccnkkk");
    EXPECT_EQ(state, 0u);
    // 0x0D has the bits 0x08, 0x04 and 0x01 set; of these only 0x04, the open block comment, comes
    // through an empty line.
    EXPECT_EQ(Painted("", 0x0D, &state), "");
    EXPECT_EQ(state, 0x04u) << "an empty line keeps only the block comment";
    // In the C++ literal the last two backslashes are one character, so the line ends in a single
    // backslash with its string still open.
    Painted("PRINT \"on \\", 0, &state);
    EXPECT_EQ(state, 0x08u) << "a backslash carries the string on";
}

// The colouring as recorded: single lines from every start state, lines of
// hundreds of words, and every STAPL and SVF file of the tree and of the
// shared test data.
const std::string kRecord = std::string(TARKON_SOURCE_DIR) + "/programs/staplstepper/debugger/tests/data/colouring.rec";

TEST(StaplColouring, AsRecorded)
{
    // Compares the scan with stored results, so a change to the colouring rules can fail here even
    // when the short cases above still pass.
    testsupport::ExpectColouringRecord(StaplDialect::Instance(), kRecord);
}

} // namespace
