#include "fusedata/RowDataStream.h"

#include <algorithm>

RowDataStream::RowDataStream(int /*blockSize*/, int bitLength) : m_nBitLength(bitLength) {}

RowDataStream::~RowDataStream() = default;

void RowDataStream::CopyBlock(const RowDataStream* source)
{
    if (source == nullptr)
        return;
    std::vector<unsigned char> bytes = fusedata::BufferBytes(source);
    AppendBytes(bytes.data(), bytes.size());
    m_nBitLength = source->m_nBitLength;
}

void RowDataStream::AppendBytes(const unsigned char* data, std::size_t count)
{
    BByteBuffer* block = GetLastBlock(this);
    std::size_t done = 0;
    while (done < count) {
        int room = block->GetBlockSize() - block->GetDataSize();
        if (room <= 0) {
            block = block->AllocateNewBlock();
            continue;
        }
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(room), count - done);
        for (std::size_t i = 0; i < n; ++i)
            block->WriteData(data[done + i]);
        done += n;
    }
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
