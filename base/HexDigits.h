#pragma once

// The tables that hex text is converted by, a byte at a time: the value of
// each byte as a hex digit, and each byte with its bits in reverse order
// (two digits of a scan value, the more significant in the high half, make
// one byte of a scan whose first bit is the byte's most significant).
// Header-only, as WholeFile.h.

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

} // namespace bkit
