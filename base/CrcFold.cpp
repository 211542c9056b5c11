#include "base/CrcFold.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define BKIT_CRC_FOLD 1
#endif

namespace bkit::crcfold {

#ifdef BKIT_CRC_FOLD

namespace {

#define BKIT_FOLD_TARGET __attribute__((target("pclmul,ssse3,sse4.1")))

// Sixteen message bytes as a polynomial: the first byte's top bit is the
// highest coefficient, so the bytes are put in reverse order; with
// reverseBits the bits of each byte are reversed too (by nibble lookups).
BKIT_FOLD_TARGET inline __m128i Load(const std::uint8_t* p, bool reverseBits)
{
    const __m128i order = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), order);
    if (reverseBits) {
        const __m128i nibble = _mm_set1_epi8(0x0F);
        const __m128i low = _mm_set_epi8(static_cast<char>(0xF0), 0x70, static_cast<char>(0xB0), 0x30,
                                         static_cast<char>(0xD0), 0x50, static_cast<char>(0x90), 0x10,
                                         static_cast<char>(0xE0), 0x60, static_cast<char>(0xA0), 0x20,
                                         static_cast<char>(0xC0), 0x40, static_cast<char>(0x80), 0x00);
        const __m128i high = _mm_set_epi8(0x0F, 0x07, 0x0B, 0x03, 0x0D, 0x05, 0x09, 0x01, 0x0E, 0x06, 0x0A, 0x02,
                                          0x0C, 0x04, 0x08, 0x00);
        v = _mm_or_si128(_mm_shuffle_epi8(low, _mm_and_si128(v, nibble)),
                         _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(v, 4), nibble)));
    }
    return v;
}

// x * x^d + next, with k holding x^(d+64) mod g above and x^d mod g below.
BKIT_FOLD_TARGET inline __m128i FoldInto(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), next);
}

BKIT_FOLD_TARGET inline std::uint64_t Clmul(std::uint64_t a, std::uint64_t b)
{
    const __m128i r = _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(a)),
                                           _mm_cvtsi64_si128(static_cast<long long>(b)), 0x00);
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(r));
}

inline __m128i Pair(std::uint64_t high, std::uint64_t low)
{
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

} // namespace

bool Available()
{
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3") &&
               __builtin_cpu_supports("sse4.1");
    }();
    return available;
}

BKIT_FOLD_TARGET std::uint32_t Fold(const Constants& c, std::uint32_t reg, const std::uint8_t* p, std::size_t count,
                                    bool reverseBits)
{
    // The register is the remainder of the message so far: XORed into the
    // first four bytes it carries over, and the result is x^32 times the
    // message polynomial modulo g, as the byte-wise form computes it.
    __m128i x0 = _mm_xor_si128(Load(p, reverseBits), _mm_set_epi32(static_cast<int>(reg), 0, 0, 0));
    __m128i x1 = Load(p + 16, reverseBits);
    __m128i x2 = Load(p + 32, reverseBits);
    __m128i x3 = Load(p + 48, reverseBits);
    p += 64;
    count -= 64;
    const __m128i k512 = Pair(c.x576, c.x512);
    for (; count >= 64; p += 64, count -= 64) {
        x0 = FoldInto(x0, k512, Load(p, reverseBits));
        x1 = FoldInto(x1, k512, Load(p + 16, reverseBits));
        x2 = FoldInto(x2, k512, Load(p + 32, reverseBits));
        x3 = FoldInto(x3, k512, Load(p + 48, reverseBits));
    }
    const __m128i k128 = Pair(c.x192, c.x128);
    __m128i x = FoldInto(FoldInto(FoldInto(x0, k128, x1), k128, x2), k128, x3);
    for (; count >= 16; p += 16, count -= 16)
        x = FoldInto(x, k128, Load(p, reverseBits));

    // x^32 * x modulo g: the upper half moves down by x^96, the lower is
    // shifted up by 32 bits; then the part above bit 63 by x^64; then Barrett.
    const auto high = static_cast<std::uint64_t>(_mm_extract_epi64(x, 1));
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(x));
    const __m128i s = _mm_xor_si128(_mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(high)),
                                                         _mm_cvtsi64_si128(static_cast<long long>(c.x96)), 0x00),
                                    Pair(low >> 32, low << 32));
    const auto sHigh = static_cast<std::uint64_t>(_mm_extract_epi64(s, 1));
    const auto sLow = static_cast<std::uint64_t>(_mm_cvtsi128_si64(s));
    const std::uint64_t v = Clmul(sHigh, c.x64) ^ sLow;
    const std::uint64_t q = Clmul(v >> 32, c.mu) >> 32;
    return static_cast<std::uint32_t>(v ^ Clmul(q, c.g));
}

#else

bool Available()
{
    return false;
}

std::uint32_t Fold(const Constants&, std::uint32_t reg, const std::uint8_t*, std::size_t, bool)
{
    return reg;
}

#endif

} // namespace bkit::crcfold
