#pragma once

// The byte forms of the TKE files the converters write: numbers, data
// blocks (full or compressed, one choice per block), the one-byte-run
// variant of the first TKE version and the file CRC.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tke {

using Bytes = std::vector<unsigned char>;

// Seven bits a byte, least significant group first, bit 7 on all but the last.
void PutNumber(Bytes& out, unsigned long long value);

// The data block of `bits` bits held in `row` (ceil(bits/8) bytes, the first
// shifted bit in the most significant bit of byte 0). `compressed`: the
// type byte and the best form; else the bytes as they are.
void PutBlock(Bytes& out, const unsigned char* row, long bits, bool compressed);

// The first version's compressed block: the same choice of form, with runs
// counted in one byte (a longer run goes on as a new run).
void PutBlockV1(Bytes& out, const unsigned char* row, long bits, bool compressed);

// The blocks of the last few rows one writer made, for PutBlock and
// PutBlockV1 apart: a row that comes again costs a comparison, not a
// compression. A writer that keeps its own looks none up per block.
class BlockCache {
public:
    BlockCache();
    ~BlockCache();
    BlockCache(const BlockCache&) = delete;
    BlockCache& operator=(const BlockCache&) = delete;

    void Put(Bytes& out, const unsigned char* row, long bits, bool compressed);
    void PutV1(Bytes& out, const unsigned char* row, long bits, bool compressed);

private:
    struct Recent;
    std::unique_ptr<Recent> m_recent;
    std::unique_ptr<Recent> m_recentV1;
};

// The file CRC: CRC-16 (reflected 0xA001, start 0) of the bytes, each taken
// with its bit order reversed.
uint16_t FileCrc(const unsigned char* data, size_t size);
// The CRC of more bytes, continuing from `crc`.
uint16_t UpdateFileCrc(uint16_t crc, const unsigned char* data, size_t size);

// 0x65, the CRC high byte, low byte, then the file.
Bytes WithCrcPrefix(const Bytes& file);

} // namespace tke
