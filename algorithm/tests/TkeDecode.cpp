/*
 * Turns TKE files, the TKE memory stream and the embedded algorithm and data pairs back into text,
 * mostly one line an instruction, so that tests can compare listings. Each decoder walks its bytes
 * with a Reader, which throws Malformed when the input ends early. The decoder catches that and
 * ends the listing with an ERROR line, so what was read before it stays visible. Rows are spread
 * to one entry a bit by Bits and printed highest bit first by Hex. The functions at the end choose
 * the decoder and also offer the row decoders on their own.
 */
#include "algorithm/tests/TkeDecode.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

#include "tkprocessor/TkeDecoder.h"

namespace svptest {

namespace {

using BitRow = std::vector<unsigned char>; // one entry a bit, bit 0 first

// Thrown for whatever a format does not allow. The text becomes the ERROR line of the listing,
// except in LoopFollows, where it only means that no loop follows.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Codes 0 to 9 index the table, so 3 gives DRPAUSE, and 0xFF stands for no state. Another code
// gives "?" and does not stop the decoding; it shows up as a difference in the listing.
const char* StateOf(int code)
{
    static const char* names[] = {"RESET", "IDLE", "IRPAUSE", "DRPAUSE", "SHIFT-IR", "SHIFT-DR",
                                  "qorIDLE", "qorEXECUTE", "qorSHIFT", "DRCAPTURE"};
    if (code == 0xFF)
        return "NONE";
    return code >= 0 && code <= 9 ? names[code] : "?";
}

// Bit 0 is the highest bit of the first byte, so 0x3D begins 0, 0, 1, 1. The row must hold at
// least RowBytes(bits) bytes, as the index is not checked here.
BitRow Bits(const Bytes& row, long bits)
{
    BitRow out(static_cast<size_t>(bits));
    for (long i = 0; i < bits; ++i)
        out[static_cast<size_t>(i)] = (row[static_cast<size_t>(i / 8)] >> (7 - i % 8)) & 1;
    return out;
}

// Starts at the topmost digit and takes bits past the end as 0, so 5 bits give two digits. The 12
// bits of 0x3D 0x50 print as ABC, and an empty row gives an empty string.
std::string Hex(const BitRow& bits)
{
    static const char digits[] = "0123456789ABCDEF";
    const long n = static_cast<long>(bits.size());
    std::string out;
    for (long d = (n + 3) / 4 - 1; d >= 0; --d) {
        int v = 0;
        for (int b = 3; b >= 0; --b) {
            const long i = 4 * d + b;
            v = (v << 1) | (i < n ? bits[static_cast<size_t>(i)] : 0);
        }
        out += digits[v];
    }
    return out;
}

// A cursor over bytes it does not own: the vector must outlive the Reader. Byte, Number, HiLo and
// Long all end in Peek, and Peek and Take check the end before they touch the data, so truncated
// input turns into Malformed and not into a read past the buffer.
class Reader {
public:
    explicit Reader(const Bytes& in, size_t at = 0, size_t end = std::string::npos)
        : m_in(in), m_at(at), m_end(std::min(end, in.size()))
    {
    }
    bool Done() const { return m_at >= m_end; }
    size_t At() const { return m_at; }
    unsigned char Peek() const
    {
        if (Done())
            throw Malformed("the stream ends early");
        return m_in[m_at];
    }
    unsigned char Byte()
    {
        const unsigned char b = Peek();
        ++m_at;
        return b;
    }
    // Reads groups of seven bits, lowest first, as long as the high bit is set: 0xAC 0x02 gives
    // 0x2C + (2 << 7) = 300.
    long Number()
    {
        long v = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 35)
                throw Malformed("a number longer than five bytes");
            const unsigned char b = Byte();
            v |= static_cast<long>(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
    }
    // Two bytes, high one first: 0x01 0x2C gives 300. The high byte is read in a statement of its
    // own because C++ does not fix which operand of | is evaluated first.
    long HiLo()
    {
        const long hi = Byte();
        return (hi << 8) | Byte();
    }
    // Four bytes, highest first, so 00 00 01 00 gives 256.
    long Long()
    {
        long v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return v;
    }
    // Copies the next n bytes. The position moves only when all of them are there.
    Bytes Take(size_t n)
    {
        if (m_at + n > m_end)
            throw Malformed("a row runs past the end");
        Bytes out(m_in.begin() + static_cast<long>(m_at), m_in.begin() + static_cast<long>(m_at + n));
        m_at += n;
        return out;
    }
    void Expect(unsigned char b, const char* what)
    {
        if (Byte() != b)
            throw Malformed(std::string("expected ") + what);
    }
    const Bytes& Input() const { return m_in; }
    // Gives write access to the position. The row decoders use it to move past a packed row, whose
    // stored length is known only after decoding, and the embedded decoder uses it to go back to
    // the start of a repeat body.
    size_t& Position() { return m_at; }

private:
    const Bytes& m_in;
    size_t m_at;
    size_t m_end;
};

// Rounds up to whole bytes: 12 bits take 2, and 0 bits take none.
size_t RowBytes(long bits)
{
    return static_cast<size_t>((bits + 7) / 8);
}

// ---- TKE 12.1 file ----

// CRC-16, reflected 0xA001, start 0, each byte taken with its bits reversed.
unsigned FileCrc(const Bytes& file, size_t from)
{
    // The value stays within 16 bits, since each step shifts right or applies 0xA001 and a byte
    // adds at most 0xFF. It can therefore be compared directly with the two stored bytes.
    unsigned crc = 0;
    for (size_t i = from; i < file.size(); ++i) {
        unsigned b = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (file[i] & (1u << bit))
                b |= 0x80u >> bit;
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
    }
    return crc;
}

// Lists files of the versions 12.1, 3.0 and 2.0, which share one header layout and one set of
// opcodes except for 0x23 and 0x24. An object decodes one file once: Run adds to m_lines and does
// not clear it.
class FileDecoder {
public:
    explicit FileDecoder(const Bytes& file) : m_file(file) {}

