// The save of a TKE file opened as SVF text: each edit of a table, made to
// the text of a file the converter wrote with its comments, gives a file
// that reads back as the edited text; what lies outside the edit keeps its
// bytes; a scan longer than MEMSIZE makes it grow.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "programs/svfstepper/files/TkeSplice.h"
#include "tkprocessor/TkeDecoder.h"
#include "tools/tke/SvfToTke.h"

namespace {

using svfstepper::TkeOriginal;

// Takes a TKE file through an edit and back: an SVF sample is encoded in memory, read as lines of
// text, changed, spliced into the original bytes and decoded again. SpliceTke is handed RecordsOf
// as its converter, so edited lines go through the same Convert helper that made the file. Equal
// text shows that the edit arrived, and a common head and tail of bytes shows that the rest was
// kept. The views given to SpliceTke point into local vectors of strings, which must stay alive
// and unchanged during the call.
const char* const kSvf = "! IDCODEs\n"
                         "FREQUENCY 1E6 HZ;\n"
                         "SIR 8 TDI (FE);\n"
                         "// the read\n"
                         "SDR 32 TDI (00000000) TDO (3C7E2EFB) MASK (FFFFFFFF);\n"
                         "SDR 32 TDI (A5A55A5A);\n"
                         "STATE IDLE;\n";

// PreScan runs first, because the mem value it is handed goes on to Convert. A refusal by either
// step comes back as an empty string, which callers have to test for.
std::string Convert(tke::Program program, const std::string& svf, bool comments, bool compress = true)
{
    std::vector<tke::Entry> entries(1);
    entries[0].fromText = true;
    entries[0].text = svf;
    tke::Settings settings;
    settings.comments = comments;
    settings.compress = compress;
    long mem = 0;
    std::string failed;
    if (tke::PreScan(program, entries, settings, mem, failed) != tke::kOk)
        return {};
    const tke::Outcome out = tke::Convert(program, entries, settings, mem, [](const std::string&) {});
    return out.code == tke::kOk ? std::string(out.file.begin(), out.file.end()) : std::string();
}

// The converter of the save, in the process: svf2tke10's records.
bool RecordsOf(const std::string& svf, bool compressed, std::string& records, std::uint32_t& mem, std::string& error)
{
    // The data encoding must be the one the caller names, or the new records could not stand among
    // the file's own, so the compressed flag is passed straight on.
    const std::string file = Convert(tke::Program::Svf2Tke10, svf, false, compressed);
    if (file.empty() || !svfstepper::ConverterRecords(file, records, mem)) {
        error = "the converter refused:\n" + svf;
        return false;
    }
    return true;
}

std::string Text(const std::string& tke)
{
    std::string text;
    EXPECT_EQ(svfstepper::TkeToSvfText(reinterpret_cast<const unsigned char*>(tke.data()), tke.size(), text), 0);
    return text;
}

// Puts newlines between the lines and none after the last. A text that ends in a newline therefore
// needs a final empty line to be rebuilt exactly.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    return text;
}

