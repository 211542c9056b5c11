#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fusedata/SvpCalc.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Result {
    int rc = 0;
    int width = 0;
    Bytes bytes;
};

Result Evaluate(SvpCalc& calc, const char* expression)
{
    RowDataStream stream;
    Result r;
    r.rc = calc.GetBitStream(expression, &stream);
    r.width = stream.m_nBitLength;
    r.bytes = stream.GetBytes();
    return r;
}

void AddRow(SVFDataField* field, int width, const Bytes& bytes)
{
    BByteBuffer* row = field->AddRow(width);
    for (unsigned char b : bytes)
        row->WriteData(b);
}

struct Case {
    const char* text;
    int width;
    Bytes bytes;
};

} // namespace

TEST(BitStream, LiteralsAndOperators)
{
    SvpCalc calc;
    const Case cases[] = {
        {"0xA5", 8, {0xA5}},
        {"0x123", 12, {0x01, 0x23}},
        {"#101", 3, {0x05}},
        {"#00000000011", 11, {0x00, 0x03}},
        {"7", 32, {0, 0, 0, 7}},
        {"0xF0 & 0x3C", 8, {0x30}},
        {"0xF0 | 0x0F", 8, {0xFF}},
        {"~0x0F", 8, {0xF0}},
        {"!0x00", 8, {0x01}},
        {"0xFF00 & 0x0F", 16, {0xFF, 0x00}},
        {"0xAB @ 0xCD", 16, {0xAB, 0xCD}},
        {"0xFF @ #1", 9, {0x01, 0xFF}},
        {"#101 @ #11", 5, {0x17}},
        {"0xAA ^ 3", 24, {0xAA, 0xAA, 0xAA}},
        {"#10 ^ 3", 6, {0x2A}},
        {"#101 ^ 5", 15, {0x5B, 0x6D}},
        {"0x1234 ^ 2", 32, {0x12, 0x34, 0x12, 0x34}},
        {"0xAB ^ 0", 0, {}},
        {"0x01 << 4", 8, {0x10}},
        {"0x80 >> 7", 8, {0x01}},
        {"0xFF << 8", 8, {0x00}},
        {"0x01 << 0x04", 8, {0x10}},   // the count is the operand's value
        {"0x0180 << 3", 16, {0x0C, 0x00}},
        {"0x0180 >> 5", 16, {0x00, 0x0C}},
        {"5 + 3", 32, {0, 0, 0, 8}},
        {"0x05 + 3", 8, {0x08}},   // right-aligned operands, result in the left's bytes
        {"0x10 - 1", 8, {0x0F}},
        {"9 / 2", 32, {0, 0, 0, 4}},
        {"9 % 4", 32, {0, 0, 0, 1}},
        {"3 * 0x02", 32, {0, 0, 0, 6}},
        {"$0x01", 8, {0x80}},
        {"$#001", 3, {0x80}},
        {"$(0x01)", 8, {0x80}},
        {"(0xFF^3)@0x12", 32, {0xFF, 0xFF, 0xFF, 0x12}},
        {"0x12 @ (0xFF ^ 2)", 24, {0x12, 0xFF, 0xFF}},
        {"~(0x0F) @ 0x1", 12, {0x0F, 0x01}},
        {"0xAB , 0xCD", 8, {0xAB}},
    };
    for (const auto& c : cases) {
        Result r = Evaluate(calc, c.text);
        ASSERT_EQ(r.rc, 0) << c.text;
        EXPECT_EQ(r.width, c.width) << c.text;
        EXPECT_EQ(r.bytes, c.bytes) << c.text;
    }
}

// A repeat gives what as many concatenations give, for counts that are no
// power of two and groups of one or more bytes.
TEST(BitStream, ARepeatIsItsConcatenation)
{
    for (const char* value : {"0xA5", "0x123", "#101", "0xABCDE", "0x0123456789"}) {
        for (int n : {1, 2, 3, 5, 7, 8, 9, 13, 37, 64, 100}) {
            std::string joined = value;
            for (int i = 1; i < n; ++i)
                joined += std::string(" @ ") + value;
            SvpCalc calc;
            const Result repeat = Evaluate(calc, (std::string(value) + " ^ " + std::to_string(n)).c_str());
            const Result concat = Evaluate(calc, joined.c_str());
            ASSERT_EQ(concat.rc, 0) << value << " " << n;
            EXPECT_EQ(repeat.rc, 0) << value << " " << n;
            EXPECT_EQ(repeat.width, concat.width) << value << " " << n;
            EXPECT_EQ(repeat.bytes, concat.bytes) << value << " " << n;
        }
    }
}

