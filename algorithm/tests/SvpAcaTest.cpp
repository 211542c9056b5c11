// The ACA compression of STAPL array data, checked against the decoder the
// standard describes: compressing and decompressing gives the data back,
// the literal and back-reference layout, and the text forms.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "algorithm/SvpAca.h"
#include "algorithm/tests/StaplCheck.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Runs the compressor with ample room and cuts the result to the bytes used. The worst stream is
// made of literal groups, 25 bits for 3 bytes, after a 4-byte length, so a quarter more than the
// data plus 16 bytes is enough.
Bytes Compressed(const Bytes& data, int version)
{
    Bytes out(data.size() + data.size() / 4 + 16);
    const long used = jam_compress_aca(data.data(), static_cast<long>(data.size()), out.data(),
                                       static_cast<long>(out.size()), version);
    EXPECT_GT(used, 0);
    // A failure returns -1, which would become a huge size when cast; it is taken as 0 instead.
    // The EXPECT above lets the function go on to this point, since ASSERT cannot be used in a
    // function that returns a value.
    out.resize(static_cast<size_t>(std::max(used, 0L)));
    return out;
}

// The function gets the position of the byte and a generator; patterns without randomness ignore
// the generator.
struct Pattern {
    const char* name;
    std::function<unsigned char(size_t, std::mt19937&)> byte;
};

// Some tests pick a pattern by its index (2 counting, 4 sparse, 6 random) and one by its name, so
// new patterns belong at the end and names must stay.
const Pattern kPatterns[] = {
    {"zeros", [](size_t, std::mt19937&) { return 0; }},
    {"ones", [](size_t, std::mt19937&) { return 0xFF; }},
    {"counting", [](size_t i, std::mt19937&) { return static_cast<unsigned char>(i); }},
    {"period 7", [](size_t i, std::mt19937&) { return static_cast<unsigned char>("ABCDEFG"[i % 7]); }},
    {"sparse", [](size_t i, std::mt19937& g) { return i % 97 == 0 ? static_cast<unsigned char>(g()) : 0; }},
    {"runs", [](size_t i, std::mt19937&) { return static_cast<unsigned char>((i / 300) % 3 ? 0x5A : 0x00); }},
    {"random", [](size_t, std::mt19937& g) { return static_cast<unsigned char>(g()); }},
};

Bytes Make(const Pattern& p, size_t n)
{
    // The seed depends on the size alone, for instance 317 for 10 bytes, so the same pattern and
    // size give the same data in every run and every test.
    std::mt19937 g(static_cast<unsigned>(n * 31 + 7));
    Bytes data(n);
    for (size_t i = 0; i < n; ++i)
        data[i] = p.byte(i, g);
    return data;
}

TEST(JamAca, CompressThenDecompressGivesTheDataBack)
{
    // The sizes sit around the limits of the format: the 3-byte group, the longest back reference
    // of 255 bytes, and the window of 8191 or 8192 bytes.
    const size_t sizes[] = {1, 2, 3, 4, 9, 10, 64, 255, 256, 1000, 8190, 8191, 8192, 8193, 8194, 20000, 1 << 20};
    for (const Pattern& p : kPatterns) {
        for (const size_t n : sizes) {
            for (const int version : {1, 2}) {
                const Bytes data = Make(p, n);
                Bytes back;
                std::string why;
                ASSERT_TRUE(svptest::AcaDecodeStream(Compressed(data, version), version, back, why))
                    << p.name << " " << n << ": " << why;
                EXPECT_EQ(back, data) << p.name << " " << n << " version " << version;
            }
        }
    }
}

TEST(JamAca, SixteenMegabytesGoBackAndForth)
{
    const size_t n = 16u << 20;
    for (const char* name : {"period 7", "random"}) {
        // The result of the search is dereferenced unchecked, so both names must be in the table.
        const Pattern& p = *std::find_if(std::begin(kPatterns), std::end(kPatterns),
                                         [&](const Pattern& x) { return std::string(x.name) == name; });
        const Bytes data = Make(p, n);
        Bytes back;
        std::string why;
        ASSERT_TRUE(svptest::AcaDecodeStream(Compressed(data, 2), 2, back, why)) << name << ": " << why;
        EXPECT_TRUE(back == data) << name;
    }
}

