#pragma once

#include <cstdint>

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
// Clears the key words of the schedule.
void Destroy(twy_ctx* ctx);

} // namespace chain::threeway
