#include "chain/ThreeWay.h"

#include <cstring>

namespace chain::threeway {
namespace {

// The block in three values rather than behind a pointer: the steps then
// work in registers, and a run of blocks loads and stores each word once.
struct Block {
    std::uint32_t a0, a1, a2;
};

Block Load(const std::uint32_t* a)
{
    return {a[0], a[1], a[2]};
}

void Store(const Block& b, std::uint32_t* a)
{
    a[0] = b.a0;
    a[1] = b.a1;
    a[2] = b.a2;
}

std::uint32_t ReverseBits(std::uint32_t v)
{
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    return __builtin_bswap32(v);
}

inline Block MuOf(Block a)
{
    return {ReverseBits(a.a2), ReverseBits(a.a1), ReverseBits(a.a0)};
}

inline Block GammaOf(Block a)
{
    return {a.a0 ^ (a.a1 | ~a.a2), a.a1 ^ (a.a2 | ~a.a0), a.a2 ^ (a.a0 | ~a.a1)};
}

inline Block ThetaOf(Block a)
{
    const std::uint32_t a0 = a.a0, a1 = a.a1, a2 = a.a2;
    return {a0 ^ (a0 >> 16) ^ (a1 << 16) ^ (a1 >> 16) ^ (a2 << 16) ^ (a1 >> 24) ^ (a2 << 8) ^ (a2 >> 8) ^ (a0 << 24)
                ^ (a2 >> 16) ^ (a0 << 16) ^ (a2 >> 24) ^ (a0 << 8),
            a1 ^ (a1 >> 16) ^ (a2 << 16) ^ (a2 >> 16) ^ (a0 << 16) ^ (a2 >> 24) ^ (a0 << 8) ^ (a0 >> 8) ^ (a1 << 24)
                ^ (a0 >> 16) ^ (a1 << 16) ^ (a0 >> 24) ^ (a1 << 8),
            a2 ^ (a2 >> 16) ^ (a0 << 16) ^ (a0 >> 16) ^ (a1 << 16) ^ (a0 >> 24) ^ (a1 << 8) ^ (a1 >> 8) ^ (a2 << 24)
                ^ (a1 >> 16) ^ (a2 << 16) ^ (a1 >> 24) ^ (a2 << 8)};
}

inline Block Pi1Of(Block a)
{
    return {(a.a0 >> 10) | (a.a0 << 22), a.a1, (a.a2 << 1) | (a.a2 >> 31)};
}

inline Block Pi2Of(Block a)
{
    return {(a.a0 << 1) | (a.a0 >> 31), a.a1, (a.a2 >> 10) | (a.a2 << 22)};
}

inline Block RhoOf(Block a)
{
    return Pi2Of(GammaOf(Pi1Of(ThetaOf(a))));
}

// One direction's key words and round constants, copied out of the schedule
// once for a whole run of blocks.
struct Keys {
    std::uint32_t k0, k1, k2;
    std::uint32_t rc[kRounds + 1];
};

Keys KeysOf(const std::uint32_t* k, const std::uint32_t* constants)
{
    Keys keys{k[0], k[1], k[2], {}};
    std::memcpy(keys.rc, constants, sizeof keys.rc);
    return keys;
}

inline Block AddRoundKey(Block a, const Keys& k, std::uint32_t constant)
{
    return {a.a0 ^ k.k0 ^ (constant << 16), a.a1 ^ k.k1, a.a2 ^ k.k2 ^ constant};
}

// The rounds unrolled: a fixed count, and no loop test left between them.
// Inlined into each run of blocks, so that the run's key words stay in
// registers rather than being loaded again for every block.
[[gnu::always_inline]] inline Block Rounds(Block a, const Keys& k)
{
#pragma GCC unroll 11
    for (int i = 0; i < kRounds; ++i)
        a = RhoOf(AddRoundKey(a, k, k.rc[i]));
    return ThetaOf(AddRoundKey(a, k, k.rc[kRounds]));
}

[[gnu::always_inline]] inline Block Encrypt(Block a, const Keys& k)
{
    return Rounds(a, k);
}

[[gnu::always_inline]] inline Block Decrypt(Block a, const Keys& k)
{
    return MuOf(Rounds(MuOf(a), k));
}

Keys EncryptKeys(const twy_ctx* ctx)
{
    return KeysOf(ctx->ek, ctx->erc);
}

Keys DecryptKeys(const twy_ctx* ctx)
{
    return KeysOf(ctx->dk, ctx->drc);
}

// The keys are taken by value: the words the loop stores cannot then
// overwrite them, and they need not be read again for each block.
template <Block (*Cipher)(Block, const Keys&)>
void OverWords(const Keys k, std::uint32_t* words, std::size_t blocks)
{
    for (std::size_t b = 0; b < blocks; ++b, words += 3)
        Store(Cipher(Load(words), k), words);
}

template <Block (*Cipher)(Block, const Keys&)>
void OverBytes(const Keys k, unsigned char* bytes, std::size_t blocks)
{
    for (std::size_t b = 0; b < blocks; ++b, bytes += 12) {
        const Block out = Cipher({LoadBigEndian(bytes), LoadBigEndian(bytes + 4), LoadBigEndian(bytes + 8)}, k);
        StoreBigEndian(out.a0, bytes);
        StoreBigEndian(out.a1, bytes + 4);
        StoreBigEndian(out.a2, bytes + 8);
    }
}

} // namespace

void Mu(std::uint32_t* a)
{
    Store(MuOf(Load(a)), a);
}

void Gamma(std::uint32_t* a)
{
    Store(GammaOf(Load(a)), a);
}

void Theta(std::uint32_t* a)
{
    Store(ThetaOf(Load(a)), a);
}

void Pi1(std::uint32_t* a)
{
    Store(Pi1Of(Load(a)), a);
}

void Pi2(std::uint32_t* a)
{
    Store(Pi2Of(Load(a)), a);
}

void Rho(std::uint32_t* a)
{
    Store(RhoOf(Load(a)), a);
}

void RoundConstants(std::uint32_t start, std::uint32_t* table)
{
    for (int i = 0; i <= kRounds; ++i) {
        table[i] = start;
        start <<= 1;
        if (start & 0x10000u)
            start ^= 0x11011u;
    }
}

void PrepareKey(twy_ctx* ctx, const std::uint32_t* key)
{
    for (int i = 0; i < 3; ++i) {
        ctx->ek[i] = key[i];
        ctx->dk[i] = key[i];
    }
    Theta(ctx->dk);
    Mu(ctx->dk);
    RoundConstants(kEncryptStart, ctx->erc);
    RoundConstants(kDecryptStart, ctx->drc);
}

void EncryptBlock(const twy_ctx* ctx, std::uint32_t* block)
{
    OverWords<Encrypt>(EncryptKeys(ctx), block, 1);
}

void DecryptBlock(const twy_ctx* ctx, std::uint32_t* block)
{
    OverWords<Decrypt>(DecryptKeys(ctx), block, 1);
}

void EncryptBlocks(const twy_ctx* ctx, std::uint32_t* words, std::size_t blocks)
{
    OverWords<Encrypt>(EncryptKeys(ctx), words, blocks);
}

void DecryptBlocks(const twy_ctx* ctx, std::uint32_t* words, std::size_t blocks)
{
    OverWords<Decrypt>(DecryptKeys(ctx), words, blocks);
}

void EncryptBytes(const twy_ctx* ctx, unsigned char* bytes, std::size_t blocks)
{
    OverBytes<Encrypt>(EncryptKeys(ctx), bytes, blocks);
}

void DecryptBytes(const twy_ctx* ctx, unsigned char* bytes, std::size_t blocks)
{
    OverBytes<Decrypt>(DecryptKeys(ctx), bytes, blocks);
}

void Destroy(twy_ctx* ctx)
{
    // Volatile stores so that clearing a dying schedule is not optimised out.
    volatile std::uint32_t* words[] = {ctx->ek, ctx->dk};
    for (volatile std::uint32_t* w : words) {
        for (int i = 0; i < 3; ++i)
            w[i] = 0;
    }
}

} // namespace chain::threeway
