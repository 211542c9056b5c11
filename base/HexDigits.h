#pragma once

// The tables that hex text is converted by, a byte at a time: the value of
// each byte as a hex digit, and each byte with its bits in reverse order
// (two digits of a scan value, the more significant in the high half, make
// one byte of a scan whose first bit is the byte's most significant).
// Header-only, as WholeFile.h.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bkit {

// 0 to 15 for "0"-"9", "a"-"f" and "A"-"F"; -1 for every other byte.
inline const signed char* HexDigitValues()
{
    static const struct Table {
        signed char v[256];
        Table()
        {
            for (int c = 0; c < 256; ++c)
                v[c] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                       : c >= 'a' && c <= 'f' ? static_cast<signed char>(c - 'a' + 10)
                       : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                                              : static_cast<signed char>(-1);
        }
    } table;
    return table.v;
}

inline const unsigned char* ReversedBits()
{
    static const struct Table {
        unsigned char v[256];
        Table()
        {
            for (int b = 0; b < 256; ++b) {
                int r = 0;
                for (int i = 0; i < 8; ++i)
                    r |= ((b >> i) & 1) << (7 - i);
                v[b] = static_cast<unsigned char>(r);
            }
        }
    } table;
    return table.v;
}

// Two hex digits at once, the byte at the lower address (the more
// significant digit) in the index's low half: the byte they make, its bits
// reversed as ReversedBits has them; -1 where either is no digit. One
// look-up per byte of a long value, not three.
inline const short* ReversedHexPairs()
{
    static const struct Table {
        short v[1 << 16];
        Table()
        {
            const signed char* hex = HexDigitValues();
            const unsigned char* reversed = ReversedBits();
            for (int i = 0; i < (1 << 16); ++i) {
                const int high = hex[i & 0xFF];
                const int low = hex[i >> 8];
                v[i] = (high | low) < 0 ? short{-1} : static_cast<short>(reversed[high << 4 | low]);
            }
        }
    } table;
    return table.v;
}

// Sixteen hex digits at `text` into eight bytes of a scan value at `to`, as
// ReversedHexPairs makes them two by two (the last two digits into to[0]);
// false, with nothing written, where one is no digit. Long values spend
// their time here.
#if defined(__SSE2__)
inline bool SixteenHexDigits(const unsigned char* text, uint8_t* to)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    // Signed compares: bytes from 0x80 up are below every digit.
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    const __m128i letter =
        _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
    if (_mm_movemask_epi8(_mm_or_si128(digit, letter)) != 0xFFFF)
        return false;
    const __m128i value = _mm_or_si128(_mm_and_si128(digit, _mm_sub_epi8(v, _mm_set1_epi8('0'))),
                                       _mm_andnot_si128(digit, _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10))));
    // Each digit's four bits reversed; the shifts of 16-bit lanes keep
    // every masked bit within its byte.
    const __m128i r = _mm_or_si128(
        _mm_or_si128(_mm_slli_epi16(_mm_and_si128(value, _mm_set1_epi8(1)), 3),
                     _mm_slli_epi16(_mm_and_si128(value, _mm_set1_epi8(2)), 1)),
        _mm_or_si128(_mm_srli_epi16(_mm_and_si128(value, _mm_set1_epi8(4)), 1),
                     _mm_srli_epi16(_mm_and_si128(value, _mm_set1_epi8(8)), 3)));
    // A pair (the more significant digit in the low byte of its lane) makes
    // the byte with the other's reversed bits above its own.
    const __m128i pairs = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(r, 4), _mm_set1_epi16(0x00F0)),
                                       _mm_and_si128(r, _mm_set1_epi16(0x000F)));
    const __m128i packed = _mm_packus_epi16(pairs, _mm_setzero_si128());
    // The last pair first.
    const uint64_t bytes = __builtin_bswap64(static_cast<uint64_t>(_mm_cvtsi128_si64(packed)));
    std::memcpy(to, &bytes, 8);
    return true;
}
#else
inline bool SixteenHexDigits(const unsigned char* text, uint8_t* to)
{
    const short* pairs = ReversedHexPairs();
    uint8_t bytes[8];
    for (int j = 0; j < 8; ++j) {
        const int v = pairs[text[14 - 2 * j] | text[15 - 2 * j] << 8];
        if (v < 0)
            return false;
        bytes[j] = static_cast<uint8_t>(v);
    }
    std::memcpy(to, bytes, 8);
    return true;
}
#endif

// The value of a character as the extended Tektronix hex checksum counts
// it, for the writers and the readers of those records alike: digits 0-9,
// upper-case letters 10-35, '$' 36, '%' 37, '.' 38, '_' 39, lower-case
// letters 40-65, any other character 0.
inline unsigned TektronixCharValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned>(c - 'a' + 40);
    switch (c) {
    case '$': return 36;
    case '%': return 37;
    case '.': return 38;
    case '_': return 39;
    default: return 0;
    }
}

} // namespace bkit