    std::vector<std::string> Run()
    {
        try {
            // The converters' files carry 0x65 and a CRC-16 of the rest first.
            size_t start = 0;
            // The prefix is optional, and a file without it is read from its first byte. The sum
            // is stored high byte first and covers everything from byte 3 on.
            if (!m_file.empty() && m_file[0] == 0x65) {
                if (m_file.size() < 3)
                    throw Malformed("a CRC prefix without its CRC");
                const unsigned crc = (static_cast<unsigned>(m_file[1]) << 8) | m_file[2];
                if (crc != FileCrc(m_file, 3))
                    throw Malformed("the CRC does not match the file");
                start = 3;
            }
            Reader r(m_file, start);
            // The bytes from Take live until the end of this statement, long enough for the string
            // to copy them.
            const std::string magic(reinterpret_cast<const char*>(r.Take(8).data()), 8);
            std::string version;
            if (magic == "__TKE3.0")
                version = "3.0 ";
            else if (magic == "__TKE2.0")
                version = "2.0 ";
            else if (magic != "____12.1")
                throw Malformed("no ____12.1 header");
            const unsigned char kind = r.Byte();
            if (kind != 0xF1 && kind != 0xF2)
                throw Malformed("header byte neither F1 nor F2");
            m_compressed = kind == 0xF1;
            m_old = !version.empty();
            std::string head = "HEADER " + version + (m_compressed ? "compressed" : "plain");
            // Optional header parts are recognised with Peek, so that an absent one leaves its
            // byte for the next check.
            if (r.Peek() == 0x30) {
                r.Byte();
                head += " flags " + std::to_string(r.Number());
            }
            // Kept back until the maximum size has been read, because the header line is listed
            // before the comment.
            std::string comment;
            if (r.Peek() == 0x63) {
                r.Byte();
                const Bytes text = r.Take(static_cast<size_t>(r.Number()));
                comment = "COMMENT " + std::string(text.begin(), text.end());
            }
            r.Expect(0x19, "the maximum data size 0x19");
            head += " max " + std::to_string(r.Number());
            m_lines.push_back(head);
            if (!comment.empty())
                m_lines.push_back(comment);
            Body(r, 0, true);
        } catch (const Malformed& e) {
            m_lines.push_back(std::string("ERROR: ") + e.what());
        }
        return m_lines;
    }

private:
    // A compressed row is stored without its packed length. The decoder is told how many bytes
    // must come out and moves the reader's own position past what it used.
    BitRow Row(Reader& r, long bits)
    {
        Bytes row;
        if (m_compressed) {
            if (!DecodeStreamRow(r.Input(), r.Position(), RowBytes(bits), row))
                throw Malformed("a compressed row does not decode");
        } else {
            row = r.Take(RowBytes(bits));
        }
        return Bits(row, bits);
    }

    // One shift record after its opcode; rows from the data part are read
    // later and listed as "data".
    std::string Record(Reader& r, const std::string& name, long& bits, BitRow tdi[3], bool fromData[3], std::string& maskName)
    {
        // After the bit count come tagged rows in whatever order, closed by 0x70. With the opcode
        // already read, 08 13 A0 70 in a plain file is an 8-bit scan whose TDI row is the single
        // byte 0xA0.
        bits = r.Number();
        for (int i = 0; i < 3; ++i) {
            tdi[i].clear();
            fromData[i] = false;
        }
        maskName.clear();
        while (true) {
            const unsigned char b = r.Byte();
            if (b == 0x70)
                break;
            // This tag has no row of its own. It is only noted here, and Shift fills in the TDO
            // once all pieces are read.
            if (b == 0x18) {
                m_xtdo = true;
                continue;
            }
            if (b == 0x47 || b == 0x50 || b == 0x49) {
                const char* label = b == 0x47 ? "CRC" : b == 0x50 ? "READ" : "RMASK";
                BitRow& row = m_extra[label];
                const BitRow piece = Row(r, bits);
                // Appended and not assigned, so that the rows of a shift cut into pieces join up.
                // Shift empties the map once for the whole shift.
                row.insert(row.end(), piece.begin(), piece.end());
                continue;
            }
            int slot = -1;
            if (b == 0x13)
                slot = 0;
            else if (b == 0x14)
                slot = 1;
            else if (b == 0x15 || b == 0x48 || b == 0x62) {
                slot = 2;
                maskName = b == 0x15 ? "MASK" : b == 0x48 ? "CMASK" : "DMASK";
            } else {
                throw Malformed("unknown part of a " + name + " record");
            }
            // Only a repeat body takes rows from the data part.
            if (slot < 2 && m_depth > 0 && r.Peek() == 0x55) {
                r.Byte();
                fromData[slot] = true;
                // Only the length can be noted at this point. Repeat reads the rows themselves
                // after the body, in the order in which they were noted.
                m_dataRows.push_back(bits);
                continue;
            }
            tdi[slot] = Row(r, bits);
        }
        return name;
    }

    // Reads one shift and lists it as one line, also when the file holds it in several pieces. The
    // opcode has already been read; continued says that the piece starting here is not the last.
    void Shift(Reader& r, unsigned char opcode, bool continued, bool address)
    {
        static const std::pair<unsigned char, const char*> names[] = {
            {0x11, "SIR"}, {0x12, "SDR"}, {0x68, "LSDR"}, {0x2D, "BSDR"}, {0x16, "SDR"}};
        m_xtdo = false;
        m_extra.clear();
        std::string name = "?";
        for (const auto& [op, text] : names)
            if (op == opcode)
                name = text;
        long total = 0;
        BitRow rows[3];
        bool fromData[3] = {};
        std::string maskName;
        bool more = continued;
        while (true) {
            long bits = 0;
            BitRow piece[3];
            bool data[3];
            std::string mask;
            Record(r, name, bits, piece, data, mask);
            total += bits;
            for (int i = 0; i < 3; ++i) {
                // Later pieces go behind earlier ones, so the first piece holds the lowest bits.
                // Pieces of 8 and 4 bits are listed as one scan of 12.
                rows[i].insert(rows[i].end(), piece[i].begin(), piece[i].end());
                fromData[i] = fromData[i] || data[i];
            }
            if (!mask.empty())
                maskName = mask;
            if (!more)
                break;
            // Traced for two pieces: 30 02 was read by Body, then come the first record, 31 02,
            // and the opcode again. The byte after 31 02 is not 0x30, so more becomes false and
            // the next record is the last.
            r.Expect(0x31, "0x31 after a piece");
            if (r.Number() != 2)
                throw Malformed("a piece ends with other flags than 2");
            // The next piece, the last one without its flag bytes.
            more = r.Peek() == 0x30;
            if (more) {
                r.Byte();
                if (r.Number() != 2)
                    throw Malformed("a piece begins with other flags than 2");
            }
            if (address) {
                r.Expect(0x23, "the address prefix");
                r.Number();
            }
            // A later piece has to repeat the opcode of the first, as the pieces are joined under
            // a single name.
            if (r.Byte() != opcode)
                throw Malformed("a piece of another opcode");
        }
        // XTDO: the player expects the TDI of the SDR before as TDO.
        if (m_xtdo)
            rows[1] = m_lastSdrTdi;
        // Stored after the TDO was filled in, so that a scan marked 0x18 gets the row of the SDR
        // before it and not its own. SIR, LSDR and BSDR leave the stored row as it is.
        if (opcode == 0x12 || opcode == 0x16)
            m_lastSdrTdi = rows[0];
        std::string line = (address ? "ADDR " : "") + name + " " + std::to_string(total);
        const char* labels[3] = {"TDI", "TDO", maskName.c_str()};
        for (int i = 0; i < 3; ++i) {
            // A row from the data part is shown only by name here; its bits follow in the DATA
            // lines of the repeat. A row the record does not have is left out.
            if (fromData[i])
                line += std::string(" ") + labels[i] + "(data)";
            else if (!rows[i].empty())
                line += std::string(" ") + labels[i] + "(" + Hex(rows[i]) + ")";
        }
        // The map is ordered by label, so these come out as CRC, READ, RMASK whatever their order
        // in the file.
        for (const auto& [label, row] : m_extra)
            line += " " + label + "(" + Hex(row) + ")";
        Emit(line);
    }

