#include <gtest/gtest.h>

#include <random>

#include "bitstream/embedded/EmbeddedStream.h"
#include "bitstream/tests/EmbeddedTestSupport.h"
#include "bitstream/tests/XfpCodecPeer.h"

namespace {

using Bytes = std::vector<unsigned char>;
using xfptest::Hex;

Bytes Block(const Bytes& bytes, bool compress)
{
    Bytes out;
    xfp::AppendDataBlock(out, bytes.data(), bytes.size(), compress);
    return out;
}

Bytes Repeat(const Bytes& unit, int times)
{
    Bytes out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// Expands a block written with compression through the test decoder.
Bytes Expand(const Bytes& block, std::size_t n)
{
    Bytes stream = {0x0C, 0x01, 0x02};
    xfp::AppendEmbeddedNumber(stream, static_cast<long>(n));
    stream.insert(stream.end(), block.begin(), block.end());
    const Bytes image = xfptest::SealStream(stream);
    std::vector<xfptest::DecodedCommand> commands;
    std::string error;
    xfptest::StreamDecoder decoder(image, {});
    if (!decoder.Decode(commands, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    return commands.at(1).data;
}

TEST(EmbeddedStreamTest, Numbers)
{
    struct Case {
        long value;
        const char* bytes;
    };
    const Case cases[] = {{0, "00"}, {5, "05"}, {127, "7F"}, {128, "80 01"}, {300, "AC 02"}, {65535, "FF FF 03"}};
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_TRUE(xfp::AppendEmbeddedNumber(out, c.value));
        EXPECT_EQ(Hex(out), c.bytes) << c.value;
    }
    Bytes out;
    EXPECT_FALSE(xfp::AppendEmbeddedNumber(out, 65536));
    EXPECT_FALSE(xfp::AppendEmbeddedNumber(out, -1));
    EXPECT_TRUE(out.empty());
    XfpCodec codec;
    EXPECT_EQ(XfpCodecPeer::Number(codec, 65536), -960);
    EXPECT_TRUE(codec.GetDataImage().empty());
}

TEST(EmbeddedStreamTest, CompressedBlockForms)
{
    Bytes counting;
    for (int i = 0; i < 20; ++i)
        counting.push_back(static_cast<unsigned char>(i));
    const Bytes runs = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6};
    struct Case {
        const char* name;
        Bytes input;
        std::string expected;   // the block, or empty to check only the round trip
    };
    const Case cases[] = {
        {"bitmap of zeros", {0x00, 0x00, 0x5A, 0x00}, "FF 00 2B 40"},
        {"ten zeros", Bytes(10, 0x00), "01 00 0A"},
        {"300 zeros", Bytes(300, 0x00), "01 00 AC 02"},
        {"three zeros", Bytes(3, 0x00), "01 00 03"},
        {"ones run ended by a byte", runs, "02 FF 04 01 02 03 04 05 06"},
        {"period of four nibbles", Repeat({0xAB, 0xCD}, 6), "04 AB CD"},
        {"period of six nibbles", Repeat({0x12, 0x34, 0x56}, 4), "06 12 34 56"},
        {"odd period", {0x12, 0x31, 0x23, 0x12, 0x31, 0x23}, "03 12 31"},
        {"one byte value", Bytes(16, 0x5A), "FF 5A 00 00"},
        {"no pattern", counting, "00 " + Hex(counting)},
        {"single byte", {0x00}, "00 00"},
        {"empty", {}, "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = Block(c.input, true);
        if (!c.expected.empty()) {
            EXPECT_EQ(Hex(block), c.expected);
        }
        EXPECT_EQ(Expand(block, c.input.size()), c.input);
        EXPECT_EQ(Block(c.input, false), c.input) << "without compression a block is its bytes";
    }
}

TEST(EmbeddedStreamTest, LongPeriodsAndRandomBlocksRoundTrip)
{
    std::mt19937 rng(7);
    Bytes unit(64);   // a period of 128 nibbles: too long for a code byte
    for (auto& b : unit)
        b = static_cast<unsigned char>(rng() | 1);
    const Bytes longPeriod = Repeat(unit, 4);
    const Bytes block = Block(longPeriod, true);
    EXPECT_TRUE(block[0] == 0x00 || block[0] == 0xFF) << "raw or bitmap, not a period code";
    EXPECT_EQ(Expand(block, longPeriod.size()), longPeriod);

    for (int trial = 0; trial < 200; ++trial) {
        Bytes input(1 + rng() % 600);
        const unsigned style = rng() % 4;
        for (auto& b : input) {
            const unsigned r = rng();
            b = style == 0 ? static_cast<unsigned char>(r)
                           : (r % 4 == 0 ? static_cast<unsigned char>(r >> 8) : (style == 1 ? 0x00 : 0xFF));
        }
        EXPECT_EQ(Expand(Block(input, true), input.size()), input) << "trial " << trial;
    }
}

TEST(EmbeddedStreamTest, LongDataBlocksBecomeSeveralCommands)
{
    XfpCodec codec;
    XfpCodecPeer::SetCompression(codec, false);
    Bytes frame(70000);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<unsigned char>(i * 7);
    ASSERT_EQ(XfpCodecPeer::Frame(codec, frame), 0);
    const Bytes& image = codec.GetDataImage();
    ASSERT_EQ(image.size(), 4 + 65535 + 3 + 4465u);
    EXPECT_EQ(Hex(Bytes(image.begin(), image.begin() + 4)), "02 FF FF 03");
    EXPECT_EQ(Hex(Bytes(image.begin() + 65539, image.begin() + 65543)), "02 F1 22 F9") << "4465 bytes";
}

TEST(EmbeddedStreamTest, ArgumentLists)
{
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {{"CPU_PROG_PIN, CPU_LOW)", {"CPU_PROG_PIN", "CPU_LOW"}},
                          {"A, , C)", {"A"}},
                          {")", {}},
                          {"A, B", {"A"}},
                          {"  X  )", {"  X"}},
                          {"P, 0, Header text)", {"P", "0", "Header text"}}};
    for (const Case& c : cases) {
        std::vector<std::string> list;
        XfpCodecPeer::Arguments(list, c.text);
        EXPECT_EQ(list, c.expected) << c.text;
    }
}

} // namespace