TEST(BitStream, ErrorsGiveTheirCodes)
{
    SvpCalc calc;
    struct ErrorCase { const char* text; int rc; };
    const ErrorCase cases[] = {
        {"0x0102030405 + 1", -517},
        {"1 + 0x0102030405", -517},
        {"0x01 << 0x0102030405", -517},
        {"0x01 ^ 0x0102030405", -517},
        {"2.5", -511},
        {"nothing", -511},
        {"0x01 ^ 0xFFFFFFFF", -520},   // a negative count
        {"0xFFFF ^ 0x7FFFFFFF", -520}, // wider than a bit length can say
        {"5 / 0", -519},
        {"5 % 0", -519},
        {"(0x01", -508},
        {"0x01 (0x02)", -509},
        {"FuseArray_TDI[", -512},
    };
    for (const auto& c : cases) {
        RowDataStream stream;
        EXPECT_EQ(calc.GetBitStream(c.text, &stream), c.rc) << c.text;
        EXPECT_EQ(stream.GetTotalSize(), 0u) << c.text;   // nothing appended on failure
    }
}

// A tiny text cannot ask for gigabits: values wider than any scan, or than a
// caller's own bound, fail before their memory is taken.
TEST(BitStream, ValuesWiderThanTheBoundFailBeforeTheyAreBuilt)
{
    struct Case {
        int64_t bound; // 0: the default
        const char* text;
        int rc;
        int width;
    };
    const Case cases[] = {
        {0, "0x01 ^ 0xFFFFFFF", -520, 0},            // 2 Gbit from sixteen characters
        {0, "(0xFFFF ^ 0x1000000) @ #1", -520, 0},   // one bit over the default
        {0, "(0xFF ^ 0x1000) ^ 0x2001", -520, 0},
        {16, "0xFF ^ 3", -520, 0},
        {16, "0xFF @ 0xFF @ #1", -520, 0},
        {16, "0xFF ^ 2", 0, 16},
        {16, "(0xF ^ 3) @ 0xF", 0, 16},
    };
    for (const Case& c : cases) {
        SvpCalc calc;
        if (c.bound > 0)
            calc.SetMaxBits(c.bound);
        const Result r = Evaluate(calc, c.text);
        EXPECT_EQ(r.rc, c.rc) << c.text;
        EXPECT_EQ(r.width, c.width) << c.text;
    }
    SvpCalc calc;
    calc.SetMaxBits(SvpCalc::kMaxBitStreamBits + 1);
    EXPECT_EQ(calc.GetMaxBits(), SvpCalc::kMaxBitStreamBits);
}

TEST(BitStream, DataFieldRowsAndTokens)
{
    SvpData set;
    SVFDataField* field = set.AddDataField();
    field->SetFieldName("FuseArray_TDI");
    for (int i = 1; i <= 8; ++i)
        AddRow(field, 12, {static_cast<unsigned char>(i), static_cast<unsigned char>(0x10 * i)});
    SvpLexTree tree;
    SVPTokens arr, num, flt;
    arr.SetTokenDeclaration(&tree, "int32 A[2] = {258, 3};");
    num.SetTokenDeclaration(&tree, "const int32 N = 2;");
    flt.SetTokenDeclaration(&tree, "float F = 1.5;");
    for (SVPTokens* t : {&arr, &num, &flt}) {
        auto* node = new RBTreeNode;
        node->SetKey(t->GetTokenName());
        node->m_pData = t;
        tree.Insert(&tree, node);
    }
    SvpCalc calc;
    calc.SetGlobalSVPData(&set);
    calc.SetGlobalTokenTree(&tree);

    Result r = Evaluate(calc, "FuseArray_TDI");
    EXPECT_EQ(r.width, 12);
    EXPECT_EQ(r.bytes, (Bytes{0x01, 0x10}));
    EXPECT_EQ(field->GetRowPointer(), 2);
    r = Evaluate(calc, "FuseArray_TDI @ FuseArray_TDI");   // rows 2 and 3, in text order
    EXPECT_EQ(r.width, 24);
    EXPECT_EQ(r.bytes, (Bytes{0x22, 0x03, 0x30}));

    r = Evaluate(calc, "FuseArray_TDI[N + 3]");
    EXPECT_EQ(r.bytes, (Bytes{0x05, 0x50}));
    r = Evaluate(calc, "FuseArray_TDO[8]");   // falls back to the TDI field
    EXPECT_EQ(r.bytes, (Bytes{0x08, 0x80}));
    EXPECT_EQ(Evaluate(calc, "FuseArray_TDI[9]").rc, -518);
    EXPECT_EQ(Evaluate(calc, "FuseArray_TDI[0 - 1]").rc, -516);

    r = Evaluate(calc, "A[0]");
    EXPECT_EQ(r.width, 32);
    EXPECT_EQ(r.bytes, (Bytes{0, 0, 1, 2}));
    r = Evaluate(calc, "A");
    EXPECT_EQ(r.bytes, (Bytes{0, 0, 1, 2}));
    r = Evaluate(calc, "0xAA ^ N");
    EXPECT_EQ(r.bytes, (Bytes{0xAA, 0xAA}));
    EXPECT_EQ(Evaluate(calc, "F").rc, -507);
}

