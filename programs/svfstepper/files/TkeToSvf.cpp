/*
 * Writes the records of a TKE file as SVF text, into a string or through a file that replaces the
 * target in one step. Convert12 hands versions 2.0 to 12.1 to Reader and Convert10 hands version
 * 1.0 to Reader10; both read record by record and put their text into a TextOut, which enforces
 * the size limit. The readers carry values from one record to the next, so records have to be read
 * in file order. For a text kept in memory, Reader can also fill a map that ties runs of bytes to
 * runs of lines, which TkeSplice.cpp uses for saving.
 */
#include "programs/svfstepper/files/TkeToSvf.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/TextFormat.h"
#include "base/WholeFile.h"
#include "platform/filewriter/AtomicFile.h"
#include "tkprocessor/TkeDecoder.h"

namespace svfstepper {
namespace {

using tkedecode::Bytes;
using tkedecode::Source;
using tkedecode::Tke10Layout;
namespace op = tkedecode::op;
namespace op10 = tkedecode::op10;

// A TKE file larger than this is no embedded player's.
constexpr std::size_t kMaxTkeFile = std::size_t{1} << 30;
// TkeSplice.cpp looks for this line by its text to leave the framing out, so both constants have
// to change together.
constexpr const char* kMark = "// TARKON EMBEDDED ADDED\n";

// Flow flags of the reader.
enum : unsigned {
    // The values are those of the file format: set-flow and reset-flow records change these bits
    // directly by a mask from the file. The bits live on from record to record until something
    // clears them.
    kCascade = 0x0002,
    kInRepeat = 0x0008,
    kLeftRequest = 0x0080,
    kRightRequest = 0x0100,
    kUsercodeMark = 0x0200,
};

// A shift's items, as read.
enum Item { kItemTdi, kItemTdo, kItemMask, kItemDmask, kItemCmask, kItems };

// Where the text goes: a string, or (through a string kept short) a file.
// Past `max` bytes in all, or after a failed write, it takes no more.
class TextOut {
public:
    // `max` counts all text accepted since construction, also what has gone to the file. The
    // string is held by reference and has to outlive this object.
    TextOut(std::string& out, std::size_t max, std::FILE* file = nullptr) : m_out(out), m_max(max), m_file(file) {}
    // The result is lost here, so a caller that must know whether the writing succeeded calls
    // Flush itself first.
    ~TextOut() { Flush(); }
    void Put(const std::string& text) { Put(text.data(), text.size()); }
    void Put(const char* text) { Put(text, std::strlen(text)); }
    void Put(const char* text, std::size_t n)
    {
        // A piece is taken whole or not at all, and after the first refusal nothing more is taken,
        // so the text can end early but never has a gap.
        if (m_full || m_total + n > m_max) {
            m_full = true;
            return;
        }
        m_out.append(text, n);
        m_total += n;
        // While a hold is on, the text must stay in memory, because CommentFrom goes back to
        // change it.
        if (m_file && m_hold == kNoHold && m_out.size() >= kFlushAt)
            Flush();
    }
    bool Full() const { return m_full; }
    // Once text has gone to a file this is more than the size of Text(). Offsets into the text may
    // be taken from it only when there is no file, as for a map.
    std::size_t Total() const { return m_total; }
    // The text in memory (all of it when there is no file).
    const std::string& Text() const { return m_out; }
    // False, and full from now on, when n more bytes would pass the cap:
    // a long value is then not made only to be refused.
    bool Room(std::size_t n)
    {
        if (!m_full && m_total + n > m_max)
            m_full = true;
        return !m_full;
    }
    // Keeps the text from here on in memory until CommentFrom.
    std::size_t Hold()
    {
        // The place is an offset into the text in memory, not into all the text written, and is
        // good only until the next flush.
        m_hold = m_out.size();
        return m_hold;
    }
    // The text from `from` (a Hold) on as comment lines.
    void CommentFrom(std::size_t from)
    {
        m_hold = kNoHold;
        if (from >= m_out.size())
            return;
        std::string tail = m_out.substr(from);
        // Taken off the count again because Put below adds the whole commented text, old
        // characters included.
        m_total -= tail.size();
        m_out.resize(from);
        std::string commented = "// ";
        for (std::size_t i = 0; i < tail.size(); ++i) {
            commented += tail[i];
            // No "// " follows the last line end, or the next statement would begin inside a
            // comment. A held scan of two lines gets exactly two "// ".
            if (tail[i] == '\n' && i + 1 < tail.size())
                commented += "// ";
        }
        Put(commented);
    }
    // Sends the text held so far to the file; false when a write failed.
    bool Flush()
    {
        // Without a file the text simply stays where it is, and that is no failure.
        if (!m_file || m_out.empty())
            return !m_failed;
        if (std::fwrite(m_out.data(), 1, m_out.size(), m_file) != m_out.size()) {
            m_failed = true;
            // A failed write counts as full, which makes the readers stop at their next test
            // instead of converting the rest for nothing.
            m_full = true;
        }
        m_out.clear();
        return !m_failed;
    }

private:
    static constexpr std::size_t kNoHold = static_cast<std::size_t>(-1);
    static constexpr std::size_t kFlushAt = std::size_t{1} << 20;
    std::string& m_out;
    std::size_t m_max;
    std::FILE* m_file;
    std::size_t m_total = 0;
    std::size_t m_hold = kNoHold;
    bool m_full = false;
    bool m_failed = false;
};

// One byte as "%.02X", or as "%.01X" (one digit while it is below 16).
void AppendHex(std::string& text, unsigned v, bool oneDigit)
{
    static const char digits[] = "0123456789ABCDEF";
    // A value above 15 gets both digits even when one was asked for: 0x0A gives "A" with oneDigit
    // and "0A" without, 0x1F gives "1F" either way.
    if (!oneDigit || v > 0x0F)
        text += digits[(v >> 4) & 0x0F];
    text += digits[v & 0x0F];
}

// "(" and the value's hex digits, most significant first, ")". `breakAt`
// tells after which byte index a line break goes (none when null).
void ValueText(TextOut& out, const unsigned char* value, std::uint32_t bits, bool (*breakAt)(std::size_t, std::size_t))
{
    // The last byte holds the most significant digits, so the loop runs from the end. For 12 bits
    // n is 2 and rest is 4: with Reverse giving 0x0A for byte 1 and 0x01 for byte 0 the text is
    // "(A01)".
    const std::size_t n = (bits + 7) / 8;
    const unsigned rest = bits % 8;
    // The least room the finished text can need when the top byte shows one digit: for 12 bits
    // that is 5 characters. On refusal nothing is written, and the output is full from then on.
    if (!out.Room(2 * n + 1))
        return;
    std::string text = "(";
    text.reserve(2 * n + 2 + n / 40);
    for (std::size_t i = n; i-- > 0;) {
        AppendHex(text, tkedecode::Reverse(value[i]), i == n - 1 && rest >= 1 && rest <= 4);
        if (breakAt && breakAt(i, n))
            text += "\n\t\t";
    }
    text += ")";
    out.Put(text);
}

// Null for a code without a name, which callers have to test: the state statements then write a
// comment with the raw code, the delays fall back to IDLE.
const char* StateName(unsigned code)
{
    static const char* names[] = {"RESET", "IDLE", "IRPAUSE", "DRPAUSE", "SHIFTIR", "SHIFTDR", "DRCAPTURE"};
    if (code < 7)
        return names[code];
    return code == 9 ? "DRCAPTURE" : nullptr; // the suite's writer's code for DRCAPTURE
}

// The pins the suite's writers set: TRST in SVF, QOREN in the stepper's
// dialect, the others as comments.
std::string PinText(unsigned char opcode, bool on)
{
    // Indexed by the distance from kPinTms, with QOREN and TRST answered before the table is
    // reached. Reader10 passes its own opcodes here, so the pin opcodes have to be equal in both
    // sets.
    static const char* pins[] = {"TMS", "TCK", "TDI", nullptr, "TDO", "CABLEEN"};
    if (opcode == op::kPinQoren)
        return on ? "QOREN HIGH;\n" : "QOREN LOW;\n";
    if (opcode == op::kPinTrst)
        return on ? "TRST ON;\n" : "TRST OFF;\n";
    return base::FormatText("// PIN %s %s\n", pins[opcode - op::kPinTms], on ? "HIGH" : "LOW");
}

// The suite's polling delay: "LDELAY state clocks TCK time SEC;". Its
// parts are coded as the version's own state, TCK and wait opcodes.
struct DelayCodes {
    unsigned char state, tck, wait, end;
};
constexpr DelayCodes kDelayCodes{op::kState, op::kTck, op::kWait, op::kLoopDelayEnd};
constexpr DelayCodes kDelayCodes10{op10::kState, op10::kTck, op10::kWait, op10::kLoopDelayEnd};

template <typename NumberFn>
int LoopDelayText(Source& src, const DelayCodes& codes, NumberFn number, TextOut& out)
{
    // The parts may come in any order and number until the end code. `number` reads a count the
    // way the version codes it: ReadNumber for the later versions, two fixed bytes for 1.0.
    std::string text = "LDELAY";
    bool timed = false;
    for (;;) {
        const unsigned char part = src.Get();
        if (src.overrun)
            return kTkeReadFileError;
        if (part == codes.end)
            break;
        std::uint32_t v = 0;
        if (part == codes.state) {
            const char* name = StateName(src.Get());
            text += std::string(" ") + (name ? name : "IDLE");
        } else if (part == codes.tck && number(src, v)) {
            text += base::FormatText(" %d TCK", static_cast<int>(v & 0xFFFF));
            timed = true;
        } else if (part == codes.wait && number(src, v)) {
            // With the top bit set the other 15 bits are milliseconds, else the value is in
            // microseconds: 0x8005 gives 5.00E-03 seconds and 500 gives 5.00E-04.
            v &= 0xFFFF;
            text += base::FormatText(" %.2E SEC", (v & 0x8000) ? (v & 0x7FFF) / 1000.0 : v / 1000000.0);
            timed = true;
        } else {
            return kTkeReadFileError;
        }
    }
    // A delay with neither clocks nor a time still needs an amount in the statement, so it is
    // written with 0 TCK.
    out.Put(text + (timed ? ";\n" : " 0 TCK;\n"));
    return 0;
}

// The CPU cable's byte-mode polling delay has no SVF statement: a comment
// with its state, clocks and time (fixed-width numbers).
int ByteDelayText(Source& src, TextOut& out)
{
    std::string text = "// BYTE-MODE LOOP DELAY";
    // Both readers come here, so the state opcode of either version is accepted. The clocks and
    // waits behind it are tested by the 1.0 opcodes for both.
    if (src.Peek() == op::kState || src.Peek() == op10::kState) {
        src.Get();
        const char* name = StateName(src.Get());
        text += std::string(" ") + (name ? name : "IDLE");
    }
    std::uint32_t v = 0;
    if (src.Peek() == op10::kTck) {
        src.Get();
        if (!tkedecode::ReadFixed(src, 2, v))
            return kTkeReadFileError;
        text += base::FormatText(" %d TCK", static_cast<int>(v));
    }
    while (src.Peek() == op10::kWait) {
        src.Get();
        if (!tkedecode::ReadFixed(src, 2, v))
            return kTkeReadFileError;
        text += base::FormatText(" %.2E SEC", (v & 0x8000) ? (v & 0x7FFF) / 1000.0 : v / 1000000.0);
    }
    out.Put(text + "\n");
    return 0;
}

// ---- versions 2.0 to 12.1 ----

class Reader {
public:
    // The bytes are not copied and must outlive the reader. A map may be given only with an output
    // that has no file, since lines are counted in the text held in memory.
    Reader(const unsigned char* data, std::size_t size, TextOut& out, TkeTextMap* map = nullptr)
        : m_file(data, size), m_out(out), m_map(map)
    {
    }

