// Reading a program without running it: statements, labels, NOTEs, ACTIONs,
// the CRC statement, and the ACA data form.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "algorithm/SvpAca.h"
#include "base/Crc.h"
#include "base/WholeFile.h"
#include "staplrunner/StaplProgram.h"
#include "staplrunner/StaplRun.h"

namespace {

// A program read from its file gives the statements, lines, blocks and
// CRC that the same text read into memory gives, statement by statement in
// order and again from the last one back (each read from the index).
void ExpectFileAsRead(const std::string& path)
{
    // Needs the file to be readable, as nothing can be compared without its text. An ASSERT leaves
    // only this helper, so the calling test goes on to its next file or its cleanup.
    std::string text;
    ASSERT_EQ(bkit::ReadRegularFile(path, text, size_t{256} << 20), bkit::WholeFile::kRead) << path;
    stapl::StaplProgram read, fromFile;
    // The code is kept, not required to be 0: a file that Load refuses must be refused by LoadFile
    // with the same code and on the same line.
    const int rc = read.Load(text);
    // Starts as a failure, so that kRead below can only have come from LoadFile.
    bkit::WholeFile opened = bkit::WholeFile::kCannotOpen;
    EXPECT_EQ(fromFile.LoadFile(path, size_t{256} << 20, opened), rc) << path;
    EXPECT_EQ(opened, bkit::WholeFile::kRead) << path;
    EXPECT_EQ(fromFile.ErrorLine(), read.ErrorLine()) << path;
    // Stops here on a difference, because the loop below uses one count to index both programs.
    ASSERT_EQ(fromFile.StatementCount(), read.StatementCount()) << path;
    const size_t count = read.StatementCount();
    for (size_t k = 0; k < 2 * count; ++k) {
        // Goes up and then back down: with 3 statements k runs from 0 to 5 and n is 0, 1, 2, 2, 1,
        // 0. With no statements the loop does not run.
        const size_t n = k < count ? k : 2 * count - 1 - k;
        stapl::StatementRead a, b;
        ASSERT_EQ(fromFile.ReadStatement(n, a), 0) << path << " statement " << n;
        ASSERT_EQ(read.ReadStatement(n, b), 0) << path << " statement " << n;
        EXPECT_EQ(a.text, b.text) << path << " statement " << n;
        EXPECT_EQ(a.label, b.label) << path << " statement " << n;
        EXPECT_EQ(a.line, b.line) << path << " statement " << n;
        EXPECT_EQ(a.keyword, b.keyword) << path << " statement " << n;
        EXPECT_EQ(fromFile.StatementText(n), read.StatementText(n)) << path << " statement " << n;
        if (a.hasData) {
            std::vector<uint8_t> x, y;
            // The count is 1000 whatever the array declares, so data of another length, such as
            // the two digits of $ab, are refused. What counts is that both sources give the same
            // code and leave the same bytes.
            EXPECT_EQ(fromFile.InitialBits(a, 1000, size_t{1} << 20, x), read.InitialBits(b, 1000, size_t{1} << 20, y));
            EXPECT_EQ(x, y) << path << " statement " << n;
        }
    }
    EXPECT_EQ(fromFile.Blocks().size(), read.Blocks().size()) << path;
    EXPECT_EQ(fromFile.Notes(), read.Notes()) << path;
    uint16_t e1 = 0, a1 = 0, e2 = 0, a2 = 0;
    EXPECT_EQ(fromFile.CheckCrc(e1, a1), read.CheckCrc(e2, a2)) << path;
    EXPECT_EQ(a1, a2) << path;
}

TEST(ProgramFile, ReadsAsTheTextInMemory)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "staplrunner_file_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "p.stp").string();
    {
        // The inner block closes the stream, and so writes out its buffer, before the file is read
        // back. Binary mode keeps "\r\n" and "\n" as they are written here, on every platform.
        std::ofstream out(path, std::ios::binary);
        out << "NOTE \"DEVICE\" \"X\";\r\nACTION A = P;\n' a comment\nPROCEDURE P;\n  INTEGER i = 3 ; ' tail\n"
               "L1:\tPRINT \"a  b\", i;\nBOOLEAN v[8] = $ab;\nGOTO L1 ;\nENDPROC;\nCRC 1234;\n";
    }
    ExpectFileAsRead(path);
    {
        std::ofstream out(path, std::ios::binary);
        // The mark is a literal of its own because a hex escape takes in every hex digit that
        // follows: written together, \xBF would swallow the A and C of ACTION.
        out << "\xEF\xBB\xBF" << "ACTION A = P;\r\nPROCEDURE P;\r\nPRINT 1;\r\nENDPROC;\r\n";
    }
    ExpectFileAsRead(path);
    // Removed before the optional part below, whose early return would otherwise leave the
    // directory behind.
    std::filesystem::remove_all(dir);
#ifdef TARKON_TESTDATA_DIR
    const std::filesystem::path real = std::filesystem::path(TARKON_TESTDATA_DIR) / "stapl";
    // Without the directory the test ends as passed, with only the printed line to tell that no
    // real file was compared.
    if (!std::filesystem::is_directory(real)) {
        std::printf("no STAPL test data in %s: the real files are skipped\n", real.string().c_str());
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(real))
        if (entry.is_regular_file())
            ExpectFileAsRead(entry.path().string());
#endif
}

