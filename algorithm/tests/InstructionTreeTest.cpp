#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "algorithm/SVPFileStructure.h"

namespace {

using Record = SVPFileStructure::SVPInstructionNode;

std::string Text(const char* s)
{
    return s != nullptr ? s : "(absent)";
}

std::vector<int> Bytes(jtagShiftBitStream* stream)
{
    std::vector<int> bytes;
    if (stream == nullptr)
        return bytes;
    for (int i = 0; i < (stream->GetBufferBitSize() + 7) / 8; ++i)
        bytes.push_back(stream->ReadByte(i));
    return bytes;
}

} // namespace

TEST(InstructionTreeTest, ScanStatementsAreCutIntoTheirFields)
{
    struct Case {
        const char* statement;
        uint16_t opcode;
        const char* length;
        const char* tdi;
        const char* tdo;
        const char* mask;
        const char* cmask;
        const char* dmask;
    };
    const char* A = "(absent)";
    const Case cases[] = {
        {"SIR 8 TDI (03);", 11, "8", "03", A, A, A, A},
        {"SDR_VERIFY 16 TDI (0000) TDO (1234) MASK (FFFF);", 14, "16", "0000", "1234", "FFFF", A, A},
        {"SDR 16 TDI (0000) TDO (1234) CMASK (00FF);", 12, "16", "0000", "1234", A, "00FF", A},
        {"SDR 16 TDI (1234) DMASK (00FF);", 12, "16", "1234", A, A, A, "00FF"},
        {"SDR 8 TDI(00);", 12, "8", "00", A, A, A, A},
        {"LSDR Row_Width\tTDI ( #0 ^ Row_Width ) TDO (ID_TDO[1]) ;", 26, "Row_Width", "#0 ^ Row_Width", "ID_TDO[1]",
         A, A, A},
        // Field names are whole words outside the values: values that hold
        // the letters of a field name stay whole.
        {"SDR 32 TDI (TDOArray) TDO (FuseArray_MASK) MASK (DMASK_Rows);", 12, "32", "TDOArray", "FuseArray_MASK",
         "DMASK_Rows", A, A},
        {"BSDR_VERIFY 8 TDI ((A & 0x0F) | (B >> 1)) TDO (CMASKED) MASK (0xFF);", 28, "8",
         "(A & 0x0F) | (B >> 1)", "CMASKED", "0xFF", A, A},
        {"ESDR_VERIFY 4 TDI (0) TDO (0);", 18, "4", "0", "0", A, A, A},
    };
    for (const Case& c : cases) {
        SVPFileStructure root;
        Record* r = root.AddNewInstruction(c.statement);
        ASSERT_NE(r, nullptr) << c.statement;
        EXPECT_EQ(r->opcode, c.opcode) << c.statement;
        EXPECT_STREQ(r->GetInstruction(), c.statement);
        EXPECT_EQ(Text(r->GetBitLength()), c.length) << c.statement;
        EXPECT_EQ(Text(r->GetTDI()), c.tdi) << c.statement;
        EXPECT_EQ(Text(r->GetTDO()), c.tdo) << c.statement;
        EXPECT_EQ(Text(r->GetMASK()), c.mask) << c.statement;
        EXPECT_EQ(Text(r->GetCMASK()), c.cmask) << c.statement;
        EXPECT_EQ(Text(r->GetDMASK()), c.dmask) << c.statement;
        EXPECT_EQ(root.GetChildNumber(), 1);
    }
}

TEST(InstructionTreeTest, MalformedScansAreRefusedAndNothingIsAdded)
{
    const char* statements[] = {
        "SDR 8;",                                   // no field after the length
        "SDR 8 TDI (00)",                           // no ";"
        "SDR 8 TDO (00) TDI (01);",                 // TDI comes first
        "SDR 8 TDI (00) SMASK (FF);",               // no such field here
        "SDR 8 TDI ();",                            // an empty value
        "SDR 8 TDI 00;",                            // a value outside parentheses
        "SDR 8 TDI (00) TDO (01) MASK (1) CMASK (2);",
        "SDR 8 TDI (00) DMASK (01) TDO (02);",
        "SDR 8 TDI ((00);",                          // unbalanced
        "SIR 8 TDI (00) junk;",
        "",
        nullptr,
    };
    for (const char* s : statements) {
        SVPFileStructure root;
        EXPECT_EQ(root.AddNewInstruction(s), nullptr) << (s ? s : "(null)");
        EXPECT_EQ(root.GetChildNumber(), 0) << (s ? s : "(null)");
    }
}

