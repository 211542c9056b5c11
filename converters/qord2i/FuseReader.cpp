/*
 * Parses a JEDEC fuse file one character at a time into a FuseBuffer. Run skips the free text up
 * to the first "*", then hands each field letter to ReadField, whose helpers consume the field
 * through its closing "*". The fields build up shared state: the fuse count, the default value,
 * the checksum and whether fuses have been listed, so the order of fields in the file matters.
 * Finish runs once the fields end and decides from that state whether the file is complete and its
 * checksum agrees.
 */
#include "converters/qord2i/FuseReader.h"

#include <algorithm>
#include <cctype>

#include "converters/qord2i/qorD2i.h"

namespace qord2i {

void FuseBuffer::Fill(uint8_t value)
{
    std::fill(m_bytes.begin(), m_bytes.end(), value);
}

void FuseBuffer::SetOnesFrom(uint32_t fuse)
{
    // A fuse count equal to the buffer's capacity is legal and leaves nothing to set.
    if (fuse >= kFuseBufferFuses)
        return;
    const uint32_t byte = fuse >> 3;
    // The byte holding the first fuse is only partly set: from fuse 10, byte 1 gets 0x3F, which
    // keeps fuses 8 and 9.
    m_bytes[byte] |= static_cast<uint8_t>(0xFF >> (fuse & 7));
    std::fill(m_bytes.begin() + byte + 1, m_bytes.end(), 0xFF);
}

uint16_t FuseBuffer::Checksum(uint32_t count) const
{
    count = std::min(count, kFuseBufferFuses);
    uint32_t sum = 0;
    for (uint32_t byte = 0; byte * 8 < count; ++byte) {
        uint8_t value = m_bytes[byte];
        const uint32_t valid = std::min<uint32_t>(8, count - byte * 8);
        // Fuses past count in the last byte must not add to the sum; with count 10, byte 1 keeps
        // only its top two bits.
        value &= static_cast<uint8_t>(0xFF << (8 - valid));
        // The JEDEC sum takes the lowest fuse of each eight as bit 0, but the buffer stores it as
        // bit 7. With only fuse 0 set the byte is 0x80 and adds 1.
        uint8_t reversed = 0;
        for (int b = 0; b < 8; ++b)
            reversed |= static_cast<uint8_t>(((value >> b) & 1) << (7 - b));
        sum += reversed;
    }
    return static_cast<uint16_t>(sum);
}

namespace {

constexpr int kEtx = 0x03;

bool IsPrintable(int c)
{
    return c >= 0x20 && c <= 0x7E;
}

bool IsSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsHexDigit(int c)
{
    return c != EOF && std::isxdigit(static_cast<unsigned char>(c));
}

// The character must have passed IsHexDigit; 'b' gives 'B' - 'A' + 10 = 11.
int HexValue(int c)
{
    return std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10;
}

// The reading state of one fuse file.
class Reader {
public:
    Reader(std::FILE* file, FuseBuffer& buffer, FuseFileInfo& info) : m_file(file), m_buffer(buffer), m_info(info) {}

    int Run();

private:
    int Get() { return std::getc(m_file); }
    void Unget(int c)
    {
        if (c != EOF)
            std::ungetc(c, m_file);
    }
    int SkipSpace()
    {
        int c = Get();
        while (IsSpace(c))
            c = Get();
        return c;
    }
    // A number as scanf reads it: blanks, an optional sign, digits; saturated.
    bool ReadDecimal(int64_t& value);
    bool ReadHex(uint32_t& value);
    // The rest of a field up to and including its "*".
    int SkipRest();
    int ReadField(int letter);
    int ReadL();
    int ReadU();
    int WriteUesBit(bool on);
    int Finish();
    void FillDefault() { m_buffer.Fill(m_default); }