TEST(TkeSplice, EachEditReadsBackAsTheTextAndTheRestKeepsItsBytes)
{
    const std::string file = Convert(tke::Program::Svf2Tke11, kSvf, true);
    ASSERT_FALSE(file.empty());
    TkeOriginal original;
    ASSERT_TRUE(svfstepper::ReadTkeOriginal(file, original));
    std::vector<std::string> lines;
    for (const std::string_view l : svfstepper::SplitLines(original.text))
        lines.emplace_back(l);
    // Searches the unedited lines, even when an edit is changing its own copy. An index stays
    // right for the copy as long as nothing was inserted or erased before it; a line not found
    // gives lines.size().
    const auto at = [&](const std::string& text) {
        return static_cast<int>(std::find(lines.begin(), lines.end(), text) - lines.begin());
    };
    // The slashes are doubled because the comment record holds the SVF line with its own, and the
    // reader puts another pair in front.
    ASSERT_LT(at("// // the read"), static_cast<int>(lines.size())) << original.text;
    ASSERT_LT(at("\t\tTDO (3C7E2EFB)"), static_cast<int>(lines.size())) << original.text;

    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> edit;
        // False where new records land directly before the closing ones, so that a shorter common
        // tail is accepted.
        bool lastKept = true; // the records before the end opcode are the original's
    };
    // The insertion at end() - 3 goes above the closing comment, the STATE RESET line and the
    // empty string after the last newline. Changing the TDO line touches one line of a scan that
    // spans several, so the whole statement has to be encoded again.
    const Case cases[] = {
        {"CommentChanged", [&](auto& l) { l[at("// // the read")] = "// // the first read"; }},
        {"CommentGone", [&](auto& l) { l.erase(l.begin() + at("// // the read")); }},
        {"LineInsideAScan", [&](auto& l) { l[at("\t\tTDO (3C7E2EFB)")] = "\t\tTDO (3C7E2EF0)"; }},
        {"StatementAddedBeforeTheFraming",
         [&](auto& l) { l.insert(l.end() - 3, std::string("SIR 8 TDI (FF);")); }, false},
        {"MemsizeSet", [&](auto& l) { l[at("// MEMSIZE 32")] = "// MEMSIZE 200"; }},
        {"TwoEditsApart",
         [&](auto& l) {
             l[at("SDR 32 TDI (A5A55A5A);")] = "SDR 32 TDI (5A5AA5A5);";
             l[at("SIR 8 TDI (FE);")] = "SIR 8 TDI (FD);";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> edited = lines;
        c.edit(edited);
        std::vector<std::string_view> views(edited.begin(), edited.end());
        std::string saved, error;
        ASSERT_TRUE(svfstepper::SpliceTke(original, views, RecordsOf, saved, error)) << error;
        EXPECT_EQ(Text(saved), Joined(edited));
        const tkedecode::Header h = tkedecode::ReadHeader(reinterpret_cast<const unsigned char*>(saved.data()), saved.size());
        EXPECT_EQ(h.version, tkedecode::Version::k30) << "the file keeps its version";
        EXPECT_TRUE(h.hasCrc && h.CrcMatches());
        // Apart from the CRC the file is the original with one stretch (or
        // two, for two edits) in place of another.
        std::size_t head = 3, tail = 0;
        // Starts at 3 to pass over the 0x65 opcode and the two CRC bytes, which change with the
        // content.
        while (head < file.size() && head < saved.size() && file[head] == saved[head])
            ++head;
        // Bounded by what the head left over, so that no byte is counted in both.
        while (tail < file.size() - head && tail < saved.size() - head &&
               file[file.size() - 1 - tail] == saved[saved.size() - 1 - tail])
            ++tail;
        EXPECT_GT(head, original.map.bodyFrom) << "the first records are the original's";
        EXPECT_GT(tail, c.lastKept ? 2u : 0u) << "the last records are the original's";
    }

    // No edit: the very same bytes.
    std::vector<std::string_view> same(lines.begin(), lines.end());
    std::string saved, error;
    ASSERT_TRUE(svfstepper::SpliceTke(original, same, RecordsOf, saved, error));
    // Covers the CRC as well, which the loop above leaves out of its comparison.
    EXPECT_EQ(saved, file);
}

TEST(TkeSplice, ALongerScanMakesMemsizeGrow)
{
    const std::string file = Convert(tke::Program::Svf2Tke10, kSvf, false);
    TkeOriginal original;
    ASSERT_TRUE(svfstepper::ReadTkeOriginal(file, original));
    std::vector<std::string> lines;
    for (const std::string_view l : svfstepper::SplitLines(original.text))
        lines.emplace_back(l);
    const auto state = std::find(lines.begin(), lines.end(), "STATE IDLE;");
    ASSERT_NE(state, lines.end());
    *state = "SDR 96 TDI (00000000000000000000FFFF);";
    std::vector<std::string_view> views(lines.begin(), lines.end());
    std::string saved, error;
    ASSERT_TRUE(svfstepper::SpliceTke(original, views, RecordsOf, saved, error)) << error;
    const std::string text = Text(saved);
    // The sample's longest scan has 32 bits and the new one 96, that is 24 hex digits. The old
    // value must be replaced, not joined by a second MEMSIZE line.
    EXPECT_NE(text.find("// MEMSIZE 96\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("// MEMSIZE 32"), std::string::npos) << text;
    EXPECT_NE(text.find("SDR 96 TDI (00000000000000000000FFFF);"), std::string::npos) << text;
}

} // namespace
