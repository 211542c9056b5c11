#include "chain/ThreeWay.h"

namespace chain::threeway {
namespace {

std::uint32_t ReverseBits(std::uint32_t v)
{
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    return (v >> 16) | (v << 16);
}

void AddRoundKey(std::uint32_t* a, const std::uint32_t* k, std::uint32_t constant)
{
    a[0] ^= k[0] ^ (constant << 16);
    a[1] ^= k[1];
    a[2] ^= k[2] ^ constant;
}

void Rounds(std::uint32_t* a, const std::uint32_t* k, const std::uint32_t* constants)
{
    for (int i = 0; i < kRounds; ++i) {
        AddRoundKey(a, k, constants[i]);
        Rho(a);
    }
    AddRoundKey(a, k, constants[kRounds]);
    Theta(a);
}

} // namespace

void Mu(std::uint32_t* a)
{
    const std::uint32_t a0 = a[0];
    a[0] = ReverseBits(a[2]);
    a[1] = ReverseBits(a[1]);
    a[2] = ReverseBits(a0);
}

void Gamma(std::uint32_t* a)
{
    const std::uint32_t b0 = a[0] ^ (a[1] | ~a[2]);
    const std::uint32_t b1 = a[1] ^ (a[2] | ~a[0]);
    const std::uint32_t b2 = a[2] ^ (a[0] | ~a[1]);
    a[0] = b0;
    a[1] = b1;
    a[2] = b2;
}

void Theta(std::uint32_t* a)
{
    const std::uint32_t a0 = a[0], a1 = a[1], a2 = a[2];
    const std::uint32_t b0 = a0 ^ (a0 >> 16) ^ (a1 << 16) ^ (a1 >> 16) ^ (a2 << 16) ^ (a1 >> 24) ^ (a2 << 8)
        ^ (a2 >> 8) ^ (a0 << 24) ^ (a2 >> 16) ^ (a0 << 16) ^ (a2 >> 24) ^ (a0 << 8);
    const std::uint32_t b1 = a1 ^ (a1 >> 16) ^ (a2 << 16) ^ (a2 >> 16) ^ (a0 << 16) ^ (a2 >> 24) ^ (a0 << 8)
        ^ (a0 >> 8) ^ (a1 << 24) ^ (a0 >> 16) ^ (a1 << 16) ^ (a0 >> 24) ^ (a1 << 8);
    const std::uint32_t b2 = a2 ^ (a2 >> 16) ^ (a0 << 16) ^ (a0 >> 16) ^ (a1 << 16) ^ (a0 >> 24) ^ (a1 << 8)
        ^ (a1 >> 8) ^ (a2 << 24) ^ (a1 >> 16) ^ (a2 << 16) ^ (a1 >> 24) ^ (a2 << 8);
    a[0] = b0;
    a[1] = b1;
    a[2] = b2;
}

void Pi1(std::uint32_t* a)
{
    a[0] = (a[0] >> 10) | (a[0] << 22);
    a[2] = (a[2] << 1) | (a[2] >> 31);
}

void Pi2(std::uint32_t* a)
{
    a[0] = (a[0] << 1) | (a[0] >> 31);
    a[2] = (a[2] >> 10) | (a[2] << 22);
}

void Rho(std::uint32_t* a)
{
    Theta(a);
    Pi1(a);
    Gamma(a);
    Pi2(a);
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
    Rounds(block, ctx->ek, ctx->erc);
}

void DecryptBlock(const twy_ctx* ctx, std::uint32_t* block)
{
    Mu(block);
    Rounds(block, ctx->dk, ctx->drc);
    Mu(block);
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
