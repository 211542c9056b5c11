/*
 * Makes the input files of the packing tests, calls the packer and its writers, and decodes what
 * they write. Pack collects the out-values in a PackOut, which the Write functions hand back to
 * the library; the stream itself stays inside the library between the calls. The decoders rebuild
 * segments and operations from the file bytes alone, with bit order and run lengths handled here,
 * so their results can be compared with the writers' output independently.
 */
#include "converters/tests/QorTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "converters/qord2i/qorD2i.h"

namespace qortest {

TempDir::TempDir()
{
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "qortest_XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    std::filesystem::remove_all(m_path, ec);
}

std::string TestData(const std::string& name)
{
    const std::string path = std::string(TARKON_TESTDATA_DIR) + "/" + name;
    return std::filesystem::exists(path) ? path : "";
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode keeps control characters and line ends as given. The temporary stream closes at
    // the end of the statement, so the file is complete when the next call opens it.
    std::ofstream(path, std::ios::binary) << text;
}

// Eight fuses form a byte with the first fuse in bit 0, a short last group counts as filled up
// with zeros, and the bytes are summed modulo 65536. Nine ones give 0xFF + 0x01 = 0x0100.
uint16_t JedecChecksum(const Bits& fuses)
{
    uint32_t sum = 0;
    for (size_t word = 0; word * 8 < fuses.size(); ++word) {
        uint32_t value = 0;
        for (size_t b = 0; b < 8 && word * 8 + b < fuses.size(); ++b)
            value |= static_cast<uint32_t>(fuses[word * 8 + b]) << b;
        sum += value;
    }
    return static_cast<uint16_t>(sum);
}

std::string JedecText(const JedecFile& file)
{
    std::ostringstream out;
    out << "\x02test fuse file\r\n*QF" << file.fuses.size() << "*\r\nF0*\r\nG" << file.security << "*\r\n";
    // The last row may be shorter: 219 fuses give the fields L0, L64, L128 and L192, the last with
    // 27 digits.
    for (size_t row = 0; row * 64 < file.fuses.size(); ++row) {
        out << "L" << row * 64 << " ";
        for (size_t i = row * 64; i < (row + 1) * 64 && i < file.fuses.size(); ++i)
            out << static_cast<char>('0' + file.fuses[i]);
        out << "*\r\n";
    }
    if (!file.ues.empty())
        out << "U" << file.ues << "*\r\n";
    // The checksum sums the fuse list alone, never the signature.
    char checksum[8];
    // The mask keeps the altered sum at four digits, also when a negative delta takes it below
    // zero.
    std::snprintf(checksum, sizeof checksum, "%04X", (JedecChecksum(file.fuses) + file.checksumDelta) & 0xFFFF);
    // The literal is split after \x03 because the hexadecimal escape would otherwise take in the
    // zeros as further digits.
    out << "C" << checksum << "*\r\n\x03" << "0000";
    return out.str();
}

// The standard fixes the sequence of mt19937, so a seed gives the same fuses in every run.
Bits RandomBits(size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    Bits bits(count);
    for (auto& b : bits)
        b = static_cast<uint8_t>(rng() & 1);
    return bits;
}

PackOut Pack(const std::string& list)
{
    PackOut p;
    std::string name = list;
    p.result = pack_jedec_files(name.data(), &p.lastSegment, &p.erasePulse, &p.programPulse, &p.lastDevice,
                                &p.longestSegment, &p.headerSegments);
    return p;
}

int WriteTke(const PackOut& p, const std::string& out, int compress)
{
    // The writers take plain char pointers, so they get a copy and not the caller's constant
    // string.
    std::string name = out;
    char list[] = "STREAM.qor";
    return qorbinary(list, name.data(), p.lastSegment, p.erasePulse, p.programPulse, p.lastDevice,
                     p.longestSegment, p.headerSegments, compress);
}

int WriteStream(const PackOut& p, const std::string& out, int compress)
{
    std::string name = out;
    return qorstream_writer(name.data(), p.lastSegment, p.erasePulse, p.programPulse, p.lastDevice, p.longestSegment,
                            p.headerSegments, compress);
}

int WriteStripped(const PackOut& p, const std::string& out, int mode)
{
    std::string name = out;
    char list[] = "STREAM.qor";
    return qorstream_stripper(list, name.data(), p.lastSegment, p.erasePulse, p.programPulse, p.lastDevice,
                              p.longestSegment, p.headerSegments, mode);
}

std::vector<uint8_t> RunLengthDecode(const std::vector<uint8_t>& coded, uint8_t fill)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < coded.size(); ++i) {
        out.push_back(coded[i]);
        // The byte after a fill byte counts the further ones: FF 2B gives 1 + 43 = 44 bytes. A
        // fill byte at the very end has no count and stands for itself.
        if (coded[i] == fill && i + 1 < coded.size())
            out.insert(out.end(), coded[++i], fill);
    }
    return out;
}

