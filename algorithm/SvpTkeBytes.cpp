#include "algorithm/SvpTkeBytes.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace svpport {

namespace {

constexpr std::array<unsigned char, 256> MakeReversed()
{
    std::array<unsigned char, 256> table{};
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (v & (1 << bit))
                r |= 0x80 >> bit;
        table[static_cast<size_t>(v)] = static_cast<unsigned char>(r);
    }
    return table;
}

constexpr std::array<unsigned char, 256> kReversed = MakeReversed();

// The row's bytes as nibbles: nibble i is the high nibble of byte i / 2 for
// even i, the low nibble for odd i.
int Nibble(const Bytes& row, int i)
{
    const unsigned char b = row[static_cast<size_t>(i / 2)];
    return i % 2 == 0 ? b >> 4 : b & 0x0F;
}

// What the run form would cost, in tokens (bytes and counts), with runs of
// at most 255.
int RunTokens(const Bytes& row, int n, unsigned char r)
{
    int tokens = 0;
    bool open = false;
    int run = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char b = row[static_cast<size_t>(i)];
        if (open && b == r && run < 255) {
            ++run;
            continue;
        }
        if (open) {
            ++tokens; // the count of the run that ends here
            open = false;
        }
        ++tokens;
        if (b == r) {
            open = true;
            run = 1;
        }
    }
    return tokens;
}

// The nibble period of the row, where s is the fewest times that a nibble
// of it comes, or 0 when it has none the form can carry.
int NibblePeriod(const Bytes& row, int n, int s, char* mode, bool wholePeriod)
{
    // A nibble that comes once: no period, as in most mixed rows.
    if (s == 1)
        return 0;
    const int m = 2 * n / s;
    for (int j = 1; j < s; ++j) {
        for (int k = 0; k < m; ++k) {
            if (Nibble(row, k) != Nibble(row, j * m + k)) {
                *mode = 1;
                return 0;
            }
        }
    }
    // A period of 255 or more would read as the bitmap type.
    if ((m == n && !wholePeriod) || (2 * n) % s != 0 || m >= 255) {
        *mode = 1;
        return 0;
    }
    return m >= 3 ? m : 0;
}

// Of the row's nibbles: the fewest times that one of them comes, and the
// most times that one comes as a high nibble.
struct NibbleCounts {
    int fewest;
    int mostHigh;
};

NibbleCounts CountAll(const unsigned char* bytes, int n)
{
    int high[16] = {};
    int low[16] = {};
    for (int i = 0; i < n; ++i) {
        ++high[bytes[i] >> 4];
        ++low[bytes[i] & 0x0F];
    }
    NibbleCounts counts{std::numeric_limits<int>::max(), 0};
    for (int v = 0; v < 16; ++v) {
        const int both = high[v] + low[v];
        if (both > 0)
            counts.fewest = std::min(counts.fewest, both);
        counts.mostHigh = std::max(counts.mostHigh, high[v]);
    }
    return counts;
}

#if defined(__SSE2__)
// A count of one in the lanes of a byte's two nibbles, and in the lane of
// its high nibble alone.
struct LaneTables {
    alignas(16) unsigned char both[256][16];
    alignas(16) unsigned char high[16][16];
};

constexpr LaneTables MakeLaneTables()
{
    LaneTables t{};
    for (int b = 0; b < 256; ++b) {
        ++t.both[b][b >> 4];
        ++t.both[b][b & 0x0F];
    }
    for (int v = 0; v < 16; ++v)
        t.high[v][v] = 1;
    return t;
}

constexpr LaneTables kLanes = MakeLaneTables();

