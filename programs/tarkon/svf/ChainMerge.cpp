/*
 * Joins the SVF files of the single devices into one chain file, rewriting each part's header and
 * trailer statements to fit the device's place in the chain. PartMerge does the rewriting line by
 * line: whole lines go straight to Line, while text in blocks goes through Take and a closing End,
 * which cut it into lines first. EntryFrame picks the frame and PairStatement spells it out.
 * MergeEntryNow can merge a part early into m_chainBody and marks its entry "MERGED";
 * MergeChainSVF later copies that body first and then merges the entries still marked "SVF".
 */
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/BString.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"

namespace {

// The result of fclose is dropped here, so a writer has to flush and check its stream before the
// File goes out of scope, as MergeChainSVF does.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The statement keyword a line starts with (after blanks), or empty.
std::string_view LeadingKeyword(std::string_view line)
{
    // "\tHDR 12 TDI(F0A);" gives "HDR", and "TDI(" gives "TDI" because the parenthesis ends the
    // word. A blank line gives an empty view. The result points into line, so it is valid only
    // while line is unchanged.
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    std::size_t end = start;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ';' && line[end] != '(')
        ++end;
    return line.substr(start, end - start);
}

bool IsComment(std::string_view line)
{
    const std::size_t start = line.find_first_not_of(" \t");
    // A blank line is not a comment, so it is copied through even when comments are left out.
    if (start == std::string_view::npos)
        return false;
    return line[start] == '!' || line.substr(start, 2) == "//";
}

} // namespace

