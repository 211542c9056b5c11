#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The tests' own reader of a split slave-SPI pair: it puts every block
// reference back as the field it stands for, giving the writer's algorithm
// and data files again. It knows the format only from its description, not
// from the splitter's code.
namespace sspitest {

using Bytes = std::vector<unsigned char>;

struct Block {
    int kind = 0;
    unsigned long long length = 0;
    bool compressed = false;
    Bytes bytes;
};

struct Table {
    Bytes header; // the 256 header bytes
    std::vector<int> order;
    std::map<int, Block> blocks;
};

inline bool Number(const Bytes& in, std::size_t& at, unsigned long long& value)
{
    value = 0;
    for (int shift = 0; at < in.size() && shift < 64; shift += 7) {
        const unsigned char b = in[at++];
        value |= static_cast<unsigned long long>(b & 0x7F) << shift;
        if ((b & 0x80) == 0)
            return true;
    }
    return false;
}

// The data file with its block table; nothing when it breaks the layout.
inline std::optional<Table> ReadTable(const Bytes& data)
{
    Table t;
    if (data.size() < 260 || data[0] != 0xA0 || data[257] != 0xA1 || data[258] != 0xAA)
        return std::nullopt;
    t.header.assign(data.begin() + 1, data.begin() + 257);
    const int count = data[259];
    std::size_t at = 260;
    std::vector<unsigned long long> offsets;
    for (int i = 0; i < count; ++i) {
        if (at + 3 > data.size() || data[at] != 0xAB)
            return std::nullopt;
        const int id = data[at + 1];
        Block b;
        b.kind = data[at + 2];
        at += 3;
        // A length of 0 is written as no byte: the compressed flag (0 or 1)
        // follows at once, and neither has bit 7 set.
        if (at < data.size() && data[at] > 1 && !Number(data, at, b.length))
            return std::nullopt;
        if (at + 5 > data.size())
            return std::nullopt;
        b.compressed = data[at++] == 1;
        unsigned long long offset = 0;
        for (int k = 0; k < 4; ++k)
            offset = offset << 8 | data[at++];
        offsets.push_back(offset);
        t.order.push_back(id);
        t.blocks[id] = b;
    }
    const std::size_t base = at;
    for (int i = 0; i < count; ++i) {
        std::size_t p = base + offsets[i];
        const std::size_t end = i + 1 < count ? base + offsets[i + 1] : data.size();
        if (end > data.size() || end < p + 6 || data[p] != 0xBA || data[p + 1] != 0xBD)
            return std::nullopt;
        Block& b = t.blocks[t.order[i]];
        b.bytes.assign(data.begin() + p + 2, data.begin() + end - 4);
        if (Bytes(data.begin() + end - 4, data.begin() + end) != Bytes{0xFF, 0xFF, 0xB9, 0xB2})
            return std::nullopt;
    }
    return t;
}

// The algorithm file as the writer made it: each 0x27 reference becomes
// the 0x22 field of its shift's size (or 0x25 for block 4).
inline std::optional<Bytes> Unsplit(const Bytes& algo, const Table& t)
{
    Bytes out;
    std::size_t at = 0;
    auto copy = [&](std::size_t n) {
        if (at + n > algo.size())
            return false;
        out.insert(out.end(), algo.begin() + at, algo.begin() + at + n);
        at += n;
        return true;
    };
    // The header, to its end mark.
    while (at < algo.size() && algo[at] != 0x60) {
        const unsigned char b = algo[at];
        if (!copy(1))
            return std::nullopt;
        if (b == 0xA8 && !copy(2))
            return std::nullopt;
        if (b == 0xA0)
            while (at < algo.size() && algo[at] != 0xA1)
                copy(1);
    }
    if (!copy(1))
        return std::nullopt;
    while (at < algo.size()) {
        const unsigned char op = algo[at];
        copy(1);
        unsigned long long n = 0;
        std::size_t start = at;
        if (op == 0x40 || op == 0x41 || op == 0x43) {
            std::size_t end = at;
            if (!Number(algo, end, n))
                return std::nullopt;
            copy(end - at);
        } else if (op == 0x10 || op == 0x12 || op == 0x13) {
            if (op == 0x10) {
                if (at >= algo.size())
                    return std::nullopt;
                if (algo[at] == 0x1F) {
                    copy(1);
                    continue;
                }
                copy(1); // 0x12
                start = at;
            }
            std::size_t end = start;
            if (!Number(algo, end, n))
                return std::nullopt;
            copy(end - start);
            const std::size_t bytes = (n + 7) / 8;
            if (op == 0x10) {
                if (!copy(1) || !copy(bytes))
                    return std::nullopt;
                continue;
            }
            if (at < algo.size() && algo[at] == 0x21 && !copy(1 + bytes))
                return std::nullopt;
            if (at >= algo.size())
                return std::nullopt;
            if (algo[at] == 0x22) {
                if (!copy(1 + bytes))
                    return std::nullopt;
            } else if (algo[at] == 0x27 && at + 1 < algo.size()) {
                const int id = algo[at + 1];
                at += 2;
                if (id == 4) {
                    out.push_back(0x25);
                    continue;
                }
                const auto found = t.blocks.find(id);
                if (found == t.blocks.end() || found->second.bytes.size() < bytes)
                    return std::nullopt;
                out.push_back(0x22);
                out.insert(out.end(), found->second.bytes.begin(), found->second.bytes.begin() + bytes);
            } else {
                return std::nullopt;
            }
        }
    }
    return out;
}

// The writer's data file: the header again (formats 2.0 to 4.0), the
// compressed flag and the fuse data of block 4.
inline Bytes UnsplitData(const Table& t)
{
    Bytes out = {0xA0};
    out.insert(out.end(), t.header.begin(), t.header.end());
    out.push_back(0xA1);
    const auto fuse = t.blocks.find(4);
    out.push_back(fuse != t.blocks.end() && fuse->second.compressed ? 1 : 0);
    if (fuse != t.blocks.end())
        out.insert(out.end(), fuse->second.bytes.begin(), fuse->second.bytes.end());
    return out;
}

} // namespace sspitest
