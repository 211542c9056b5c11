#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/BCString.h"
#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPCRCFactory.h"
#include "bitstream/tests/BitstreamTestSupport.h"

namespace {

using modeltest::TempDir;
using modeltest::WriteBytes;

std::vector<unsigned char> Bytes(const std::string& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

// The register update four bits at a time on the nibble table of the
// reflected polynomial, over bit-reversed bytes: the reference form.
unsigned short NibbleCrc(const std::vector<unsigned char>& data)
{
    static const unsigned short kTable[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                              0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};
    unsigned reg = 0;
    for (unsigned char b : data) {
        unsigned v = 0;
        for (int k = 0; k < 8; ++k)
            v |= ((b >> k) & 1u) << (7 - k);
        reg = kTable[reg & 0xF] ^ (reg >> 4) ^ kTable[v & 0xF];
        reg = kTable[reg & 0xF] ^ (reg >> 4) ^ kTable[v >> 4];
    }
    return static_cast<unsigned short>(reg);
}

TEST(BitstreamCrc, CheckValueInBothBitOrders)
{
    XFPCRCFactory crc;
    crc.CalcCRC16(Bytes("123456789"));
    EXPECT_EQ(crc.GetCRC(false), 0x177F);
    EXPECT_EQ(crc.GetCRC(true), 0xFEE8); // CRC-16/UMTS
    EXPECT_EQ(crc.GetCRC(true), 0x177F); // reversed in place, back again
    EXPECT_TRUE(crc.CompareCRC(0xFEE8, true));
    EXPECT_EQ(crc.GetCRC(false), 0xFEE8);
    EXPECT_EQ(modeltest::BitSerialCrc16(Bytes("123456789")), 0xFEE8);
}

TEST(BitstreamCrc, ByteTableAgreesWithTheNibbleTableAndTheBitSerialForm)
{
    std::mt19937 gen(7);
    std::vector<unsigned char> data(5000);
    for (auto& b : data)
        b = static_cast<unsigned char>(gen());
    XFPCRCFactory whole;
    whole.CalcCRC16(data);
    XFPCRCFactory bytewise;
    for (unsigned char b : data)
        bytewise.CalcCRC16(b);
    EXPECT_EQ(whole.GetCRC(false), NibbleCrc(data));
    EXPECT_EQ(bytewise.GetCRC(false), NibbleCrc(data));
    EXPECT_EQ(whole.GetCRC(true), modeltest::BitSerialCrc16(data));
    // The caller-held form continues from a given value and leaves the register alone.
    XFPCRCFactory other;
    const unsigned short half = XFPCRCFactory::get_crc_16(0, 0, 2500, data.data());
    EXPECT_EQ(XFPCRCFactory::get_crc_16(half, 2500, 2500, data.data()), NibbleCrc(data));
    EXPECT_EQ(other.GetCRC(false), 0);
}

TEST(BitstreamCrc, Checksum8IsTheXorOfItsBytes)
{
    XFPChecksum8Factory sum;
    for (unsigned char b : {0x0F, 0xF0, 0xFF})
        sum.CalcChecksum8(b);
    EXPECT_EQ(sum.GetChecksum8(), 0x00);
    sum.CalcChecksum8(0x5A);
    EXPECT_EQ(sum.GetChecksum8(), 0x5A);
    sum.Reset();
    EXPECT_EQ(sum.GetChecksum8(), 0x00);
}

TEST(BitstreamCrc, ExtractFindsTheStatedCrcInRawAndTextHeaders)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string content;
        const char* expected;
    };
    const std::string raw = std::string("\xFF\0Brenvok\0Bitstream CRC: 0x1A2B \0", 34) + "\xFF\x12\x34";
    const Case cases[] = {
        {"a.bit", raw, "0x1A2B"},
        // A partial match in front of the label does not hide it.
        {"b.bit", std::string("\xFF\0CCRC: 0x0A0B\0\xFF", 16), "0x0A0B"},
        {"c.bit", std::string("\xFF\0no crc here\0\xFF\x01", 16), "0x0000"},
        {"d.rbt", "Title\r\nbitstream crc:   0x1a2b\r\n\r\n11110000\r\n", "0x1A2B"},
        {"e.rbt", std::string(5000, 'x') + " Bitstream CRC: 0xBEEF\n10101010\n", "0xBEEF"},
        // The raw header is searched in blocks of 4096 bytes: a label across
        // a block's end, and a value running past it to the end of the file.
        {"f.bit", std::string(4093, 'x') + std::string("CRC: 0x1111\0\xFF", 13), "0x1111"},
        {"g.bit", std::string(4095, 'x') + std::string("CRC:0x2222\0", 11), "0x2222"},
        {"h.bit", std::string(4090, 'x') + "CRC:   0x3333", "0x3333"},
        {"i.bit", std::string(9000, 'x') + std::string("CR\0C: 0x4444", 12), "0x0000"},
        // Only the first label counts; a text line needs its colon.
        {"j.bit", std::string("\xFF\0CRC: 0x5555\0CRC: 0x6666\0\xFF", 27), "0x5555"},
        {"k.rbt", "Bitstream CRC 0x7777\nbitstream crc: 0x8888\n1111\n", "0x8888"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir.Path(c.name), std::vector<unsigned char>(c.content.begin(), c.content.end()));
        XFPCRCFactory crc;
        BCString out;
        EXPECT_EQ(crc.ExtractFileCRC(out, dir.Path(c.name).c_str()), 0) << c.name;
        EXPECT_STREQ(out.c_str(), c.expected) << c.name;
    }
}