stapl::StaplProgram Loaded(const std::string& text)
{
    stapl::StaplProgram p;
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot stand in a
    // function that returns one. After a failed load the caller still gets the program.
    EXPECT_EQ(p.Load(text), 0) << text;
    return p;
}

TEST(StatementReader, FoldsBlanksAndCaseButNotStrings)
{
    const auto p = Loaded("print  \"a  b\"\t,\r\n  x ; ' comment; not a statement\nnote \"k\" \"V\";");
    ASSERT_EQ(p.StatementCount(), 2u);
    // A run of blanks, tabs and line ends becomes one blank, also before the ',' and the ';',
    // while the two blanks inside the string stay.
    EXPECT_EQ(p.StatementText(0), "PRINT \"a  b\" , X ;");
    EXPECT_EQ(p.StatementLine(1), 3);
}

TEST(StatementReader, BooleanDataAndAcaKeepTheirCase)
{
    const auto p = Loaded("boolean v[8] = $ab;\nx = @aBc;\n");
    // StatementText gives the data too, in the case they were written in; the text that
    // ReadStatement fills in stops behind the '='.
    EXPECT_EQ(p.StatementText(0), "BOOLEAN V[8] = $ab;");
    EXPECT_EQ(p.StatementText(1), "X = @aBc;");
}

TEST(StatementReader, LabelsAndTheirLimits)
{
    const auto p = Loaded("ACTION A = P;\nPROCEDURE P;\nhere: PRINT 1;\nENDPROC;\n");
    // The label is written in lower case and found in upper case. The result is a statement index:
    // ACTION is 0, PROCEDURE is 1 and the labelled PRINT is 2.
    EXPECT_EQ(p.FindLabel(0, "HERE"), 2);
    stapl::StaplProgram bad;
    EXPECT_EQ(bad.Load("A: B: PRINT 1;"), 3);
    // A label may have 32 characters; the 33rd makes it an illegal name, 17.
    EXPECT_EQ(bad.Load(std::string(33, 'L') + ": PRINT 1;"), 17);
    EXPECT_EQ(bad.Load("PRINT 1"), 4);
    // A statement without its ';' is told on the line where it starts, here the second.
    EXPECT_EQ(bad.Load("PRINT 1;\nA: PRINT 2"), 4);
    EXPECT_EQ(bad.ErrorLine(), 2);
    EXPECT_EQ(bad.Load("PRINT 1;\nA: B : PRINT 2;"), 3);
    EXPECT_EQ(bad.Load("PRINT 1;\n" + std::string(33, 'L') + ": PRINT 1;"), 17);
    EXPECT_EQ(bad.Load("PRINT 1;\nA: PRINT 1;\nA: PRINT 2;"), 6);
    EXPECT_EQ(bad.ErrorLine(), 3);
}

