// The byte forms of the TKE outputs: numbers, rows, the compressed rows of
// the TKE 12.1 file and the run-length rows of the embedded data files,
// each form checked against the readers written from the formats.

#include <gtest/gtest.h>

#include <random>

#include "algorithm/SvpTkeBytes.h"
#include "algorithm/tests/SvpTestUtil.h"
#include "algorithm/tests/TkeDecode.h"

namespace {

using svpport::Bytes;

// The row's length is passed in bits, so a row of 3 bytes goes in as 24.
Bytes Converted(const Bytes& row)
{
    Bytes out;
    svpport::convertToqorSTREAM(static_cast<int>(row.size() * 8), row, out, 2);
    return out;
}

TEST(TkeBytes, NumbersInSevenBitGroups)
{
    struct Case {
        long long value;
        Bytes bytes;
    };
    // The lowest seven bits come first, and the high bit of a byte says that another follows. For
    // 300 the low group is 0x2C, written 0xAC, and 300 >> 7 leaves 0x02.
    const Case cases[] = {{0, {0x00}},          {127, {0x7F}},       {128, {0x80, 0x01}},
                          {300, {0xAC, 0x02}},  {64000, {0x80, 0xF4, 0x03}}, {65535, {0xFF, 0xFF, 0x03}},
                          {2147483647LL, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}}};
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_TRUE(svpport::AppendNumber(out, c.value));
        EXPECT_EQ(out, c.bytes) << c.value;
    }
    Bytes out;
    // A negative number and the first value too large for two bytes are refused, and a refusal
    // must leave the output as it was.
    EXPECT_FALSE(svpport::AppendNumber(out, -1));
    EXPECT_FALSE(svpport::AppendHiLo(out, 65536));
    EXPECT_TRUE(out.empty());
}

TEST(TkeBytes, RowsRunFromBitZeroWithEachByteReversed)
{
    Bytes out;
    // Row puts the leftmost digits first, giving 0x0A 0xBC, so bit 0 is in the last byte. That
    // byte goes out first, mirrored: 0xBC becomes 0x3D, then 0x0A becomes 0x50.
    svpport::AppendTkeRow(out, 12, svptest::Row("0ABC").get());
    EXPECT_EQ(out, (Bytes{0x3D, 0x50}));
    out.clear();
    svpport::AppendTkeRow(out, 24, svptest::Row("12").get()); // bytes the row lacks are zeros
    EXPECT_EQ(out, (Bytes{0x48, 0x00, 0x00}));
}

TEST(QorStream, FormsTheAnalysisChooses)
{
    struct Case {
        const char* what;
        Bytes row;
        Bytes written;
    };
    Bytes bitmapRow(40, 0x5A);
    bitmapRow[3] = 0x01;
    bitmapRow[30] = 0x01;
    // One flag bit a byte, and the byte's eight bits after a flag of 1.
    Bytes bitmap = {0xFF, 0x5A, 0x10, 0x10, 0x00, 0x00, 0x02, 0x02, 0x00};
    Bytes midRun(41, 0x00);
    midRun[20] = 0x5A;
    // Rows counted in short lanes and in full, at either side of where
    // the counting changes.
    Bytes period126, period129;
    // 43 passes of three bytes make 129; the shorter row sits out the last pass and ends at 126.
    for (int i = 0; i < 43; ++i)
        for (Bytes* row : {&period126, &period129})
            if (i < 42 || row == &period129)
                row->insert(row->end(), {0x12, 0x34, 0x56});
    // The first byte written is the form: 0x00 plain, 0x01 runs of 0x00, 0x02 runs of 0xFF, 0xFF
    // the bitmap, and otherwise the period in nibbles. A run's count holds the bytes after its
    // first, so 20 zeros inside a row give 0x13. A run that reaches the row's end is written with
    // its full length, 0x14 for 20, and the reader stops at the row's length.
    const Case cases[] = {
        {"one byte", {0x12}, {0x00, 0x12}},
        {"two bytes", {0xFF, 0xFF}, {0x00, 0xFF, 0xFF}},
        {"ten zeros", Bytes(10, 0x00), {0x01, 0x00, 0x0A}},
        {"runs of zeros", midRun, {0x01, 0x00, 0x13, 0x5A, 0x00, 0x14}},
        {"short runs are a bitmap", {0x00, 0x00, 0x00, 0x5A, 0x00}, {0xFF, 0x00, 0x15, 0xA0}},
        {"period of four nibbles", {0x12, 0x34, 0x12, 0x34, 0x12, 0x34}, {0x04, 0x12, 0x34}},
        {"a pattern filling the row twice", {0x12, 0x34, 0x12, 0x34}, {0x00, 0x12, 0x34, 0x12, 0x34}},
        {"bitmap", bitmapRow, bitmap},
        {"period in 126 bytes", period126, {0x06, 0x12, 0x34, 0x56}},
        {"period in 129 bytes", period129, {0x06, 0x12, 0x34, 0x56}},
        {"a short row's bitmap", {0x5A, 0x01, 0x5A, 0x02, 0x5A, 0x04, 0x5A, 0x08},
         {0xFF, 0x5A, 0x40, 0x50, 0x24, 0x11, 0x08}},
        {"of two bytes as common the bitmap keeps the lower",
         {0x77, 0x33, 0x77, 0x33, 0x77, 0x33, 0x77, 0x33, 0x77, 0x33, 0x77, 0x33, 0x01, 0x02, 0x04, 0x08},
         {0xFF, 0x33, 0xBB, 0xAE, 0xEB, 0xBA, 0xEE, 0xBB, 0xAE, 0xE8, 0x0C, 0x0A, 0x09, 0x08}},
        {"all different", {0x01, 0x23, 0x45, 0x67, 0x89}, {0x00, 0x01, 0x23, 0x45, 0x67, 0x89}},
        {"more ones than zeros", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12, 0x34, 0x56}, {0x02, 0xFF, 0x03, 0x00, 0x12,
                                                                                    0x34, 0x56}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Converted(c.row), c.written) << c.what;
}