TEST(BitstreamCrc, FileCrcCoversTheDataBehindTheMarkers)
{
    TempDir dir;
    const std::vector<unsigned char> file = {0xFF, 0x00, 'x', 0x00, 0xFE, 0x12, 0x34, 0xFF, 0x00, 0xBD};
    const std::vector<unsigned char> data(file.begin() + 5, file.end());
    WriteBytes(dir.Path("r.rbk"), file);
    XFPCRCFactory crc;
    BCString out;
    ASSERT_EQ(crc.CalculateFileCRC(out, dir.Path("r.rbk").c_str(), static_cast<char>(0xFF), static_cast<char>(0xFE)), 0);
    char expected[8];
    std::snprintf(expected, sizeof expected, "0x%.4X", NibbleCrc(data));
    EXPECT_STREQ(out.c_str(), expected);
    EXPECT_EQ(crc.GetCRC(false), 0);

    // Data of several blocks.
    std::vector<unsigned char> big = {0xFF, 'h', 0xFF, 0xFF};
    std::mt19937 random(7);
    for (int i = 0; i < 10000; ++i)
        big.push_back(static_cast<unsigned char>(random()));
    WriteBytes(dir.Path("big.bit"), big);
    ASSERT_EQ(crc.CalculateFileCRC(out, dir.Path("big.bit").c_str(), static_cast<char>(0xFF), static_cast<char>(0xFF)), 0);
    std::snprintf(expected, sizeof expected, "0x%.4X",
                  NibbleCrc(std::vector<unsigned char>(big.begin() + 3, big.end())));
    EXPECT_STREQ(out.c_str(), expected);

    // Missing markers and text files without data lines.
    WriteBytes(dir.Path("n.bit"), {0x01, 0x02, 0x03});
    EXPECT_EQ(crc.CalculateFileCRC(out, dir.Path("n.bit").c_str(), static_cast<char>(0xFF), static_cast<char>(0xFF)),
              XFPCRCFactory::kErrNoMarker);
    WriteBytes(dir.Path("t.rbt"), Bytes("only words here\nand more\n"));
    EXPECT_EQ(crc.CalculateFileCRC(out, dir.Path("t.rbt").c_str(), static_cast<char>(0xFF), static_cast<char>(0xFF)),
              XFPCRCFactory::kErrNoDataLine);
    EXPECT_EQ(crc.CalculateFileCRC(out, dir.Path("missing.bit").c_str(), 0, 0), XFPBitstreamFile::kErrOpen);
}

