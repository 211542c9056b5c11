/*
 * Splits ISC text into tokens, maps section names to fuse-data fields and row widths, and computes
 * the two checksums. Text enters through TokenReader::Open or SetText; Next then pulls in one line
 * at a time with ReadLine, which pads the separators, and TakeToken cuts the tokens from it. A
 * section name goes through FindReadSection, and the entry found goes with the device to
 * SectionField and SectionWidth. Rows hold their most significant byte first, which DataCrc and
 * AppendRowDigits rely on, and DataCrc carries its register from row to row until Reset.
 */
#include "dataconv/isc/IscFormat.h"

#include "dataconv/isc/IscSupport.h"
#include "dataconv/jedec/ConvUtil.h"

#include <array>
#include <cstdio>

#include "base/BByteBuffer.h"
#include "base/Blanks.h"
#include "base/Crc.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "fusemap/jesd3/Jesd3.h"
#include "rules/FamilyRules.h"

namespace isc {

bool TokenReader::Open(const char* path)
{
    std::string text;
    if (!path || !jesd3::ReadFile(path, text))
        return false;
    SetText(std::move(text));
    return true;
}

void TokenReader::SetText(std::string text)
{
    m_text = std::move(text);
    Rewind();
}

// Collecting is switched on again too, so a StopComments from an earlier pass does not carry over.
void TokenReader::Rewind()
{
    m_next = 0;
    m_line.clear();
    m_pos = 0;
    m_tokenEnd = 0;
    m_haveLine = false;
    m_token.clear();
    m_comment.clear();
    m_collect = true;
}

// Works on the text and not on m_line, so the unread rest of the current line is given up. For
// "a\r\nb" the first call gives "a" and leaves m_next at 3, the second gives "b" and leaves it at
// 5, one past the size, which the test at the top takes as the end. A final line feed yields no
// extra empty line.
bool TokenReader::NextPhysicalLine(std::string& line)
{
    m_haveLine = false;
    if (m_next >= m_text.size())
        return false;
    std::size_t nl = m_text.find('\n', m_next);
    if (nl == std::string::npos)
        nl = m_text.size();
    std::size_t end = nl;
    // A carriage return before the line feed is part of the line end.
    if (end > m_next && m_text[end - 1] == '\r')
        --end;
    line.assign(m_text, m_next, end - m_next);
    m_next = nl + 1;
    return true;
}

bool TokenReader::ReadLine()
{
    std::string raw;
    if (!NextPhysicalLine(raw))
        return false;
    // The first two columns decide. In the reader's form such a line keeps its separators
    // unpadded, because its text is collected; an indented "--" is padded but still starts a
    // comment in Next.
    const bool comment = raw.size() >= 2 && raw[0] == '-' && raw[1] == '-';
    const bool spaceSeparators = m_form == Form::kCompare || !comment;
    m_line.clear();
    m_line.reserve(raw.size() + 16);
    for (char c : raw) {
        if (c == '\t' || (c == '\r' && m_form == Form::kReader))
            c = ' ';
        // The padding makes a separator a token of its own: "array(" becomes "array ( ", which
        // reads as "array" and "(".
        if (spaceSeparators && (c == '(' || c == ')' || c == ',')) {
            m_line += ' ';
            m_line += c;
            m_line += ' ';
            continue;
        }
        m_line += c;
    }
    m_pos = 0;
    m_haveLine = true;
    return true;
}

bool TokenReader::TakeToken(std::string_view delimiters)
{
    const std::size_t start = m_line.find_first_not_of(delimiters, m_pos);
    if (start == std::string::npos) {
        m_pos = m_line.size();
        return false;
    }
    std::size_t end = m_line.find_first_of(delimiters, start);
    if (end == std::string::npos)
        end = m_line.size();
    m_token.assign(m_line, start, end - start);
    m_tokenEnd = end;
    // The delimiter that ends the token is used up with it.
    m_pos = end < m_line.size() ? end + 1 : end;
    return true;
}

// Rebuilds the line from the token already taken and the rest behind it. "--abc" alone becomes "--
// abc", while "--abc def" keeps its form; blanks in front of the "--" are lost.
void TokenReader::CollectComment()
{
    if (m_form != Form::kReader || !m_collect)
        return;
    const std::string_view rest = RestOfLine();
    if (rest.empty())
        m_comment += "-- " + m_token.substr(2) + "\n";
    else
        m_comment += m_token + " " + std::string(rest) + "\n";
}

// A "--" behind other tokens just ends its line, while one that leads a line also goes to
// CollectComment. A return of 0 leaves m_haveLine set, so that RestOfLine and TakeQuoted can go on
// behind the token.
int TokenReader::Next(std::string_view delimiters)
{
    for (;;) {
        if (m_haveLine) {
            if (TakeToken(delimiters)) {
                if (m_token.compare(0, 2, "--") != 0)
                    return 0;
            }
            m_haveLine = false;
        }
        if (!ReadLine()) {
            m_token.clear();
            return 1;
        }
        if (!TakeToken(delimiters)) {
            m_haveLine = false;
            continue;
        }
        if (m_token.compare(0, 2, "--") == 0) {
            CollectComment();
            m_haveLine = false;
            continue;
        }
        return 0;
    }
}

std::string TokenReader::Word() const
{
    return std::string(bkit::Trim(m_token));
}

std::string_view TokenReader::RestOfLine() const
{
    if (!m_haveLine || m_pos >= m_line.size())
        return {};
    return std::string_view(m_line).substr(m_pos);
}

void TokenReader::Consume(std::size_t n)
{
    m_pos = std::min(m_line.size(), m_pos + n);
}

// With "ab" in quotes at the start of the rest, open is 0 and close is 3, so two characters are
// returned and four consumed. A quote without its partner takes the whole rest of the line.
std::string TokenReader::TakeQuoted()
{
    const std::string_view rest = RestOfLine();
    const std::size_t open = rest.find_first_not_of(" \t");
    if (open == std::string_view::npos)
        return {};
    if (rest[open] == '"') {
        const std::size_t close = rest.find('"', open + 1);
        const std::size_t end = close == std::string_view::npos ? rest.size() : close;
        std::string text(rest.substr(open + 1, end - open - 1));
        Consume(close == std::string_view::npos ? rest.size() : close + 1);
        return text;
    }
    std::size_t end = rest.find_first_of(" \t", open);
    if (end == std::string_view::npos)
        end = rest.size();
    std::string word(rest.substr(open, end - open));
    Consume(end);
    return word;
}

std::string Upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string Lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && Upper(a) == Upper(b);
}

