#pragma once

#include <cstdint>

namespace chain {

// AES with a 128-bit key (ten rounds), one 16-byte block at a time, in the
// table-driven form. The key expansion is open to callers that need round
// keys themselves (a bitstream's last round key, for instance).
class Aes128 {
public:
    static constexpr int kRounds = 10;
    static constexpr int kWords = 4 * (kRounds + 1); // 44 round-key words

    explicit Aes128(const std::uint8_t* key);

    // The standard key expansion: 44 words, each the big-endian value of
    // four key-schedule bytes.
    static void ExpandKey(const std::uint8_t* key, std::uint32_t* words);
    // The last (tenth) round key of key, 16 bytes.
    static void LastRoundKey(const std::uint8_t* key, std::uint8_t* out);

    // in and out may be the same 16 bytes.
    void Encrypt(const std::uint8_t* in, std::uint8_t* out) const;
    void Decrypt(const std::uint8_t* in, std::uint8_t* out) const;

    const std::uint32_t* EncryptionKeys() const { return m_ek; }

private:
    std::uint32_t m_ek[kWords];
    std::uint32_t m_dk[kWords]; // reversed, with the inverse mix-column step
};

} // namespace chain
