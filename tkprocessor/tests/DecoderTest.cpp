// The shared TKE decoder: numbers, field codings, shift requests, headers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tkprocessor/TkeDecoder.h"

namespace {

using tkedecode::Bytes;
using tkedecode::Source;

// Checks the decoder's building blocks on small hand-made inputs, with no cable or board. Most
// tests walk a table of cases: each wraps its bytes in a byte source or passes them directly,
// calls one decoder function and compares the result with the bytes or value worked out for that
// case. The shift requests are also compared with a plain step-by-step walk over generated values.
// A source made here only points into the vector it is given, so that vector must outlive it.
Source Of(const Bytes& b)
{
    return Source(b.data(), b.size());
}

TEST(TkeNumbers, SevenBitGroupsAndTheirEnds)
{
    struct Case {
        Bytes bytes;
        bool ok;
        std::uint32_t value;
    };
    // Groups come least significant first: 0xAC 0x02 is 0x2C + (2 << 7) = 44 + 256 = 300. In a
    // fifth byte only the low four bits fit into 32, so 0x0F is the largest that passes and 0x1F
    // is refused.
    const Case cases[] = {
        {{0x00}, true, 0},
        {{0x7F}, true, 127},
        {{0x80, 0x01}, true, 128},
        {{0xAC, 0x02}, true, 300},
        {{0x80, 0xF4, 0x03}, true, 64000},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, true, 0xFFFFFFFFu},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, false, 0}, // past 32 bits
        {{0x80}, false, 0},                         // the input ends inside the number
        {{}, false, 0},
    };
    for (const Case& c : cases) {
        Source s = Of(c.bytes);
        std::uint32_t v = 0;
        EXPECT_EQ(tkedecode::ReadNumber(s, v), c.ok) << c.bytes.size();
        // A refused number leaves the output untouched, so the value column means nothing for
        // those cases.
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(TkeFields, EveryCodingDecodesToItsBytes)
{
    struct Case {
        const char* name;
        Bytes input;
        std::size_t bytes;
        tkedecode::FieldCoding coding;
        bool ok;
        Bytes value;
    };
    // The first byte is the kind when the field is compressed. In "ff_runs_number" the count 0x81
    // 0x01 is 129 further bytes, 130 with the first; in "run_cut_at_end" the count 64 is cut to
    // the two bytes left. In "bit_map" the bits read 0, then 1 and 00000001, then 0: fill, 0x01,
    // fill. In "nibbles" the pattern 1, 2, 3 goes round as 12 31 23 12.
    const Case cases[] = {
        {"raw", {0x12, 0x34}, 2, {false, false}, true, {0x12, 0x34}},
        {"kind_raw", {0x00, 0x12, 0x34}, 2, {true, false}, true, {0x12, 0x34}},
        {"zero_runs", {0x01, 0x05, 0x00, 0x02, 0x07}, 5, {true, false}, true, {0x05, 0, 0, 0, 0x07}},
        {"ff_runs_number", {0x02, 0xFF, 0x81, 0x01}, 130, {true, false}, true, Bytes(130, 0xFF)},
        {"ff_runs_byte", {0x02, 0xFF, 0x02, 0x11}, 4, {true, true}, true, {0xFF, 0xFF, 0xFF, 0x11}},
        {"run_cut_at_end", {0x01, 0x00, 0x40}, 3, {true, false}, true, {0, 0, 0}},
        {"bit_map", {0xFF, 0xAA, 0b01000000, 0b01000000}, 3, {true, false}, true, {0xAA, 0x01, 0xAA}},
        {"nibbles", {0x03, 0x12, 0x30}, 4, {true, false}, true, {0x12, 0x31, 0x23, 0x12}},
        {"nibbles_even", {0x04, 0x12, 0x34}, 6, {true, false}, true, {0x12, 0x34, 0x12, 0x34, 0x12, 0x34}},
        {"raw_short", {0x12}, 2, {false, false}, false, {}},
        {"kind_raw_short", {0x00, 0x12}, 2, {true, false}, false, {}},
        {"run_count_missing", {0x01, 0x00}, 4, {true, false}, false, {}},
    };
    for (const Case& c : cases) {
        Source s = Of(c.input);
        // No expected value holds 0xEE, so a byte the decoder fails to write shows up in the
        // comparison.
        Bytes out(c.bytes, 0xEE);
        const bool ok = tkedecode::DecodeField(s, nullptr, c.bytes, c.coding, out.data());
        EXPECT_EQ(ok, c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.name;
        }
    }
}

TEST(TkeFields, ARepeatBlockFieldTakesItsDataFromTheFileAfter0x55)
{
    // Here 0x55 stands where the kind byte would, so the file supplies both the kind (0x00) and
    // the two data bytes.
    const Bytes block = {0x55, 0x99};
    const Bytes file = {0x00, 0xAB, 0xCD, 0x42};
    Source b = Of(block), f = Of(file);
    Bytes out(2);
    ASSERT_TRUE(tkedecode::DecodeField(b, &f, 2, {true, false}, out.data()));
    EXPECT_EQ(out, (Bytes{0xAB, 0xCD}));
    EXPECT_EQ(b.Get(), 0x99); // reading goes on in the block
    EXPECT_EQ(f.Get(), 0x42);

    // In an uncompressed field 0x55 may come after some data: the first byte is the block's, and
    // the rest of the field comes from the file.
    const Bytes rawBlock = {0x11, 0x55};
    const Bytes rawFile = {0x22, 0x33};
    Source rb = Of(rawBlock), rf = Of(rawFile);
    Bytes raw(3);
    ASSERT_TRUE(tkedecode::DecodeField(rb, &rf, 3, {false, false}, raw.data()));
    EXPECT_EQ(raw, (Bytes{0x11, 0x22, 0x33}));
}

// The walk bit by bit, as the request reads: each byte's bits move until the
// byte is empty, then one bit goes on into the neighbour that holds the
// next scan bits.
void WalkBitByBit(Bytes& value, bool left, unsigned amount)
{
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == 0)
            continue;
        std::size_t at = i;
        for (unsigned k = 0; k < amount; ++k) {
            value[at] = static_cast<unsigned char>(left ? value[at] << 1 : value[at] >> 1);
            if (value[at] != 0)
                continue;
            if (left ? at == 0 : at + 1 == value.size())
                break;
            at = left ? at - 1 : at + 1;
            // The bit enters the neighbour in the same step that empties its old byte, and it
            // replaces whatever the neighbour held.
            value[at] = left ? 0x01 : 0x80;
        }
        // After a right walk this skips the bytes already reached. Without it {0x01, 0x00} shifted
        // by 1 would become {0x00, 0x80} and then have its second byte shifted again to 0x40.
        i = std::max(i, at);
    }
}

