#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace chain {
class Aes128;
}
namespace platform {
class Settings;
}

// AES-128 (FIPS-197) of single 16-byte blocks, no chaining, for the
// encrypting bitstream families and the key editors. The key schedule of
// the last key used is kept, so that many blocks under one key expand it
// once; it is wiped when the object goes or the key changes.
class CAES {
public:
    CAES();
    CAES(const CAES&) = delete;
    CAES& operator=(const CAES&) = delete;
    ~CAES();

    // input and output may be the same 16 bytes.
    void encrypt(unsigned char* key, unsigned char* input, unsigned char* output);
    void decrypt(unsigned char* key, unsigned char* input, unsigned char* output);
    // The last (tenth) round key of key; input is not read.
    void get_last_key(unsigned char* key, unsigned char* input, unsigned char* output);

protected:
    static unsigned char hex2bytes(char digit);
    static void bytes2hex(unsigned char* bytes, int count, char* text);

private:
    const chain::Aes128& Schedule(const unsigned char* key);
    void Forget();

    std::unique_ptr<chain::Aes128> m_schedule;
    unsigned char m_key[16] = {};
};

// Settings of the key handler's scrambling step (section "KeyHandler" of the
// user's "Tarkon.ini", these values as defaults):
//   Constant    = 32 hexadecimal digits, the block each step encrypts
//   StrongSteps = the step count of the stronger key mixing
//   WeakSteps   = the step count of the weaker key mixing
// A value that does not parse keeps its default. The values must be the
// same wherever keys are derived, or the derived keys differ.
namespace xfp {

struct KeyHandlerConstants {
    std::array<std::uint8_t, 16> constant;
    int strongSteps;
    int weakSteps;
};

// The first digits of the square root of 2 after the point, in hex.
inline constexpr KeyHandlerConstants kDefaultKeyHandlerConstants = {
    {0x6A, 0x09, 0xE6, 0x67, 0xF3, 0xBC, 0xC9, 0x08, 0xB2, 0xFB, 0x13, 0x66, 0xEA, 0x95, 0x7D, 0x3E},
    64,
    16,
};

inline constexpr const char* kKeyHandlerSection = "KeyHandler";

KeyHandlerConstants ReadKeyHandlerConstants(const platform::Settings& settings);
// The constants of this process: the user's settings, read once.
const KeyHandlerConstants& KeyHandlerConstantsInUse();

} // namespace xfp

// A 16-byte key and the values derived from it by the suite's key-scrambling
// step: each step replaces the value V by AES-128 of the handler constant
// under the key V, XOR V (a one-way step: the value before cannot be found
// from the value after). The bytes are wiped when the handler goes.
class CKHandler {
public:
    explicit CKHandler(const unsigned char* key);
    explicit CKHandler(const std::vector<unsigned char>& key);
    CKHandler(const CKHandler&) = delete;
    CKHandler& operator=(const CKHandler&) = delete;
    virtual ~CKHandler();

    // Runs the step steps times over the current value; true.
    bool begin(int steps);
    const unsigned char* getValue() const { return m_value; }

private:
    unsigned char m_value[17] = {};
};