TEST(BitstreamCrc, KeyFileCrcAndItsStoredValue)
{
    XFPCRCFactory crc;
    BCString stored, calculated;
    ASSERT_EQ(crc.CalculateEncryptionFileCRC(TARKON_SOURCE_DIR "/bitstream/tests/data/sample.key", stored, calculated), 0);
    EXPECT_STREQ(stored.c_str(), "5C27");
    EXPECT_STREQ(calculated.c_str(), "5C27");

    TempDir dir;
    std::vector<unsigned char> key = modeltest::ReadBytes(TARKON_SOURCE_DIR "/bitstream/tests/data/sample.key");
    key[25] = 0x01; // a non-zero byte behind the stored CRC: a file without a CRC
    WriteBytes(dir.Path("k.key"), key);
    ASSERT_EQ(crc.CalculateEncryptionFileCRC(dir.Path("k.key").c_str(), stored, calculated), 0);
    EXPECT_STREQ(stored.c_str(), "0000");
    EXPECT_STREQ(calculated.c_str(), "0000");

    WriteBytes(dir.Path("short.key"), std::vector<unsigned char>(17, 0x11));
    EXPECT_EQ(crc.CalculateEncryptionFileCRC(dir.Path("short.key").c_str(), stored, calculated), -1);
    WriteBytes(dir.Path("text.rbt"), Bytes("1111\n"));
    EXPECT_EQ(crc.CalculateEncryptionFileCRC(dir.Path("text.rbt").c_str(), stored, calculated), -1);
}

// ---------------------------------------------------------- byte sources

std::vector<int> AllBytes(XFPBitstreamSource& source)
{
    std::vector<int> out;
    int b;
    while ((b = source.GetByte()) >= 0)
        out.push_back(b);
    return out;
}

TEST(BitstreamFile, ExtensionsDecideFormAndKind)
{
    TempDir dir;
    struct Case {
        const char* name;
        int rc;
        bool raw;
        BITSTREAM_TYPE kind;
    };
    const Case cases[] = {
        {"a.BIT", 0, true, BITSTREAM_CONFIGURATION}, {"a.rbt", 0, false, BITSTREAM_CONFIGURATION},
        {"a.rbk", 0, true, BITSTREAM_READBACK},      {"a.rbka", 0, false, BITSTREAM_READBACK},
        {"a.msk", 0, true, BITSTREAM_MASK},          {"a.Mska", 0, false, BITSTREAM_MASK},
        {"a.key", 0, true, BITSTREAM_CONFIGURATION}, {"a.bek", 0, true, BITSTREAM_CONFIGURATION},
    };
    for (const Case& c : cases) {
        WriteBytes(dir.Path(c.name), {0x31});
        XFPBitstreamFile f;
        EXPECT_EQ(f.OpenFile(dir.Path(c.name).c_str()), c.rc) << c.name;
        EXPECT_EQ(f.IsBinary(), c.raw) << c.name;
        EXPECT_EQ(f.GetBitstreamType(), c.kind) << c.name;
    }
    XFPBitstreamFile f;
    WriteBytes(dir.Path("noext"), {0x31});
    EXPECT_EQ(f.OpenFile(dir.Path("noext").c_str()), XFPBitstreamFile::kErrOpen);
    // A dot in a folder's name gives the file no extension.
    std::filesystem::create_directory(dir.Path("dotted.bit"));
    WriteBytes(dir.Path("dotted.bit/noext"), {0x31});
    EXPECT_EQ(f.OpenFile(dir.Path("dotted.bit/noext").c_str()), XFPBitstreamFile::kErrOpen);
    WriteBytes(dir.Path("a.txt"), {0x31});
    EXPECT_EQ(f.OpenFile(dir.Path("a.txt").c_str()), XFPBitstreamFile::kErrExtension);
    EXPECT_EQ(f.OpenFile(dir.Path("absent.bit").c_str()), XFPBitstreamFile::kErrOpen);
    EXPECT_EQ(f.GetBitstreamType(), BITSTREAM_CONFIGURATION);
}