    int Run(std::size_t body);
    const tkedecode::Cut& CutFound() const { return m_cut; }

private:
    // The file ends inside the record at `at`, or (at its end) before the
    // end record.
    int CutShort(std::size_t at);
    void BeginRecord(std::size_t at);
    void EndRecord(std::size_t to);
    int LineAt(std::size_t textOffset);
    int Statements(Source& src, bool top);
    int Statement(Source& src, unsigned char opcode);
    int Shift(Source& src, unsigned char opcode);
    int Register(Source& src, unsigned char opcode);
    int RepeatBlock(Source& src);
    int LoopBlock(Source& src);
    int Invalid(unsigned char opcode);
    bool Number(Source& src, std::uint32_t& v) { return tkedecode::ReadNumber(src, v); }
    bool Field(Source& src, std::uint32_t bits, bool compressed, Bytes& value);
    // Grows a buffer and never shrinks it, so an older value is not cut off by a short scan. The
    // byte beyond n is needed: Shift copies bits / 8 + 1 bytes, which is 2 for 8 bits, where n is
    // 1.
    void Held(Bytes& value, std::size_t n) { value.resize(std::max(value.size(), n + 1), 0); }
    void WriteAccumulated();
    void Put(const std::string& text) { m_out.Put(text); }

    Source m_file;
    TextOut& m_out;
    bool m_compressed = false;
    unsigned m_flow = 0;
    // The last value read for each item. It outlives the record, because a later scan may compare
    // with the held TDO or shift the held TDI again.
    Bytes m_held[kItems];
    // The pieces of a cascaded scan joined so far. An empty TDI entry means that no cascade is
    // under way.
    Bytes m_acc[kItems];
    std::uint32_t m_blockSize = 0;
    // True between a block size record and the repeat record that uses it up.
    bool m_blockSized = false;
    bool m_inLoop = false;
    unsigned m_amount = 0;
    // The number of the pass within a repeat block. It keeps its last value after the block, which
    // is why a shift record outside a block depends on what came before.
    unsigned m_repeatIndex = 0;
    // The map of a read into memory: the unit being gathered, and how far
    // the text's lines are counted.
    TkeTextMap* m_map;
    TkeUnit m_unit;
    // Where the current record of the file itself begins; the MEMSIZE case takes the start of its
    // record from here.
    std::size_t m_recordAt = 0;
    bool m_unitOpen = false;
    std::size_t m_unitText = 0;
    // Newlines are counted up to this offset and their number is in m_lines.
    std::size_t m_counted = 0;
    int m_lines = 0;
    tkedecode::Cut m_cut;
};

int Reader::CutShort(std::size_t at)
{
    // Besides the error code this leaves the place of the cut, by which ConvertBytes knows that
    // the text must not be put in place.
    m_cut = tkedecode::CutAt(at, m_file.size);
    return kTkeReadFileError;
}

int Reader::LineAt(std::size_t textOffset)
{
    const std::string& text = m_out.Text();
    // The count only goes forward, so calls have to come with offsets that do not fall. In return
    // the text is walked once in all, not once for each unit. The result is the index of the line
    // that begins at the offset.
    for (; m_counted < textOffset && m_counted < text.size(); ++m_counted)
        m_lines += text[m_counted] == '\n';
    return m_lines;
}

void Reader::BeginRecord(std::size_t at)
{
    // An open unit goes on: records that write no text, such as flow changes or a block size, join
    // the unit of the next record that does.
    if (!m_map || m_unitOpen)
        return;
    m_unit = TkeUnit{};
    m_unit.byteFrom = at;
    m_unitText = m_out.Total();
    m_unitOpen = true;
}

// A unit ends with a record that wrote text and left nothing pending; its
// text must be whole lines, or the map is of no use.
void Reader::EndRecord(std::size_t to)
{
    if (!m_map)
        return;
    m_unit.byteTo = to;
    // A unit must not end while something waits for a later record: joined scan pieces, a block
    // size, the cascade flag or a shift request. Cut there, its bytes could not be copied without
    // the ones behind them.
    const bool pending = !m_acc[kItemTdi].empty() || m_blockSized ||
                         (m_flow & (kCascade | kLeftRequest | kRightRequest)) != 0;
    const std::size_t end = m_out.Total();
    if (pending || end == m_unitText)
        return;
    const std::string& text = m_out.Text();
    // The unit has to begin at the start of a line and end with a line end, or an edit of one line
    // would touch two units.
    if ((m_unitText > 0 && text[m_unitText - 1] != '\n') || text[end - 1] != '\n')
        m_map->valid = false;
    m_unit.lineFrom = LineAt(m_unitText);
    m_unit.lineTo = LineAt(end);
    m_map->units.push_back(m_unit);
    m_unitOpen = false;
}

bool Reader::Field(Source& src, std::uint32_t bits, bool compressed, Bytes& value)
{
    const std::size_t n = (bits + 7) / 8;
    Held(value, n);
    // Inside a repeat block that is not within a loop of its own, DecodeField also gets the main
    // file as a second source. The file then stands behind the block's bytes, which were skipped
    // before the first pass.
    Source* escape = (m_flow & kInRepeat) && &src != &m_file && !m_inLoop ? &m_file : nullptr;
    return tkedecode::DecodeField(src, escape, n, {compressed, false}, value.data());
}

int Reader::Invalid(unsigned char opcode)
{
    Put(base::FormatText("\nINVALID OPCODE: 0x%.2X\n", opcode));
    return kTkeReadFileError;
}

// Reads records up to an end opcode. It runs for the file itself and again for each pass of a
// block or loop body; only the file begins with a compression byte, is mapped and can be cut
// short.
int Reader::Statements(Source& src, bool top)
{
    // Joined scan pieces do not reach across the start of a block or body pass.
    for (Bytes& a : m_acc)
        a.clear();
    if (top) {
        const unsigned char setting = src.Get();
        if (src.overrun)
            return CutShort(0); // inside the header
        if (setting != tkedecode::kCompressed && setting != tkedecode::kFull)
            return kTkeReadFileError;
        m_compressed = setting == tkedecode::kCompressed;
        if (m_map)
            m_map->compressed = m_compressed;
    }
    const bool mapped = top && m_map;
    // Taken after the compression byte, so the bytes before bodyFrom are the header a save copies
    // as it is.
    if (mapped)
        m_map->bodyFrom = src.pos;
    for (;;) {
        if (m_out.Full())
            return kTkeReadFileError;
        const std::size_t at = src.pos;
        const unsigned char opcode = src.Get();
        // The file's own records end with the file: a record its bytes end
        // in, or no end record, is a cut (a block's or body's end is not).
        if (top && src.overrun)
            return CutShort(at);
        if (opcode >= 0x80)
            return kTkeReadFileError;
        if (opcode == op::kEndLoop || opcode == op::kEndFile) {
            if (mapped) {
                m_map->endAt = at;
                // Records after the last text belong to the last unit.
                if (m_unitOpen && !m_map->units.empty())
                    m_map->units.back().byteTo = m_unit.byteTo;
                else if (m_unitOpen)
                    m_map->valid = false;
            }
            return kTkePass;
        }
        if (mapped) {
            // Set before the record is read, since a MEMSIZE record puts its own start into the
            // map while Statement runs.
            m_recordAt = at;
            BeginRecord(at);
        }
        const int rc = Statement(src, opcode);
        // Tested before rc: a record the file ends in mostly fails as well, and the cut with its
        // place tells more than the plain error.
        if (top && m_file.overrun)
            return CutShort(at);
        if (rc < 0)
            return rc;
        if (mapped)
            EndRecord(src.pos);
    }
}

// Writes the text of one record and returns 0, or a negative code that ends the reading. Some
// records write nothing and only change the state for the scans after them.
int Reader::Statement(Source& src, unsigned char opcode)
{
    std::uint32_t v = 0;
    switch (opcode) {
    case op::kEndDr:
    case op::kEndIr:
    case op::kState: {
        const unsigned code = src.Get();
        const char* word = opcode == op::kEndDr ? "ENDDR" : opcode == op::kEndIr ? "ENDIR" : "STATE";
        const char* name = StateName(code);
        // A state code without a name is kept as a comment, so the text remains valid SVF and the
        // code can still be seen.
        Put(name ? base::FormatText("%s %s;\n", word, name) : base::FormatText("// %s 0x%.2X\n", word, code));
        return 0;
    }
    // Here 0x01 means OFF, whereas the pin record for TRST takes 0x01 as ON.
    case op::kTrst: Put(src.Get() == 0x01 ? "TRST OFF;\n" : "TRST ON;\n"); return 0;
    case op::kHir:
    case op::kTir:
    case op::kHdr:
    case op::kTdr: return Register(src, opcode);
    case op::kQoren: {
        const unsigned char b = src.Get();
        Put(b == 0x1F || b == 0x01 ? "QOREN HIGH;\n" : "QOREN LOW;\n");
        return 0;
    }
    case op::kFrequency: {
        if (!Number(src, v))
            return kTkeReadFileError;
        const std::int32_t f = static_cast<std::int32_t>(v);
        // 0 stands for 1000 Hz, values below 1000 are taken as they are, 1000 to 1999 give 1 MHz,
        // and larger ones are rounded down to whole kHz: 2500700 becomes 2500000 and is written as
        // 2.50E+06.
        const double hz = f == 0 ? 1000.0 : f < 1000 ? f : f < 2000 ? 1e6 : static_cast<double>(f / 1000) * 1000.0;
        Put(base::FormatText("FREQUENCY %.2E HZ;\n", hz));
        return 0;
    }
    case op::kSir: Put("SIR "); return Shift(src, opcode);
    case op::kLsdr: Put("LSDR "); return Shift(src, opcode);
    case op::kSdr:
    case op::kXsdr:
        // The pieces of a cascade write no text. The last piece comes with the flag cleared, so it
        // is the one that writes the word, and Shift then adds the joined length and values behind
        // it.
        if (!(m_flow & kCascade))
            Put("SDR ");
        return Shift(src, opcode);
    case op::kBsdr: {
        // A byte-wide scan has no SVF statement: it is kept as a comment.
        const std::size_t from = m_out.Hold();
        if (!(m_flow & kCascade))
            Put("BSDR ");
        const int rc = Shift(src, opcode);
        // Done after an error too, because this call also ends the hold; until then the text is
        // not flushed as it grows.
        m_out.CommentFrom(from);
        return rc;
    }
    case op::kMem:
        if (!Number(src, v))
            return kTkeReadFileError;
        // Only the first MEMSIZE record of the file itself is mapped, not one inside a block or
        // loop. memTo is 0 until one is found.
        if (m_map && &src == &m_file && m_map->memTo == 0) {
            m_map->memFrom = m_recordAt;
            m_map->memTo = src.pos;
            m_map->memValue = v & 0xFFFF;
        }
        Put(base::FormatText("// MEMSIZE %d\n", static_cast<int>(v & 0xFFFF)));
        // A MEMSIZE record also ends a cascade.
        m_flow &= ~static_cast<unsigned>(kCascade);
        return 0;
    case op::kWait: {
        if (!Number(src, v))
            return kTkeReadFileError;
        // The same coding as in the polling delay: 0x8064 is 100 milliseconds and gives 1.00E-01,
        // 250 is in microseconds and gives 2.50E-04.
        v &= 0xFFFF;
        const double s = (v & 0x8000) ? (v & 0x7FFF) / 1000.0 : v / 1000000.0;
        Put(base::FormatText("RUNTEST %.2E SEC;\n", s));
        return 0;
    }
    case op::kTck:
        if (!Number(src, v))
            return kTkeReadFileError;
        Put(base::FormatText("RUNTEST %d TCK;\n", static_cast<int>(v & 0xFFFF)));
        return 0;
    case op::kPinQoren:
    case op::kPinTrst:
    case op::kPinTms:
    case op::kPinTck:
    case op::kPinTdi:
    case op::kPinTdo:
    case op::kPinCableEn: Put(PinText(opcode, src.Get() == 0x01)); return 0;
    case op::kShiftLeft:
    case op::kShiftRight:
        if (&src == &m_file)
            m_unit.usesHeld = true; // the repeat index of a block before
        // The step grows with the pass: a step of 2 shifts by 0, 2 and 4 in the first three
        // passes. The request is only noted here; the next scan applies it to its TDI and TDO and
        // clears it.
        m_amount = (m_repeatIndex * src.Get()) & 0xFFFF;
        m_flow |= opcode == op::kShiftLeft ? kLeftRequest : kRightRequest;
        return 0;
    case op::kSetFlow:
    case op::kResetFlow:
        if (!Number(src, v))
            return kTkeReadFileError;
        if (opcode == op::kSetFlow)
            m_flow |= v & 0xFFFF;
        else
            m_flow &= ~(v & 0xFFFF);
        return 0;
    case op::kLoopSize:
        if (src.Get() != op::kLoopMark || !Number(src, m_blockSize))
            return kTkeReadFileError;
        // Kept until the repeat record, which fails without it.
        m_blockSized = true;
        return 0;
    case op::kRepeat: return RepeatBlock(src);
    case op::kVendor: {
        static const char* vendors[] = {"", "// VENDOR BRENVOK\n", "// VENDOR ALTERA\n", "// VENDOR XILINX\n"};
        const unsigned char b = src.Get();
        // Any other vendor code writes nothing, and in a map the record then joins the unit after
        // it.
        if (b >= 1 && b <= 3)
            Put(vendors[b]);
        return 0;
    }
    case op::kVues: m_flow |= kUsercodeMark; return 0;
    case op::kComment:
    case op::kComment2: {
        if (!Number(src, v))
            return kTkeReadFileError;
        v &= 0xFFFF;
        if (v > src.Left()) {
            src.Skip(v); // the text runs past the bytes
            return kTkeReadFileError;
        }
        if (opcode == op::kComment) {
            std::string text = "// ";
            for (std::uint32_t i = 0; i < v; ++i) {
                const char c = static_cast<char>(src.data[src.pos + i]);
                text += c;
                // A line end inside the comment must be followed by a new "// ", or the rest of
                // the text would be read as a statement.
                if (c == '\n')
                    text += "// ";
            }
            Put(text + "\n");
        }
        src.Skip(v);
        return 0;
    }
    case op::kLoop: return LoopBlock(src);
    case op::kLoopDelay:
        return LoopDelayText(src, kDelayCodes, [](Source& from, std::uint32_t& v) { return tkedecode::ReadNumber(from, v); },
                             m_out);
    case op::kByteDelay: return ByteDelayText(src, m_out);
    case op::kLvds: {
        if (!Number(src, v))
            return kTkeReadFileError;
        v &= 0xFFFF;
        if (v > src.Left()) {
            src.Skip(v); // the pairs run past the bytes
            return kTkeReadFileError;
        }
        std::string text = base::FormatText("LVDS %d (", static_cast<int>(v));
        for (std::uint32_t i = 0; i < v; ++i) {
            std::uint32_t a = 0, b = 0;
            if (!Number(src, a) || !Number(src, b))
                return kTkeReadFileError;
            // Pairs are separated by a comma and a blank, with none behind the last: two pairs
            // give "LVDS 2 (1:2, 3:4);".
            text += base::FormatText(i + 1 < v ? "%d:%d, " : "%d:%d", static_cast<int>(a & 0xFFFF),
                                     static_cast<int>(b & 0xFFFF));
        }
        Put(text + ");\n");
        return 0;
    }
    default: return Invalid(opcode);
    }
}

int Reader::Register(Source& src, unsigned char opcode)
{
    static const char* names[] = {"HIR ", "TIR ", "HDR ", "TDR "};
    std::uint32_t bits = 0;
    if (!Number(src, bits) || bits > tkedecode::kMaxScanBits)
        return kTkeReadFileError;
    // The names are indexed from kHir on, so they have to stand in the order of the opcodes.
    Put(base::FormatText("%s%d", names[opcode - op::kHir], static_cast<int>(bits)));
    if (bits != 0) {
        // Passes over the item opcode before the value. A length of 0 has neither an item nor an
        // end code, and "HIR 0;" is the whole statement.
        src.Get();
        Bytes value;
        // These values are never compressed, whatever the file's setting says, hence the fixed
        // false.
        if (!Field(src, bits, false, value))
            return kTkeReadFileError;
        Put(" TDI ");
        ValueText(m_out, value.data(), bits, nullptr);
        if (src.Get() != op::kEndScan)
            return kTkeReadFileError;
    }
    Put(";\n");
    return 0;
}

void Reader::WriteAccumulated()
{
    static const char* labels[kItems] = {"TDI (", "\n\t\tTDO (", "\n\t\tMASK (", "\n\t\tDMASK (", "\n\t\tCMASK ("};
    // The length is counted in whole bytes, as the pieces were joined: two pieces of 12 bits take
    // 2 bytes each and give 32.
    Put(base::FormatText("%zu ", m_acc[kItemTdi].size() * 8));
    for (int k = 0; k < kItems; ++k) {
        const Bytes& a = m_acc[k];
        if (k != kItemTdi && a.empty())
            continue;
        std::string text = labels[k];
        for (std::size_t i = a.size(); i-- > 0;) {
            AppendHex(text, tkedecode::Reverse(a[i]), false);
            // Breaks are counted from the least significant end, so the first row is the odd one:
            // 100 bytes are written as 21 and then 79, with the break after byte 79.
            if (i % 80 == 79)
                text += "\n\t\t";
        }
        Put(text + ")");
    }
    Put(";\n");
    for (Bytes& a : m_acc)
        a.clear();
}

int Reader::Shift(Source& src, unsigned char opcode)
{
    std::uint32_t bits = 0;
    if (!Number(src, bits) || bits > tkedecode::kMaxScanBits)
        return kTkeReadFileError;
    const std::size_t n = (bits + 7) / 8;
    bool given[kItems] = {};
    // All five buffers get the size first, given or not, because the joining, the printing and the
    // copies at the end read n bytes or one more from them.
    for (Bytes& h : m_held)
        Held(h, n);
    for (;;) {
        const unsigned char item = src.Get();
        if (src.overrun)
            return kTkeReadFileError;
        if (item == op::kEndScan)
            break;
        int k = -1;
        switch (item) {
        case op::kTdi: k = kItemTdi; break;
        case op::kTdo: k = kItemTdo; break;
        case op::kMask: k = kItemMask; break;
        case op::kDmask: k = kItemDmask; break;
        case op::kCmask: k = kItemCmask; break;
        case op::kXtdo:
            // No value follows this item: the scan compares with the TDO held from before. Its
            // bytes therefore mean the same only behind the same records, which the unit has to
            // note.
            given[kItemTdo] = true;
            m_unit.usesHeld = true;
            continue;
        default: return kTkeReadFileError;
        }
        if (!Field(src, bits, m_compressed, m_held[k]))
            return kTkeReadFileError;
        given[k] = true;
        // A walking value moves in TDI and TDO alike, as the converters write it.
        if (k == kItemTdi || k == kItemTdo) {
            if (m_flow & kRightRequest)
                tkedecode::ApplyShiftRequest(m_held[k].data(), n, false, m_amount);
            if (m_flow & kLeftRequest)
                tkedecode::ApplyShiftRequest(m_held[k].data(), n, true, m_amount);
        }
    }
    // A shift request holds for one scan, even if that scan had neither TDI nor TDO.
    m_flow &= ~static_cast<unsigned>(kRightRequest | kLeftRequest);
    const bool cascade = (m_flow & kCascade) && opcode != op::kLsdr;
    const std::size_t accumulated = m_acc[kItemTdi].size();
    if (cascade || accumulated > 0) {
        // Pieces in the middle add only the items they give. The last piece adds its TDI in any
        // case, the held one if the record has none, because the joined length is taken from TDI.
        for (int k = 0; k < kItems; ++k)
            if (given[k] || (k == kItemTdi && !cascade))
                m_acc[k].insert(m_acc[k].end(), m_held[k].begin(), m_held[k].begin() + static_cast<long>(n));
        // The limit has to be tested on the joined length too; each piece alone may be well under
        // it.
        if (m_acc[kItemTdi].size() * 8 > tkedecode::kMaxScanBits)
            return kTkeReadFileError;
    }
    // Leaves before the held values are updated below and without any text; the scan is finished
    // by a later record.
    if (cascade)
        return 0;
    if (accumulated > 0) {
        WriteAccumulated();
    } else {
        static const char* labels[kItems] = {"TDI ", "\n\t\tTDO ", "\n\t\tMASK ", "\n\t\tDMASK ", "\n\t\tCMASK "};
        std::string prefix = base::FormatText("%d ", static_cast<int>(bits));
        Put(prefix);
        for (int k = 0; k < kItems; ++k) {
            if (!given[k])
                continue;
            Put(labels[k]);
            ValueText(m_out, m_held[k].data(), bits, nullptr);
        }
        Put(";\n");
    }
    // Tells SpliceTke that the held TDI is known again after this unit, whatever was converted
    // before it.
    if ((opcode == op::kSdr || opcode == op::kXsdr) && given[kItemTdi])
        m_unit.setsHeldTdi = true;
    // With a DMASK the held TDI becomes the scan's TDO, so the copy below leaves the held TDO as
    // it is.
    if (given[kItemDmask])
        m_held[kItemTdi] = m_held[kItemTdo];
    // What was shifted in is the value a following scan may expect out: after an SDR with TDI
    // (01), a scan with the held-TDO item is written with TDO (01).
    if (opcode == op::kSdr || opcode == op::kXsdr)
        std::copy_n(m_held[kItemTdi].begin(), bits / 8 + 1, m_held[kItemTdo].begin());
    return 0;
}

int Reader::RepeatBlock(Source& src)
{
    std::uint32_t count = 0;
    if (!Number(src, count))
        return kTkeReadFileError;
    // A block without its size, or inside another block, cannot be read.
    if (!m_blockSized || (m_flow & kInRepeat))
        return kTkeReadFileError;
    // Used up, so the next block has to bring its own size.
    m_blockSized = false;
    const std::uint32_t size = m_blockSize;
    if (size > src.Left()) {
        src.Skip(size); // the block runs past the bytes
        return kTkeReadFileError;
    }
    // The last byte must be the end opcode, since Statements stops there and has no other bound in
    // a block. The test for 0 comes first because the index would otherwise lie before the block.
    if (size == 0 || src.data[src.pos + size - 1] != op::kEndLoop)
        return kTkeReadFileError;
    Source block(src.data + src.pos, size);
    // The outer source moves on before the passes run, so data outside the block is read from
    // behind it.
    src.Skip(size);
    m_repeatIndex = 0;
    m_amount = 0;
    m_flow |= kInRepeat;
    // Turned off for the passes, because Field offers the main file as second source only outside
    // a loop; the old value is put back afterwards.
    const bool wasLoop = m_inLoop;
    m_inLoop = false;
    int rc = 0;
    // The text is written once for each pass, so a count of 3 gives three copies whose shift
    // records use the indexes 0, 1 and 2. A count of 0 writes nothing and is no error.
    for (std::uint32_t pass = 0; pass < (count & 0xFFFF); ++pass) {
        // The block is read from its start in each pass, and an overrun left by the pass before
        // must not count against this one.
        block.pos = 0;
        block.overrun = false;
        rc = Statements(block, false);
        ++m_repeatIndex;
        if (rc < 0)
            break;
    }
    m_inLoop = wasLoop;
    m_flow &= ~static_cast<unsigned>(kInRepeat);
    return rc;
}

// A loop when a body follows, else the polling count of the suite's writer.
int Reader::LoopBlock(Source& src)
{
    std::uint32_t count = 0, size = 0;
    if (!Number(src, count))
        return kTkeReadFileError;
    count &= 0xFFFF;
    if (!tkedecode::LoopBodyFollows(src)) {
        Put(base::FormatText("LCOUNT %d;\n", static_cast<int>(count)));
        return 0;
    }
    Number(src, size);
    // Loops do not nest: a loop body inside another ends the reading.
    if (m_inLoop)
        return kTkeReadFileError;
    Source body(src.data + src.pos, size);
    src.Skip(size);
    Put(base::FormatText("LOOP %d;\n", static_cast<int>(count)));
    m_inLoop = true;
    int rc = 0;
    for (std::uint32_t pass = 0; pass < count; ++pass) {
        body.pos = 0;
        body.overrun = false;
        rc = Statements(body, false);
        // The first pass that is read without an error ends the loop, so its body stands once in
        // the text and the count only appears behind LOOP.
        if (rc >= 0) {
            Put("ENDLOOP ;\n");
            break;
        }
    }
    m_inLoop = false;
    return rc;
}

int Reader::Run(std::size_t body)
{
    // The framing is written before and after the records even when the reading fails. It belongs
    // to no unit of the map, and SpliceTke treats these lines apart.
    Put(kMark);
    Put("STATE RESET;\n");
    m_file.pos = body;
    int rc = Statements(m_file, true);
    // A full output means text was refused, so the result is an error even if the records were
    // read to their end.
    if (m_out.Full())
        rc = kTkeReadFileError;
    Put(kMark);
    Put("STATE RESET;\n");
    return rc;
}

// ---- version 1.0 ----

bool EightyFromTop(std::size_t index, std::size_t n)
{
    // Counts from the most significant byte, other than the rows of a cascade: for 100 bytes the
    // break comes after index 21, when 79 bytes are written, and the last 21 follow.
    return (n - index) % 80 == 79;
}

class Reader10 {
public:
    Reader10(const unsigned char* data, std::size_t size, TextOut& out, Tke10Layout layout)
        : m_src(data, size), m_out(out), m_layout(layout)
    {
    }
    // A scan ends at the first opcode that is none of its items, so that opcode is already read
    // when the scan is done. It is handed back in `next`: -2 means nothing was read ahead, a value
    // from 0 up is the next opcode, kFileEnds the end of the bytes.
    int Run();
    const tkedecode::Cut& CutFound() const { return m_cut; }

private:
    // A section that ends with the file: the records are whole, the end
    // record missing.
    static constexpr int kFileEnds = -3;
    int CutShort(std::size_t at);
    int Statement(unsigned char opcode, int& next);
    int Shift(unsigned char opcode, int& next);
    int Extension(unsigned char opcode, int& next);
    int Loop(int& next);
    int Section(std::uint32_t bits, bool compressed, int& next);
    // Shift lengths and MEM are 32 bits wide but in the two-byte layout.
    std::uint32_t Number(bool wide = false)
    {
        std::uint32_t v = 0;
        // The result is not looked at here; when the bytes run out the source's overrun flag stays
        // set, and Run turns it into a cut.
        tkedecode::ReadFixed(m_src, wide && m_layout != Tke10Layout::kTwoByte ? 4 : 2, v);
        return v;
    }
    void Put(const std::string& text) { m_out.Put(text); }