namespace {

// Reads bits most significant first. In a compressed packed stream a 0xFF
// byte that completes inside a segment's bits is followed by the count of the
// further 0xFF bytes it stands for.
class PackedBits {
public:
    PackedBits(const std::vector<uint8_t>& bytes, size_t from, size_t to) : m_bytes(bytes), m_at(from), m_end(to) {}
    bool Next(bool inSegmentBits, bool compressed)
    {
        // The bit position starts at 8, so the first call loads a byte. Bytes still owed by a run
        // come before new ones from the file.
        if (m_bit == 8) {
            m_fromRun = m_run > 0;
            if (m_fromRun) {
                --m_run;
                m_byte = 0xFF;
            } else {
                m_byte = Take();
            }
            m_bit = 0;
        }
        const bool bit = (m_byte >> (7 - m_bit)) & 1;
        // The count is taken as soon as the eighth bit is read, since it lies directly behind the
        // byte. The kind of that last bit decides: a 0xFF that ends inside a length field has no
        // count. Repeated bytes are left out, or each would take a count of its own.
        if (++m_bit == 8 && !m_fromRun && compressed && inSegmentBits && m_byte == 0xFF)
            m_run = Take();
        return bit;
    }

private:
    uint8_t Take() { return m_at < m_end ? m_bytes[m_at++] : 0; }

    const std::vector<uint8_t>& m_bytes;
    size_t m_at;
    size_t m_end;
    uint8_t m_byte = 0;
    int m_bit = 8;
    int m_run = 0;
    bool m_fromRun = false;
};

// Reads a big-endian number, with bytes past the end as 0: 09 60 gives 2400.
uint32_t Be(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | (at + i < b.size() ? b[at + i] : 0);
    return v;
}

} // namespace

DecodedStream DecodePackedStream(const std::vector<uint8_t>& file)
{
    DecodedStream d;
    // Eleven header bytes and two checksum bytes are the least a file can have; anything shorter
    // leaves the defaults, with sumMatches false.
    if (file.size() < 13)
        return d;
    d.kind = file[0];
    d.lastDevice = file[1];
    d.erasePulse = static_cast<int>(Be(file, 2, 2));
    d.programPulse = file[4];
    d.lastSegment = static_cast<int>(Be(file, 5, 2));
    d.longestSegment = static_cast<int>(Be(file, 7, 2));
    d.headerSegments = static_cast<int>(Be(file, 9, 2));
    uint32_t sum = 0;
    for (size_t i = 0; i + 2 < file.size(); ++i)
        sum += file[i];
    d.sumMatches = (sum & 0xFFFF) == Be(file, file.size() - 2, 2);
    const bool compressed = d.kind == 0x0A;
    PackedBits bits(file, 11, file.size() - 2);
    // Lengths and segments follow each other without byte alignment, so one reader has to serve
    // them all in order. The bound is inclusive because the header holds the last index, not a
    // count.
    for (int s = 0; s <= d.lastSegment; ++s) {
        uint32_t length = 0;
        for (int b = 0; b < 16; ++b)
            length = (length << 1) | (bits.Next(false, compressed) ? 1 : 0);
        Bits segment;
        for (uint32_t i = 0; i < length; ++i)
            segment.push_back(bits.Next(true, compressed) ? 1 : 0);
        d.segments.push_back(std::move(segment));
    }
    return d;
}

