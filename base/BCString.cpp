#include "base/BCString.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "base/Blanks.h"

namespace {

char FoldLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

BCString::BCString() : m_buf(1, '\0') {}

BCString::BCString(int capacity)
{
    Reallocate(capacity);
}

BCString::BCString(const std::string& text)
{
    Assign(text.data(), static_cast<int>(text.size()));
}

BCString::BCString(const char* text)
{
    if (text == nullptr)
        Assign("", 0);
    else
        Assign(text, static_cast<int>(std::strlen(text)));
}

BCString::BCString(char c)
{
    Assign(&c, 1);
}

BCString::BCString(const BCString& other)
{
    Assign(other.m_buf.data(), other.m_length);
}

BCString::~BCString()
{
    m_length = 0;
    m_fill = 0;
}

void BCString::Assign(const char* data, int length)
{
    m_buf.assign(data, static_cast<size_t>(length));
    m_buf.push_back('\0');
    m_length = length;
    m_fill = length - 1;
}

int BCString::Clamp(long long index, bool withTerminator) const
{
    if (m_length == 0 || index < 0)
        return withTerminator || m_length == 0 ? m_length : 0;
    if (index < m_length)
        return static_cast<int>(index);
    if (withTerminator && index == m_length)
        return m_length;
    return m_length - 1;
}

char BCString::GetAt(int index) const
{
    if (m_length == 0 || index < 0)
        return '\0';
    return m_buf[Clamp(index, false)];
}

bool BCString::SetAt(int index, char c) const
{
    if (index < 0 || index >= m_length)
        return false;
    m_buf[index] = c;
    return true;
}

bool BCString::operator==(const BCString& other) const { return Compare(other) == 0; }
bool BCString::operator!=(const BCString& other) const { return Compare(other) != 0; }

bool BCString::operator==(const char* text) const
{
    return text != nullptr && std::strcmp(m_buf.data(), text) == 0;
}

bool BCString::operator!=(const char* text) const
{
    return text == nullptr || std::strcmp(m_buf.data(), text) != 0;
}

bool BCString::operator<(const BCString& other) const { return Compare(other) < 0; }
bool BCString::operator>(const BCString& other) const { return Compare(other) > 0; }
bool BCString::operator<=(const BCString& other) const { return Compare(other) <= 0; }
bool BCString::operator>=(const BCString& other) const { return Compare(other) >= 0; }

int BCString::Compare(const BCString& other) const
{
    return std::strcmp(m_buf.data(), other.m_buf.data());
}

int BCString::CompareNoCase(const BCString& other) const
{
    BCString a(*this);
    BCString b(other);
    a.MakeLower();
    b.MakeLower();
    return a.Compare(b);
}

int BCString::Find(const char* text) const
{
    if (m_length == 0 || text == nullptr)
        return -1;
    const char* hit = std::strstr(m_buf.data(), text);
    return hit ? static_cast<int>(hit - m_buf.data()) : -1;
}

int BCString::Find(const BCString& text) const { return Find(text.c_str()); }

int BCString::Find(char c) const
{
    if (m_length == 0)
        return -1;
    if (c == '\0')
        return m_length;
    const char* hit = std::strchr(m_buf.data(), c);
    return hit ? static_cast<int>(hit - m_buf.data()) : -1;
}

int BCString::FindOneOf(const char* set) const
{
    if (m_length == 0 || set == nullptr || *set == '\0')
        return -1;
    const char* hit = std::strpbrk(m_buf.data(), set);
    return hit ? static_cast<int>(hit - m_buf.data()) : -1;
}

int BCString::FindOneOf(const BCString& set) const { return FindOneOf(set.c_str()); }

int BCString::ReverseFind(const char* text) const
{
    if (m_length == 0 || text == nullptr)
        return -1;
    BCString rs(*this);
    BCString rt(text);
    rs.MakeReverse();
    rt.MakeReverse();
    const int p = rs.Find(rt);
    return p < 0 ? -1 : m_length - p - rt.GetLength();
}

int BCString::ReverseFind(const BCString& text) const { return ReverseFind(text.c_str()); }

int BCString::ReverseFind(char c) const
{
    if (m_length == 0)
        return -1;
    if (c == '\0')
        return m_length;
    const char* hit = std::strrchr(m_buf.data(), c);
    return hit ? static_cast<int>(hit - m_buf.data()) : -1;
}

int BCString::ReverseFindOneOf(const char* set) const
{
    if (m_length == 0 || set == nullptr || *set == '\0')
        return -1;
    BCString rs(*this);
    rs.MakeReverse();
    const int p = rs.FindOneOf(set);
    return p < 0 ? -1 : m_length - p - 1;
}

int BCString::ReverseFindOneOf(const BCString& set) const { return ReverseFindOneOf(set.c_str()); }

BCString BCString::Left(int count) const
{
    if (m_length == 0 || count < 1)
        return BCString();
    if (count >= m_length)
        return BCString(m_buf.data());
    return BCString(std::string(m_buf.data(), static_cast<size_t>(count)));
}

BCString BCString::Right(int count) const
{
    if (m_length == 0 || count < 1)
        return BCString();
    if (count >= m_length)
        return BCString(m_buf.data());
    return BCString(std::string(m_buf.data() + (m_length - count), static_cast<size_t>(count)));
}

BCString BCString::Mid(int start, int count) const
{
    if (m_length == 0 || count < 1 || start >= m_length)
        return BCString();
    start = std::max(start, 0);
    count = std::min(count, m_length - start);
    return BCString(std::string(m_buf.data() + start, static_cast<size_t>(count)));
}

BCString BCString::operator+(const BCString& other) const
{
    BCString sum(*this);
    sum += other;
    return sum;
}

BCString& BCString::operator=(const BCString& other)
{
    if (this != &other)
        Assign(other.m_buf.data(), other.m_length);
    return *this;
}

BCString& BCString::operator+=(const BCString& other)
{
    // Copy first: other may be this string.
    std::string joined(m_buf.data(), static_cast<size_t>(m_length));
    joined.append(other.m_buf.data(), static_cast<size_t>(other.m_length));
    Assign(joined.data(), static_cast<int>(joined.size()));
    return *this;
}

void BCString::MakeUpper()
{
    for (int i = 0; i < m_length; ++i)
        if (m_buf[i] >= 'a' && m_buf[i] <= 'z')
            m_buf[i] = static_cast<char>(m_buf[i] - 'a' + 'A');
}

void BCString::MakeLower()
{
    for (int i = 0; i < m_length; ++i)
        m_buf[i] = FoldLower(m_buf[i]);
}

void BCString::MakeReverse()
{
    std::reverse(m_buf.begin(), m_buf.begin() + m_length);
}

void BCString::TrimLeft()
{
    int n = 0;
    while (n < m_length && bkit::IsBlank(m_buf[n]))
        ++n;
    if (n == 0)
        return;
    m_buf.erase(0, static_cast<size_t>(n));
    m_length -= n;
}

void BCString::TrimRight()
{
    int n = m_length;
    while (n > 0 && bkit::IsBlank(m_buf[n - 1]))
        --n;
    m_buf.resize(static_cast<size_t>(n));
    m_buf.push_back('\0');
    m_length = n;
}

void BCString::RemoveWhiteSpaces()
{
    std::string kept;
    for (int i = 0; i < m_length; ++i)
        if (!bkit::IsBlank(m_buf[i]))
            kept.push_back(m_buf[i]);
    m_buf = kept;
    m_buf.push_back('\0');
    m_length = static_cast<int>(kept.size());
}

void BCString::Reallocate(int capacity)
{
    capacity = std::max(capacity, 0);
    m_buf.assign(static_cast<size_t>(capacity) + 1, '\0');
    m_length = capacity;
    m_fill = 0;
}

const char* BCString::AddString(int count, const char* text)
{
    if (text == nullptr || count < 1 || m_fill >= m_length - 1)
        return nullptr;
    for (int copied = 0; copied < count && m_fill < m_length - 1 && text[copied] != '\0'; ++copied)
        m_buf[m_fill++] = text[copied];
    m_buf[m_fill] = '\0';
    return m_buf.data();
}

const char* BTEXT(const BCString& s)
{
    return s.c_str();
}

std::ostream& operator<<(std::ostream& os, const BCString& s)
{
    return os << s.c_str();
}
