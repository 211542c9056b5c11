/*
 * Makes the bytes of a TKE file again from the edited lines of its SVF text and converts as little
 * as it can. ReadTkeOriginal keeps bytes, text and map together; SpliceTke pairs old lines with
 * new ones through MatchLines and walks the map's units in order. A unit whose lines still stand
 * in one piece is copied byte for byte, and the new lines between such units go through a
 * RegionWriter, which appends records to the same output string. MEMSIZE is corrected once all
 * records are in place, and the CRC last, since it covers the bytes that step may move.
 */
#include "programs/svfstepper/files/TkeSplice.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "base/Blanks.h"
#include "tkprocessor/TkeDecoder.h"
#include "tools/tke/TkeBlock.h"

namespace svfstepper {

namespace {

namespace op = tkedecode::op;

// Has to stay equal to the marker TkeToSvf.cpp writes, without its line end. RegionWriter and
// WithoutReaderFraming know the reader's own lines by it, and a marker they did not know would be
// saved as a comment record.
constexpr std::string_view kFraming = "// TARKON EMBEDDED ADDED";
constexpr std::string_view kFramingReset = "STATE RESET;";
// Past this many changed lines the lines between the first and the last
// change are taken as changed: the search would cost more than it keeps.
constexpr int kMaxEdits = 1000;

// Only `s` is put in capitals, so `word` has to be given in capitals. The character after the word
// must not be a letter or digit: "frequency 1E6" starts with FREQUENCY, "FREQUENCYX" does not.
bool StartsWithWord(std::string_view s, std::string_view word)
{
    if (s.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) != word[i])
            return false;
    return s.size() == word.size() || !std::isalnum(static_cast<unsigned char>(s[word.size()]));
}

// For each line of a, the line of b it stays as (-1 for a line that went):
// a longest common subsequence by Myers' difference, over the part between
// the common head and tail. Nothing when more than kMaxEdits lines changed.
std::optional<std::vector<int>> MatchLines(const std::vector<std::string_view>& a,
                                           const std::vector<std::string_view>& b)
{
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    std::vector<int> match(a.size(), -1);
    int lo = 0;
    for (; lo < n && lo < m && a[lo] == b[lo]; ++lo)
        match[lo] = lo;
    int endA = n, endB = m;
    for (; endA > lo && endB > lo && a[endA - 1] == b[endB - 1]; --endA, --endB)
        match[endA - 1] = endB - 1;
    // With nothing left on one side the change is a pure insertion or deletion, and head and tail
    // have matched all there is. Old lines A B against new lines A X B give N = 0 and the match 0,
    // 2.
    const int N = endA - lo, M = endB - lo;
    if (N == 0 || M == 0)
        return match;
    const int most = std::min(N + M, kMaxEdits);
    // Shifts a diagonal k = x - y, which may be negative, to an index into v. The search reads k -
    // 1 and k + 1 as well: with most = 3, off is 4 and the indexes run from 0 to 8, the nine
    // entries v has.
    const int off = most + 1;
    std::vector<int> v(static_cast<std::size_t>(2 * most + 3), 0);
    std::vector<std::vector<int>> trace;
    const auto same = [&](int x, int y) { return a[lo + x] == b[lo + y]; };
    // Round d finds how far each diagonal gets with d changed lines. Old A B against new B C:
    // round 1 drops A and runs along B to (2, 1), round 2 adds C and reaches (2, 2). Going back
    // from there gives the match -1, 0.
    for (int d = 0; d <= most; ++d) {
        // The copy is taken before the round writes to v, so trace[d] holds the end points of
        // round d - 1. The way back relies on that.
        trace.push_back(v);
        for (int k = -d; k <= d; k += 2) {
            // A step down takes a new line and leaves x alone; the other step drops an old line
            // and moves x on by one. The edge diagonals have one neighbour from the round before,
            // hence the tests of k against d.
            const bool down = k == -d || (k != d && v[off + k - 1] < v[off + k + 1]);
            int x = down ? v[off + k + 1] : v[off + k - 1] + 1;
            int y = x - k;
            while (x < N && y < M && same(x, y))
                ++x, ++y;
            v[off + k] = x;
            if (x < N || y < M)
                continue;
            // Back along the path: the diagonal runs are the kept lines.
            int cx = N, cy = M;
            for (int e = d; e > 0; --e) {
                const std::vector<int>& pv = trace[static_cast<std::size_t>(e)];
                const int ck = cx - cy;
                const bool wasDown = ck == -e || (ck != e && pv[off + ck - 1] < pv[off + ck + 1]);
                const int pk = wasDown ? ck + 1 : ck - 1;
                const int px = pv[off + pk], py = px - pk;
                // The x right after the single step of round e. What lies between it and cx was
                // walked diagonally, so those lines are equal pairs.
                const int sx = wasDown ? px : px + 1;
                while (cx > sx) {
                    --cx, --cy;
                    match[lo + cx] = lo + cy;
                }
                cx = px, cy = py;
            }
            while (cx > 0 && cy > 0) {
                --cx, --cy;
                match[lo + cx] = lo + cy;
            }
            return match;
        }
    }
    // Reached only when the limit cut the search short. With N + M up to kMaxEdits a path exists
    // in any case: drop all N lines and add all M.
    return std::nullopt;
}

void PutNumber(std::string& out, std::uint32_t value)
{
    tke::Bytes bytes;
    tke::PutNumber(bytes, value);
    out.append(bytes.begin(), bytes.end());
}

// The new lines that no unit kept, as records: comment lines between
// statements become comment records (MEMSIZE and VENDOR their own records,
// the reader's framing nothing), the statements go to the converter.
class RegionWriter {
public:
    // Holds references to the converter and the output, so both must outlive the writer. SpliceTke
    // makes a new writer for each region, and its records land directly at the end of the file
    // being built.
    RegionWriter(const TkeRecordsOf& recordsOf, bool compressed, std::string& out)
        : m_recordsOf(recordsOf), m_compressed(compressed), m_out(out)
    {
    }
    // The first FREQUENCY before the region: the converter takes the first
    // one it reads, and times its clocks by it.
    void SetFrequency(std::string_view statement) { m_frequency = std::string(statement); }
    bool Line(std::string_view line, std::string& error);
    bool Flush(std::string& error);
    std::uint32_t Mem() const { return m_mem; }
    // Where the first MEMSIZE record written stands in the output (npos: none).
    std::size_t MemAt() const { return m_memAt; }

private:
    bool Special(std::string_view text);
    void Comment(std::string_view text);