    std::FILE* m_file;
    FuseBuffer& m_buffer;
    FuseFileInfo& m_info;
    uint32_t m_checksum = 0;
    uint32_t m_qf = 0;
    uint32_t m_summed = 0; // the fuses the C field sums: those before the U field's bits
    uint8_t m_default = 0;
    bool m_sawF = false;
    bool m_sawL = false;
    bool m_sawEtx = false;
    uint32_t m_listed = 0;
};

// On failure value is left untouched, so callers set their default beforehand. The character that
// ended the number is pushed back, because it may be the field's "*".
bool Reader::ReadDecimal(int64_t& value)
{
    int c = SkipSpace();
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = Get();
    }
    if (c == EOF || !std::isdigit(c)) {
        Unget(c);
        return false;
    }
    int64_t v = 0;
    while (c != EOF && std::isdigit(c)) {
        // The cap of 2^40 keeps v * 10 from overflowing, yet lies far above the buffer size, so an
        // oversized number still fails its caller's range check.
        v = std::min<int64_t>(v * 10 + (c - '0'), int64_t{1} << 40);
        c = Get();
    }
    Unget(c);
    value = negative ? -v : v;
    return true;
}

bool Reader::ReadHex(uint32_t& value)
{
    int c = SkipSpace();
    if (c == '0') {
        const int x = Get();
        if (x == 'x' || x == 'X') {
            c = Get();
        } else {
            // Without an x the zero is itself the first digit, so c keeps it and the character
            // after it is read again.
            Unget(x);
        }
    }
    if (!IsHexDigit(c)) {
        Unget(c);
        return false;
    }
    uint64_t v = 0;
    while (IsHexDigit(c)) {
        // A saturated value can never equal the 16-bit sum, so an overlong checksum fails in
        // Finish rather than wrapping round to a match.
        v = std::min<uint64_t>(v * 16 + HexValue(c), 0xFFFFFFFFull);
        c = Get();
    }
    Unget(c);
    value = static_cast<uint32_t>(v);
    return true;
}

// Line breaks are allowed inside a field, but an end-of-text character is neither printable nor
// blank and so fails as an unclosed field.
int Reader::SkipRest()
{
    for (;;) {
        const int c = Get();
        if (c == '*')
            return kPass;
        if (c == EOF || (!IsPrintable(c) && !IsSpace(c)))
            return kWrongFileType;
    }
}

int Reader::ReadL()
{
    int64_t start = 0;
    // With no number the list starts at fuse 0. The blank after the number is needed, as digits
    // that follow directly would be read as part of it.
    ReadDecimal(start);
    if (start < 0 || start >= kFuseBufferFuses)
        return kWrongFileType;
    m_sawL = true;
    auto fuse = static_cast<uint32_t>(start);
    for (;;) {
        const int c = Get();
        if (c == '*')
            return kPass;
        if (IsSpace(c))
            continue;
        if (c != '0' && c != '1')
            return kWrongFileType;
        if (fuse >= kFuseBufferFuses)
            return kOutOfMemory;
        m_buffer.Set(fuse++, c == '1');
        // Counts bits rather than distinct fuses, so a fuse listed twice counts twice.
        ++m_listed;
    }
}

// Each signature bit is appended at m_qf and extends it, so the fuse count grows as the U field is
// read.
int Reader::WriteUesBit(bool on)
{
    if (m_qf >= kFuseBufferFuses)
        return kFileIncomplete;
    m_buffer.Set(m_qf++, on);
    return kPass;
}

int Reader::ReadU()
{
    // An F field after this point could otherwise refill the buffer and wipe out the signature;
    // once an L field has been seen, no fill happens.
    if (!m_sawL)
        return kFileIncomplete;
    if (!m_info.hadUes)
        m_summed = m_qf; // the fuse list's checksum leaves the signature out (JESD3)
    m_info.hadUes = true;
    // Signature bits that the field does not supply read as 1.
    m_buffer.SetOnesFrom(m_qf);
    int c = Get();
    if (c == '*')
        return kPass;
    if (c == 'A' || c == 'a') {
        for (c = Get(); c != '*'; c = Get()) {
            // Tabs and line ends are layout, but a space is a signature character here, unlike in
            // the hex and binary forms. End of file fails the printable test, which ends the loop.
            if (c == '\t' || c == '\r' || c == '\n')
                continue;
            if (!IsPrintable(c))
                return kFileIncomplete;
            // The high bit goes first, so 'A' (0x41) is written as 01000001.
            for (int b = 7; b >= 0; --b) {
                if (WriteUesBit((c >> b) & 1) != kPass)
                    return kFileIncomplete;
            }
        }
        return kPass;
    }
    if (c == 'H' || c == 'h') {
        c = Get();
        if (c == ' ')
            c = Get();
        for (; c != '*'; c = Get()) {
            if (IsSpace(c))
                continue;
            if (!IsHexDigit(c))
                return kFileIncomplete;
            const int v = HexValue(c);
            for (int b = 3; b >= 0; --b) {
                if (WriteUesBit((v >> b) & 1) != kPass)
                    return kFileIncomplete;
            }
        }
        return kPass;
    }
    if (IsSpace(c) || c == '0' || c == '1') {
        // The character already read may be the first bit, so the loop starts with it instead of
        // fetching another.
        for (; c != '*'; c = Get()) {
            if (IsSpace(c))
                continue;
            if (c != '0' && c != '1')
                return kFileIncomplete;
            if (WriteUesBit(c == '1') != kPass)
                return kFileIncomplete;
        }
        return kPass;
    }
    // Another form: no bits.
    return SkipRest() == kPass ? kPass : kFileIncomplete;
}

int Reader::ReadField(int letter)
{
    int64_t number = 0;
    switch (letter) {
    case 'C':
        ReadHex(m_checksum);
        break;
    case 'F':
        ReadDecimal(number);
        m_default = number != 0 ? 0xFF : 0x00;
        m_sawF = true;
        // The default may fill the buffer only before fuses are listed, or it would erase them.
        // The F and QF fields can come in either order; whichever comes second does the fill.
        if (!m_sawL && m_qf > 0)
            FillDefault();
        break;
    case 'G':
        if (ReadDecimal(number))
            m_info.security = number != 0 ? 1 : 0;
        break;
    case 'L':
        return ReadL();
    case 'Q': {
        const int kind = std::toupper(Get());
        if (kind == 'F') {
            if (ReadDecimal(number)) {
                if (number < 0 || number > kFuseBufferFuses)
                    return kOutOfMemory;
                m_qf = static_cast<uint32_t>(number);
            }
            if (m_sawF && !m_sawL)
                FillDefault();
        } else if (kind == '*') {
            // The "*" is already consumed, so going on to SkipRest would swallow the next field.
            return kPass;
        }
        break;
    }
    case 'U':
        return ReadU();
    default:
        break;
    }
    return SkipRest();
}

int Reader::Finish()
{
    if (!m_sawEtx || (!m_sawL && !m_sawF))
        return kWrongFileType;
    // Without a default or signature, only the listed bits count. A file with QF5828 that lists
    // 5800 fuses and has no F field thus reports 5800, and the packing refuses it.
    m_info.fuseCount = (m_sawF || m_info.hadUes) ? m_qf : m_listed;
    const uint32_t summed = m_info.hadUes ? m_summed : m_qf;
    // Without a QF field there is no range to sum, so the checksum is not compared.
    if (m_qf > 0 && m_buffer.Checksum(summed) != m_checksum)
        return kFileError;
    return kPass;
}

int Reader::Run()
{
    m_buffer.Fill(0);
    // The text before the first "*" is the design description and is not interpreted.
    for (int c = Get(); c != '*'; c = Get()) {
        if (c == EOF)
            return kWrongFileType;
        if (c == kEtx)
            return kWrongFileType;
    }
    for (;;) {
        const int c = SkipSpace();
        if (c == kEtx) {
            m_sawEtx = true;
            break;
        }
        // Finish turns a missing end-of-text character into kWrongFileType.
        if (c == EOF)
            break;
        if (!IsPrintable(c))
            return kWrongFileType;
        // A "*" on its own is an empty field.
        if (c == '*')
            continue;
        const int letter = std::isalpha(c) ? std::toupper(c) : c;
        const int result = ReadField(letter);
        if (result != kPass)
            return result;
    }
    return Finish();
}

} // namespace

int ReadFuseFile(std::FILE* file, FuseBuffer& buffer, FuseFileInfo& info)
{
    info = FuseFileInfo{};
    Reader reader(file, buffer, info);
    return reader.Run();
}

} // namespace qord2i
