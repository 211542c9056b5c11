#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class BByteBuffer;
namespace bkit {
BByteBuffer* AppendBytes(BByteBuffer* block, const void* data, std::size_t count);
std::size_t CopyBytes(const BByteBuffer* block, int index, void* out, std::size_t count);
} // namespace bkit

// The growable byte store of the suite: a chain of equal-size blocks, each
// block an object of this class. The first block stands for the whole buffer
// and is the object owners construct; the blocks after it are owned by the
// chain. A byte is addressed either by appending to the last block or by an
// absolute index counted across the blocks (byte i of the chain lies in block
// i / block size at offset i % block size).
//
// Appending follows one pattern: keep a pointer to the last block (at first
// the buffer itself); call WriteData with the byte; when it returns 0, replace
// the pointer by that block's AllocateNewBlock() and write the byte there.
//
// The first block keeps an index of its chain (each block with its storage)
// and the chain's length, so index access and GetTotalSize take constant
// time however long the chain: byte i is found by one division and two
// loads. Destroying the first block releases the whole chain. Not copyable.
class BByteBuffer {
public:
    static constexpr int kDefaultBlockSize = 32000;

    // First block of a chain with block size 32000.
    BByteBuffer();
    // First block of a chain with the given block size: 0 gives a block that
    // holds no byte (the row of a zero-width field), a negative size the
    // default.
    explicit BByteBuffer(int blockSize);
    // A block to follow previous: its block size, no next block, no data. It
    // does not link itself into previous; AllocateNewBlock does that. A null
    // previous makes a first block of the default size.
    explicit BByteBuffer(BByteBuffer* previous);
    BByteBuffer(const BByteBuffer&) = delete;
    BByteBuffer& operator=(const BByteBuffer&) = delete;
    // The first block releases the whole chain; a block after the first
    // unlinks itself and releases the blocks that follow it.
    virtual ~BByteBuffer();

    // Creates a block that follows this one, makes it this block's next block
    // and returns it. A next block this block had before is replaced, and the
    // blocks that followed are released. A derived class that overrides this
    // creates its own block type and links it with LinkBlock.
    virtual BByteBuffer* AllocateNewBlock();
    // Appends the bytes written in the source block (that block alone, not
    // the blocks after it) to the end of this chain. A null source adds nothing.
    virtual void CopyBlock(BByteBuffer* source);

    // The last block of the chain that starts at block (null for null).
    BByteBuffer* GetLastBlock(BByteBuffer* block);
    // The next block; null in the last block.
    BByteBuffer* GetNextBlock() const { return m_pNext; }
    // The block n links after this one (0: this block); null when the chain
    // ends first or n is negative.
    BByteBuffer* GetBlock(int n);

    // Appends the byte to this block: 1, or 0 changing nothing when full.
    int WriteData(unsigned char byte);
    int WriteData(char byte) { return WriteData(static_cast<unsigned char>(byte)); }
    // The low 8 bits of value, so that WriteData(0x55) needs no cast.
    int WriteData(int value) { return WriteData(static_cast<unsigned char>(value)); }
    // Overwrites the byte at the absolute index counted from this block: 1, or
    // 0 changing nothing when the index is negative or not written yet.
    int WriteData(int index, unsigned char byte);
    int WriteData(int index, char byte) { return WriteData(index, static_cast<unsigned char>(byte)); }
    int WriteData(int index, int value) { return WriteData(index, static_cast<unsigned char>(value)); }
    // Appends the characters of the zero-terminated text, starting at this
    // block and allocating blocks as they fill; returns the block written
    // last. A null or empty text writes nothing and returns this block.
    BByteBuffer* WriteData(const char* text);
    // The byte at the absolute index counted from this block; 0 when the
    // index is negative or not written yet.
    unsigned char ReadData(int index) const
    {
        const auto i = static_cast<unsigned int>(index);
        if (i < static_cast<unsigned int>(m_nDataSize))
            return m_pData[i];
        // One compare covers a negative index (it reads as 2^31 or more),
        // the end of the data and chains that need the checked path.
        const BByteBuffer& head = *m_pHead;
        const std::uint64_t at = m_nStart + i;
        if (at < (head.m_nTotal & head.m_nDirectMask))
            return *reinterpret_cast<const unsigned char*>(head.m_pBases[head.BlockOf(at)] + at);
        return ReadChecked(index);
    }

    unsigned char* GetDataBlock() { return m_pData.get(); }
    const unsigned char* GetDataBlock() const { return m_pData.get(); }
    int GetBlockSize() const { return m_nBlockSize; }
    int GetDataSize() const { return m_nDataSize; }
    // Bytes written into this block and all blocks after it: the buffer's
    // length when called on the first block.
    unsigned int GetTotalSize() const { return m_pHead == this ? m_nTotal : TotalFromHere(); }
    // Releases every block after the first and empties the first (its storage
    // keeps its old bytes). Called on a later block it clears the whole chain
    // and so releases that block too.
    void ClearBuffer();

protected:
    // Links block (made with the previous-block constructor from this one)
    // as this block's next block, replacing and releasing any blocks that
    // followed; returns block.
    BByteBuffer* LinkBlock(BByteBuffer* block);

private:
    friend BByteBuffer* bkit::AppendBytes(BByteBuffer*, const void*, std::size_t);
    friend std::size_t bkit::CopyBytes(const BByteBuffer*, int, void*, std::size_t);