    Source m_src;
    TextOut& m_out;
    Tke10Layout m_layout;
    bool m_inLoop = false;
    bool m_compressed = false;
    Bytes m_tdi, m_tdo, m_mask;
    // False until a first TDO was decoded; only from then on does Shift carry a scan's TDI over as
    // the held TDO.
    bool m_tdoHeld = false;
    tkedecode::Cut m_cut;
};

int Reader10::CutShort(std::size_t at)
{
    m_cut = tkedecode::CutAt(at, m_src.size);
    return kTkeReadFileError;
}

int Reader10::Section(std::uint32_t bits, bool compressed, int& next)
{
    const std::size_t n = (bits + 7) / 8;
    // A value buffer grows when a value of this length is decoded or shown,
    // and only where its digits fit under the cap: a long scan the text
    // cannot hold costs no buffers of its length.
    const auto sized = [&](Bytes& b) {
        // The number of hex digits, 3 for 12 bits.
        if (!m_out.Room((bits + 3) / 4))
            return false;
        if (b.size() < n + 1)
            b.resize(n + 1, 0);
        return true;
    };
    for (;;) {
        // Not an error yet: the scan is whole, and Run or Loop decides what the missing end means.
        if (m_src.Left() == 0) {
            next = kFileEnds;
            return 0;
        }
        const unsigned char item = m_src.Get();
        Bytes* target = nullptr;
        const char* label = nullptr;
        switch (item) {
        case op10::kTdi:
        case op10::kXtdi: target = &m_tdi, label = "TDI "; break;
        case op10::kTdo: target = &m_tdo, label = "\n\t\tTDO "; break;
        case op10::kMask: target = &m_mask, label = "\n\t\tMASK "; break;
        case op10::kDmask:
            // In the two-byte layout this byte is not an item but already the next statement's
            // opcode.
            if (m_layout == Tke10Layout::kTwoByte) {
                next = item;
                return 0;
            }
            // The data mask only decides what a read keeps: passed over.
            if (!tkedecode::DecodeField(m_src, nullptr, n, {compressed, true}, nullptr))
                return kTkeVerifyFail;
            continue;
        case op10::kXtdo:
            // Before any TDO the held value reads as zeros.
            Put("\n\t\tTDO ");
            if (!sized(m_tdo))
                return kTkeReadFileError;
            ValueText(m_out, m_tdo.data(), bits, EightyFromTop);
            continue;
        case op10::kNone:
            // The next opcode is the file's next byte; as the last byte it
            // ends the file.
            if (m_src.Left() == 0)
                next = op10::kNone;
            return 0;
        default: next = item; return 0;
        }
        // A value whose digits alone pass the cap is not decoded only to be refused.
        if (!sized(*target))
            return kTkeReadFileError;
        if (!tkedecode::DecodeField(m_src, nullptr, n, {compressed, true}, target->data()))
            return kTkeVerifyFail;
        if (target == &m_tdo)
            m_tdoHeld = true;
        Put(label);
        ValueText(m_out, target->data(), bits, EightyFromTop);
    }
}

int Reader10::Statement(unsigned char opcode, int& next)
{
    static const char* states[] = {"RESET", "IDLE", "IRPAUSE", "DRPAUSE", "SHIFTIR", "SHIFTDR"};
    switch (opcode) {
    case op10::kSir:
    case op10::kSdr:
    case op10::kXsdr: return Shift(opcode, next);
    case op10::kState:
    case op10::kEndDr:
    case op10::kEndIr: {
        const unsigned code = m_src.Get();
        const char* word = opcode == op10::kState ? "STATE" : opcode == op10::kEndDr ? "ENDDR" : "ENDIR";
        // Version 1.0 has six named states here; StateName's further codes are written as
        // comments.
        Put(code < 6 ? base::FormatText("%s %s;\n", word, states[code]) : base::FormatText("// %s 0x%.2X\n", word, code));
        return 0;
    }
    case op10::kTck: Put(base::FormatText("RUNTEST %d TCK;\n", static_cast<int>(Number()))); return 0;
    case op10::kWait: {
        const std::uint32_t t = Number();
        // Times come out in whole milliseconds and at least 1: 0x8005 gives 5, 2500 gives 2 and
        // 300 gives 1. The reader for the later versions keeps microseconds.
        const std::uint32_t ms = (t & 0x8000) ? (t & 0x7FFF) : t >= 1000 ? t / 1000 : 1;
        Put(base::FormatText("RUNTEST %.2E SEC;\n", ms / 1000.0));
        return 0;
    }
    case op10::kHir:
    case op10::kTir:
    case op10::kHdr:
    case op10::kTdr: {
        static const char* names[] = {"HIR", "TIR", "HDR", "TDR"};
        const std::uint32_t bits = Number();
        Put(base::FormatText("%s %d", names[opcode - op10::kHir], static_cast<int>(bits)));
        if (bits != 0) {
            m_src.Get();
            // The length has 16 bits here, so this buffer stays below 8200 bytes without a test
            // against the scan limit.
            Bytes value((bits + 7) / 8 + 1, 0);
            tkedecode::DecodeField(m_src, nullptr, (bits + 7) / 8, {}, value.data());
            Put(" TDI ");
            ValueText(m_out, value.data(), bits, EightyFromTop);
        }
        Put(";\n");
        return 0;
    }
    // Read only to get past its bytes; unlike the later versions this writes no MEMSIZE comment.
    case op10::kMem: Number(true); return 0;
    case op10::kFrequency: Put(base::FormatText("FREQUENCY %.2E HZ;\n", Number() * 1000.0)); return 0;
    default:
        // The two-byte layout has none of the added opcodes, so there the opcode is invalid at
        // once.
        if (m_layout != Tke10Layout::kTwoByte)
            return Extension(opcode, next);
        Put(base::FormatText("\nINVALID OPCODE: 0x%.2X\n", opcode));
        return kTkeVerifyFail;
    }
}

int Reader10::Shift(unsigned char opcode, int& next)
{
    const std::uint32_t bits = Number(true);
    const bool sir = opcode == op10::kSir;
    const char* word = sir ? "SIR" : opcode == op10::kLsdr ? "LSDR" : opcode == op10::kBsdr ? "BSDR" : "SDR";
    // A byte-wide scan has no SVF statement: it is kept as a comment.
    const std::size_t from = opcode == op10::kBsdr ? m_out.Hold() : 0;
    Put(base::FormatText("%s %d ", word, static_cast<int>(bits)));
    if (bits > tkedecode::kMaxScanBits)
        return kTkeVerifyFail;
    // SIR and LSDR values are plain even in a compressed file; only the other scans follow the
    // setting.
    if (const int rc = Section(bits, !sir && opcode != op10::kLsdr && m_compressed, next); rc < 0)
        return rc;
    Put(";\n");
    if (opcode == op10::kBsdr)
        m_out.CommentFrom(from);
    // The copy serves a later scan that names the held TDO. An SIR leaves it alone, and for the
    // rest the layout and the opcode decide.
    if (!sir && m_tdoHeld && tkedecode::HoldsScanAsTdo(m_layout, opcode))
        m_tdo = m_tdi;
    return 0;
}

// The opcodes the suite's fixed-width writers add: pins, polling scans and
// their delays, loops replayed by a player till they pass.
int Reader10::Extension(unsigned char opcode, int& next)
{
    switch (opcode) {
    case op10::kLsdr:
    case op10::kBsdr: return Shift(opcode, next);
    case op10::kPinQoren:
    case op10::kPinTms:
    case op10::kPinTck:
    case op10::kPinTdi:
    case op10::kPinTrst:
    case op10::kPinTdo:
    case op10::kPinCableEn: Put(PinText(opcode, m_src.Get() == 0x01)); return 0;
    case op10::kLcount: Put(base::FormatText("LCOUNT %d;\n", static_cast<int>(Number()))); return 0;
    case op10::kLoopDelay:
        return LoopDelayText(m_src, kDelayCodes10,
                             [](Source& from, std::uint32_t& v) { return tkedecode::ReadFixed(from, 2, v); }, m_out);
    case op10::kByteDelay: return ByteDelayText(m_src, m_out);
    case op10::kLoop: return Loop(next);
    default: Put(base::FormatText("\nINVALID OPCODE: 0x%.2X\n", opcode)); return kTkeVerifyFail;
    }
}

// Every compare passes here: the body is written once, as its first pass.
int Reader10::Loop(int& next)
{
    const std::uint32_t count = Number();
    if (m_inLoop)
        return kTkeReadFileError;
    Put(base::FormatText("LOOP %d;\n", static_cast<int>(count)));
    m_inLoop = true;
    // An int, not a byte, because it also has to hold the negative marks that a scan hands back.
    int op = m_src.Get();
    for (;;) {
        if (m_src.overrun || op == kFileEnds || op == op10::kEnd || op == op10::kNone) {
            m_inLoop = false;
            if (op == kFileEnds)
                m_src.Skip(1);        // the file ends inside the loop
            return kTkeReadFileError; // the body has no end
        }
        if (op == op10::kEndLoop)
            break;
        int after = -2;
        if (const int rc = Statement(static_cast<unsigned char>(op), after); rc < 0) {
            m_inLoop = false;
            return rc;
        }
        // A body past the cap is read no further, as the file's statements are not.
        if (m_out.Full()) {
            m_inLoop = false;
            return kTkeReadFileError;
        }
        // The opcode a scan has read ahead is used first; reading another byte here would lose it.
        op = after == -2 ? m_src.Get() : after;
    }
    m_inLoop = false;
    Put("ENDLOOP ;\n");
    // The loop's end opcode is used up, so the caller reads the next one itself.
    next = -2;
    return 0;
}

int Reader10::Run()
{
    if (m_src.size < 8 || std::memcmp(m_src.data, "__TKE1.0", 8) != 0)
        return kTkeWrongFileType;
    m_src.pos = 8;
    const unsigned char setting = m_src.Get();
    if (setting != tkedecode::kCompressed && setting != tkedecode::kFull)
        return kTkeWrongFileType;
    m_compressed = setting == tkedecode::kCompressed;
    // The records end with the end record (0x00) or a byte 0xFF; the file
    // ending before one of them is a cut.
    std::size_t at = m_src.pos;
    int next = m_src.Left() == 0 ? kFileEnds : m_src.Get();
    for (;;) {
        if (m_out.Full())
            return kTkeReadFileError;
        if (next == kFileEnds)
            return CutShort(m_src.size);
        if (next == op10::kNone)
            return kTkePass;
        if (next == op10::kEnd)
            return kTke10End;
        const unsigned char opcode = static_cast<unsigned char>(next);
        next = -2;
        const int rc = Statement(opcode, next);
        // Tested before rc, so that a record the file ends in is reported as a cut at the record's
        // start and not as the error it led to.
        if (m_src.overrun)
            return CutShort(at);
        if (rc < 0)
            return rc;
        if (next == -2) {
            at = m_src.pos;
            next = m_src.Left() == 0 ? kFileEnds : m_src.Get();
        } else if (next >= 0) {
            // The opcode was already taken by the scan before it, so its record begins one byte
            // back.
            at = m_src.pos - 1;
        }
    }
}

bool ReadTke(const char* path, std::string& bytes)
{
    // A null path, a file that cannot be read and one over the size limit all give false, which
    // the callers report as a file not found.
    return path && bkit::ReadRegularFile(path, bytes, kMaxTkeFile) == bkit::WholeFile::kRead;
}

const unsigned char* Data(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The units cover the records from the first to the end opcode, one after
// another, and their lines follow one another too.
bool Whole(const TkeTextMap& map)
{
    // Without units there is nothing to splice. Otherwise the first must begin at the first record
    // and the last end at the end opcode, as bytes outside the units would be lost on saving.
    if (map.units.empty() || map.units.front().byteFrom != map.bodyFrom || map.units.back().byteTo != map.endAt)
        return false;
    for (std::size_t i = 0; i < map.units.size(); ++i) {
        const TkeUnit& u = map.units[i];
        if (u.byteFrom >= u.byteTo || u.lineFrom >= u.lineTo)
            return false;
        // Units at bytes 10 to 20 and 20 to 35 pass; 10 to 20 and 22 to 35 fail, for the two bytes
        // between belong to none. The lines are held to the same rule.
        if (i > 0 && (u.byteFrom != map.units[i - 1].byteTo || u.lineFrom != map.units[i - 1].lineTo))
            return false;
    }
    return true;
}

int Convert12(const unsigned char* data, std::size_t size, TextOut& out, TkeTextMap* map, tkedecode::Cut* cut)
{
    const tkedecode::Header h = tkedecode::ReadHeader(data, size);
    // A wrong CRC stops the conversion before any record is read, and the message becomes the
    // text. On this and the next return neither `map` nor `cut` is touched, so callers look at the
    // result code first.
    if (h.hasCrc && !h.CrcMatches()) {
        out.Put(base::FormatText("CRC Verification Error:\nExpected CRC:   0x%.4X\nCalculated CRC: 0x%.4X\n",
                                 h.expectedCrc, h.computedCrc));
        return kTkeCrcVerifyError;
    }
    if (h.version == tkedecode::Version::kNone || h.version == tkedecode::Version::k10)
        return kTkeWrongFileType;
    Reader reader(data, size, out, map);
    if (map) {
        *map = TkeTextMap{};
        // Starts as true; the reader can only take it back, and the test after the run lets it
        // stand only for a complete read whose units join up.
        map->valid = true;
    }
    const int rc = reader.Run(h.body);
    if (map)
        map->valid = map->valid && rc == kTkePass && Whole(*map);
    if (cut)
        *cut = reader.CutFound();
    return rc;
}

int Convert10(const unsigned char* data, std::size_t size, TextOut& out, Tke10Layout layout, tkedecode::Cut* cut)
{
    Reader10 reader(data, size, out, layout);
    const int rc = reader.Run();
    if (cut)
        *cut = reader.CutFound();
    return rc;
}

// The SVF text written beside its place and put there in one rename,
// whatever the reader's result, but for a file cut short: its text is
// not written at all.
int ConvertBytes(const std::string& bytes, const char* svfPath, bool v10, Tke10Layout layout = Tke10Layout::kTwoByte,
                 tkedecode::Cut* cut = nullptr)
{
    // The two families report an output that cannot be written with different codes.
    const int cannotCreate = v10 ? kTkeCannotFind : kTkeReadFileError;
    platform::AtomicFile file;
    if (!svfPath || !file.Open(svfPath))
        return cannotCreate;
    std::string buffer;
    int rc = 0;
    bool written = false;
    tkedecode::Cut found;
    {
        // Lives in a block of its own, because its destructor may still write to the stream and
        // has to be done before Commit.
        TextOut out(buffer, kMaxSvfText, file.Stream());
        rc = v10 ? Convert10(Data(bytes), bytes.size(), out, layout, &found)
                 : Convert12(Data(bytes), bytes.size(), out, nullptr, &found);
        // Flushed here by hand to learn whether the last write worked.
        written = out.Flush();
    }
    if (cut)
        *cut = found;
    // Leaves without Commit. Every other error goes on, so a CRC message or an invalid opcode can
    // be read in the written file.
    if (found.found)
        return rc;
    if (!written || !file.Commit())
        return cannotCreate;
    return rc;
}

} // namespace

int TkeToSvfText(const unsigned char* data, std::size_t size, std::string& svf, std::size_t maxText,
                 tkedecode::Cut* cut)
{
    // Text is added behind what `svf` already holds, and the limit counts only the added part.
    TextOut out(svf, maxText);
    return Convert12(data, size, out, nullptr, cut);
}

int TkeToSvfText(const unsigned char* data, std::size_t size, std::string& svf, TkeTextMap& map, std::size_t maxText)
{
    // `svf` has to be empty here: the map's text offsets count from the first character written,
    // while the lines are counted in the whole string.
    TextOut out(svf, maxText);
    return Convert12(data, size, out, &map, nullptr);
}

int Tke10ToSvfText(const unsigned char* data, std::size_t size, std::string& svf, std::size_t maxText,
                   Tke10Layout layout, tkedecode::Cut* cut)
{
    TextOut out(svf, maxText);
    return Convert10(data, size, out, layout, cut);
}

} // namespace svfstepper

int ReadTkeFile(const char* tkePath, const char* svfPath)
{
    // The whole file is read into memory before the output is opened.
    std::string bytes;
    if (!svfstepper::ReadTke(tkePath, bytes))
        return kTkeCannotFind;
    return svfstepper::ConvertBytes(bytes, svfPath, false);
}

int ReadTke10File(const char* tkePath, const char* svfPath, tkedecode::Tke10Layout layout)
{
    std::string bytes;
    if (!svfstepper::ReadTke(tkePath, bytes))
        return kTkeCannotFind;
    // The layout is the caller's choice; nothing here finds it out from the bytes.
    return svfstepper::ConvertBytes(bytes, svfPath, true, layout);
}

int ConvertTkeToSvf(const char* tkePath, const char* svfPath, tkedecode::Tke10Layout layout, tkedecode::Cut* cut)
{
    std::string bytes;
    if (!svfstepper::ReadTke(tkePath, bytes))
        return kTkeCannotFind;
    // The version field after an optional CRC marker and its two bytes.
    const tkedecode::Header h = tkedecode::ReadHeader(svfstepper::Data(bytes), bytes.size());
    // Only version 1.0 goes to its own reader. A file without a known version goes to the other,
    // which answers with wrong file type.
    return svfstepper::ConvertBytes(bytes, svfPath, h.version == tkedecode::Version::k10, layout, cut);
}

void TkeResultText(int code, char* buffer, std::size_t size)
{
    static const char* texts[] = {"pass",        "verification fail", "can't find the file",   "wrong file type",
                                  "file error",  "option error",      "crc verification error"};
    if (!buffer || size == 0)
        return;
    // The codes run from 0 down to -6 and are turned round as index, so -3 gives "wrong file
    // type". Any other code gives an empty text. A buffer that is too small gets a shortened text,
    // still ended by a NUL.
    const char* text = code <= 0 && code >= -6 ? texts[-code] : "";
    std::snprintf(buffer, size, "%s", text);
}
