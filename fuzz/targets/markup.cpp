// The page mark-up: any text parsed into lines of runs.
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "widgets/models/MarkupDoc.h"

// Parses the input as one page, walks the runs of each line, then hands the same raw text to the
// static colour and size readers, whose results are ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CMarkupDoc doc;
    doc.Parse(text);
    std::size_t runs = 0;
    for (std::size_t i = 0; i < doc.GetLineCount(); ++i) {
        for (const auto& run : doc.GetLine(i)) {
            fuzz::Require(!run->m_strText.empty(), "no run is empty");
            runs += run->m_strText.size();
        }
    }
    // The bound is on the total, so mark-up may drop out, but text repeated across runs can fail
    // it.
    fuzz::Require(runs <= size, "runs hold no more text than the page");
    COLORREF colour = 0;
    CMarkupDoc::ReadColor(text, MarkupSystem::Defaults(), colour);
    CMarkupDoc::ReadSize(text);
    return 0;
}