TEST(BitStream, TextFormGivesHexDigits)
{
    SvpCalc calc;
    struct TextCase { const char* text; const char* hex; };
    const TextCase cases[] = {
        {"0xAB @ 0xCD", "0xABCD"},
        {"#101", "0x05"},
        {"(0xFF^3)@0x12", "0xFFFFFF12"},
        {"0xAB ^ 0", "0x"},
    };
    for (const auto& c : cases) {
        std::string text = "unchanged";
        ASSERT_EQ(calc.GetBitStream(c.text, text), 0) << c.text;
        EXPECT_EQ(text, c.hex) << c.text;
    }
    std::string text = "unchanged";
    EXPECT_EQ(calc.GetBitStream("0y12", text), -511);
    EXPECT_EQ(text, "unchanged");
}

TEST(BitStream, ValuesWiderThanOneBlockTravelWhole)
{
    // 40,000 bytes of data: more than the 32,000-byte block of a stream.
    SvpData set;
    SVFDataField* field = set.AddDataField();
    field->SetFieldName("FuseArray_TDI");
    Bytes row(40000);
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<unsigned char>(i * 7 + 1);
    AddRow(field, 8 * 40000, row);
    SvpCalc calc;
    calc.SetGlobalSVPData(&set);

    Result r = Evaluate(calc, "(FuseArray_TDI[1])");
    EXPECT_EQ(r.width, 320000);
    EXPECT_EQ(r.bytes, row);

    r = Evaluate(calc, "~(~FuseArray_TDI[1])");
    EXPECT_EQ(r.bytes, row);

    r = Evaluate(calc, "$FuseArray_TDI[1] @ 0xAB");
    ASSERT_EQ(r.bytes.size(), 40001u);
    EXPECT_EQ(r.bytes[0], BObject::Flip(row.back()));
    EXPECT_EQ(r.bytes[39999], BObject::Flip(row.front()));
    EXPECT_EQ(r.bytes[40000], 0xAB);

    r = Evaluate(calc, "FuseArray_TDI[1] >> 8");
    ASSERT_EQ(r.bytes.size(), 40000u);
    EXPECT_EQ(r.bytes[0], 0);
    EXPECT_EQ(r.bytes[39999], row[39998]);

    r = Evaluate(calc, "FuseArray_TDI[1] << 4");
    ASSERT_EQ(r.bytes.size(), 40000u);
    EXPECT_EQ(r.bytes[35000], static_cast<unsigned char>((row[35000] << 4) | (row[35001] >> 4)));

    r = Evaluate(calc, "(0xC3 ^ 50000) & 0x0F");
    ASSERT_EQ(r.bytes.size(), 50000u);
    EXPECT_EQ(r.width, 400000);
    EXPECT_EQ(r.bytes[0], 0xC3);
    EXPECT_EQ(r.bytes[49999], 0x03);

    // The stream the caller receives holds every byte in chained blocks.
    RowDataStream stream;
    ASSERT_EQ(calc.GetBitStream("FuseArray_TDI[1] @ FuseArray_TDI[1]", &stream), 0);
    EXPECT_EQ(stream.GetTotalSize(), 80000u);
    EXPECT_EQ(stream.ReadData(79999), row.back());
    RowDataStream copy;
    copy.CopyBlock(&stream);
    EXPECT_EQ(copy.GetTotalSize(), 80000u);
    EXPECT_EQ(copy.m_nBitLength, 640000);
    EXPECT_EQ(copy.GetBytes(), stream.GetBytes());
}