DecodedTke DecodeTke(const std::vector<uint8_t>& f, bool compressed)
{
    DecodedTke d;
    static const uint8_t kHead[] = {'_', '_', 'T', 'K', 'E', '1', '.', '0', 0xF1, 0x12};
    // The fixed part takes 14 + 30 = 44 bytes, so this size also covers the comparison with kRest
    // below.
    if (f.size() < 45 || !std::equal(std::begin(kHead), std::end(kHead), f.begin()))
        return d;
    d.mem = Be(f, 10, 4);
    static const uint8_t kRest[] = {0x0D, 0x07, 0x0C, 0x08, 0x10, 0, 0, 0x0E, 0, 0, 0x11, 0, 0, 0x0F, 0, 0,
                                    0x20, 0x00, 0x1C, 0x00, 0x1D, 0x00, 0x1E, 0x00, 0x1F, 0x00, 0x22, 0x01, 0x06, 0x06};
    d.headerOk = std::equal(std::begin(kRest), std::end(kRest), f.begin() + 14);
    size_t at = 14 + sizeof kRest;
    const size_t body = f.size() >= 4 ? f.size() - 4 : 0;
    d.trailerOk = f.size() >= 4 && f[body] == 0x06 && f[body + 1] == 0x06 && f[body + 2] == 0 && f[body + 3] == 0;
    while (at < body) {
        TkeOp op;
        op.opcode = f[at++];
        switch (op.opcode) {
        case 0x01:
        case 0x02:
        case 0x09: {
            op.value = Be(f, at, 4);
            at += 4;
            op.dataOpcode = f[at++];
            if (op.dataOpcode == 0x0B)
                break; // a compare against the expected data, no bytes
            op.hasData = true;
            // Opcode 0x01 has no compression byte, even in a compressed file.
            const bool compressible = op.opcode != 0x01;
            // Identification: one byte per 8 bits; others bits rounded up.
            const size_t plain = (op.value + 7) / 8;
            std::vector<uint8_t> bytes;
            if (compressible && compressed)
                op.compression = f[at++];
            if (op.compression == 1 || op.compression == 2) {
                const uint8_t fill = op.compression == 2 ? 0xFF : 0x00;
                std::vector<uint8_t> decoded;
                // The file states no coded length, so decoding ends when the shift's plain byte
                // count is reached.
                while (decoded.size() < plain && at < body) {
                    const uint8_t b = f[at++];
                    decoded.push_back(b);
                    if (b == fill && at < body)
                        decoded.insert(decoded.end(), f[at++], fill);
                }
                bytes = decoded;
            } else {
                bytes.assign(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + plain));
                at += plain;
            }
            // Unpacks from the top bit of each byte and drops the padding: a 12-bit shift uses
            // only the upper half of its second byte.
            for (uint32_t i = 0; i < op.value; ++i)
                op.bits.push_back(i / 8 < bytes.size() ? (bytes[i / 8] >> (7 - i % 8)) & 1 : 0);
            break;
        }
        case 0x06:
            op.value = f[at++];
            break;
        case 0x07:
        case 0x08:
        case 0x16:
            op.value = Be(f, at, 2);
            at += 2;
            break;
        case 0x0B:
            break;
        default:
            // Its length is not known, so nothing after it can be read; the opcode itself is still
            // recorded as the last operation.
            at = body; // unknown: stop
            break;
        }
        d.ops.push_back(std::move(op));
    }
    return d;
}

// Other characters are skipped, so the digits may be grouped with spaces.
Bits BitsOf(const std::string& zeroOne)
{
    Bits bits;
    for (char c : zeroOne) {
        if (c == '0' || c == '1')
            bits.push_back(static_cast<uint8_t>(c - '0'));
    }
    return bits;
}

// The bits 1, 0, 1, 0, 0 give 5; bits past the end count as 0.
int Lsb5(const Bits& bits, size_t at)
{
    int v = 0;
    for (int b = 0; b < 5 && at + b < bits.size(); ++b)
        v |= bits[at + b] << b;
    return v;
}

} // namespace qortest
