// Reading a program without running it: statements, labels, NOTEs, ACTIONs,
// the CRC statement, and the ACA data form.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "algorithm/SvpAca.h"
#include "base/Crc.h"
#include "base/WholeFile.h"
#include "staplrunner/StaplProgram.h"

namespace {

// A program read from its mapped file gives the statements, lines, blocks
// and CRC that the same text read into memory gives.
void ExpectMappedAsRead(const std::string& path)
{
    std::string text;
    ASSERT_EQ(bkit::ReadRegularFile(path, text, size_t{256} << 20), bkit::WholeFile::kRead) << path;
    auto file = std::make_shared<bkit::MappedFile>();
    ASSERT_EQ(file->Open(path, size_t{256} << 20), bkit::WholeFile::kRead) << path;
    stapl::StaplProgram read, mapped;
    const int rc = read.Load(text);
    EXPECT_EQ(mapped.Load(file), rc) << path;
    file->Release(); // the pages are read again as the statements are
    EXPECT_EQ(mapped.ErrorLine(), read.ErrorLine()) << path;
    ASSERT_EQ(mapped.Statements().size(), read.Statements().size()) << path;
    for (size_t n = 0; n < read.Statements().size(); ++n) {
        EXPECT_EQ(mapped.StatementText(n), read.StatementText(n)) << path << " statement " << n;
        EXPECT_EQ(mapped.Statements()[n].line, read.Statements()[n].line) << path << " statement " << n;
        EXPECT_EQ(mapped.Statements()[n].keyword, read.Statements()[n].keyword) << path << " statement " << n;
    }
    EXPECT_EQ(mapped.Blocks().size(), read.Blocks().size()) << path;
    EXPECT_EQ(mapped.Notes(), read.Notes()) << path;
    uint16_t e1 = 0, a1 = 0, e2 = 0, a2 = 0;
    EXPECT_EQ(mapped.CheckCrc(e1, a1), read.CheckCrc(e2, a2)) << path;
    EXPECT_EQ(a1, a2) << path;
}

TEST(MappedProgram, ReadsAsTheTextInMemory)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "staplrunner_mapped_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "p.stp").string();
    {
        std::ofstream out(path, std::ios::binary);
        out << "NOTE \"DEVICE\" \"X\";\r\nACTION A = P;\n' a comment\nPROCEDURE P;\n  INTEGER i = 3 ; ' tail\n"
               "L1:\tPRINT \"a  b\", i;\nBOOLEAN v[8] = $ab;\nGOTO L1 ;\nENDPROC;\nCRC 1234;\n";
    }
    ExpectMappedAsRead(path);
    std::filesystem::remove_all(dir);
#ifdef TARKON_TESTDATA_DIR
    const std::filesystem::path real = std::filesystem::path(TARKON_TESTDATA_DIR) / "stapl";
    if (!std::filesystem::is_directory(real)) {
        std::printf("no STAPL test data in %s: the real files are skipped\n", real.string().c_str());
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(real))
        if (entry.is_regular_file())
            ExpectMappedAsRead(entry.path().string());
#endif
}

stapl::StaplProgram Loaded(const std::string& text)
{
    stapl::StaplProgram p;
    EXPECT_EQ(p.Load(text), 0) << text;
    return p;
}

TEST(StatementReader, FoldsBlanksAndCaseButNotStrings)
{
    const auto p = Loaded("print  \"a  b\"\t,\r\n  x ; ' comment; not a statement\nnote \"k\" \"V\";");
    ASSERT_EQ(p.Statements().size(), 2u);
    EXPECT_EQ(p.StatementText(0), "PRINT \"a  b\" , X ;");
    EXPECT_EQ(p.Statements()[1].line, 3);
}

TEST(StatementReader, BooleanDataAndAcaKeepTheirCase)
{
    const auto p = Loaded("boolean v[8] = $ab;\nx = @aBc;\n");
    EXPECT_EQ(p.StatementText(0), "BOOLEAN V[8] = $ab;");
    EXPECT_EQ(p.StatementText(1), "X = @aBc;");
}