    const TkeRecordsOf& m_recordsOf;
    bool m_compressed;
    std::string& m_out;
    std::string m_frequency;
    std::string m_svf;
    // While this is false m_svf holds nothing but blank lines, and Flush drops them without a call
    // of the converter.
    bool m_hasStatement = false;
    bool m_open = false; // inside a statement: its comment lines go with it
    bool m_afterFraming = false;
    // The largest MEMSIZE a conversion in this region has reported. It is kept apart from the
    // MEMSIZE comments the text itself holds.
    std::uint32_t m_mem = 0;
    std::size_t m_memAt = std::string::npos;
};

bool RegionWriter::Line(std::string_view line, std::string& error)
{
    const std::string_view text = bkit::TrimSpace(line);
    const bool framingReset = m_afterFraming && text == kFramingReset;
    // Cleared before the test is acted on, so only the line directly behind the marker counts as
    // framing. A STATE RESET elsewhere is a statement and is converted.
    m_afterFraming = false;
    if (framingReset)
        return true;
    const bool comment = text.substr(0, 2) == "//" || text.substr(0, 1) == "!";
    if (comment && !m_open) {
        // The statements gathered so far have to be written first, or the comment's record would
        // come out ahead of lines that stand above it.
        if (!Flush(error))
            return false;
        if (text == kFraming)
            m_afterFraming = true;
        else if (!Special(text))
            Comment(text);
        return true;
    }
    m_svf.append(line);
    m_svf += '\n';
    if (comment)
        return true;
    // The statement part of the line decides whether one is left open.
    std::string_view code = text.substr(0, std::min(text.find("//"), text.find('!')));
    // What stands before the first "//" or "!" decides. "SIR 8 TDI (01) ! x" leaves "SIR 8 TDI
    // (01)", which has no closing semicolon, so the next line belongs to the same statement; "SDR
    // 8 TDI (00); // a" is closed.
    code = bkit::TrimSpace(code);
    if (!code.empty()) {
        m_hasStatement = true;
        m_open = code.back() != ';';
    }
    return true;
}

// Turns back into records the comments the reader makes from MEMSIZE and vendor records. False
// means that nothing was written and the caller keeps the line as a plain comment.
bool RegionWriter::Special(std::string_view text)
{
    if (text.substr(0, 3) != "// ")
        return false;
    const std::string_view rest = text.substr(3);
    if (StartsWithWord(rest, "MEMSIZE")) {
        const std::string_view digits = bkit::TrimSpace(rest.substr(7));
        // Anything but one to five digits makes the line an ordinary comment. The length limit
        // also keeps std::stoul from throwing on a number that is too large.
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            digits.size() > 5)
            return false;
        const auto value = static_cast<std::uint32_t>(std::stoul(std::string(digits)));
        // Only the first record's place is kept, because the first MEMSIZE record of the file is
        // the one GrowMem changes.
        if (m_memAt == std::string::npos)
            m_memAt = m_out.size();
        m_out += static_cast<char>(op::kMem);
        PutNumber(m_out, value);
        return true;
    }
    // The names and codes are those Reader::Statement writes for a vendor record, and the spelling
    // has to match exactly.
    static const std::pair<std::string_view, char> vendors[] = {
        {"VENDOR BRENVOK", 1}, {"VENDOR ALTERA", 2}, {"VENDOR XILINX", 3}};
    for (const auto& [name, code] : vendors)
        if (rest == name) {
            m_out += static_cast<char>(op::kVendor);
            m_out += code;
            return true;
        }
    return false;
}

