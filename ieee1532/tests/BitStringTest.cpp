// Bit strings, the two check registers and the cable bit-stream conversions.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "cable/BitStream.h"
#include "ieee1532/BsBitString.h"
#include "ieee1532/BsErrors.h"
#include "ieee1532/BsFlow.h"

namespace {

TEST(BitString, HexadecimalTextBecomesFourBitsPerDigit)
{
    EXPECT_EQ(BsBitString("0a", 16).Text(), "00001010");
    EXPECT_EQ(BsBitString("1F", 16).Text(), "00011111");
    // A null text counts as empty, not as an error.
    EXPECT_EQ(BsBitString(nullptr, 16).Text(), "");
    EXPECT_THROW(BsBitString("G1", 16), BsErrorBadParameter);
    // Both digits are valid octal, so it is the radix 8 that is refused.
    EXPECT_THROW(BsBitString("01", 8), BsErrorBadParameter);
}

TEST(BitString, BitsRenderAsHexadecimalFromBitZeroUp)
{
    struct Case {
        const char* bits;
        bool lower;
        const char* hex;
    };
    // Digits are grouped from the right, and a short leading group is filled with zeros:
    // 1011001110 splits into 10 1100 1110 and gives 2CE. Leading zero digits stay, so 00000001
    // gives 01 and not 1.
    const Case cases[] = {
        {"0101", false, "5"},   {"11010", false, "1A"}, {"11010", true, "1a"},        {"101", false, "5"},
        {"10000", false, "10"}, {"", false, ""},        {"1011001110", false, "2CE"}, {"00000001", false, "01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BsBitString(c.bits, 2).Hex(c.lower), c.hex) << c.bits;
}

TEST(BitString, OnlyBitConstructionsCheckTheCharacters)
{
    EXPECT_EQ(BsBitString("01x", 2).Text(), "01x"); // radix 2 takes the text as it stands
    EXPECT_THROW(BsBitString::FromBits("01x"), BsErrorBadParameter);
    EXPECT_THROW(BsBitString(3, '2'), BsErrorBadParameter);
    EXPECT_EQ(BsBitString(3, '1').Text(), "111");
    // A start past the end throws, while a count that runs past the end is cut: from position 1 of
    // 0101, three characters remain of the nine asked for.
    EXPECT_THROW(BsBitString("0101", 2).Substring(5, 1), std::out_of_range);
    EXPECT_EQ(BsBitString("0101", 2).Substring(1, 9).Text(), "101");
    EXPECT_EQ(BsBitString().At(0), '\0');
}

TEST(BitString, ArithmeticAndShiftsKeepTheWidth)
{
    struct Case {
        const char* start;
        std::function<void(BsBitString&)> op;
        const char* result;
    };
    // Sums wrap at the width, so 1111 plus 1 is 0000. A negative shift count turns the direction
    // round. A shorter operand is filled with zeros on the left, and Xor widens a shorter target:
    // 01 becomes 0001, which with 1100 gives 1101. Resize cuts and fills at the left end too.
    const Case cases[] = {
        {"1111", [](BsBitString& b) { b.Add(1); }, "0000"},
        {"0000", [](BsBitString& b) { b.Subtract(1); }, "1111"},
        {"0110", [](BsBitString& b) { b.Add(0); }, "0110"},
        {"00010000", [](BsBitString& b) { b.Add(3); }, "00010011"},
        {"1011", [](BsBitString& b) { b.ShiftRight(1); }, "0101"},
        {"1011", [](BsBitString& b) { b.ShiftRight(-1); }, "0110"},
        {"1011", [](BsBitString& b) { b.ShiftRight(4); }, "0000"},
        {"1011", [](BsBitString& b) { b.ShiftLeft(2); }, "1100"},
        {"1111", [](BsBitString& b) { b.And(BsBitString("01", 2)); }, "0001"},
        {"01", [](BsBitString& b) { b.Xor(BsBitString("1100", 2)); }, "1101"},
        {"10110", [](BsBitString& b) { b.Resize(3); }, "110"},
        {"11", [](BsBitString& b) { b.Resize(5); }, "00011"},
        {"0110", [](BsBitString& b) { b.Invert(); }, "1001"},
    };
    for (const Case& c : cases) {
        BsBitString b(c.start, 2);
        c.op(b);
        EXPECT_EQ(b.Text(), c.result) << c.start;
    }
}

TEST(BitString, AllEqualTestsOnlyAllOnesAndAllZeros)
{
    // An empty string is not all ones, although no bit contradicts it; -1 asks for all ones and 0
    // for all zeros.
    EXPECT_FALSE(BsBitString().AllEqual(-1));
    EXPECT_TRUE(BsBitString().NotAllEqual(-1));
    EXPECT_TRUE(BsBitString("111", 2).AllEqual(-1));
    EXPECT_TRUE(BsBitString("000", 2).AllEqual(0));
    EXPECT_FALSE(BsBitString("010", 2).AllEqual(0));
    EXPECT_THROW(BsBitString("1", 2).AllEqual(2), BsErrorBadParameter);
}

TEST(BitString, HexFitsWidthLooksAtTheBitsAboveTheWidth)
{
    // F is 1111, whose top bit lies outside three bits. The number of digits does not matter: 10
    // is 1 0000 and fits five bits, and 000F fits four.
    EXPECT_FALSE(BsHexFitsWidth("F", 3));
    EXPECT_TRUE(BsHexFitsWidth("7", 3));
    EXPECT_TRUE(BsHexFitsWidth("10", 5));
    EXPECT_FALSE(BsHexFitsWidth("C", 2));
    EXPECT_FALSE(BsHexFitsWidth("1F", 4));
    EXPECT_TRUE(BsHexFitsWidth("000F", 4));
}

TEST(CheckRegisters, TransmissionCrcIsX25AndSkipsCarriageReturns)
{
    const auto crc = [](const std::string& text) {
        BsTransmissionCrc r(0xFFFF);
        for (char c : text)
            r.Add(c);
        // The complement is computed as an int, so the cast cuts it back to the register's 16
        // bits.
        return static_cast<uint16_t>(~r.Value());
    };
    EXPECT_EQ(crc("123456789"), 0x906E);
    EXPECT_EQ(crc("a\r\nb\r\n"), crc("a\nb\n"));
}

TEST(CheckRegisters, Crc32DividesTheFedBitsWithoutAppendedZeros)
{
    // The leading one is shifted in first and reaches bit 31 after the other 31 shifts without any
    // reduction. The next shift carries it out, which brings in the generator for the first time.
    BsCrc32Register r(0);
    for (int i = 0; i < 32; ++i)
        r.Shift(i == 0 ? 1 : 0); // a one followed by 31 zeros: x^31, below the generator
    EXPECT_EQ(r.Value(), 0x80000000u);
    EXPECT_EQ(r.Shift(0), 0u);
    EXPECT_EQ(r.Value(), 0x04C11DB7u); // x^32 mod G
}

TEST(StreamConversion, TenBitsGoOutLowByteFirstAndComeBack)
{
    // Read as a number the ten bits are 0x201: byte 0 gives 0x02 and byte 1 gives 0x01.
    const BsBitString bits("1000000001", 2);
    const auto stream = BsStreamFromBitString(bits);
    ASSERT_EQ(stream->GetBufferBitSize(), 10);
    EXPECT_EQ(stream->ReadByte(0), 0x02);
    EXPECT_EQ(stream->ReadByte(1), 0x01);
    EXPECT_EQ(BsBitStringFromStream(*stream), bits);
    // Zero bits must survive the round trip as well.
    const BsBitString empty;
    EXPECT_EQ(BsBitStringFromStream(*BsStreamFromBitString(empty)), empty);
}

} // namespace
