#include "bitstream/XFPNames.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/BByteBuffer.h"
#include "base/BObject.h"

namespace xfp {
namespace {

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool EqualsNoCase(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (Lower(*a) != Lower(*b))
            return false;
    }
    return *a == *b;
}

bool EqualsNoCase(const std::string& a, const char* b)
{
    if (b == nullptr)
        return false;
    const std::size_t n = std::strlen(b);
    if (n != a.size())
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

std::string ToLower(const std::string& text)
{
    std::string s = text;
    for (char& c : s)
        c = Lower(c);
    return s;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}

std::vector<unsigned char> RowBytes(const BByteBuffer& row)
{
    std::vector<unsigned char> bytes;
    bkit::AppendChain(&row, bytes);
    return bytes;
}

void WriteRow(BByteBuffer& row, const std::vector<unsigned char>& bytes)
{
    BByteBuffer* block = &row;
    for (unsigned char b : bytes) {
        if (block->WriteData(b) == 0) {
            block = block->AllocateNewBlock();
            block->WriteData(b);
        }
    }
}

std::vector<unsigned char> ReversedBytes(const std::vector<unsigned char>& bytes)
{
    std::vector<unsigned char> out(bytes.size());
    for (std::size_t k = 0; k < bytes.size(); ++k)
        out[bytes.size() - 1 - k] = BObject::Flip(bytes[k]);
    return out;
}

std::vector<unsigned char> ReversedRow(const BByteBuffer& row)
{
    return ReversedBytes(RowBytes(row));
}

unsigned long Reverse32(unsigned long value)
{
    unsigned long r = 0;
    for (int i = 0; i < 32; ++i) {
        r = (r << 1) | (value & 1u);
        value >>= 1;
    }
    return r & 0xFFFFFFFFul;
}

void Wipe(void* data, std::size_t size)
{
    if (data != nullptr && size != 0)
        explicit_bzero(data, size);
}

} // namespace xfp