// The reader writes a comment record's text behind "// ".
void RegionWriter::Comment(std::string_view text)
{
    // The text must begin with "!" or "//", as Line has checked. One blank goes as well, since the
    // reader puts "// " in front again; further blanks are part of the comment and stay.
    text.remove_prefix(text.front() == '!' ? 1 : 2);
    if (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // The body runs at least once, so an empty comment still gets its record. The reader takes 16
    // bits of the length: 70000 bytes become records of 65535 and 4465 bytes, which read back as
    // two comment lines.
    do {
        const std::string_view piece = text.substr(0, 0xFFFF);
        m_out += static_cast<char>(op::kComment);
        PutNumber(m_out, static_cast<std::uint32_t>(piece.size()));
        m_out.append(piece);
        text.remove_prefix(piece.size());
    } while (!text.empty());
}

bool RegionWriter::Flush(std::string& error)
{
    const bool statements = m_hasStatement;
    // Text and flags are taken out before the conversion, so the writer is empty again whether or
    // not the converter succeeds.
    std::string svf;
    svf.swap(m_svf);
    m_hasStatement = m_open = false;
    if (!statements)
        return true;
    const bool framed = !m_frequency.empty();
    std::string records;
    std::uint32_t mem = 0;
    if (!m_recordsOf((framed ? m_frequency + "\n" : std::string()) + svf, m_compressed, records, mem, error))
        return false;
    // The FREQUENCY put in front is the file's own, already there.
    if (framed && !records.empty() && static_cast<unsigned char>(records[0]) == op::kFrequency) {
        tkedecode::Source src(reinterpret_cast<const unsigned char*>(records.data()), records.size());
        src.Get();
        std::uint32_t v = 0;
        if (tkedecode::ReadNumber(src, v))
            records.erase(0, src.pos);
    }
    m_out += records;
    m_mem = std::max(m_mem, mem);
    return true;
}

// The first MEMSIZE record of the output: its place and value.
struct MemRecord {
    // `at` and `end` are offsets into the output being built, `end` just behind the record; npos
    // in `at` means that none has been written yet.
    std::size_t at = std::string::npos, end = 0;
    std::uint32_t value = 0;
};

// Raises the MEMSIZE record to `needed` and never lowers it. Without a record one is inserted at
// `bodyAt`, ahead of the other records. Either way later bytes may move, so no offset into the
// file may be used after this call.
void GrowMem(std::string& file, MemRecord mem, std::uint32_t needed, std::size_t bodyAt)
{
    std::string record(1, static_cast<char>(op::kMem));
    if (mem.at == std::string::npos) {
        PutNumber(record, needed);
        file.insert(bodyAt, record);
        return;
    }
    if (needed <= mem.value)
        return;
    PutNumber(record, needed);
    file.replace(mem.at, mem.end - mem.at, record);
}

} // namespace

// A line end at the very end yields one more empty line, so "a" and LF give two lines, and an
// empty text gives one. The views are good only while the text lives and is not changed.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (;;) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            return lines;
        text.remove_prefix(end + 1);
    }
}