TEST(BitstreamFile, RawHeaderEndsAtTheFirstTerminatorAfterByteZero)
{
    TempDir dir;
    WriteBytes(dir.Path("h.bit"), {0xFF, 0x00, 0x41, 0x00, 0x42, 0xFF, 0x12, 0x34});
    XFPBitstreamFile f;
    ASSERT_EQ(f.OpenFile(dir.Path("h.bit").c_str()), 0);
    std::string text;
    std::vector<unsigned char> bytes;
    f.GetComment(text, &bytes);
    EXPECT_EQ(text, "\nA\nB");
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0xFF, 0x00, 0x41, 0x00, 0x42, 0xFF}));
    EXPECT_EQ(AllBytes(f), (std::vector<int>{0x12, 0x34}));
    EXPECT_TRUE(f.IsEnd());
    f.SetToBeginningOfData();
    EXPECT_EQ(f.GetByte(), 0x12);
    EXPECT_EQ(f.GetSize(dir.Path("h.bit").c_str()), 8);

    WriteBytes(dir.Path("ff.bit"), {0xFF, 0xFF, 0x07});
    ASSERT_EQ(f.OpenFile(dir.Path("ff.bit").c_str()), 0);
    f.SetToBeginningOfData();
    EXPECT_EQ(AllBytes(f), (std::vector<int>{0x07}));
}

TEST(BitstreamFile, TextFormsSkipTheHeaderAndWhiteSpace)
{
    TempDir dir;
    WriteBytes(dir.Path("t.rbt"), Bytes("Brenvok ASCII Bitstream\r\nDesign name:   x\r\n11110000 10101010\r\n"));
    XFPBitstreamFile f;
    ASSERT_EQ(f.OpenFile(dir.Path("t.rbt").c_str()), 0);
    std::string header;
    f.CopyUpToFirstBinaryLine(header);
    EXPECT_EQ(header, "Brenvok ASCII Bitstream\r\nDesign name:   x\r\n");
    f.SetToBeginningOfData();
    EXPECT_EQ(AllBytes(f), (std::vector<int>{0xF0, 0xAA}));

    // A hexadecimal text: ".pcm" without bytes above 0x7F; a blank inside a byte.
    WriteBytes(dir.Path("h.pcm"), Bytes("header line\n1 2AB\n"));
    ASSERT_EQ(f.OpenFile(dir.Path("h.pcm").c_str()), 0);
    EXPECT_FALSE(f.IsBinary());
    f.SetToBeginningOfData();
    EXPECT_EQ(AllBytes(f), (std::vector<int>{0x12, 0xAB}));
    WriteBytes(dir.Path("b.pcm"), {0x41, 0x80, 0x42});
    ASSERT_EQ(f.OpenFile(dir.Path("b.pcm").c_str()), 0);
    EXPECT_TRUE(f.IsBinary());

    // Lines of any length: a long header line is one line, not several.
    WriteBytes(dir.Path("long.rbt"), Bytes(std::string(3000, 'z') + "1\n00001111\n"));
    ASSERT_EQ(f.OpenFile(dir.Path("long.rbt").c_str()), 0);
    f.SetToBeginningOfData();
    EXPECT_EQ(AllBytes(f), (std::vector<int>{0x0F}));
}

TEST(BitstreamFile, PatternSearchFindsMatchesInsidePartialOnes)
{
    TempDir dir;
    WriteBytes(dir.Path("p.bit"), {0x01, 0xAA, 0xAA, 0xBB, 0x77});
    XFPBitstreamFile f;
    ASSERT_EQ(f.OpenFile(dir.Path("p.bit").c_str()), 0);
    EXPECT_EQ(f.SetFileLocation("\xAA\xBB", 2), 0);
    EXPECT_EQ(f.GetByte(), 0x77);
    f.Rewind();
    EXPECT_EQ(f.SetFileLocation("\xFF", 1), -1);
}

TEST(BitstreamFile, VectorSourceHandsOutItsCopy)
{
    std::vector<unsigned char> bytes = {1, 2, 3};
    XFPBitstreamVector v(bytes);
    bytes.clear();
    EXPECT_EQ(v.GetType(), eSourceVector);
    EXPECT_EQ(AllBytes(v), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(v.IsEnd());
}

} // namespace
