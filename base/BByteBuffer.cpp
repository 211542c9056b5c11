#include "base/BByteBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

int ValidBlockSize(int size)
{
    return size > 0 ? size : BByteBuffer::kDefaultBlockSize;
}

} // namespace

BByteBuffer::BByteBuffer() : BByteBuffer(kDefaultBlockSize) {}

BByteBuffer::BByteBuffer(int blockSize)
    : m_pData(new unsigned char[static_cast<std::size_t>(ValidBlockSize(blockSize))]),
      m_nBlockSize(ValidBlockSize(blockSize))
{
}

BByteBuffer::BByteBuffer(BByteBuffer* previous)
    : BByteBuffer(previous ? previous->m_nBlockSize : kDefaultBlockSize)
{
    m_pPrevious = previous;
}

BByteBuffer::~BByteBuffer()
{
    BByteBuffer* head = m_pHead;
    if (head == this) {
        ReleaseFrom(1);
        return;
    }
    // A later block destroyed on its own: the chain ends before it, and the
    // blocks after it go with it.
    head->ReleaseFrom(m_nBlockNo + 1);
    head->m_chain.pop_back();
    head->m_nTotal -= static_cast<unsigned int>(m_nDataSize);
    if (m_pPrevious)
        m_pPrevious->m_pNext = nullptr;
}

BByteBuffer* BByteBuffer::BlockAt(std::size_t n) const
{
    if (n == 0)
        return const_cast<BByteBuffer*>(this);
    return n - 1 < m_chain.size() ? m_chain[n - 1] : nullptr;
}

void BByteBuffer::ReleaseFrom(std::size_t n)
{
    if (n == 0)
        n = 1;
    while (BlockCount() > n) {
        BByteBuffer* block = m_chain.back();
        m_chain.pop_back();
        m_nTotal -= static_cast<unsigned int>(block->m_nDataSize);
        // Detached first, so that its destructor leaves this chain alone.
        block->m_pHead = block;
        block->m_nBlockNo = 0;
        block->m_pPrevious = nullptr;
        block->m_pNext = nullptr;
        delete block;
    }
    BlockAt(n - 1)->m_pNext = nullptr;
}

BByteBuffer* BByteBuffer::LinkBlock(BByteBuffer* block)
{
    // Only a block that is not part of a chain can be linked.
    if (!block || block->m_pHead != block || block == m_pHead)
        return nullptr;
    BByteBuffer* head = m_pHead;
    head->ReleaseFrom(m_nBlockNo + 1);
    if (m_nDataSize < m_nBlockSize)
        head->m_bGaps = true;
    block->ReleaseFrom(1);
    if (block->m_nBlockSize != m_nBlockSize) {
        // Index arithmetic needs one block size across the chain.
        std::unique_ptr<unsigned char[]> data(new unsigned char[static_cast<std::size_t>(m_nBlockSize)]);
        block->m_nDataSize = std::min(block->m_nDataSize, m_nBlockSize);
        std::memcpy(data.get(), block->m_pData.get(), static_cast<std::size_t>(block->m_nDataSize));
        block->m_pData = std::move(data);
        block->m_nBlockSize = m_nBlockSize;
    }
    block->m_pHead = head;
    block->m_nBlockNo = m_nBlockNo + 1;
    block->m_pPrevious = this;
    head->m_nTotal += static_cast<unsigned int>(block->m_nDataSize);
    head->m_chain.push_back(block);
    m_pNext = block;
    return block;
}

BByteBuffer* BByteBuffer::AllocateNewBlock()
{
    return LinkBlock(new BByteBuffer(this));
}

void BByteBuffer::CopyBlock(BByteBuffer* source)
{
    if (!source)
        return;
    const int count = source->m_nDataSize;
    const unsigned char* from = source->m_pData.get();
    BByteBuffer* last = GetLastBlock(this);
    int done = 0;
    while (done < count) {
        int room = last->m_nBlockSize - last->m_nDataSize;
        if (room == 0) {
            last = last->AllocateNewBlock();
            continue;
        }
        int n = std::min(room, count - done);
        // memmove: the source may be this very block.
        std::memmove(last->m_pData.get() + last->m_nDataSize, from + done, static_cast<std::size_t>(n));
        last->m_nDataSize += n;
        last->m_pHead->m_nTotal += static_cast<unsigned int>(n);
        done += n;
    }
}