    void Emit(const std::string& line) { m_lines.push_back(std::string(static_cast<size_t>(m_depth) * 2, ' ') + line); }

    // A 0x66 opens a loop when a body of the given length follows and ends
    // with 0x59; else it is the maximum count of a poll.
    bool LoopFollows(Reader& r)
    {
        // A second reader looks ahead, so r stays in front of the byte after the count. In 66 05
        // 04 xx xx xx 59 the count is 5, the length is 4, and the fourth byte from there is 0x59,
        // so a loop follows. A length that is 0 or runs past the input means that none does.
        Reader probe(r.Input(), r.At());
        try {
            const long length = probe.Number();
            return length > 0 && probe.At() + static_cast<size_t>(length) <= r.Input().size() &&
                   r.Input()[probe.At() + static_cast<size_t>(length) - 1] == 0x59;
        } catch (const Malformed&) {
            return false;
        }
    }

    // Lists the parts of a delay up to the closing byte, which the caller names. The lines carry
    // two spaces of their own because m_depth is not raised for a delay.
    void Wait(Reader& r, unsigned char end)
    {
        while (true) {
            const unsigned char b = r.Byte();
            if (b == end)
                return;
            if (b == 0x10)
                Emit(std::string("  STATE ") + StateOf(r.Byte()));
            else if (b == 0x1B)
                Emit("  TCK " + std::to_string(r.Number()));
            else if (b == 0x1A)
                Emit("  TIME " + Time(r.Number()));
            else
                throw Malformed("unknown part of a loop delay");
        }
    }

    // Bit 15 marks milliseconds: 0x8064 gives 100ms. Without it the number is listed as a bare
    // code.
    static std::string Time(long code)
    {
        if (!(code & 0x8000))
            return "code " + std::to_string(code);
        return std::to_string(code & 0x7FFF) + "ms";
    }

    // The body up to its 0x59 (nested) or the end mark 0x7F (top).
    void Body(Reader& r, int depth, bool top)
    {
        // Set here for the nested body, so a caller that runs Body for an inner block has to put
        // back its own depth before it lists the closing brace.
        m_depth = depth;
        bool address = false;
        while (true) {
            const unsigned char op = r.Byte();
            // Each end mark counts only at its own level. A 0x7F inside a nested body, or a 0x59
            // at the top, falls through to the unknown opcode error.
            if (top && op == 0x7F) {
                if (!r.Done())
                    throw Malformed("bytes after the end mark");
                m_lines.push_back("END");
                return;
            }
            if (!top && op == 0x59)
                return;
            switch (op) {
            case 0x02: Emit(std::string("ENDDR ") + StateOf(r.Byte())); break;
            case 0x03: Emit(std::string("ENDIR ") + StateOf(r.Byte())); break;
            case 0x05: Emit("PIN TRST " + std::to_string(r.Byte())); break;
            case 0x0A: Emit("PIN QOREN " + std::to_string(r.Byte())); break;
            case 0x06:
            case 0x07:
            case 0x08:
            case 0x09: {
                static const char* names[] = {"HIR", "TIR", "HDR", "TDR"};
                const long bits = r.Number();
                std::string line = std::string(names[op - 0x06]) + " " + std::to_string(bits);
                // The data of these registers is optional. It is taken as plain bytes even in a
                // compressed file, so Row must not be used for it.
                if (!r.Done() && r.Peek() == 0x13) {
                    r.Byte();
                    Bytes row = r.Take(RowBytes(bits));
                    line += " TDI(" + Hex(Bits(row, bits)) + ")";
                    r.Expect(0x70, "0x70 after a register's data");
                }
                Emit(line);
                break;
            }
            case 0x0B: Emit("FREQUENCY " + std::to_string(r.Number())); break;
            case 0x10: Emit(std::string("STATE ") + StateOf(r.Byte())); break;
            case 0x11:
            case 0x12:
            case 0x16:
            case 0x68:
            case 0x2D:
                Shift(r, op, false, address);
                // The prefix holds for one shift only.
                address = false;
                break;
            case 0x23:
            case 0x24:
                // TKE 3.0 and 2.0: the next scan's TDI and TDO move by this
                // many bits per pass of its loop.
                if (m_old) {
                    Emit(std::string(op == 0x24 ? "SHIFTLEFT " : "SHIFTRIGHT ") + std::to_string(r.Number()));
                    break;
                }
                if (op == 0x24)
                    throw Malformed("unknown opcode 0x24");
                if (r.Number() != 1)
                    throw Malformed("an address prefix other than 1");
                // Only remembered here. The next shift prints it as ADDR and expects the prefix
                // again before each of its later pieces.
                address = true;
                break;
            case 0x30: {
                // A shift cut into pieces: each but the last wrapped in flag 2.
                if (r.Number() != 2)
                    throw Malformed("flags other than 2");
                // In a cut shift the address prefix stands between the flag and the opcode, so it
                // has to be looked for here as well.
                if (r.Peek() == 0x23) {
                    r.Byte();
                    if (r.Number() != 1)
                        throw Malformed("an address prefix other than 1");
                    address = true;
                }
                Shift(r, r.Byte(), true, address);
                address = false;
                break;
            }
            case 0x1A: Emit("TIME " + Time(r.Number())); break;
            case 0x1B: Emit("TCK " + std::to_string(r.Number())); break;
            case 0x1C: Emit("SET QOREN " + std::to_string(r.Byte())); break;
            case 0x1D: Emit("SET TMS " + std::to_string(r.Byte())); break;
            case 0x1E: Emit("SET TCK " + std::to_string(r.Byte())); break;
            case 0x1F: Emit("SET TDI " + std::to_string(r.Byte())); break;
            case 0x20: Emit("SET TRST " + std::to_string(r.Byte())); break;
            case 0x21: Emit("SET TDO " + std::to_string(r.Byte())); break;
            case 0x22: Emit("SET CABLEEN " + std::to_string(r.Byte())); break;
            // The parts follow without a closing byte: at most one state, at most one clock count,
            // then times for as long as the tag 0x08 comes. Their numbers are two bytes, high one
            // first, unlike most numbers of this format. The comma makes sure that the tag is
            // dropped before the value is read.
            case 0x2E: {
                Emit("BDELAY");
                if (r.Peek() == 0x10)
                    r.Byte(), Emit(std::string("  STATE ") + StateOf(r.Byte()));
                if (!r.Done() && r.Peek() == 0x07)
                    r.Byte(), Emit("  TCK " + std::to_string(r.HiLo()));
                while (!r.Done() && r.Peek() == 0x08)
                    r.Byte(), Emit("  TIME " + Time(r.HiLo()));
                break;
            }
            case 0x32: Repeat(r, depth); break;
            case 0x61: Emit("USERCODE MARK"); break;
            case 0x56: Emit("VENDOR " + std::to_string(r.Byte())); break;
            case 0x71: {
                const long pairs = r.Number();
                std::string line = "LVDS " + std::to_string(pairs);
                // Each pair is two numbers, so 71 01 02 03 is listed as "LVDS 1 2:3".
                for (long i = 0; i < pairs; ++i) {
                    const long a = r.Number();
                    line += " " + std::to_string(a) + ":" + std::to_string(r.Number());
                }
                Emit(line);
                break;
            }
            case 0x63: {
                const long length = r.Number();
                const Bytes text = r.Take(static_cast<size_t>(length));
                Emit("COMMENT " + std::string(text.begin(), text.end()));
                break;
            }
            case 0x66: {
                const long count = r.Number();
                if (!LoopFollows(r)) {
                    Emit("LCOUNT " + std::to_string(count));
                    break;
                }
                const long length = r.Number();
                // The length counts the body with its closing 0x59, so after Body the reader must
                // stand exactly here.
                const size_t end = r.At() + static_cast<size_t>(length);
                Emit("LOOP " + std::to_string(count) + " {");
                Body(r, depth + 1, false);
                // Body left the inner depth behind; with the outer one back, the brace lines up
                // with its LOOP line.
                m_depth = depth;
                if (r.At() != end)
                    throw Malformed("a loop body of another length than given");
                Emit("}");
                break;
            }
            case 0x67:
                Emit("LDELAY");
                Wait(r, 0x04);
                break;
            default: {
                char text[64];
                // The opcode is already read, hence the 1 taken off. The position counts from the
                // start of the file, a CRC prefix included.
                std::snprintf(text, sizeof text, "unknown opcode 0x%02X at byte %zu", op, r.At() - 1);
                throw Malformed(text);
            }
            }
        }
    }

