#include "base/Crc.h"

#include <array>

#include "base/CrcFold.h"
#include "base/CrcLoops.h"

namespace {

constexpr std::uint16_t kCrc16Poly = 0xA001;
constexpr std::uint16_t kCcittPoly = 0x8408;
constexpr std::uint32_t kCrc32Poly = 0x04C11DB7u;

// Bytes taken per step of the sliced loops; each byte of a step has a table
// of its own, so the lookups of one step do not wait on each other.
constexpr int kSlices = 16;

template <typename Reg> using SliceTables = std::array<std::array<Reg, 256>, kSlices>;

constexpr std::uint8_t ReverseBits(std::uint8_t b)
{
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        r = static_cast<std::uint8_t>((r << 1) | (b & 1));
        b >>= 1;
    }
    return r;
}

constexpr auto kReverse = [] {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = ReverseBits(static_cast<std::uint8_t>(i));
    return t;
}();

// Least-significant-bit-first CRC with a 16-bit register (CRC-16, CRC-CCITT).
// Table k holds the effect of a byte followed by k zero bytes.
constexpr SliceTables<std::uint16_t> ReflectedTables(std::uint16_t poly)
{
    SliceTables<std::uint16_t> t{};
    for (int i = 0; i < 256; ++i) {
        auto c = static_cast<std::uint16_t>(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ poly) : static_cast<std::uint16_t>(c >> 1);
        t[0][i] = c;
    }
    for (int s = 1; s < kSlices; ++s)
        for (int i = 0; i < 256; ++i) {
            const std::uint16_t prev = t[s - 1][i];
            t[s][i] = static_cast<std::uint16_t>((prev >> 8) ^ t[0][prev & 0xFF]);
        }
    return t;
}

// Most-significant-bit-first CRC-32: entry i of table 0 is i * 2^24 run
// eight times through the shift-and-XOR step.
constexpr SliceTables<std::uint32_t> MsbFirstTables(std::uint32_t poly)
{
    SliceTables<std::uint32_t> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i << 24;
        for (int k = 0; k < 8; ++k)
            c = (c & 0x80000000u) ? (c << 1) ^ poly : c << 1;
        t[0][i] = c;
    }
    for (int s = 1; s < kSlices; ++s)
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t prev = t[s - 1][i];
            t[s][i] = (prev << 8) ^ t[0][prev >> 24];
        }
    return t;
}

constexpr auto kCrc16Tables = ReflectedTables(kCrc16Poly);
constexpr auto kCcittTables = ReflectedTables(kCcittPoly);
// The most-significant-first register kept byte-swapped: its top byte then
// lies where the next message byte enters, as in the reflected forms, and one
// loop serves all three CRCs (see Sliced).
constexpr auto kCrc32Swapped = [] {
    SliceTables<std::uint32_t> t = MsbFirstTables(kCrc32Poly);
    for (auto& table : t)
        for (auto& entry : table)
            entry = __builtin_bswap32(entry);
    return t;
}();

// The process-wide running registers (see Crc.h).
std::uint16_t g_crcCcitt = 0;
std::uint32_t g_crc32 = 0;

// One byte into a reflected register (or a byte-swapped CRC-32 register).
template <typename Reg>
constexpr Reg ByteStep(const SliceTables<Reg>& t, Reg crc, std::uint8_t b)
{
    return static_cast<Reg>((crc >> 8) ^ t[0][(crc ^ b) & 0xFF]);
}

// kSlices bytes into the register; byte k is looked up in table 15 - k. Only
// the lookups of the first bytes (those the register is XORed into) wait for
// the previous step; the others are made apart from them.
template <typename Reg, bool Reverse>
inline Reg Step(const SliceTables<Reg>& t, Reg crc, const std::uint8_t* p)
{
    constexpr int kRegBytes = sizeof(Reg);
    auto in = [&](int k) -> std::uint8_t { return Reverse ? kReverse[p[k]] : p[k]; };
    Reg acc[4] = {};
#pragma GCC unroll 16
    for (int k = kRegBytes; k < kSlices; ++k)
        acc[k & 3] = static_cast<Reg>(acc[k & 3] ^ t[15 - k][in(k)]);
    Reg now[2] = {};
#pragma GCC unroll 4
    for (int k = 0; k < kRegBytes; ++k)
        now[k & 1] = static_cast<Reg>(now[k & 1] ^ t[15 - k][(in(k) ^ (crc >> (8 * k))) & 0xFF]);
    return static_cast<Reg>((now[0] ^ now[1]) ^ ((acc[0] ^ acc[1]) ^ (acc[2] ^ acc[3])));
}

// Long inputs run as kStreams interleaved streams of kStride bytes, each
// with a register of its own, so that one stream's lookups fill the time the
// others wait; each register is then carried over the next stream's length
// (ShiftTables) and XORed with it, as the CRC is linear.
constexpr std::size_t kStride = 256;
constexpr std::size_t kStreams = 3;

template <typename Reg> using ShiftTable = std::array<std::array<Reg, 256>, sizeof(Reg)>;

