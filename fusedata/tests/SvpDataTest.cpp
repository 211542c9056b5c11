#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "fusedata/SvpData.h"

namespace {

BByteBuffer* AddRowBytes(SVFDataField* field, int width, std::vector<unsigned char> bytes)
{
    BByteBuffer* row = field->AddRow(width);
    for (unsigned char b : bytes)
        row->WriteData(b);
    return row;
}

// The data CRC written out bit by bit as the format defines it.
uint32_t ReferenceCrc(const std::vector<std::pair<int, std::vector<unsigned char>>>& rows)
{
    uint32_t reg = 0;
    for (const auto& [width, bytes] : rows) {
        int taken = 0;
        for (std::size_t k = bytes.size(); k-- > 0 && taken < width;) {
            for (int bit = 0; bit < 8 && taken < width; ++bit, ++taken) {
                bool top = (reg & 0x80000000u) != 0;
                reg = (reg << 1) ^ ((bytes[k] >> bit) & 1u);
                if (top)
                    reg ^= 0x04C11DB7u;
            }
        }
    }
    return reg;
}

} // namespace

TEST(SvpDataSet, NewSetHasDefaults)
{
    SvpData set;
    EXPECT_STREQ(set.GetVersion(), "1.0");
    EXPECT_STREQ(set.GetComment(), "");
    EXPECT_STREQ(set.GetFilename(), "");
    EXPECT_EQ(set.GetDataFieldCount(), 0);
    EXPECT_EQ(set.GetSecurity(), 0);
    EXPECT_FALSE(set.GetZuASSP() || set.GetEncrypted() || set.GetProtected() || set.GetUpdatedCRC());
    EXPECT_EQ(set.GetEBRLoc() | set.GetTAGLoc() | set.GetEndDataLoc(), 0);
}

TEST(SvpDataSet, VersionIsCappedAndNullKeepsIt)
{
    SvpData set;
    std::string longVersion(300, 'v');
    EXPECT_EQ(std::string(set.SetVersion(longVersion.c_str())).size(), 255u);
    EXPECT_EQ(set.SetVersion(nullptr), nullptr);
    EXPECT_EQ(std::string(set.GetVersion()).size(), 255u);
}

TEST(SvpDataSet, CommentsReplaceAppendAndIgnoreNull)
{
    SvpData set;
    set.SetComment("first");
    set.AppendComment(" second");
    set.AppendComment(nullptr);
    set.SetComment(nullptr);
    EXPECT_STREQ(set.GetComment(), "first second");
}

