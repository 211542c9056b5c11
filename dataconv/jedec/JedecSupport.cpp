/*
 * Sorts devices into groups, holds fuse data as rows of 16-bit words, appends rows to the fields
 * of an SvpData, and reads, splits and replaces files. Fuse bits run from the top bit down in
 * bytes and in words alike, so data moves between the two without being reversed. Rows enter a
 * field byte by byte, and the row helpers return false as soon as a write fails. The signature
 * helpers build on these parts: a mask and the signature bits are merged into one row of bytes.
 */
#include "dataconv/jedec/JedecSupport.h"

#include <stdlib.h>
#include <strings.h>

#include <ctime>
#include <filesystem>
#include <new>

#include "base/BString.h"
#include "base/DataFileReads.h"
#include "devicedb/DeviceInfo.h"
#include "fusemap/jesd3/Jesd3.h"
#include "platform/system/Clock.h"
#include "platform/filewriter/AtomicFile.h"
#include "rules/FamilyRules.h"

namespace jedcodec {

namespace {
bool SameNoCase(const char* a, const char* b)
{
    return a && b && ::strcasecmp(a, b) == 0;
}
} // namespace

// The flags are set independently, so a device can be in several groups at once, such as a family
// group and the Pelmor vendor group.
DeviceGroups Classify(const DeviceInfo& device)
{
    DeviceGroups g;
    const char* family = device.GetFamily();
    const char* code = device.GetCodeName();
    g.fendro = Same(family, "Fendro");
    g.halvek = Same(family, "Halvek");
    g.juvo2 = IsJuvo2Family(family) != 0;
    g.zelmoPlus = IsZelmoPlusFamily(family) != 0;
    g.dunor2 = IsDirectSPIDevice(family) == 3;
    g.di2128 = SameNoCase(code, "2128DI") || SameNoCase(code, "2064VS") || SameNoCase(code, "2128VIZ") ||
               SameNoCase(code, "2064DAR");
    g.kestrel1 = SameNoCase(code, "KESTREL1");
    g.nesko = Same(code, "Nesko14") || Same(code, "Nesko18") || Same(code, "Nesko22");
    g.v22 = Same(code, "22V10");
    g.lv22 = Same(code, "22LV10");
    g.pelmor = Same(device.GetVendor(), "Pelmor");
    return g;
}

// The top bit comes first because fuse 0 is held in the top bit of byte 0.
std::uint16_t FuseBits::Checksum(std::uint64_t fuses) const
{
    return jesd3::FuseChecksum(m_bytes.data(), m_bytes.size(), fuses, jesd3::BitOrder::kMsbFirst);
}

// Drops the old contents and leaves every bit 1, so bits that are not written later, such as the
// padding in a row's last word, read as 1.
void WordRows::Resize(std::uint64_t rows, std::uint64_t width)
{
    m_rows = rows;
    m_width = width;
    m_words.assign(static_cast<std::size_t>(rows * WordsPerRow()), 0xFFFF);
}

int WordRows::Get(std::uint64_t row, std::uint64_t bit) const
{
    const std::uint16_t w = m_words[static_cast<std::size_t>(row * WordsPerRow() + bit / 16)];
    // Bit 0 of a row is the top bit of its first word: bit 18 is in word 1, at shift 15 - 2 = 13.
    return (w >> (15 - bit % 16)) & 1;
}

void WordRows::Set(std::uint64_t row, std::uint64_t bit, int value)
{
    std::uint16_t& w = m_words[static_cast<std::size_t>(row * WordsPerRow() + bit / 16)];
    const auto m = static_cast<std::uint16_t>(0x8000u >> (bit % 16));
    w = value ? static_cast<std::uint16_t>(w | m) : static_cast<std::uint16_t>(w & ~m);
}

void WordRows::Load(std::uint64_t row, const FuseBits& from, std::uint64_t start)
{
    const std::uint64_t words = WordsPerRow();
    std::uint16_t* out = m_words.data() + row * words;
    const auto& bytes = from.Bytes();
    // Whole bytes of the buffer make whole words when the row starts on a byte.
    std::uint64_t j = 0;
    if (start % 8 == 0) {
        const std::size_t first = static_cast<std::size_t>(start / 8);
        // Both bytes must exist in the buffer; what remains goes bit by bit. A row of 132 bits
        // from a byte border takes 8 whole words and 4 single bits, and its padding bits are left
        // as they were.
        for (; j + 16 <= m_width && first + j / 8 + 1 < bytes.size(); j += 16) {
            const std::size_t at = first + static_cast<std::size_t>(j / 8);
            out[j / 16] = static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
        }
    }
    for (; j < m_width; ++j)
        Set(row, j, from.Get(start + j));
}

// bytes must already hold (width + 7) / 8 entries. A failed write leaves the new row partly filled
// in the field.
bool AppendRowBytes(SVFDataField& field, std::uint64_t width, const std::vector<std::uint8_t>& bytes)
{
    BByteBuffer* row = field.AddRow(static_cast<int>(width));
    if (!row)
        return false;
    for (std::uint8_t b : bytes)
        if (row->WriteData(static_cast<unsigned char>(b)) != 1)
            return false;
    return true;
}

bool AppendWordRows(SVFDataField& field, const WordRows& rows, std::uint64_t width)
{
    for (std::uint64_t r = 0; r < rows.Rows(); ++r)
        if (!AppendRow(field, width, [&](std::uint64_t j) { return j < rows.Width() ? rows.Get(r, j) : 1; }))
            return false;
    return true;
}

// Adds one row even when rows is empty, then made of 1s; AppendWordRows adds none in that case.
bool AppendFirstRow(SVFDataField& field, const WordRows& rows, std::uint64_t width)
{
    return AppendRow(field, width,
                     [&](std::uint64_t j) { return rows.Rows() != 0 && j < rows.Width() ? rows.Get(0, j) : 1; });
}

bool AppendFilledRow(SVFDataField& field, std::uint64_t width, std::uint8_t byte)
{
    return AppendRowBytes(field, width, std::vector<std::uint8_t>(static_cast<std::size_t>((width + 7) / 8), byte));
}

// Counts from the end of the row: width 20 takes 3 bytes, so j = 0 is the low bit of byte 2 and j
// = 9 is bit 1 of byte 1. Positions past the first byte give 0.
int RowBit(const BByteBuffer& row, std::uint64_t width, std::uint64_t j)
{
    const std::uint64_t bytes = (width + 7) / 8;
    if (j >= bytes * 8)
        return 0;
    const auto index = static_cast<int>(bytes - 1 - j / 8);
    return (row.ReadData(index) >> (j % 8)) & 1;
}

// Collects bits from the top down and writes a byte at each eighth one. Without a row it does
// nothing and still returns true, so true alone does not prove that a bit was stored.
bool RowPacker::Add(int bit)
{
    if (!m_row)
        return true;
    m_byte = (m_byte << 1 | static_cast<unsigned>(bit & 1)) & 0xFF;
    if (++m_count < 8)
        return true;
    m_count = 0;
    const unsigned char b = static_cast<unsigned char>(m_byte);
    m_byte = 0;
    return m_row->WriteData(b) == 1;
}

SVFDataField* AddField(SvpData& data, const char* name)
{
    SVFDataField* f = data.AddDataField();
    if (f)
        f->SetFieldName(name);
    return f;
}

void DeleteAllFields(SvpData& data)
{
    // Fields are removed by name: the first one is renamed so that the name finds it.
    while (SVFDataField* first = data.GetDataField(0)) {
        first->SetFieldName("\x01");
        data.DeleteDataField("\x01");
    }
}

std::uint64_t LogicalUesLength(const DeviceInfo& device, int jtag)
{
    return jtag ? device.GetjtagLogicalUESLength() : device.GetqorLogicalUESLength();
}

// A 1 in the result marks a position that carries no signature bit. Without mask text no position
// is masked; with a short text the bytes it does not reach stay masked.
std::vector<std::uint8_t> SignatureMask(const DeviceInfo& device, int jtag, std::uint64_t bits)
{
    const std::size_t n = static_cast<std::size_t>((bits + 7) / 8);
    const char* text = jtag ? device.GetjtagUESMask() : device.GetqorUESMask();
    if (!text || !*text)
        return std::vector<std::uint8_t>(n, 0);
    std::string digits = text;
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.erase(0, 2);
    // Extra digits are dropped from the front, so 16 bits keep the last 4 digits.
    const std::size_t want = static_cast<std::size_t>((bits + 3) / 4);
    if (digits.size() > want)
        digits.erase(0, digits.size() - want);
    std::vector<std::uint8_t> packed;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const unsigned hi = util_HexAnsi2Hex(digits[i]);
        const unsigned lo = i + 1 < digits.size() ? util_HexAnsi2Hex(digits[i + 1]) : 0xF;
        packed.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    // Bit 7 - i of packed byte b goes to bit i of mask byte B - 1 - b: the
    // mask read as one number, its bit order reversed.
    std::vector<std::uint8_t> mask(n, 0xFF);
    const std::size_t count = packed.size();
    for (std::size_t b = 0; b < count && b < n; ++b) {
        const std::size_t to = count - 1 - b;
        if (to >= n)
            continue;
        // For 16 bits, 0x0001 packs to 00 01 and gives the mask bytes 80 00: the lowest bit of the
        // number becomes position 0, which AddSignatureRow tests as the top bit of byte 0.
        for (int i = 0; i < 8; ++i)
            if (!((packed[b] >> (7 - i)) & 1))
                mask[to] = static_cast<std::uint8_t>(mask[to] & ~(1u << i));
    }
    return mask;
}

bool AddSignatureRow(SvpData& data, const DeviceInfo& d, int jtag, const WordRows& ues, bool alignToRowEnd)
{
    SVFDataField* field = AddField(data, "Usercode_TDI");
    if (!field)
        return false;
    const std::uint64_t p = d.GetPhysicalUESLength();
    const std::uint64_t n = LogicalUesLength(d, jtag);
    const std::uint64_t bytes = (p + 7) / 8;
    FuseBits bits(bytes * 8);
    // Rows of 16 and 32 bits keep the signature in order; others hold it reversed, ending at the
    // last bit of its own bytes (or of the row).
    const std::uint64_t end = alignToRowEnd ? p : (n + 7) / 8 * 8;
    // With 12 logical bits in a 64-bit row, end is 16 and signature bit 0 goes to position 15;
    // aligned to the row end, end is 64 and it goes to 63.
    for (std::uint64_t q = 0; q < n && q < ues.Width() && ues.Rows() != 0; ++q) {
        if (ues.Get(0, q))
            continue;
        if (p == 32 || p == 16)
            bits.Set(q, 0);
        else if (end >= q + 1)
            bits.Set(end - 1 - q, 0);
    }
    // Masked positions carry no signature bit; the signature fills the others in order.
    const std::vector<std::uint8_t> mask = SignatureMask(d, jtag, p);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(bytes), 0xFF);
    std::uint64_t next = 0;
    for (std::uint64_t pos = 0; pos < bytes * 8; ++pos) {
        // next moves only at unmasked positions: with positions 0 to 7 masked, bit 0 of the
        // prepared bits lands at position 8. The mask was built for p bits, so it has a byte for
        // every pos.
        const bool masked = (mask[static_cast<std::size_t>(pos / 8)] >> (7 - pos % 8)) & 1;
        const int bit = masked ? 1 : bits.Get(next++);
        if (!bit)
            row[static_cast<std::size_t>(pos / 8)] &= static_cast<std::uint8_t>(~(0x80u >> (pos % 8)));
    }
    return AppendRowBytes(*field, p, row);
}

