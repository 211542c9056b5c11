/*
 * Exercises a chain of fixed-size byte blocks, the span helpers that work on it, and a small ring
 * buffer. Bytes enter at the chain's end: a full block refuses a byte and the caller links another
 * block, which the helper below repeats for most tests. Reads and overwrites then go by index,
 * counted from the block they are called on, with the position worked out from the block size.
 * Small sizes such as 2 or 4 put the joins between blocks within a few bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/BByteBuffer.h"

namespace {

// Appends by the suite's pattern and returns the last block.
BByteBuffer* Append(BByteBuffer& buffer, const std::vector<int>& bytes)
{
    // Starting at the chain's end lets a second call on the same buffer go on where the first
    // stopped. A refused byte is tried once more in a new block; that second result is not looked
    // at, so with blocks of size 0 the byte would be dropped and a block linked for each.
    BByteBuffer* last = buffer.GetLastBlock(&buffer);
    for (int b : bytes) {
        if (!last->WriteData(static_cast<unsigned char>(b))) {
            last = last->AllocateNewBlock();
            last->WriteData(static_cast<unsigned char>(b));
        }
    }
    return last;
}

// A block type of its own, to check that appending creates blocks of it.
class CountingBuffer : public BByteBuffer {
public:
    using BByteBuffer::BByteBuffer;
    // Shared by all objects of the class and by every test in the process, so a test that counts
    // sets it to 0 first. The first block is built directly and is not counted.
    static int made;
    BByteBuffer* AllocateNewBlock() override
    {
        ++made;
        // The new block gets its predecessor and takes over its block size, as the counts expected
        // below rely on.
        return LinkBlock(new CountingBuffer(this));
    }
};
int CountingBuffer::made = 0;

} // namespace

TEST(BByteBuffer, NewBufferIsEmpty)
{
    BByteBuffer buffer;
    EXPECT_EQ(buffer.GetTotalSize(), 0u);
    EXPECT_EQ(buffer.GetBlockSize(), 32000);
    EXPECT_EQ(buffer.ReadData(0), 0);
    EXPECT_EQ(buffer.GetNextBlock(), nullptr);
}

TEST(BByteBuffer, IndexAccessAcrossSmallBlocks)
{
    // Ten bytes in blocks of 4 lie as 4, 4 and 2, so blocks 0 to 2 exist and block 1 sees 4 + 2 =
    // 6 bytes from itself on.
    BByteBuffer buffer(4);
    Append(buffer, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ASSERT_NE(buffer.GetBlock(2), nullptr);
    EXPECT_EQ(buffer.GetBlock(0), &buffer);
    EXPECT_EQ(buffer.GetBlock(3), nullptr);
    EXPECT_EQ(buffer.GetBlock(-1), nullptr);
    EXPECT_EQ(buffer.GetDataSize(), 4);
    EXPECT_EQ(buffer.GetBlock(1)->GetDataSize(), 4);
    EXPECT_EQ(buffer.GetBlock(2)->GetDataSize(), 2);
    EXPECT_EQ(buffer.GetTotalSize(), 10u);
    EXPECT_EQ(buffer.GetBlock(1)->GetTotalSize(), 6u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(buffer.ReadData(i), i + 1) << i;
    EXPECT_EQ(buffer.GetBlock(1)->ReadData(1), 6);   // counted from the block called on
    // Index 10 is offset 2 of block 2, which exists but is not written that far; index 12 would
    // start block 3, which does not exist. Both read as 0, so a 0 alone does not tell a stored
    // zero from a place outside the data.
    EXPECT_EQ(buffer.ReadData(10), 0);
    EXPECT_EQ(buffer.ReadData(12), 0);

    // Writing by index replaces a byte already there and does not append: index 10, just behind
    // the data, is refused and the size stays 10.
    EXPECT_EQ(buffer.WriteData(10, 0x77), 0);
    EXPECT_EQ(buffer.GetTotalSize(), 10u);
    EXPECT_EQ(buffer.WriteData(5, 0x55), 1);
    EXPECT_EQ(buffer.ReadData(5), 0x55);
}

TEST(BByteBuffer, NegativeIndexIsOutOfRange)
{
    BByteBuffer buffer(4);
    Append(buffer, {1, 2, 3});
    // In C++ -3 / 4 is 0 and -3 % 4 is -3, so block arithmetic alone would pick block 0 and a
    // place before its first byte. Negative indexes have to be refused ahead of it.
    EXPECT_EQ(buffer.ReadData(-3), 0);
    EXPECT_EQ(buffer.WriteData(-1, 9), 0);
    EXPECT_EQ(buffer.ReadData(1), 2);
}

TEST(BByteBuffer, BlockOfSizeZeroTakesNoByteByAnyAppend)
{
    // Size 0 is kept as given, not replaced by the default. Appends that link blocks until all
    // bytes are stored would not end here, so each has to give up without linking one.
    BByteBuffer buffer(0);
    EXPECT_EQ(buffer.GetBlockSize(), 0);
    EXPECT_EQ(buffer.WriteData('a'), 0);
    EXPECT_EQ(buffer.WriteData("abc"), &buffer);
    BByteBuffer source(4);
    Append(source, {1, 2, 3});
    buffer.CopyBlock(&source);
    EXPECT_EQ(bkit::AppendBytes(&buffer, "xy", 2), &buffer);
    EXPECT_EQ(buffer.GetTotalSize(), 0u);
    // An index divided by a block size of 0 is undefined in C++, so reads and writes by index must
    // answer before dividing.
    EXPECT_EQ(buffer.ReadData(0), 0);
    EXPECT_EQ(buffer.WriteData(0, 7), 0);
    char out[2] = {};
    EXPECT_EQ(bkit::CopyBytes(&buffer, 0, out, 2), 0u);

    // The appending pattern's one retry lands in a block of size 0 too.
    BByteBuffer* next = buffer.AllocateNewBlock();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetBlockSize(), 0);
    EXPECT_EQ(next->WriteData('a'), 0);
    EXPECT_EQ(buffer.ReadData(1), 0);
    buffer.ClearBuffer();
    EXPECT_EQ(buffer.GetNextBlock(), nullptr);

    // A negative size, unlike 0, falls back to the default.
    EXPECT_EQ(BByteBuffer(-5).GetBlockSize(), BByteBuffer::kDefaultBlockSize);
}

TEST(BByteBuffer, FullBlockRefusesAByte)
{
    BByteBuffer buffer(2);
    EXPECT_EQ(buffer.WriteData('a'), 1);
    EXPECT_EQ(buffer.WriteData(static_cast<unsigned char>('b')), 1);
    // Appending a single byte links no block of its own accord; the 0 tells the caller to do so.
    EXPECT_EQ(buffer.WriteData('c'), 0);
    EXPECT_EQ(buffer.GetDataSize(), 2);
    EXPECT_EQ(buffer.GetTotalSize(), 2u);
    EXPECT_EQ(buffer.ReadData(1), 'b');
}

TEST(BByteBuffer, TextAppendAllocatesBlocksAndReturnsTheLast)
{
    BByteBuffer buffer(2);
    // With blocks of 2 the text lies as "ab" and "c", so the block returned is block 1. A caller
    // goes on appending from there.
    BByteBuffer* last = buffer.WriteData("abc");
    EXPECT_EQ(last, buffer.GetBlock(1));
    EXPECT_EQ(buffer.ReadData(0), 'a');
    EXPECT_EQ(buffer.ReadData(1), 'b');
    EXPECT_EQ(buffer.ReadData(2), 'c');
    // With nothing to append, the block called on comes back, here the first, although the chain's
    // last is block 1. AppendBytes with a count of 0 returns the last block instead.
    EXPECT_EQ(buffer.WriteData(static_cast<const char*>(nullptr)), &buffer);
    EXPECT_EQ(buffer.WriteData(""), &buffer);
    EXPECT_EQ(buffer.GetTotalSize(), 3u);
}

TEST(BByteBuffer, ClearLeavesOneEmptyBlockAndCanGrowAgain)
{
    BByteBuffer buffer(4);
    Append(buffer, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    buffer.ClearBuffer();
    EXPECT_EQ(buffer.GetDataSize(), 0);
    EXPECT_EQ(buffer.GetNextBlock(), nullptr);
    EXPECT_EQ(buffer.GetTotalSize(), 0u);
    EXPECT_EQ(buffer.ReadData(0), 0);
    // Five bytes need a second block again, so index 4 is read from one linked after the clearing.
    Append(buffer, {7, 8, 9, 10, 11});
    EXPECT_EQ(buffer.GetTotalSize(), 5u);
    EXPECT_EQ(buffer.ReadData(4), 11);
}

TEST(BByteBuffer, DefaultBlockBoundary)
{
    const int n = 32000 * 3 + 17;
    BByteBuffer buffer;
    std::vector<int> bytes(n);
    // 32000 is 125 * 256, so i * 7 alone would give the same byte at the same offset of every
    // block. Adding the block number makes a read from the wrong block show.
    for (int i = 0; i < n; ++i)
        bytes[i] = (i * 7 + i / 32000) & 0xFF;
    BByteBuffer* last = Append(buffer, bytes);
    EXPECT_EQ(last, buffer.GetBlock(3));
    EXPECT_EQ(last->GetDataSize(), 17);
    EXPECT_EQ(buffer.GetTotalSize(), static_cast<unsigned>(n));
    // Both sides of each join between blocks, with the first and the last byte.
    for (int i : {0, 31999, 32000, 32001, 63999, 64000, 95999, 96000, n - 1})
        EXPECT_EQ(buffer.ReadData(i), bytes[i]) << i;
    EXPECT_EQ(buffer.ReadData(n), 0);
    // Index 32000 is block 1, offset 0; its neighbour 31999, the last byte of block 0, must keep
    // its value.
    EXPECT_EQ(buffer.WriteData(32000, 0xAB), 1);
    EXPECT_EQ(buffer.GetBlock(1)->GetDataBlock()[0], 0xAB);
    EXPECT_EQ(buffer.ReadData(31999), bytes[31999]);
    // Two blocks are skipped: 96017 - 64000 = 32017, one full block and the 17 bytes behind it.
    EXPECT_EQ(buffer.GetBlock(2)->GetTotalSize(), static_cast<unsigned>(n - 64000));
}

TEST(BByteBuffer, CopyBlockAppendsOneBlockAcrossBoundaries)
{
    BByteBuffer source(4);
    Append(source, {1, 2, 3, 4, 5, 6});
    BByteBuffer target(3);
    Append(target, {9, 9});
    // Two bytes already stand in a block of 3, so the copy is split: 9 9 1 in the first block, 2 3
    // 4 in a second.
    target.CopyBlock(&source);   // the first block only: 1 2 3 4
    EXPECT_EQ(target.GetTotalSize(), 6u);
    const int expected[] = {9, 9, 1, 2, 3, 4};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(target.ReadData(i), expected[i]) << i;
    target.CopyBlock(nullptr);
    EXPECT_EQ(target.GetTotalSize(), 6u);
    // A block copied onto its own chain.
    BByteBuffer self(8);
    Append(self, {1, 2, 3});
    // The source grows while it is copied. The count has to be the one from before the first
    // append, 3, so that the result is 6 bytes and the copy ends.
    self.CopyBlock(&self);
    EXPECT_EQ(self.GetTotalSize(), 6u);
    EXPECT_EQ(self.ReadData(5), 3);
}

TEST(BByteBuffer, DerivedAllocateNewBlockMakesEveryAppendedBlock)
{
    CountingBuffer::made = 0;
    CountingBuffer buffer(2);
    // Blocks of 2 give ab, cd, e, which is two new blocks. The three bytes copied next fill the
    // place beside e and one more block, so three are made in all.
    buffer.WriteData("abcde");
    BByteBuffer source(8);
    Append(source, {1, 2, 3});
    buffer.CopyBlock(&source);
    EXPECT_EQ(CountingBuffer::made, 3);
    EXPECT_NE(dynamic_cast<CountingBuffer*>(buffer.GetLastBlock(&buffer)), nullptr);
    EXPECT_EQ(buffer.GetTotalSize(), 8u);
    EXPECT_EQ(buffer.ReadData(7), 3);
}

TEST(BByteBuffer, AllocatingInTheMiddleReplacesTheTail)
{
    BByteBuffer buffer(2);
    Append(buffer, {1, 2, 3, 4, 5, 6});
    // The chain was 1 2, 3 4, 5 6. Linking a new block behind the first drops the other two, so
    // code that means to append must call this on the last block.
    BByteBuffer* fresh = buffer.AllocateNewBlock();
    EXPECT_EQ(buffer.GetNextBlock(), fresh);
    EXPECT_EQ(fresh->GetNextBlock(), nullptr);
    EXPECT_EQ(buffer.GetTotalSize(), 2u);
    EXPECT_EQ(buffer.ReadData(2), 0);
    fresh->WriteData(7);
    EXPECT_EQ(buffer.ReadData(2), 7);
    EXPECT_EQ(buffer.GetTotalSize(), 3u);
}

TEST(BByteBuffer, ShortBlockInsideTheChainKeepsBlockArithmetic)
{
    // The chain grown outside the appending pattern: block 0 holds one byte.
    BByteBuffer buffer(4);
    buffer.WriteData(1);
    BByteBuffer* second = buffer.AllocateNewBlock();
    second->WriteData(2);
    second->WriteData(3);
    // The total counts stored bytes and is no bound for indexes in such a chain: it is 3, yet the
    // last byte is at index 5, since block 1 starts at index 4 however little block 0 holds.
    EXPECT_EQ(buffer.GetTotalSize(), 3u);
    EXPECT_EQ(second->GetTotalSize(), 2u);
    EXPECT_EQ(buffer.ReadData(1), 0);   // offset 1 of block 0 is not written
    EXPECT_EQ(buffer.ReadData(4), 2);   // block 1, offset 0
    EXPECT_EQ(buffer.ReadData(5), 3);
}

TEST(BByteBuffer, DestroyingALaterBlockEndsTheChainBeforeIt)
{
    BByteBuffer buffer(2);
    Append(buffer, {1, 2, 3, 4, 5, 6});
    // The destroyed block must unhook itself from the one before it; otherwise the first block
    // would keep a pointer to freed memory and follow it in every call below.
    delete buffer.GetBlock(1);
    EXPECT_EQ(buffer.GetNextBlock(), nullptr);
    EXPECT_EQ(buffer.GetTotalSize(), 2u);
    EXPECT_EQ(buffer.ReadData(2), 0);
}

// Index access finds byte i in block i / size by arithmetic; every index,
// read and written, from the first block and from later ones, must agree
// with a plain array, for block sizes that do and do not divide evenly
// (and one-byte blocks, which take the checked path).
TEST(BByteBuffer, EveryIndexAgreesWithAPlainArrayWhateverTheBlockSize)
{
    for (int size : {1, 2, 3, 7, 64, 32000}) {
        SCOPED_TRACE("block size " + std::to_string(size));
        // Five full blocks and a rest: size 7 gives 35 + 3 + 1 = 39 bytes, the last block holding
        // 4. For sizes 1 and 2 the rest fills a sixth block exactly.
        const int n = size * 5 + size / 2 + 1;
        std::vector<int> bytes(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            bytes[static_cast<std::size_t>(i)] = (i * 131 + i / size) & 0xFF;
        BByteBuffer buffer(size);
        Append(buffer, bytes);
        ASSERT_EQ(buffer.GetTotalSize(), static_cast<unsigned>(n));
        auto expected = [&](int i) { return i >= 0 && i < n ? bytes[static_cast<std::size_t>(i)] : 0; };
        // The range runs over both ends of the data. ASSERT stops at the first wrong index, where
        // EXPECT could report some 176000 of them for the largest size.
        for (int i = -2; i < n + 3; ++i)
            ASSERT_EQ(buffer.ReadData(i), expected(i)) << i;
        // Counted from a later block.
        const BByteBuffer* third = buffer.GetBlock(2);
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(third->GetTotalSize(), static_cast<unsigned>(n - 2 * size));
        // Index i of block 2 is byte i + 2 * size of the whole. -1 is passed on unshifted, because
        // a later block does not reach back into the one before it.
        for (int i = -1; i < n - 2 * size + 2; ++i)
            ASSERT_EQ(third->ReadData(i), expected(i < 0 ? -1 : i + 2 * size)) << i;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(buffer.WriteData(i, (i * 7) & 0xFF), 1) << i;
        EXPECT_EQ(buffer.WriteData(n, 1), 0);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(buffer.ReadData(i), (i * 7) & 0xFF) << i;
        EXPECT_EQ(buffer.GetTotalSize(), static_cast<unsigned>(n));
    }
}

// The span helpers do what the appending pattern and index reads do byte by
// byte: the same blocks (of the chain's own type), the same bytes.
TEST(BByteBuffer, SpanAppendAndCopyEqualTheBytewisePatterns)
{
    std::vector<unsigned char> bytes(23);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 3 + 1);

    CountingBuffer::made = 0;
    CountingBuffer spans(4);
    // One byte ahead puts the spans out of step with the blocks: the first ten bytes lie as 3, 4
    // and 3, and the next call has to fill the last place of a block before linking more.
    spans.WriteData('x');
    BByteBuffer* last = bkit::AppendBytes(&spans, bytes.data(), 10);
    last = bkit::AppendBytes(&spans, bytes.data() + 10, bytes.size() - 10);
    EXPECT_EQ(last, spans.GetLastBlock(&spans));
    // A count of 0 still walks to the chain's last block; a null chain gives null.
    EXPECT_EQ(bkit::AppendBytes(&spans, bytes.data(), 0), last);
    EXPECT_EQ(bkit::AppendBytes(nullptr, bytes.data(), 3), nullptr);
    EXPECT_EQ(CountingBuffer::made, 5);   // 24 bytes in blocks of 4
    EXPECT_NE(dynamic_cast<CountingBuffer*>(last), nullptr);
    ASSERT_EQ(spans.GetTotalSize(), 24u);
    EXPECT_EQ(spans.ReadData(0), 'x');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(spans.ReadData(static_cast<int>(i) + 1), bytes[i]) << i;

    struct Case {
        int index;
        std::size_t count;
        std::size_t copied;
    };
    // Index 3 with 6 bytes takes the last byte of block 0, all of block 1 and the first of block
    // 2. From 22 just 2 of the 5 bytes asked for are left; 24 and -1 lie outside and copy nothing.
    const Case cases[] = {{0, 24, 24}, {1, 23, 23}, {3, 6, 6}, {4, 4, 4}, {22, 5, 2}, {24, 1, 0}, {-1, 3, 0}};
    for (const Case& c : cases) {
        // One byte more than asked for, filled with a value the data does not hold, so that a
        // write past the copied bytes shows even when the full count is copied.
        std::vector<unsigned char> out(c.count + 1, 0xEE);
        ASSERT_EQ(bkit::CopyBytes(&spans, c.index, out.data(), c.count), c.copied) << c.index;
        for (std::size_t k = 0; k < c.copied; ++k)
            EXPECT_EQ(out[k], spans.ReadData(c.index + static_cast<int>(k))) << c.index << " " << k;
        EXPECT_EQ(out[c.copied], 0xEE) << "nothing written past the bytes copied";
    }
    unsigned char tail[4] = {};
    // Block 2 starts at index 8, so its index 1 is byte 9, and four bytes from there run on into
    // block 3.
    ASSERT_EQ(bkit::CopyBytes(spans.GetBlock(2), 1, tail, 4), 4u);   // counted from block 2
    EXPECT_EQ(tail[0], spans.ReadData(9));
    EXPECT_EQ(tail[3], spans.ReadData(12));
}

TEST(BByteBuffer, SpanCopyStopsAtAShortBlockInsideTheChain)
{
    BByteBuffer buffer(4);
    buffer.WriteData(1);
    buffer.WriteData(2);
    BByteBuffer* second = buffer.AllocateNewBlock();
    second->WriteData(3);
    unsigned char out[8] = {};
    // The copy ends where block 0 has no more written bytes, at 2, though the chain holds a third.
    // A count below the one asked for therefore does not mean the chain's end; the rest is reached
    // from index 4.
    EXPECT_EQ(bkit::CopyBytes(&buffer, 0, out, 8), 2u);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(bkit::CopyBytes(&buffer, 4, out, 8), 1u);
    EXPECT_EQ(out[0], 3);
}

TEST(BCirByteBuffer, RingOverwritesTheOldestByte)
{
    BCirByteBuffer ring(3);
    for (int b : {1, 2, 3, 4})
        ring.WriteData(static_cast<unsigned char>(b));
    // Reads go by slot, not by age: the fourth byte replaced the 1 in slot 0, so the slots hold 4
    // 2 3. Index 4 wraps to slot 1.
    EXPECT_EQ(ring.ReadData(0), 4);
    EXPECT_EQ(ring.ReadData(1), 2);
    EXPECT_EQ(ring.ReadData(2), 3);
    EXPECT_EQ(ring.ReadData(4), 2);
    // A negative index gives slot 0 and does not count back from the end; wrapped, -2 would be
    // slot 1 and read 2.
    EXPECT_EQ(ring.ReadData(-2), 4);
    // The linear index counts every byte written, the circular one is the slot written next: 4 % 3
    // = 1.
    EXPECT_EQ(ring.GetLinearIndex(), 4);
    EXPECT_EQ(ring.GetCircularIndex(), 1);
    ring.ClearBuffer();
    EXPECT_EQ(ring.GetLinearIndex(), 0);
    EXPECT_EQ(ring.GetCircularIndex(), 0);
    // Clearing sets both positions back but leaves the stored bytes readable.
    EXPECT_EQ(ring.ReadData(1), 2);
}

TEST(BCirByteBuffer, UnallocatedRingIsInert)
{
    BCirByteBuffer ring;
    EXPECT_EQ(ring.GetBlockSize(), 0);
    // Without storage the byte is dropped and the position stays, so no slot is worked out with a
    // size of 0.
    ring.WriteData('x');
    EXPECT_EQ(ring.GetLinearIndex(), 0);
    EXPECT_EQ(ring.ReadData(0), 0);
    EXPECT_EQ(ring.Allocate(0), nullptr);
    EXPECT_NE(ring.Allocate(2), nullptr);
    EXPECT_EQ(ring.GetBlockSize(), 2);
}