bool ReadTkeOriginal(std::string bytes, TkeOriginal& original)
{
    // The bytes are moved in first, so that the reader works on the copy that is kept and the
    // map's offsets belong to original.bytes.
    original.bytes = std::move(bytes);
    original.text.clear();
    const auto* data = reinterpret_cast<const unsigned char*>(original.bytes.data());
    if (TkeToSvfText(data, original.bytes.size(), original.text, original.map) != kTkePass)
        return false;
    return original.map.valid;
}

bool SpliceTke(const TkeOriginal& original, const std::vector<std::string_view>& lines,
               const TkeRecordsOf& recordsOf, std::string& file, std::string& error)
{
    // The editor cuts a line at a NUL (a comment record may hold one).
    std::vector<std::string_view> before = SplitLines(original.text);
    // Without this cut a line with a NUL would differ from the editor's copy and count as changed
    // though nobody touched it.
    for (std::string_view& line : before)
        line = line.substr(0, line.find('\0'));
    if (before == lines) {
        file = original.bytes;
        return true;
    }
    // The units are used below without a test for none: `original` has to come from a
    // ReadTkeOriginal that returned true, as a valid map has at least one unit.
    const TkeTextMap& map = original.map;
    std::vector<int> match;
    if (const auto found = MatchLines(before, lines)) {
        match = *found;
    } else {
        // Only the common head and tail are kept.
        match.assign(before.size(), -1);
        const std::size_t n = before.size(), m = lines.size();
        for (std::size_t i = 0; i < n && i < m && before[i] == lines[i]; ++i)
            match[i] = static_cast<int>(i);
        for (std::size_t i = 1; i <= n && i <= m && before[n - i] == lines[m - i]; ++i)
            match[n - i] = static_cast<int>(m - i);
    }
    // Lines [from, to) of the original, still one piece in the new text:
    // where they begin there, else -1.
    const auto keptAt = [&](int from, int to) {
        if (from >= to || match[static_cast<std::size_t>(from)] < 0)
            return from >= to ? -2 : -1;
        const int at = match[static_cast<std::size_t>(from)];
        for (int i = from; i < to; ++i)
            if (match[static_cast<std::size_t>(i)] != at + (i - from))
                return -1;
        return at;
    };

    file.assign(original.bytes, 0, map.bodyFrom);
    std::uint32_t needed = 0;
    MemRecord mem;
    int next = 0; // the first new line not written yet
    // False once new statements were converted, as these may leave another value held than the
    // original's records did. A kept unit that sets TDI itself makes it true again.
    bool heldIntact = true;
    int frequencyLine = -1, searched = 0;
    const auto firstFrequency = [&](int end) {
        // The search goes on where the last call stopped, so a line is looked at once however many
        // regions there are.
        for (; searched < end && frequencyLine < 0; ++searched)
            if (StartsWithWord(bkit::TrimSpace(lines[static_cast<std::size_t>(searched)]), "FREQUENCY"))
                frequencyLine = searched;
        return frequencyLine >= 0 && frequencyLine < end ? lines[static_cast<std::size_t>(frequencyLine)]
                                                          : std::string_view();
    };
    // Converts the new lines from `next` up to `end` and moves `next` there. Nothing to write
    // counts as success.
    const auto region = [&](int end) {
        if (end <= next)
            return true;
        bool statements = false;
        for (int i = next; i < end && !statements; ++i) {
            const std::string_view t = bkit::TrimSpace(lines[static_cast<std::size_t>(i)]);
            statements = !t.empty() && t.substr(0, 2) != "//" && t.front() != '!';
        }
        if (statements)
            heldIntact = false;
        RegionWriter writer(recordsOf, map.compressed, file);
        writer.SetFrequency(firstFrequency(next));
        for (int i = next; i < end; ++i)
            if (!writer.Line(lines[static_cast<std::size_t>(i)], error))
                return false;
        if (!writer.Flush(error))
            return false;
        if (mem.at == std::string::npos && writer.MemAt() != std::string::npos) {
            tkedecode::Source src(reinterpret_cast<const unsigned char*>(file.data()), file.size());
            // One past the record's opcode, where its number begins; the read leaves src.pos at
            // the record's end.
            src.pos = writer.MemAt() + 1;
            std::uint32_t v = 0;
            tkedecode::ReadNumber(src, v);
            mem = MemRecord{writer.MemAt(), src.pos, v};
        }
        needed = std::max(needed, writer.Mem());
        next = end;
        return true;
    };
    // The reader's framing before the first unit and after the last: kept
    // where it stands, it writes nothing.
    const int head = keptAt(0, map.units.front().lineFrom);
    if (head >= 0) {
        if (!region(head))
            return false;
        next = head + map.units.front().lineFrom;
    }
    for (const TkeUnit& unit : map.units) {
        // The lines of a unit that is not kept are not lost: `next` stays where it is, and they
        // are written with the region before the next kept unit or the one at the end.
        const int at = keptAt(unit.lineFrom, unit.lineTo);
        if (at < 0)
            continue;
        if (at > next && !region(at))
            return false;
        if (unit.usesHeld && !heldIntact)
            continue; // goes with the next region
        // The map's offsets count in the original file and are moved to the output here. With the
        // unit at byte 100, the record at 104 and 90 bytes written so far, the record comes to
        // stand at 94.
        if (map.memTo > 0 && mem.at == std::string::npos && map.memFrom >= unit.byteFrom &&
            map.memTo <= unit.byteTo)
            mem = MemRecord{file.size() + (map.memFrom - unit.byteFrom), file.size() + (map.memTo - unit.byteFrom),
                            map.memValue};
        file.append(original.bytes, unit.byteFrom, unit.byteTo - unit.byteFrom);
        next = at + (unit.lineTo - unit.lineFrom);
        if (unit.setsHeldTdi)
            heldIntact = true;
    }
    const int total = static_cast<int>(before.size());
    const int tailFrom = map.units.back().lineTo;
    const int tail = keptAt(tailFrom, total);
    if (tail >= 0) {
        if (!region(tail))
            return false;
        next = tail + (total - tailFrom);
    }
    if (!region(static_cast<int>(lines.size())))
        return false;
    // The end opcode and whatever follows it are taken over as they were.
    file.append(original.bytes, map.endAt, std::string::npos);
    if (needed > 0)
        GrowMem(file, mem, needed, map.bodyFrom);
    // A CRC the file carries covers everything after it.
    const tkedecode::Header h =
        tkedecode::ReadHeader(reinterpret_cast<const unsigned char*>(file.data()), file.size());
    // The CRC stands in bytes 1 and 2, high byte first, and is taken from byte 3 on. It has to be
    // the last change to the file. An expected value of 0 is left as it is.
    if (h.hasCrc && h.expectedCrc != 0) {
        const std::uint16_t crc =
            tkedecode::FileCrc(reinterpret_cast<const unsigned char*>(file.data()) + 3, file.size() - 3);
        file[1] = static_cast<char>(crc >> 8);
        file[2] = static_cast<char>(crc & 0xFF);
    }
    return true;
}