// A 32-bit JTAG ID is written whole; otherwise the row holds one ID byte followed by zeros. The
// field is added before its row, so a failure can leave it without a complete row.
bool AddIdRow(SvpData& data, const DeviceInfo& d, int jtag)
{
    SVFDataField* field = AddField(data, "ID");
    if (!field)
        return false;
    if (jtag && d.GetIDLength() == 32)
        return AddJtagIdBytes(*field, d);
    const std::uint64_t width = jtag ? d.GetIDLength() : 8;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>((width + 7) / 8), 0);
    if (!bytes.empty())
        bytes[0] = static_cast<std::uint8_t>(d.GetqorDeviceID());
    return AppendRowBytes(*field, width, bytes);
}

bool AddJtagIdBytes(SVFDataField& field, const DeviceInfo& d)
{
    const std::uint64_t width = d.GetIDLength();
    const std::uint32_t id = d.GetjtagDeviceID();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>((width + 7) / 8), 0);
    // Highest byte first: 0x01234567 gives 01 23 45 67, and a 16-bit width keeps just 01 23. Bytes
    // after the fourth stay 0, and b < 4 keeps the shift count from going below zero.
    for (std::size_t b = 0; b < bytes.size() && b < 4; ++b)
        bytes[b] = static_cast<std::uint8_t>(id >> (24 - 8 * b));
    return AppendRowBytes(field, width, bytes);
}

