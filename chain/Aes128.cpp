/*
 * Computes the AES S-boxes and round tables at compile time, then uses them to expand a key and to
 * encrypt or decrypt a block. The constructor derives two schedules from one key: m_ek in forward
 * order, and m_dk reversed and adapted to the decryption tables. Encrypt and Decrypt only read
 * their schedule, so one object can serve many blocks. A block is handled as four big-endian
 * words, one per column.
 */
#include "chain/Aes128.h"

#include <array>

namespace chain {
namespace {

using Table = std::array<std::uint32_t, 256>;
using Bytes = std::array<std::uint8_t, 256>;

constexpr std::uint8_t XTime(std::uint8_t x)
{
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0));
}

// Shift-and-add multiplication in the field, with XOR as the addition. For 0x63 times 3, r takes
// 0x63, a doubles to 0xC6, and r ends as 0x63 ^ 0xC6 = 0xA5.
constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return r;
}

// The S-box: the multiplicative inverse in GF(2^8) followed by the affine map.
constexpr Bytes MakeSbox()
{
    Bytes exp{}, log{};
    std::uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = x;
        log[x] = static_cast<std::uint8_t>(i);
        x = static_cast<std::uint8_t>(x ^ XTime(x)); // times 3, a generator
    }
    Bytes s{};
    for (int i = 0; i < 256; ++i) {
        // Zero has no inverse and maps to itself. For i = 1 the logarithm is 0, and the modulo
        // turns 255 into index 0, since exp[255] is never filled.
        const std::uint8_t inv = i == 0 ? 0 : exp[(255 - log[i]) % 255];
        std::uint8_t b = inv;
        std::uint8_t r = 0x63;
        for (int k = 0; k < 5; ++k) {
            r ^= b;
            b = static_cast<std::uint8_t>((b << 1) | (b >> 7));
        }
        s[i] = r;
    }
    return s;
}

constexpr Bytes MakeInverse(const Bytes& s)
{
    Bytes inv{};
    for (int i = 0; i < 256; ++i)
        inv[s[i]] = static_cast<std::uint8_t>(i);
    return inv;
}

constexpr std::uint32_t Word(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    return (std::uint32_t{a} << 24) | (std::uint32_t{b} << 16) | (std::uint32_t{c} << 8) | d;
}

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined. MakeRound therefore
// skips the call when rotate is 0.
constexpr std::uint32_t Ror(std::uint32_t v, int n) { return (v >> n) | (v << (32 - n)); }

// Each entry joins a substitution with one column of the mix step, so a round needs just lookups
// and XORs. The rotated tables serve the other byte positions: entry 0 is 0xC66363A5 in kTe0 and
// 0xA5C66363 in kTe1.
constexpr Table MakeRound(const Bytes& s, std::uint8_t m0, std::uint8_t m1, std::uint8_t m2, std::uint8_t m3,
                          int rotate)
{
    Table t{};
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t w = Word(Mul(s[i], m0), Mul(s[i], m1), Mul(s[i], m2), Mul(s[i], m3));
        t[i] = rotate ? Ror(w, rotate) : w;
    }
    return t;
}

constexpr Bytes kSbox = MakeSbox();
constexpr Bytes kInvSbox = MakeInverse(kSbox);
constexpr Table kTe0 = MakeRound(kSbox, 2, 1, 1, 3, 0);
constexpr Table kTe1 = MakeRound(kSbox, 2, 1, 1, 3, 8);
constexpr Table kTe2 = MakeRound(kSbox, 2, 1, 1, 3, 16);
constexpr Table kTe3 = MakeRound(kSbox, 2, 1, 1, 3, 24);
constexpr Table kTd0 = MakeRound(kInvSbox, 14, 9, 13, 11, 0);
constexpr Table kTd1 = MakeRound(kInvSbox, 14, 9, 13, 11, 8);
constexpr Table kTd2 = MakeRound(kInvSbox, 14, 9, 13, 11, 16);
constexpr Table kTd3 = MakeRound(kInvSbox, 14, 9, 13, 11, 24);
constexpr std::uint8_t kRcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};

static_assert(kSbox[0x00] == 0x63 && kSbox[0x53] == 0xED && kInvSbox[0x63] == 0x00);
static_assert(kTe0[0] == 0xC66363A5u && kTd0[0] == 0x51F4A750u);

std::uint32_t Load(const std::uint8_t* p) { return Word(p[0], p[1], p[2], p[3]); }

void Store(std::uint32_t v, std::uint8_t* p)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// Byte 0 is the most significant one, matching Load and Store.
std::uint8_t B(std::uint32_t v, int byte) { return static_cast<std::uint8_t>(v >> (24 - 8 * byte)); }

std::uint32_t SubWord(std::uint32_t w)
{
    return Word(kSbox[B(w, 0)], kSbox[B(w, 1)], kSbox[B(w, 2)], kSbox[B(w, 3)]);
}

// InvMixColumns of one round-key word, through the tables.
std::uint32_t InvMix(std::uint32_t w)
{
    // The kTd tables apply the inverse S-box first; going through kSbox beforehand cancels that
    // and leaves just the multiplication.
    return kTd0[kSbox[B(w, 0)]] ^ kTd1[kSbox[B(w, 1)]] ^ kTd2[kSbox[B(w, 2)]] ^ kTd3[kSbox[B(w, 3)]];
}

} // namespace