// A short row's counts in sixteen byte lanes, held in registers: counts
// stored a nibble at a time and read back together stall on every row.
// Up to 127 bytes no lane passes 254.
NibbleCounts CountNibbles(const unsigned char* bytes, int n)
{
    if (n > 127)
        return CountAll(bytes, n);
    __m128i both = _mm_setzero_si128();
    __m128i high = _mm_setzero_si128();
    for (int i = 0; i < n; ++i) {
        both = _mm_add_epi8(both, _mm_load_si128(reinterpret_cast<const __m128i*>(kLanes.both[bytes[i]])));
        high = _mm_add_epi8(high, _mm_load_si128(reinterpret_cast<const __m128i*>(kLanes.high[bytes[i] >> 4])));
    }
    // Nibbles that never come count as 255 for the fewest.
    __m128i fewest = _mm_or_si128(both, _mm_cmpeq_epi8(both, _mm_setzero_si128()));
    fewest = _mm_min_epu8(fewest, _mm_srli_si128(fewest, 8));
    fewest = _mm_min_epu8(fewest, _mm_srli_si128(fewest, 4));
    fewest = _mm_min_epu8(fewest, _mm_srli_si128(fewest, 2));
    fewest = _mm_min_epu8(fewest, _mm_srli_si128(fewest, 1));
    high = _mm_max_epu8(high, _mm_srli_si128(high, 8));
    high = _mm_max_epu8(high, _mm_srli_si128(high, 4));
    high = _mm_max_epu8(high, _mm_srli_si128(high, 2));
    high = _mm_max_epu8(high, _mm_srli_si128(high, 1));
    return {_mm_cvtsi128_si32(fewest) & 0xFF, _mm_cvtsi128_si32(high) & 0xFF};
}
#else
NibbleCounts CountNibbles(const unsigned char* bytes, int n)
{
    return CountAll(bytes, n);
}
#endif

// The byte that comes most often in the row (the lowest of equals) and its
// count. Most rows are short, and a short row clears and reads only the
// counts of its own bytes, not all 256.
std::pair<int, int> MostCommonByte(const unsigned char* bytes, int n)
{
    int counts[256];
    if (n > 256) {
        std::fill(std::begin(counts), std::end(counts), 0);
        for (int i = 0; i < n; ++i)
            ++counts[bytes[i]];
        int common = 0;
        for (int v = 1; v < 256; ++v)
            if (counts[v] > counts[common])
                common = v;
        return {common, counts[common]};
    }
    for (int i = 0; i < n; ++i)
        counts[bytes[i]] = 0;
    for (int i = 0; i < n; ++i)
        ++counts[bytes[i]];
    // The largest of count and inverted byte: the most common, lowest first.
    int best = 0;
    for (int i = 0; i < n; ++i)
        best = std::max(best, counts[bytes[i]] << 8 | (255 - bytes[i]));
    return {255 - (best & 0xFF), best >> 8};
}

void AppendBitmap(const Bytes& row, int n, unsigned char common, Bytes& out)
{
    out.push_back(0xFF);
    out.push_back(common);
    unsigned int acc = 0;
    int used = 0;
    auto put = [&](unsigned int value, int bits) {
        for (int bit = bits - 1; bit >= 0; --bit) {
            acc = (acc << 1) | ((value >> bit) & 1);
            if (++used == 8) {
                out.push_back(static_cast<unsigned char>(acc));
                acc = 0;
                used = 0;
            }
        }
    };
    for (int i = 0; i < n; ++i) {
        const unsigned char b = row[static_cast<size_t>(i)];
        if (b == common) {
            put(0, 1);
        } else {
            put(1, 1);
            put(b, 8);
        }
    }
    if (used > 0)
        out.push_back(static_cast<unsigned char>(acc << (8 - used)));
}

} // namespace