TEST(StatementReader, LabelsAndTheirLimits)
{
    const auto p = Loaded("ACTION A = P;\nPROCEDURE P;\nhere: PRINT 1;\nENDPROC;\n");
    EXPECT_EQ(p.FindLabel(0, "HERE"), 2);
    stapl::StaplProgram bad;
    EXPECT_EQ(bad.Load("A: B: PRINT 1;"), 3);
    EXPECT_EQ(bad.Load(std::string(33, 'L') + ": PRINT 1;"), 17);
    EXPECT_EQ(bad.Load("PRINT 1"), 4);
}

TEST(StatementReader, KeywordsAreWholeIdentifiers)
{
    EXPECT_EQ(stapl::LookupKeyword("WAIT 5 CYCLES;"), stapl::kwWait);
    EXPECT_EQ(stapl::LookupKeyword("WAIT_TIME = 5;"), stapl::kwNone);
    EXPECT_EQ(stapl::LookupKeyword("WAIT2 = 5;"), stapl::kwNone);
    EXPECT_EQ(stapl::LookupKeyword("IF(X) THEN EXIT 1;"), stapl::kwIf);
}

TEST(StatementReader, LongStatementsAreKeptWhole)
{
    const std::string data(70000, 'F');
    const auto p = Loaded("ACTION A = P;\nPROCEDURE P;\nBOOLEAN V[280000] = $" + data + ";\nENDPROC;\n");
    EXPECT_EQ(p.StatementText(2).size(), 70000u + 22u);
}

TEST(Program, NotesActionsAndBlocks)
{
    const auto p = Loaded("NOTE \"CREATOR\" \"me\";\nNOTE \"Creator\" \"you\";\nNOTE KEY value;\n"
                          "ACTION PROGRAM \"Program it\" = P, Q OPTIONAL, R RECOMMENDED;\n"
                          "DATA D;\nINTEGER X;\nENDDATA;\nPROCEDURE P USES D, Q;\nENDPROC;\n"
                          "PROCEDURE Q;\nENDPROC;\nPROCEDURE R;\nENDPROC;\n");
    EXPECT_EQ(p.Note("creator"), "me");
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
    uint16_t reg = 0xFFFF;
    for (char c : text)
        if (c != '\r')
            reg = bkit::CrcCcittByte(reg, static_cast<uint8_t>(c));
    return static_cast<uint16_t>(~reg);
}

TEST(Crc, MatchesWhatTheEditorWrites)
{
    const std::string body = "NOTE \"A\" \"'CRC 0000;'\";\r\n' CRC 1111;\r\nACTION A = P;\r\nPROCEDURE P;\r\nENDPROC;\r\n";
    char crc[16];
    std::snprintf(crc, sizeof crc, "CRC %.4X;", CrcOf(body));
    uint16_t expected = 0, actual = 0;
    EXPECT_EQ(Loaded(body + crc + "\r\n").CheckCrc(expected, actual), 0);
    EXPECT_EQ(expected, CrcOf(body));
    EXPECT_EQ(actual, CrcOf(body));
    std::string lower = crc;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(Loaded(body + lower + "\n").CheckCrc(expected, actual), 0);
    EXPECT_EQ(Loaded(body + "CRC 0001;\n").CheckCrc(expected, actual), 9);
    EXPECT_EQ(Loaded(body).CheckCrc(expected, actual), 4);
    EXPECT_EQ(Loaded("CRC 1234;").CheckCrc(expected, actual), 4); // no blank before it
    stapl::StaplProgram malformed;
    malformed.Load(body + "CRC 12G4;\n");
    EXPECT_EQ(malformed.CheckCrc(expected, actual), 3);
}

TEST(Aca, DecodesWhatTheWriterCompresses)
{
    std::vector<unsigned char> data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>((i * 7) % 13 == 0 ? i : 0x55);
    std::string text;
    ASSERT_TRUE(jam_encode_aca(data.data(), static_cast<long>(data.size()), 2, text));
    std::vector<uint8_t> stream, out;
    ASSERT_TRUE(stapl::AcaTextToStream(text, stream));
    ASSERT_TRUE(stapl::AcaDecompress(stream, 2, data.size(), out));
    EXPECT_EQ(out, std::vector<uint8_t>(data.begin(), data.end()));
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
    EXPECT_EQ(untouched.capacity(), 0u);
    // Cut short.
    stream = {8, 0, 0, 0, 0};
    EXPECT_FALSE(stapl::AcaDecompress(stream, 2, 1 << 20, out));
    EXPECT_FALSE(stapl::AcaTextToStream("ab!c", stream));
}

} // namespace
