#include "tools/tke/TkeBlock.h"

#include <algorithm>

#include "algorithm/SvpTkeBytes.h"
#include "base/Crc.h"

namespace tke {

void PutNumber(Bytes& out, unsigned long long value)
{
    while (value > 127) {
        out.push_back(static_cast<unsigned char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<unsigned char>(value));
}

namespace {

// The compressed blocks of the last rows: the MASK of a scan, and often its
// TDI or TDO, is the row of a scan before it, and its block is the same
// bytes (a block depends on the row and its length alone).
struct Remembered {
    long bits = -1;
    svpport::Bytes row;
    Bytes block;
};
constexpr size_t kRememberedRows = 4;
constexpr size_t kLongestRemembered = 8192; // bytes: the rows of a 64,000-bit scan piece

struct RecentBlocks {
    Remembered rows[kRememberedRows];
    size_t next = 0;
};

// The block of a row: the one made for the same row and length among the
// last few, or made now by `make` (row, block) and remembered.
template <typename Make>
void PutRemembered(RecentBlocks& recent, Bytes& out, const unsigned char* row, long bits, Make make)
{
    const size_t m = static_cast<size_t>((bits + 7) / 8);
    if (m > kLongestRemembered) {
        const svpport::Bytes copy(row, row + m);
        make(copy, out);
        return;
    }
    for (const Remembered& r : recent.rows)
        // The first byte first: rows of mixed data seldom share it.
        if (r.bits == bits && (m == 0 || r.row[0] == row[0]) && std::equal(row, row + m, r.row.begin(), r.row.end())) {
            out.insert(out.end(), r.block.begin(), r.block.end());
            return;
        }
    Remembered& r = recent.rows[recent.next++ % kRememberedRows];
    r.bits = bits;
    r.row.assign(row, row + m);
    r.block.clear();
    make(r.row, r.block);
    out.insert(out.end(), r.block.begin(), r.block.end());
}

// The first TKE version's block of a row of m bytes.
void MakeBlockV1(const svpport::Bytes& copy, Bytes& out)
{
    const int m = static_cast<int>(copy.size());
    svpport::Bytes bitmap;
    char mode = 2;
    const int type = svpport::compressToqorSTREAM(m, copy, bitmap, &mode, true);
    if (mode == 0) {
        out.insert(out.end(), bitmap.begin(), bitmap.end());
        return;
    }
    if (mode == 1 || type == 0) {
        out.push_back(0x00);
        out.insert(out.end(), copy.begin(), copy.end());
        return;
    }
    if (type >= 3) {
        out.push_back(static_cast<unsigned char>(type));
        out.insert(out.end(), copy.begin(), copy.begin() + (type + 1) / 2);
        return;
    }
    const unsigned char r = type == 1 ? 0x00 : 0xFF;
    out.push_back(static_cast<unsigned char>(type));
    for (int i = 0; i < m;) {
        const unsigned char b = copy[static_cast<size_t>(i++)];
        out.push_back(b);
        if (b != r)
            continue;
        int further = 0;
        while (i < m && copy[static_cast<size_t>(i)] == r && further < 255) {
            ++further;
            ++i;
        }
        // A run open at the end counts all its bytes (at most 255); a
        // longer run goes on as a new one.
        if (i == m && further < 255)
            ++further;
        out.push_back(static_cast<unsigned char>(further));
    }
}

} // namespace

struct BlockCache::Recent : RecentBlocks {};

BlockCache::BlockCache() : m_recent(std::make_unique<Recent>()), m_recentV1(std::make_unique<Recent>()) {}
BlockCache::~BlockCache() = default;

void BlockCache::Put(Bytes& out, const unsigned char* row, long bits, bool compressed)
{
    if (!compressed) {
        out.insert(out.end(), row, row + (bits + 7) / 8);
        return;
    }
    PutRemembered(*m_recent, out, row, bits, [bits](const svpport::Bytes& r, Bytes& block) {
        svpport::convertToqorSTREAM(static_cast<int>(bits), r, block, 2);
    });
}

void BlockCache::PutV1(Bytes& out, const unsigned char* row, long bits, bool compressed)
{
    if (!compressed) {
        out.insert(out.end(), row, row + (bits + 7) / 8);
        return;
    }
    // Blocks of their own: the first version's form differs for a row.
    PutRemembered(*m_recentV1, out, row, bits, MakeBlockV1);
}

namespace {

BlockCache& ThreadCache()
{
    static thread_local BlockCache cache;
    return cache;
}

} // namespace

void PutBlock(Bytes& out, const unsigned char* row, long bits, bool compressed)
{
    ThreadCache().Put(out, row, bits, compressed);
}

void PutBlockV1(Bytes& out, const unsigned char* row, long bits, bool compressed)
{
    ThreadCache().PutV1(out, row, bits, compressed);
}

uint16_t FileCrc(const unsigned char* data, size_t size)
{
    return UpdateFileCrc(0, data, size);
}

uint16_t UpdateFileCrc(uint16_t crc, const unsigned char* data, size_t size)
{
    // The utility's CRC takes an int count: feed large files in slices.
    constexpr size_t kSlice = size_t{1} << 30;
    for (size_t at = 0; at < size; at += kSlice) {
        const size_t n = std::min(kSlice, size - at);
        crc = get_crc_16(crc, reinterpret_cast<const char*>(data + at), static_cast<int>(n), true);
    }
    return crc;
}

Bytes WithCrcPrefix(const Bytes& file)
{
    const uint16_t crc = FileCrc(file.data(), file.size());
    Bytes out;
    out.reserve(file.size() + 3);
    out.push_back(0x65);
    out.push_back(static_cast<unsigned char>(crc >> 8));
    out.push_back(static_cast<unsigned char>(crc & 0xFF));
    out.insert(out.end(), file.begin(), file.end());
    return out;
}

} // namespace tke
