#pragma once

#include <cstddef>
#include <vector>

#include "base/BByteBuffer.h"

// The value of a bit-stream expression: a byte buffer, most significant byte
// first (bit 0 of the value is bit 0 of the last byte), with its width in
// bits. When the width is not a multiple of 8 the bits of the first byte
// above it are normally 0. Not copyable.
class RowDataStream : public BByteBuffer {
public:
    RowDataStream() = default;
    // The first argument is kept for callers that pass one; the default
    // block size applies.
    RowDataStream(int blockSize, int bitLength);
    RowDataStream(const RowDataStream&) = delete;
    RowDataStream& operator=(const RowDataStream&) = delete;
    ~RowDataStream() override;

    using BByteBuffer::CopyBlock;
    // Appends every byte of the source (all its blocks, so a value wider
    // than one block travels whole) and takes the source's bit length. A null
    // source changes nothing.
    virtual void CopyBlock(const RowDataStream* source);

    // Appends count bytes by the appending pattern of the byte buffer.
    void AppendBytes(const unsigned char* data, std::size_t count);
    // Every byte written, in order.
    std::vector<unsigned char> GetBytes() const;

    int GetBitLength() const { return m_nBitLength; }
    void SetBitLength(int bits) { m_nBitLength = bits; }

    // The value's width in bits; owners set it directly.
    int m_nBitLength = 0;
};

namespace fusedata {
// Every byte written into a byte buffer chain, in order.
std::vector<unsigned char> BufferBytes(const BByteBuffer* buffer);
} // namespace fusedata