TEST(StatementReader, KeywordsAreWholeIdentifiers)
{
    // The word ends at the first character that cannot belong to a name: a blank or '(' ends it,
    // while '_' or a digit makes it a longer name.
    EXPECT_EQ(stapl::LookupKeyword("WAIT 5 CYCLES;"), stapl::kwWait);
    EXPECT_EQ(stapl::LookupKeyword("WAIT_TIME = 5;"), stapl::kwNone);
    EXPECT_EQ(stapl::LookupKeyword("WAIT2 = 5;"), stapl::kwNone);
    EXPECT_EQ(stapl::LookupKeyword("IF(X) THEN EXIT 1;"), stapl::kwIf);
    // Every keyword in either case; one letter short or long, or a name that
    // shares its first eight letters, is none.
    const char* const keywords[] = {
        "ACTION", "BOOLEAN", "CALL",      "CRC",    "DATA",   "DRSCAN",  "DRSTOP", "ENDDATA", "ENDPROC",   "EXIT",
        "EXPORT", "FOR",     "FREQUENCY", "GOTO",   "IF",     "INTEGER", "IRSCAN", "IRSTOP",  "LET",       "NEXT",
        "NOTE",   "PADDING", "POP",       "POSTDR", "POSTIR", "PREDR",   "PREIR",  "PRINT",   "PROCEDURE", "PUSH",
        "REM",    "RETURN",  "STATE",     "TRST",   "VECTOR", "VMAP",    "WAIT",
    };
    for (size_t k = 0; k < std::size(keywords); ++k) {
        const std::string word = keywords[k];
        std::string lower = word;
        // Setting bit 0x20 lowers an ASCII letter; it serves here because the table holds nothing
        // but letters.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c | 0x20; });
        // Ties the order of the table to the values of the keyword constants: ACTION, at index 0,
        // must be 1, BOOLEAN 2, and so on. A keyword added to one belongs at the same place in the
        // other.
        EXPECT_EQ(stapl::LookupKeyword(word + " X;"), static_cast<int>(k) + 1) << word;
        EXPECT_EQ(stapl::LookupKeyword("  " + lower + ";"), static_cast<int>(k) + 1) << lower;
        EXPECT_EQ(stapl::LookupKeyword(word + "S;"), stapl::kwNone) << word;
        EXPECT_EQ(stapl::LookupKeyword(word + "1 = 2;"), stapl::kwNone) << word;
        const std::string shorter = word.substr(0, word.size() - 1);
        // A shortened word that is a keyword itself would rightly be found. No word in the table
        // shortens to another one, so at present the check below runs for all of them.
        if (std::find(std::begin(keywords), std::end(keywords), shorter) == std::end(keywords)) {
            EXPECT_EQ(stapl::LookupKeyword(shorter + " = 1;"), stapl::kwNone) << shorter;
        }
    }
    EXPECT_EQ(stapl::LookupKeyword("PROCEDUR = 1;"), stapl::kwNone);
    EXPECT_EQ(stapl::LookupKeyword("PROCEDURX = 1;"), stapl::kwNone);
    EXPECT_EQ(stapl::LookupKeyword("FREQUENCE = 1;"), stapl::kwNone);
    // The byte 0xE4 is negative where char is signed, so a lookup that indexed a table with it
    // unconverted would reach before the table's start.
    EXPECT_EQ(stapl::LookupKeyword("W\xe4IT;"), stapl::kwNone);
}