// The encoder as its description reads, searching the whole window for every
// position: the stream the suite's files must carry.
Bytes PlainSearch(const Bytes& data, int version)
{
    const long n = static_cast<long>(data.size());
    // Distances of 8192 are skipped below, so both versions reach back 8191 bytes at most. The
    // window still matters for the width of the distance field: 8191 needs 13 bits and 8192 needs
    // 14.
    const long window = version == 2 ? 8191 : 8192;
    auto triple = [&](long p) {
        // Positions past the end read as FF, which pads the last group when fewer than three bytes
        // are left.
        auto at = [&](long i) -> unsigned { return i < n ? data[static_cast<size_t>(i)] : 0xFF; };
        return (at(p) << 16) | (at(p + 1) << 8) | at(p + 2);
    };
    Bytes out;
    long bit = 0;
    // Bits go out least significant first, and a new zero byte is opened at each multiple of 8, so
    // unused bits at the end stay 0.
    auto put = [&](unsigned long v, int bits) {
        for (int i = 0; i < bits; ++i, ++bit) {
            if (bit % 8 == 0)
                out.push_back(0);
            if (v >> i & 1)
                out.back() |= static_cast<unsigned char>(1 << (bit % 8));
        }
    };
    put(static_cast<unsigned long>(n), 32);
    for (long p = 0; p < n;) {
        long best = 0;
        long from = 0;
        // The oldest position is tried first and only a longer match replaces it, so among equal
        // matches the farthest one wins. The stream depends on this order.
        for (long q = std::max(0L, p - window); q < p && best < 255; ++q) {
            if (p - q >= 8192 || triple(q) != triple(p))
                continue;
            long steps = 0;
            // Matches grow by whole groups of three, and the first group alone does not count, so
            // at least six bytes must agree. The source may run up to the group at p, which the
            // cut below takes back.
            for (long j = 1; q + 3 * j <= p && p + 3 * j < n && triple(q + 3 * j) == triple(p + 3 * j); ++j)
                steps = j;
            if (steps > 0 && 3 + 3 * steps > best) {
                best = 3 + 3 * steps;
                from = q;
            }
        }
        if (best > 0) {
            // A reference must not reach into the bytes it is about to produce. For zeros at p = 6
            // the match from 0 is 9 long and is cut to 6.
            if (from + best >= p)
                best = p - from;
            // 255 is the most the 8-bit length field can hold.
            best = std::min(best, 255L);
            // The distance field is just wide enough for the largest distance possible at p: 2
            // bits at p = 3, 6 bits at p = 48.
            int w = 1;
            while (std::min(window, p) >> w)
                ++w;
            put(1, 1);
            put(static_cast<unsigned long>(p - from), w);
            put(static_cast<unsigned long>(best), 8);
            p += best;
        } else {
            // A literal is a 0 bit and three bytes, the earliest first.
            put(0, 1);
            for (int shift = 16; shift >= 0; shift -= 8)
                put((triple(p) >> shift) & 0xFF, 8);
            p += 3;
        }
    }
    return out;
}

TEST(JamAca, TheStreamIsTheOneAPlainSearchGives)
{
    for (const Pattern& p : kPatterns) {
        for (const size_t n : {1u, 10u, 200u, 5000u, 20000u}) {
            for (const int version : {1, 2}) {
                const Bytes data = Make(p, n);
                EXPECT_EQ(Compressed(data, version), PlainSearch(data, version)) << p.name << " " << n;
            }
        }
    }
}