TEST(InstructionTreeTest, OtherStatementsKeepTheirTextAndOpcode)
{
    struct Case {
        const char* statement;
        uint16_t opcode;
    };
    const Case cases[] = {
        {"const int32 X = 5;", 47}, {"STATE IDLE;", 9}, {"a = 1;", 47}, {"! note;", 35},
        {"print (0,ID);", 37}, {"set_return_code (3);", 42}, {"I2C_STOP;", 46}, {"Undefined;", 0},
        {"UHDR 0;", 43}, {"setpin TRST HIGH;", 10},
    };
    for (const Case& c : cases) {
        SVPFileStructure root;
        Record* r = root.AddNewInstruction(c.statement);
        ASSERT_NE(r, nullptr) << c.statement;
        EXPECT_EQ(r->opcode, c.opcode) << c.statement;
        EXPECT_EQ(r->GetTDI(), nullptr) << c.statement;
        EXPECT_EQ(root.GetChildInstructionOpcode(0), c.opcode);
        EXPECT_STREQ(root.GetChildInstruction(0), c.statement);
    }
}

TEST(InstructionTreeTest, SyncStatementsCarryTagAndBypassPatterns)
{
    struct Case {
        const char* statement;
        const char* tag;
        int instructionBits;
        std::vector<int> instruction;
        int dataBits;
        std::vector<int> data;
    };
    const Case cases[] = {
        {"SYNC;", "(absent)", 0, {}, 0, {}},
        {"SYNC TAG t1 BYPASS_INFO INSTRUCTION 8 FF DATA 8 0x5A;", "t1", 8, {0xFF}, 8, {0x5A}},
        {"SYNC BYPASS_INFO INSTRUCTION 12 ABC DATA 16 0x1234;", "(absent)", 12, {0x0A, 0xBC}, 16, {0x12, 0x34}},
        {"sync tag T2 bypass_info data 8 0x01 ;", "(absent)", 0, {}, 0, {}},   // the keyword is exact
        {"SYNC tag T2 bypass_info data 8 0x01 ;", "T2", 0, {}, 8, {0x01}},    // the words are not
        // Bytes the text does not reach are 0; patterns may be wider than 32 bits.
        {"SYNC BYPASS_INFO DATA 32 0x12;", "(absent)", 0, {}, 32, {0x12, 0, 0, 0}},
        {"SYNC BYPASS_INFO INSTRUCTION 40 0x123456789A DATA 1 0x01;", "(absent)", 40,
         {0x12, 0x34, 0x56, 0x78, 0x9A}, 1, {0x01}},
        {"SYNC BYPASS_INFO INSTRUCTION 16 5 DATA 8 0x00;", "(absent)", 16, {0x00, 0x05}, 8, {0x00}},
    };
    for (const Case& c : cases) {
        SVPFileStructure root;
        Record* r = root.AddNewInstruction(c.statement);
        ASSERT_NE(r, nullptr) << c.statement;
        EXPECT_EQ(r->opcode, c.statement[0] == 'S' ? 23 : 47) << c.statement;
        EXPECT_EQ(Text(r->GetTagName()), c.tag) << c.statement;
        EXPECT_EQ(r->GetBypassInstruction() ? r->GetBypassInstruction()->GetBufferBitSize() : 0, c.instructionBits)
            << c.statement;
        EXPECT_EQ(Bytes(r->GetBypassInstruction()), c.instruction) << c.statement;
        EXPECT_EQ(r->GetBypassData() ? r->GetBypassData()->GetBufferBitSize() : 0, c.dataBits) << c.statement;
        EXPECT_EQ(Bytes(r->GetBypassData()), c.data) << c.statement;
    }
}

TEST(InstructionTreeTest, MalformedSyncStatementsAreRefused)
{
    const char* statements[] = {
        "SYNC TAG t1 ;",                                      // no BYPASS_INFO after the tag
        "SYNC BYPASS_INFO DATA 0 0x0;",                       // bit count below 1
        "SYNC BYPASS_INFO INSTRUCTION 0 FF DATA 8 0x00;",
        "SYNC BYPASS_INFO DATA 8 5A;",                        // no "0x"
        "SYNC BYPASS_INFO DATA 12 0x123;",                    // a digit without its partner
        "SYNC BYPASS_INFO DATA 8 0x12G4;",
        "SYNC BYPASS_INFO DATA 8 0x1234;",                    // more bytes than the stream
        "SYNC BYPASS_INFO INSTRUCTION 8 1FF DATA 8 0x00;",
        "SYNC BYPASS_INFO INSTRUCTION 8 XY DATA 8 0x00;",
        "SYNC BYPASS_INFO DATA 8 0x01 X;",                    // no ";" after the data
        "SYNC BYPASS_INFO DATA 99999999999 0x01;",
    };
    for (const char* s : statements) {
        SVPFileStructure root;
        EXPECT_EQ(root.AddNewInstruction(s), nullptr) << s;
        EXPECT_EQ(root.GetChildNumber(), 0) << s;
    }
}

