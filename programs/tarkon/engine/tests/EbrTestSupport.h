#pragma once

// Data files of the SE-1K part, the EBR part of the simulated board
// ("sim/boards/ebr.json"): 32 rows of 32 fuses, EBR blocks 0 to 3 in the
// first 21 rows.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace enginetest {

constexpr int kFuses = 1024;

// A JEDEC file of the SE-1K part with the fuses given, "0"/"1" each.
inline std::string JedecText(const std::string& fuses)
{
    std::string text = "\x02"
                       "EBR test part\r\nDEVICE NAME: SE-1K\r\n*\r\nQF1024*\r\nQP8*\r\nF0*\r\nG0*\r\nL00000\r\n";
    unsigned sum = 0;
    for (int i = 0; i < kFuses; ++i) {
        text += fuses[static_cast<std::size_t>(i)];
        if (i % 32 == 31)
            text += i + 1 == kFuses ? "*\r\n" : "\r\n";
        if (fuses[static_cast<std::size_t>(i)] == '1')
            sum += 1u << (i % 8);
    }
    char field[16];
    std::snprintf(field, sizeof field, "C%04X*\r\n\x03", sum & 0xFFFF);
    text += field;
    // The transmission checksum: every byte from STX to ETX.
    unsigned transmission = 0;
    for (const char c : text)
        transmission += static_cast<unsigned char>(c);
    std::snprintf(field, sizeof field, "%04X\r\n", transmission & 0xFFFF);
    return text + field;
}

// Fuses of a pattern of their own for each seed.
inline std::string Fuses(unsigned seed)
{
    std::string fuses;
    unsigned x = seed * 2654435761u + 1;
    for (int i = 0; i < kFuses; ++i) {
        x = x * 1103515245u + 12345u;
        fuses += (x >> 16) & 1 ? '1' : '0';
    }
    return fuses;
}

inline std::string Inverted(std::string fuses)
{
    for (char& f : fuses)
        f = f == '1' ? '0' : '1';
    return fuses;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace enginetest
