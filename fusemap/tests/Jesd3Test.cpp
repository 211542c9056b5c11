/*
 * Exercises the jesd3 parsing layer on literal strings, without an engine or a device. A Cursor
 * walks over the text, the read functions take one field from it and return a Status, and fuses or
 * bits go out through a callback that may refuse them. The tests fix what is left behind after an
 * error as well as after success. The last one checks how the transmission and fuse sums are
 * formed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fusemap/jesd3/Jesd3.h"

namespace {

using jesd3::Status;

TEST(Jesd3, NumbersAreStrict)
{
    // The row of 23 nines does not fit in 64 bits, so it shows that the limit is noticed before
    // the value can wrap. The limit itself is checked by 101 against 100.
    struct Case {
        const char* text;
        std::uint64_t max;
        Status status;
        std::uint64_t value;
    } cases[] = {
        {"2194*", 1u << 20, Status::kOk, 2194},
        {"  \r\n 42 *", 100, Status::kOk, 42},
        {"99999999999999999999999*", 1u << 20, Status::kTooLarge, 0},
        {"101*", 100, Status::kTooLarge, 0},
        {"x1*", 100, Status::kNoDigits, 0},
        {"12x*", 100, Status::kBadChar, 12},
        {"12", 100, Status::kEndOfFile, 12},
    };
    for (const Case& c : cases) {
        jesd3::Cursor in(c.text);
        std::uint64_t v = 0;
        const Status s = jesd3::ReadNumberField(in, 10, c.max, v);
        EXPECT_EQ(s, c.status) << c.text;
        // For kBadChar the digits before the bad one are still delivered: 12x gives 12. After the
        // other errors the value is not compared.
        if (s == Status::kOk || s == Status::kBadChar) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // Hexadecimal digits may be lower case.
    jesd3::Cursor hex("3c7f*");
    std::uint64_t v = 0;
    EXPECT_EQ(jesd3::ReadNumberField(hex, 16, 0xFFFF, v), Status::kOk);
    EXPECT_EQ(v, 0x3C7Fu);
}

TEST(Jesd3, FuseListsGoToTheSink)
{
    // -1 marks a fuse no list has written yet.
    std::vector<int> fuses(16, -1);
    auto put = [&](std::uint64_t k, int bit) {
        // Returning false is how the sink refuses a fuse; ReadFuseList reports that as
        // kOutOfRange.
        if (k >= fuses.size())
            return false;
        fuses[k] = bit;
        return true;
    };
    std::uint64_t address = 0, count = 0;
    jesd3::Cursor in("00010 10\r\n1*");
    // The address is decimal despite its leading zeros, and the line end between the digits does
    // not break the list: fuses 10, 11 and 12 are set.
    ASSERT_EQ(jesd3::ReadFuseList(in, 15, put, address, count), Status::kOk);
    EXPECT_EQ(address, 10u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(fuses[10], 1);
    EXPECT_EQ(fuses[11], 0);
    EXPECT_EQ(fuses[12], 1);
    jesd3::Cursor past("14 111*");
    // The start 14 is allowed, fuses 14 and 15 are taken, and the sink refuses 16. In the next
    // case the start itself is above 15, so the status is kTooLarge instead.
    EXPECT_EQ(jesd3::ReadFuseList(past, 15, put, address, count), Status::kOutOfRange);
    jesd3::Cursor start("16 1*");
    EXPECT_EQ(jesd3::ReadFuseList(start, 15, put, address, count), Status::kTooLarge);
    int bad = 0;
    jesd3::Cursor digit("0 12*");
    EXPECT_EQ(jesd3::ReadFuseList(digit, 15, put, address, count, &bad), Status::kBadChar);
    EXPECT_EQ(bad, '2');
    jesd3::Cursor cut("0 1010");
    EXPECT_EQ(jesd3::ReadFuseList(cut, 15, put, address, count), Status::kEndOfFile);
    // Marked lists: "+" and "-" are 1, digits 0.
    jesd3::Cursor marked("+0-1*");
    ASSERT_EQ(jesd3::ReadFuseDigits(marked, 0, put, count, nullptr, jesd3::DigitRules{true}), Status::kOk);
    EXPECT_EQ((std::vector<int>{fuses[0], fuses[1], fuses[2], fuses[3]}), (std::vector<int>{1, 0, 1, 0}));
}

TEST(Jesd3, BitFieldForms)
{
    // Hex digits give four bits each, highest first, so 1F is 0001 1111. In the text row the first
    // A only names the form; the blank, A and B then give 20, 41 and 42 in hex, while the tab adds
    // nothing.
    struct Case {
        const char* text;
        jesd3::Form form;
        Status status;
        std::string bits;
    } cases[] = {
        {"1010 0101*", jesd3::Form::kBinary, Status::kOk, "10100101"},
        {"\r\n101*", jesd3::Form::kBinary, Status::kOk, "101"},
        {"H 1F*", jesd3::Form::kHex, Status::kOk, "00011111"},
        {"hA*", jesd3::Form::kHex, Status::kOk, "1010"},
        {"A A\tB*", jesd3::Form::kText, Status::kOk, "001000000100000101000010"},
        {"*", jesd3::Form::kEmpty, Status::kOk, ""},
        {"X12*", jesd3::Form::kUnknown, Status::kBadChar, ""},
        {"10x1*", jesd3::Form::kBinary, Status::kBadChar, "10"},
        {"HFG*", jesd3::Form::kHex, Status::kBadChar, "1111"},
        {"101", jesd3::Form::kBinary, Status::kEndOfFile, "101"},
    };
    for (const Case& c : cases) {
        jesd3::Cursor in(c.text);
        std::string bits;
        std::uint64_t count = 0;
        jesd3::Form form = jesd3::Form::kEmpty;
        const Status s = jesd3::ReadBitField(
            in,
            [&](std::uint64_t i, int bit) {
                // Bits must arrive numbered from 0 without gaps or repeats.
                EXPECT_EQ(i, bits.size());
                bits += static_cast<char>('0' + bit);
                return true;
            },
            count, form);
        EXPECT_EQ(s, c.status) << c.text;
        EXPECT_EQ(form, c.form) << c.text;
        // Bits read before an error stay delivered: HFG* gives the 1111 of F before G stops it.
        EXPECT_EQ(bits, c.bits) << c.text;
        EXPECT_EQ(count, bits.size()) << c.text;
    }
}

TEST(Jesd3, FieldsAndTheDesignField)
{
    jesd3::Cursor in("a note with \xC3\xA9 in it*next");
    EXPECT_EQ(jesd3::SkipField(in), Status::kOk);
    // The cursor must stand just behind the asterisk, ready for the next field. Bytes above 127
    // inside a note are accepted.
    EXPECT_EQ(in.Get(), 'n');
    jesd3::Cursor control("ab\x03*");
    int bad = 0;
    EXPECT_EQ(jesd3::SkipField(control, &bad), Status::kBadChar);
    EXPECT_EQ(bad, 3);
    struct Case {
        const char* text;
        bool hasQf;
        std::uint64_t qf;
    } cases[] = {
        {"QF2194*", true, 2194}, {"\r\n QF 12 *", true, 12}, {"QFP design*", false, 0}, {"Design QF12*", false, 0}};
    // QF counts only at the start of the field, after blanks at most, and only with a number
    // behind it. The other texts are ordinary design fields and still return kOk.
    for (const Case& c : cases) {
        jesd3::Cursor d(c.text);
        jesd3::DesignField field;
        EXPECT_EQ(jesd3::ReadDesignField(d, 1u << 20, field), Status::kOk) << c.text;
        EXPECT_EQ(field.hasQf, c.hasQf) << c.text;
        EXPECT_EQ(field.qf, c.qf) << c.text;
    }
}

TEST(Jesd3, Checksums)
{
    // The literal is split because a hex escape takes every hex digit that follows; joined, 00ff
    // would become part of the \x03.
    const std::string body = "\x02\nL0 1*\n\x03"
                             "00ff";
    const jesd3::Transmission t = jesd3::FindTransmission(body);
    ASSERT_TRUE(t.hasStx && t.hasEtx && t.hasStored);
    EXPECT_EQ(t.stored, 0x00FF);
    unsigned raw = 0;
    for (std::size_t i = t.stx; i <= t.etx; ++i)
        raw += static_cast<unsigned char>(body[i]);
    EXPECT_EQ(jesd3::TransmissionSum(body, t.stx, t.etx, false), raw);
    // Two bare line feeds add 13 each, so the sum goes from 272 to 298.
    EXPECT_EQ(jesd3::TransmissionSum(body, t.stx, t.etx, true), raw + 2 * 13);
    // Two digits behind the ETX are too few to count as a stored checksum.
    EXPECT_FALSE(jesd3::FindTransmission("\x02 x\x03"
                                         "12")
                     .hasStored);
    EXPECT_FALSE(jesd3::FindTransmission("no text").hasStx);
    // Fuses 0..9 = 1111 0000 10: bytes of 8 fuses, fuse 8i the low bit.
    const std::uint8_t msb[] = {0xF0, 0x80};
    const std::uint8_t lsb[] = {0x0F, 0x01};
    // Both buffers hold the same ten fuses. F0 read from the top bit is 1111 0000, which counts as
    // 0F; 80 gives fuse 8 as 1 and fuse 9 as 0, which counts as 01.
    EXPECT_EQ(jesd3::FuseChecksum(msb, 2, 10, jesd3::BitOrder::kMsbFirst), 0x0F + 0x01);
    EXPECT_EQ(jesd3::FuseChecksum(lsb, 2, 10, jesd3::BitOrder::kLsbFirst), 0x0F + 0x01);
    // Bits past the last fuse are not fuses; a buffer shorter than the count adds nothing more.
    const std::uint8_t full[] = {0xFF, 0xFF};
    // Nine fuses take just one bit of the second byte. The next check asks for 64 fuses but has
    // two bytes, so the sum stops at FF + FF.
    EXPECT_EQ(jesd3::FuseChecksum(full, 2, 9, jesd3::BitOrder::kMsbFirst), 0xFF + 0x01);
    EXPECT_EQ(jesd3::FuseChecksum(full, 2, 64, jesd3::BitOrder::kMsbFirst), 0x1FE);
}

} // namespace