TEST(SvpDataSet, LookupIsExactAndFindsFirstOfTwo)
{
    SvpData set;
    SVFDataField* first = set.AddDataField();
    first->SetFieldName("FuseArray_TDI");
    SVFDataField* second = set.AddDataField();
    second->SetFieldName("FuseArray_TDI");
    set.AddDataField();   // unnamed fields never match

    EXPECT_EQ(set.GetDataField("FuseArray_TDI"), first);
    EXPECT_EQ(set.GetDataField("fusearray_tdi"), nullptr);
    EXPECT_EQ(set.GetDataField(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(set.GetDataField(-1), nullptr);
    EXPECT_EQ(set.GetDataField(3), nullptr);
    EXPECT_EQ(set.GetDataField(1), second);

    EXPECT_TRUE(set.DeleteDataField("FuseArray_TDI"));
    EXPECT_EQ(set.GetDataField("FuseArray_TDI"), second);
    EXPECT_FALSE(set.DeleteDataField("Missing"));
    EXPECT_FALSE(set.DeleteDataField(nullptr));
    EXPECT_EQ(set.GetDataFieldCount(), 2);
}

TEST(SvpDataField, RowsAreNumberedAcrossBlocks)
{
    SVFDataField field;
    BByteBuffer* r1 = AddRowBytes(&field, 8, {0x11});
    BByteBuffer* r2 = AddRowBytes(&field, 8, {0x22});
    BByteBuffer* r3 = AddRowBytes(&field, 4, {0x03});
    BByteBuffer* r4 = AddRowBytes(&field, 8, {0x44});

    EXPECT_EQ(field.GetFieldBlockCount(), 3);
    EXPECT_EQ(field.GetRowCount(), 4);
    EXPECT_EQ(field.GetRowWidth(3), 4);
    EXPECT_EQ(field.GetRowWidth(4), 8);
    EXPECT_EQ(field.GetRowWidth(5), 0);
    EXPECT_EQ(field.GetRowWidth(0), 0);
    EXPECT_EQ(field.GetRow(4), r4);
    EXPECT_EQ(field.GetRow(5), nullptr);
    EXPECT_EQ(field.GetRow(0), nullptr);

    field.ResetRowPointer();
    std::vector<BByteBuffer*> seen;
    while (BByteBuffer* row = field.GetCurrentRow())
        seen.push_back(row);
    EXPECT_EQ(seen, (std::vector<BByteBuffer*>{r1, r2, r3, r4}));
    EXPECT_EQ(field.GetCurrentRowWidth(), 0);

    field.SetRowPointer(2);
    EXPECT_EQ(field.GetCurrentRowNotIncrease(), r2);
    EXPECT_EQ(field.GetCurrentRowWidth(), 8);
    EXPECT_EQ(field.GetRowPointer(), 2);
}

TEST(SvpDataField, ManyRowsInManyBlocksAreFoundByNumber)
{
    SVFDataField field;
    for (int i = 0; i < 3000; ++i)
        AddRowBytes(&field, (i / 1000) % 2 ? 24 : 16, {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8)});
    EXPECT_EQ(field.GetFieldBlockCount(), 3);
    EXPECT_EQ(field.GetRowCount(), 3000);
    EXPECT_EQ(field.GetRowWidth(1000), 16);
    EXPECT_EQ(field.GetRowWidth(1001), 24);
    EXPECT_EQ(field.GetRowWidth(2001), 16);
    BByteBuffer* row = field.GetRow(2500);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->ReadData(0), static_cast<unsigned char>(2499));
    EXPECT_EQ(row->ReadData(1), static_cast<unsigned char>(2499 >> 8));
}

TEST(SvpDataField, AddRowGivesRowOfItsWidth)
{
    SVFDataField field;
    BByteBuffer* row = field.AddRow(12);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetBlockSize(), 2);
    EXPECT_EQ(row->WriteData(0x0A), 1);
    EXPECT_EQ(row->WriteData(0xBC), 1);
    EXPECT_EQ(row->WriteData(0xFF), 0);
    EXPECT_EQ(field.AddRow(-1), nullptr);
    EXPECT_EQ(field.GetRowCount(), 1);

    // A row wider than the byte buffer's default block stays one block.
    BByteBuffer* wide = field.AddRow(8 * 40000);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetBlockSize(), 40000);
}

TEST(SvpDataField, ZeroWidthRowHoldsNoByteAndNorDoesItsCopy)
{
    SvpData set;
    SVFDataField* field = set.AddDataField();
    BByteBuffer* row = field->AddRow(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetBlockSize(), 0);
    EXPECT_EQ(row->WriteData(0x5A), 0);
    EXPECT_EQ(row->WriteData("abc"), row);
    EXPECT_EQ(row->GetTotalSize(), 0u);
    EXPECT_EQ(row->ReadData(0), 0);
    EXPECT_EQ(field->GetRowCount(), 1);
    EXPECT_EQ(field->GetRowWidth(1), 0);
    EXPECT_EQ(field->CalculateDataCRC(), 0u);

    SvpData copy(&set);
    BByteBuffer* copied = copy.GetDataField(0)->GetRow(1);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->WriteData(0x5A), 0);
    EXPECT_EQ(copied->GetTotalSize(), 0u);
}

