#pragma once

#include <cstddef>
#include <cstdint>

// The carry-less-multiply path of the CRC functions (Crc.cpp): a CRC of the
// most-significant-bit-first kind, with a 32-bit register and a generator of
// degree 32, folded 64 bytes per step with the CPU's carry-less multiply.
// The 16-bit CRCs run through it with their generator multiplied by x^16
// (the register then sits in the upper half), the reflected ones on
// bit-reversed bytes. Internal to bkit03.
namespace bkit::crcfold {

// Powers of x modulo the generator and the Barrett constant, all the fold
// needs; computed at compile time from the generator.
struct Constants {
    std::uint64_t g;      // the generator, bit 32 set
    std::uint64_t x64;    // x^n mod g, for the n the fold and the reduction use
    std::uint64_t x96;
    std::uint64_t x128;
    std::uint64_t x192;
    std::uint64_t x512;
    std::uint64_t x576;
    std::uint64_t mu;     // floor(x^64 / g)
};

constexpr std::uint64_t XPowMod(unsigned n, std::uint64_t g)
{
    std::uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r & (std::uint64_t{1} << 32))
            r ^= g;
    }
    return r;
}

constexpr std::uint64_t BarrettMu(std::uint64_t g)
{
    // Long division of x^64 by g, one quotient bit per degree from 32 down.
    unsigned __int128 rem = static_cast<unsigned __int128>(1) << 64;
    std::uint64_t q = 0;
    for (int i = 64; i >= 32; --i)
        if ((rem >> i) & 1) {
            q |= std::uint64_t{1} << (i - 32);
            rem ^= static_cast<unsigned __int128>(g) << (i - 32);
        }
    return q;
}

constexpr Constants MakeConstants(std::uint64_t g)
{
    return {g,
            XPowMod(64, g),
            XPowMod(96, g),
            XPowMod(128, g),
            XPowMod(192, g),
            XPowMod(512, g),
            XPowMod(576, g),
            BarrettMu(g)};
}

// The fewest bytes the fold takes.
constexpr std::size_t kMinBytes = 64;

// Whether this CPU has the instructions (decided once).
bool Available();

// Feeds the first count / 16 * 16 bytes (count at least kMinBytes) into reg,
// each byte first bit-reversed when reverseBits is set; returns the register
// the byte-wise form would hold after them.
std::uint32_t Fold(const Constants& c, std::uint32_t reg, const std::uint8_t* data, std::size_t count,
                   bool reverseBits);

} // namespace bkit::crcfold