namespace {

constexpr std::uint32_t kDataCrcPoly = 0x04C11DB7u;

// T[i]: the register i << 24 after eight zero bits of plain division.
constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Index 1 starts as 0x01000000; seven shifts bring it to 0x80000000 and the eighth pushes
        // that bit out, so its entry is the polynomial itself.
        std::uint32_t r = i << 24;
        for (int k = 0; k < 8; ++k)
            r = (r & 0x80000000u) ? (r << 1) ^ kDataCrcPoly : r << 1;
        t[i] = r;
    }
    return t;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// The row's bytes, the unwritten ones 0.
const unsigned char* RowBytes(const BByteBuffer& row, std::uint64_t bytes, std::string& copy)
{
    // The row's own bytes serve when they lie in one block and reach the wanted count; otherwise
    // they are gathered into copy. The pointer then leads into copy, so the caller has to keep
    // that string unchanged while it reads.
    if (row.GetNextBlock() == nullptr && static_cast<std::uint64_t>(row.GetDataSize()) >= bytes)
        return row.GetDataBlock();
    copy.assign(static_cast<std::size_t>(bytes), '\0');
    for (std::uint64_t i = 0; i < bytes; ++i)
        copy[static_cast<std::size_t>(i)] = static_cast<char>(row.ReadData(static_cast<int>(i)));
    return reinterpret_cast<const unsigned char*>(copy.data());
}

} // namespace

void DataCrc::AddBit(unsigned bit)
{
    m_reg = bkit::Crc32Bit(m_reg, bit);
}

