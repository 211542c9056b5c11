/*
 * Allocates the zeroed blocks behind a bit stream, dropping any earlier ones first.
 */
#include "converters/qord2i/PackedStream.h"

#include <new>

namespace qord2i {

bool PackedStream::Allocate(uint64_t bits)
{
    m_blocks.clear();
    // Rounds up with room to spare: 522240 bits get two blocks, and zero bits get one.
    const uint64_t count = (bits / 8 + 2) / kBlockBytes + 1;
    try {
        m_blocks.reserve(count);
        for (uint64_t i = 0; i < count; ++i)
            m_blocks.emplace_back(new uint8_t[kBlockBytes]());
    } catch (const std::bad_alloc&) {
        m_blocks.clear();
        return false;
    }
    return true;
}

} // namespace qord2i
