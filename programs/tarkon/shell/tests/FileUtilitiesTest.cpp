#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "rules/InstructionLength.h"

namespace {

using shelltest::TempFolder;
using shelltest::WriteText;

const std::string kTestData = TARKON_TESTDATA_DIR;

std::vector<int> RowBytes(SvpData& data, const char* field)
{
    std::vector<int> bytes;
    SVFDataField* f = data.GetDataField(field);
    if (!f)
        return bytes;
    BByteBuffer* row = f->GetRow(1);
    for (unsigned i = 0; row && i < row->GetTotalSize(); ++i)
        bytes.push_back(row->ReadData(static_cast<int>(i)));
    return bytes;
}

TEST(IRLength, SvfAndStaplStatements)
{
    TempFolder dir;
    struct Case {
        const char* name;
        std::string text;
        bool stapl;
        int length;
    };
    const Case cases[] = {
        {"plain", "STATE RESET;\nSIR 8 TDI (FF);\n", false, 8},
        {"value on the next comment-free line", "  SIR ! the length follows\n! still a comment\n  12 TDI (FFF);\n",
         false, 12},
        {"first statement holds", "SIR 6 TDI(3F);\nSIR 9 TDI(1FF);\n", false, 6},
        {"no statement", "SDR 8 TDI (FF);\n", false, -1},
        {"no number", "SIR TDI (FF);\n", false, 0},
        {"a long line before it", std::string(10000, ' ') + "RUNTEST 1 TCK;\nSIR 10 TDI(3FF);\n", false,
         10},
        {"STAPL", "' comment IRSCAN 3\nIRSCAN 10, $3FF;\n", true, 10},
        {"a statement named in a comment is no statement", "// SIR 4\n! SIR 5\nSIR 7 TDI(7F);\n", false, 7},
        // Never wrapped onto a small length (4294967304 is 8 in 32 bits).
        {"beyond any device", "SIR 4294967304 TDI (03);\n", false, kIRLengthTooLong},
        {"the longest register", "SIR 1024 TDI (0);\n", false, 1024},
        {"one bit beyond it", "SIR 1025 TDI (0);\n", false, kIRLengthTooLong},
        {"STAPL beyond any device", "IRSCAN 4294967304, $3;\n", true, kIRLengthTooLong},
        // A chain part's frame before its first scan.
        {"after the frame", "HDR\t2\tTDI(0);\nHIR\t16\tTDI(FFFF);\nENDIR\tIDLE;\nSIR\t8\tTDI  (E8);\n", false, 8},
        {"alone on its line after whole lines", "HIR 8 TDI(FF);\nSIR\nHDR 1 TDI(0);\n", false, 0},
        {"after a comment with a slash", "HIR 8 TDI(FF); / SIR 3\nTIR 0;\nSIR 5 TDI(1F);\n", false, 3},
        {"named in a comment after the frame", "HIR 8 TDI(FF);\n// SIR 3\nSIR 4 TDI(F);\n", false, 4},
        {"a length with no line end", "HIR 8 TDI(FF);\nSIR 7", false, 7},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(c.stapl ? "f.stp" : "f.svf");
        WriteText(path, c.text);
        EXPECT_EQ(c.stapl ? GetStaplIRLength(path) : GetSvfIRLength(path), c.length) << c.name;
        // The same as the text goes by in pieces of any size, as a file is
        // written.
        const auto kind = c.stapl ? InstructionLengthScan::Kind::Stapl : InstructionLengthScan::Kind::Svf;
        for (const std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(5), c.text.size()}) {
            InstructionLengthScan scan(kind);
            for (std::size_t at = 0; at < c.text.size(); at += piece) {
                if (scan.Take(std::string_view(c.text).substr(at, piece)))
                    break;
            }
            EXPECT_EQ(scan.Result(), c.length) << c.name << ", pieces of " << piece;
        }
    }
    EXPECT_EQ(GetSvfIRLength(dir.File("missing.svf")), -8);
    EXPECT_EQ(GetStaplIRLength(dir.File("missing.stp")), -8);
}

// The file is read a block at a time and no line is held: a statement far
// along a line longer than any block counts, and wherever a block ends
// (in the keyword, its number or a comment mark) the length is the same.
TEST(IRLength, LinesOfAnyLengthWhereverTheFilesBlocksEnd)
{
    TempFolder dir;
    const std::string path = dir.File("f.svf");
    WriteText(path, "SDR 8 TDI (00); " + std::string(3 << 20, ' ') + "SIR 11 TDI (7FF);\n");
    EXPECT_EQ(GetSvfIRLength(path), 11);
    WriteText(path, "RUNTEST 1 TCK; ! " + std::string(3 << 20, 'c') + " SIR 4\nSIR 6 TDI (3F);\n");
    EXPECT_EQ(GetSvfIRLength(path), 6);
    constexpr std::size_t kAround = std::size_t(1) << 16;
    for (std::size_t pad = kAround - 8; pad <= kAround + 2; ++pad) {
        SCOPED_TRACE(pad);
        WriteText(path, std::string(pad, ' ') + "SIR 12 TDI(FFF);\n");
        EXPECT_EQ(GetSvfIRLength(path), 12);
        WriteText(path, std::string(pad, ' ') + "//SIR 4\nSIR 5 TDI(1F);\n");
        EXPECT_EQ(GetSvfIRLength(path), 5);
        WriteText(path, std::string(pad, ' ') + "SIR\n! a comment\n  9 TDI (1FF);\n");
        EXPECT_EQ(GetSvfIRLength(path), 9);
    }
}