// Byte 0 is the most significant, so the walk goes from the last byte to the first. For a width of
// 12, bytes is 2 and full is 1: byte 1 enters as a whole, then bits 0 to 3 of byte 0.
// AddRowBitSerial takes the same order, and the two must stay in step.
void DataCrc::AddRow(const BByteBuffer& row, std::uint64_t width)
{
    const std::uint64_t bytes = (width + 7) / 8;
    std::string copy;
    const unsigned char* data = RowBytes(row, bytes, copy);
    const std::uint64_t full = width / 8;
    // Whole bytes from the last, each from its bit 0 up: the reversed byte
    // shifted in most significant bit first.
    for (std::uint64_t i = 0; i < full; ++i) {
        const std::uint8_t b = ReversedByte(data[bytes - 1 - i]);
        // The eight bits that leave at the top pick the table entry for their remainder, while the
        // new byte moves in at the low end.
        m_reg = (m_reg << 8 | b) ^ kCrcTable[m_reg >> 24];
    }
    const unsigned rest = static_cast<unsigned>(width % 8);
    for (unsigned k = 0; k < rest; ++k)
        AddBit((data[0] >> k) & 1u);
}

void DataCrc::AddRowBitSerial(const BByteBuffer& row, std::uint64_t width)
{
    const std::uint64_t bytes = (width + 7) / 8;
    for (std::uint64_t j = 0; j < width; ++j)
        AddBit((row.ReadData(static_cast<int>(bytes - 1 - j / 8)) >> (j % 8)) & 1u);
}

void DataCrc::AddRowsFromPointer(SVFDataField& field)
{
    for (;;) {
        // The width is asked for first, because GetCurrentRow moves the row pointer on. The
        // register is not reset, so several fields can run into one checksum.
        const int width = field.GetCurrentRowWidth();
        BByteBuffer* row = field.GetCurrentRow();
        if (!row)
            return;
        AddRow(*row, static_cast<std::uint64_t>(width));
    }
}

std::string DataCrc::Text() const
{
    char text[16];
    std::snprintf(text, sizeof text, "%.8X", static_cast<unsigned>(m_reg));
    return text;
}

// An empty text gives 0. Because carriage returns are passed over, a text has the same checksum
// with LF and with CR LF line ends.
std::uint16_t TransmissionCrc(std::string_view text)
{
    std::uint16_t reg = 0xFFFF;
    for (char c : text) {
        if (c == '\xFF')
            break;
        if (c == '\r')
            continue;
        reg = bkit::CrcCcittByte(reg, static_cast<std::uint8_t>(c));
    }
    return static_cast<std::uint16_t>(~reg);
}

// For a width of 12 and the bytes F5 A3, spare is 4: the mask turns F5 into 05, its upper digit is
// dropped and the row prints as 5A3. With a width of 13 the first byte prints both digits. The
// mask is needed because Parser::ReadRows stores a half first byte under a nibble of ones.
void AppendRowDigits(std::string& out, const BByteBuffer& row, std::uint64_t width)
{
    static const char kDigits[] = "0123456789ABCDEF";
    const std::uint64_t bytes = (width + 7) / 8;
    std::string copy;
    const unsigned char* data = RowBytes(row, bytes, copy);
    const unsigned spare = static_cast<unsigned>(width % 8);
    out += "     ";
    for (std::uint64_t i = 0; i < bytes; ++i) {
        unsigned b = data[i];
        if (i == 0 && spare != 0)
            b &= (1u << spare) - 1;
        if (!(i == 0 && spare >= 1 && spare <= 4))
            out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
        if ((i + 1) % 35 == 0)
            out += "\n     ";
    }
}

