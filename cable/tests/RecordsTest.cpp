/*
 * Checks two small value types on their own, without a board or an engine: a byte buffer for scan
 * data with a moving cursor, and the record of a USB cable's names. The stream tests work through
 * the cursor: sequential calls start at the last byte and step down, while ReadByte and WriteByte
 * also move it, even when their index is out of range. For that reason the order of the calls in
 * each test matters.
 */
#include "cable/BitStream.h"
#include "cable/UsbCable.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(BitStream, SequentialWritesFillFromTheLastByteDown)
{
    jtagShiftBitStream s;
    // Twelve bits take two bytes, so the cursor starts at byte 1 and the first sequential write
    // lands there, not in byte 0.
    ASSERT_NE(s.InitBuffer(12), nullptr);
    EXPECT_EQ(s.GetBufferBitSize(), 12);
    EXPECT_TRUE(s.SequentialWrite(0x5B));
    EXPECT_TRUE(s.SequentialWrite(0x0A));
    EXPECT_EQ(s.ReadByte(1), 0x5B);
    EXPECT_EQ(s.ReadByte(0), 0x0A);

    s.ResetIndex();
    EXPECT_TRUE(s.SequentialWrite(0x11));
    EXPECT_TRUE(s.SequentialWrite(0x22));
    // Past byte 0 the write fails, stores nothing and leaves the cursor on byte 0.
    EXPECT_FALSE(s.SequentialWrite(0x33));
    EXPECT_EQ(s.SequentialRead(), 0x22);
    EXPECT_EQ(s.SequentialRead(), 0);
    s.ResetIndex();
    EXPECT_EQ(s.SequentialRead(), 0x11);
}

TEST(BitStream, OutOfRangeAccessTouchesNothing)
{
    jtagShiftBitStream s;
    s.InitBuffer(16);
    s.WriteByte(0, 0xAA);
    s.WriteByte(1, 0xBB);

    EXPECT_EQ(s.ReadByte(5), 0); // the cursor is now 5
    EXPECT_EQ(s.SequentialRead(), 0);
    EXPECT_EQ(s.SequentialRead(), 0); // cursor 4 -> 3
    EXPECT_EQ(s.ReadByte(-1), 0);

    // A failed write clamps the cursor to the nearest end, unlike a failed read, which leaves it
    // at the index asked for. The following sequential reads show where it stands.
    EXPECT_FALSE(s.WriteByte(-1, 0x12)); // cursor 0
    EXPECT_EQ(s.SequentialRead(), 0xAA);
    EXPECT_FALSE(s.WriteByte(2, 0x12)); // cursor on the last byte
    EXPECT_EQ(s.SequentialRead(), 0xBB);
}

TEST(BitStream, EmptyStreams)
{
    jtagShiftBitStream fresh;
    EXPECT_EQ(fresh.GetBufferBitSize(), 0);
    EXPECT_EQ(fresh.SequentialRead(), 0);
    EXPECT_FALSE(fresh.SequentialWrite(1));

    jtagShiftBitStream zero;
    EXPECT_NE(zero.InitBuffer(0), nullptr);
    EXPECT_FALSE(zero.SequentialWrite(1));
    EXPECT_EQ(zero.ReadByte(0), 0);
}

TEST(BitStream, CursorArithmeticHoldsAtTheEdgesOfInt)
{
    // The largest stream a bit size can give: its last byte is the cursor.
    jtagShiftBitStream big;
    ASSERT_NE(big.InitBuffer(std::numeric_limits<int>::max()), nullptr);
    EXPECT_EQ(big.GetBufferBitSize(), std::numeric_limits<int>::max());
    // Written as max / 8 because max + 7 does not fit in an int; both forms give 268435455.
    const int last = std::numeric_limits<int>::max() / 8; // (max + 7) / 8 - 1
    EXPECT_TRUE(big.SequentialWrite(0x3C));
    EXPECT_EQ(big.ReadByte(last), 0x3C);
    EXPECT_FALSE(big.WriteByte(last + 1, 0x01));
    EXPECT_EQ(big.SequentialRead(), 0x3C); // the failed write left the cursor on the last byte

    jtagShiftBitStream s;
    s.InitBuffer(8);
    // Stepping down from the smallest int would overflow, so the cursor has to stay harmless after
    // this index; the reads that follow must return 0.
    EXPECT_EQ(s.ReadByte(std::numeric_limits<int>::min()), 0);
    EXPECT_EQ(s.SequentialRead(), 0);
    EXPECT_EQ(s.SequentialRead(), 0);
}

TEST(BitStream, CopiesOwnTheirBytes)
{
    jtagShiftBitStream a;
    a.InitBuffer(8);
    a.WriteByte(0, 0x42);
    jtagShiftBitStream b(a);
    jtagShiftBitStream c;
    c = a;
    a.WriteByte(0, 0x99);
    EXPECT_EQ(b.ReadByte(0), 0x42);
    EXPECT_EQ(c.ReadByte(0), 0x42);
    EXPECT_EQ(c.GetBufferBitSize(), 8);
    // Self-assignment must not free or lose the bytes before they are copied.
    c = c;
    EXPECT_EQ(c.ReadByte(0), 0x42);
}

TEST(UsbCable, NamesAndNulls)
{
    CUSBCable cable;
    EXPECT_STREQ(cable.GetCableName(), "");
    cable.SetCableName("FTUSB-2");
    cable.SetPhysicalPort("Cable Location 0231 Serial A1");
    EXPECT_STREQ(cable.GetCableName(), "FTUSB-2");
    CUSBCable copy = cable;
    // Null stands for an empty string, not for "leave as it is". The copy made before keeps its
    // own text.
    cable.SetCableName(nullptr);
    cable.SetPhysicalPort(nullptr);
    EXPECT_STREQ(cable.GetCableName(), "");
    EXPECT_STREQ(cable.GetPhysicalPort(), "");
    EXPECT_STREQ(copy.GetCableName(), "FTUSB-2");
}

} // namespace
