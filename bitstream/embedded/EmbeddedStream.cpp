/*
 * Encodes a byte block in a form picked from its repetition and estimated size, and appends it to
 * the caller's buffer. AppendDataBlock asks Choose for the form, then writes the code byte and the
 * payload through AppendRuns, AppendBitmap or a plain copy. ChooseBlockForm makes the same choice
 * without writing anything. No state outlives a call.
 */
#include "bitstream/embedded/EmbeddedStream.h"

#include <array>

namespace xfp {
namespace {

constexpr int kMaxPeriod = 127;   // the largest period a code byte can name

unsigned Nibble(const unsigned char* bytes, std::size_t i)
{
    // Nibble 0 is the high half of the first byte, so nibbles run in the order of the hex digits.
    return i % 2 == 0 ? bytes[i / 2] >> 4 : bytes[i / 2] & 0xF;
}

// The run form's length estimate of the block (runs counted up to 255).
std::size_t RunEstimate(const unsigned char* bytes, std::size_t n, unsigned char run)
{
    // With run 00, the bytes 05 00 00 00 07 count as 4, matching the 05 00 02 07 that AppendRuns
    // writes. A run still open at the end adds no count byte, so this is an estimate and not the
    // exact size.
    bool inRun = false;
    std::size_t runLength = 0, total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const bool isRun = bytes[i] == run;
        if (inRun && isRun && runLength < 255) {
            ++runLength;
        } else if (inRun) {
            total += 2;
            runLength = 0;
            inRun = isRun;
        } else {
            total += 1;
            inRun = isRun;
        }
    }
    return total;
}

// The nibble period of the block, or 0 when it has none the format takes.
int NibblePeriod(const unsigned char* bytes, std::size_t n, const std::array<std::size_t, 16>& nibbles)
{
    // The rarest nibble is taken to occur once in each repeat, so its count m is the number of
    // repeats. For 12 34 12 34 12 34 each nibble occurs 3 times, which gives a period of 12 / 3 =
    // 4; the loops then compare each repeat with the first.
    std::size_t m = 0;
    for (const std::size_t count : nibbles)
        if (count != 0 && (m == 0 || count < m))
            m = count;
    if (m <= 1 || (2 * n) % m != 0)
        return 0;
    const std::size_t period = 2 * n / m;
    if (period == n || period > static_cast<std::size_t>(kMaxPeriod))
        return 0;
    for (std::size_t k = 1; k < m; ++k)
        for (std::size_t j = 0; j < period; ++j)
            if (Nibble(bytes, j) != Nibble(bytes, k * period + j))
                return 0;
    return static_cast<int>(period);
}

void AppendRuns(std::vector<unsigned char>& out, const unsigned char* bytes, std::size_t n, unsigned char run)
{
    // count holds the run bytes after the first, which is itself written as a plain byte. With run
    // 00, 05 00 07 becomes 05 00 00 07, and a closing 05 00 00 00 becomes 05 00 03.
    bool inRun = false;
    long count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = bytes[i];
        if (inRun && b == run) {
            // A run restarts before its count outgrows a number.
            if (++count == kMaxEmbeddedNumber) {
                AppendEmbeddedNumber(out, count);
                inRun = false;
                count = 0;
            }
            continue;
        }
        if (inRun) {
            AppendEmbeddedNumber(out, count);
            inRun = false;
        }
        out.push_back(b);
        if (b == run) {
            inRun = true;
            count = 0;
        }
    }
    // A run at the end of the block carries its whole length; the loader
    // stops at the block's byte count.
    if (inRun)
        AppendEmbeddedNumber(out, std::min(count + 1, kMaxEmbeddedNumber));
}

void AppendBitmap(std::vector<unsigned char>& out, const unsigned char* bytes, std::size_t n, unsigned char most)
{
    out.push_back(kBlockBitmap);
    out.push_back(most);
    // Bits fill each byte from the top. For 41 41 80 with most 41 they are 0, 0, 1 and the eight
    // bits of 80, which gives FF 41 30 00. The zero bits that pad the last byte look like further
    // most bytes, so only the block's byte count marks the end.
    unsigned acc = 0;
    int bits = 0;
    const auto push = [&](unsigned bit) {
        acc = (acc << 1) | bit;
        if (++bits == 8) {
            out.push_back(static_cast<unsigned char>(acc));
            acc = 0;
            bits = 0;
        }
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] == most) {
            push(0);
            continue;
        }
        push(1);
        for (int b = 7; b >= 0; --b)
            push((bytes[i] >> b) & 1u);
    }
    if (bits != 0)
        out.push_back(static_cast<unsigned char>(acc << (8 - bits)));
}