namespace {

using W = ReadSection::Width;
const ReadSection kReadSections[] = {
    {"array", "FuseArray_TDI", W::kArray, false},
    {"array_tdo", "FuseArray_TDO", W::kArray, false},
    {"array_mask", "FuseArray_MASK", W::kArray, false},
    {"usercode", "Usercode_TDI", W::kUes, false},
    {"usercode_tdo", "Usercode_TDO", W::kUes, false},
    {"usercode_mask", "Usercode_MASK", W::kUes, false},
    {"qelio", "QelIOArray_TDI", W::kQelio, false},
    {"cfg_pgm", "CFGArray_TDI", W::kCfg, false},
    {"cfg_vfy", "CFGArray_TDO", W::kCfg, false},
    {"e_fuse", "EFuseArray_TDI", W::kData, false},
    {"e_fuse_tdo", "EFuseArray_TDO", W::kData, false},
    {"e_fuse_mask", "EFuseArray_MASK", W::kData, false},
    {"control_register_0", "Control_Register_0_TDI", W::kRegister, false},
    {"control_register_1", "Control_Register_1_TDI", W::kRegister, false},
    {"sed_crc_tdi", "SEDArray_TDI", W::kSed, false},
    {"control_register_0_tdo", "Control_Register_0_TDO", W::kRegister, true},
    {"control_register_1_tdo", "Control_Register_1_TDO", W::kRegister, true},
    {"sed_crc_tdo", "SEDArray_TDO", W::kSed, true},
};

using K = WriteSection::Kind;
// Not the mirror image of the table above: ArchArray_TDI and QelIOArray_TDI both go to "qelio",
// which SectionField splits again by device, and Usercode_MASK and EFuseArray_MASK have no entry,
// so FindWriteSection gives null for them.
const WriteSection kWriteSections[] = {
    {"FuseArray_TDI", "array", K::kArray, true},
    {"Usercode_TDI", "usercode", K::kUsercode, false},
    {"FuseArray_TDO", "array_tdo", K::kArrayTdo, true},
    {"Usercode_TDO", "usercode_tdo", K::kUsercode, false},
    {"ArchArray_TDI", "qelio", K::kInitialize, true},
    {"CFGArray_TDI", "cfg_pgm", K::kRepeat, true},
    {"CFGArray_TDO", "cfg_vfy", K::kInitialize, true},
    {"EFuseArray_TDI", "e_fuse", K::kInitialize, true},
    {"EFuseArray_TDO", "e_fuse_tdo", K::kInitialize, true},
    {"QelIOArray_TDI", "qelio", K::kInitialize, true},
    {"Control_Register_0_TDI", "control_register_0", K::kInitialize, false},
    {"Control_Register_1_TDI", "control_register_1", K::kInitialize, false},
    {"SEDArray_TDI", "sed_crc_tdi", K::kInitialize, false},
    {"FuseArray_MASK", "array_mask", K::kRepeat, false},
    {"Control_Register_0_TDO", "control_register_0_tdo", K::kInitialize, false},
    {"Control_Register_1_TDO", "control_register_1_tdo", K::kInitialize, false},
    {"SEDArray_TDO", "sed_crc_tdo", K::kInitialize, false},
};

} // namespace

const ReadSection* FindReadSection(std::string_view name)
{
    for (const ReadSection& s : kReadSections)
        if (name == s.name)
            return &s;
    return nullptr;
}

const char* SectionField(const ReadSection& section, const DeviceInfo& device)
{
    // Three sections share the kUes width, so the name is checked too: only "usercode" moves to
    // the field that "usercode_tdo" fills.
    if (section.width == W::kUes && std::string_view(section.name) == "usercode" && IsPelmorDevice(device))
        return "Usercode_TDO";
    // SectionWidth tests the same count for this section; field and width have to change together.
    if (section.width == W::kQelio && device.GetQelIOCount() == 0)
        return "ArchArray_TDI";
    return section.field;
}

std::uint64_t SectionWidth(const ReadSection& section, const DeviceInfo& device)
{
    switch (section.width) {
    // With one address the whole array is a single row of GetFuseNumber bits. WidthScan can set
    // both values from the file's comments, so it has to run first.
    case W::kArray: return device.GetAddressLength() == 1 ? device.GetFuseNumber() : device.GetDataLength();
    case W::kUes: return device.GetPhysicalUESLength();
    case W::kQelio: return device.GetQelIOCount() > 0 ? device.GetDataLength() : device.GetARCHLength();
    case W::kCfg:
        return IsVorpelFamily(device.GetFamily()) && device.GetARCHLength() != 0 && device.GetARCHRow() != 0
                   ? device.GetARCHRow()
                   : 0;
    case W::kData: return device.GetDataLength();
    case W::kRegister: return 32;
    case W::kSed: return device.GetSEDLength();
    }
    return 0;
}

const WriteSection* FindWriteSection(std::string_view field)
{
    for (const WriteSection& s : kWriteSections)
        if (field == s.field)
            return &s;
    return nullptr;
}

} // namespace isc