TEST(IRLength, RealSvfFiles)
{
    const std::string dir = kTestData + "/svf";
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "no third-party SVF files in " << dir;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++files;
        EXPECT_EQ(GetSvfIRLength(entry.path().string()), 8) << entry.path(); // both files drive an 8-bit IR
    }
    EXPECT_GT(files, 0);
}

// Its IRSCAN takes the length from a variable: no number, so the device's
// own length stands, and nothing reads as a length beyond any device.
TEST(IRLength, RealStaplFile)
{
    const std::string file = kTestData + "/stapl/aero-rtf-recovery.jam";
    if (!std::filesystem::is_regular_file(file))
        GTEST_SKIP() << "no third-party STAPL file " << file;
    EXPECT_EQ(GetStaplIRLength(file), 0);
    EXPECT_EQ(FileIRLengthProblem(file, GetStaplIRLength(file)), "File " + file + ": Failed to read the Instruction Length!\r\n");
}

TEST(BsdlAttribute, ItemsOfAuthoredFiles)
{
    TempFolder dir;
    const std::string path = dir.File("part.bsd");
    WriteText(path, "entity PART_X is\n"
                    "  generic (PHYSICAL_PIN_MAP : string := \"TQ100\");\n"
                    "attribute COMPONENT_CONFORMANCE of PART_X: entity is \"STD_1149_1_2001\";\n"
                    "attribute INSTRUCTION_LENGTH of PART_X : entity is 8; -- eight\n"
                    "attribute INSTRUCTION_OPCODE of PART_X : entity is \"BYPASS (11111111),\" &\n"
                    "   \"IDCODE (00000001)\";\n"
                    "attribute IDCODE_REGISTER\n"
                    "   of PART_X : entity is \"0001\";\n"
                    "end PART_X;\n");
    struct Case {
        const char* item;
        const char* value;
    };
    const Case cases[] = {
        {"NAME", "part_x"},
        {"PHYSICAL_PIN_MAP", "tq100"},
        {"instruction_length", "8"},
        {"INSTRUCTION_OPCODE", "bypass (11111111),idcode (00000001)"},
        {"IDCODE_REGISTER", ""}, // its header is broken over two lines
        {"BOUNDARY_LENGTH", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBsdlAttribute(path, c.item), c.value) << c.item;
    EXPECT_EQ(GetBsdlAttribute(dir.File("none.bsd"), "NAME"),
              "File given not found or cannot opened: " + dir.File("none.bsd"));
}

// A boundary register spans thousands of lines: the pieces join in order,
// blanks between and inside them kept, those at the value's ends dropped.
TEST(BsdlAttribute, AValueOfManyLinesJoinsItsPieces)
{
    TempFolder dir;
    const std::string path = dir.File("big.bsd");
    std::string text = "entity BIG is\nattribute BOUNDARY_REGISTER of BIG : entity is\n  \"   0 (BC_1, *, control, 1), \" &\n";
    std::string expected = "0 (bc_1, *, control, 1),";
    for (int cell = 1; cell < 5000; ++cell) {
        text += "  \"" + std::to_string(cell) + " (BC_1, IO" + std::to_string(cell) + ", bidir, X, 0, 1, Z),\" &\n";
        expected += std::to_string(cell) + " (bc_1, io" + std::to_string(cell) + ", bidir, x, 0, 1, z),";
    }
    text += "  \"5000 (BC_1, *, internal, 1)   \";\nend BIG;\n";
    expected += "5000 (bc_1, *, internal, 1)";
    WriteText(path, text);
    EXPECT_EQ(GetBsdlAttribute(path, "BOUNDARY_REGISTER"), expected);
}

TEST(BsdlAttribute, RealBsdlFiles)
{
    const std::string dir = kTestData + "/bsdl";
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "no third-party BSDL files in " << dir;
    struct Case {
        const char* file;
        const char* name;
        const char* irLength;
        const char* idcode;
    };
    const Case cases[] = {
        {"10CL025U256.bsd", "cyclone_10_lp_10cl025u256", "10", "00000010000011110011000011011101"},
        {"1502AS_J44.bsd", "f1502as_j44", "10", "0000000101010000001x000000111111"},
        {"STM32G431_441_LQFP64.bsd", "stm32g431_441_lqfp64", "5", "xxxx0110010001101000000001000001"},
        {"bad_bsr_length.bsd", "stm32u575_u585_lqfp64", "5", "xxxx0110010010000010000001000001"},
        {"lpc1857fet256.bsd", "lpc1857fet256", "5", "01110010100001001110000000101011"},
        {"sctm002.bsm", "sn74bct8244a", "8", ""},
        {"xc9572xl_pc44.bsd", "xc9572xl_pc44", "8", "xxxx1001011000000100000010010011"},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.file;
        if (!std::filesystem::exists(path)) {
            ADD_FAILURE() << "missing " << path;
            continue;
        }
        EXPECT_EQ(GetBsdlAttribute(path, "NAME"), c.name) << c.file;
        EXPECT_EQ(GetBsdlAttribute(path, "INSTRUCTION_LENGTH"), c.irLength) << c.file;
        EXPECT_EQ(GetBsdlAttribute(path, "IDCODE_REGISTER"), c.idcode) << c.file;
    }
}

class UsercodeField : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = db.NewFamily()->NewDevice();
        device->SetPhysicalUESLength(32);
        device->SetjtagLogicalUESLength(32);
        device->SetIDLength(32);
        device->SetjtagDeviceID(0x12345678);
    }
    SVFDataField* Add(const char* name)
    {
        SVFDataField* f = data.AddDataField();
        f->SetFieldName(name);
        f->AddRow(32);
        return f;
    }
    DeviceList db;
    DeviceInfo* device = nullptr;
    SvpData data;
};