bool ConverterRecords(const std::string& file, std::string& records, std::uint32_t& mem)
{
    const auto* data = reinterpret_cast<const unsigned char*>(file.data());
    const tkedecode::Header h = tkedecode::ReadHeader(data, file.size());
    if (h.version == tkedecode::Version::kNone || h.version == tkedecode::Version::k10 || file.empty() ||
        static_cast<unsigned char>(file.back()) != op::kEndFile)
        return false;
    // The source ends one byte early, so the end opcode cannot be taken for a record. The byte at
    // h.body is the compression setting, hence the 1 added for the first record.
    tkedecode::Source src(data, file.size() - 1);
    src.pos = h.body + 1;
    mem = 0;
    if (src.Peek() == op::kMem) {
        src.Get();
        if (!tkedecode::ReadNumber(src, mem))
            return false;
    }
    if (src.Peek() == op::kVendor) {
        src.Get();
        src.Get();
    }
    if (src.overrun)
        return false;
    records.assign(file, src.pos, file.size() - 1 - src.pos);
    return true;
}

std::string WithoutReaderFraming(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool afterFraming = false;
    for (const std::string_view line : SplitLines(text)) {
        const std::string_view t = bkit::TrimSpace(line);
        const bool drop = t == kFraming || (afterFraming && t == kFramingReset);
        afterFraming = t == kFraming;
        if (drop)
            continue;
        // Each kept line gets a plain LF, so CR LF ends do not survive, and a text without a last
        // line end gains one.
        out.append(line);
        out += '\n';
    }
    return out;
}

} // namespace svfstepper
