#include "tools/pelto8/Pelto8.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using pelto8::itab_find;

// The word of a row with its operands, as the assembler builds it.
std::uint32_t Build(const char* mnemonic, int a = 0, int b = 0)
{
    const pelto8::InstructionRow* row = itab_find(mnemonic);
    EXPECT_NE(row, nullptr) << mnemonic;
    if (row == nullptr)
        return 0xFFFFFFFF;
    std::uint32_t word = row->base;
    const int values[2] = {a, b};
    for (int i = 0; i < row->count; ++i)
        word |= pelto8::OperandBits(row->kinds[i], values[i]);
    return word;
}

TEST(Pelto8Table, EveryMnemonicIsFoundAndDistinctForms)
{
    std::set<std::string> names;
    for (const auto& row : pelto8::itab_array) {
        names.insert(row.mnemonic);
        EXPECT_EQ(itab_find(row.mnemonic), &row) << row.mnemonic;
        EXPECT_LE(row.base, pelto8::kWordMask);
    }
    EXPECT_EQ(names.size(), 55u);
    EXPECT_EQ(itab_find("ADDI"), itab_find("addi"));
    EXPECT_EQ(itab_find("addx"), nullptr);
    EXPECT_EQ(itab_find(""), nullptr);
}

TEST(Pelto8Table, WordsOfTheForms)
{
    struct Case {
        const char* mnemonic;
        int a, b;
        std::uint32_t word;
    };
    const Case cases[] = {
        {"sub", 1, 2, 0x00110},    {"subi", 1, 5, 0x02105},    {"subic", 3, 0x1FF, 0x063FF},
        {"addc", 31, 31, 0x0DFF8}, {"movi", 2, 10, 0x1220A},   {"movi", 1, -1, 0x121FF},
        {"ror", 3, 3, 0x28318},    {"rolc", 1, 1, 0x2810B},    {"setz", 0, 0, 0x2C003},
        {"lsp", 1, 33, 0x2E10D},   {"sspi", 2, 4, 0x2E226},    {"export", 7, 31, 0x2E7F8},
        {"b", -10, 0, 0x3BFF6},    {"bz", 2047, 0, 0x307FF},   {"callnc", -2048, 0, 0x37800},
        {"ret", 0, 0, 0x39000},    {"nop", 0, 0, 0x10000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Build(c.mnemonic, c.a, c.b), c.word) << c.mnemonic;
    // The port aliases are the same words.
    EXPECT_EQ(Build("inp", 4, 9), Build("import", 4, 9));
    EXPECT_EQ(Build("outp", 4, 9), Build("export", 4, 9));
    EXPECT_EQ(Build("inpi", 4, 9), Build("importi", 4, 9));
    EXPECT_EQ(Build("outpi", 4, 9), Build("exporti", 4, 9));
    EXPECT_EQ(Build("nop"), Build("mov", 0, 0));
}

TEST(Pelto8Decode, FieldsAndSignedOffset)
{
    const pelto8::Fields f = pelto8::Decode(0x3BFF6);
    EXPECT_EQ(f.cls, 14u);
    EXPECT_EQ(f.cond, 3u);
    EXPECT_EQ(f.offset, -10);
    EXPECT_EQ(pelto8::Decode(0x307FF).offset, 2047);
    EXPECT_EQ(pelto8::Decode(0x30800).offset, -2048);
    // Only the low 18 bits count.
    EXPECT_EQ(pelto8::Decode(0xFFFC0000u | 0x1220A).imm8, 0x0Au);
    EXPECT_EQ(pelto8::Decode(0xFFFFFFFFu).cls, 15u);
}

TEST(Pelto8Disassembly, LinesOfEachClass)
{
    struct Case {
        std::uint32_t address, word;
        const char* text;
    };
    const Case cases[] = {
        {1, 0x00110, "0x00001\t0x00110\tsub \tR01,R02\n"},
        {2, 0x063FF, "0x00002\t0x063FF\tsubic\tR03,0xFF\n"},
        {3, 0x0C110, "0x00003\t0x0C110\taddc\tR01,R02\n"},
        {4, 0x10000, "0x00004\t0x10000\tmov \tR00,R00\n"},
        {5, 0x2810B, "0x00005\t0x2810B\trolc\tR01,R01\n"},
        {6, 0x2810F, "0x00006\t0x2810F\trolc\tR01,R01\n"}, // bit 2 is not looked at
        {7, 0x2C004, "0x00007\t0x2C004\tclri\n"},
        {8, 0x2C003, "0x00008\t0x2C003\tsetz\n"},
        {9, 0x2C006, "0x00009\t0x2C006\n"},
        {10, 0x2E10D, "0x0000A\t0x2E10D\tlsp\tR01,1\n"},
        {11, 0x2E226, "0x0000B\t0x2E226\tsspi\tR02,R04\n"},
        {12, 0x2E7F8, "0x0000C\t0x2E7F8\texport\tR07,31\n"},
        {13, 0x2E003, "0x0000D\t0x2E003\timporti\tR00,R00\n"},
        {100, 0x3BFF6, "0x00064\t0x3BFF6\tb\t0x5a\n"},
        {0x20, 0x35002, "0x00020\t0x35002\tcallnz\t0x22\n"},
        {0x21, 0x39000, "0x00021\t0x39000\tret\t0x21\n"},
        {0x22, 0x3A000, "0x00022\t0x3A000\tiret\t0x22\n"},
        {0, 0x3BFF6, "0x00000\t0x3BFF6\tb\t0xfffffff6\n"},
    };
    for (const Case& c : cases) {
        const pelto8::Disassembly d = pelto8::disass(c.address, c.word);
        EXPECT_EQ(d.text, c.text) << std::hex << c.word;
        EXPECT_FALSE(d.unknown);
    }
    EXPECT_EQ(pelto8::disass(3, 0).text, "");
    const pelto8::Disassembly unknown = pelto8::disass(3, 0xFFFFFFFF);
    EXPECT_TRUE(unknown.unknown);
    EXPECT_EQ(unknown.text, "0x00003\t0x3FFFF\n");
}

} // namespace