TEST(StatementReader, StatementEndsAndLinesPastCommentsStringsAndData)
{
    // More statements than one checkpoint spans, each behind a comment
    // ended by a carriage return or a line end, with a ';' and a ':' in
    // comments and in a string over two lines: each starts on its line,
    // read in order and from the index.
    std::string text = "ACTION A = P;\nPROCEDURE P;\n";
    // Odd rounds end the comment with a bare carriage return and put a label such as "l1" before
    // PRINT; even rounds end it with a line end and have no label.
    for (int i = 0; i < 150; ++i)
        text += (i % 2 ? "' c;:\"\r" + ("l" + std::to_string(i)) + " \t: " : "' c;:\"\n") +
                std::string("PRINT \"a;\n:'b\";\n");
    text += "BOOLEAN D[8] = #1010' x;:\n1010;\nENDPROC;\n";
    int line = 3;
    std::vector<int> lines;
    for (int i = 0; i < 150; ++i) {
        lines.push_back(i % 2 ? line : line + 1);
        line += i % 2 ? 2 : 3;
    }
    lines.push_back(line);
    for (bool backwards : {false, true}) {
        // Loaded anew for each direction, so that the backward pass finds nothing kept from the
        // forward one.
        const auto p = Loaded(text);
        // ACTION and PROCEDURE, the 150 PRINTs, the BOOLEAN and ENDPROC.
        ASSERT_EQ(p.StatementCount(), 154u);
        for (size_t n = 0; n < lines.size(); ++n) {
            const size_t i = backwards ? lines.size() - 1 - n : n;
            EXPECT_EQ(p.StatementLine(i + 2), lines[i]) << i;
        }
        // Round 149 is statement 151, behind ACTION and PROCEDURE. Round 148 is even and has no
        // label, so the search gives -1.
        EXPECT_EQ(p.FindLabel(0, "L149"), 151);
        EXPECT_EQ(p.FindLabel(0, "L148"), -1);
    }
    // Faults behind many statements are told on their lines.
    stapl::StaplProgram bad;
    EXPECT_EQ(bad.Load(text + "BOOLEAN E[2] = #1:0;\n"), 3);
    // The BOOLEAN at `line` takes two lines and ENDPROC one, so text appended to the program
    // begins at line + 3.
    EXPECT_EQ(bad.ErrorLine(), line + 3);
    EXPECT_EQ(bad.Load(text + "\n  ' x\n PRINT \"a;\n"), 4);
    EXPECT_EQ(bad.ErrorLine(), line + 5);
    EXPECT_EQ(bad.Load(text + "\n\n' x\nENDPROC;\n"), 19);
    EXPECT_EQ(bad.ErrorLine(), line + 6);
    // A comment to the end behind the last statement ends the program.
    EXPECT_EQ(bad.Load(text + "' x;"), 0);
    EXPECT_EQ(bad.StatementCount(), 154u);
}

TEST(StatementReader, LongStatementsAreKeptWhole)
{
    const std::string data(70000, 'F');
    const auto p = Loaded("ACTION A = P;\nPROCEDURE P;\nBOOLEAN V[280000] = $" + data + ";\nENDPROC;\n");
    // The 22 characters are "BOOLEAN V[280000] = $" and the ';'. The 70000 digits of four bits
    // each match the declared count.
    EXPECT_EQ(p.StatementText(2).size(), 70000u + 22u);
}

TEST(Program, NotesActionsAndBlocks)
{
    const auto p = Loaded("NOTE \"CREATOR\" \"me\";\nNOTE \"Creator\" \"you\";\nNOTE KEY value;\n"
                          "ACTION PROGRAM \"Program it\" = P, Q OPTIONAL, R RECOMMENDED;\n"
                          "DATA D;\nINTEGER X;\nENDDATA;\nPROCEDURE P USES D, Q;\nENDPROC;\n"
                          "PROCEDURE Q;\nENDPROC;\nPROCEDURE R;\nENDPROC;\n");
    // Keys are compared without regard to case, and of two notes with the same key the first one
    // counts.
    EXPECT_EQ(p.Note("creator"), "me");
    // Without quotes the value is folded to upper case like any other word of the statement.
    EXPECT_EQ(p.Note("KEY"), "VALUE");
    ASSERT_EQ(p.Actions().size(), 1u);
    EXPECT_EQ(p.Actions()[0].description, "Program it");
    ASSERT_EQ(p.Actions()[0].items.size(), 3u);
    EXPECT_EQ(p.Actions()[0].items[1].kind, stapl::ActionItem::Optional);
    EXPECT_EQ(p.Blocks()[p.FindBlock("P")].uses, (std::vector<std::string>{"D", "Q"}));
    EXPECT_TRUE(p.Blocks()[p.FindBlock("D")].data);
    EXPECT_FALSE(p.Jam1());
}

TEST(Program, MalformedStructureIsRefused)
{
    // The codes stand for the kind of fault: 3 a malformed statement, 19 one out of place in the
    // block structure, 4 a text that ends inside a block, 6 a name defined twice.
    struct Case {
        const char* text;
        int code;
    } cases[] = {
        {"ACTION = P;\n", 3},
        {"ACTION A P;\n", 3},
        {"NOTE \"K\";\n", 3},
        {"ACTION A = P;\nPROCEDURE P;\nPROCEDURE Q;\nENDPROC;\n", 19},
        {"ACTION A = P;\nPROCEDURE P;\n", 4},
        {"ACTION A = P;\nPROCEDURE P;\nENDPROC;\nPROCEDURE P;\nENDPROC;\n", 6},
        {"ACTION A = P;\nENDPROC;\n", 19},
    };
    for (const Case& c : cases) {
        stapl::StaplProgram p;
        EXPECT_EQ(p.Load(c.text), c.code) << c.text;
    }
}

