/*
 * Builds the text of a JEDEC fuse file from a packed fuse buffer, and converts Fendro and Halvek
 * buffers between device layout and file layout. Both builders work on a copy of the buffer, put
 * the usercode into it, and then write header, counts, fuse list, checksum, E data and signature
 * in that order. Output goes through an Emitter, which keeps the transmission sum, while a
 * FuseList above it keeps the fuse sum and the line breaks. The order matters because each sum
 * covers just what was written or added before it is read. The SED builder differs in setting the
 * last 32 fuses apart under a note with their value.
 */
#include "dataconv/jedec/JedecWriter.h"

#include <cstdio>

#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "fusemap/jesd3/Jesd3.h"

using jedcodec::DeviceGroups;
using jedcodec::FuseBits;

namespace {

constexpr std::uint64_t kJuvo2FeatureRow = 80;
// This is the total of the ranges HalvekIndex tells apart: 44 * 132 = 5808 array fuses, 20 more up
// to 5828, and a last 64.
constexpr std::uint64_t kHalvekFuses = 5892;
// 5892 bits fill 736.5 bytes, so the last byte is only half used.
constexpr std::size_t kHalvekBytes = 737;

std::uint64_t RoundUp8(std::uint64_t n)
{
    // 13 becomes 16, while 16 stays 16.
    return (n + 7) / 8 * 8;
}

std::string Format(const char* format, unsigned long long value)
{
    char text[64];
    // The format must hold exactly one conversion, for an unsigned long long; the result is cut at
    // 63 characters.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Kept apart from Format so that a signed value meets a signed conversion such as %lld.
std::string FormatSigned(const char* format, long long value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// One character of the file and its share of the transmission sum; every
// line break is written as CR LF.
void AppendChar(unsigned& sum, char c, std::string& out)
{
    // A carriage return is dropped because the line feed brings its own, so text that already has
    // CR LF does not get a second one.
    if (c == '\r')
        return;
    if (c == '\n') {
        out += "\r\n";
        // Both bytes written are counted, 13 + 10 = 23 for each line break.
        sum += '\r' + '\n';
        return;
    }
    out += c;
    sum += static_cast<unsigned char>(c);
}

// The characters a JEDEC file writes, with their transmission sum.
class Emitter {
public:
    explicit Emitter(std::string& out) : m_out(out) {}
    void Char(char c) { AppendChar(m_sum, c, m_out); }
    void Line(std::string_view text) { WriteJEDECLine(m_sum, text, m_out); }
    unsigned& Sum() { return m_sum; }

private:
    // Characters appended to this string directly, without Char or Line, stay out of the
    // transmission sum.
    std::string& m_out;
    unsigned m_sum = 0;
};

// The fuse list: its digits, line breaks, notes and fuse sum.
class FuseList {
public:
    // A line length of 0 is raised to 1 because Bit divides by it. end is the first fuse number
    // past the list, which Note uses to tell whether another L field is due.
    FuseList(Emitter& e, std::uint64_t line, std::uint64_t width, bool breakRows, std::uint64_t end)
        : m_e(e), m_line(line ? line : 1), m_width(width), m_breakRows(breakRows), m_end(end)
    {
    }
    void Bit(int bit, std::uint64_t weight)
    {
        m_e.Char(bit ? '1' : '0');
        // A set fuse counts by its place in its byte, the first fuse being the lowest bit: fuse 10
        // adds 1 << 2 = 4.
        if (bit)
            m_sum += 1u << (weight % 8);
        // Columns count from 1 and are tested after the digit is out. With lines of 80 in rows of
        // 100, breaks come after digits 80 and 100, and the next row starts again at column 1.
        // Where both lengths end together only one break is written, and the count may run on
        // since both remainders are 0.
        if (m_col % m_line == 0) {
            m_e.Char('\n');
        } else if (m_breakRows && m_width != 0 && m_col % m_width == 0) {
            m_e.Char('\n');
            m_col = 0;
        }
        ++m_col;
    }
    // Closes the current L field, writes the note (none for a plain split)
    // and opens the L field of the next fuse; a new line length restarts
    // the column count. A note after the last fuse opens no empty field.
    void Note(const char* note, std::uint64_t next, std::uint64_t newLine = 0)
    {
        m_e.Line("*");
        if (note)
            m_e.Line(note);
        // The number has at least five digits, so fuse 121 opens L00121.
        if (next < m_end)
            m_e.Line(Format("L%05llu", next));
        else
            m_closed = true;
        if (newLine) {
            m_line = newLine;
            m_col = 1;
        }
    }
    void Close()
    {
        // A note after the last fuse has already written the asterisk, and a second one would add
        // an empty field.
        if (!m_closed)
            m_e.Line("*");
    }
    std::uint32_t Sum() const { return m_sum; }
    // Takes in the weight of set fuses whose digits were written straight to the emitter, past
    // Bit.
    void Add(std::uint32_t v) { m_sum += v; }

private:
    Emitter& m_e;
    std::uint64_t m_line;
    std::uint64_t m_width;
    bool m_breakRows;
    std::uint64_t m_end;
    std::uint64_t m_col = 1;
    std::uint32_t m_sum = 0;
    bool m_closed = false;
};

void WriteHeader(Emitter& e, const JedecFuseFile& file)
{
    // The start character goes through the emitter first, so the transmission sum includes it.
    e.Line("\x02");
    if (!file.headerFile) {
        e.Line(JedecHeaderLines(file.creator, file.partName, file.path.empty() ? nullptr : file.path.c_str(),
                                file.comment));
        e.Line("*");
        return;
    }
    // With a header file the leading field is closed while still empty and the notes follow as
    // fields of their own; without one, the header lines are themselves the content of that first
    // field.
    e.Line("*");
    std::string notes;
    BuildJEDHeader(notes, file.creator, file.headerFile, file.comment);
    e.Line(notes);
}

void WriteCountFields(Emitter& e, int pinCount, std::uint64_t fuses, int security, bool juvo2)
{
    // The field is left out when the pin count is unknown or not positive; 20 pins give QP020.
    if (pinCount > 0)
        e.Line(FormatSigned("QP%03lld*", pinCount));
    e.Line(Format("QF%llu*", fuses));
    // Juvo2 writes its security value unchanged, while for the others a value outside 1 to 3
    // becomes G0.
    if (juvo2)
        e.Line(FormatSigned("G%lld*", security));
    else
        e.Line(security >= 1 && security <= 3 ? FormatSigned("G%lld*", security) : "G0*");
    e.Line("F0*");
}

void WriteListStart(Emitter& e, std::uint64_t fuses, std::uint64_t covered)
{
    // Five zeros do for short lists. From 99999 covered bits on, the zeros match the digits of the
    // fuse count, so 120000 fuses start with L000000.
    if (covered < 99999) {
        e.Line("L00000");
        return;
    }
    e.Line("L" + std::string(std::to_string(fuses).size(), '0'));
}

// The signature digits written over the buffer, 4 bits a digit.
void PutUsercode(FuseBits& buf, std::uint64_t at, const char* text, std::uint64_t uesBits)
{
    if (!text)
        return;
    // Digits go in with their high bit first: an A as second digit sets bits at + 4 to at + 7 to
    // 1010. A character that is no hex digit counts as F, and a text shorter than the signature
    // leaves the remaining bits as the buffer had them.
    for (std::uint64_t i = 0; i < uesBits / 4 && text[i]; ++i) {
        const int v = jesd3::HexValue(static_cast<unsigned char>(text[i]));
        const int digit = v < 0 ? 0xF : v;
        for (int b = 0; b < 4; ++b)
            buf.Set(at + i * 4 + static_cast<std::uint64_t>(b), (digit >> (3 - b)) & 1);
    }
}

void WriteFeatureRow(Emitter& e, const FuseBits& buf, std::uint64_t at, FuseList& list)
{
    e.Line("NOTE FEATURE_ROW*");
    e.Char('E');
    for (std::uint64_t i = 0; i < kJuvo2FeatureRow; ++i) {
        const int bit = buf.Get(at + i);
        e.Char(bit ? '1' : '0');
        // Both builders call this after the C field is out, so these bits miss the fuse checksum
        // but do reach the sum that a checksum signature is made from.
        if (bit)
            list.Add(1u << ((at + i) % 8));
    }
    e.Line("*");
}

void WriteSignature(Emitter& e, const FuseBits& buf, std::uint64_t at, std::uint64_t bits, std::uint64_t line,
                    std::uint64_t width, bool checksumSignature, std::uint32_t fuseSum)
{
    e.Line("N User Electronic Signature Data*");
    e.Char('U');
    if (checksumSignature) {
        // The signature carries the 16-bit fuse sum behind 16 zeros, high bit first: 0x1234 gives
        // sixteen zeros and then 0001001000110100. Bits after the 32nd are 0, as the sum has been
        // shifted out by then.
        unsigned sum = fuseSum & 0xFFFF;
        for (std::uint64_t i = 0; i < bits; ++i) {
            if (i < 16) {
                e.Char('0');
                continue;
            }
            e.Char((sum & 0x8000) ? '1' : '0');
            sum = (sum << 1) & 0xFFFF;
        }
    } else {
        // This second list serves only for its line breaks. The weight of 0 has no effect, since
        // its sum is dropped and the signature leaves the caller's fuse sum alone.
        FuseList u(e, line, width, true, bits);
        for (std::uint64_t i = 0; i < bits; ++i)
            u.Bit(buf.Get(at + i), 0);
    }
    e.Line("*");
}

void WriteEnd(Emitter& e, std::string& text)
{
    e.Char(static_cast<char>(jesd3::kEtx));
    // The end character is part of the sum, but the four digits are not, so they are appended to
    // the text directly. text must be the string the emitter writes to.
    text += Format("%04llX", e.Sum() & 0xFFFF);
    text += "\r\n";
}

void Juvo2Notes(FuseList& list, const JedecFuseFile& file, std::uint64_t l, std::uint64_t fuses, std::uint64_t eFuses)
{
    // A location is the number of a section's first fuse, and 0 means there is no such section.
    // The note goes out after the fuse before it: with ebrLoc 2560, fuse 2559 is followed by the
    // note and L02560.
    if (file.ebrLoc != 0 && l + 1 == file.ebrLoc)
        list.Note("NOTE EBR_INIT DATA*", l + 1, 128);
    // The E fuses at the end of the list get a plain new L field, unless the EBR note has just
    // opened one at the same fuse.
    if (eFuses != 0 && eFuses < fuses && l + 1 == fuses - eFuses && file.ebrLoc != fuses - eFuses)
        list.Note(nullptr, l + 1);
    if (file.endLoc != 0 && l + 1 == file.endLoc)
        list.Note("NOTE END CONFIG DATA*", l + 1, 128);
    if (file.tagLoc != 0 && l + 1 == file.tagLoc)
        list.Note("NOTE TAG DATA*", l + 1, 128);
}

// The notes of the platform-manager user flash and of the Juvo2 sections.
void SectionNotes(FuseList& list, const JedecFuseFile& file, const DeviceGroups& g, std::uint64_t l, std::uint64_t main,
                  std::uint64_t eFuses)
{
    // main counts the array and architecture fuses, so this fires after the last of them and the
    // following lines are 80 digits long.
    if (g.zelmoPlus && eFuses != 0 && l + 1 == main)
        list.Note("NOTE Juvo640C Array Fuses*", l + 1, 80);
    else if (g.juvo2)
        Juvo2Notes(list, file, l, file.device->GetFuseNumber(), eFuses);
}

// Ends the fuse list and writes its C field; the fuse checksum.
std::uint16_t CloseList(Emitter& e, FuseList& list, std::uint32_t signatureSum = 0)
{
    list.Close();
    // The running sum has 32 bits and is cut to 16 here, so the returned value and the C field
    // agree.
    const auto checksum = static_cast<std::uint16_t>(list.Sum() + signatureSum);
    e.Line(Format("C%04llX*", checksum));
    return checksum;
}

bool BreaksRows(const DeviceGroups& g)
{
    // Files of these groups break by line length alone, without regard to the end of a device row.
    return !(g.fendro || g.halvek || g.juvo2 || g.zelmoPlus);
}

// The SED note: the last 32 fuses, their value read with the first SED
// fuse as the least significant bit.
void WriteSedNote(Emitter& e, FuseList& list, const FuseBits& buf, std::uint64_t from, std::uint64_t sedBits,
                  std::uint64_t fuses)
{
    const std::uint64_t n = std::min(sedBits, fuses - from);
    std::string value;
    // Bytes run from last to first so that the value reads as one number: with 32 bits of which
    // only from and from + 9 are set, the text is 00000201.
    for (std::uint64_t byte = (n + 7) / 8; byte-- > 0;) {
        unsigned v = 0;
        for (unsigned i = 0; i < 8; ++i) {
            const std::uint64_t k = byte * 8 + i;
            if (k < n && buf.Get(from + k))
                v |= 1u << i;
        }
        value += Format("%.2llX", v);
    }
    // The asterisk is written past the list, which therefore still counts as open; its Close later
    // ends the L field begun below.
    e.Line("*");
    e.Line("NOTE SED_CRC = 0x" + value + "*");
    e.Line(Format("L%llu", from));
    for (std::uint64_t k = from; k < fuses; ++k) {
        const int bit = buf.Get(k);
        e.Char(bit ? '1' : '0');
        // The list has not seen these fuses, so their weights are added by hand and the C field
        // still covers them.
        if (bit)
            list.Add(1u << (k % 8));
    }
    e.Char('\n');
}

void WriteHexEField(Emitter& e, const FuseBits& buf, std::uint64_t from, std::uint64_t bits)
{
    std::string line = "EH ";
    const std::uint64_t bytes = (bits + 7) / 8;
    for (std::uint64_t b = 0; b < bytes; ++b) {
        unsigned v = 0;
        // Here the first bit of a byte is its highest, the opposite of the SED value and the fuse
        // sum.
        for (int i = 0; i < 8; ++i)
            v = v << 1 | static_cast<unsigned>(buf.Get(from + b * 8 + static_cast<std::uint64_t>(i)));
        line += Format("%.2llX", v);
        // A line takes 40 bytes, which is 80 hex digits.
        if ((b + 1) % 40 == 0) {
            e.Line(line);
            line.clear();
        }
    }
    e.Line(line);
    e.Line("*");
}

std::uint64_t SedLineLength(const DeviceInfo& d, const DeviceGroups& g)
{
    const std::uint64_t w = d.GetDataLength();
    if (g.juvo2)
        return 128;
    if (g.zelmoPlus)
        return w;
    if (w < 85)
        return w;
    // Wide rows are halved up to a limit of 80: a width of 100 gives lines of 50, a width of 200
    // gives 80.
    return w / 2 < 80 ? w / 2 : 80;
}

std::uint64_t LineLength(const DeviceInfo& d, const DeviceGroups& g, std::uint64_t eBits)
{
    const std::uint64_t w = d.GetDataLength();
    if (g.halvek)
        return 44;
    if (g.fendro)
        return 11;
    if (g.juvo2)
        return 128;
    if (g.zelmoPlus)
        return w;
    const std::uint64_t base = eBits > 0 ? 64 : 80;
    if (w < base + 5)
        return w;
    // The added 1 lets an odd row fit on two lines: a width of 101 is split into 51 and 50 digits,
    // where 50 would leave a third line with a single digit.
    return w / 2 < base ? w / 2 + 1 : base;
}

int NeskoPins(const DeviceInfo& d, int pins)
{
    // For these code names the pin count is fixed and the caller's number is ignored.
    if (jedcodec::Same(d.GetCodeName(), "Nesko14"))
        return 20;
    if (jedcodec::Same(d.GetCodeName(), "Nesko18"))
        return 24;
    if (jedcodec::Same(d.GetCodeName(), "Nesko22"))
        return 28;
    return pins;
}

} // namespace

void WriteJEDECLine(unsigned& sum, std::string_view text, std::string& out)
{
    // Line feeds inside the text become full line breaks too, so a block of several lines can be
    // passed at once.
    for (char c : text)
        AppendChar(sum, c, out);
    AppendChar(sum, '\n', out);
}

void BuildJEDECFuseFileSED(const JedecFuseFile& file, std::string& text, std::uint16_t& checksum)
{
    // The device and the fuse buffer are used without a null check, so the caller must set both.
    const DeviceInfo& d = *file.device;
    const DeviceGroups g = jedcodec::Classify(d);
    const std::uint64_t n = d.GetFuseNumber();
    const std::uint64_t a = g.juvo2 ? 0 : file.eBits;
    const std::uint64_t uesBits = jedcodec::LogicalUesLength(d, file.jtag);
    // The signature is read, and written, from the first whole byte after the E bytes.
    const std::uint64_t uesAt = RoundUp8(n) + RoundUp8(a) + (g.juvo2 ? kJuvo2FeatureRow : 0);
    // The usercode is put into a copy, which leaves the caller's buffer as it was.
    FuseBits buf = *file.fuses;
    PutUsercode(buf, uesAt, file.usercode, uesBits);

    text.clear();
    Emitter e(text);
    WriteHeader(e, file);
    WriteCountFields(e, file.pinCount, n, file.security, g.juvo2);
    WriteListStart(e, n, a + RoundUp8(n));
    FuseList list(e, SedLineLength(d, g), d.GetDataLength(), BreaksRows(g), n);
    const std::uint64_t main = static_cast<std::uint64_t>(d.GetAddressLength()) * d.GetDataLength() + d.GetARCHLength();
    const std::uint64_t eFuses = static_cast<std::uint64_t>(d.GetERow()) * d.GetELength();
    bool sedDone = false;
    for (std::uint64_t l = 0; l < n && !sedDone; ++l) {
        list.Bit(buf.Get(l), l);
        // Fuse n - 33 is the last one before the final 32. WriteSedNote writes those itself, so
        // the loop has to end there or they would be listed twice.
        if (!g.juvo2 && d.GetSEDLength() > 0 && n >= 33 && l == n - 33) {
            WriteSedNote(e, list, buf, l + 1, d.GetSEDLength(), n);
            sedDone = true;
        } else {
            SectionNotes(list, file, g, l, main, eFuses);
        }
    }
    checksum = CloseList(e, list);
    // In this layout the E bits start on a whole byte: with 1001 fuses and 12 E bits they begin at
    // bit 1008 and the signature at 1024.
    if (a > 0)
        WriteHexEField(e, buf, RoundUp8(n), a);
    if (g.juvo2)
        WriteFeatureRow(e, buf, RoundUp8(n), list);
    if (uesBits > 0)
        WriteSignature(e, buf, uesAt, uesBits, SedLineLength(d, g), d.GetDataLength(), file.checksumSignature,
                       list.Sum());
    WriteEnd(e, text);
}

void BuildJEDECFuseFile(const JedecFuseFile& file, std::string& text, std::uint16_t& checksum)
{
    const DeviceInfo& d = *file.device;
    const DeviceGroups g = jedcodec::Classify(d);
    const std::uint64_t n = d.GetFuseNumber();
    // A Juvo2 file carries its E bits as the feature row, never inside the fuse list.
    const std::uint64_t a = g.juvo2 ? 0 : file.eBits;
    const std::uint64_t uesBits = jedcodec::LogicalUesLength(d, file.jtag);
    FuseBits buf = *file.fuses;
    if (g.fendro)
        FendroCompactFuseData(buf.Bytes(), d);
    if (g.halvek) {
        // Compaction has to come first, because the reordering counts on rows packed to 132 fuses.
        HalvekCompactFuseData(buf.Bytes(), d);
        HalvekDevice2JEDECOrder(buf.Bytes());
    }
    const std::uint64_t uesAt = g.juvo2 ? RoundUp8(n) + kJuvo2FeatureRow : RoundUp8(n + a);
    // Fendro and Halvek carry the signature inside the fuse list, at positions that hold only
    // after the conversions above.
    const std::uint64_t codeAt = g.fendro ? 121 : g.halvek ? n : uesAt;
    PutUsercode(buf, codeAt, file.usercode, uesBits);

    text.clear();
    Emitter e(text);
    WriteHeader(e, file);
    // Halvek lists its 64 signature bits after the n fuses and counts them in QF; for other
    // devices the E bits are listed but not counted.
    const std::uint64_t listed = g.halvek ? n + 64 : n + a;
    WriteCountFields(e, NeskoPins(d, file.pinCount), g.halvek ? n + 64 : n, file.security, g.juvo2);
    WriteListStart(e, n, listed);
    FuseList list(e, LineLength(d, g, a), d.GetDataLength(), BreaksRows(g), listed);
    const std::uint64_t main = static_cast<std::uint64_t>(d.GetAddressLength()) * d.GetDataLength() + d.GetARCHLength();
    const std::uint64_t eFuses = static_cast<std::uint64_t>(d.GetERow()) * d.GetELength();
    // True on the fuse that lies back places before n; the first test keeps the subtraction from
    // wrapping on tiny devices.
    const auto at = [n](std::uint64_t back, std::uint64_t l) { return n >= back && l == n - back; };
    for (std::uint64_t l = 0; l < listed; ++l) {
        list.Bit(buf.Get(l), l);
        // The first test that holds for this fuse decides.
        if (g.fendro && l == 120) {
            list.Note("N User Electronic Signature Data*", l + 1);
        } else if (g.fendro && l == 152) {
            list.Note("N Architecture Rows*", l + 1);
        } else if (at(21, l)) {
            // The next fuse is n - 20, the first of the last 20 before the signature. Other
            // devices write nothing here, but the chain still ends, so SectionNotes is not asked
            // about this fuse.
            if (g.halvek)
                list.Note("N Architecture Row*", l + 1);
        } else if (a > 0 && at(1, l)) {
            if (!g.fendro && !g.halvek) {
                // The L field is closed and an E field opened in its place. The loop then carries
                // on through list.Bit, so the E digits get its line breaks and count in the C
                // field, and Close ends the E field.
                e.Line("*");
                e.Char('E');
            }
        } else if (at(1, l)) {
            if (g.halvek)
                list.Note("N User Electronic Signature Data*", l + 1);
        } else if (g.kestrel1) {
        } else if (at(33, l)) {
            if (g.di2128) {
                // The last 32 fuses are weighted from 0 instead of by fuse number: with n = 100,
                // fuse 68 adds 1 and not 16. The loop ends here because they have now been
                // written.
                for (std::uint64_t i = 0; i < 32; ++i)
                    list.Bit(buf.Get(l + 1 + i), i);
                break;
            }
        } else {
            SectionNotes(list, file, g, l, main, eFuses);
        }
    }
    // The fuse-map engine's parts count their signature in the fuse
    // checksum, as the fuses after the list: so the engine reads the file.
    std::uint32_t signatureSum = 0;
    // The bits are read at uesAt but weighted as if they followed the list directly: with listed
    // 100 and uesAt 104, the first one has weight 1 << 4 = 16.
    for (std::uint64_t i = 0; g.pelmor && i < uesBits; ++i)
        signatureSum += buf.Get(uesAt + i) ? 1u << ((listed + i) % 8) : 0u;
    checksum = CloseList(e, list, signatureSum);
    if (g.juvo2)
        WriteFeatureRow(e, buf, RoundUp8(n), list);
    // Fendro and Halvek have already written their signature within the fuse list.
    if (uesBits > 0 && !g.fendro && !g.halvek)
        WriteSignature(e, buf, uesAt, uesBits, LineLength(d, g, a), d.GetDataLength(), file.checksumSignature,
                       list.Sum());
    WriteEnd(e, text);
}

int WriteJEDECFuseFileSED(const JedecFuseFile& file)
{
    std::string text;
    std::uint16_t sum = 0;
    BuildJEDECFuseFileSED(file, text, sum);
    // The text is complete before the file is touched; the result is that of ReplaceFile, 0 or -1.
    return jedcodec::ReplaceFile(file.path, text);
}

int WriteJEDECFuseFile(const JedecFuseFile& file)
{
    std::string text;
    std::uint16_t sum = 0;
    BuildJEDECFuseFile(file, text, sum);
    return jedcodec::ReplaceFile(file.path, text);
}

int CalcJEDECFuseChecksum(std::uint16_t& checksum, const FuseBits& fuses, const DeviceInfo& device, int /*jtag*/)
{
    // Halvek's 64 signature bits are included, as in its fuse list. The buffer is taken as it
    // stands, without compaction or reordering.
    const std::uint64_t n = device.GetFuseNumber() + (jedcodec::Classify(device).halvek ? 64 : 0);
    checksum = fuses.Checksum(n);
    return 0;
}

void FendroCompactFuseData(std::vector<std::uint8_t>& buffer, const DeviceInfo& device)
{
    const std::uint64_t rows = device.GetAddressLength(), width = device.GetDataLength();
    FuseBits in;
    in.Bytes() = buffer;
    FuseBits packed(rows * width + 8);
    std::uint64_t next = 0;
    for (std::uint64_t r = 0; r < rows; ++r)
        for (std::uint64_t c = 0; c < width && c <= 21; ++c) {
            // Leaves out positions that the file does not list. With at least 22 columns, rows 0
            // to 10 keep columns 5 to 15, which makes 121 fuses; rows 11 and 12 keep columns 0 to
            // 15, which makes the 32 signature fuses from 121 to 152; later rows keep 22 each.
            if ((c <= 4 && r <= 10) || (c >= 16 && r <= 12))
                continue;
            packed.Set(next++, in.Get(r * width + c));
        }
    const std::size_t n = std::min(packed.Bytes().size(), static_cast<std::size_t>((rows * width + 23) / 8 + 1));
    // The buffer may grow but does not shrink. Bits behind the last kept fuse are 1 from the fill
    // of packed, up to the end of the copied bytes.
    if (buffer.size() < n)
        buffer.resize(n, 0xFF);
    std::copy(packed.Bytes().begin(), packed.Bytes().begin() + static_cast<std::ptrdiff_t>(n), buffer.begin());
}

void HalvekCompactFuseData(std::vector<std::uint8_t>& buffer, const DeviceInfo& device)
{
    const std::uint64_t rows = device.GetAddressLength(), width = device.GetDataLength();
    FuseBits in;
    in.Bytes() = buffer;
    FuseBits packed(rows * 132 + 20 + 132);
    std::uint64_t next = 0, at = 0;
    // Reading moves on by the full length and writing by the kept part only: with a width of 136,
    // row 1 is read from fuse 136 and lands at 132.
    auto keep = [&](std::uint64_t length, std::uint64_t kept) {
        for (std::uint64_t c = 0; c < kept; ++c)
            packed.Set(next++, in.Get(at + c));
        at += length;
    };
    for (std::uint64_t r = 0; r < rows; ++r)
        keep(width, 132);
    keep(24, 20);
    keep(width, 132);
    if (buffer.size() < kHalvekBytes)
        buffer.resize(kHalvekBytes, 0xFF);
    // With 44 rows the packed data has 5960 bits, or 745 bytes, so the copy stops inside the last
    // row, whose first 64 fuses are the signature.
    const std::size_t n = std::min(kHalvekBytes, packed.Bytes().size());
    std::copy(packed.Bytes().begin(), packed.Bytes().begin() + static_cast<std::ptrdiff_t>(n), buffer.begin());
}

namespace {

std::uint64_t HalvekIndex(std::uint64_t i)
{
    // Gives the device position of file fuse i. The array is transposed, so file fuse 45 comes
    // from 1 * 132 + 1 = 133; the next 20 fuses swap in pairs, 5808 with 5809; the rest stay in
    // place.
    if (i < 5808)
        return (i % 44) * 132 + i / 44;
    if (i < 5828)
        return i % 2 ? i - 1 : i + 1;
    return i;
}

void HalvekReorder(std::vector<std::uint8_t>& buffer, bool toJedec)
{
    if (buffer.size() < kHalvekBytes)
        buffer.resize(kHalvekBytes, 0xFF);
    FuseBits from;
    from.Bytes().assign(buffer.begin(), buffer.begin() + kHalvekBytes);
    // Starting from a copy keeps the four spare bits of the last byte, which the loop does not
    // reach.
    FuseBits to = from;
    for (std::uint64_t i = 0; i < kHalvekFuses; ++i) {
        // HalvekIndex maps each fuse to a place of its own, so using it on the reading side or on
        // the writing side gives two exact opposites.
        if (toJedec)
            to.Set(i, from.Get(HalvekIndex(i)));
        else
            to.Set(HalvekIndex(i), from.Get(i));
    }
    std::copy(to.Bytes().begin(), to.Bytes().end(), buffer.begin());
}

} // namespace

void HalvekDevice2JEDECOrder(std::vector<std::uint8_t>& buffer)
{
    // Expects the packed layout that HalvekCompactFuseData leaves.
    HalvekReorder(buffer, true);
}

void HalvekJEDEC2DeviceOrder(std::vector<std::uint8_t>& buffer)
{
    // Restores the packed device order only; fuses dropped by the compaction do not come back.
    HalvekReorder(buffer, false);
}