TEST(BitStream, LongConcatenationsKeepEveryBitInOrder)
{
    // Operands of 1 to 11 bits, as a chain and as groups, against the bit
    // string written out by hand.
    std::string chain, groups, bits;
    for (int i = 0; i < 3000; ++i) {
        int width = 1 + i % 11;
        std::string digits;
        for (int b = 0; b < width; ++b)
            digits += ((i * 7 + b * 3) % 5 < 2) ? '1' : '0';
        std::string sep = i ? " @ " : "";
        chain += sep + "#" + digits;
        groups += sep + "(#" + digits + ")";
        bits += digits;
    }
    Bytes expected((bits.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[bits.size() - 1 - i] == '1')
            expected[expected.size() - 1 - i / 8] |= static_cast<unsigned char>(1u << (i % 8));

    SvpCalc calc;
    for (const std::string* text : {&chain, &groups}) {
        Result r = Evaluate(calc, text->c_str());
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.width, static_cast<int>(bits.size()));
        EXPECT_EQ(r.bytes, expected);
    }
    // Concatenations mixed with another operator keep the right-to-left
    // grouping: 0x01 @ (0x02 & (0x03 @ 0x04)).
    Result r = Evaluate(calc, "(0x01) @ (0x02) & (0x03) @ (0x04)");
    EXPECT_EQ(r.bytes, (Bytes{0x01, 0x00}));
    r = Evaluate(calc, "0x01 @ 0x02 & 0x03 @ 0x04");   // a chain: left to right
    EXPECT_EQ(r.bytes, (Bytes{0x01, 0x02, 0x04}));
}

TEST(BitStream, StreamKeepsDefaultBlockAndIgnoresNullCopy)
{
    RowDataStream stream(5, 12);
    EXPECT_EQ(stream.m_nBitLength, 12);
    EXPECT_EQ(stream.GetBlockSize(), BByteBuffer::kDefaultBlockSize);
    stream.CopyBlock(static_cast<const RowDataStream*>(nullptr));
    EXPECT_EQ(stream.m_nBitLength, 12);
    EXPECT_EQ(stream.GetTotalSize(), 0u);
}

TEST(BitStream, SolveChainEmptiesTheStream)
{
    SvpCalc calc;
    RowDataStream stream;
    stream.AppendBytes(reinterpret_cast<const unsigned char*>("xyz"), 3);
    ASSERT_EQ(calc.SolveBitStreamExpression("0xAB @ 0xCD", &stream), 0);
    EXPECT_EQ(stream.GetBytes(), (Bytes{0xAB, 0xCD}));
    EXPECT_EQ(stream.m_nBitLength, 16);
}

// A chain holds no unary operators as the full grammar reads them; one met
// there acts on the value so far, and the operand after it is still checked.
TEST(BitStream, UnaryOperatorsInsideAChainActOnTheValueSoFar)
{
    SvpCalc calc;
    struct ChainCase { const char* text; int rc; Bytes bytes; };
    const ChainCase cases[] = {
        {"0x0F ~ 0x55", 0, {0xF0}},
        {"0x00 ! 0x55", 0, {0x01}},
        {"0x01 $ 0x55", 0, {0x80}},
        {"0x01 $ 0x55 @ 0x02", 0, {0x80, 0x02}},
        {"0x01 ~ nothing", -511, {}},
    };
    for (const auto& c : cases) {
        RowDataStream stream;
        EXPECT_EQ(calc.SolveBitStreamExpression(c.text, &stream), c.rc) << c.text;
        EXPECT_EQ(stream.GetBytes(), c.bytes) << c.text;
    }
}

TEST(RowExpression, RunsOfSevenOrMoreBecomeRepeatGroups)
{
    struct ExprCase { Bytes row; const char* expression; };
    const ExprCase cases[] = {
        {[] { Bytes b(10, 0xAA); b.insert(b.end(), 10, 0xBB); return b; }(), "(0xAA^10)@0xBB@(0xBB^9)"},
        {Bytes(40, 0xFF), "(0xFF^40)"},
        {{0x12, 0x34, 0x56}, ""},
        {{0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "(0x12FF@(0xFF^7))"},
        {{}, ""},
    };
    SvpCalc calc;
    for (const auto& c : cases) {
        BByteBuffer row(static_cast<int>(c.row.size()) + 1);
        for (unsigned char b : c.row)
            row.WriteData(b);
        std::string expression;
        fnGetDataExpression(&row, expression);
        EXPECT_EQ(expression, c.expression);
        if (expression.empty())
            continue;
        // The expression evaluates back to the row.
        RowDataStream stream;
        ASSERT_EQ(calc.GetBitStream(expression.c_str(), &stream), 0) << expression;
        EXPECT_EQ(stream.GetBytes(), c.row) << expression;
    }
}
