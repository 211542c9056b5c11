#include "bitstream/scripts/XFPBuffer.h"

#include <string>

XFPBuffer::~XFPBuffer()
{
    DeleteBuff();
}

BCString* XFPBuffer::NewRow(int n)
{
    m_rows.push_back(std::make_unique<BCString>(std::string(static_cast<std::size_t>(n > 0 ? n : 0), '\0')));
    return m_rows.back().get();
}

BCString* XFPBuffer::NewRow(const BCString& text)
{
    m_rows.push_back(std::make_unique<BCString>(text));
    return m_rows.back().get();
}

BCString* XFPBuffer::NewRow(const char* text)
{
    return NewRow(BCString(text != nullptr ? text : ""));
}

void XFPBuffer::Move(int n)
{
    if (n <= 0)
        return;
    const std::size_t room = m_rows.size() - m_pos;
    m_pos += std::min(room, static_cast<std::size_t>(n));
}

void XFPBuffer::SetRow(int n)
{
    m_pos = 0;
    Move(n);
}

BCString* XFPBuffer::GetRow() const
{
    return m_pos < m_rows.size() ? m_rows[m_pos].get() : nullptr;
}

BCString* XFPBuffer::GetRowIncrement(int n)
{
    BCString* row = GetRow();
    if (row != nullptr)
        Move(n);
    return row;
}

BCString* XFPBuffer::GetNextRow()
{
    Move(1);
    return GetRow();
}

void XFPBuffer::AdvanceRow(int n)
{
    Move(n);
}

void XFPBuffer::DeleteBuff()
{
    while (!m_rows.empty())
        m_rows.pop_back();
    m_pos = 0;
}

int XFPBuffer::GetCurrentRowWidth() const
{
    const BCString* row = GetRow();
    return row != nullptr ? row->GetLength() : -1;
}

void XFPBuffer::SetDataBit(int index, bool value)
{
    if (m_rows.empty())
        return;
    BCString& row = *m_rows.front();
    const int length = row.GetLength();
    if (index < 0 || index / 8 >= length)
        return;
    char& byte = row[length - 1 - index / 8];
    const auto mask = static_cast<unsigned char>(1u << (index % 8));
    byte = static_cast<char>(value ? (static_cast<unsigned char>(byte) | mask)
                                   : (static_cast<unsigned char>(byte) & ~mask));
}

int XFPBuffer::IsDataBitSet(bool& out, int index)
{
    Reset();
    if (m_rows.empty())
        return -1;
    const BCString& row = *m_rows.front();
    const int length = row.GetLength();
    if (index < 0 || index / 8 >= length)
        return -1;
    out = ((static_cast<unsigned char>(row[length - 1 - index / 8]) >> (index % 8)) & 1) != 0;
    return 0;
}