    // The layout is 32 60, the body's length, 33, the count, the body up to its 0x59, then the
    // data part. The length covers only the body, so the end is worked out after the count has
    // been read.
    void Repeat(Reader& r, int depth)
    {
        r.Expect(0x60, "0x60 after 0x32");
        const long length = r.Number();
        r.Expect(0x33, "0x33 in a repeat block");
        const long count = r.Number();
        const size_t end = r.At() + static_cast<size_t>(length);
        Emit("REPEAT " + std::to_string(count) + " {");
        // m_dataRows works as a stack. Entries below this mark belong to an enclosing repeat,
        // whose own data part comes later; resize drops just those of this body.
        const size_t before = m_dataRows.size();
        Body(r, depth + 1, false);
        m_depth = depth;
        if (r.At() != end)
            throw Malformed("a repeat body of another length than given");
        Emit("}");
        // The data part: the rows of the body, once for every run.
        const std::vector<long> perRun(m_dataRows.begin() + static_cast<long>(before), m_dataRows.end());
        m_dataRows.resize(before);
        // With row lengths 8 and 16 and a count of 2, the lines are DATA 8, DATA 16, DATA 8, DATA
        // 16. These rows are packed like the other rows of the file, so they go through Row.
        for (long run = 0; run < count; ++run)
            for (const long bits : perRun)
                Emit("DATA " + std::to_string(bits) + " " + Hex(Row(r, bits)));
    }