std::string AscTimeNow()
{
    const std::time_t now = static_cast<std::time_t>(platform::GetClock().WallSeconds());
    std::tm tm{};
    localtime_r(&now, &tm);
    // 24 characters are the length of asctime's text without its newline.
    return base::AscTimeStamp(tm).substr(0, 24);
}

bool ReadDataBytes(const char* path, std::string& out, bool* noMemory)
{
    out.clear();
    const bkit::WholeFile read = path ? bkit::ReadDataFile(path, out, jesd3::kMaxFileBytes) : bkit::WholeFile::kCannotOpen;
    if (noMemory)
        *noMemory = read == bkit::WholeFile::kNoMemory;
    // A failed read must not leave part of a file in out.
    if (read != bkit::WholeFile::kRead)
        out.clear();
    return read == bkit::WholeFile::kRead;
}

bool ReadText(const char* path, std::string& out, bool* noMemory)
{
    out.clear();
    if (noMemory)
        *noMemory = false;
    std::string raw;
    if (!path || !*path || !ReadDataBytes(path, raw, noMemory))
        return false;
    try {
        // Dropping CRs can only shorten the text, so with the raw size reserved here the appends
        // below need no further memory, which matters because they run outside the try.
        out.reserve(raw.size());
    } catch (const std::bad_alloc&) {
        if (noMemory)
            *noMemory = true;
        return false;
    }
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Only the CR of a CR LF pair is dropped; a lone CR stays.
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        out += raw[i];
    }
    return true;
}

