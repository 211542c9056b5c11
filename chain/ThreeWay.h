#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The key schedule of the 3-Way block cipher (96-bit block and key, eleven
// rounds): the key words for each direction and their round constants.
struct twy_ctx {
    std::uint32_t ek[3];   // encryption key words
    std::uint32_t dk[3];   // decryption key words
    std::uint32_t erc[12]; // encryption round constants
    std::uint32_t drc[12]; // decryption round constants
};

// The 3-Way steps and block functions on blocks of three 32-bit words.
namespace chain::threeway {

constexpr int kRounds = 11;
constexpr std::uint32_t kEncryptStart = 0x0B0B;
constexpr std::uint32_t kDecryptStart = 0xB1B1;

// A word as the byte form stores it: most significant byte first, whatever
// the machine's order.
inline std::uint32_t LoadBigEndian(const unsigned char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap32(v);
    return v;
}

inline void StoreBigEndian(std::uint32_t v, unsigned char* p)
{
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap32(v);
    std::memcpy(p, &v, sizeof v);
}

// Reverses the order of all 96 bits.
void Mu(std::uint32_t* a);
// The nonlinear step.
void Gamma(std::uint32_t* a);
// The linear mixing step.
void Theta(std::uint32_t* a);
void Pi1(std::uint32_t* a);
void Pi2(std::uint32_t* a);
// One round: Theta, Pi1, Gamma, Pi2.
void Rho(std::uint32_t* a);
void RoundConstants(std::uint32_t start, std::uint32_t* table);

void PrepareKey(twy_ctx* ctx, const std::uint32_t* key);
void EncryptBlock(const twy_ctx* ctx, std::uint32_t* block);
void DecryptBlock(const twy_ctx* ctx, std::uint32_t* block);
// blocks blocks of three words each, one after the other.
void EncryptBlocks(const twy_ctx* ctx, std::uint32_t* words, std::size_t blocks);
void DecryptBlocks(const twy_ctx* ctx, std::uint32_t* words, std::size_t blocks);
// The same over bytes, in place: blocks blocks of twelve bytes, each the
// words a[0], a[1], a[2] stored most significant byte first.
void EncryptBytes(const twy_ctx* ctx, unsigned char* bytes, std::size_t blocks);
void DecryptBytes(const twy_ctx* ctx, unsigned char* bytes, std::size_t blocks);
// Clears the key words of the schedule.
void Destroy(twy_ctx* ctx);

} // namespace chain::threeway
