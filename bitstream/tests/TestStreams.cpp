#include "bitstream/tests/TestStreams.h"

#include <random>

namespace modeltest {

std::vector<std::vector<unsigned char>> StructuredRows(int count, int width, unsigned seed)
{
    std::mt19937 gen(seed);
    const unsigned char frequent[] = {0x55, 0xAA, 0x0F, 0x80, 0x33};
    std::vector<std::vector<unsigned char>> rows;
    for (int r = 0; r < count; ++r) {
        std::vector<unsigned char> row(static_cast<std::size_t>((width + 7) / 8), 0x00);
        for (auto& b : row) {
            const unsigned roll = gen() % 10;
            if (roll < 2)
                b = frequent[gen() % 5];
            else if (roll == 2)
                b = static_cast<unsigned char>(gen());
        }
        if (width % 8 != 0)
            row[0] = static_cast<unsigned char>(row[0] & ((1u << (width % 8)) - 1));
        rows.push_back(row);
    }
    return rows;
}

namespace {

// The frame stream the NARV family shares: header, verify-ID frame of the
// five reserved or code bytes and the ID's low 20 bits, an FPGA section of
// data frames of the rows, the closing post amble and the dummy frame.
std::vector<unsigned char> NarvFamilyStream(const std::vector<std::vector<unsigned char>>& rows,
                                            const std::vector<unsigned char>& reserved, unsigned long jtagId)
{
    std::vector<unsigned char> s = {0xFF, 0xF2, 0x00, 0x10, 0x00, 0xFF};
    std::vector<unsigned char> id = {0x5F, 0xFF};
    id.insert(id.end(), reserved.begin(), reserved.end());
    // The bitstream holds the ID bit-reversed.
    unsigned long reversed = 0;
    for (int k = 0; k < 32; ++k)
        reversed |= ((jtagId >> k) & 1ul) << (31 - k);
    id.insert(id.end(), {static_cast<unsigned char>((reversed >> 16) & 0x0F), static_cast<unsigned char>(reversed >> 8),
                         static_cast<unsigned char>(reversed)});
    unsigned char sum = 0;
    for (unsigned char b : id)
        sum ^= b;
    s.insert(s.end(), id.begin(), id.end());
    s.insert(s.end(), {sum, 0xFF, 0xF2, 0xFF});
    auto frame = [&s](std::vector<unsigned char> body) {
        unsigned char x = 0;
        for (unsigned char b : body)
            x ^= b;
        s.insert(s.end(), body.begin(), body.end());
        s.insert(s.end(), {x, 0xFF});
    };
    frame({0x01, 0x00});
    for (const std::vector<unsigned char>& row : rows) {
        std::vector<unsigned char> body = {0x40};
        body.insert(body.end(), row.begin(), row.end());
        frame(body);
    }
    s.insert(s.end(), {0x3F, 0x00, 0x11, 0x22});
    s.insert(s.end(), 4, 0xFF);
    return s;
}

} // namespace

std::vector<unsigned char> VondraStream(const std::vector<std::vector<unsigned char>>& rows,
                                        const std::vector<unsigned char>& codes)
{
    return NarvFamilyStream(rows, codes, 0x0D0C0B0A);
}

std::vector<unsigned char> NarvStream(const std::vector<std::vector<unsigned char>>& rows, unsigned long jtagId)
{
    return NarvFamilyStream(rows, {1, 2, 3, 4, 5}, jtagId);
}

unsigned short BitSerialCrc16(const std::vector<unsigned char>& bytes)
{
    unsigned crc = 0;
    for (unsigned char b : bytes) {
        for (int k = 7; k >= 0; --k) {
            const bool top = (crc & 0x8000) != 0;
            const bool in = ((b >> k) & 1) != 0;
            crc = (crc << 1) & 0xFFFF;
            if (top != in)
                crc ^= 0x8005;
        }
    }
    return static_cast<unsigned short>(crc);
}

std::vector<unsigned char> CrcBytes(const std::vector<unsigned char>& bytes)
{
    const unsigned short v = BitSerialCrc16(bytes);
    return {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

std::vector<unsigned char> Juvo2Stream(int lead, bool sedFirst)
{
    std::vector<unsigned char> s(static_cast<std::size_t>(lead), 0xFF);
    s.insert(s.end(), {0xBD, 0xB3, 0xFF, 0xFF});
    std::vector<unsigned char> covered;
    auto feed = [&](const std::vector<unsigned char>& b) {
        s.insert(s.end(), b.begin(), b.end());
        covered.insert(covered.end(), b.begin(), b.end());
    };
    const std::vector<unsigned char> sed(8, 0xFF);
    s.insert(s.end(), 8, 0xFF); // verify ID
    feed({0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05});
    s.insert(s.end(), 4, 0xFF); // security
    feed({0x46, 0x00, 0x00, 0x00});
    feed({0x82, 0x80, 0x00, 0x01});
    feed(std::vector<unsigned char>(16, 0x3C));
    const std::vector<unsigned char> crc = CrcBytes(covered);
    s.insert(s.end(), crc.begin(), crc.end());
    feed({0xC2, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78});
    if (sedFirst)
        s.insert(s.end(), sed.begin(), sed.end());
    feed({0xF6, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01});
    feed({0xB2, 0x00, 0x00, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    if (!sedFirst)
        s.insert(s.end(), sed.begin(), sed.end());
    feed({0x5E, 0x00, 0x00, 0x00});
    s.insert(s.end(), 4, 0xFF);
    return s;
}

} // namespace modeltest
