#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "widgets/models/TextBuffer.h"

namespace fuzz {

// A dialect's colouring of every line of a buffer: the same state whether
// or not blocks are asked for, blocks in order and inside the line, only
// the editors' colours, at most three blocks per character.
inline void CheckColours(const widgets::CTextBuffer& b, const widgets::TextDialect& dialect)
{
    std::uint32_t state = 0;
    std::vector<widgets::ColorBlock> blocks; // one buffer for every line
    for (int l = 0; l < b.GetLineCount(); ++l) {
        const std::string_view line = b.Line(l);
        blocks.clear();
        const std::uint32_t next = dialect.ScanLineColors(state, line, &blocks);
        Require(dialect.ScanLineColors(state, line, nullptr) == next, "the same state without blocks");
        int last = 0;
        for (const widgets::ColorBlock& block : blocks) {
            Require(block.start >= last && block.start <= static_cast<int>(line.size()), "blocks in order");
            Require(block.color == 2 || block.color == 6 || block.color == 7 || block.color == 8 ||
                        block.color == 10 || block.color == 11,
                    "a colour of the table");
            last = block.start;
        }
        Require(blocks.size() <= 3 * line.size() + 1, "at most three blocks per character");
        state = next;
    }
}

} // namespace fuzz
