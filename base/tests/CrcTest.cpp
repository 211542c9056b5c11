/*
 * Checks CRC-16, CRC-CCITT and CRC-32 by computing each register along several routes and
 * requiring the same result. Known values anchor the results, and the bit-serial forms serve as
 * reference for the table, sliced and folded loops. The CCITT and CRC-32 functions without a start
 * argument keep their register between calls, so a computation has to run init, feeds, return in
 * that order. The local helpers wrap that sequence, and Reversed supplies the data for testing the
 * byte reversal flag.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "base/Crc.h"
#include "base/CrcLoops.h"

namespace {

const char kCheck[] = "123456789";

// Mirrors the bits inside each byte and keeps the byte order: 0x31 becomes 0x8C.
std::string Reversed(const std::string& s)
{
    std::string r = s;
    for (char& c : r) {
        // Unsigned first, since shifting a negative char would drag its sign bit along.
        auto b = static_cast<std::uint8_t>(c);
        std::uint8_t f = 0;
        for (int i = 0; i < 8; ++i)
            f = static_cast<std::uint8_t>(f | (((b >> i) & 1) << (7 - i)));
        c = static_cast<char>(f);
    }
    return r;
}

// Feeds one byte per call and starts afresh each time, so results do not depend on earlier tests.
unsigned short Ccitt(const std::string& s, bool reverse)
{
    init_crc_ccitt();
    for (char c : s)
        get_crc_ccitt(&c, reverse);
    return return_crc_ccitt();
}

unsigned long Crc32(const std::string& s, bool reverse)
{
    init_crc32();
    get_crc_32(s.data(), static_cast<int>(s.size()), reverse);
    return return_crc32();
}

// Feeds the bits highest first. Each trailing zero pushes the message one bit further through the
// register.
unsigned long Crc32Bitwise(const std::string& s, int trailingZeros)
{
    init_crc32();
    for (char c : s)
        for (int i = 7; i >= 0; --i)
            get_bit_crc_32(static_cast<unsigned char>((static_cast<std::uint8_t>(c) >> i) & 1));
    for (int i = 0; i < trailingZeros; ++i)
        get_bit_crc_32(0);
    return return_crc32();
}

} // namespace

TEST(Crc, Crc16CheckValuesTableAndBitSerialAgree)
{
    struct Case { const char* data; unsigned short start; bool reverse; unsigned short expected; };
    const Case cases[] = {
        {kCheck, 0x0000, false, 0xBB3D},   // CRC-16/ARC
        {kCheck, 0xFFFF, false, 0x4B37},   // CRC-16/MODBUS
        {kCheck, 0x0000, true, 0x177F},
        {"abc", 0x0000, false, 0x9738},
    };
    for (const Case& c : cases) {
        int n = static_cast<int>(std::strlen(c.data));
        EXPECT_EQ(get_crc_16(c.start, c.data, n, c.reverse), c.expected) << c.data;
        EXPECT_EQ(get_crc_16_slow(c.start, c.data, n, c.reverse), c.expected) << c.data;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.data);
        EXPECT_EQ(bkit::Crc16Bytes(c.start, bytes, static_cast<std::size_t>(n), c.reverse), c.expected) << c.data;
        // The byte form takes the register in and returns the next one, so chaining it over the
        // bytes must equal one block call.
        std::uint16_t reg = c.start;
        for (int i = 0; i < n; ++i)
            reg = bkit::Crc16Byte(reg, bytes[i], c.reverse);
        EXPECT_EQ(reg, c.expected) << c.data;
    }
}

TEST(Crc, Crc16OfNoBytesIsTheStartValue)
{
    // A count of zero or less reads no data, so the start value comes back unchanged.
    for (int count : {0, -5}) {
        EXPECT_EQ(get_crc_16(0x1234, kCheck, count, false), 0x1234);
        EXPECT_EQ(get_crc_16_slow(0x1234, kCheck, count, false), 0x1234);
    }
}

TEST(Crc, CcittCheckValues)
{
    EXPECT_EQ(Ccitt(kCheck, false), 0x906E);   // CRC-16/X-25
    EXPECT_EQ(Ccitt(kCheck, true), 0x726B);
    EXPECT_EQ(Ccitt("abc", false), 0x9E25);
    // The register starts at 0xFFFF and is inverted on return, which gives 0 for no input.
    EXPECT_EQ(Ccitt("", false), 0x0000);
}

TEST(Crc, ByteReversalFlagEqualsFeedingReversedBytes)
{
    // The last three bytes include two above 0x7F, so a sign slip in a table index would show up.
    const std::string text = "The quick brown fox \x80\xff\x01";
    const std::string flipped = Reversed(text);
    EXPECT_EQ(Ccitt(text, true), Ccitt(flipped, false));
    EXPECT_EQ(Crc32(text, true), Crc32(flipped, false));
    int n = static_cast<int>(text.size());
    EXPECT_EQ(get_crc_16(0, text.data(), n, true), get_crc_16(0, flipped.data(), n, false));
}

TEST(Crc, Crc32CheckValues)
{
    EXPECT_EQ(Crc32(kCheck, false), 0x89A1897Fu);   // CRC-32/CKSUM before its final inversion
    EXPECT_EQ(Crc32(kCheck, true), 0x11B4BFB4u);
    EXPECT_EQ(Crc32("abc", false), 0x2C17398Cu);
    EXPECT_EQ(Crc32("", false), 0u);
}

TEST(Crc, Crc32BitwiseIsPlainDivisionAndZerosCatchUp)
{
    // The register is the plain remainder of the bits fed so far. The byte-wise form already
    // includes a shift by 32 bits, so the two agree only after 32 extra zeros.
    EXPECT_EQ(Crc32Bitwise(kCheck, 0), 0xCCBD34E2u);
    EXPECT_EQ(Crc32Bitwise(kCheck, 32), 0x89A1897Fu);
    // Any message: its bits and 32 zero bits equal the byte-wise register.
    std::string data;
    // 37 is odd, so the first 256 steps give each byte value once; the message starts 11, 48, 85.
    for (int i = 0; i < 300; ++i)
        data += static_cast<char>((i * 37 + 11) & 0xFF);
    EXPECT_EQ(Crc32Bitwise(data, 32), Crc32(data, false));
}

TEST(Crc, Crc32FeedsContinueTheRegisterAndIgnoreEmptyFeeds)
{
    init_crc32();
    // Split after "1234", with feeds of 0 and -1 bytes between the parts, the result must equal
    // that of the undivided text.
    get_crc_32(kCheck, 4, false);
    get_crc_32(kCheck, 0, false);
    get_crc_32(kCheck, -1, false);
    get_crc_32(kCheck + 4, 5, false);
    EXPECT_EQ(return_crc32(), 0x89A1897Fu);
    EXPECT_EQ(return_crc32(), 0x89A1897Fu);   // reading does not change it
}

TEST(Crc, BitArgumentUsesOnlyItsLowestBit)
{
    init_crc32();
    // 3 ends in a 1 bit and must act like 1. Below, 2 ends in a 0 bit, and a zero fed into a zero
    // register leaves it at 0.
    get_bit_crc_32(3);
    unsigned long withThree = return_crc32();
    init_crc32();
    get_bit_crc_32(1);
    EXPECT_EQ(withThree, return_crc32());
    init_crc32();
    get_bit_crc_32(2);
    EXPECT_EQ(return_crc32(), 0u);
}

TEST(Crc, TableFormsEqualBitSerialFormsForEveryByteAndRegister)
{
    // Every byte value is tried against four registers, 1024 pairs in all.
    for (unsigned reg : {0x0000u, 0xFFFFu, 0x1D0Fu, 0x8001u})
        for (unsigned b = 0; b < 256; ++b)
            ASSERT_EQ(bkit::CrcCcittByte(static_cast<std::uint16_t>(reg), static_cast<std::uint8_t>(b)),
                      bkit::CrcCcittByteSlow(static_cast<std::uint16_t>(reg), static_cast<std::uint8_t>(b)))
                << reg << " " << b;
    std::vector<std::uint8_t> data(4096);
    // The product alone repeats every 256 bytes. The added block number breaks that up: index 0
    // gives 0 and index 256 gives 1.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 131 + (i >> 8));
    for (std::uint32_t start : {0u, 0xFFFFFFFFu, 0x80000000u})
        EXPECT_EQ(bkit::Crc32Bytes(start, data.data(), data.size()),
                  bkit::Crc32BytesSlow(start, data.data(), data.size()));
    std::string text(reinterpret_cast<const char*>(data.data()), data.size());
    int n = static_cast<int>(text.size());
    EXPECT_EQ(get_crc_16(0xFFFF, text.data(), n, false), get_crc_16_slow(0xFFFF, text.data(), n, false));
}

// The block CRCs run through sliced tables (sixteen bytes per step, three
// interleaved streams on long runs, the rest one by one) or, for long runs
// where the CPU has it, a carry-less-multiply fold. At every length from 0
// to 4096 and from starts off any alignment, both loops and the functions
// that choose between them must give the registers of the bit-serial forms,
// with and without byte reversal.
TEST(Crc, EveryLoopEqualsTheBitSerialFormsAtEveryLengthAndStart)
{
    using bkit::crcloops::Kind;
    // Only a note, not a skip: Folded is still called below and must return the right register on
    // such a CPU too.
    if (!bkit::crcloops::FoldAvailable())
        std::cout << "[ NOTE ] this CPU has no carry-less multiply: only the sliced tables are checked\n";
    std::mt19937 rng(14);
    // The furthest read is offset 7 plus 4096 bytes, so 16 spare bytes cover every start in the
    // table.
    std::vector<std::uint8_t> bytes(4096 + 16);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(rng());
    const std::string check(kCheck);
    struct Start {
        std::size_t offset;
        int longest;
    };
    // Offsets 0 and 7 run through all lengths up to 4096; the others stop at 200, which keeps the
    // number of checks down.
    const Start starts[] = {{0, 4096}, {7, 4096}, {1, 200}, {2, 200}, {3, 200}, {4, 200}, {5, 200},
                            {6, 200}, {8, 200}, {9, 200}, {12, 200}, {15, 200}};
    for (const Start& start : starts) {
        for (bool reverse : {false, true}) {
            const std::uint8_t* p = bytes.data() + start.offset;
            const char* text = reinterpret_cast<const char*>(p);
            const std::string flipped = Reversed(std::string(text, static_cast<std::size_t>(start.longest)));
            // The slow CCITT and CRC-32 forms take no reversal flag, so they read bytes flipped
            // beforehand. The functions with a flag get the original bytes.
            const auto* fed = reinterpret_cast<const std::uint8_t*>(reverse ? flipped.data() : text);
            // The references grow by one byte per length instead of being recomputed, so the slow
            // forms pass over the data just once per start and direction.
            std::uint16_t ref16 = 0x1D0F, refCcitt = 0xFFFF;
            std::uint32_t ref32 = 0x89A1897Fu;   // the register after "123456789"
            for (int len = 0; len <= start.longest; ++len) {
                const auto n = static_cast<std::size_t>(len);
                SCOPED_TRACE("offset " + std::to_string(start.offset) + " length " + std::to_string(len) +
                             (reverse ? " reversed" : ""));
                ASSERT_EQ(get_crc_16(0x1D0F, text, len, reverse), ref16);
                ASSERT_EQ(bkit::crcloops::Sliced(Kind::kCrc16, 0x1D0F, p, n, reverse), ref16);
                ASSERT_EQ(bkit::crcloops::Folded(Kind::kCrc16, 0x1D0F, p, n, reverse), ref16);
                // get_crc_32 takes no start value, so feeding the check text first brings its
                // register to the 0x89A1897F that ref32 starts from.
                init_crc32();
                get_crc_32(check.data(), static_cast<int>(check.size()), false);
                get_crc_32(text, len, reverse);
                ASSERT_EQ(return_crc32(), ref32);
                ASSERT_EQ(bkit::crcloops::Sliced(Kind::kCrc32, 0x89A1897Fu, p, n, reverse), ref32);
                ASSERT_EQ(bkit::crcloops::Folded(Kind::kCrc32, 0x89A1897Fu, p, n, reverse), ref32);
                ASSERT_EQ(bkit::CrcCcittBytes(0xFFFF, fed, n), refCcitt);
                ASSERT_EQ(bkit::crcloops::Sliced(Kind::kCcitt, 0xFFFF, p, n, reverse), refCcitt);
                ASSERT_EQ(bkit::crcloops::Folded(Kind::kCcitt, 0xFFFF, p, n, reverse), refCcitt);
                // The references already cover the longest run; another step would read past the
                // characters of the flipped copy.
                if (len == start.longest)
                    break;
                // Extended only after the comparisons, so that at length len the references cover
                // exactly the first len bytes.
                ref16 = get_crc_16_slow(ref16, text + len, 1, reverse);
                refCcitt = bkit::CrcCcittByteSlow(refCcitt, fed[len]);
                ref32 = bkit::Crc32BytesSlow(ref32, fed + len, 1);
            }
        }
    }
}

TEST(Crc, CcittBlockFormEqualsTheBytewiseRegister)
{
    init_crc_ccitt();
    for (const char* c = kCheck; *c != '\0'; ++c)
        get_crc_ccitt(c, false);
    const auto block = bkit::CrcCcittBytes(0xFFFF, reinterpret_cast<const std::uint8_t*>(kCheck), 9);
    // The inversion happens in int and gives 0xFFFF906E; the cast cuts it back to 16 bits.
    EXPECT_EQ(static_cast<unsigned short>(~block), 0x906E);
    EXPECT_EQ(return_crc_ccitt(), 0x906E);
    // Null data returns the start value even though the count is 5.
    EXPECT_EQ(bkit::CrcCcittBytes(0x1234, nullptr, 5), 0x1234);
}