TEST(QorStream, APeriodThatWouldReadAsTheBitmapTypeIsWrittenPlain)
{
    // A pattern of 510 nibbles, one of them the only 0xF, three times: the
    // period fits no type byte.
    std::mt19937 g(5);
    Bytes pattern(255);
    // The remainder is 0 to 14, so 0xF stands only at the pattern's first nibble, set below. No
    // period shorter than the whole pattern can then match.
    for (auto& b : pattern)
        b = static_cast<unsigned char>(((g() % 15) << 4) | (g() % 15));
    pattern[0] = static_cast<unsigned char>(0xF0 | (pattern[0] & 0x0F));
    Bytes row;
    for (int r = 0; r < 3; ++r)
        row.insert(row.end(), pattern.begin(), pattern.end());
    const Bytes out = Converted(row);
    // The plain form is one type byte and the 765 bytes of the row.
    ASSERT_EQ(out.size(), row.size() + 1);
    EXPECT_EQ(out[0], 0x00);
    size_t at = 0;
    Bytes back;
    ASSERT_TRUE(svptest::DecodeStreamRow(out, at, row.size(), back));
    EXPECT_EQ(back, row);
}

TEST(QorStream, EveryRowComesBack)
{
    // A fixed seed gives the same rows on each run, so a reported trial number can be looked at
    // again.
    std::mt19937 g(11);
    for (int trial = 0; trial < 3000; ++trial) {
        const size_t n = 1 + g() % 300;
        Bytes row(n);
        const int kind = trial % 6;
        for (size_t i = 0; i < n; ++i) {
            // The kinds steer the rows towards different forms: random bytes, mostly 0x00, mostly
            // 0xFF, a period of three bytes, one frequent byte, and runs of seven.
            switch (kind) {
            case 0: row[i] = static_cast<unsigned char>(g()); break;
            case 1: row[i] = g() % 8 ? 0x00 : static_cast<unsigned char>(g()); break;
            case 2: row[i] = g() % 8 ? 0xFF : static_cast<unsigned char>(g()); break;
            case 3: row[i] = static_cast<unsigned char>("\x12\x34\x56"[i % 3]); break;
            case 4: row[i] = g() % 10 ? 0xA5 : static_cast<unsigned char>(g()); break;
            default: row[i] = static_cast<unsigned char>((i / 7) % 2 ? 0xFF : 0x00); break;
            }
        }
        const Bytes out = Converted(row);
        size_t at = 0;
        Bytes back;
        ASSERT_TRUE(svptest::DecodeStreamRow(out, at, n, back)) << trial;
        ASSERT_EQ(back, row) << "trial " << trial << " kind " << kind;
        // The decoder must stop exactly at the end of the row, because a stored row carries no
        // length that would lead to the next one.
        ASSERT_EQ(at, out.size()) << trial;
    }
}

TEST(DataRows, RunsOfTheKeyByte)
{
    struct Case {
        Bytes row;
        Bytes written;
    };
    // A count is one byte here and holds the whole run, unlike in the rows above. 300 bytes
    // therefore need two runs, 0xFF for 255 and 0x2D for the other 45.
    Bytes runs = {0x01, 0xFF, 0xFF, 0xFF, 0x2D};
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0x00}, {0x01, 0xFF, 0x03, 0x00}},
        {{0x12, 0x34}, {0x00, 0x12, 0x34}},
        {{0xFF}, {0x00, 0xFF}},
        {Bytes(300, 0xFF), runs},
    };
    for (const Case& c : cases) {
        // The buffer is packed in place, so the case's row is copied first.
        Bytes row = c.row;
        svpport::CompressDataBuffer(row);
        EXPECT_EQ(row, c.written);
    }
    std::mt19937 g(3);
    for (int trial = 0; trial < 2000; ++trial) {
        Bytes row(1 + g() % 700);
        for (auto& b : row)
            b = g() % 3 ? 0xFF : static_cast<unsigned char>(g());
        Bytes packed = row;
        svpport::CompressDataBuffer(packed);
        size_t at = 0;
        Bytes back;
        ASSERT_TRUE(svptest::DecodeDataRow(packed, at, row.size(), back)) << trial;
        ASSERT_EQ(back, row) << trial;
        ASSERT_EQ(at, packed.size()) << trial;
    }
}

} // namespace