bool AppendNumber(Bytes& out, long long value)
{
    if (value < 0)
        return false;
    while (value > 127) {
        out.push_back(static_cast<unsigned char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<unsigned char>(value));
    return true;
}

bool AppendHiLo(Bytes& out, long long value)
{
    if (value < 0 || value > 0xFFFF)
        return false;
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    return true;
}

void AppendLong(Bytes& out, unsigned int value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
}

std::optional<unsigned char> TkeStateCode(int state)
{
    static constexpr unsigned char kCodes[] = {0xFF, 0x00, 0x01, 0x02, 0x03, 0x05, 0x04, 0x06, 0x07, 0x08, 0x09};
    if (state < 0 || state > 10)
        return std::nullopt;
    return kCodes[state];
}

std::optional<unsigned char> SlimStateCode(int state, bool withCapture)
{
    if (state >= RESET && state <= SHIFT_IR)
        return TkeStateCode(state);
    if (withCapture && state == CAPTURE_DR)
        return TkeStateCode(state);
    return std::nullopt;
}

void AppendTkeRow(Bytes& out, int bits, const BByteBuffer* row, long offset)
{
    if (bits <= 0)
        return;
    const long bytes = (static_cast<long>(bits) + 7) / 8;
    const long last = (row ? static_cast<long>(row->GetTotalSize()) : 0) - 1 - offset;
    out.reserve(out.size() + static_cast<size_t>(bytes));
    for (long j = 0; j < bytes; ++j) {
        const long i = last - j;
        out.push_back(i >= 0 ? kReversed[row->ReadData(static_cast<int>(i))] : 0);
    }
}

void CompressDataBuffer(Bytes& row, unsigned char key)
{
    Bytes runs;
    runs.reserve(row.size() + 1);
    runs.push_back(0x01);
    for (size_t i = 0; i < row.size();) {
        const unsigned char b = row[i++];
        runs.push_back(b);
        if (b != key)
            continue;
        int count = 1;
        for (; i < row.size() && row[i] == key; ++i) {
            if (count == 255) {
                runs.push_back(255);
                runs.push_back(key);
                count = 1;
            } else {
                ++count;
            }
        }
        runs.push_back(static_cast<unsigned char>(count));
    }
    if (runs.size() - 1 < row.size()) {
        row.swap(runs);
        return;
    }
    row.insert(row.begin(), 0x00);
}

int compressToqorSTREAM(int n, const Bytes& row, Bytes& out, char* mode, bool wholePeriod)
{
    if (n < 3 || static_cast<size_t>(n) > row.size()) {
        *mode = 1;
        return 0;
    }
    const unsigned char* const bytes = row.data();
    const NibbleCounts counts = CountNibbles(bytes, n);
    const int mostHigh = counts.mostHigh;
    int zeros = 0;
    int ones = 0;
    for (int i = 0; i < n; ++i) {
        zeros += bytes[i] == 0x00;
        ones += bytes[i] == 0xFF;
    }
    const unsigned char r = zeros > ones ? 0x00 : 0xFF;
    const int tokens = RunTokens(row, n, r);
    // The bitmap costs n + n / 8 + 1 - c bytes for a byte that comes c
    // times; no byte comes more often than its high nibble, so where even
    // that saves nothing the bytes need no counting.
    int common = 0;
    int c = mostHigh;
    if (mostHigh > n / 8 + 1)
        std::tie(common, c) = MostCommonByte(bytes, n);
    const int estimate = ((n - c) * 9 + c) / 8 + 1;

    int result = 0;
    if (tokens < n)
        result = r == 0x00 ? 1 : 2;
    else
        result = NibblePeriod(row, n, counts.fewest, mode, wholePeriod);
    if (result >= 3)
        return result;
    if (estimate < tokens - 1 && estimate < n) {
        AppendBitmap(row, n, static_cast<unsigned char>(common), out);
        *mode = 0;
        return 0;
    }
    if (result == 0)
        *mode = 1;
    return result;
}

int convertToqorSTREAM(int bits, const Bytes& row, Bytes& out, char mode)
{
    const int n = static_cast<int>(std::min<long long>((static_cast<long long>(bits) + 7) / 8,
                                                       static_cast<long long>(row.size())));
    if (mode == 0 || n <= 0)
        return 0;
    if (mode == 1) {
        out.insert(out.end(), row.begin(), row.begin() + n);
        return 0;
    }
    const int type = compressToqorSTREAM(n, row, out, &mode);
    if (mode == 0)
        return 0;
    if (mode == 1 || type == 0) {
        out.push_back(0x00);
        out.insert(out.end(), row.begin(), row.begin() + n);
        return 0;
    }
    out.push_back(static_cast<unsigned char>(type));
    if (type >= 3) {
        out.insert(out.end(), row.begin(), row.begin() + (type + 1) / 2);
        return 0;
    }
    const unsigned char r = type == 1 ? 0x00 : 0xFF;
    for (int i = 0; i < n;) {
        const unsigned char b = row[static_cast<size_t>(i++)];
        out.push_back(b);
        if (b != r)
            continue;
        long long further = 0;
        for (; i < n && row[static_cast<size_t>(i)] == r; ++i)
            ++further;
        // A run that reaches the end is counted one long; a player stops at
        // the row's length.
        AppendNumber(out, i == n ? further + 1 : further);
    }
    return 0;
}

} // namespace svpport
