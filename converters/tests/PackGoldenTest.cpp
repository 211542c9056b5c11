// The smallest address-register part, decoded by hand segment by segment:
// every byte of the three files it gives is known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converters/tests/PackTestSupport.h"

namespace {

using qortest::Bits;
using qortest::BitsOf;

// One TevloREG8 (one row of 8 bits, no address bits) programmed from a file
// whose UES is 10110010: the UES fills fuses 0 to 7 and the U field sets all
// the rest to 1, so the first row step carries 10110010, the second and the
// UES row all ones; both disappear in the compaction with their shifts.
// The file lists no fuses, so its fuse checksum is 0: the signature is not
// summed.
struct Reg8 : testing::Test {
    qortest::ChainFiles files;
    qortest::PackOut packed;

    void SetUp() override
    {
        const std::string jed = files.RawFile("reg8.jed", "\x02REG8\r\n*QF0*F0*L0*U10110010*C0000*\r\n\x03");
        files.Add("REG8", "PV", jed);
        packed = files.Pack();
        ASSERT_EQ(packed.result, 0);
    }

    // Segment lengths and bits after packing, as laid out by hand.
    static std::vector<Bits> Expected()
    {
        std::vector<Bits> s(29);
        s[0] = BitsOf("01000000 00000000"); // device code 4098: its low byte 2, then 8 zeros
        s[8] = BitsOf("00001");             // bulk erase 16
        s[9] = BitsOf("10000");             // address shift 1
        s[11] = BitsOf("01000");            // data shift 2
        s[12] = BitsOf("10110010");         // row step 0
        s[13] = BitsOf("11100");            // program 7
        s[14] = BitsOf("01010");            // verify 10
        s[20] = BitsOf("01000");            // read-back before the UES row: data shift 2
        s[21] = BitsOf("01110");            // UES address instruction: pass-through 14
        return s;
    }
};

TEST_F(Reg8, PackingReturnsTheLayoutValues)
{
    EXPECT_EQ(packed.lastSegment, 28);
    EXPECT_EQ(packed.erasePulse, 0);
    EXPECT_EQ(packed.programPulse, 0);
    EXPECT_EQ(packed.lastDevice, 0);
    EXPECT_EQ(packed.longestSegment, 16u);
    EXPECT_EQ(packed.headerSegments, 9);
}

TEST_F(Reg8, PackedStreamFileIsTheGolden)
{
    const std::string out = files.Out("reg8.stream");
    ASSERT_EQ(qortest::WriteStream(packed, out, 0), 0);
    std::vector<uint8_t> expected = {0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x10, 0x00, 0x09};
    Bits body;
    for (const Bits& segment : Expected()) {
        for (int b = 15; b >= 0; --b)
            body.push_back(static_cast<uint8_t>((segment.size() >> b) & 1));
        body.insert(body.end(), segment.begin(), segment.end());
    }
    for (size_t i = 0; i < body.size(); i += 8) {
        uint8_t byte = 0;
        for (size_t b = 0; b < 8; ++b)
            byte = static_cast<uint8_t>(byte << 1 | (i + b < body.size() ? body[i + b] : 0));
        expected.push_back(byte);
    }
    unsigned sum = 0;
    for (uint8_t b : expected)
        sum += b;
    expected.push_back(static_cast<uint8_t>(sum >> 8));
    expected.push_back(static_cast<uint8_t>(sum));
    EXPECT_EQ(qortest::ReadBytes(out), expected);
}

TEST_F(Reg8, CompressedStreamReadsBackTheSameSegments)
{
    const std::string out = files.Out("reg8.stream");
    ASSERT_EQ(qortest::WriteStream(packed, out, 1), 0);
    const qortest::DecodedStream decoded = qortest::DecodePackedStream(qortest::ReadBytes(out));
    EXPECT_EQ(decoded.kind, 0x0A);
    EXPECT_TRUE(decoded.sumMatches);
    EXPECT_EQ(decoded.segments, Expected());
}

TEST_F(Reg8, TkeFileIsTheGolden)
{
    const std::string out = files.Out("STREAM.tke");
    ASSERT_EQ(qortest::WriteTke(packed, out), 0);
    const std::vector<uint8_t> expected = {
        '_', '_', 'T', 'K', 'E', '1', '.', '0', 0xF1, 0x12, 0, 0, 0, 3,       // MEM 16 / 8 + 1
        0x0D, 0x07, 0x0C, 0x08, 0x10, 0, 0, 0x0E, 0, 0, 0x11, 0, 0, 0x0F, 0, 0, //
        0x20, 0x00, 0x1C, 0x00, 0x1D, 0x00, 0x1E, 0x00, 0x1F, 0x00, 0x22, 0x01, 0x06, 0x06,
        0x02, 0, 0, 0, 8, 0x04, 0x00, 0x40,                                   // identification
        0x01, 0, 0, 0, 5, 0x03, 0x08,                                         // bulk erase
        0x16, 0x00, 0x0A, 0x06, 0x07, 0x07, 0x00, 0x01, 0x08, 0x80, 0x00,     // its pulse
        0x06, 0x08, 0x16, 0x03, 0xE8,                                         // segment 9's turn
        0x01, 0, 0, 0, 5, 0x03, 0x80,                                         // address shift
        0x01, 0, 0, 0, 5, 0x03, 0x40,                                         // data shift
        0x09, 0, 0, 0, 8, 0x0A, 0x00, 0xB2,                                   // row data
        0x01, 0, 0, 0, 5, 0x03, 0xE0, 0x06, 0x07, 0x07, 0x00, 0x01, 0x08, 0x80, 0x00, // program
        0x06, 0x08,                                                           //
        0x01, 0, 0, 0, 5, 0x03, 0x50, 0x06, 0x07, 0x07, 0x00, 0x01, 0x08, 0x00, 0x3C, // verify
        0x06, 0x08,                                                           // segment 15's turn
        0x01, 0, 0, 0, 5, 0x03, 0x40, 0x02, 0, 0, 0, 8, 0x0B,                 // read-back
        0x01, 0, 0, 0, 5, 0x03, 0x70,                                         // UES address instruction
        0x06, 0x06, 0x00, 0x00,
    };
    EXPECT_EQ(qortest::ReadBytes(out), expected);
}

TEST_F(Reg8, StrippedStreamFilesAreTheGoldens)
{
    struct Case {
        int mode;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        // No address bits: the "no rows" type 46 with w = i = 8; the second
        // row step (dropped) comes back as 8 one bits, the UES row stays out.
        {0, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2E, 0x00, 0x08, 0x00, 0x08, 0x40, 0xB2, 0xFF}},
        {1, {0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2E, 0x00, 0x08, 0x00, 0x08, 0x40, 0xB2, 0xFF, 0x00}},
        {2, {0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x40}},
    };
    for (const Case& c : cases) {
        const std::string out = files.Out("reg8.strip");
        ASSERT_EQ(qortest::WriteStripped(packed, out, c.mode), 0) << c.mode;
        EXPECT_EQ(qortest::ReadBytes(out), c.bytes) << "mode " << c.mode;
    }
}

} // namespace
