// The manual TAP tools' texts and rules without their windows: the text
// conversions, the bit buffer, the presets, the strobe width and the shift
// log record.
#include <gtest/gtest.h>

#include <climits>

#include "stepper/BitBuffer.h"
#include "stepper/ManualTapTools.h"
#include "stepper/TextConversion.h"

namespace {

using namespace stepper;

TEST(TextConversion, BitsAndHex)
{
    EXPECT_EQ(BitsToHex("101"), "5");
    EXPECT_EQ(BitsToHex("11111"), "1F");
    EXPECT_EQ(BitsToHex(""), "");
    EXPECT_EQ(HexToBits("a5"), "10100101");
    EXPECT_EQ(HexToBits("M"), "MMMM");
    EXPECT_EQ(HexToBits("G"), "1111");
    EXPECT_EQ(HexToBitsWidth("0F", 6), "001111");
    EXPECT_EQ(HexToBitsWidth("0F", 12), "00001111");
    EXPECT_EQ(NumberToText(-12), "-12");
}

TEST(TextConversion, ListsAndItems)
{
    std::vector<std::string> items{"kept"};
    EXPECT_EQ(SplitZeroList(std::string("ab\0c\0\0d\0", 8), items), 2);
    EXPECT_EQ(items, (std::vector<std::string>{"kept", "ab", "c"}));
    EXPECT_EQ(SplitZeroList(std::string("\0ab\0", 4), items), 0);
    EXPECT_EQ(items.size(), 3u);

    std::vector<std::string> boxes;
    const auto box = [&](const std::string& t) { boxes.push_back(t); };
    EXPECT_EQ(StringParse("x,y,z", 2, box), "z");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(StringParse("x,y,z", 3, box), "");
    EXPECT_EQ(boxes, std::vector<std::string>{"Not enough strings in StringParse"});
    EXPECT_EQ(StringParse("a,,b", 1, box), ",b");
    EXPECT_EQ(StringParse("a,,b", 0, box), "a");
}

CBitBuffer Buffer(const std::string& text, bool hex = false)
{
    CBitBuffer b;
    b.SetHexFlag(hex);
    b.SetBitCount(static_cast<int>(text.size()));
    b.SetBitText(text);
    return b;
}

TEST(BitBuffer, TheWindowAndItsBitNumbersAtBothEnds)
{
    std::string bits;
    for (int i = 0; i < 40; ++i)
        bits += (i % 3) ? '0' : '1';
    CBitBuffer b = Buffer(bits);
    CBitBuffer::Window w = b.ShowWindowAt(0);
    EXPECT_EQ(w.text, std::string(16, ' ') + bits.substr(0, 16));
    EXPECT_EQ(w.msb, "");
    EXPECT_EQ(w.lhb, "");
    EXPECT_EQ(w.rhb, "39");
    EXPECT_EQ(w.lsb, "24");
    w = b.ShowWindowAt(40);
    EXPECT_EQ(w.text, bits.substr(24) + std::string(16, ' '));
    EXPECT_EQ(w.lsb, "");
    EXPECT_EQ(w.rhb, "");
    EXPECT_EQ(w.lhb, "0");
    EXPECT_EQ(w.msb, "15");

    // Hex digits count four bits each.
    CBitBuffer h = Buffer("0123456789ABCDEF0123", true);
    w = h.ShowWindowAt(0);
    EXPECT_EQ(w.rhb, std::to_string(4 * 19 + 3));
    EXPECT_EQ(w.lsb, std::to_string(4 * 19 - 60));
}

TEST(BitBuffer, ScrollingKeepsInsideTheRange)
{
    CBitBuffer b = Buffer(std::string(40, '1'));
    b.OnScroll(CBitBuffer::Scroll::PageRight);
    EXPECT_EQ(b.Position(), 16);
    b.OnScroll(CBitBuffer::Scroll::Thumb, 33);
    EXPECT_EQ(b.Position(), 33);
    // The last position puts the centre mark after the last digit.
    b.OnScroll(CBitBuffer::Scroll::Thumb, 500);
    EXPECT_EQ(b.Position(), 40) << "the last position shows the last 16 bits";
    b.Key('0');
    EXPECT_EQ(b.Position(), 40) << "a digit past the end moves no further";
    EXPECT_EQ(b.Current().text, std::string(16, '1') + std::string(16, ' '));
    EXPECT_EQ(b.GetBitText(), std::string(40, '1'));
    EXPECT_EQ(b.OnScroll(CBitBuffer::Scroll::ToStart), std::optional<std::string>("FAR"));
    EXPECT_EQ(b.Position(), 0);
    b.OnScroll(CBitBuffer::Scroll::LineLeft);
    EXPECT_EQ(b.Position(), 0);

    CBitBuffer empty = Buffer("");
    empty.OnScroll(CBitBuffer::Scroll::LineRight);
    EXPECT_EQ(empty.Position(), 0);
    const CBitBuffer::Window w = empty.Current();
    EXPECT_EQ(w.text, std::string(32, ' '));
    EXPECT_EQ(w.msb + w.lhb + w.rhb + w.lsb, "");
}

TEST(BitBuffer, TypingWritesOnlyDigitsOfTheDisplayForm)
{
    CBitBuffer b = Buffer("0000");
    EXPECT_FALSE(b.Key('2'));
    EXPECT_EQ(b.GetBitText(), "0000");
    EXPECT_TRUE(b.Key('1'));
    EXPECT_EQ(b.GetBitText(), "1000");
    EXPECT_EQ(b.Position(), 1);
    EXPECT_EQ(b.Current().text.substr(15, 2), "10"); // the written bit left of the centre
    CBitBuffer h = Buffer("00", true);
    EXPECT_TRUE(h.Key('2'));
    EXPECT_TRUE(h.Key('c'));
    EXPECT_EQ(h.GetBitText(), "2C");
    EXPECT_TRUE(h.Key('\b'));
    EXPECT_EQ(h.Position(), 1);
}

TEST(BitBuffer, BinaryAndHexRoundTripAndFills)
{
    CBitBuffer b = Buffer("1111100000");
    std::string pattern = "1x01";
    b.ToHex(pattern);
    EXPECT_EQ(b.GetBitText(), "3E0");
    EXPECT_EQ(pattern, "5");
    EXPECT_TRUE(b.Hex());
    b.ToBinary(pattern);
    EXPECT_EQ(b.GetBitText(), "1111100000");
    EXPECT_EQ(pattern, "0101");

    b.PatternFill("1 0 0");
    EXPECT_EQ(b.GetBitText(), "1001001001");
    b.PatternFill("");
    EXPECT_EQ(b.GetBitText(), "1001001001");
    b.FillZeros();
    EXPECT_EQ(b.GetBitText(), "0000000000");
    std::string p;
    b.ToHex(p);
    b.FillOnes();
    EXPECT_EQ(b.GetBitText(), "FFF");
}

TEST(RunTestPreset, ClocksAndWidthFromTheStatement)
{
    struct Case {
        const char* line;
        std::optional<int> clocks;
        std::optional<long> width;
    };
    const Case cases[] = {
        {"RUNTEST IDLE 3 TCK 1.00E-03 SEC;", 3, 2},
        {"RUNTEST 5 TCK;", 5, std::nullopt}, // the count with no state name before it
        // A count with an exponent is its number, not the digit before its E.
        {"RUNTEST IDLE 1E3 TCK;", 1000, std::nullopt},
        {"RUNTEST 2.5E+1 TCK;", 25, std::nullopt},
        {"RUNTEST 99999999999999999999 TCK;", 2147483647, std::nullopt},
        {"RUNTEST IDLE 2.00E-03 SEC;", std::nullopt, 3},
        {"RUNTEST 1.00E-04 SEC;", std::nullopt, 1},
        {"WAIT 5 USEC;", std::nullopt, std::nullopt},
        // Widths past what a count of microseconds holds, or none at all.
        {"RUNTEST 1.6E88 SEC;", std::nullopt, 1000000000000001},
        {"RUNTEST -3 SEC;", std::nullopt, 1},
        {"RUNTEST NAN SEC;", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        const RunTestPreset p = ParseRunTestPreset(c.line);
        EXPECT_EQ(p.clocks, c.clocks) << c.line;
        EXPECT_EQ(p.widthMs, c.width) << c.line;
    }
}

TEST(StrobeWidth, DigitsOnlyInEachUnit)
{
    StrobeWidth w = ReadStrobeWidth("1.5", WidthUnit::Milli);
    EXPECT_EQ(w.fixed, std::optional<std::string>("15"));
    w = ReadStrobeWidth("700", WidthUnit::Seconds);
    EXPECT_FALSE(w.fixed);
    EXPECT_GT(w.milliseconds, kLongStrobeMs);
    EXPECT_FLOAT_EQ(ReadStrobeWidth("100", WidthUnit::Milli).milliseconds, 100);
    EXPECT_FLOAT_EQ(ReadStrobeWidth("250", WidthUnit::Micro).milliseconds, 0.25f);
    EXPECT_FLOAT_EQ(ReadStrobeWidth("0", WidthUnit::Micro).milliseconds, 0);
    // Beyond 32 bits of milliseconds: a long wait to ask about, not a wrapped one.
    for (const char* huge : {"3000000", "4294967296", "99999999999999999999"}) {
        const StrobeWidth h = ReadStrobeWidth(huge, WidthUnit::Seconds);
        EXPECT_GT(h.milliseconds, kLongStrobeMs) << huge;
    }
    EXPECT_FLOAT_EQ(ReadStrobeWidth("3000000", WidthUnit::Seconds).milliseconds, 3e9f);
}

TEST(ShiftPreset, TheStatementOfItsRegisterOnly)
{
    const auto p = ParseShiftPreset("SIR 8 TDI (16) TDO (1D) MASK (FF);", true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->bits, 8);
    EXPECT_EQ(p->data, "16");
    EXPECT_EQ(p->expectedTdo, "TDO(1D)");
    EXPECT_EQ(p->expectedMask, "MASK(FF)");
    EXPECT_FALSE(ParseShiftPreset("SIR 8 TDI (16);", false));
    const auto q = ParseShiftPreset("SDR 32 TDI (0000\r\n 0000) TDO (12;", false);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->data, "00000000");
    EXPECT_EQ(q->expectedTdo, ""); // no closing bracket
}

// A value with fewer digits than the scan has bits is its low end.
TEST(ShiftPreset, AShortValueIsPaddedToTheScansWidth)
{
    const struct {
        const char* line;
        const char* data;
    } cases[] = {
        {"SDR 34 TDI (0);", "000000000"},
        {"SDR 34 TDI (1F);", "00000001F"},
        {"SDR 8 TDI (FF);", "FF"},
        {"SDR 6 TDI (3F);", "3F"},
        {"SDR 5 TDI (ABC);", "ABC"}, // longer than the scan: left as written
        {"SDR 12 TDI (x);", "x"},    // not hex: the buffer's own check tells
        // Past the longest scan no padding is made, and a count past an int
        // is read as the largest, not wrapped.
        {"SDR 2000000000 TDI (0);", "0"},
        {"SDR 99999999999999999999 TDI (0);", "0"},
    };
    for (const auto& c : cases) {
        const auto p = ParseShiftPreset(c.line, false);
        ASSERT_TRUE(p) << c.line;
        EXPECT_EQ(p->data, c.data) << c.line;
    }
    EXPECT_EQ(ParseShiftPreset("SDR 99999999999999999999 TDI (0);", false)->bits, INT_MAX);
    EXPECT_EQ(ParseShiftPreset("SDR 67108864 TDI (0);", false)->data.size(), 16777216u) << "the longest scan is padded";
}

TEST(ShiftLogRecord, PiecesInOrderAndLongTextsBroken)
{
    EXPECT_EQ(ShiftLogRecord(true, 8, "16", "TDO(1D)", "MASK(FF)", "1D"),
              "SIR 8\tTDI (16) \r\nExpected TDO(1D)\r\nExpected MASK(FF)\r\nActual   TDO (1D) \r\n");
    const std::string fifty(50, 'A');
    EXPECT_EQ(ShiftLogRecord(false, 200, fifty, "", "", fifty),
              "SDR 200\tTDI (" + fifty + ") \r\nActual   TDO (" + fifty + ") \r\n");
    const std::string hundred(100, 'F');
    const std::string broken = std::string(80, 'F') + "\r\n\t" + std::string(20, 'F');
    EXPECT_EQ(ShiftLogRecord(false, 400, hundred, "", "", hundred),
              "SDR 400\tTDI (" + broken + ") \r\nActual   TDO (" + broken + ") \r\n");
    EXPECT_EQ(ShiftLogHeading(1), "\r\n--------------Line1--------------:\r\n");
}

} // namespace