TEST(SvpDataField, CheckConflickCoversBlockRanges)
{
    SVFDataField field;
    for (int i = 0; i < 3; ++i)
        field.AddRow(8);
    for (int i = 0; i < 2; ++i)
        field.AddRow(4);
    struct Case { int first, last; bool conflict; };
    const Case cases[] = {{3, 4, true}, {4, 4, true}, {5, 9, false}, {0, 0, true}, {-5, 10, true}, {-3, -1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(field.CheckConflick(c.first, c.last), c.conflict) << c.first << ".." << c.last;
    SVFDataField empty;
    EXPECT_FALSE(empty.CheckConflick(0, 100));
}

TEST(SvpDataField, DataCrcTakesBitsFromBitZeroUpToTheWidth)
{
    struct Case { int width; std::vector<unsigned char> bytes; uint32_t crc; };
    const Case cases[] = {
        {1, {0x01}, 1u},
        {8, {0x01}, 128u},
        {8, {0x80}, 1u},
        {1, {0xFF}, 1u},   // bits above the width do not count
        {0, {}, 0u},
    };
    for (const auto& c : cases) {
        SVFDataField field;
        AddRowBytes(&field, c.width, c.bytes);
        EXPECT_EQ(field.CalculateDataCRC(), c.crc) << "width " << c.width;
    }
}

TEST(SvpDataField, DataCrcMatchesBitwiseFormOverAllRowsAndKeepsRowPointer)
{
    std::mt19937 rng(7);
    std::vector<std::pair<int, std::vector<unsigned char>>> rows;
    SVFDataField field;
    for (int r = 0; r < 40; ++r) {
        int width = static_cast<int>(rng() % 200);
        std::vector<unsigned char> bytes(static_cast<std::size_t>((width + 7) / 8));
        for (auto& b : bytes)
            b = static_cast<unsigned char>(rng());
        AddRowBytes(&field, width, bytes);
        rows.emplace_back(width, bytes);
    }
    uint32_t expected = ReferenceCrc(rows);

    field.SetRowPointer(17);
    EXPECT_EQ(field.CalculateDataCRC(), expected);
    EXPECT_EQ(field.GetRowPointer(), 17);
    EXPECT_EQ(field.CalculateDataCRC(), expected);   // same again: nothing consumed
}

TEST(SvpDataField, DataCrcIgnoresHighBitsOfFirstByte)
{
    SVFDataField a, b;
    AddRowBytes(&a, 12, {0x0A, 0xBC});
    AddRowBytes(&b, 12, {0xFA, 0xBC});
    EXPECT_EQ(a.CalculateDataCRC(), b.CalculateDataCRC());
    EXPECT_NE(a.CalculateDataCRC(), 0u);
}

TEST(SvpDataSet, DeepCopyOwnsItsOwnRows)
{
    SvpData source;
    source.SetComment("c");
    source.SetVersion("2.0");
    source.SetFilename("design.jed");
    source.SetSecurity(3);
    source.SetEncrypted(true);
    source.SetZuASSP(true);
    source.SetProtected(true);
    source.SetUpdatedCRC(true);
    source.SetEBRLoc(10);
    source.SetTAGLoc(20);
    source.SetEndDataLoc(30);
    SVFDataField* field = source.AddDataField();
    field->SetFieldName("FuseArray_TDI");
    field->checksum = 0x1A2B;
    AddRowBytes(field, 8, {0x55});
    AddRowBytes(field, 4, {0x0C});
    field->GetRow(2);

    SvpData copy(&source);
    EXPECT_STREQ(copy.GetFilename(), "design.jed");
    EXPECT_STREQ(copy.GetComment(), "c");
    EXPECT_STREQ(copy.GetVersion(), "2.0");
    EXPECT_EQ(copy.GetSecurity(), 3);
    EXPECT_TRUE(copy.GetEncrypted() && copy.GetZuASSP() && copy.GetProtected() && copy.GetUpdatedCRC());
    EXPECT_EQ(copy.GetEBRLoc(), 10);
    EXPECT_EQ(copy.GetTAGLoc(), 20);
    EXPECT_EQ(copy.GetEndDataLoc(), 30);

    SVFDataField* copied = copy.GetDataField("FuseArray_TDI");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, field);
    EXPECT_EQ(copied->checksum, 0x1A2B);
    EXPECT_EQ(copied->GetRowPointer(), 1);
    EXPECT_EQ(copied->GetFieldBlockCount(), 2);
    EXPECT_EQ(copied->GetRowWidth(2), 4);

    BByteBuffer* row = copied->GetRow(1);
    ASSERT_NE(row, nullptr);
    row->WriteData(0, static_cast<unsigned char>(0xAA));
    EXPECT_EQ(row->ReadData(0), 0xAA);
    EXPECT_EQ(field->GetRow(1)->ReadData(0), 0x55);
}

TEST(SvpDataField, CopyOfNullIsEmpty)
{
    SVFDataField field(nullptr);
    EXPECT_EQ(field.GetFieldName(), nullptr);
    EXPECT_EQ(field.GetRowCount(), 0);
    SvpData set(nullptr);
    EXPECT_EQ(set.GetDataFieldCount(), 0);
}