    // Not a copy: the file's bytes must stay alive while the decoder runs.
    const Bytes& m_file;
    bool m_compressed = false;
    bool m_old = false; // TKE 3.0 or 2.0
    // Set by Record when a piece carries 0x18 and cleared by Shift at the start of each shift, as
    // is m_extra.
    bool m_xtdo = false;
    // Outlives the single shift, because a later scan may take its TDO from it.
    BitRow m_lastSdrTdi;
    std::map<std::string, BitRow> m_extra;
    int m_depth = 0;
    // Bit counts of the rows announced in the repeat bodies now open, innermost last.
    std::vector<long> m_dataRows;
    std::vector<std::string> m_lines;
};

// ---- TKE memory stream ----

std::vector<std::string> MemoryListing(const Bytes& stream)
{
    // The stream has its own opcode numbers: 0x01 is SIR and 0x02 is SDR here, whereas 0x02 sets
    // ENDDR in the file. Its numbers are two or four bytes, high one first, and its rows are
    // plain.
    std::vector<std::string> lines;
    try {
        Reader r(stream);
        const std::string magic(reinterpret_cast<const char*>(r.Take(8).data()), 8);
        if (magic != "__TKE1.0")
            throw Malformed("no __TKE1.0 header");
        r.Expect(0xF2, "0xF2");
        r.Expect(0x12, "the size 0x12");
        lines.push_back("HEADER size " + std::to_string(r.Long()));
        int depth = 0;
        // Takes the depth by reference. It is raised after the LOOP line and lowered before the
        // brace, so that both stand at the same column.
        auto emit = [&](const std::string& line) { lines.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + line); };
        while (true) {
            const unsigned char op = r.Byte();
            switch (op) {
            // Ends the listing at once. Bytes behind it are not looked at, unlike in the file
            // decoders, where they are an error.
            case 0x00:
                if (depth != 0)
                    throw Malformed("the stream ends inside a loop");
                lines.push_back("END");
                return lines;
            case 0x01:
            case 0x02:
            case 0x2D:
            case 0x68: {
                const char* name = op == 0x01 ? "SIR" : op == 0x02 ? "SDR" : op == 0x2D ? "BSDR" : "LSDR";
                const long bits = r.Long();
                std::string line = std::string(name) + " " + std::to_string(bits);
                // The TDI row is required and comes first. The other rows are optional and follow
                // in whatever order, each as long as the TDI row, until a byte that is none of
                // their tags.
                r.Expect(0x03, "the TDI row 0x03");
                line += " TDI(" + Hex(Bits(r.Take(RowBytes(bits)), bits)) + ")";
                while (!r.Done() && (r.Peek() == 0x04 || r.Peek() == 0x05 || r.Peek() == 0x2F)) {
                    const unsigned char part = r.Byte();
                    const char* label = part == 0x04 ? "TDO" : part == 0x05 ? "MASK" : "DMASK";
                    line += std::string(" ") + label + "(" + Hex(Bits(r.Take(RowBytes(bits)), bits)) + ")";
                }
                emit(line);
                break;
            }
            case 0x06: emit(std::string("STATE ") + StateOf(r.Byte())); break;
            case 0x07: emit("TCK " + std::to_string(r.HiLo())); break;
            case 0x08: emit("TIME " + std::to_string(r.HiLo() & 0x7FFF) + "ms"); break;
            case 0x0C: emit(std::string("ENDDR ") + StateOf(r.Byte())); break;
            case 0x0D: emit(std::string("ENDIR ") + StateOf(r.Byte())); break;
            case 0x0E: emit("HIR " + std::to_string(r.HiLo())); break;
            case 0x0F: emit("TIR " + std::to_string(r.HiLo())); break;
            case 0x10: emit("HDR " + std::to_string(r.HiLo())); break;
            case 0x11: emit("TDR " + std::to_string(r.HiLo())); break;
            case 0x14: emit("END LDELAY"); break;
            case 0x16: emit("FREQUENCY " + std::to_string(r.HiLo())); break;
            case 0x1C: emit("SET QOREN " + std::to_string(r.Byte())); break;
            case 0x1D: emit("SET TMS " + std::to_string(r.Byte())); break;
            case 0x1E: emit("SET TCK " + std::to_string(r.Byte())); break;
            case 0x1F: emit("SET TDI " + std::to_string(r.Byte())); break;
            case 0x20: emit("SET TRST " + std::to_string(r.Byte())); break;
            case 0x21: emit("SET TDO " + std::to_string(r.Byte())); break;
            case 0x22: emit("SET CABLEEN " + std::to_string(r.Byte())); break;
            case 0x2E: emit("BDELAY"); break;
            case 0x58:
                emit("LOOP " + std::to_string(r.HiLo()) + " {");
                ++depth;
                break;
            case 0x59:
                // Checked before the count is lowered, as a negative depth would turn into a huge
                // indentation when converted to size_t.
                if (depth == 0)
                    throw Malformed("a loop end without its loop");
                --depth;
                emit("}");
                break;
            case 0x66: emit("LCOUNT " + std::to_string(r.HiLo())); break;
            case 0x67: emit("LDELAY"); break;
            default: {
                char text[64];
                std::snprintf(text, sizeof text, "unknown opcode 0x%02X at byte %zu", op, r.At() - 1);
                throw Malformed(text);
            }
            }
        }
    } catch (const Malformed& e) {
        lines.push_back(std::string("ERROR: ") + e.what());
    }
    return lines;
}

// ---- the embedded pairs ----

struct Format {
    unsigned char algoMarker; // after a data row, in the algorithm file (0: none)
    // Follows each row in the data file, or 0 when the format has no such marker.
    unsigned char dataMarker;
};

// Reads the two files side by side. The algorithm file leads, and a row is taken from the data
// file only when an instruction asks for it, so both cursors must reach their ends together. The
// header length is skipped before Header looks at the algorithm file, and both vectors must
// outlive the decoder.
class EmbeddedDecoder {
public:
    EmbeddedDecoder(Embedded format, const Bytes& algo, const Bytes& data, size_t headerLength, bool dataFlag)
        : m_format(format), m_algo(algo), m_data(data), m_a(algo, headerLength), m_d(data), m_dataFlag(dataFlag)
    {
    }

    std::vector<std::string> Run()
    {
        try {
            Header();
            while (!Step())
                ;
        } catch (const Malformed& e) {
            m_lines.push_back(std::string("ERROR: ") + e.what());
        }
        return m_lines;
    }

private:
    void Emit(const std::string& line) { m_lines.push_back(line); }

    void Header()
    {
        if (m_format == Embedded::SlaveSpi) {
            std::string line = "HEADER";
            unsigned int sum = 0;
            // Adds up all header bytes that go through it. The 0xA8 and the sum itself are read
            // from m_a directly, since they are not part of the sum; only its low 16 bits are
            // stored.
            auto take = [&](size_t n) {
                Bytes b = m_a.Take(n);
                for (const unsigned char c : b)
                    sum += c;
                return b;
            };
            if (m_a.Peek() == 0xA0) {
                // One marker byte, 256 characters and the closing 0xA1. The text ends at the first
                // 0xFF or after all 256 characters.
                Bytes text = take(258);
                if (text.back() != 0xA1)
                    throw Malformed("the text block does not end with 0xA1");
                std::string t;
                for (size_t i = 1; i < 257 && text[i] != 0xFF; ++i)
                    t += static_cast<char>(text[i]);
                line += " text \"" + t + "\"";
            }
            const Bytes fixed = take(6);
            if (fixed != Bytes{0xA2, 0xFF, 0xFF, 0xFF, 0xFF, 0xA3})
                throw Malformed("the fixed header bytes differ");
            const Bytes options = take(3);
            line += " options " + std::to_string(options[0]) + "," + std::to_string(options[1]) + "," +
                    std::to_string(options[2]);
            // These eight bytes are not listed, but they have to pass through take to be counted
            // in the checksum.
            take(2);
            take(6);
            const Bytes tail = take(2);
            if (options[0] == 1)
                line += std::string(" compressed ") + (tail[1] ? "yes" : "no");
            m_a.Expect(0xA8, "0xA8");
            const unsigned int given = static_cast<unsigned int>(m_a.HiLo());
            if (given != (sum & 0xFFFF))
                throw Malformed("the header checksum differs");
            m_a.Expect(0x60, "0x60");
            Emit(line);
            if (!m_data.empty()) {
                // The data file may begin with the same kind of text block, which has to be
                // skipped to reach the flag byte. That byte, and not the header's own compression
                // entry, decides how the rows are read.
                if (options[0] != 1 && m_d.Peek() == 0xA0)
                    m_d.Take(258);
                m_compressed = m_d.Byte() == 0x01;
            }
            return;
        }
        // Slim and I2C headers are the caller's text, skipped by its length.
        if (m_dataFlag && !m_data.empty())
            m_compressed = m_d.Byte() == 0x01;
    }

