#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace qord2i {

constexpr uint32_t kFuseBufferBytes = 58601;
constexpr uint32_t kFuseBufferFuses = kFuseBufferBytes * 8;

// Fuses of one device: fuse n lies in byte n / 8, bit 7 - (n mod 8).
class FuseBuffer {
public:
    FuseBuffer() : m_bytes(kFuseBufferBytes, 0) {}

    bool Get(uint32_t fuse) const { return (m_bytes[fuse >> 3] >> (7 - (fuse & 7))) & 1; }
    void Set(uint32_t fuse, bool on)
    {
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (fuse & 7));
        if (on)
            m_bytes[fuse >> 3] |= mask;
        else
            m_bytes[fuse >> 3] &= static_cast<uint8_t>(~mask);
    }
    void Fill(uint8_t value);
    // Every fuse from the given one to the end of the buffer set to 1.
    void SetOnesFrom(uint32_t fuse);
    // The JEDEC fuse checksum of fuses 0 to count - 1.
    uint16_t Checksum(uint32_t count) const;

private:
    std::vector<uint8_t> m_bytes;
};

// What a fuse file told besides its fuses.
struct FuseFileInfo {
    uint32_t fuseCount = 0;
    bool hadUes = false;
    int security = 0; // the G field
};

// Reads a JEDEC fuse file from just after its start-of-text character up to
// its end-of-text character into the buffer and checks the fuse checksum.
// 0, or -17 syntax, -10 fuses beyond the buffer, -9 a bad U field, -18 the
// checksum does not match.
int ReadFuseFile(std::FILE* file, FuseBuffer& buffer, FuseFileInfo& info);

} // namespace qord2i
