#include "bitstream/hexwriters/HexRecords.h"

#include <algorithm>

#include "base/HexDigits.h"

namespace xfp {
namespace {

constexpr uint64_t kMaxAddress32 = 0xFFFFFFFFull;
constexpr uint64_t kWindow = 0x10000;   // the reach of a 16-bit Intel offset
constexpr char kLineEnd[] = "\r\n";

void AppendHexBytes(std::string& out, const unsigned char* data, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        AppendHex(out, data[i], 2);
}

unsigned SumBytes(const unsigned char* data, std::size_t n)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += data[i];
    return sum;
}

} // namespace

void AppendHex(std::string& out, uint64_t value, int digits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.push_back(kDigits[(value >> shift) & 0xF]);
}

// ---------------------------------------------------------------- Intel HEX

int IntelHexRecords::CheckRecordLength() const
{
    return m_recordLength >= 1 && m_recordLength <= 0xFF ? kOk : kErrRecordLength;
}

std::string IntelHexRecords::RecordLengthLimitText() const
{
    return "Intel Hex record length " + std::to_string(m_recordLength) + " is not between 1 and 255.\n";
}

void IntelHexRecords::AppendRecord(std::string& out, unsigned type, unsigned offset, const unsigned char* data,
                                   std::size_t n)
{
    out.push_back(':');
    AppendHex(out, n, 2);
    AppendHex(out, offset, 4);
    AppendHex(out, type, 2);
    AppendHexBytes(out, data, n);
    const unsigned sum = static_cast<unsigned>(n) + (offset >> 8) + (offset & 0xFF) + type + SumBytes(data, n);
    AppendHex(out, (0x100 - (sum & 0xFF)) & 0xFF, 2);
    out += kLineEnd;
}

int IntelHexRecords::AppendData(std::string& out, uint64_t address, const unsigned char* data, std::size_t n)
{
    if (CheckRecordLength() != kOk)
        return kErrRecordLength;
    while (n > 0) {
        if (address > kMaxAddress32)
            return kErrAddressRange;
        if (address < m_base || address - m_base >= kWindow) {
            unsigned char value[2];
            unsigned type;
            if (IsSegmentFormat()) {
                // The last segment reaches 64 KiB past 0xFFFF0; beyond it
                // no segment address exists.
                const uint64_t segment = std::min<uint64_t>(address >> 4, 0xFFFF);
                if (address - (segment << 4) >= kWindow)
                    return kErrAddressRange;
                m_base = segment << 4;
                type = 0x02;
                value[0] = static_cast<unsigned char>(segment >> 8);
                value[1] = static_cast<unsigned char>(segment);
            } else {
                const uint64_t upper = address >> 16;
                m_base = upper << 16;
                type = 0x04;
                value[0] = static_cast<unsigned char>(upper >> 8);
                value[1] = static_cast<unsigned char>(upper);
            }
            AppendRecord(out, type, 0, value, 2);
        }
        const uint64_t offset = address - m_base;
        const std::size_t count = static_cast<std::size_t>(
            std::min<uint64_t>({static_cast<uint64_t>(m_recordLength), n, kWindow - offset}));
        AppendRecord(out, 0x00, static_cast<unsigned>(offset), data, count);
        address += count;
        data += count;
        n -= count;
    }
    return kOk;
}

void IntelHexRecords::AppendEnd(std::string& out, uint64_t)
{
    out += ":00000001FF";
}

// ---------------------------------------------------------------- S-records

uint64_t MotorolaRecords::TopAddress() const
{
    return m_format == 1 ? 0xFFFF : m_format == 2 ? 0xFFFFFF : kMaxAddress32;
}

int MotorolaRecords::CheckRecordLength() const
{
    return m_recordLength >= 1 && m_recordLength <= 0xFF - 1 - AddressBytes() ? kOk : kErrRecordLength;
}

std::string MotorolaRecords::RecordLengthLimitText() const
{
    return "Motorola S" + std::to_string(m_format) + " record length " + std::to_string(m_recordLength) +
           " is not between 1 and " + std::to_string(0xFF - 1 - AddressBytes()) + ".\n";
}

