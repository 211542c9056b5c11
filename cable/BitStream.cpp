/*
 * Keeps the bytes of one scan in an array of its own and walks them with a single cursor. ReadByte
 * and WriteByte move that same cursor, so a sequential call after them goes on from the index they
 * were given. InitBuffer has to run before bytes can be stored; until then reads give 0 and writes
 * fail.
 */
#include "cable/BitStream.h"

#include <cstring>
#include <limits>
#include <new>

jtagShiftBitStream::jtagShiftBitStream() : m_bitSize(0), m_index(0) {}

jtagShiftBitStream::~jtagShiftBitStream() = default;

jtagShiftBitStream::jtagShiftBitStream(const jtagShiftBitStream& other)
    : m_bitSize(0), m_index(0)
{
    *this = other;
}

jtagShiftBitStream& jtagShiftBitStream::operator=(const jtagShiftBitStream& other)
{
    if (this == &other)
        return *this;
    const int bytes = other.ByteCount();
    std::unique_ptr<unsigned char[]> copy;
    if (other.m_data) {
        // At least one byte is allocated, so a null pointer means only that memory ran out.
        copy.reset(new (std::nothrow) unsigned char[bytes > 0 ? bytes : 1]);
        if (copy && bytes > 0)
            std::memcpy(copy.get(), other.m_data.get(), bytes);
    }
    // Without memory the copy is an empty stream rather than a shared array.
    m_data = std::move(copy);
    // The size is kept when the copy succeeded or the source had no array to copy.
    m_bitSize = m_data || !other.m_data ? other.m_bitSize : 0;
    m_index = m_data || !other.m_data ? other.m_index : 0;
    return *this;
}

unsigned char* jtagShiftBitStream::InitBuffer(int bits)
{
    m_bitSize = bits > 0 ? bits : 0;
    const int bytes = ByteCount();
    m_data.reset(new (std::nothrow) unsigned char[bytes > 0 ? bytes : 1]);
    if (!m_data)
        m_bitSize = 0;
    ResetIndex();
    return m_data.get();
}

int jtagShiftBitStream::GetBufferBitSize()
{
    return m_bitSize;
}

void jtagShiftBitStream::ResetIndex()
{
    // 12 bits take 2 bytes and start at index 1; an empty stream starts at -1.
    m_index = ByteCount() - 1;
}

unsigned char jtagShiftBitStream::ReadByte(int index)
{
    m_index = index;
    if (index < 0 || index >= ByteCount() || !m_data)
        return 0;
    return m_data[index];
}

bool jtagShiftBitStream::WriteByte(int index, unsigned char value)
{
    // A refused write leaves the cursor at the nearer end, whereas ReadByte leaves it on the index
    // asked for.
    m_index = index;
    if (index < 0) {
        m_index = 0;
        return false;
    }
    if (index >= ByteCount() || !m_data) {
        m_index = ByteCount() - 1;
        return false;
    }
    m_data[index] = value;
    return true;
}

unsigned char jtagShiftBitStream::SequentialRead()
{
    const unsigned char value = ReadByte(m_index);
    // The cursor can stand anywhere after ReadByte; it stops at the bottom of int.
    if (m_index > std::numeric_limits<int>::min())
        --m_index;
    return value;
}

bool jtagShiftBitStream::SequentialWrite(unsigned char value)
{
    if (!WriteByte(m_index, value))
        return false;
    --m_index;
    return true;
}
