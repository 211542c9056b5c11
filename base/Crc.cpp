#include "base/Crc.h"

#include <array>

namespace {

constexpr std::uint16_t kCrc16Poly = 0xA001;
constexpr std::uint16_t kCcittPoly = 0x8408;
constexpr std::uint32_t kCrc32Poly = 0x04C11DB7u;

constexpr std::uint8_t ReverseBits(std::uint8_t b)
{
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        r = static_cast<std::uint8_t>((r << 1) | (b & 1));
        b >>= 1;
    }
    return r;
}

constexpr std::uint16_t Crc16Step(std::uint16_t crc)
{
    return (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ kCrc16Poly)
                     : static_cast<std::uint16_t>(crc >> 1);
}

constexpr auto kReverse = [] {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = ReverseBits(static_cast<std::uint8_t>(i));
    return t;
}();

// Entry i: the value i run four times through the bit step.
constexpr auto kCrc16Nibble = [] {
    std::array<std::uint16_t, 16> t{};
    for (int i = 0; i < 16; ++i) {
        auto c = static_cast<std::uint16_t>(i);
        for (int k = 0; k < 4; ++k)
            c = Crc16Step(c);
        t[i] = c;
    }
    return t;
}();

// Entry i: the value i run eight times through the bit step.
constexpr auto kCrc16Table = [] {
    std::array<std::uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        auto c = static_cast<std::uint16_t>(i);
        for (int k = 0; k < 8; ++k)
            c = Crc16Step(c);
        t[i] = c;
    }
    return t;
}();

// The same register run most significant bit first: polynomial 0x8005, the
// non-reflected form of 0xA001. Reflecting a register of the reflected form
// over bit-reversed bytes gives this form's register over the bytes as they
// are, so bit-reversed input needs no per-byte reversal.
constexpr auto kCrc16MsbTable = [] {
    std::array<std::uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        auto c = static_cast<std::uint16_t>(i << 8);
        for (int k = 0; k < 8; ++k)
            c = (c & 0x8000) ? static_cast<std::uint16_t>((c << 1) ^ 0x8005) : static_cast<std::uint16_t>(c << 1);
        t[i] = c;
    }
    return t;
}();

// Slicing tables: entry v of table k is the register after the byte v and k
// zero bytes, from a zero register, so that eight bytes go through at once.
constexpr auto kCrc16MsbSlices = [] {
    std::array<std::array<std::uint16_t, 256>, 8> t{};
    t[0] = kCrc16MsbTable;
    for (int k = 1; k < 8; ++k) {
        for (int v = 0; v < 256; ++v) {
            const std::uint16_t prev = t[k - 1][v];
            t[k][v] = static_cast<std::uint16_t>((prev << 8) ^ kCrc16MsbTable[prev >> 8]);
        }
    }
    return t;
}();

constexpr std::uint16_t Reflect16(std::uint16_t v)
{
    return static_cast<std::uint16_t>((kReverse[v & 0xFF] << 8) | kReverse[v >> 8]);
}

constexpr auto kCcittTable = [] {
    std::array<std::uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        auto c = static_cast<std::uint16_t>(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ kCcittPoly)
                        : static_cast<std::uint16_t>(c >> 1);
        t[i] = c;
    }
    return t;
}();

// Entry i: i * 2^24 run eight times through the most-significant-first step.
constexpr auto kCrc32Table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i << 24;
        for (int k = 0; k < 8; ++k)
            c = (c & 0x80000000u) ? (c << 1) ^ kCrc32Poly : c << 1;
        t[i] = c;
    }
    return t;
}();

// The process-wide running registers (see Crc.h).
std::uint16_t g_crcCcitt = 0;
std::uint32_t g_crc32 = 0;

inline std::uint8_t ByteAt(const char* data, int i, bool reverse)
{
    auto b = static_cast<std::uint8_t>(data[i]);
    return reverse ? kReverse[b] : b;
}

} // namespace

namespace bkit {

std::uint16_t CrcCcittByte(std::uint16_t reg, std::uint8_t byte)
{
    return static_cast<std::uint16_t>((reg >> 8) ^ kCcittTable[(reg ^ byte) & 0xFF]);
}

std::uint16_t CrcCcittByteSlow(std::uint16_t reg, std::uint8_t byte)
{
    for (int k = 0; k < 8; ++k) {
        bool differ = ((byte >> k) & 1) != (reg & 1);
        reg = static_cast<std::uint16_t>(reg >> 1);
        if (differ)
            reg ^= kCcittPoly;
    }
    return reg;
}

std::uint32_t Crc32Bytes(std::uint32_t reg, const std::uint8_t* data, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        reg = (reg << 8) ^ kCrc32Table[((reg >> 24) ^ data[i]) & 0xFF];
    return reg;
}

std::uint32_t Crc32BytesSlow(std::uint32_t reg, const std::uint8_t* data, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        reg ^= static_cast<std::uint32_t>(data[i]) << 24;
        for (int k = 0; k < 8; ++k)
            reg = (reg & 0x80000000u) ? (reg << 1) ^ kCrc32Poly : reg << 1;
    }
    return reg;
}

