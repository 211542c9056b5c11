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

std::vector<unsigned char> VondraStream(const std::vector<std::vector<unsigned char>>& rows,
                                        const std::vector<unsigned char>& codes)
{
    std::vector<unsigned char> s = {0xFF, 0xF2, 0x00, 0x10, 0x00, 0xFF};
    std::vector<unsigned char> id = {0x5F, 0xFF};
    id.insert(id.end(), codes.begin(), codes.end());
    // The reversed ID of VD-64 (0x0D0C0B0A) is 0x50D030B0: its low 20 bits.
    id.insert(id.end(), {0x00, 0x30, 0xB0});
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

} // namespace modeltest
