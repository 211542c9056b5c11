#include "algorithm/SvpAca.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr long kMaxMatch = 255;
constexpr long kMaxOffset = 8191;

// A bit stream packed from the least significant bit of each byte upward.
class BitWriter {
public:
    BitWriter(unsigned char* buffer, long capacity, long bits = 0)
        : m_buffer(buffer), m_capacity(capacity), m_bits(bits)
    {
    }
    long Bits() const { return m_bits; }
    // Bytes in use (a partly filled byte counts), or -1 past the capacity.
    long Write(unsigned int value, int bits)
    {
        while (bits > 0) {
            const long byte = m_bits >> 3;
            if (byte >= m_capacity)
                return -1;
            const int shift = static_cast<int>(m_bits & 7);
            const int take = std::min(bits, 8 - shift);
            const unsigned int mask = ((1u << take) - 1) << shift;
            m_buffer[byte] = static_cast<unsigned char>((m_buffer[byte] & ~mask) | ((value << shift) & mask));
            value >>= take;
            bits -= take;
            m_bits += take;
        }
        return Used();
    }
    long Used() const { return (m_bits + 7) >> 3; }

private:
    unsigned char* m_buffer;
    long m_capacity;
    long m_bits = 0;
};

// The number of bits that hold v (1 for 0).
int BitsFor(long v)
{
    int bits = 1;
    while (v >> bits)
        ++bits;
    return bits;
}

// Positions with equal triples of bytes (0xFF past the end), linked from the
// oldest to the newest, found through a hash of a position's triple and the
// one after it.
class TripleChains {
public:
    TripleChains(const unsigned char* data, long n)
        : m_data(data), m_n(n), m_next(static_cast<size_t>(n), -1), m_triples(static_cast<size_t>(n) + 1)
    {
        // Every position's triple once: the searches compare them again and
        // again.
        for (long p = 0; p < n; ++p)
            m_triples[static_cast<size_t>(p)] = Compute(p);
        // Only the last 8192 positions are ever searched: a table that size
        // keeps the buckets short and in the cache.
        int bits = 8;
        while (bits < 15 && (1L << bits) < n)
            ++bits;
        m_mask = (1u << bits) - 1;
        m_oldest.assign(m_mask + 1, -1);
        m_newest.assign(m_mask + 1, -1);
    }
    unsigned int Triple(long p) const { return p < m_n ? m_triples[static_cast<size_t>(p)] : 0xFFFFFF; }
    // Registers every position before p, and lets every position more than
    // `window` bytes behind p leave its chain: each is its chain's oldest.
    void Advance(long p, long window)
    {
        for (; m_registered < p && m_registered < m_n; ++m_registered) {
            const unsigned int h = Hash(m_registered);
            if (m_newest[h] >= 0)
                m_next[static_cast<size_t>(m_newest[h])] = static_cast<std::int32_t>(m_registered);
            else
                m_oldest[h] = m_registered;
            m_newest[h] = m_registered;
        }
        for (; m_evicted < p - window && m_evicted < m_registered; ++m_evicted) {
            const unsigned int h = Hash(m_evicted);
            if (m_oldest[h] != m_evicted)
                continue;
            m_oldest[h] = m_next[static_cast<size_t>(m_evicted)];
            if (m_oldest[h] < 0)
                m_newest[h] = -1;
        }
    }
    // The oldest position in p's bucket.
    long First(long p) const { return m_oldest[Hash(p)]; }
    long Next(long q) const { return m_next[static_cast<size_t>(q)]; }

private:
    unsigned int Compute(long p) const
    {
        auto at = [&](long i) -> unsigned int { return i < m_n ? m_data[i] : 0xFF; };
        return (at(p) << 16) | (at(p + 1) << 8) | at(p + 2);
    }
    // Chains hold the positions of equal pairs of triples: a back reference
    // needs its first step, the second triple, to match too.
    unsigned int Hash(long p) const
    {
        const std::uint64_t key = (static_cast<std::uint64_t>(Triple(p)) << 24) | Triple(p + 3);
        return static_cast<unsigned int>((key * 0x9E3779B97F4A7C15ull) >> 40) & m_mask;
    }

    const unsigned char* m_data;
    long m_n;
    unsigned int m_mask = 0;
    std::vector<long> m_oldest;
    std::vector<long> m_newest;
    std::vector<std::int32_t> m_next;
    std::vector<std::uint32_t> m_triples;
    long m_registered = 0;
    long m_evicted = 0;
};

// The longest back reference for position p: its length (0 for none) and
// its start. Candidates are visited oldest first and the first longest is
// kept; a candidate is passed over at once when the triple that a longer
// match would need differs, or when it lies too close to be longer.
long FindMatch(const TripleChains& chains, long p, long n, long* from)
{
    const unsigned int triple = chains.Triple(p);
    // Steps the end of the data allows: p + 3j must be a position.
    const long endSteps = (n - 1 - p) / 3;
    long best = 0;
    long bestSteps = 0;
    for (long q = chains.First(p); q >= 0 && q < p && best < kMaxMatch; q = chains.Next(q)) {
        const long maxSteps = std::min((p - q) / 3, endSteps);
        if (maxSteps <= bestSteps) {
            if ((p - q) / 3 <= bestSteps)
                break; // the candidates after this one lie closer still
            continue;
        }
        if (p - q > kMaxOffset || chains.Triple(q) != triple)
            continue;
        const long need = bestSteps + 1;
        if (chains.Triple(q + 3 * need) != chains.Triple(p + 3 * need))
            continue;
        long steps = 0;
        for (long j = 1; j <= maxSteps; ++j) {
            if (chains.Triple(q + 3 * j) != chains.Triple(p + 3 * j))
                break;
            steps = j;
        }
        if (steps > bestSteps) {
            bestSteps = steps;
            best = 3 + 3 * steps;
            *from = q;
        }
    }
    if (best == 0)
        return 0;
    if (*from + best >= p)
        best = p - *from;
    return std::min(best, kMaxMatch);
}