    // Takes the next row of the data file and then checks the markers behind it, first in the data
    // file and then in the algorithm file. The prefix "data:" keeps such a row apart from one
    // stored inline.
    std::string DataRow(long bits)
    {
        Bytes row;
        if (m_compressed) {
            if (!DecodeDataRow(m_data, m_d.Position(), RowBytes(bits), row))
                throw Malformed("a compressed data row does not decode");
        } else {
            row = m_d.Take(RowBytes(bits));
        }
        const Format f = Markers();
        if (f.dataMarker)
            m_d.Expect(f.dataMarker, "the data-file marker");
        if (f.algoMarker)
            m_a.Expect(f.algoMarker, "the algorithm-file marker");
        return "data:" + Hex(Bits(row, bits));
    }

    // Rows in the algorithm file are plain, also when the data file is compressed.
    std::string Inline(long bits)
    {
        return Hex(Bits(m_a.Take(RowBytes(bits)), bits));
    }

    Format Markers() const
    {
        switch (m_format) {
        case Embedded::Slim: return {0xA3, 0xA2};
        case Embedded::I2C: return {0x20, 0x1F};
        default: return {0, 0};
        }
    }

    // One instruction; true at the end mark.
    bool Step()
    {
        const unsigned char op = m_a.Byte();
        switch (m_format) {
        case Embedded::Slim: return Slim(op);
        case Embedded::SlaveSpi: return Spi(op);
        default: return I2c(op);
        }
    }

    // Reads the rows of a shift up to the end code. The code in front of a row tells both its name
    // and its place: with the Slim tables 0x13 is a TDI row in the algorithm file and 0xA6 one in
    // the data file. The listing keeps the file's order.
    std::string Parts(long bits, const std::vector<std::pair<unsigned char, std::string>>& inl,
                      const std::vector<std::pair<unsigned char, std::string>>& fromData, unsigned char end)
    {
        std::string line;
        while (true) {
            const unsigned char b = m_a.Byte();
            if (b == end)
                return line;
            bool known = false;
            for (const auto& [code, label] : inl)
                if (code == b)
                    line += " " + label + "(" + Inline(bits) + ")", known = true;
            for (const auto& [code, label] : fromData)
                if (code == b)
                    line += " " + label + "(" + DataRow(bits) + ")", known = true;
            if (!known)
                throw Malformed("unknown part of a shift");
        }
    }

    bool Slim(unsigned char op)
    {
        switch (op) {
        case 0x7F:
            // A chain's pair holds one block per device, each ended so.
            if (!m_a.Done()) {
                Emit("END");
                break;
            }
            Finish();
            return true;
        case 0x02: Emit(std::string("ENDDR ") + StateOf(m_a.Byte())); break;
        case 0x03: Emit(std::string("ENDIR ") + StateOf(m_a.Byte())); break;
        case 0x06: Emit("HIR " + std::to_string(m_a.Number())); break;
        case 0x07: Emit("TIR " + std::to_string(m_a.Number())); break;
        case 0x08: Emit("HDR " + std::to_string(m_a.Number())); break;
        case 0x09: Emit("TDR " + std::to_string(m_a.Number())); break;
        case 0x10: Emit(std::string("STATE ") + StateOf(m_a.Byte())); break;
        case 0x11:
        case 0x12:
        case 0x68: {
            const long bits = m_a.Number();
            const char* name = op == 0x11 ? "SIR" : op == 0x12 ? "SDR" : "LSDR";
            Emit(name + (" " + std::to_string(bits)) +
                 Parts(bits, {{0x13, "TDI"}, {0x14, "TDO"}, {0x15, "MASK"}}, {{0xA6, "TDI"}, {0xA7, "TDO"}}, 0x70));
            break;
        }
        case 0x1A: Emit("TIME " + std::to_string(m_a.Number())); break;
        case 0x1B: Emit("TCK " + std::to_string(m_a.Number())); break;
        case 0x1C: Emit("PIN QOREN " + std::to_string(m_a.Byte())); break;
        case 0x20: Emit("PIN TRST " + std::to_string(m_a.Byte())); break;
        // Loops are only listed, and their ends are not matched. Repeats are tracked, because
        // their bodies may have to be read again for further data rows.
        case 0x58: Emit("LOOP " + std::to_string(m_a.Number())); break;
        case 0x59: Emit("ENDLOOP"); break;
        case 0x66: Emit("LCOUNT " + std::to_string(m_a.Number())); break;
        case 0x67: Emit("LDELAY"); break;
        case 0x69: Emit("END LDELAY"); break;
        case 0xA0: {
            const long count = m_a.Number();
            const unsigned char marker = m_a.Byte();
            Emit("REPEAT " + std::to_string(count) + (marker == 0xA4 ? " first" : " other"));
            Repeat(count);
            break;
        }
        // Only lowers the counter; Pass notices the change and ends the run of the body.
        case 0xA1: EndRepeat(); break;
        default: Unknown(op);
        }
        return false;
    }

    bool Spi(unsigned char op)
    {
        switch (op) {
        case 0x61: Finish(); return true;
        case 0x10: Emit("SELECT"); break;
        case 0x1F: Emit("DESELECT"); break;
        case 0x12: {
            const long bits = m_a.Number();
            // 0x25 sends the read to the data file. With another tag the row follows right here.
            const unsigned char b = m_a.Byte();
            Emit("WRITE " + std::to_string(bits) + " TDI(" + (b == 0x25 ? DataRow(bits) : Inline(bits)) + ")");
            break;
        }
        case 0x13: {
            const long bits = m_a.Number();
            std::string line = "READ " + std::to_string(bits);
            unsigned char b = m_a.Byte();
            // The mask is optional and stands before the TDO row, so a second tag is read after
            // it.
            if (b == 0x21) {
                line += " MASK(" + Inline(bits) + ")";
                b = m_a.Byte();
            }
            if (b != 0x22 && b != 0x25)
                throw Malformed("a read shift without its TDO row");
            Emit(line + " TDO(" + (b == 0x25 ? DataRow(bits) : Inline(bits)) + ")");
            break;
        }
        case 0x14: Emit("TCK"); break;
        case 0x40: Emit("TIME " + std::to_string(m_a.Number())); break;
        case 0x43: Emit("LOOP " + std::to_string(m_a.Number())); break;
        case 0x44: Emit("ENDLOOP"); break;
        case 0x26: {
            m_a.Expect(0x41, "0x41 after 0x26");
            const long count = m_a.Number();
            Emit("REPEAT " + std::to_string(count));
            Repeat(count);
            break;
        }
        case 0x42: EndRepeat(); break;
        case 0xA0: Emit("COMMENT " + Text(0xA1)); break;
        default: Unknown(op);
        }
        return false;
    }