// Table k, entry v: the register (v << 8k) after kStride zero bytes. Built
// from the zero-byte step as a matrix over GF(2), raised to the kStride-th
// power by squaring.
template <typename Reg>
constexpr ShiftTable<Reg> ShiftTables(const SliceTables<Reg>& t)
{
    constexpr int kBits = 8 * sizeof(Reg);
    using Matrix = std::array<Reg, kBits>;   // column i: the image of bit i
    auto apply = [](const Matrix& m, Reg v) {
        Reg r = 0;
        for (int i = 0; i < kBits; ++i)
            if ((v >> i) & 1)
                r = static_cast<Reg>(r ^ m[i]);
        return r;
    };
    auto compose = [&](const Matrix& a, const Matrix& b) {
        Matrix c{};
        for (int i = 0; i < kBits; ++i)
            c[i] = apply(a, b[i]);
        return c;
    };
    Matrix power{}, result{};
    for (int i = 0; i < kBits; ++i) {
        power[i] = ByteStep<Reg>(t, static_cast<Reg>(Reg{1} << i), 0);
        result[i] = static_cast<Reg>(Reg{1} << i);
    }
    for (std::size_t n = kStride; n != 0; n >>= 1) {
        if (n & 1)
            result = compose(power, result);
        power = compose(power, power);
    }
    ShiftTable<Reg> table{};
    for (std::size_t k = 0; k < sizeof(Reg); ++k)
        for (int v = 0; v < 256; ++v)
            table[k][v] = apply(result, static_cast<Reg>(static_cast<Reg>(v) << (8 * k)));
    return table;
}

template <typename Reg>
inline Reg Shift(const ShiftTable<Reg>& s, Reg crc)
{
    Reg r = 0;
    for (std::size_t k = 0; k < sizeof(Reg); ++k)
        r = static_cast<Reg>(r ^ s[k][(crc >> (8 * k)) & 0xFF]);
    return r;
}

template <typename Reg> struct Crc {
    const SliceTables<Reg>& slices;
    const ShiftTable<Reg>& shift;
};

// count bytes into the register; with Reverse each byte enters with its bit
// order reversed.
template <typename Reg, bool Reverse>
Reg Sliced(const Crc<Reg>& c, Reg crc, const std::uint8_t* p, std::size_t count)
{
    for (; count >= kStreams * kStride; p += kStreams * kStride, count -= kStreams * kStride) {
        Reg reg[kStreams] = {crc};
        for (std::size_t i = 0; i < kStride; i += kSlices)
#pragma GCC unroll 4
            for (std::size_t s = 0; s < kStreams; ++s)
                reg[s] = Step<Reg, Reverse>(c.slices, reg[s], p + s * kStride + i);
        crc = reg[0];
        for (std::size_t s = 1; s < kStreams; ++s)
            crc = static_cast<Reg>(Shift(c.shift, crc) ^ reg[s]);
    }
    for (; count >= kSlices; p += kSlices, count -= kSlices)
        crc = Step<Reg, Reverse>(c.slices, crc, p);
    for (; count > 0; --count, ++p)
        crc = ByteStep<Reg>(c.slices, crc, Reverse ? kReverse[*p] : *p);
    return crc;
}

constexpr auto kCrc16Shift = ShiftTables(kCrc16Tables);
constexpr auto kCcittShift = ShiftTables(kCcittTables);
constexpr auto kCrc32Shift = ShiftTables(kCrc32Swapped);
constexpr Crc<std::uint16_t> kCrc16{kCrc16Tables, kCrc16Shift};
constexpr Crc<std::uint16_t> kCcitt{kCcittTables, kCcittShift};
constexpr Crc<std::uint32_t> kCrc32{kCrc32Swapped, kCrc32Shift};

constexpr std::uint16_t Reverse16(std::uint16_t r)
{
    return static_cast<std::uint16_t>((kReverse[r & 0xFF] << 8) | kReverse[r >> 8]);
}

constexpr std::uint64_t FoldGenerator16(std::uint16_t reflectedPoly)
{
    return (std::uint64_t{1} << 32) | (std::uint64_t{Reverse16(reflectedPoly)} << 16);
}

// The fold works on most-significant-first registers of 32 bits: the 16-bit
// CRCs are reflected, so their register is bit-reversed into the upper half
// and their bytes enter bit-reversed (a byte reversal the caller asked for
// cancels that).
constexpr auto kCrc16Fold = bkit::crcfold::MakeConstants(FoldGenerator16(kCrc16Poly));
constexpr auto kCcittFold = bkit::crcfold::MakeConstants(FoldGenerator16(kCcittPoly));
constexpr auto kCrc32Fold = bkit::crcfold::MakeConstants((std::uint64_t{1} << 32) | kCrc32Poly);

template <typename Reg>
Reg SlicedFeed(const Crc<Reg>& c, Reg crc, const std::uint8_t* p, std::size_t count, bool reverse)
{
    return reverse ? Sliced<Reg, true>(c, crc, p, count) : Sliced<Reg, false>(c, crc, p, count);
}

std::uint32_t SlicedCrc32(std::uint32_t reg, const std::uint8_t* p, std::size_t count, bool reverse)
{
    return __builtin_bswap32(SlicedFeed<std::uint32_t>(kCrc32, __builtin_bswap32(reg), p, count, reverse));
}