uint16_t CrcOf(const std::string& text)
{
    // The register starts with all ones and is complemented at the end. Carriage returns are left
    // out, so a text has the same sum with "\r\n" as with "\n".
    uint16_t reg = 0xFFFF;
    for (char c : text)
        if (c != '\r')
            reg = bkit::CrcCcittByte(reg, static_cast<uint8_t>(c));
    return static_cast<uint16_t>(~reg);
}

TEST(Crc, MatchesWhatTheEditorWrites)
{
    // Holds a CRC statement inside a string and another inside a comment; neither may be taken for
    // the real one.
    const std::string body = "NOTE \"A\" \"'CRC 0000;'\";\r\n' CRC 1111;\r\nACTION A = P;\r\nPROCEDURE P;\r\nENDPROC;\r\n";
    char crc[16];
    std::snprintf(crc, sizeof crc, "CRC %.4X;", CrcOf(body));
    uint16_t expected = 0, actual = 0;
    // The sum covers the text up to the word CRC, so the statement is not part of its own sum and
    // what stands behind it changes nothing.
    EXPECT_EQ(Loaded(body + crc + "\r\n").CheckCrc(expected, actual), 0);
    EXPECT_EQ(expected, CrcOf(body));
    EXPECT_EQ(actual, CrcOf(body));
    std::string lower = crc;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(Loaded(body + lower + "\n").CheckCrc(expected, actual), 0);
    EXPECT_EQ(Loaded(body + "CRC 0001;\n").CheckCrc(expected, actual), 9);
    // A text that ends without a CRC statement gives 4, told apart from 9, a statement whose value
    // does not match.
    EXPECT_EQ(Loaded(body).CheckCrc(expected, actual), 4);
    EXPECT_EQ(Loaded("CRC 1234;").CheckCrc(expected, actual), 4); // no blank before it
    EXPECT_EQ(Loaded("").CheckCrc(expected, actual), -1);
    // A comment ends at a carriage return as at a line end.
    const std::string crOnly = body + "' note\r";
    std::snprintf(crc, sizeof crc, "CRC %.4X;", CrcOf(crOnly));
    EXPECT_EQ(Loaded(crOnly + crc).CheckCrc(expected, actual), 0);
    EXPECT_EQ(actual, CrcOf(crOnly));
    stapl::StaplProgram malformed;
    // The result of Load is not looked at: CheckCrc has to report the bad digit G by itself.
    malformed.Load(body + "CRC 12G4;\n");
    EXPECT_EQ(malformed.CheckCrc(expected, actual), 3);
    // First words that only begin like the CRC statement, one that is no
    // first word, and the statement itself across a line end.
    const std::string lookalikes = body + "CRC+1 = 2;\r\n  CRCX 1;\r\nX = CRC 1;\r\n";
    std::snprintf(crc, sizeof crc, "crc\r\n%.4X ;", CrcOf(lookalikes + "\t"));
    EXPECT_EQ(Loaded(lookalikes + "\t" + crc).CheckCrc(expected, actual), 0);
    EXPECT_EQ(actual, CrcOf(lookalikes + "\t")) << "the text before the word, its blank too";
    // A byte-order mark is passed over by the statements, not by the CRC,
    // which covers the file's bytes as the editor sums them.
    const std::string marked = "\xEF\xBB\xBF" + body;
    std::snprintf(crc, sizeof crc, "CRC %.4X;", CrcOf(marked));
    const auto withMark = Loaded(marked + crc + "\r\n");
    EXPECT_EQ(withMark.CheckCrc(expected, actual), 0);
    EXPECT_EQ(withMark.StatementText(0).rfind("NOTE ", 0), 0u);
}

