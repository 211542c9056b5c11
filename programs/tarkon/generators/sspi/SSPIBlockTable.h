#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DeviceInfo;

// One block of the slave-SPI data file's table: a data field taken out of
// the algorithm file (or the fuse data, block 4) and referenced by its id.
class CSSPIDataBlock {
public:
    CSSPIDataBlock(unsigned char id, unsigned char kind, int length, bool compressed)
        : m_id(id), m_kind(kind), m_length(length), m_compressed(compressed)
    {
    }

    void AppendBytes(const unsigned char* data, int count);
    // Replaces the bytes by every remaining byte of the open file.
    void ReadFromFile(std::FILE* file);

    unsigned char GetId() const { return m_id; }
    unsigned char GetKind() const { return m_kind; }
    int GetLength() const { return m_length; }
    bool IsCompressed() const { return m_compressed; }
    const std::vector<unsigned char>& GetBytes() const { return m_bytes; }
    void SetBytes(std::vector<unsigned char> bytes) { m_bytes = std::move(bytes); }

private:
    unsigned char m_id;
    unsigned char m_kind;
    int m_length;
    bool m_compressed;
    std::vector<unsigned char> m_bytes;
};

// Rewrites a slave-SPI algorithm and data file pair (formats 2.0 to 4.0):
// every data field of two bytes or more leaves the algorithm file for a
// numbered block of the data file, and the algorithm file keeps a one-byte
// reference (0x27, id). Blocks 1, 5, 6 and 7 are fixed by the command they
// follow, block 4 is the fuse data, generic blocks are numbered from 8.
class CSSPIBlockTable {
public:
    enum : int { kFailed = -1 };
    // One shift carries at most this many data bytes.
    static constexpr int kMaxFieldBytes = 32767;
    static constexpr int kHeaderSize = 256;

    CSSPIBlockTable();

    // Reads the algorithm file and builds the table and the rewritten
    // algorithm bytes; the data file is read only when the algorithm refers
    // to it. Neither file is changed here (WriteFiles writes both), so a
    // failure at any point leaves the writer's pair as it was. 0, or
    // kFailed for a file that breaks the format or the table's limits; an
    // algorithm file that cannot be read gives 0 and nothing to write.
    int SplitAlgorithmFile(const char* algorithmPath, const char* dataPath, int fuseCount, DeviceInfo* record);
    // The same on bytes in memory; readData fills the data file's bytes
    // (false when it cannot be read).
    int Split(const std::vector<unsigned char>& algorithm,
              const std::function<bool(std::vector<unsigned char>&)>& readData, int fuseCount, bool juvo2);

    // Replaces both files: the rewritten algorithm and the data file with
    // its block table. Both are written beside their targets and renamed
    // only when both are complete. Not negative, or kFailed.
    int WriteFiles(const char* algorithmPath, const char* dataPath);

    // The data file's bytes: header, table and blocks; empty when a length
    // or an offset does not fit its field.
    std::vector<unsigned char> DataFileBytes() const;
    const std::vector<unsigned char>& AlgorithmBytes() const { return m_output; }

    void Clear();
    bool HasBlock(int id) const;
    // The id of the first block that the data's field may refer to, or 0.
    int FindBlock(const unsigned char* data, int count) const;
    const std::vector<std::unique_ptr<CSSPIDataBlock>>& GetBlocks() const { return m_blocks; }
    const unsigned char* GetHeader() const { return m_header; }

private:
    class Pass;

    std::vector<std::unique_ptr<CSSPIDataBlock>> m_blocks;
    std::vector<unsigned char> m_output;
    std::uint8_t m_genericCount = 0;
    unsigned char m_header[kHeaderSize];
};