// The whole stream into out (capacity bytes); -1 when it does not fit.
long Compress(const unsigned char* data, long n, unsigned char* out, long capacity, int version)
{
    BitWriter writer(out, capacity);
    const long window = version == 2 ? 8191 : 8192;
    for (int i = 0; i < 4; ++i)
        if (writer.Write(static_cast<unsigned int>((n >> (8 * i)) & 0xFF), 8) < 0)
            return -1;
    TripleChains chains(data, n);
    for (long p = 0; p < n;) {
        chains.Advance(p, window);
        long from = 0;
        const long length = FindMatch(chains, p, n, &from);
        long used = 0;
        if (length > 0) {
            used = writer.Write(1, 1);
            if (used >= 0)
                used = writer.Write(static_cast<unsigned int>(p - from), BitsFor(std::min(window, p)));
            if (used >= 0)
                used = writer.Write(static_cast<unsigned int>(length), 8);
            p += length;
        } else {
            const unsigned int triple = chains.Triple(p);
            used = writer.Write(0, 1);
            for (int shift = 16; shift >= 0 && used >= 0; shift -= 8)
                used = writer.Write((triple >> shift) & 0xFF, 8);
            p += 3;
        }
        if (used < 0)
            return -1;
    }
    return writer.Used();
}

char SixBitChar(unsigned int v)
{
    if (v < 10)
        return static_cast<char>('0' + v);
    if (v < 36)
        return static_cast<char>('A' + v - 10);
    if (v < 62)
        return static_cast<char>('a' + v - 36);
    return v == 62 ? '_' : '@';
}

// The compressed bytes of data, or empty when encoding is refused.
std::vector<unsigned char> CompressForText(const unsigned char* data, long length, int version)
{
    if (!data || length < 10)
        return {};
    std::vector<unsigned char> stream(static_cast<size_t>(length));
    const long used = jam_compress_aca(data, length, stream.data(), length, version);
    if (used <= 0 || used > length)
        return {};
    stream.resize(static_cast<size_t>(used));
    return stream;
}

// The six-bit characters of the stream, with a break before character i
// when breakBefore(i) holds.
template <typename Emit, typename BreakBefore>
void SixBitText(const std::vector<unsigned char>& stream, Emit emit, BreakBefore breakBefore)
{
    const long bits = static_cast<long>(stream.size()) * 8;
    long count = 0;
    for (long at = 0; at < bits; at += 6, ++count) {
        unsigned int v = 0;
        for (int i = 0; i < 6 && at + i < bits; ++i)
            if (stream[static_cast<size_t>((at + i) >> 3)] & (1u << ((at + i) & 7)))
                v |= 1u << i;
        if (count > 0 && breakBefore(count))
            for (const char c : {'\n', '\t', '\t', '\t'})
                emit(c);
        emit(SixBitChar(v));
    }
}

thread_local long t_writerBits = 0;

} // namespace

long jam_compress_aca(const unsigned char* data, long length, unsigned char* out, long outLength, int version)
{
    // Positions are counted in 32 bits.
    if (length < 0 || length > INT32_MAX || outLength < 0 || (length > 0 && !data))
        return -1;
    // The stream goes to a work buffer first, so that a stream too long for
    // the output leaves the output as it was.
    std::vector<unsigned char> work(static_cast<size_t>(outLength) + 1, 0);
    const long used = Compress(data, length, work.data(), outLength, version);
    if (used < 0 || !out)
        return -1;
    std::memcpy(out, work.data(), static_cast<size_t>(outLength));
    return used;
}

bool jam_encode_aca(const unsigned char* data, long length, int version, std::string& out)
{
    const std::vector<unsigned char> stream = CompressForText(data, length, version);
    if (stream.empty())
        return false;
    out.reserve(out.size() + stream.size() * 4 / 3 + stream.size() / 8 + 4);
    SixBitText(stream, [&](char c) { out += c; }, [](long i) { return i % 39 == 0; });
    return true;
}

bool jam_encode_aca(const unsigned char* data, long length, int version, char* buffer)
{
    if (!buffer)
        return false;
    const std::vector<unsigned char> stream = CompressForText(data, length, version);
    if (stream.empty())
        return false;
    char* at = buffer;
    SixBitText(stream, [&](char c) { *at++ = c; }, [](long i) { return i >= 38 && (i - 38) % 40 == 0; });
    *at = '\0';
    return true;
}

long jam_write_aca(unsigned char* buffer, long capacity, short value, short bits)
{
    if (!buffer) {
        t_writerBits = 0;
        return 0;
    }
    if (bits < 0 || bits > 16 || (t_writerBits + bits + 7) / 8 > capacity)
        return -1;
    BitWriter writer(buffer, capacity, t_writerBits);
    const long used = writer.Write(static_cast<unsigned short>(value), bits);
    t_writerBits = writer.Bits();
    return used;
}