// The fold's share of a run: whole 16-byte blocks, when there are enough.
std::size_t FoldShare(std::size_t count)
{
    return count >= bkit::crcfold::kMinBytes && bkit::crcfold::Available() ? count / 16 * 16 : 0;
}

std::uint16_t Reflected16(const Crc<std::uint16_t>& c, const bkit::crcfold::Constants& fold, std::uint16_t reg,
                          const std::uint8_t* p, std::size_t count, bool reverse, bool mayFold)
{
    if (const std::size_t n = mayFold ? FoldShare(count) : 0; n != 0) {
        const std::uint32_t r = bkit::crcfold::Fold(fold, std::uint32_t{Reverse16(reg)} << 16, p, n, !reverse);
        reg = Reverse16(static_cast<std::uint16_t>(r >> 16));
        p += n;
        count -= n;
    }
    return SlicedFeed<std::uint16_t>(c, reg, p, count, reverse);
}

std::uint32_t MsbFirst32(std::uint32_t reg, const std::uint8_t* p, std::size_t count, bool reverse, bool mayFold)
{
    if (const std::size_t n = mayFold ? FoldShare(count) : 0; n != 0) {
        reg = bkit::crcfold::Fold(kCrc32Fold, reg, p, n, reverse);
        p += n;
        count -= n;
    }
    return SlicedCrc32(reg, p, count, reverse);
}

std::uint32_t Run(bkit::crcloops::Kind kind, std::uint32_t reg, const std::uint8_t* p, std::size_t count,
                  bool reverse, bool mayFold)
{
    if (!p)
        return reg;
    switch (kind) {
    case bkit::crcloops::Kind::kCrc16:
        return Reflected16(kCrc16, kCrc16Fold, static_cast<std::uint16_t>(reg), p, count, reverse, mayFold);
    case bkit::crcloops::Kind::kCcitt:
        return Reflected16(kCcitt, kCcittFold, static_cast<std::uint16_t>(reg), p, count, reverse, mayFold);
    case bkit::crcloops::Kind::kCrc32:
        return MsbFirst32(reg, p, count, reverse, mayFold);
    }
    return reg;
}

const std::uint8_t* Bytes(const char* data)
{
    return reinterpret_cast<const std::uint8_t*>(data);
}

} // namespace

namespace bkit {

namespace crcloops {

std::uint32_t Sliced(Kind kind, std::uint32_t reg, const std::uint8_t* data, std::size_t count, bool reverse)
{
    return Run(kind, reg, data, count, reverse, false);
}

std::uint32_t Folded(Kind kind, std::uint32_t reg, const std::uint8_t* data, std::size_t count, bool reverse)
{
    return Run(kind, reg, data, count, reverse, true);
}

bool FoldAvailable()
{
    return crcfold::Available();
}

} // namespace crcloops

std::uint16_t CrcCcittByte(std::uint16_t reg, std::uint8_t byte)
{
    return ByteStep<std::uint16_t>(kCcittTables, reg, byte);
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

std::uint16_t CrcCcittBytes(std::uint16_t reg, const std::uint8_t* data, std::size_t count)
{
    return static_cast<std::uint16_t>(crcloops::Folded(crcloops::Kind::kCcitt, reg, data, count, false));
}

std::uint32_t Crc32Bytes(std::uint32_t reg, const std::uint8_t* data, std::size_t count)
{
    return crcloops::Folded(crcloops::Kind::kCrc32, reg, data, count, false);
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
    return ByteStep<std::uint16_t>(kCrc16Tables, reg, reverse ? kReverse[byte] : byte);
}

std::uint16_t Crc16Bytes(std::uint16_t reg, const std::uint8_t* data, std::size_t count, bool reverse)
{
    return static_cast<std::uint16_t>(crcloops::Folded(crcloops::Kind::kCrc16, reg, data, count, reverse));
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
    if (!data || count <= 0)
        return start;
    return static_cast<unsigned short>(bkit::crcloops::Folded(bkit::crcloops::Kind::kCrc16, start, Bytes(data),
                                                              static_cast<std::size_t>(count), reverse));
}

unsigned short get_crc_16_slow(unsigned short start, const char* data, int count, bool reverse)
{
    std::uint16_t crc = start;
    if (!data)
        return crc;
    for (int i = 0; i < count; ++i) {
        auto b = static_cast<std::uint8_t>(data[i]);
        if (reverse)
            b = kReverse[b];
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
    const auto b = static_cast<std::uint8_t>(*byte);
    g_crcCcitt = bkit::CrcCcittByte(g_crcCcitt, reverse ? kReverse[b] : b);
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
    g_crc32 = bkit::crcloops::Folded(bkit::crcloops::Kind::kCrc32, g_crc32, Bytes(data), static_cast<std::size_t>(count),
                                     reverse);
}

void get_bit_crc_32(unsigned char bit)
{
    g_crc32 = bkit::Crc32Bit(g_crc32, bit);
}

unsigned long return_crc32()
{
    return g_crc32;
}