void MotorolaRecords::AppendRecord(std::string& out, char type, uint64_t address, const unsigned char* data,
                                   std::size_t n)
{
    const int addressBytes = type == '9' ? 2 : type == '8' ? 3 : type == '7' ? 4 : AddressBytes();
    const unsigned count = static_cast<unsigned>(n) + static_cast<unsigned>(addressBytes) + 1;
    out.push_back('S');
    out.push_back(type);
    AppendHex(out, count, 2);
    AppendHex(out, address, addressBytes * 2);
    AppendHexBytes(out, data, n);
    unsigned sum = count + SumBytes(data, n);
    for (int i = 0; i < addressBytes; ++i)
        sum += static_cast<unsigned>((address >> (8 * i)) & 0xFF);
    AppendHex(out, ~sum & 0xFF, 2);
    out += kLineEnd;
}

int MotorolaRecords::AppendData(std::string& out, uint64_t address, const unsigned char* data, std::size_t n)
{
    if (CheckRecordLength() != kOk)
        return kErrRecordLength;
    const uint64_t top = TopAddress();
    while (n > 0) {
        if (m_format == 3 && address > top)
            return kErrAddressRange;
        // S1 and S2 files wrap past their top address.
        address %= top + 1;
        const std::size_t count = static_cast<std::size_t>(
            std::min<uint64_t>({static_cast<uint64_t>(m_recordLength), n, top + 1 - address}));
        AppendRecord(out, static_cast<char>('0' + m_format), address, data, count);
        address += count;
        data += count;
        n -= count;
    }
    return kOk;
}

void MotorolaRecords::AppendEnd(std::string& out, uint64_t next)
{
    const char type = m_format == 1 ? '9' : m_format == 2 ? '8' : '7';
    AppendRecord(out, type, m_format == 1 ? 0 : next % (TopAddress() + 1), nullptr, 0);
}

// ---------------------------------------------------------------- Extended Tektronix

int TektronixRecords::CheckRecordLength() const
{
    return m_recordLength >= 1 && m_recordLength <= kMaxRecordLength ? kOk : kErrRecordLength;
}

std::string TektronixRecords::RecordLengthLimitText() const
{
    return "Extended Tektronix record length " + std::to_string(m_recordLength) + " is not between 1 and " +
           std::to_string(kMaxRecordLength) + ".\n";
}

void TektronixRecords::AppendBlock(std::string& out, char type, uint64_t address, const unsigned char* data,
                                   std::size_t n)
{
    std::string block;
    AppendHex(block, 14 + 2 * n, 2);
    block.push_back(type);
    block += "00";   // the checksum's place, counted as 0
    block.push_back('8');
    AppendHex(block, address, 8);
    AppendHexBytes(block, data, n);
    unsigned sum = 0;
    for (const char c : block)
        sum += bkit::TektronixCharValue(c);
    std::string checksum;
    AppendHex(checksum, sum & 0xFF, 2);
    block.replace(3, 2, checksum);
    out.push_back('%');
    out += block;
    out += kLineEnd;
}

int TektronixRecords::AppendData(std::string& out, uint64_t address, const unsigned char* data, std::size_t n)
{
    if (CheckRecordLength() != kOk)
        return kErrRecordLength;
    while (n > 0) {
        if (address > kMaxAddress32)
            return kErrAddressRange;
        const std::size_t count = static_cast<std::size_t>(
            std::min<uint64_t>({static_cast<uint64_t>(m_recordLength), n, kMaxAddress32 + 1 - address}));
        AppendBlock(out, '6', address, data, count);
        address += count;
        data += count;
        n -= count;
    }
    return kOk;
}

void TektronixRecords::AppendEnd(std::string& out, uint64_t next)
{
    const std::string fill(static_cast<std::size_t>(std::max(m_recordLength, 0)), '\xFF');
    AppendBlock(out, '8', next & kMaxAddress32, reinterpret_cast<const unsigned char*>(fill.data()), fill.size());
}

} // namespace xfp