namespace svfgen {

// "HDR 12 TDI(F0A);\n": the pattern, fitted to the length (cut at the top,
// filled with fill at the top), packed from the left with a short first
// byte, and broken after 39 bytes and then every 40.
std::string PairStatement(const char* keyword, int length, const std::string& pattern, char fill)
{
    std::string text = keyword;
    text += ' ';
    text += std::to_string(length);
    // Without a pattern the length stands alone, as in "HDR 0;".
    if (pattern.empty())
        return text + ";\n";
    // The pattern fitted to the length: its last `want` bits, or fill
    // bits before all of it.
    const std::size_t want = length > 0 ? static_cast<std::size_t>(length) : 0;
    // At most one of cut and filled is above zero. For a length of 12, a pattern of 16 characters
    // has its first 4 cut, and one of 8 characters gets 4 fill bits in front.
    const std::size_t cut = pattern.size() > want ? pattern.size() - want : 0;
    const std::size_t filled = want > pattern.size() ? want - pattern.size() : 0;
    const bool fillOne = fill == '1';
    auto bitAt = [&](std::size_t i) { return i < filled ? fillOne : pattern[cut + i - filled] == '1'; };
    // Two digits a byte and a line break every 40 bytes: a long chain's
    // frames are thousands of bits.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The odd bits go into the first byte so that every later one is a full 8. For 12 bits, head
    // is 4: "F" is written first, then "0A".
    const std::size_t head = want % 8;
    // Room for the worst case, taken once so that out stays valid while writing: 5 characters for
    // " TDI(", two digits a byte, 5 a line break and 3 for the ending. The sizes are rounded up
    // and the surplus is cut off at the end.
    const std::size_t start = text.size() + 5;
    text.resize(start + 2 * (want / 8 + 1) + 5 * (want / 320 + 1) + 3);
    char* out = text.data() + start;
    std::memcpy(out - 5, " TDI(", 5);
    std::size_t pos = 0;
    int bytes = 0;
    while (pos < want) {
        const bool first = pos == 0;
        const std::size_t width = (first && head != 0) ? head : 8;
        unsigned value = 0;
        // The quick path needs a full byte lying wholly inside the pattern, which also keeps the
        // 8-byte read within its text. A byte that touches the fill, or the short first one, goes
        // bit by bit through bitAt.
        if (pos >= filled && width == 8) {
            const char* b = pattern.data() + cut + (pos - filled);
            std::uint64_t eight = 0;
            std::memcpy(&eight, b, 8);
            // With its lowest bit cleared, only '0' and '1' leave 0x30, so one comparison checks
            // all eight characters. The multiplication relies on the first character being the
            // lowest byte, hence the little-endian test: "10000000" gives 0x80. Other text takes
            // the loop, where anything but '1' counts as 0.
            if (std::endian::native == std::endian::little && (eight & 0xFEFEFEFEFEFEFEFEull) == 0x3030303030303030ull) {
                // Eight '0'/'1' characters: their low bits gathered, the
                // first character the highest.
                value = static_cast<unsigned>(((eight & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
            } else {
                for (int k = 0; k < 8; ++k)
                    value = (value << 1) | (b[k] == '1' ? 1u : 0u);
            }
        } else {
            for (std::size_t k = 0; k < width; ++k)
                value = (value << 1) | (bitAt(pos + k) ? 1u : 0u);
        }
        pos += width;
        // True before the 40th, 80th and each further 40th byte, which leaves 39 on the first line
        // and 40 on those after it.
        if (bytes > 0 && bytes % 40 == 39) {
            std::memcpy(out, "\n\t\t\t ", 5);
            out += 5;
        }
        // A first byte of four bits or fewer is a single digit; every other byte has two.
        if (!(first && width <= 4))
            *out++ = kDigits[value >> 4];
        *out++ = kDigits[value & 0xF];
        ++bytes;
    }
    std::memcpy(out, ");\n", 3);
    out += 3;
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

} // namespace svfgen

namespace svfgen {

PartMerge::PartMerge(std::FILE* out, HeaderTrailerInfo frame, bool comments)
    : m_out(out), m_frame(std::move(frame)), m_comments(comments)
{
}

// Takes one line without its line end and may change the caller's string. The order of the tests
// matters: the rest of a replaced statement has to be dropped before its text can be taken for a
// new keyword.
void PartMerge::Line(std::string& line)
{
    // A failed write is only remembered and the merge goes on; the caller asks Good() at the end.
    const auto write = [this](std::string_view text) {
        if (!svfgen::WriteCrlf(m_out, text))
            m_good = false;
    };
    // The replaced statement runs on until a line with a semicolon, and that line is dropped whole
    // as well.
    if (m_skipToEnd) {
        m_skipToEnd = line.find(';') == std::string::npos;
        return;
    }
    std::string replacement;
    bool replaced = true;
    const std::string_view keyword = IsComment(line) ? std::string_view() : LeadingKeyword(line);
    // The F forms become empty frames, the plain forms take the chain's frame, and the U forms
    // further down keep their own values. Short instruction patterns are filled with ones, the
    // JTAG BYPASS code, and data patterns with zeros.
    if (keyword == "FHDR")
        replacement = "HDR 0;\n";
    else if (keyword == "FTDR")
        replacement = "TDR 0;\n";
    else if (keyword == "FHIR")
        replacement = "HIR 0;\n";
    else if (keyword == "FTIR")
        replacement = "TIR 0;\n";
    else if (keyword == "HDR")
        replacement = svfgen::PairStatement("HDR", m_frame.hdrLength, m_frame.hdrPattern, '0');
    else if (keyword == "HIR")
        replacement = svfgen::PairStatement("HIR", m_frame.hirLength, m_frame.hirPattern, '1');
    else if (keyword == "TDR")
        replacement = svfgen::PairStatement("TDR", m_frame.tdrLength, m_frame.tdrPattern, '0');
    else if (keyword == "TIR")
        replacement = svfgen::PairStatement("TIR", m_frame.tirLength, m_frame.tirPattern, '1');
    else
        replaced = false;
    if (replaced) {
        write(replacement);
        m_skipToEnd = line.find(';') == std::string::npos;
        return;
    }
    if (keyword == "UHDR" || keyword == "UTDR") {
        // The statement itself, keyword without its mark, and an empty line
        // after it, as the chain files have always had.
        const std::size_t at = line.find(keyword);
        // "UHDR 3 TDI(7);" becomes "HDR 3 TDI(7);". keyword is a view into line, so it must not be
        // used after this erase.
        line.erase(at, 1);
        write(line + "\n\n");
        return;
    }
    // Only "//" in the first column is dropped; indented comments and those starting with '!'
    // stay.
    if (!m_comments && line.compare(0, 2, "//") == 0)
        return;
    line += '\n';
    write(line);
}

// A block may end anywhere, so the unfinished line waits in m_partial for the next call. A CR LF
// split between two blocks still works, as the CR is removed only once the LF has come.
void PartMerge::Take(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            m_partial.append(text);
            return;
        }
        m_partial.append(text.substr(0, end));
        // A line as a reader of the part file takes it: without CR LF.
        if (!m_partial.empty() && m_partial.back() == '\r')
            m_partial.pop_back();
        Line(m_partial);
        m_partial.clear();
        text.remove_prefix(end + 1);
    }
}

// Must follow the last Take, or a final line without a line feed is lost.
void PartMerge::End()
{
    if (m_partial.empty())
        return;
    if (m_partial.back() == '\r')
        m_partial.pop_back();
    Line(m_partial);
    m_partial.clear();
}

} // namespace svfgen

bool CGenerateSVFDlg::EntryFrame(const SequentialSvfEntry& entry, HeaderTrailerInfo& frame)
{
    // A frame from m_chainPatterns wins when the entry names a chain device; otherwise the frame
    // stored in the entry serves, and that way cannot fail.
    if (entry.chainDevice >= 0 && m_chainPatterns)
        return m_chainPatterns->Frame(entry.chainDevice, frame);
    frame = entry.frame;
    return true;
}

namespace {

// Merges one part file into out; 1, kCannotOpen when the file cannot be
// read, kRefused when its frame cannot be cut.
int MergePartFile(std::FILE* out, const std::string& path, HeaderTrailerInfo frame, bool comments, bool& written)
{
    File part(std::fopen(path.c_str(), "rb"));
    if (!part)
        return CGenerateSVFDlg::kCannotOpen;
    // A new PartMerge for each part, so a statement left open at the end of one file cannot
    // swallow lines of the next.
    svfgen::PartMerge merge(out, std::move(frame), comments);
    std::string line;
    while (svfgen::ReadLine(part.get(), line))
        merge.Line(line);
    // written is only ever cleared here, so a caller can pass the same flag through several parts.
    if (!merge.Good())
        written = false;
    return 1;
}

} // namespace

// Returns 0 both after a merge and when there is nothing to do: no chain body is open, or the
// entry is not an "SVF" part.
int CGenerateSVFDlg::MergeEntryNow(SequentialSvfEntry& entry)
{
    if (m_chainBody == nullptr || entry.kind != "SVF")
        return 0;
    HeaderTrailerInfo frame;
    if (!EntryFrame(entry, frame))
        return kRefused;
    bool written = true;
    const int rc = MergePartFile(m_chainBody, entry.path, std::move(frame), m_bWriteComments != 0, written);
    if (rc < 0)
        return rc;
    svfgen::RemoveFile(entry.path);
    // The part's file is gone now, and the new kind keeps MergeChainSVF from looking for it.
    entry.kind = "MERGED";
    entry.path.clear();
    return written ? 0 : kCannotOpen;
}

int CGenerateSVFDlg::MergeChainSVF(int deviceCount, const std::vector<SequentialSvfEntry>& entries, const char* svfFile,
                                   const char* header, int startState, int endState)
{
    // A sequential run starts a new file with its own header and state statements; otherwise the
    // parts are appended to what the file already holds.
    const bool sequential = m_bSequentialEnableDisable != 0;
    File out(svfgen::OpenForWriting(svfgen::Str(svfFile), sequential ? "wb" : "ab"));
    if (!out) {
        NoteWriteFailure(svfFile);
        return kCannotOpen;
    }
    std::FILE* f = out.get();
    if (sequential) {
        if (!svfgen::Empty(header) && m_bWriteComments && m_bWriteHeader)
            svfgen::WriteCrlf(f, header);
        // State 2 selects IDLE, and any other value RESET; endState is read the same way.
        if (m_bWriteReset)
            svfgen::WriteCrlf(f, startState == 2 ? "\nSTATE IDLE;\n" : "\nSTATE RESET;\n");
    } else {
        svfgen::WriteCrlf(f, "\n");
    }

    // The parts merged while the chain was built, whole.
    if (m_chainBody != nullptr) {
        // The body was written through this same stream, which C allows to be read only after a
        // flush or a seek. The stream is not closed here.
        if (std::fflush(m_chainBody) != 0 || std::fseek(m_chainBody, 0, SEEK_SET) != 0)
            return kCannotOpen;
        char block[1 << 16];
        // A short write just ends the loop: the error stays set on f and the ferror check at the
        // end reports it.
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, m_chainBody)) > 0;) {
            if (std::fwrite(block, 1, n, f) != n)
                break;
        }
        // fread returns 0 at the end and on an error alike; this tells them apart.
        if (std::ferror(m_chainBody) != 0)
            return kCannotOpen;
    }
    bool written = true;
    for (int i = 0; i < deviceCount && i < static_cast<int>(entries.size()); ++i) {
        const SequentialSvfEntry& entry = entries[static_cast<std::size_t>(i)];
        if (entry.kind != "SVF")
            continue;
        HeaderTrailerInfo frame;
        if (!EntryFrame(entry, frame))
            return kRefused;
        if (const int rc = MergePartFile(f, entry.path, std::move(frame), m_bWriteComments != 0, written); rc < 0)
            return rc;
    }
    if (sequential && m_bWriteReset)
        svfgen::WriteCrlf(f, endState == 2 ? "\nSTATE IDLE;\n" : "\nSTATE RESET;\n");
    // The direct WriteCrlf calls above go unchecked, so their errors are caught here. The flush
    // brings out failures that would otherwise show only at the close.
    if (!written || std::fflush(f) != 0 || std::ferror(f) != 0) {
        NoteWriteFailure(svfFile);
        return kCannotOpen;
    }
    return 1;
}
