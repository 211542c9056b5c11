// SvfStepper's editor on any bytes: a loaded line ends at its first NUL and
// keeps every byte before it, the colouring gives blocks in order from
// known colours whether or not they are asked for, and the line model
// finds statements only inside the text.
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTextColours.h"
#include "programs/svfstepper/debug/SvfDialect.h"
#include "programs/svfstepper/debug/SvfLines.h"
#include "widgets/models/TextBuffer.h"

namespace {

using svfstepper::SvfDialect;

// A loaded line ends at its first NUL.
void CheckNoNul(const widgets::CTextBuffer& b)
{
    for (int l = 0; l < b.GetLineCount(); ++l)
        fuzz::Require(b.Line(l).find('\0') == std::string_view::npos, "no NUL in a line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    widgets::CTextBuffer b(&SvfDialect::Instance());
    b.LoadFromText(bytes);
    CheckNoNul(b);
    fuzz::CheckColours(b, SvfDialect::Instance());
    if (bytes.find('\0') == std::string::npos)
        fuzz::Require(b.Text() == bytes, "without a NUL the lines joined again are the file");

    // From statement to statement, as the stepper walks: each look goes as
    // far as the next or the previous statement, so the walk is linear.
    svfstepper::SvfLines lines(b);
    const int count = lines.GetLineCount();
    int unended = 0; // LOOP lines without their end, each a look to the end of the text
    for (int l = 0; l < count;) {
        const int next = lines.GetNextValidLine(l);
        fuzz::Require(next == -1 || (next > l && next <= count), "the next statement lies after the line");
        const int prev = lines.GetPrevValidLine(l);
        fuzz::Require(prev >= -1 && prev < count, "the previous statement is a line of the text");
        lines.GetTextWithoutComments({0, l}, {0, next < 0 ? count : next});
        if (next > l)
            l = next;
        else if (++unended <= 16)
            ++l;
        else
            break;
    }
    return 0;
}