TEST_F(UsercodeField, TheUsercodeReplacesTheFieldAndTheIdFollows)
{
    Add("Usercode_TDI");
    Add("ID");
    EXPECT_EQ(ReplaceUsercodeField(&data, device, "A5A5F00F", 1), 0);
    ASSERT_EQ(data.GetDataFieldCount(), 2);
    EXPECT_STREQ(data.GetDataField(0)->GetFieldName(), "Usercode_TDI");
    EXPECT_EQ(RowBytes(data, "Usercode_TDI"), (std::vector<int>{0xA5, 0xA5, 0xF0, 0x0F}));
    EXPECT_EQ(RowBytes(data, "ID"), (std::vector<int>{0x12, 0x34, 0x56, 0x78}));
}

TEST_F(UsercodeField, MaskedBitsAreOnesAndTheRestTakeTheUsercodeInOrder)
{
    Add("Usercode_TDI");
    Add("Usercode_TDO");
    device->SetjtagUESMask("0x000000FF");
    EXPECT_EQ(ReplaceUsercodeField(&data, device, "A5A5F00F", 1), 0);
    EXPECT_EQ(data.GetDataField("Usercode_TDI"), nullptr);
    EXPECT_EQ(RowBytes(data, "Usercode_TDO"), (std::vector<int>{0xFF, 0xA5, 0xA5, 0xF0}));
}

TEST_F(UsercodeField, AShortUesRowTakesItsBitsFromTheEnd)
{
    device->SetPhysicalUESLength(16);
    device->SetjtagLogicalUESLength(12);
    device->SetqorLogicalUESLength(4);
    Add("Usercode_TDI");
    EXPECT_EQ(ReplaceUsercodeField(&data, device, "ABC", 1), 0);
    EXPECT_EQ(RowBytes(data, "Usercode_TDI"), (std::vector<int>{0xF3, 0xD5}));
    // The other interface's length: 4 bits of "0" cleared from the end.
    EXPECT_EQ(ReplaceUsercodeField(&data, device, "0", 0), 0);
    EXPECT_EQ(RowBytes(data, "Usercode_TDI"), (std::vector<int>{0xF0, 0xFF}));
}

TEST_F(UsercodeField, NullArguments)
{
    EXPECT_EQ(ReplaceUsercodeField(&data, device, nullptr, 1), 0);
    EXPECT_EQ(data.GetDataFieldCount(), 0);
    EXPECT_EQ(ReplaceUsercodeField(nullptr, device, "1", 1), -1);
    EXPECT_EQ(ReplaceUsercodeField(&data, nullptr, "1", 1), -1);
}

TEST(BitTexts, ConversionsTemperaturesAndOrders)
{
    EXPECT_EQ(BinToHex("101"), "5");
    EXPECT_EQ(BinToHex("11110000"), "F0");
    EXPECT_EQ(HexToBin("5"), "0101");
    EXPECT_EQ(HexToBin("3M"), "0011MMMM");
    EXPECT_EQ(HexToBin("aZ"), "10101111");
    EXPECT_EQ(GetDTRTemperatureText(0), "-58");
    EXPECT_EQ(GetDTRTemperatureText(11), "0");
    EXPECT_EQ(GetDTRTemperatureText(63), "141");
    EXPECT_EQ(GetDTRTemperatureText(64), "");
    std::vector<std::string> pins = {"A10", "B1", "A2"};
    std::sort(pins.begin(), pins.end(), LessByLengthThenText);
    EXPECT_EQ(pins, (std::vector<std::string>{"A2", "B1", "A10"}));
    std::vector<int> n = {1, 3, 2};
    std::sort(n.begin(), n.end(), GreaterInt);
    EXPECT_EQ(n, (std::vector<int>{3, 2, 1}));
}

} // namespace