    // Works like Slim with codes of its own. Write and read shifts share one set of row tags and
    // end at 0x1A.
    bool I2c(unsigned char op)
    {
        switch (op) {
        case 0x7F: Finish(); return true;
        case 0x10: Emit("START"); break;
        case 0x11: Emit("RESTART"); break;
        case 0x12: Emit("STOP"); break;
        case 0x13:
        case 0x14: {
            const long bits = m_a.Number();
            Emit((op == 0x13 ? "WRITE " : "READ ") + std::to_string(bits) +
                 Parts(bits, {{0x19, "TDI"}, {0x1B, "TDO"}, {0x1C, "MASK"}}, {{0x23, "TDI"}, {0x24, "TDO"}}, 0x1A));
            break;
        }
        case 0x16: Emit("TIME " + std::to_string(m_a.Number())); break;
        case 0x17: Emit("LOOP " + std::to_string(m_a.Number())); break;
        case 0x18: Emit("ENDLOOP"); break;
        case 0x1D: {
            const long count = m_a.Number();
            const unsigned char marker = m_a.Byte();
            Emit("REPEAT " + std::to_string(count) + (marker == 0x21 ? " first" : " other"));
            Repeat(count);
            break;
        }
        case 0x1E: EndRepeat(); break;
        case 0x25: Emit("COMMENT " + Text(0x26)); break;
        default: Unknown(op);
        }
        return false;
    }

    // The algorithm file holds a repeat body once. A body that reads rows
    // from the data file takes the next rows on every pass, so each later
    // pass is listed after "PASS n" with the rows it reads; a body without
    // data rows is listed once.
    void Repeat(long count)
    {
        // Both positions are kept: body to start the algorithm file over, rows to see whether a
        // pass has moved the data file.
        const size_t body = m_a.At();
        size_t rows = m_d.At();
        Pass();
        // With a count of 3 and a body that reads one data row, the passes 2 and 3 are listed as
        // well. If the first pass left the data file where it was, the loop ends at once. A count
        // of 0 or 1 lists the body once.
        for (long pass = 2; pass <= count && m_d.At() != rows; ++pass) {
            Emit("PASS " + std::to_string(pass));
            rows = m_d.At();
            // The data position is not set back, so this pass reads the rows that follow those of
            // the pass before.
            m_a.Position() = body;
            Pass();
        }
        Emit("ENDREPEAT");
    }

    // One run of a repeat body, up to its end.
    void Pass()
    {
        // The counter rises by one and the steps run until the matching end lowers it. An inner
        // repeat raises and lowers it within a single Step, so it does not end the outer body.
        ++m_repeats;
        const size_t depth = m_repeats;
        while (m_repeats == depth)
            if (Step())
                throw Malformed("a repeat without its end");
    }

    void EndRepeat()
    {
        // The counter is unsigned, and lowering it from 0 would wrap around to a huge value.
        if (m_repeats == 0)
            throw Malformed("a repeat end without its begin");
        --m_repeats;
    }

    // The text has no length in front, so it runs up to the closing byte. Without one, Byte throws
    // at the end of the input.
    std::string Text(unsigned char end)
    {
        std::string text;
        for (unsigned char c = m_a.Byte(); c != end; c = m_a.Byte())
            text += static_cast<char>(c);
        return text;
    }

    // A listing is complete only when both files are used up. Rows left in the data file mean that
    // the two do not belong together.
    void Finish()
    {
        if (!m_a.Done())
            throw Malformed("bytes after the end mark");
        if (!m_d.Done())
            throw Malformed("data rows no instruction reads");
        Emit("END");
    }

    // Marked as not returning, so the switches need no break after it. The position counts from
    // the start of the algorithm file, the skipped header included.
    [[noreturn]] void Unknown(unsigned char op)
    {
        char text[64];
        std::snprintf(text, sizeof text, "unknown opcode 0x%02X at byte %zu", op, m_a.At() - 1);
        throw Malformed(text);
    }

    Embedded m_format;
    const Bytes& m_algo;
    const Bytes& m_data;
    Reader m_a;
    // Its position also tells Repeat whether a pass has read data rows.
    Reader m_d;
    bool m_dataFlag;
    bool m_compressed = false;
    size_t m_repeats = 0; // repeat bodies being read
    std::vector<std::string> m_lines;
};

} // namespace

namespace {

// ---- TKE 1.0 file: two-byte numbers, runs counted in one byte, no CRC ----

class File1Decoder {
public:
    explicit File1Decoder(const Bytes& file) : m_file(file) {}

    std::vector<std::string> Run()
    {
        try {
            Reader r(m_file);
            // The eight header characters are skipped without a check, as DecodeTkeFile has
            // compared them before it chooses this class.
            r.Take(8);
            const unsigned char kind = r.Byte();
            if (kind != 0xF1 && kind != 0xF2)
                throw Malformed("header byte neither F1 nor F2");
            m_compressed = kind == 0xF1;
            r.Expect(0x12, "the buffer size 0x12");
            m_lines.push_back(std::string("HEADER 1.0 ") + (m_compressed ? "compressed" : "plain") + " buffer " +
                              std::to_string(r.HiLo()));
            while (true) {
                const unsigned char op = r.Byte();
                switch (op) {
                case 0x00:
                    if (!r.Done())
                        throw Malformed("bytes after the end mark");
                    m_lines.push_back("END");
                    return m_lines;
                case 0x01:
                case 0x02:
                case 0x09: Scan(r, op); break;
                case 0x06: m_lines.push_back(std::string("STATE ") + StateOf(r.Byte())); break;
                case 0x07: m_lines.push_back("TCK " + std::to_string(r.HiLo())); break;
                case 0x08: m_lines.push_back("TIME " + std::to_string(r.HiLo())); break;
                case 0x0C: m_lines.push_back(std::string("ENDDR ") + StateOf(r.Byte())); break;
                case 0x0D: m_lines.push_back(std::string("ENDIR ") + StateOf(r.Byte())); break;
                case 0x0E:
                case 0x0F:
                case 0x10:
                case 0x11: {
                    static const char* names[] = {"HIR", "TIR", "HDR", "TDR"};
                    const long bits = r.HiLo();
                    std::string line = std::string(names[op - 0x0E]) + " " + std::to_string(bits);
                    // The register's data is optional and plain. No closing byte follows it,
                    // unlike in the later files.
                    if (!r.Done() && r.Peek() == 0x03) {
                        r.Byte();
                        line += " TDI(" + Hex(Bits(r.Take(RowBytes(bits)), bits)) + ")";
                    }
                    m_lines.push_back(line);
                    break;
                }
                case 0x16: m_lines.push_back("FREQUENCY " + std::to_string(r.HiLo())); break;
                default: {
                    char text[64];
                    std::snprintf(text, sizeof text, "unknown opcode 0x%02X at byte %zu", op, r.At() - 1);
                    throw Malformed(text);
                }
                }
            }
        } catch (const Malformed& e) {
            m_lines.push_back(std::string("ERROR: ") + e.what());
        }
        return m_lines;
    }

private:
    BitRow Row(Reader& r, long bits, bool compressed)
    {
        // The compressed forms start with a type byte. For runs, a run byte is followed by the
        // count of further bytes: 01 5A 00 03 12 gives 5A, four zeros and 12. The count is cut off
        // at the end of the row.
        const size_t n = RowBytes(bits);
        if (!compressed)
            return Bits(r.Take(n), bits);
        Bytes row;
        const unsigned char type = r.Byte();
        if (type == 0x01 || type == 0x02) {
            const unsigned char run = type == 0x01 ? 0x00 : 0xFF;
            while (row.size() < n) {
                const unsigned char b = r.Byte();
                row.push_back(b);
                if (b != run)
                    continue;
                for (int k = r.Byte(); k > 0 && row.size() < n; --k)
                    row.push_back(run);
            }
        } else {
            // Plain, pattern and bit map forms are those of the later files.
            size_t at = r.At() - 1;
            // The position starts one byte back, since DecodeStreamRow reads the type byte itself.
            // It is handed to the reader only after the row has decoded.
            if (!DecodeStreamRow(r.Input(), at, n, row))
                throw Malformed("a compressed row does not decode");
            r.Position() = at;
        }
        return Bits(row, bits);
    }

