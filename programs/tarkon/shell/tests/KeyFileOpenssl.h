#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "rules/ConverterRunner.h"

namespace shelltest {

// A key file taken apart by OpenSSL, the second reader of the format: the
// header up to its closing 0xFF, and the 64-byte record with the password's
// layer and then the header's taken off. error says why when it could not
// be done (openssl missing: skipped).
struct OpenedKeyFile {
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> plain;
    std::string checkBlock; // the header's CRC eight times, as hexadecimal
    bool skipped = false;
    std::string error;
};

inline std::string HexOf(const std::uint8_t* bytes, std::size_t n)
{
    std::string text;
    char two[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%.2X", bytes[i]);
        text += two;
    }
    return text;
}

// The file's CRC, written here apart from the suite's: CRC-16 with the
// polynomial 0x8005 from 0, data bits most significant first, the result's
// 16 bits reversed ("123456789" gives 0x177F, "abc" 0xDB53).
inline std::uint16_t KeyFileCrcOf(const std::uint8_t* bytes, std::size_t n)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 7; k >= 0; --k) {
            const bool feed = (((crc >> 15) & 1) ^ ((bytes[i] >> k) & 1)) != 0;
            crc = static_cast<std::uint16_t>(crc << 1);
            if (feed)
                crc ^= 0x8005;
        }
    std::uint16_t r = 0;
    for (int i = 0; i < 16; ++i)
        r = static_cast<std::uint16_t>(r | (((crc >> i) & 1) << (15 - i)));
    return r;
}

// password: as typed; work: a folder for openssl's files.
inline OpenedKeyFile OpenKeyFileWithOpenssl(const std::string& path, const std::string& password,
                                            const std::string& work)
{
    OpenedKeyFile out;
    const char* openssl = "/usr/bin/openssl";
    if (::access(openssl, X_OK) != 0) {
        out.skipped = true;
        out.error = "openssl is not installed (scripts/install-deps installs it)";
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t end = 1;
    while (end < file.size() && file[end] != 0xFF)
        ++end;
    if (file.empty() || file[0] != 0xFF || end + 1 + 64 + 16 != file.size()) {
        out.error = "no header and record of 64 bytes with a 16-byte trailer";
        return out;
    }
    ++end;
    out.header.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(end));
    const std::uint16_t crc = KeyFileCrcOf(out.header.data(), out.header.size());
    const std::uint8_t crcBytes[2] = {static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc & 0xFF)};
    for (int i = 0; i < 8; ++i)
        out.checkBlock += HexOf(crcBytes, 2);
    // The password key: its characters right-aligned, "." and the others
    // outside 0x20..0x7E as zero bytes.
    std::uint8_t key[16] = {};
    const std::size_t n = password.size() < 16 ? password.size() : 16;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(password[i]);
        key[16 - n + i] = c < 0x20 || c > 0x7E || c == '.' ? 0 : c;
    }
    const std::string outer = work + "/openssl-outer.bin", inner = work + "/openssl-inner.bin",
                      plain = work + "/openssl-plain.bin";
    std::ofstream(outer, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data() + end), 64);
    std::string said;
    for (const auto& [from, to, k] : {std::tuple{outer, inner, HexOf(key, 16)}, std::tuple{inner, plain, out.checkBlock}}) {
        if (!rules::RunProcess(openssl, {"enc", "-aes-128-ecb", "-d", "-nopad", "-K", k, "-in", from, "-out", to}, "",
                               said)
                 .Succeeded()) {
            out.error = "openssl: " + said;
            return out;
        }
    }
    std::ifstream result(plain, std::ios::binary);
    out.plain.assign(std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>());
    return out;
}

} // namespace shelltest
