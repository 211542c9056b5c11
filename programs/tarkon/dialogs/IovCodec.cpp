#include "programs/tarkon/dialogs/IovCodec.h"

#include <fstream>

namespace dialogs {

namespace {

// A little-endian number of n bytes at data[at]; none past the end.
std::optional<std::uint64_t> Number(const std::uint8_t* data, std::size_t size, std::size_t& at, int n)
{
    if (size < at || size - at < static_cast<std::size_t>(n))
        return std::nullopt;
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | data[at + static_cast<std::size_t>(i)];
    at += static_cast<std::size_t>(n);
    return v;
}

// The archive's length: one byte, else 0xFF and a word, else 0xFFFF and a
// double word, else 0xFFFFFFFF and a quad word.
std::optional<std::uint64_t> Length(const std::uint8_t* data, std::size_t size, std::size_t& at)
{
    std::optional<std::uint64_t> n = Number(data, size, at, 1);
    if (!n || *n < 0xFF)
        return n;
    n = Number(data, size, at, 2);
    if (!n || *n < 0xFFFE)
        return n;
    if (*n == 0xFFFE)
        return n; // the wide-character mark: the caller reads the length again
    n = Number(data, size, at, 4);
    if (!n || *n < 0xFFFFFFFFu)
        return n;
    return Number(data, size, at, 8);
}

} // namespace

std::optional<std::string> IovCodec::DecodeString(const std::uint8_t* data, std::size_t size, std::size_t& used)
{
    std::size_t at = 0;
    std::optional<std::uint64_t> length = Length(data, size, at);
    int width = 1;
    if (length && *length == 0xFFFE && at == 3) {
        width = 2;
        length = Length(data, size, at);
    }
    if (!length || *length > size || *length * static_cast<std::uint64_t>(width) > size - at)
        return std::nullopt;
    std::string text;
    text.reserve(static_cast<std::size_t>(*length));
    for (std::uint64_t i = 0; i < *length; ++i) {
        if (width == 1) {
            text += static_cast<char>(data[at++]);
            continue;
        }
        const unsigned c = data[at] | data[at + 1] << 8;
        at += 2;
        // The suite's texts are 8-bit: a character beyond them cannot name a file here.
        text += c <= 0xFF ? static_cast<char>(c) : '?';
    }
    used = at;
    return text;
}

std::vector<std::uint8_t> IovCodec::EncodeString(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    const std::size_t n = text.size();
    if (n < 0xFF) {
        bytes.push_back(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        bytes = {0xFF, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)};
    } else {
        bytes = {0xFF, 0xFF, 0xFF};
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    }
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

std::optional<IovHead> IovCodec::ReadHead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(kMostHeadBytes + 16);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    std::size_t used = 0;
    std::optional<std::string> text = DecodeString(bytes.data(), bytes.size(), used);
    if (!text)
        return std::nullopt;
    return IovHead{*text};
}

} // namespace dialogs