TEST(Aca, DecodesWhatTheWriterCompresses)
{
    std::vector<unsigned char> data(5000);
    // Every 13th byte is the low byte of its index and the rest are 0x55, so the compressor meets
    // both long repeats and bytes that break them.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>((i * 7) % 13 == 0 ? i : 0x55);
    std::string text;
    ASSERT_TRUE(jam_encode_aca(data.data(), static_cast<long>(data.size()), 2, text));
    std::vector<uint8_t> stream, out;
    ASSERT_TRUE(stapl::AcaTextToStream(text, stream));
    // The limit passed is exactly the unpacked length, which must still be accepted.
    ASSERT_TRUE(stapl::AcaDecompress(stream, 2, data.size(), out));
    EXPECT_EQ(out, std::vector<uint8_t>(data.begin(), data.end()));
}

// An array's initial data is read where it stands: across lines, around
// comments and blanks, longer or shorter than the array.
TEST(InitialData, IsReadFromTheTextAsTheStatementFoldsIt)
{
    struct Case {
        const char* data; // behind "BOOLEAN V[<count>] ="
        int64_t count;
        const char* bits; // element count-1 first; "" when refused
        int code;
        int nextLine; // of the statement behind it
    } cases[] = {
        {"#1010 ' low half next\n 0101", 8, "10100101", 0, 3},
        {"$A5", 8, "10100101", 0, 2},
        {"$00F", 12, "000000001111", 0, 2},
        {"$2F", 6, "101111", 0, 2},
        // A digit more or fewer than the array holds.
        {"$A5", 4, "", 3, 2},
        {"$F", 12, "", 3, 2},
        {"#101", 4, "", 3, 2},
        {"$a\tB\r\n", 8, "10101011", 0, 3},
        {"#1021", 4, "", 3, 2},
        {"$", 4, "", 3, 2},
        {"12", 4, "", 3, 2},
        {"$\"1;\n\"", 4, "", 3, 3},
    };
    for (const Case& c : cases) {
        const std::string text = "BOOLEAN V[" + std::to_string(c.count) + "] = " + c.data + ";\nPRINT 1;\n";
        stapl::StaplProgram p;
        // Load accepts every row, the faulty ones too: digits and their number are judged only
        // when InitialBits reads them.
        ASSERT_EQ(p.Load(text), 0) << text;
        ASSERT_EQ(p.StatementCount(), 2u) << text;
        EXPECT_EQ(p.StatementLine(1), c.nextLine) << text;
        stapl::StatementRead st;
        ASSERT_EQ(p.ReadStatement(0, st), 0) << text;
        EXPECT_TRUE(st.hasData) << text;
        // The text keeps the '=' and the closing ';' with nothing between them.
        EXPECT_EQ(st.text, "BOOLEAN V[" + std::to_string(c.count) + "] =;") << "the data is not copied";
        std::vector<uint8_t> bits;
        // The number of digits must fit the count, rounded up to whole digits: $2F fills 6
        // elements with 101111, its top two bits dropped, but $A5 for 4 elements has a digit too
        // many and is refused.
        ASSERT_EQ(p.InitialBits(st, c.count, 1 << 20, bits), c.code) << text;
        if (c.code != 0)
            continue;
        std::string shown;
        // Element i is bit i % 8 of byte i / 8, so walking from the highest index down gives the
        // digits in written order.
        for (int64_t i = c.count - 1; i >= 0; --i)
            shown += (bits[static_cast<size_t>(i / 8)] >> (i % 8)) & 1 ? '1' : '0';
        EXPECT_EQ(shown, c.bits) << text;
    }
    // A ':' in the data is no label.
    stapl::StaplProgram bad;
    // Unlike a wrong digit, this is already refused by Load.
    EXPECT_EQ(bad.Load("BOOLEAN V[8] = $1:2;\n"), 3);
}