    void Scan(Reader& r, unsigned char op)
    {
        const long bits = r.HiLo();
        const bool sdr = op != 0x01;
        BitRow rows[3];
        bool xtdo = false;
        // The record has no end code: it stops at the first byte that is not one of these tags,
        // which is then the next opcode. The tags 0x03 to 0x05 become the indexes 0 to 2, and 0x0B
        // has no row.
        while (!r.Done() && (r.Peek() == 0x03 || r.Peek() == 0x04 || r.Peek() == 0x05 || r.Peek() == 0x0B)) {
            const unsigned char field = r.Byte();
            if (field == 0x0B) {
                xtdo = true;
                continue;
            }
            // SIR rows are plain even in a compressed file.
            rows[field - 0x03] = Row(r, bits, sdr && m_compressed);
        }
        if (xtdo)
            rows[1] = m_lastSdrTdi;
        // Set after the TDO was filled in, so that this scan does not take its own TDI in place of
        // the one before.
        if (sdr)
            m_lastSdrTdi = rows[0];
        std::string line = std::string(sdr ? "SDR " : "SIR ") + std::to_string(bits);
        const char* labels[3] = {"TDI", "TDO", "MASK"};
        for (int i = 0; i < 3; ++i)
            if (!rows[i].empty())
                line += std::string(" ") + labels[i] + "(" + Hex(rows[i]) + ")";
        m_lines.push_back(line);
    }

    const Bytes& m_file;
    bool m_compressed = false;
    BitRow m_lastSdrTdi;
    std::vector<std::string> m_lines;
};

} // namespace

// Chooses by the first eight characters. Other input, also input with a CRC prefix or too short
// for a header, goes to FileDecoder, which answers an unknown header with an ERROR line and does
// not throw.
std::vector<std::string> DecodeTkeFile(const Bytes& file)
{
    if (file.size() >= 8 && std::string(file.begin(), file.begin() + 8) == "__TKE1.0")
        return File1Decoder(file).Run();
    return FileDecoder(file).Run();
}

std::vector<std::string> DecodeTkeMemory(const Bytes& stream)
{
    return MemoryListing(stream);
}

// headerLength is the number of bytes skipped at the start of the algorithm file. dataFlag tells
// whether the data file of a Slim or I2C pair begins with its compression byte, and a slave SPI
// pair ignores it.
std::vector<std::string> DecodeEmbedded(Embedded format, const Bytes& algo, const Bytes& data, size_t headerLength,
                                        bool dataFlag)
{
    return EmbeddedDecoder(format, algo, data, headerLength, dataFlag).Run();
}

bool DecodeStreamRow(const Bytes& in, size_t& at, size_t n, Bytes& row)
{
    tkedecode::Source src(in.data(), in.size());
    // Limited to the input's size, so that a position past the end starts at the end and not
    // outside the buffer.
    src.pos = std::min(at, in.size());
    row.assign(n, 0);
    if (!tkedecode::DecodeField(src, nullptr, n, {true, false}, row.data()))
        return false;
    // Moved only on success, past the row, so that the caller can go on with what follows. After a
    // failure the position is unchanged, while row holds n bytes that mean nothing.
    at = src.pos;
    return true;
}

// Reads one row of exactly n bytes: flag 0x00 and the bytes, or flag 0x01 and runs of 0xFF with
// their counts. For n = 4, 01 FF 03 00 gives FF FF FF 00. The position may have moved even when
// the result is false.
bool DecodeDataRow(const Bytes& in, size_t& at, size_t n, Bytes& row)
{
    row.clear();
    if (at >= in.size())
        return false;
    const unsigned char flag = in[at++];
    if (flag == 0x00) {
        if (at + n > in.size())
            return false;
        row.assign(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + n));
        at += n;
        return true;
    }
    if (flag != 0x01)
        return false;
    while (row.size() < n) {
        if (at >= in.size())
            return false;
        const unsigned char b = in[at++];
        if (b != 0xFF) {
            row.push_back(b);
            continue;
        }
        // A run needs its count, and a count of 0 is refused.
        if (at >= in.size() || in[at] == 0)
            return false;
        const unsigned char count = in[at++];
        for (int i = 0; i < count; ++i)
            row.push_back(0xFF);
    }
    // A last run that goes beyond n bytes leaves the row too long and is reported as a failure.
    return row.size() == n;
}

// The row must hold enough bytes for the given bits. Bits left over in the last byte are ignored.
std::string RowHex(const Bytes& row, long bits)
{
    return Hex(Bits(row, bits));
}

// Reads hexadecimal digits in pairs and skips everything from # to the end of the line. Other
// characters are dropped before pairing, so "1 2" still makes 0x12 and an odd last digit is lost.
// A 0x prefix must not be used, because its 0 would count as a digit.
Bytes HexBytes(const std::string& text)
{
    Bytes out;
    std::string digits;
    bool comment = false;
    for (const char c : text) {
        if (c == '\n')
            comment = false;
        if (comment || c == '#') {
            comment = true;
            continue;
        }
        // The cast is needed because isxdigit is undefined for negative values, which a plain char
        // can hold.
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

} // namespace svptest