struct BlockStats {
    std::array<std::size_t, 16> nibbles{};
    std::array<std::size_t, 256> values{};
};

unsigned char MostFrequent(const BlockStats& stats, std::size_t& count)
{
    unsigned char most = 0;
    count = 0;
    for (unsigned v = 0; v < 256; ++v) {
        // On a tie the lowest byte value wins.
        if (stats.values[v] > count) {
            count = stats.values[v];
            most = static_cast<unsigned char>(v);
        }
    }
    return most;
}

// The chosen form; for the bitmap form also its most frequent byte.
int Choose(const unsigned char* bytes, std::size_t n, unsigned char& most)
{
    most = 0;
    // This covers the empty block too, which under compression becomes a lone 0x00 code byte.
    if (n < 3)
        return kBlockRaw;
    BlockStats stats;
    for (std::size_t i = 0; i < n; ++i) {
        ++stats.values[bytes[i]];
        ++stats.nibbles[bytes[i] >> 4];
        ++stats.nibbles[bytes[i] & 0xF];
    }
    const unsigned char run = stats.values[0x00] > stats.values[0xFF] ? 0x00 : 0xFF;
    const std::size_t runEstimate = RunEstimate(bytes, n, run);
    std::size_t mostCount = 0;
    most = MostFrequent(stats, mostCount);
    // The most frequent byte costs 1 bit and any other 9. With n = 100 and 80 equal bytes that is
    // 260 bits, an estimate of 33.
    const std::size_t bitmapEstimate = ((n - mostCount) * 9 + mostCount) / 8 + 1;

    int code = kBlockRaw;
    if (runEstimate < n)
        code = run == 0x00 ? kBlockZeroRuns : kBlockOnesRuns;
    else
        code = NibblePeriod(bytes, n, stats.nibbles);
    // NibblePeriod gives 1 or 2, the values of the run codes, when all bytes are equal. These
    // never get out: the bitmap estimate is then n / 8 + 1, which for n = 3 is 1, so the test
    // below passes on to kBlockBitmap.
    if (code >= 3)
        return code;
    if (bitmapEstimate + 1 >= runEstimate || bitmapEstimate >= n)
        return code;
    return kBlockBitmap;
}

} // namespace

bool AppendEmbeddedNumber(std::vector<unsigned char>& out, long value)
{
    if (value < 0 || value > kMaxEmbeddedNumber)
        return false;
    auto v = static_cast<unsigned long>(value);
    // 300 becomes AC 02 and 65535 becomes FF FF 03. Zero skips the loop and still gives one byte.
    while (v >= 0x80) {
        out.push_back(static_cast<unsigned char>(0x80 | (v & 0x7F)));
        v >>= 7;
    }
    out.push_back(static_cast<unsigned char>(v));
    return true;
}

int ChooseBlockForm(const unsigned char* bytes, std::size_t n)
{
    unsigned char most = 0;
    return Choose(bytes, n, most);
}

void AppendDataBlock(std::vector<unsigned char>& out, const unsigned char* bytes, std::size_t n, bool compress)
{
    if (!compress) {
        out.insert(out.end(), bytes, bytes + n);
        return;
    }
    unsigned char most = 0;
    const int code = Choose(bytes, n, most);
    switch (code) {
    case kBlockBitmap:
        AppendBitmap(out, bytes, n, most);
        return;
    case kBlockRaw:
        out.push_back(kBlockRaw);
        out.insert(out.end(), bytes, bytes + n);
        return;
    case kBlockZeroRuns:
    case kBlockOnesRuns:
        out.push_back(static_cast<unsigned char>(code));
        AppendRuns(out, bytes, n, code == kBlockZeroRuns ? 0x00 : 0xFF);
        return;
    default:
        out.push_back(static_cast<unsigned char>(code));
        // Only the first repeat is stored, rounded up to whole bytes: a period of 3 nibbles takes
        // 2 bytes, and the last nibble already belongs to the next repeat.
        out.insert(out.end(), bytes, bytes + (static_cast<std::size_t>(code) + 1) / 2);
        return;
    }
}

} // namespace xfp