// ACA data in a file larger than the read window, broken into lines with
// comments between them, decodes as the stream in memory does.
TEST(InitialData, AcaDataOfAFileLargerThanTheWindow)
{
    std::vector<unsigned char> data(3u << 20);
    uint32_t x = 7;
    for (size_t i = 0; i < data.size(); ++i) {
        x = x * 1103515245u + 12345u;
        // Alternates 100 zero bytes with 100 noisy ones, so that the data compress but stay large.
        // The top byte of x is taken because the low bits of such a generator repeat after few
        // steps.
        data[i] = (i / 100) % 2 ? static_cast<unsigned char>(x >> 24) : 0;
    }
    std::string aca;
    ASSERT_TRUE(jam_encode_aca(data.data(), static_cast<long>(data.size()), 2, aca));
    // The test has no point unless the compressed text is longer than one window, so this is
    // required before going on.
    ASSERT_GT(aca.size(), bkit::TextWindow::kWindow);
    std::string lines;
    for (size_t i = 0; i < aca.size(); i += 1000)
        lines += aca.substr(i, 1000) + " ' part\n";
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "staplrunner_aca_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "aca.stp").string();
    const int64_t count = static_cast<int64_t>(data.size()) * 8;
    const std::string head = "ACTION A = P;\nDATA D;\nBOOLEAN V[" + std::to_string(count) + "] = @" + lines +
                             ";\nENDDATA;\nPROCEDURE P USES D;\n";
    // The stream is a temporary: it is destroyed, and the file closed, at the end of this
    // statement, before LoadFile opens it.
    std::ofstream(path, std::ios::binary) << head << "PRINT 1;\nENDPROC;\n";
    stapl::StaplProgram p;
    bkit::WholeFile opened = bkit::WholeFile::kCannotOpen;
    ASSERT_EQ(p.LoadFile(path, size_t{256} << 20, opened), 0);
    stapl::StatementRead st;
    // ACTION is 0, DATA 1 and the array 2; behind it come ENDDATA, PROCEDURE and, as 5, the PRINT
    // checked below.
    ASSERT_EQ(p.ReadStatement(2, st), 0);
    std::vector<uint8_t> bits;
    ASSERT_EQ(p.InitialBits(st, count, size_t{256} << 20, bits), 0);
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of bytes.
    EXPECT_TRUE(bits == std::vector<uint8_t>(data.begin(), data.end()));
    // The statements behind the data read on from the index.
    EXPECT_EQ(p.StatementText(5), "PRINT 1;");
    EXPECT_EQ(p.StatementLine(5), 1 + std::count(head.begin(), head.end(), '\n'));
    // A limit below the data's length refuses it.
    EXPECT_EQ(p.InitialBits(st, count, 1000, bits), 3);
    std::filesystem::remove_all(dir);
}

// A Jam 1 file's ACA data reach a byte further back than STAPL's: past the
// first 8192 bytes its offsets are a bit wider, and the array comes out whole.
TEST(InitialData, Jam1AcaDataOfAFileDecodeWithItsOwnWindow)
{
    std::vector<unsigned char> data(20000);
    uint32_t x = 11;
    for (size_t i = 0; i < data.size(); ++i) {
        x = x * 1103515245u + 12345u;
        // From byte 9000 on the data repeat what stood 9000 bytes earlier, a distance beyond 8192.
        // Before that, one run of 100 bytes in three is noise and the others are zeros.
        data[i] = i >= 9000 ? data[i - 9000] : (i / 100) % 3 ? 0 : static_cast<unsigned char>(x >> 24);
    }
    std::string aca;
    ASSERT_TRUE(jam_encode_aca(data.data(), static_cast<long>(data.size()), 1, aca));
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "staplrunner_jam1_aca_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "aca.jam").string();
    const size_t count = data.size() * 8;
    // No ACTION and no PROCEDURE: that is what makes the program Jam 1. Its data are marked by the
    // word ACA instead of '@'.
    std::ofstream(path, std::ios::binary) << "BOOLEAN V[" << count << "] = ACA " << aca << ";\nEXIT 0;\n";
    stapl::StaplProgram p;
    bkit::WholeFile opened = bkit::WholeFile::kCannotOpen;
    ASSERT_EQ(p.LoadFile(path, size_t{256} << 20, opened), 0);
    ASSERT_TRUE(p.Jam1());
    stapl::RecordingBackend tap;
    stapl::RecordingOutput out;
    stapl::StaplRun run(p, tap, out);
    ASSERT_EQ(run.Init({}), 0);
    ASSERT_EQ(run.Go(), 0) << out.messages;
    std::string expected;
    // Tests before it decrements, so the unsigned index goes from count - 1 down to 0 and stops
    // without wrapping. The highest element comes first, as in BooleanArray's string.
    for (size_t e = count; e-- > 0;)
        expected += (data[e / 8] >> (e % 8)) & 1 ? '1' : '0';
    EXPECT_TRUE(run.BooleanArray("V") == expected);
    std::filesystem::remove_all(dir);
}

