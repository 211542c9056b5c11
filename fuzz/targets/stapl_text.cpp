// StaplStepper's editor on any bytes: the loader keeps every byte (the lines
// joined again are the file), the colouring gives blocks in order from
// known colours whether or not they are asked for, an edit undone gives the
// text back exactly, and a save's CRC statement holds the CRC of the bytes
// before it.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTextColours.h"
#include "programs/staplstepper/debugger/StaplDialect.h"
#include "widgets/models/TextBuffer.h"

using staplstepper::StaplDialect;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    widgets::CTextBuffer b(&StaplDialect::Instance());
    b.LoadFromText(bytes);
    fuzz::Require(b.Text() == bytes, "the lines joined again are the file");
    fuzz::Require(b.ProgramImage() == bytes, "the program image is the file");
    fuzz::CheckColours(b, StaplDialect::Instance());

    const widgets::SaveImage image = b.BuildSaveImage(b.GetLineEndMode());
    const int crcLine = staplstepper::FindCrcStatementLine(bytes, image.lineStarts);
    const std::size_t at = crcLine < 0 ? bytes.size() : image.lineStarts[static_cast<std::size_t>(crcLine)];
    fuzz::Require(image.text.compare(0, at, bytes, 0, at) == 0, "the bytes before the CRC statement stay");
    // A new statement goes on a line of its own: after a last line without
    // its line end, one is added, and the CRC covers it.
    std::string before = bytes.substr(0, at);
    if (crcLine < 0 && !before.empty() && !before.ends_with(image.lineEnd))
        before += image.lineEnd;
    fuzz::Require(image.text.compare(0, before.size(), before) == 0, "a new statement starts a line");
    char statement[16];
    std::snprintf(statement, sizeof statement, "CRC %.4X;", staplstepper::StaplTextCrc(before));
    fuzz::Require(image.text.compare(before.size(), 9, statement) == 0,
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
