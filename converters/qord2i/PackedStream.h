#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qord2i {

constexpr uint32_t kBlockBytes = 65280;
constexpr uint64_t kBlockBits = uint64_t{kBlockBytes} * 8;

// A bit-addressable stream in blocks of 65,280 zeroed bytes, most significant
// bit first within a byte.
class PackedStream {
public:
    // Blocks for the given number of bits; false when out of memory.
    bool Allocate(uint64_t bits);
    size_t BlockCount() const { return m_blocks.size(); }

    bool Get(uint64_t p) const { return (Byte(p) >> (7 - (p & 7))) & 1; }
    void Set(uint64_t p, bool on)
    {
        uint8_t& b = Byte(p);
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (p & 7));
        b = on ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
    }

private:
    uint8_t& Byte(uint64_t p) { return m_blocks[p / kBlockBits][(p / 8) % kBlockBytes]; }
    const uint8_t& Byte(uint64_t p) const { return m_blocks[p / kBlockBits][(p / 8) % kBlockBytes]; }

    std::vector<std::unique_ptr<uint8_t[]>> m_blocks;
};

// Reads a stream's bits in order.
class StreamReader {
public:
    explicit StreamReader(const PackedStream& stream, uint64_t from = 0) : m_stream(stream), m_pos(from) {}
    bool Next() { return m_stream.Get(m_pos++); }
    uint64_t Position() const { return m_pos; }

private:
    const PackedStream& m_stream;
    uint64_t m_pos;
};

} // namespace qord2i