int ReplaceFile(const std::string& path, const std::string& bytes)
{
    if (path.empty())
        return -1;
    platform::AtomicFile file;
    if (!file.Open(path))
        return -1;
    // Commit is reached only when all bytes were accepted. Empty contents write 0 of 0 bytes and
    // go on to Commit as well.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size())
        return -1;
    return file.Commit() ? 0 : -1;
}

// A newline at the end starts no extra line, while two in a row give an empty one. Empty text
// gives no lines, and a CR before the newline stays in its line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos)
            nl = text.size();
        lines.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    return lines;
}

// A newline that already has its CR is left alone, so text with mixed line ends gets no doubled
// CRs.
std::string WithCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && !(i > 0 && text[i - 1] == '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

PrivateDir::PrivateDir()
{
    // An empty path means there is no directory to register for removal.
    if (!m_dir.Path().empty())
        m_onStop = platform::RemovedOnStop(m_dir.Path());
}

PrivateDir::~PrivateDir() = default;

std::string PrivateDir::File(const char* name) const
{
    return (std::filesystem::path(m_dir.Path()) / name).string();
}

// Results 1 to 7 become -5 to -11, for example 3 becomes -7; 0, negative values and values above 7
// pass unchanged.
int MapEngineResult(int r)
{
    return r >= 1 && r <= 7 ? -4 - r : r;
}

} // namespace jedcodec
