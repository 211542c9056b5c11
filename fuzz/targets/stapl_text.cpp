// StaplStepper's editor on any bytes: the loader keeps every byte (the lines
// joined again are the file), the colouring gives blocks in order from
// known colours whether or not they are asked for, an edit undone gives the
// text back exactly, and a save's CRC statement holds the CRC of the bytes
// before it.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "programs/staplstepper/debugger/StaplDialect.h"
#include "widgets/models/TextBuffer.h"

namespace {

using staplstepper::StaplDialect;

void CheckColours(const widgets::CTextBuffer& b)
{
    std::uint32_t state = 0;
    for (int l = 0; l < b.GetLineCount(); ++l) {
        const std::string_view line = b.Line(l);
        std::vector<widgets::ColorBlock> blocks;
        const std::uint32_t next = StaplDialect::Instance().ScanLineColors(state, line, &blocks);
        fuzz::Require(StaplDialect::Instance().ScanLineColors(state, line, nullptr) == next,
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
    widgets::CTextBuffer b(&StaplDialect::Instance());
    b.LoadFromText(bytes);
    fuzz::Require(b.Text() == bytes, "the lines joined again are the file");
    fuzz::Require(b.ProgramImage() == bytes, "the program image is the file");
    CheckColours(b);

    const widgets::SaveImage image = b.BuildSaveImage(b.GetLineEndMode());
    const int crcLine = staplstepper::FindCrcStatementLine(bytes, image.lineStarts);
    const std::size_t at = crcLine < 0 ? bytes.size() : image.lineStarts[static_cast<std::size_t>(crcLine)];
    char statement[16];
    std::snprintf(statement, sizeof statement, "CRC %.4X;", staplstepper::StaplTextCrc(bytes.substr(0, at)));
    fuzz::Require(image.text.compare(0, at, bytes, 0, at) == 0, "the bytes before the CRC statement stay");
    fuzz::Require(image.text.compare(at, 9, statement) == 0,
                  "the statement holds the CRC of the bytes before it");

    // Everything deleted and undone, the input inserted and undone.
    const int last = b.GetLineCount() - 1;
    if (b.DeleteWithUndo(nullptr, 0, 0, last, b.GetLineLength(last), widgets::kActionDelete)) {
        widgets::TextPos p;
        b.Undo(p);
        fuzz::Require(b.Text() == bytes, "a deletion undone gives the text back");
    }
    int line = 0, ch = 0;
    if (b.InsertWithUndo(nullptr, 0, 0, bytes, line, ch, widgets::kActionPaste)) {
        widgets::TextPos p;
        b.Undo(p);
        fuzz::Require(b.Text() == bytes, "an insertion undone gives the text back");
    }
    return 0;
}