TEST(InstructionTreeTest, ConditionsBecomeOneInstructionTrees)
{
    struct Case {
        const char* text;
        bool made;
        uint16_t opcode;
    };
    const Case cases[] = {
        {"A == 1 ;", true, 33},
        {"A != B ;", true, 34},
        {"A != B == C ;", true, 34},
        {"print 1 ;", false, 0},                                  // no TDI field
        {"SDR_VERIFY 8 TDI (0) TDO (1) MASK (3) ;", true, 14},
        {"SDR 8 TDI (0) TDO (1) CMASK (3) ;", false, 0},          // conditions know no CMASK
        {"FuseArray_TDI.row = 1 ;", true, 47},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SVPFileStructure> tree(SVPFileStructure::SetNewInstruction(c.text));
        ASSERT_EQ(tree != nullptr, c.made) << c.text;
        if (!tree)
            continue;
        ASSERT_EQ(tree->GetChildNumber(), 1);
        EXPECT_EQ(tree->GetChildInstructionOpcode(0), c.opcode) << c.text;
        EXPECT_STREQ(tree->GetChildInstruction(0), c.text);
        EXPECT_EQ(tree->GetInstruction(), nullptr);   // a root holds no record
    }
}

TEST(InstructionTreeTest, OpcodesAreTheIndexesOfTheirKeywords)
{
    for (int i = 0; i < SVPFileStructure::kOpcodeCount; ++i)
        EXPECT_EQ(SVPFileStructure::GetOpcode(SVPFileStructure::kKeywords[i]), i);
    EXPECT_EQ(SVPFileStructure::GetOpcode("sir"), 47);
    EXPECT_EQ(SVPFileStructure::GetOpcode(nullptr), 47);
    EXPECT_EQ(SVPFileStructure::CharToHex('G'), 0);
    EXPECT_EQ(SVPFileStructure::CharToHex('f'), 15);
    EXPECT_EQ(SVPFileStructure::CharToHex('A'), 10);
    EXPECT_EQ(SVPFileStructure::CharToHex('7'), 7);
}

TEST(InstructionTreeTest, ClausesHoldTheirStatementsInOrder)
{
    SVPFileStructure root;
    EXPECT_EQ(root.AddNewClause(""), nullptr);
    EXPECT_EQ(root.AddNewClause(nullptr), nullptr);
    SVPFileStructure* fn = root.AddNewClause("function fnErase");
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->GetInstructionOpcode(), 0);
    ASSERT_NE(fn->AddNewInstruction("SIR 8 TDI (03);"), nullptr);
    ASSERT_NE(fn->AddNewInstruction("RUN_TEST IDLE TCK 3;"), nullptr);
    SVPFileStructure* first = root.InsertChild(0, new Record);
    ASSERT_NE(first, nullptr);

    ASSERT_EQ(root.GetChildNumber(), 2);
    EXPECT_EQ(root.GetSubFileStructure(0), first);
    EXPECT_EQ(root.GetSubFileStructure(1), fn);
    EXPECT_EQ(fn->GetPosition(), 1);
    EXPECT_STREQ(fn->GetChildInstruction(1), "RUN_TEST IDLE TCK 3;");
    EXPECT_EQ(fn->GetChildInstruction(2), nullptr);
    EXPECT_EQ(fn->GetSubFileStructure(-1), nullptr);
    EXPECT_STREQ(fn->GetSubFileStructure(0)->GetTDI(), "03");
}

TEST(InstructionTreeTest, DeepTreesAreFreedWithoutRecursion)
{
    auto root = std::make_unique<SVPFileStructure>();
    SVPFileStructure* node = root.get();
    for (int i = 0; i < 200000; ++i)
        node = node->AddNewClause("IF (A == 1)");
    ASSERT_NE(node->AddNewInstruction("a = 1;"), nullptr);
    root->DeleteTree();
    root.reset();   // must not exhaust the stack
    SUCCEED();
}
