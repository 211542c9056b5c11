/*
 * Builds slave-SPI algorithm and data files byte by byte in memory, runs them through the block
 * table and checks the rewritten bytes, the blocks and the refusals. Small builders return one
 * piece each, and a test joins the pieces in file order: header first, then commands and fields.
 * SplitBytes hands the result to the table and supplies the data file through a callback. Two
 * tests use real files in a private folder, where splitting and writing are separate steps. The
 * round trip uses a reader of the tests' own, so the table is not checked against itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "programs/tarkon/generators/sspi/SSPIBlockTable.h"
#include "programs/tarkon/generators/sspi/tests/SspiTestReader.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The writer's header of a 2.0 to 4.0 file, with or without a header text.
Bytes Header(const std::string& text, unsigned char version = 4)
{
    Bytes h;
    if (!text.empty()) {
        h.push_back(0xA0);
        h.insert(h.end(), text.begin(), text.end());
        // The marker and 256 bytes of text make 257, with short text padded by 0xFF. Longer text
        // would be cut here, so the test for an overlong header builds its bytes by hand.
        h.resize(257, 0xFF);
        h.push_back(0xA1);
    }
    h.insert(h.end(), {0xA2, 0xFF, 0xFF, 0xFF, 0xFF, 0xA3, version, 0, 0, 0xA4, 0x04, 0xA5, 0x02, 0xA6, 0x04, 0xA7,
                       0x00, 0xA0, 0xA1, 0xA8, 0x12, 0x34, 0x60});
    return h;
}

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// A transaction opened with its command byte.
Bytes Command(unsigned char command) { return {0x10, 0x12, 0x08, 0x22, command}; }

// Makes a shift with inline data: 0x12, the length in bits, 0x22, then the bytes. The length goes
// out seven bits at a time, lowest first, with the top bit set while more follow. Four bytes give
// 32 bits, the single byte 0x20; 200 bytes give 1600 bits, the bytes 0xC0 0x0C. Empty data would
// leave the length out altogether, so callers pass at least one byte.
Bytes Field(const Bytes& data)
{
    Bytes out = {0x12};
    unsigned long long bits = data.size() * 8;
    while (bits != 0) {
        const unsigned char low = bits & 0x7F;
        bits >>= 7;
        out.push_back(bits ? (low | 0x80) : low);
    }
    out.push_back(0x22);
    Append(out, data);
    return out;
}

// The flag lands at index 258, right after the text area and its end marker, and the fuse bytes
// start at 259. Unlike in Header, the text area is present even for an empty text. The flag is
// stored as given, so a test can pass a bad one.
Bytes DataFile(const std::string& text, unsigned char compressed, const Bytes& fuses)
{
    Bytes d = {0xA0};
    d.insert(d.end(), text.begin(), text.end());
    d.resize(257, 0xFF);
    d.push_back(0xA1);
    d.push_back(compressed);
    Append(d, fuses);
    return d;
}

// The fuse count is 64 whatever data is given, so it matters only to a test that reads block 4's
// length. Without data the callback returns false; a split that still succeeds did not need the
// data file.
int SplitBytes(CSSPIBlockTable& table, const Bytes& algo, const Bytes* data = nullptr, bool juvo2 = false)
{
    return table.Split(
        algo,
        [&](Bytes& out) {
            if (data == nullptr)
                return false;
            out = *data;
            return true;
        },
        64, juvo2);
}

// A program with every kind of field: fixed command blocks, a field seen
// twice, a masked one-byte read, the fuse data, waits, loops and repeats.
Bytes Program()
{
    Bytes a = Header("CREATED BY: test\n");
    Append(a, Command(0x98));
    Append(a, Field({1, 2, 3, 4}));
    a.push_back(0x1F);
    Append(a, Command(0x70));
    Append(a, Field({0xAB, 0xCD}));
    Append(a, {0x14, 0x40, 0x85, 0x01});
    // The same two bytes as the field before, so this one must reuse block 8 and not take 9.
    Append(a, Field({0xAB, 0xCD}));
    Append(a, {0x13, 0x08, 0x21, 0x0F, 0x22, 0x05});
    a.push_back(0x1F);
    Append(a, Command(0x4E));
    Append(a, {0x26, 0x41, 0x08});
    // Fuse data keeps its own id inside a 0x4E transaction: this 64-bit shift (0x40) becomes block
    // 4, and the inline field after it still gets block 7.
    Append(a, {0x12, 0x40, 0x25});
    Append(a, {0x42, 0x43, 0x02});
    Append(a, Field({9, 8, 7, 6, 5, 4}));
    Append(a, {0x44, 0x1F, 0x10, 0x1F, 0x11, 0x61});
    return a;
}

TEST(SspiBlockTable, TheSplitPairReadsBackAsTheWritersFiles)
{
    const Bytes fuses = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    const Bytes data = DataFile("CREATED BY: test\n", 0, fuses);
    const Bytes algo = Program();
    CSSPIBlockTable table;
    ASSERT_EQ(SplitBytes(table, algo, &data), 0);

    const auto read = sspitest::ReadTable(table.DataFileBytes());
    ASSERT_TRUE(read.has_value());
    // Blocks stand in order of first use, not of id: the 0x98 field gives 1, the first 0x70 field
    // 8, the fuse shift 4 and the 0x4E field 7.
    EXPECT_EQ(read->order, (std::vector<int>{1, 8, 4, 7}));
    const auto back = sspitest::Unsplit(table.AlgorithmBytes(), *read);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, algo);
    EXPECT_EQ(sspitest::UnsplitData(*read), data);
    // Block 4's length is the fuse count, so it is 64 for eight bytes.
    EXPECT_EQ(read->blocks.at(4).length, 64u);
    EXPECT_EQ(read->blocks.at(1).kind, 0);
    EXPECT_EQ(read->blocks.at(7).kind, 1);
}

TEST(SspiBlockTable, FilesOnDiskAreReplacedTogether)
{
    bkit::PrivateTempDir dir;
    const std::string algoPath = dir.Path() + "/board_ALGO.SEA";
    const std::string dataPath = dir.Path() + "/board_DATA.SED";
    const Bytes algo = Program();
    const Bytes data = DataFile("x", 1, {1, 2, 3});
    std::ofstream(algoPath, std::ios::binary).write(reinterpret_cast<const char*>(algo.data()), algo.size());
    std::ofstream(dataPath, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
    auto slurp = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    };

    CSSPIBlockTable table;
    // 24 fuses match the three data bytes. The program's fuse shift asks for 64 bits, and the
    // split accepts the difference.
    ASSERT_EQ(table.SplitAlgorithmFile(algoPath.c_str(), dataPath.c_str(), 24, nullptr), 0);
    // The split alone changes nothing on disk.
    EXPECT_EQ(slurp(algoPath), algo);
    ASSERT_GE(table.WriteFiles(algoPath.c_str(), dataPath.c_str()), 0);
    EXPECT_EQ(slurp(algoPath), table.AlgorithmBytes());
    const auto read = sspitest::ReadTable(slurp(dataPath));
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->blocks.at(4).compressed);
    EXPECT_EQ(read->blocks.at(4).bytes, (Bytes{1, 2, 3}));
    // Just the two targets remain, so the files written beside them were renamed and not left
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

TEST(SspiBlockTable, NothingToWriteLeavesBothFiles)
{
    bkit::PrivateTempDir dir;
    const std::string algoPath = dir.Path() + "/a.SEA";
    std::ofstream(algoPath) << "old";
    CSSPIBlockTable table;
    // An algorithm file that cannot be read splits to nothing; writing
    // nothing is refused.
    EXPECT_EQ(table.SplitAlgorithmFile((dir.Path() + "/missing.SEA").c_str(), "", 0, nullptr), 0);
    // The refusal must come before either target is touched: the old text survives and no data
    // file appears.
    EXPECT_EQ(table.WriteFiles(algoPath.c_str(), (dir.Path() + "/d.SED").c_str()), CSSPIBlockTable::kFailed);
    std::ifstream in(algoPath);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/d.SED"));
}

TEST(SspiBlockTable, ALaterFixedCommandRefersToTheFirstBlockWhateverItsData)
{
    Bytes a = Header("");
    Append(a, Command(0x98));
    Append(a, Field({1, 2, 3, 4, 5, 6}));
    Append(a, Command(0x98));
    Append(a, Field({7, 7, 7, 7}));
    CSSPIBlockTable table;
    ASSERT_EQ(SplitBytes(table, a), 0);
    ASSERT_EQ(table.GetBlocks().size(), 1u);
    // Block 1 takes the first four of the six bytes.
    EXPECT_EQ(table.GetBlocks()[0]->GetBytes(), (Bytes{1, 2, 3, 4}));
    const Bytes& out = table.AlgorithmBytes();
    // The second shift keeps its own length, 0x20 for 32 bits, and only its data gives way to the
    // reference. Its bytes 7, 7, 7, 7 are not kept in the table.
    EXPECT_EQ(Bytes(out.end() - 4, out.end()), (Bytes{0x12, 0x20, 0x27, 0x01}));
    EXPECT_EQ(std::count(out.begin(), out.end(), 0x27), 2);
}

TEST(SspiBlockTable, ACompressedFuseBlockMatchesByItsLeadingBytes)
{
    const Bytes data = DataFile("", 1, {0xAA, 0xBB, 0xCC});
    Bytes a = Header("");
    // Puts the fuse data into block 4 first (0x18 is 24 bits, three bytes), so that the two-byte
    // field after it can be compared with the start of that block.
    Append(a, {0x12, 0x18, 0x25});
    Append(a, Command(0x70));
    Append(a, Field({0xAA, 0xBB}));
    CSSPIBlockTable table;
    ASSERT_EQ(SplitBytes(table, a, &data), 0);
    EXPECT_EQ(table.GetBlocks().size(), 1u);
    const Bytes& out = table.AlgorithmBytes();
    EXPECT_EQ(Bytes(out.end() - 2, out.end()), (Bytes{0x27, 0x04}));
}

TEST(SspiBlockTable, AFuseDataShiftIsNotBoundByTheInlineFieldLimit)
{
    const Bytes data = DataFile("", 0, {1});
    Bytes a = Header("");
    // 4,194,304 bits: far past what one inline field may hold.
    Append(a, {0x12, 0x80, 0x80, 0x80, 0x02, 0x25});
    CSSPIBlockTable table;
    ASSERT_EQ(SplitBytes(table, a, &data), 0);
    EXPECT_TRUE(table.HasBlock(4));
}

TEST(SspiBlockTable, FieldsAndTheirBlocks)
{
    struct Case {
        const char* name;
        bool juvo2;
        int command; // -1: no transaction before the field
        Bytes field;
        int id;
        int kind;
    };
    // Every case gets a new table, so a generic field is numbered 8. The same command can lead to
    // different blocks: 0x98 has fixed block 1 on other parts but is generic with juvo2 set. Block
    // 7 takes a field of three bytes, while block 1 refuses one.
    const Case cases[] = {
        {"OneByteStays", false, 0x98, {0x33}, 0, 0},
        {"FirstGenericIsEight", false, 0x70, {1, 2}, 8, 1},
        {"BeforeAnyTransactionGeneric", false, -1, {1, 2, 3, 4}, 8, 1},
        {"Command22IsSix", false, 0x22, {1, 2, 3, 4}, 6, 1},
        {"CommandA2IsSix", false, 0xA2, {1, 2, 3, 4}, 6, 1},
        {"Command8EIsSevenWhole", false, 0x8E, {1, 2, 3}, 7, 1},
        {"CommandE8IsFive", false, 0xE8, {1, 2, 3, 4}, 5, 1},
        {"Juvo2E0IsOne", true, 0xE0, {1, 2, 3, 4}, 1, 0},
        {"Juvo2C2IsFive", true, 0xC2, {1, 2, 3, 4}, 5, 1},
        {"Juvo2Command98Generic", true, 0x98, {1, 2, 3, 4}, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes a = Header("");
        if (c.command >= 0)
            Append(a, Command(static_cast<unsigned char>(c.command)));
        Append(a, Field(c.field));
        CSSPIBlockTable table;
        ASSERT_EQ(SplitBytes(table, a, nullptr, c.juvo2), 0);
        const Bytes& out = table.AlgorithmBytes();
        if (c.id == 0) {
            EXPECT_TRUE(table.GetBlocks().empty());
            // The byte stays inline behind its 0x22 marker, and no id is used up.
            EXPECT_EQ(Bytes(out.end() - 2, out.end()), (Bytes{0x22, 0x33}));
            continue;
        }
        ASSERT_EQ(table.GetBlocks().size(), 1u);
        EXPECT_EQ(table.GetBlocks()[0]->GetId(), c.id);
        EXPECT_EQ(table.GetBlocks()[0]->GetKind(), c.kind);
        EXPECT_EQ(Bytes(out.end() - 2, out.end()), (Bytes{0x27, static_cast<unsigned char>(c.id)}));
    }
}

TEST(SspiBlockTable, BrokenFilesAndTheTablesLimitsAreRefused)
{
    auto withHeader = [](const Bytes& body) {
        Bytes a = Header("");
        Append(a, body);
        return a;
    };
    Bytes longHeader = {0xA0};
    // The marker and 257 characters, one more than the text area holds.
    longHeader.resize(258, 'x');
    Append(longHeader, {0xA1, 0x60});
    Bytes tooMany = Header("");
    Append(tooMany, Command(0x70));
    // The first byte differs in each field, so none is reused. Ids start at 8: 248 fields fill 8
    // to 255, and the 249th would need 256, which does not fit a one-byte id.
    for (int i = 0; i < 249; ++i)
        Append(tooMany, Field({static_cast<unsigned char>(i), 0xEE}));
    // 0x80 0x80 0x10 is 16 shifted left by 14: 262144 bits, or 32768 bytes, one past the limit.
    // All those bytes are supplied, so the refusal cannot come from an early end of the file.
    Bytes wide = withHeader({0x12, 0x80, 0x80, 0x10, 0x22});
    wide.resize(wide.size() + 32768, 0);
    const Bytes badFlag = DataFile("", 2, {1});
    struct Case {
        const char* name;
        Bytes algo;
        const Bytes* data;
    };
    const Case cases[] = {
        {"NoHeaderEnd", {0xA2, 0xFF, 0xA8}, nullptr},
        {"UnknownOpcode", withHeader({0x99}), nullptr},
        {"EndInsideAShift", withHeader({0x12, 0x10, 0x22, 0x01}), nullptr},
        {"EndInsideANumber", withHeader({0x40, 0x81}), nullptr},
        {"TransactionWithoutItsField", withHeader({0x10, 0x13}), nullptr},
        {"TransactionCommandNotInline", withHeader({0x10, 0x12, 0x08, 0x25}), nullptr},
        {"UnknownMarker", withHeader({0x12, 0x08, 0x23, 0x00}), nullptr},
        {"ShortFixedBlock", withHeader({0x10, 0x12, 0x08, 0x22, 0x98, 0x12, 0x18, 0x22, 1, 2, 3}), nullptr},
        {"HeaderOver256Bytes", longHeader, nullptr},
        {"IdsPast255", tooMany, nullptr},
        {"FieldOver32767Bytes", wide, nullptr},
        {"FuseDataUnreadable", withHeader({0x12, 0x08, 0x25}), nullptr},
        {"FuseFlagNotZeroOrOne", withHeader({0x12, 0x08, 0x25}), &badFlag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSSPIBlockTable table;
        EXPECT_EQ(SplitBytes(table, c.algo, c.data), CSSPIBlockTable::kFailed);
        // A refused split leaves no partial result, even where, as in IdsPast255, many fields were
        // good before the failing one.
        EXPECT_TRUE(table.AlgorithmBytes().empty());
        EXPECT_TRUE(table.GetBlocks().empty());
    }
}

TEST(SspiBlockTable, TheTableLaysOutEntriesAndOffsets)
{
    Bytes a = Header("HI");
    Append(a, Command(0x70));
    Append(a, Field({1, 2}));
    Append(a, Field({3, 4, 5}));
    CSSPIBlockTable table;
    ASSERT_EQ(SplitBytes(table, a), 0);
    const Bytes d = table.DataFileBytes();
    ASSERT_GE(d.size(), 260u);
    EXPECT_EQ(d[1], 'H');
    EXPECT_EQ(d[2], 'I');
    EXPECT_EQ(d[3], 0xFF);
    // 0xAB, id, kind, length 2 (one byte), flag, offset 0; then offset 8.
    const Bytes entries(d.begin() + 258, d.begin() + 258 + 2 + 18);
    EXPECT_EQ(entries, (Bytes{0xAA, 2, 0xAB, 8, 1, 2, 0, 0, 0, 0, 0, 0xAB, 9, 1, 3, 0, 0, 0, 0, 8}));
    // Blocks start at 278, after two table bytes and two entries of nine bytes from 258 on. The
    // first block takes eight bytes, its two data bytes framed by 0xBA 0xBD and 0xFF 0xFF 0xB9
    // 0xB2, hence the second entry's offset of 8.
    const Bytes blocks(d.begin() + 278, d.end());
    EXPECT_EQ(blocks, (Bytes{0xBA, 0xBD, 1, 2, 0xFF, 0xFF, 0xB9, 0xB2, 0xBA, 0xBD, 3, 4, 5, 0xFF, 0xFF, 0xB9, 0xB2}));
}

} // namespace