// Compressed data must unpack to the array's own byte size.
TEST(InitialData, AcaDataOfAnotherSizeIsRefused)
{
    std::vector<unsigned char> data(64, 0);
    data[0] = 0x81;
    std::string aca;
    ASSERT_TRUE(jam_encode_aca(data.data(), static_cast<long>(data.size()), 2, aca));
    // The 64 bytes must equal the count divided by 8, rounded up: 512 and 505 elements both need
    // 64 bytes and pass, while 504 needs 63 and 520 needs 65.
    for (const auto& [count, rc] : {std::pair{512, 0}, {505, 0}, {504, 3}, {520, 3}}) {
        const auto p = Loaded("ACTION A = P;\nPROCEDURE P;\nBOOLEAN V[" + std::to_string(count) + "] = @" + aca +
                              ";\nENDPROC;\n");
        stapl::StatementRead st;
        ASSERT_EQ(p.ReadStatement(2, st), 0);
        std::vector<uint8_t> bits;
        EXPECT_EQ(p.InitialBits(st, count, 1 << 20, bits), rc) << count;
        if (rc == 0) {
            EXPECT_EQ(bits[0], 0x81) << count;
        }
    }
}

// A file cut short by another program between two statements: the next
// read fails with a file error, the process goes on.
TEST(ProgramFile, CutShortBetweenStatementsFailsTheRead)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "staplrunner_cut_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "cut.stp").string();
    std::string text = "ACTION A = P;\nPROCEDURE P;\nBOOLEAN V[8] = $12;\n";
    // Three windows of text put the last statement far from what was read for the first ones, so
    // reading it has to go back to the file.
    while (text.size() < 3 * bkit::TextWindow::kWindow)
        text += "PRINT \"a line to fill the file with\";\n";
    text += "ENDPROC;\n";
    std::ofstream(path, std::ios::binary) << text;
    stapl::StaplProgram p;
    bkit::WholeFile opened = bkit::WholeFile::kCannotOpen;
    ASSERT_EQ(p.LoadFile(path, size_t{256} << 20, opened), 0);
    stapl::StatementRead st;
    ASSERT_EQ(p.ReadStatement(3, st), 0);
    // The first two statements take 14 and 13 bytes, so a cut at 30 leaves just the first three
    // letters of the BOOLEAN, statement 2.
    std::filesystem::resize_file(path, 30);
    // The count comes from the index made on loading, so it still includes statements that the
    // file no longer holds.
    const size_t last = p.StatementCount() - 1;
    EXPECT_EQ(p.ReadStatement(last, st), 2);
    EXPECT_EQ(p.ReadStatement(2, st), 2) << "a statement across the cut fails as well";
    uint16_t e = 0, a = 0;
    EXPECT_EQ(p.CheckCrc(e, a), 2);
    std::filesystem::remove_all(dir);
}

TEST(Aca, MalformedStreamsAreRefusedWithinBounds)
{
    std::vector<uint8_t> out;
    // A length of 16 bytes, then a back reference before any data.
    std::vector<uint8_t> stream = {16, 0, 0, 0, 0xFF, 0xFF, 0xFF};
    EXPECT_FALSE(stapl::AcaDecompress(stream, 2, 1 << 20, out));
    // A length past the limit is refused before anything is made.
    stream = {0xFF, 0xFF, 0xFF, 0x7F};
    std::vector<uint8_t> untouched;
    EXPECT_FALSE(stapl::AcaDecompress(stream, 2, 1 << 20, untouched));
    // A capacity of 0 shows that the output was not even reserved, which an empty size alone would
    // not.
    EXPECT_EQ(untouched.capacity(), 0u);
    // Cut short.
    stream = {8, 0, 0, 0, 0};
    EXPECT_FALSE(stapl::AcaDecompress(stream, 2, 1 << 20, out));
    // '!' is no ACA character, so the text fails before any stream can be unpacked.
    EXPECT_FALSE(stapl::AcaTextToStream("ab!c", stream));
}

} // namespace