std::uint16_t Crc16Byte(std::uint16_t reg, std::uint8_t byte, bool reverse)
{
    if (reverse)
        byte = kReverse[byte];
    return static_cast<std::uint16_t>((reg >> 8) ^ kCrc16Table[(reg ^ byte) & 0xFF]);
}

std::uint16_t Crc16Bytes(std::uint16_t reg, const std::uint8_t* data, std::size_t count, bool reverse)
{
    if (reverse) {
        std::uint16_t msb = Reflect16(reg);
        const auto& t = kCrc16MsbSlices;
        std::size_t i = 0;
        for (; i + 8 <= count; i += 8) {
            const std::uint8_t* d = data + i;
            msb = static_cast<std::uint16_t>(t[7][d[0] ^ (msb >> 8)] ^ t[6][d[1] ^ (msb & 0xFF)] ^ t[5][d[2]]
                                             ^ t[4][d[3]] ^ t[3][d[4]] ^ t[2][d[5]] ^ t[1][d[6]] ^ t[0][d[7]]);
        }
        for (; i < count; ++i)
            msb = static_cast<std::uint16_t>((msb << 8) ^ kCrc16MsbTable[(msb >> 8) ^ data[i]]);
        reg = Reflect16(msb);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            reg = static_cast<std::uint16_t>((reg >> 8) ^ kCrc16Table[(reg ^ data[i]) & 0xFF]);
    }
    return reg;
}

std::uint32_t Crc32Bit(std::uint32_t reg, unsigned bit)
{
    bool top = (reg & 0x80000000u) != 0;
    reg = (reg << 1) ^ (bit & 1u);
    return top ? reg ^ kCrc32Poly : reg;
}

} // namespace bkit

unsigned short get_crc_16(unsigned short start, const char* data, int count, bool reverse)
{
    std::uint16_t crc = start;
    if (!data)
        return crc;
    for (int i = 0; i < count; ++i) {
        std::uint8_t b = ByteAt(data, i, reverse);
        std::uint16_t r = kCrc16Nibble[crc & 0xF];
        crc = static_cast<std::uint16_t>(((crc >> 4) & 0x0FFF) ^ r ^ kCrc16Nibble[b & 0xF]);
        r = kCrc16Nibble[crc & 0xF];
        crc = static_cast<std::uint16_t>(((crc >> 4) & 0x0FFF) ^ r ^ kCrc16Nibble[(b >> 4) & 0xF]);
    }
    return crc;
}

unsigned short get_crc_16_slow(unsigned short start, const char* data, int count, bool reverse)
{
    std::uint16_t crc = start;
    if (!data)
        return crc;
    for (int i = 0; i < count; ++i) {
        std::uint8_t b = ByteAt(data, i, reverse);
        for (int k = 0; k < 8; ++k) {
            bool differ = ((b >> k) & 1) != (crc & 1);
            crc = static_cast<std::uint16_t>(crc >> 1);
            if (differ)
                crc ^= kCrc16Poly;
        }
    }
    return crc;
}

void init_crc_ccitt()
{
    g_crcCcitt = 0xFFFF;
}

void get_crc_ccitt(const char* byte, bool reverse)
{
    if (!byte)
        return;
    g_crcCcitt = bkit::CrcCcittByte(g_crcCcitt, ByteAt(byte, 0, reverse));
}

unsigned short return_crc_ccitt()
{
    return static_cast<unsigned short>(~g_crcCcitt);
}

void init_crc32()
{
    g_crc32 = 0;
}

void get_crc_32(const char* data, int count, bool reverse)
{
    if (!data || count <= 0)
        return;
    if (!reverse) {
        g_crc32 = bkit::Crc32Bytes(g_crc32, reinterpret_cast<const std::uint8_t*>(data),
                                   static_cast<std::size_t>(count));
        return;
    }
    std::uint32_t reg = g_crc32;
    for (int i = 0; i < count; ++i)
        reg = (reg << 8) ^ kCrc32Table[((reg >> 24) ^ ByteAt(data, i, true)) & 0xFF];
    g_crc32 = reg;
}

void get_bit_crc_32(unsigned char bit)
{
    g_crc32 = bkit::Crc32Bit(g_crc32, bit);
}

unsigned long return_crc32()
{
    return g_crc32;
}