// A long walk over a value of many bits is worked out at once: the bytes
// are those of the walk bit by bit, for every amount and byte pattern.
TEST(TkeShiftRequests, ALongWalkEndsWhereTheWalkBitByBitEnds)
{
    // The fixed start value gives the same byte patterns on each run, so a failing round can be
    // repeated.
    unsigned seed = 1;
    for (int round = 0; round < 400; ++round) {
        Bytes value(1 + round % 23);
        for (unsigned char& b : value) {
            seed = seed * 1103515245u + 12345u;
            // About a third of the bytes are zero, to exercise the skipping of empty bytes between
            // walks.
            b = (seed >> 16) % 3 == 0 ? 0 : static_cast<unsigned char>(seed >> 20);
        }
        // 7 and 200 share no factor, so the 400 rounds meet each amount from 0 to 199 twice. Left
        // shifts of 8 or more take the computed path; the others are stepped.
        const unsigned amount = static_cast<unsigned>(round * 7 % 200);
        for (const bool left : {true, false}) {
            Bytes expect = value;
            WalkBitByBit(expect, left, amount);
            Bytes got = value;
            tkedecode::ApplyShiftRequest(got.data(), got.size(), left, amount);
            ASSERT_EQ(got, expect) << "round " << round << (left ? " left " : " right ") << amount;
        }
    }
}

TEST(TkeShiftRequests, ABitWalksAcrossBytesAndLeavesAtTheEnds)
{
    struct Case {
        Bytes value;
        bool left;
        unsigned amount;
        Bytes expect;
    };
    // In the 8-step right shift, the first step carries the bit to 0x80 of the next byte and seven
    // more bring it to 0x01. The last case takes the computed path: one step empties the byte, and
    // the other eight would need a byte before byte 0.
    const Case cases[] = {
        {{0x80, 0x00}, false, 1, {0x40, 0x00}},
        {{0x01, 0x00}, false, 1, {0x00, 0x80}}, // on into the next byte
        {{0x01, 0x00}, false, 8, {0x00, 0x01}},
        {{0x00, 0x01}, false, 1, {0x00, 0x00}}, // past the last byte it is gone
        {{0x00, 0x40}, true, 1, {0x00, 0x80}},
        {{0x00, 0x80}, true, 2, {0x02, 0x00}}, // back into the byte before
        {{0x80}, true, 9, {0x00}},              // at byte 0 it stops
    };
    for (const Case& c : cases) {
        Bytes v = c.value;
        tkedecode::ApplyShiftRequest(v.data(), v.size(), c.left, c.amount);
        EXPECT_EQ(v, c.expect) << int(c.value[0]) << (c.left ? " left " : " right ") << c.amount;
    }
}

TEST(TkeHeader, CrcAndVersions)
{
    const std::string abc = "abc";
    EXPECT_EQ(tkedecode::FileCrc(reinterpret_cast<const unsigned char*>(abc.data()), 3), 0xDB53);
    struct Case {
        std::string bytes;
        tkedecode::Version version;
        bool crcMatches;
    };
    // The letter e is the CRC marker 0x65; the explicit length 3 keeps the zero bytes in the
    // string. A stored CRC of 0 counts as a match, while 0x1234 does not match, yet the version is
    // still read. Fewer than eight bytes give no version.
    const Case cases[] = {
        {"____12.1\xF2\x7F", tkedecode::Version::k121, true},
        {"__TKE2.0\xF2\x7F", tkedecode::Version::k20, true},
        {"__tke1.0\xF2", tkedecode::Version::k10, true},
        {std::string("e\x00\x00", 3) + "__TKE3.0\xF2\x7F", tkedecode::Version::k30, true},
        {std::string("e\x12\x34", 3) + "____12.0\xF2\x7F", tkedecode::Version::k120, false},
        {"____12.2\xF2", tkedecode::Version::kNone, true},
        {"____12", tkedecode::Version::kNone, true},
    };
    for (const Case& c : cases) {
        const auto h = tkedecode::ReadHeader(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(h.version, c.version) << c.bytes;
        EXPECT_EQ(h.CrcMatches(), c.crcMatches) << c.bytes;
    }
}

TEST(TkeLoops, ABodyFollowsOnlyWhenItsLastByteEndsTheLoop)
{
    // The length 2 covers 0x61 0x59, which ends in the loop's end opcode. In the other input 0x67
    // reads as a length of 103 with three bytes left, so no body follows.
    const Bytes loop = {0x02, 0x61, 0x59};
    const Bytes lcount = {0x67, 0x10, 0x01, 0x04};
    EXPECT_TRUE(tkedecode::LoopBodyFollows(Of(loop)));
    EXPECT_FALSE(tkedecode::LoopBodyFollows(Of(lcount)));
}

} // namespace