TEST(JamAca, StreamLayoutOfZerosAndOfNothing)
{
    // 64 zero bytes: the length, one literal group of three zeros, back
    // references of 3, 6, 12, 24 and 15 bytes, and the last byte in a group
    // of its own (its triple runs past the end).
    const Bytes zeros(64, 0);
    // The first four bytes are the length 64. The 25 zero bits of the literal group follow, then
    // the first reference: a 1 bit, distance 3 in 2 bits and length 3 in 8 bits, which gives the
    // byte 3E.
    EXPECT_EQ(Compressed(zeros, 2),
              (Bytes{0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E, 0xD0, 0x06, 0x99, 0x21, 0xC6, 0x08, 0x3F, 0x00,
                     0xF8, 0xFF, 0x07}));

    unsigned char four[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // Empty data still gives the 4-byte length. The buffer starts out as ones to show that the
    // unused rest of the output is cleared as well.
    EXPECT_EQ(jam_compress_aca(nullptr, 0, four, 8, 2), 4);
    EXPECT_EQ(Bytes(four, four + 8), Bytes(8, 0));
}

TEST(JamAca, AStreamThatDoesNotFitLeavesTheOutputAlone)
{
    // 100 bytes make 34 literal groups, 850 bits, and with the 32-bit length that comes to 111
    // bytes, more than the 100 available.
    const Bytes data = Make(kPatterns[6], 100); // random: longer compressed
    Bytes out(100, 0xEE);
    EXPECT_EQ(jam_compress_aca(data.data(), 100, out.data(), 100, 2), -1);
    EXPECT_EQ(out, Bytes(100, 0xEE));
}

TEST(JamAca, TextFormsRefuseShortOrIncompressibleData)
{
    // The old content shows that a refusal leaves the caller's text as it was.
    std::string text = "kept";
    const Bytes nine(9, 0);
    EXPECT_FALSE(jam_encode_aca(nine.data(), 9, 2, text));
    // 40 counting bytes repeat no group, so they would take 14 literal groups and 48 bytes in all.
    const Bytes distinct = Make(kPatterns[2], 40);
    EXPECT_FALSE(jam_encode_aca(distinct.data(), 40, 2, text));
    EXPECT_EQ(text, "kept");
    char buffer[64] = "x";
    EXPECT_FALSE(jam_encode_aca(nine.data(), 9, 2, buffer));
    const Bytes forty(40, 0);
    EXPECT_TRUE(jam_encode_aca(forty.data(), 40, 2, text));
}

// The characters of the text, line breaks left out.
std::string Characters(const std::string& text)
{
    std::string out;
    for (const char c : text)
        if (c != '\n' && c != '\t')
            out += c;
    return out;
}

TEST(JamAca, TextLinesHoldThirtyNineOrFortyCharacters)
{
    const Bytes data = Make(kPatterns[4], 4000); // sparse: compresses, but not to nothing
    std::string text;
    ASSERT_TRUE(jam_encode_aca(data.data(), 4000, 2, text));
    // The overload for a char pointer gets no size, so the caller must provide enough room for the
    // text, its line breaks and the closing zero.
    std::vector<char> buffer(text.size() * 2 + 16);
    ASSERT_TRUE(jam_encode_aca(data.data(), 4000, 2, buffer.data()));
    const std::string fromBuffer = buffer.data();
    const std::string chars = Characters(text);
    ASSERT_GT(chars.size(), 120u);
    EXPECT_EQ(Characters(fromBuffer), chars);

    // Splits at each line break with its three tabs, four characters in all, and returns the
    // length of every line, the last one included.
    auto lineLengths = [](const std::string& t) {
        std::vector<size_t> lengths;
        size_t start = 0;
        while (true) {
            const size_t end = t.find("\n\t\t\t", start);
            lengths.push_back((end == std::string::npos ? t.size() : end) - start);
            if (end == std::string::npos)
                return lengths;
            start = end + 4;
        }
    };
    const auto stringLines = lineLengths(text);
    const auto bufferLines = lineLengths(fromBuffer);
    // The last line may be shorter and is left out. The two forms break at different places: the
    // string after 39, 78 and 117 characters, the buffer after 38, 78 and 118.
    for (size_t i = 0; i + 1 < stringLines.size(); ++i)
        EXPECT_EQ(stringLines[i], 39u) << i;
    EXPECT_EQ(bufferLines[0], 38u);
    for (size_t i = 1; i + 1 < bufferLines.size(); ++i)
        EXPECT_EQ(bufferLines[i], 40u) << i;

    Bytes back;
    std::string why;
    ASSERT_TRUE(svptest::AcaDecodeText(text, 2, back, why)) << why;
    EXPECT_EQ(back, data);
}

TEST(JamAca, ThirtyNineCharactersMakeOneLine)
{
    // Find data whose text is exactly 39 characters long.
    for (size_t n = 10; n < 400; ++n) {
        Bytes data(n, 0);
        data[0] = 0x12;
        data[n / 2] = 0x34;
        std::string text;
        // Skips sizes that are refused or whose text is still too short, so the first text of 39
        // characters or more decides the test.
        if (!jam_encode_aca(data.data(), static_cast<long>(n), 2, text) || Characters(text).size() < 39)
            continue;
        // A break is written only when another character follows the 39th. If the first text that
        // is long enough has more than 39, the place of its first break is checked instead.
        if (Characters(text).size() == 39)
            EXPECT_EQ(text.find('\n'), std::string::npos);
        else
            EXPECT_EQ(text.find("\n\t\t\t"), 39u);
        return;
    }
    FAIL() << "no data gave a text of 39 characters or more";
}

TEST(JamAca, WriterAppendsBitsAndStopsAtItsCapacity)
{
    unsigned char buffer[2] = {0xAA, 0xAA};
    // The writer keeps its position between calls, and a call with a null buffer sets it back to
    // the start.
    jam_write_aca(nullptr, 0, 0, 0);
    // The result is the number of bytes begun so far: 3 and then 8 bits are one byte, the ninth
    // bit opens the second, and 8 more would need 17 bits where 16 fit.
    EXPECT_EQ(jam_write_aca(buffer, 2, 0x5, 3), 1);
    EXPECT_EQ(jam_write_aca(buffer, 2, 0x1F, 5), 1);
    EXPECT_EQ(buffer[0], 0xFD); // 101 then 11111, least significant first
    EXPECT_EQ(jam_write_aca(buffer, 2, 0x1, 1), 2);
    EXPECT_EQ(jam_write_aca(buffer, 2, 0xFF, 8), -1);
    jam_write_aca(nullptr, 0, 0, 0);
    // After the reset the first byte is written afresh, so nothing of the earlier FD remains.
    EXPECT_EQ(jam_write_aca(buffer, 2, 0x0, 8), 1);
    EXPECT_EQ(buffer[0], 0x00);
}

} // namespace
