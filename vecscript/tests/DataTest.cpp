// DATA declarations and the bitstream loaders: literals, random rows, the
// device's ID and vendor ID, binary, ASCII and rearranged ASCII files.

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

#include "vecscript/ScriptEngine.h"
#include "vecscript/tests/VecScriptTestUtil.h"

namespace vecscript {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

class Declarations : public ::testing::Test {
protected:
    const std::vector<uint8_t>& Row(const std::string& name, size_t row = 0)
    {
        for (ScriptDataBuffer& b : e.DataBuffers())
            if (b.name == name)
                return b.rows.at(row).bytes;
        static const std::vector<uint8_t> none;
        ADD_FAILURE() << name << " not declared";
        return none;
    }
    std::string File(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.Path(name);
        svptest::WriteFile(path, bytes);
        return path;
    }

    ScriptEngine e;
    svptest::ScratchDir dir{"vecscript", ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(Declarations, ALiteralFillsOneRowOfTheGivenBytes)
{
    ASSERT_TRUE(e.fnDeclareData("D(1, 4, hFF)"));
    EXPECT_THAT(Row("D"), ElementsAreArray({0xFF, 0, 0, 0}));
}

TEST_F(Declarations, RandomRowsComeFromTheSeedAlone)
{
    ASSERT_TRUE(e.fnDeclareData("A(2, 3, RANDOM(7))"));
    ASSERT_TRUE(e.fnDeclareData("B(2, 3, RANDOM(7))"));
    EXPECT_EQ(Row("A", 0), Row("B", 0));
    EXPECT_EQ(Row("A", 1), Row("B", 1));
    EXPECT_NE(Row("A", 0), Row("A", 1));
    // state = state * 214013 + 2531011, value = state >> 16 & 0x7FFF, the low byte taken.
    uint32_t s = 7;
    s = s * 214013u + 2531011u;
    EXPECT_EQ(Row("A", 0)[0], static_cast<uint8_t>(s >> 16));
}

TEST_F(Declarations, BitRandomSetsTheBitsBeyondTheWidth)
{
    ASSERT_TRUE(e.fnDeclareData("B(1, 12, BITRANDOM(3))"));
    ASSERT_EQ(Row("B").size(), 2u);
    EXPECT_EQ(Row("B")[0] & 0xF0, 0xF0);
}

TEST_F(Declarations, TheIdsFillOneByte)
{
    e.Settings().deviceId = 0xAB;
    e.Settings().vendorId = 0x5A;
    ASSERT_TRUE(e.fnDeclareData("I(1, 1, FILE(ID, --))"));
    ASSERT_TRUE(e.fnDeclareData("V(1, 1, FILE(VENDOR, --))"));
    EXPECT_THAT(Row("I"), ElementsAreArray({0xAB}));
    EXPECT_THAT(Row("V"), ElementsAreArray({0x5A}));
    e.Settings().deviceId = 0x1234;
    ASSERT_TRUE(e.fnDeclareData("J(1, 1, FILE(ID, --))"));
    EXPECT_THAT(Row("J"), ElementsAreArray({0x12}));
}

TEST_F(Declarations, AnOperationWithoutDataLoadsNoFile)
{
    e.Settings().operation = "Erase All";
    e.Settings().dataPath = dir.Path("absent.bit");
    EXPECT_TRUE(e.fnDeclareData("IMG(--, --, FILE(BIT, --))"));
}

struct BadCase {
    const char* name;
    const char* statement;
    const char* message;
};

class BadDeclarations : public Declarations, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadDeclarations, FailWithTheirMessage)
{
    e.Settings().dataPath = "noextension";
    ASSERT_TRUE(e.fnDeclareData("TAKEN(1, 1, h00)"));
    EXPECT_FALSE(e.fnDeclareData(GetParam().statement));
    EXPECT_THAT(e.ErrorText(), HasSubstr(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, BadDeclarations,
    ::testing::Values(BadCase{"NoParenthesis", "D 1, 1, h00", "Invalid Statement"},
                      BadCase{"NotASourceLast", "D(1, 1, NOTHING)", "Unknown statement."},
                      BadCase{"NotASourceThenASource", "D(1, 1, NOTHING, h00)", "D Already declared."},
                      BadCase{"NameTaken", "TAKEN(1, 1, h00)", "TAKEN Already declared."},
                      BadCase{"DataFileWithoutExtension", "D(--, --, FILE(--, --))",
                              "Missing Parameter: Bitstream file name required."},
                      BadCase{"NoFileName", "D(--, --, FILE(BIT, ))", "Missing Parameter"},
                      BadCase{"UnknownFormat", "D(--, --, FILE(JED, x.jed))", "JED : Unsupported file format."},
                      BadCase{"ByteStream", "D(--, --, FILE(BYTE_STREAM_FILE, x.bin))", "Unknown statement."},
                      BadCase{"FileWithoutParenthesis", "D(--, --, FILE)", "Syntax Error : '(' Expected"},
                      BadCase{"FileFormatWithoutComma", "D(--, --, FILE, (BIT))", "Syntax Error : ',' Expected"},
                      BadCase{"FileNameWithoutEnd", "D(--, --, FILE(BIT))", "Syntax Error : ')' or ',' Expected"},
                      BadCase{"FileThirdArgumentWithoutEnd", "D(--, --, FILE(BIT, x.bit, 3)",
                              "Syntax Error : ')' Expected"},
                      BadCase{"RandomWithoutSeed", "D(1, 1, RANDOM)", "Syntax Error"},
                      BadCase{"HugeRandom", "D(100000000, 100000000, RANDOM(1))", "Memory Allocation Error"},
                      BadCase{"RearrangedFileMissing", "D(1, 8, FILE(MRBT, none.mrbt))", "Failed to Open File : "}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

TEST_F(Declarations, ASourceThatFailsLeavesItsBufferEmpty)
{
    for (const char* statement : {"A(1, 1, NOTHING)", "B(1, 1, NOTHING, h00)", "C(--, --, FILE(JED, x.jed))"}) {
        EXPECT_FALSE(e.fnDeclareData(statement)) << statement;
        const std::string name(1, statement[0]);
        const ScriptDataBuffer* d = e.fnFindData(name);
        ASSERT_NE(d, nullptr) << statement;
        EXPECT_TRUE(d->rows.empty()) << statement;
    }
}

TEST_F(Declarations, OnlyTheDataFileOfTheCallIsHeldToTheDataSize)
{
    e.Settings().dataSize = 8;
    const std::string path = File("short.bin", std::string(4, '\xFF'));
    EXPECT_TRUE(e.fnDeclareData("IMG(--, --, FILE(BIT, " + path + "))")) << e.ErrorText();
}

// Only a bitstream file, which begins with its header, loses its first
// bytes: a raw image is data from its first byte on.
TEST_F(Declarations, ABinaryBitstreamLosesItsHeaderBytesARawImageNone)
{
    const std::string bytes("\x00\x11\x22\xFF\x33\x44", 6);
    const std::vector<int> blanked = {0xFF, 0xFF, 0xFF, 0xFF, 0x33, 0x44};
    const std::vector<int> asRead = {0x00, 0x11, 0x22, 0xFF, 0x33, 0x44};
    const struct {
        const char* file;
        const std::vector<int>& row;
    } cases[] = {
        {"a.bit", blanked},  {"b.BIT", blanked},   {"c.rbk", blanked}, {"d.msk", blanked},
        {"tmpBitstream1.bit", asRead}, {"image.bin", asRead}, {"image.BIN", asRead}, {"image", asRead},
        {"x.bit.d/image", asRead},
    };
    for (const auto& c : cases) {
        const std::string name = "N" + std::to_string(&c - cases);
        if (std::string(c.file).find('/') != std::string::npos)
            std::filesystem::create_directories(dir.Path("x.bit.d"));
        ASSERT_TRUE(e.fnDeclareData(name + "(--, --, FILE(BIT, " + File(c.file, bytes) + "))")) << c.file;
        EXPECT_THAT(Row(name), ElementsAreArray(c.row)) << c.file;
    }
    // The run's own data file is loaded by the same rule.
    e.Settings().dataPath = File("flash.bin", bytes);
    e.Settings().dataSize = 6;
    ASSERT_TRUE(e.fnDeclareData("P(--, --, FILE(--, --))")) << e.ErrorText();
    EXPECT_THAT(Row("P"), ElementsAreArray(asRead));
}

// The run's data file is an ASCII bitstream by its extension in any case.
TEST_F(Declarations, TheRunsAsciiBitstreamIsReadAsTextWhateverTheCaseOfItsExtension)
{
    for (const char* name : {"design.rbt", "design.RBT", "design.Rbt"}) {
        e.Settings().dataPath = File(name, "ABCDEFGH\n1000000000000001\n");
        const std::string buffer = std::string("R") + name[7] + name[8];
        ASSERT_TRUE(e.fnDeclareData(buffer + "(--, --, FILE(--, --))")) << name << ": " << e.ErrorText();
        EXPECT_THAT(Row(buffer), ElementsAreArray({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x01})) << name;
    }
}

TEST_F(Declarations, RowsThatDoNotFitTheFileFail)
{
    const std::string three("\xFF\x01\x02", 3);
    EXPECT_FALSE(e.fnDeclareData("B(2, 16, FILE(BIT, " + File("b.bit", three) + "))"));
    EXPECT_THAT(e.ErrorText(), HasSubstr("Bit Count mismatch."));
    EXPECT_FALSE(e.fnDeclareData("R(2, 16, FILE(RBT, " + File("r.rbt", "101010101010101010101010\n") + "))"));
    EXPECT_THAT(e.ErrorText(), HasSubstr("Bit Count mismatch."));
}

TEST_F(Declarations, AnAsciiBitstreamTakesHeaderCharactersAsDummyBytes)
{
    ASSERT_TRUE(e.fnDeclareData("R(--, --, FILE(RBT, " + File("r.rbt", "ABCDEFGH\n1000000000000001\n") + "))"));
    EXPECT_THAT(Row("R"), ElementsAreArray({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x01}));
}

TEST_F(Declarations, TheSizeCheckCountsWhatTheAsciiLoaderStores)
{
    // A header line gives one dummy byte per printable character, a "//"
    // comment line none: 3 + 2 bytes, so a row of 40 bits fits exactly.
    const std::string text = "// c\nXY Z\n1111000000001111\n";
    ASSERT_TRUE(e.fnDeclareData("R(1, 40, FILE(RBT, " + File("c.rbt", text) + "))")) << e.ErrorText();
    EXPECT_THAT(Row("R"), ElementsAreArray({0xFF, 0xFF, 0xFF, 0xF0, 0x0F}));
}

TEST_F(Declarations, AsciiLinesOfAnyLengthPackOneAfterAnother)
{
    ASSERT_TRUE(e.fnDeclareData("R(--, --, FILE(RBT, " + vstest::Data("long_lines.rbt") + "))"));
    const std::vector<uint8_t>& r = Row("R");
    // 12 + 9 printable header characters, 2048 bits of 10, then 00 FF.
    ASSERT_EQ(r.size(), 21u + 256u + 2u);
    EXPECT_EQ(r[20], 0xFF);
    EXPECT_EQ(r[21], 0xAA);
    EXPECT_EQ(r[276], 0xAA);
    EXPECT_EQ(r[277], 0x00);
    EXPECT_EQ(r[278], 0xFF);
}

TEST_F(Declarations, TheDataFileMustHoldTheDataSize)
{
    e.Settings().dataPath = File("small.bin", std::string(4, '\xFF'));
    e.Settings().dataSize = 8;
    EXPECT_FALSE(e.fnDeclareData("IMG(--, --, FILE(--, --))"));
    EXPECT_EQ(e.ErrorText(), "Number Of Processing Bytes is too big for the Data File.\n");
}

TEST_F(Declarations, AMissingFileFails)
{
    EXPECT_FALSE(e.fnDeclareData("B(--, --, FILE(BIT, " + dir.Path("none.bit") + "))"));
    EXPECT_THAT(e.ErrorText(), HasSubstr("Failed to Read File : "));
}

TEST_F(Declarations, SetRowMovesTheCursorWithinTheRows)
{
    ASSERT_TRUE(e.fnDeclareData("R(3, 8, RANDOM(1))"));
    ScriptDataBuffer& b = e.DataBuffers().back();
    const struct {
        const char* operand;
        bool ok;
        size_t cursor;
    } steps[] = {
        {"(R, 1)", true, 1}, {"(R, 7)", true, 2},     {"( R , 1 )", true, 1},
        {"R, 0", false, 1},  {"(NONE, 0)", false, 1}, {"(R, 0)", true, 0},
    };
    for (const auto& s : steps) {
        b.rows[2].readPosition = 0;
        EXPECT_EQ(e.fnSetRowStatement(s.operand), s.ok) << s.operand;
        EXPECT_EQ(b.cursor, s.cursor) << s.operand;
    }
    // Back to row 0 rewinds every row.
    EXPECT_EQ(b.rows[2].readPosition, b.rows[2].bytes.size());
}

TEST(Reorder, TheLineIsRearrangedByItsRanges)
{
    std::string line(5306, '0');
    line[5305] = '1';
    line[11] = '1';
    ScriptEngine::fnReorderLine(line);
    ASSERT_EQ(line.size(), 5306u);
    // After positions 0 to 9 come 5300, 5301, 5305 ...; the run from 5300 down
    // ends at 11, as the picks beyond the line's length are dropped.
    EXPECT_EQ(line[12], '1');
    EXPECT_EQ(line[5305], '1');
    EXPECT_EQ(std::count(line.begin(), line.end(), '1'), 2);
}

TEST_F(Declarations, ARearrangedRowOfAnOddWidthBeginsWithOnes)
{
    ASSERT_TRUE(e.fnDeclareData("M(1, 12, FILE(MRBT, " + File("m.mrbt", std::string(5306, '0') + "\n") + "))"));
    EXPECT_THAT(Row("M"), ElementsAreArray({0xF0, 0x00}));
    EXPECT_FALSE(e.fnDeclareData("S(1, 12, FILE(MRBT, " + File("s.mrbt", "0101\n") + "))"));
    EXPECT_THAT(e.ErrorText(), HasSubstr("Line too short"));
}

TEST(DeclarationScript, EverySourceLoadsIntoItsBuffer)
{
    svptest::ScratchDir dir("vecscript", "declarations");
    for (const char* f : {"long_lines.rbt", "lines.mrbt", "tmpBitstream.bin"})
        std::filesystem::copy_file(vstest::Data(f), dir.Path(f));
    const std::vector<uint8_t> image = vstest::Image(16);
    vstest::WriteBytes(dir.Path("image.bin"), image);
    std::filesystem::copy_file(vstest::Data("declarations.svp"), dir.Path("declarations.svp"));
    vstest::Call call;
    call.script = dir.Path("declarations.svp");
    call.data = dir.Path("image.bin");
    call.dataSize = image.size();
    call.operation = "Go";
    call.live = false;
    call.output = dir.Path("out.svf");
    call.deviceId = 0x40;
    fnVgSetVendorID(0x5A);
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.Dir());
    const int rc = vstest::RunScript(call);
    std::filesystem::current_path(cwd);
    ASSERT_EQ(rc, 0) << vstest::Error();
    const std::string svf = svptest::ReadFile(call.output);
    EXPECT_THAT(svf, HasSubstr("SDR\t32\tTDI (000000FF) ;\n"));
    EXPECT_THAT(svf, HasSubstr("SDR\t8\tTDI (40) ;\n"));
    EXPECT_THAT(svf, HasSubstr("SDR\t8\tTDI (5A) ;\n"));
    EXPECT_THAT(svf, HasSubstr("SDR\t32\tTDI (" + vstest::Hex2(image[3]) + vstest::Hex2(image[2]) + "FFFF) ;\n"));
    EXPECT_THAT(svf, HasSubstr("SDR\t16\tTDI (3412) ;\n"));
}

} // namespace
} // namespace vecscript
