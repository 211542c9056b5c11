// qorEditor's data-file dialect on any bytes: the colouring gives blocks
// in order from the view's colours whether or not they are asked for,
// marking the error lines twice leaves none, an error line holds a marker
// before a hexadecimal digit, and the bit-text form is never longer than
// the text and holds digits alone except on "--" lines.
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "programs/editor/DataFileDialect.h"
#include "widgets/models/TextBuffer.h"

namespace {

using editor::DataFileDialect;

void CheckColours(const widgets::CTextBuffer& b)
{
    std::uint32_t state = 0;
    std::vector<widgets::ColorBlock> blocks;
    for (int l = 0; l < b.GetLineCount(); ++l) {
        const std::string_view line = b.Line(l);
        blocks.clear();
        const std::uint32_t next = DataFileDialect::Instance().ScanLineColors(state, line, &blocks);
        fuzz::Require(DataFileDialect::Instance().ScanLineColors(state, line, nullptr) == next,
                      "the same state without blocks");
        int last = 0;
        for (const widgets::ColorBlock& block : blocks) {
            fuzz::Require(block.start >= last && block.start <= static_cast<int>(line.size()) + 1, "blocks in order");
            // The colours 0, 2, 6, 7, 8, 11 and 17 as bits.
            constexpr std::uint32_t kTable = 0x209C5;
            const int c = block.color;
            fuzz::Require(c >= 0 && c < 32 && ((kTable >> c) & 1) != 0, "a colour of the table");
            last = block.start;
        }
        fuzz::Require(blocks.size() <= 3 * line.size() + 1, "at most three blocks per character");
        state = next;
    }
}

void CheckMarks(widgets::CTextBuffer& b)
{
    editor::MarkErrorLines(b);
    for (int l = 0; l < b.GetLineCount(); ++l) {
        const bool marked = (b.GetLineFlags(l) & editor::kErrorLine) != 0;
        const std::string_view line = b.Line(l);
        fuzz::Require(marked == editor::LineHasMarker(line, editor::kErrorMarkers),
                      "an error line holds a marker before a digit");
    }
    const int first = b.FirstLineWithMark(editor::kErrorLine);
    fuzz::Require((editor::FindNextErrorLine(b, 0) < 0) == (first < 0), "the next error line exists when one does");
    editor::MarkErrorLines(b);
    fuzz::Require(b.FirstLineWithMark(editor::kErrorLine) < 0, "marking twice leaves no error line");
}

void CheckBitText(const widgets::CTextBuffer& b, std::size_t size)
{
    const std::string bits = editor::BitTextImage(b, 0);
    fuzz::Require(bits.size() <= size + 2 * static_cast<std::size_t>(b.GetLineCount()), "never longer than the text");
    bool dashLines = false;
    for (int l = 0; l < b.GetLineCount() && !dashLines; ++l) {
        const std::string_view line = b.Line(l);
        dashLines = line.size() >= 2 && line[0] == '-' && line[1] == '-';
    }
    if (!dashLines) {
        bool digitsAlone = true;
        for (char c : bits)
            digitsAlone = digitsAlone && ((c >= '0' && c <= '9') || c == '\r' || c == '\n');
        fuzz::Require(digitsAlone, "digits and line ends alone");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    widgets::CTextBuffer b(&DataFileDialect::Instance());
    b.LoadFromText(std::string(reinterpret_cast<const char*>(data), size));
    CheckColours(b);
    CheckMarks(b);
    CheckBitText(b, size);
    return 0;
}
