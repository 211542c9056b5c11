#pragma once

#include <cstddef>
#include <string>
#include <vector>

class BByteBuffer;

// Small helpers that the bitstream model and its templates share.
namespace xfp {

// ASCII comparison without regard to letter case; a null text equals only
// another null text.
bool EqualsNoCase(const char* a, const char* b);
bool EqualsNoCase(const std::string& a, const char* b);
std::string ToLower(const std::string& text);

// printf-style formatting into a std::string ("C" formats only).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The bytes of a fuse-data row, first byte first.
std::vector<unsigned char> RowBytes(const BByteBuffer& row);
// Fills a row from bytes (the row must be empty and large enough).
void WriteRow(BByteBuffer& row, const std::vector<unsigned char>& bytes);
// The row's bytes in reverse order, each with its bit order reversed: the
// row's bit 0 becomes the first bit of the result.
std::vector<unsigned char> ReversedRow(const BByteBuffer& row);
std::vector<unsigned char> ReversedBytes(const std::vector<unsigned char>& bytes);

// The 32 bits of value in reverse order.
unsigned long Reverse32(unsigned long value);

// Packs bits into bytes as they come, most significant bit first.
class BitPacker {
public:
    // The low count bits of value, the highest first.
    void Put(unsigned value, int count)
    {
        for (int k = count - 1; k >= 0; --k) {
            m_acc = (m_acc << 1) | ((value >> k) & 1u);
            if (++m_used == 8) {
                m_bytes.push_back(static_cast<unsigned char>(m_acc));
                m_acc = 0;
                m_used = 0;
            }
        }
    }
    // The bytes, the last one filled with fill bits.
    std::vector<unsigned char> Finish(bool fill = false)
    {
        while (m_used != 0)
            Put(fill ? 1u : 0u, 1);
        return std::move(m_bytes);
    }

private:
    std::vector<unsigned char> m_bytes;
    unsigned m_acc = 0;
    int m_used = 0;
};

// Overwrites memory that held key material, in a way the compiler keeps.
void Wipe(void* data, std::size_t size);

} // namespace xfp
