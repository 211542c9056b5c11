/*
 * Copies bytes into and out of a bit stream through the byte buffer's chain helpers; the bit
 * length is kept apart from the bytes, and CopyBlock sets it after them.
 */
#include "fusedata/RowDataStream.h"

#include <algorithm>

RowDataStream::RowDataStream(int /*blockSize*/, int bitLength) : m_nBitLength(bitLength) {}

RowDataStream::~RowDataStream() = default;

void RowDataStream::CopyBlock(const RowDataStream* source)
{
    if (source == nullptr)
        return;
    // The source is copied out before anything is appended, so a stream copied onto itself gets
    // its old bytes once more.
    std::vector<unsigned char> bytes = fusedata::BufferBytes(source);
    AppendBytes(bytes.data(), bytes.size());
    m_nBitLength = source->m_nBitLength;
}

void RowDataStream::AppendBytes(const unsigned char* data, std::size_t count)
{
    // A block's room at a time: a stream may hold millions of bytes.
    bkit::AppendBytes(this, data, count);
}

std::vector<unsigned char> RowDataStream::GetBytes() const
{
    return fusedata::BufferBytes(this);
}

namespace fusedata {

std::vector<unsigned char> BufferBytes(const BByteBuffer* buffer)
{
    std::vector<unsigned char> bytes;
    if (buffer == nullptr)
        return bytes;
    bytes.reserve(buffer->GetTotalSize());
    bkit::AppendChain(buffer, bytes);
    return bytes;
}

} // namespace fusedata