BByteBuffer* BByteBuffer::GetLastBlock(BByteBuffer* block)
{
    if (!block)
        return nullptr;
    BByteBuffer* head = block->m_pHead;
    return head->BlockAt(head->BlockCount() - 1);
}

BByteBuffer* BByteBuffer::GetBlock(int n)
{
    if (n < 0)
        return nullptr;
    return m_pHead->BlockAt(m_nBlockNo + static_cast<std::size_t>(n));
}

int BByteBuffer::WriteData(unsigned char byte)
{
    if (m_nDataSize >= m_nBlockSize)
        return 0;
    m_pData[static_cast<std::size_t>(m_nDataSize++)] = byte;
    ++m_pHead->m_nTotal;
    return 1;
}

int BByteBuffer::WriteData(int index, unsigned char byte)
{
    if (index < 0)
        return 0;
    BByteBuffer* block = m_pHead->BlockAt(m_nBlockNo + static_cast<std::size_t>(index / m_nBlockSize));
    int offset = index % m_nBlockSize;
    if (!block || offset >= block->m_nDataSize)
        return 0;
    block->m_pData[static_cast<std::size_t>(offset)] = byte;
    return 1;
}

BByteBuffer* BByteBuffer::WriteData(const char* text)
{
    BByteBuffer* block = this;
    if (!text)
        return block;
    for (const char* p = text; *p; ++p) {
        if (!block->WriteData(*p)) {
            block = block->AllocateNewBlock();
            block->WriteData(*p);
        }
    }
    return block;
}

unsigned char BByteBuffer::ReadData(int index) const
{
    if (index < 0)
        return 0;
    if (index < m_nDataSize)
        return m_pData[static_cast<std::size_t>(index)];
    const BByteBuffer* block = m_pHead->BlockAt(m_nBlockNo + static_cast<std::size_t>(index / m_nBlockSize));
    int offset = index % m_nBlockSize;
    if (!block || offset >= block->m_nDataSize)
        return 0;
    return block->m_pData[static_cast<std::size_t>(offset)];
}

unsigned int BByteBuffer::GetTotalSize() const
{
    const BByteBuffer* head = m_pHead;
    if (head == this)
        return m_nTotal;
    if (!head->m_bGaps)
        return head->m_nTotal - static_cast<unsigned int>(m_nBlockNo) * static_cast<unsigned int>(m_nBlockSize);
    // Only a chain grown out of the appending pattern has short blocks
    // before its last one; count it out.
    unsigned int total = 0;
    for (std::size_t n = m_nBlockNo; n < head->BlockCount(); ++n)
        total += static_cast<unsigned int>(head->BlockAt(n)->m_nDataSize);
    return total;
}

void BByteBuffer::ClearBuffer()
{
    BByteBuffer* head = m_pHead;
    head->ReleaseFrom(1);
    head->m_nDataSize = 0;
    head->m_nTotal = 0;
    head->m_bGaps = false;
}

BCirByteBuffer::BCirByteBuffer(int size)
{
    Allocate(size);
}

BCirByteBuffer::~BCirByteBuffer() = default;

unsigned char* BCirByteBuffer::Allocate(int size)
{
    m_pData.reset();
    m_nBlockSize = 0;
    m_nLinearIndex = 0;
    m_nCircularIndex = 0;
    if (size < 1)
        return nullptr;
    m_pData.reset(new unsigned char[static_cast<std::size_t>(size)]);
    m_nBlockSize = size;
    return m_pData.get();
}

void BCirByteBuffer::WriteData(unsigned char byte)
{
    if (m_nBlockSize == 0)
        return;
    m_pData[static_cast<std::size_t>(m_nCircularIndex)] = byte;
    ++m_nLinearIndex;
    if (++m_nCircularIndex >= m_nBlockSize)
        m_nCircularIndex = 0;
}

unsigned char BCirByteBuffer::ReadData(int index) const
{
    if (m_nBlockSize == 0)
        return 0;
    if (index < 0)
        index = 0;
    return m_pData[static_cast<std::size_t>(index % m_nBlockSize)];
}

void BCirByteBuffer::ClearBuffer()
{
    m_nLinearIndex = 0;
    m_nCircularIndex = 0;
}
