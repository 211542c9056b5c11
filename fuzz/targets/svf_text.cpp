// SvfStepper's editor on any bytes: a loaded line ends at its first NUL and
// keeps every byte before it, the colouring gives blocks in order from
// known colours whether or not they are asked for, and the line model
// finds statements only inside the text.
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "programs/svfstepper/debug/SvfDialect.h"
#include "programs/svfstepper/debug/SvfLines.h"
#include "widgets/models/TextBuffer.h"

namespace {

using svfstepper::SvfDialect;

void CheckColours(const widgets::CTextBuffer& b)
{
    std::uint32_t state = 0;
    for (int l = 0; l < b.GetLineCount(); ++l) {
        const std::string_view line = b.Line(l);
        fuzz::Require(line.find('\0') == std::string_view::npos, "no NUL in a line");
        std::vector<widgets::ColorBlock> blocks;
        const std::uint32_t next = SvfDialect::Instance().ScanLineColors(state, line, &blocks);
        fuzz::Require(SvfDialect::Instance().ScanLineColors(state, line, nullptr) == next,
                      "the same state without blocks");
        int last = 0;
        for (const widgets::ColorBlock& block : blocks) {
            fuzz::Require(block.start >= last && block.start <= static_cast<int>(line.size()), "blocks in order");
            fuzz::Require(block.color == 2 || block.color == 6 || block.color == 7 || block.color == 8 ||
                              block.color == 10 || block.color == 11,
                          "a colour of the table");
            last = block.start;
        }
        fuzz::Require(blocks.size() <= 3 * line.size() + 1, "at most three blocks per character");
        state = next;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    widgets::CTextBuffer b(&SvfDialect::Instance());
    b.LoadFromText(bytes);
    CheckColours(b);
    if (bytes.find('\0') == std::string::npos)
        fuzz::Require(b.Text() == bytes, "without a NUL the lines joined again are the file");

    svfstepper::SvfLines lines(b);
    const int count = lines.GetLineCount();
    for (int l = 0; l < count; ++l) {
        const int next = lines.GetNextValidLine(l);
        fuzz::Require(next == -1 || (next > l && next <= count), "the next statement lies after the line");
        const int prev = lines.GetPrevValidLine(l);
        fuzz::Require(prev >= -1 && prev < count, "the previous statement is a line of the text");
        lines.GetTextWithoutComments({0, l}, {0, next < 0 ? count : next});
    }
    return 0;
}