    BByteBuffer* BlockAt(std::size_t n) const;   // called on the first block
    std::size_t BlockCount() const { return m_chain.size() + 1; }
    void ReleaseFrom(std::size_t n);              // called on the first block
    void SetBlockSize(int size);
    void Renumber(std::size_t blockNo);
    void NoteGaps();                              // called on the first block
    void NoteBases();                             // called on the first block
    // The block number of absolute position at (below 2^32): a multiply by
    // the block size's reciprocal in place of a division.
    std::uint64_t BlockOf(std::uint64_t at) const
    {
        return static_cast<std::uint64_t>((static_cast<unsigned __int128>(m_nReciprocal) * at) >> 64);
    }
    // Reads only: the compiler may keep what ReadData loads across calls.
    [[gnu::pure]] unsigned char ReadChecked(int index) const;
    unsigned int TotalFromHere() const;
    // Appends count bytes from data to this block, a block's room at a time,
    // allocating the next block through AllocateNewBlock whenever a block
    // is full and bytes remain; returns the block written last.
    BByteBuffer* AppendSpan(const unsigned char* data, std::size_t count);
    // The block holding absolute position at, counted from this block, and
    // the offset in it; null when nothing is written there.
    const BByteBuffer* Locate(std::uint64_t at, int& offset) const;

    std::unique_ptr<unsigned char[]> m_pData;
    BByteBuffer* m_pPrevious = nullptr;
    BByteBuffer* m_pNext = nullptr;
    int m_nBlockSize = kDefaultBlockSize;
    int m_nDataSize = 0;

    // Chain bookkeeping: every block knows the first block of its chain, its
    // number in it and the absolute position of its first byte; the first
    // block keeps the blocks after it with their storage and the total
    // length. A block not linked into a chain is its own first block.
    BByteBuffer* m_pHead = this;
    std::size_t m_nBlockNo = 0;
    std::uint64_t m_nStart = 0;
    std::uint64_t m_nReciprocal = 0;     // floor(2^64 / block size) + 1; exact for positions below 2^32
    std::vector<BByteBuffer*> m_chain;   // blocks 1.. of the chain (first block only)
    unsigned int m_nTotal = 0;           // first block only
    bool m_bGaps = false;                // a block before the last is not full (first block only)
    // Positions below m_nTotal & m_nDirectMask are read straight from the
    // block bases: all ones below 2^31 for a chain without gaps whose
    // reciprocal holds, else 0 (first block only).
    unsigned int m_nDirectMask = 0;
    // For every block of the chain, the address of its storage less the
    // absolute position of its first byte, so that the byte at position p
    // of block n lies at m_pBases[n] + p (first block only). A lone block
    // uses m_nBase0; a chain keeps them in m_bases.
    std::uintptr_t m_nBase0 = 0;
    std::vector<std::uintptr_t> m_bases;
    const std::uintptr_t* m_pBases = &m_nBase0;
};

namespace bkit {
// Appends every byte written in the chain from block on, in order, to out (a
// std::string or a std::vector of bytes); null appends nothing.
template <class Bytes> void AppendChain(const BByteBuffer* block, Bytes& out)
{
    for (; block != nullptr; block = block->GetNextBlock()) {
        const unsigned char* data = block->GetDataBlock();
        out.insert(out.end(), data, data + block->GetDataSize());
    }
}

// Appends count bytes at the end of the chain that block belongs to, filling
// each block and allocating the next through AllocateNewBlock, as the
// appending pattern does byte by byte, but a block's room at a time; returns
// the chain's last block afterwards (null for a null block).
BByteBuffer* AppendBytes(BByteBuffer* block, const void* data, std::size_t count);

// Copies up to count bytes from the absolute index on (counted from block) to
// out, whole block spans at a time; returns the number copied, which stops
// short at the end of what is written (0 for a negative index).
std::size_t CopyBytes(const BByteBuffer* block, int index, void* out, std::size_t count);
} // namespace bkit

// A fixed-size ring of bytes with a running count of bytes written. Not
// copyable.
class BCirByteBuffer {
public:
    BCirByteBuffer() = default;
    explicit BCirByteBuffer(int size);
    BCirByteBuffer(const BCirByteBuffer&) = delete;
    BCirByteBuffer& operator=(const BCirByteBuffer&) = delete;
    ~BCirByteBuffer();

    // Releases the old storage, allocates size bytes (not cleared), resets
    // both indexes and returns the storage; null for a size below 1.
    unsigned char* Allocate(int size);
    // Stores the byte at the circular index and advances both indexes; does
    // nothing before storage is allocated.
    void WriteData(unsigned char byte);
    void WriteData(char byte) { WriteData(static_cast<unsigned char>(byte)); }
    // The byte at ring position index modulo the size (absolute in the ring);
    // a negative index reads position 0; 0 before storage is allocated.
    unsigned char ReadData(int index) const;
    int GetBlockSize() const { return m_nBlockSize; }
    int GetLinearIndex() const { return m_nLinearIndex; }
    int GetCircularIndex() const { return m_nCircularIndex; }
    // Both indexes to 0; the storage keeps its bytes.
    void ClearBuffer();

private:
    std::unique_ptr<unsigned char[]> m_pData;
    int m_nBlockSize = 0;
    int m_nLinearIndex = 0;
    int m_nCircularIndex = 0;
};