void Aes128::ExpandKey(const std::uint8_t* key, std::uint32_t* w)
{
    for (int i = 0; i < 4; ++i)
        w[i] = Load(key + 4 * i);
    for (int i = 4; i < kWords; ++i) {
        std::uint32_t t = w[i - 1];
        // i is 4, 8, up to 40 here, so the index into kRcon runs from 0 to 9 and stays inside its
        // ten entries.
        if (i % 4 == 0)
            t = SubWord((t << 8) | (t >> 24)) ^ (std::uint32_t{kRcon[i / 4 - 1]} << 24);
        w[i] = w[i - 4] ^ t;
    }
}

void Aes128::LastRoundKey(const std::uint8_t* key, std::uint8_t* out)
{
    // The expansion is complete in this local array before the first byte is written, so out may
    // overlap key.
    std::uint32_t w[kWords];
    ExpandKey(key, w);
    for (int i = 0; i < 4; ++i)
        Store(w[kWords - 4 + i], out + 4 * i);
}

Aes128::Aes128(const std::uint8_t* key)
{
    ExpandKey(key, m_ek);
    for (int round = 0; round <= kRounds; ++round) {
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t w = m_ek[4 * (kRounds - round) + i];
            // Decrypt adds the middle keys after the inverse mix step, so they must be mixed too.
            // The outer two are added where no mix is involved and are copied: m_dk[0..3] is
            // m_ek[40..43], while m_dk[4..7] is InvMix of m_ek[36..39].
            m_dk[4 * round + i] = (round == 0 || round == kRounds) ? w : InvMix(w);
        }
    }
}

void Aes128::Encrypt(const std::uint8_t* in, std::uint8_t* out) const
{
    const std::uint32_t* rk = m_ek;
    std::uint32_t s0 = Load(in) ^ rk[0], s1 = Load(in + 4) ^ rk[1], s2 = Load(in + 8) ^ rk[2],
                  s3 = Load(in + 12) ^ rk[3];
    for (int round = 1; round < kRounds; ++round) {
        rk += 4;
        // Taking each byte from a different word performs the row shift. The results wait in t0 to
        // t3 because all four need the old state.
        const std::uint32_t t0 = kTe0[B(s0, 0)] ^ kTe1[B(s1, 1)] ^ kTe2[B(s2, 2)] ^ kTe3[B(s3, 3)] ^ rk[0];
        const std::uint32_t t1 = kTe0[B(s1, 0)] ^ kTe1[B(s2, 1)] ^ kTe2[B(s3, 2)] ^ kTe3[B(s0, 3)] ^ rk[1];
        const std::uint32_t t2 = kTe0[B(s2, 0)] ^ kTe1[B(s3, 1)] ^ kTe2[B(s0, 2)] ^ kTe3[B(s1, 3)] ^ rk[2];
        const std::uint32_t t3 = kTe0[B(s3, 0)] ^ kTe1[B(s0, 1)] ^ kTe2[B(s1, 2)] ^ kTe3[B(s2, 3)] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    // The tenth round has no column mix, so it uses the plain S-box.
    const auto last = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t k) {
        return Word(kSbox[B(a, 0)], kSbox[B(b, 1)], kSbox[B(c, 2)], kSbox[B(d, 3)]) ^ k;
    };
    Store(last(s0, s1, s2, s3, rk[0]), out);
    Store(last(s1, s2, s3, s0, rk[1]), out + 4);
    Store(last(s2, s3, s0, s1, rk[2]), out + 8);
    Store(last(s3, s0, s1, s2, rk[3]), out + 12);
}

void Aes128::Decrypt(const std::uint8_t* in, std::uint8_t* out) const
{
    const std::uint32_t* rk = m_dk;
    std::uint32_t s0 = Load(in) ^ rk[0], s1 = Load(in + 4) ^ rk[1], s2 = Load(in + 8) ^ rk[2],
                  s3 = Load(in + 12) ^ rk[3];
    for (int round = 1; round < kRounds; ++round) {
        rk += 4;
        // Rows shift the other way here: the words run s0, s3, s2, s1 where Encrypt has s0, s1,
        // s2, s3.
        const std::uint32_t t0 = kTd0[B(s0, 0)] ^ kTd1[B(s3, 1)] ^ kTd2[B(s2, 2)] ^ kTd3[B(s1, 3)] ^ rk[0];
        const std::uint32_t t1 = kTd0[B(s1, 0)] ^ kTd1[B(s0, 1)] ^ kTd2[B(s3, 2)] ^ kTd3[B(s2, 3)] ^ rk[1];
        const std::uint32_t t2 = kTd0[B(s2, 0)] ^ kTd1[B(s1, 1)] ^ kTd2[B(s0, 2)] ^ kTd3[B(s3, 3)] ^ rk[2];
        const std::uint32_t t3 = kTd0[B(s3, 0)] ^ kTd1[B(s2, 1)] ^ kTd2[B(s1, 2)] ^ kTd3[B(s0, 3)] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    const auto last = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t k) {
        return Word(kInvSbox[B(a, 0)], kInvSbox[B(b, 1)], kInvSbox[B(c, 2)], kInvSbox[B(d, 3)]) ^ k;
    };
    Store(last(s0, s3, s2, s1, rk[0]), out);
    Store(last(s1, s0, s3, s2, rk[1]), out + 4);
    Store(last(s2, s1, s0, s3, rk[2]), out + 8);
    Store(last(s3, s2, s1, s0, rk[3]), out + 12);
}

} // namespace chain
