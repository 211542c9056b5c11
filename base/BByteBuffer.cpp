#include "base/BByteBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

int ValidBlockSize(int size)
{
    return size >= 0 ? size : BByteBuffer::kDefaultBlockSize;
}

} // namespace

BByteBuffer::BByteBuffer() : BByteBuffer(kDefaultBlockSize) {}

BByteBuffer::BByteBuffer(int blockSize)
    : m_pData(new unsigned char[static_cast<std::size_t>(ValidBlockSize(blockSize))])
{
    SetBlockSize(ValidBlockSize(blockSize));
    m_nBase0 = reinterpret_cast<std::uintptr_t>(m_pData.get());
    NoteGaps();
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
    head->m_bases.pop_back();
    head->NoteBases();
    head->m_nTotal -= static_cast<unsigned int>(m_nDataSize);
    if (m_pPrevious)
        m_pPrevious->m_pNext = nullptr;
}

void BByteBuffer::SetBlockSize(int size)
{
    m_nBlockSize = size;
    // For a size of 1 the reciprocal does not fit; such chains take the
    // checked path.
    m_nReciprocal = size > 1 ? ~std::uint64_t{0} / static_cast<std::uint64_t>(size) + 1 : 0;
}

void BByteBuffer::Renumber(std::size_t blockNo)
{
    m_nBlockNo = blockNo;
    m_nStart = static_cast<std::uint64_t>(blockNo) * static_cast<std::uint64_t>(m_nBlockSize);
}

void BByteBuffer::NoteGaps()
{
    m_nDirectMask = !m_bGaps && m_nReciprocal != 0 ? 0x7FFFFFFFu : 0u;
}

void BByteBuffer::NoteBases()
{
    m_pBases = m_bases.empty() ? &m_nBase0 : m_bases.data();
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
        m_bases.pop_back();
        NoteBases();
        m_nTotal -= static_cast<unsigned int>(block->m_nDataSize);
        // Detached first, so that its destructor leaves this chain alone.
        block->m_pHead = block;
        block->Renumber(0);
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
    if (m_nDataSize < m_nBlockSize) {
        head->m_bGaps = true;
        head->NoteGaps();
    }
    block->ReleaseFrom(1);
    if (block->m_nBlockSize != m_nBlockSize) {
        // Index arithmetic needs one block size across the chain.
        std::unique_ptr<unsigned char[]> data(new unsigned char[static_cast<std::size_t>(m_nBlockSize)]);
        block->m_nDataSize = std::min(block->m_nDataSize, m_nBlockSize);
        std::memcpy(data.get(), block->m_pData.get(), static_cast<std::size_t>(block->m_nDataSize));
        block->m_pData = std::move(data);
        block->SetBlockSize(m_nBlockSize);
    }
    block->m_pHead = head;
    block->Renumber(m_nBlockNo + 1);
    block->m_pPrevious = this;
    head->m_nTotal += static_cast<unsigned int>(block->m_nDataSize);
    if (head->m_bases.empty())
        head->m_bases.push_back(head->m_nBase0);
    head->m_chain.push_back(block);
    head->m_bases.push_back(reinterpret_cast<std::uintptr_t>(block->m_pData.get()) -
                            static_cast<std::uintptr_t>(block->m_nStart));
    head->NoteBases();
    m_pNext = block;
    return block;
}

BByteBuffer* BByteBuffer::AllocateNewBlock()
{
    return LinkBlock(new BByteBuffer(this));
}

BByteBuffer* BByteBuffer::AppendSpan(const unsigned char* data, std::size_t count)
{
    BByteBuffer* block = this;
    // Blocks that hold no byte (a row of width 0) cannot grow: every block
    // that follows them would hold none either.
    if (m_nBlockSize == 0)
        return block;
    while (count > 0) {
        const int room = block->m_nBlockSize - block->m_nDataSize;
        if (room <= 0) {
            BByteBuffer* next = block->AllocateNewBlock();
            if (!next)
                break;
            block = next;
            continue;
        }
        const int n = static_cast<int>(std::min(static_cast<std::size_t>(room), count));
        // memmove: the bytes may come from this very chain.
        std::memmove(block->m_pData.get() + block->m_nDataSize, data, static_cast<std::size_t>(n));
        block->m_nDataSize += n;
        block->m_pHead->m_nTotal += static_cast<unsigned int>(n);
        data += n;
        count -= static_cast<std::size_t>(n);
    }
    return block;
}

void BByteBuffer::CopyBlock(BByteBuffer* source)
{
    if (!source)
        return;
    GetLastBlock(this)->AppendSpan(source->m_pData.get(), static_cast<std::size_t>(source->m_nDataSize));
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

const BByteBuffer* BByteBuffer::Locate(std::uint64_t at, int& offset) const
{
    const BByteBuffer* head = m_pHead;
    const auto size = static_cast<std::uint64_t>(m_nBlockSize);
    if (head->m_nDirectMask != 0) {
        if (at >= head->m_nTotal)
            return nullptr;
        const std::uint64_t n = head->BlockOf(at);
        offset = static_cast<int>(at - n * size);
        return head->BlockAt(static_cast<std::size_t>(n));
    }
    if (size == 0)
        return nullptr;
    // A chain with short blocks before its last (or of one-byte blocks):
    // the block of the position may hold fewer bytes than its size.
    const BByteBuffer* block = head->BlockAt(static_cast<std::size_t>(at / size));
    offset = static_cast<int>(at % size);
    if (!block || offset >= block->m_nDataSize)
        return nullptr;
    return block;
}

int BByteBuffer::WriteData(int index, unsigned char byte)
{
    if (index < 0)
        return 0;
    int offset = 0;
    auto* block = const_cast<BByteBuffer*>(Locate(m_nStart + static_cast<std::uint64_t>(index), offset));
    if (!block)
        return 0;
    block->m_pData[static_cast<std::size_t>(offset)] = byte;
    return 1;
}

BByteBuffer* BByteBuffer::WriteData(const char* text)
{
    if (!text)
        return this;
    return AppendSpan(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

unsigned char BByteBuffer::ReadChecked(int index) const
{
    if (index < 0)
        return 0;
    int offset = 0;
    const BByteBuffer* block = Locate(m_nStart + static_cast<std::uint64_t>(index), offset);
    return block ? block->m_pData[static_cast<std::size_t>(offset)] : 0;
}

unsigned int BByteBuffer::TotalFromHere() const
{
    const BByteBuffer* head = m_pHead;
    if (!head->m_bGaps)
        return head->m_nTotal - static_cast<unsigned int>(m_nStart);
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
    head->NoteGaps();
}

namespace bkit {

BByteBuffer* AppendBytes(BByteBuffer* block, const void* data, std::size_t count)
{
    if (!block)
        return nullptr;
    BByteBuffer* last = block->GetLastBlock(block);
    if (!data || count == 0)
        return last;
    return last->AppendSpan(static_cast<const unsigned char*>(data), count);
}

std::size_t CopyBytes(const BByteBuffer* block, int index, void* out, std::size_t count)
{
    if (!block || index < 0 || !out)
        return 0;
    auto* to = static_cast<unsigned char*>(out);
    std::uint64_t at = block->m_nStart + static_cast<std::uint64_t>(index);
    std::size_t done = 0;
    while (done < count) {
        int offset = 0;
        const BByteBuffer* from = block->Locate(at, offset);
        if (!from)
            break;
        const std::size_t n = std::min(static_cast<std::size_t>(from->m_nDataSize - offset), count - done);
        std::memcpy(to + done, from->m_pData.get() + offset, n);
        done += n;
        at += n;
    }
    return done;
}

} // namespace bkit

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
