#pragma once

#include <array>
#include <cstdint>

namespace platform {
class Settings;
}

// The file cipher's built-in constants: the initial key registers and the
// tap table of its sixteen key shift registers.
//
// The enciphered file form is obfuscation, not secrecy: every enciphered
// file carries its own key (masked only by its CRC), so anyone holding the
// file can decipher it. These values are our own choice; they are read from
// section "FileCipher" of the user's "Tarkon.ini" so that a site can change
// them, with the values below as defaults:
//   KeyRegister0 .. KeyRegister3 = 64-bit values (decimal or 0x hex)
//   Taps0 .. Taps15 = up to five bit positions from 1 to 32, separated by
//                     commas, the first one being the feedback position
// A value that does not parse keeps its default.
namespace chain {

struct CipherConstants {
    std::array<std::uint64_t, 4> keyRegisters;
    // Per register up to five positions; a zero ends the row.
    std::array<std::array<std::uint16_t, 5>, 16> taps;
};

inline constexpr CipherConstants kDefaultCipherConstants = {
    // The first hexadecimal digits of pi.
    {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull},
    // Maximal-length feedback taps for register lengths 32 down to 17.
    {{
        {32, 22, 2, 1, 0},
        {31, 28, 0, 0, 0},
        {30, 6, 4, 1, 0},
        {29, 27, 0, 0, 0},
        {28, 25, 0, 0, 0},
        {27, 5, 2, 1, 0},
        {26, 6, 2, 1, 0},
        {25, 22, 0, 0, 0},
        {24, 23, 22, 17, 0},
        {23, 18, 0, 0, 0},
        {22, 21, 0, 0, 0},
        {21, 19, 0, 0, 0},
        {20, 17, 0, 0, 0},
        {19, 6, 2, 1, 0},
        {18, 11, 0, 0, 0},
        {17, 14, 0, 0, 0},
    }},
};

inline constexpr const char* kCipherSettingsSection = "FileCipher";

// The constants with the overrides the settings hold.
CipherConstants ReadCipherConstants(const platform::Settings& settings);
// The constants of this process: the user's settings, read once.
const CipherConstants& CipherConstantsInUse();

} // namespace chain
