#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "converters/qord2i/Packing.h"

namespace qord2i {

// Run-length coding of a fill byte: a fill byte is written and opens a run,
// the further fill bytes are counted (0 to 255) and the count follows the run.
class RunLengthCoder {
public:
    RunLengthCoder(std::vector<uint8_t>& out, uint8_t fill) : m_out(out), m_fill(fill) {}
    void Push(uint8_t byte);
    // Closes an open run with its count.
    void Close();

private:
    std::vector<uint8_t>& m_out;
    uint8_t m_fill;
    bool m_inRun = false;
    int m_count = 0;
};

// The writers of a held packing: the bytes of each file, or a result code.
int TkeBytes(const Packing& packing, bool compress, std::vector<uint8_t>& out);
int PackedStreamBytes(const Packing& packing, bool compress, std::vector<uint8_t>& out);
int StrippedStreamBytes(const Packing& packing, int mode, std::vector<uint8_t>& out);

// Replaces the target with the bytes only once they are all written (the
// old file's mode kept, a link's target replaced); -8 when it cannot be
// written.
int WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace qord2i
