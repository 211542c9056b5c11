#include "dataconv/hex/HexReaders.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/HexDigits.h"
#include "fusemap/jesd3/Jesd3.h"
#include "platform/filewriter/AtomicFile.h"

namespace {

// Small pages, so that records scattered over the address space cost
// little more than their data.
constexpr std::uint64_t kPageSize = 1u << 12;
// A PROM image is never this large; a span beyond it is a damaged or foreign file.
constexpr std::uint64_t kMaxSpan = 1ull << 30;
constexpr std::uint64_t kStartAlignment = 0x10000;

// The image as pages that exist only where data was stored, so that memory
// follows the data and not the addresses.
class SparseImage {
public:
    // False, storing nothing, when the image would span more than kMaxSpan:
    // checked before any page is made, so a file cannot make pages without end.
    bool Store(std::uint64_t address, const std::uint8_t* bytes, std::size_t count)
    {
        if (count == 0)
            return true;
        const std::uint64_t last = address + count - 1;
        if (!m_empty && std::max(last, m_highest) - std::min(address, m_lowest) >= kMaxSpan)
            return false;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t a = address + i;
            Page(a / kPageSize)[a % kPageSize] = bkit::ReversedBits()[bytes[i]];
        }
        if (m_empty || address < m_lowest)
            m_lowest = address;
        if (m_empty || last > m_highest)
            m_highest = last;
        m_empty = false;
        return true;
    }
    bool Empty() const { return m_empty; }
    std::uint64_t Lowest() const { return m_lowest; }
    std::uint64_t Highest() const { return m_highest; }

    // The bytes from `from` through the highest address; false when the file
    // cannot be written (the target then stays as it was).
    bool Write(const char* path, std::uint64_t from) const
    {
        if (!path || !*path)
            return false;
        platform::AtomicFile file;
        if (!file.Open(path))
            return false;
        static const std::vector<std::uint8_t> blank(kPageSize, 0xFF);
        for (std::uint64_t a = from; a <= m_highest;) {
            const std::uint64_t page = a / kPageSize;
            const std::uint64_t offset = a % kPageSize;
            const std::uint64_t n = std::min(kPageSize - offset, m_highest - a + 1);
            const auto it = m_pages.find(page);
            const std::uint8_t* data = it != m_pages.end() ? it->second.data() : blank.data();
            if (std::fwrite(data + offset, 1, static_cast<std::size_t>(n), file.Stream()) != n)
                return false;
            a += n;
        }
        return file.Commit();
    }

    // The bytes from the lowest address through the highest, at most limit.
    void Bytes(std::vector<std::uint8_t>& out, std::size_t limit) const
    {
        const std::uint64_t span = std::min<std::uint64_t>(m_highest - m_lowest + 1, limit);
        out.assign(static_cast<std::size_t>(span), 0xFF);
        for (const auto& [index, page] : m_pages)
            for (std::uint64_t i = 0; i < kPageSize; ++i) {
                const std::uint64_t a = index * kPageSize + i;
                if (a >= m_lowest && a - m_lowest < span)
                    out[static_cast<std::size_t>(a - m_lowest)] = page[static_cast<std::size_t>(i)];
            }
    }

private:
    std::vector<std::uint8_t>& Page(std::uint64_t index)
    {
        if (!m_last || index != m_lastIndex) {
            auto [it, added] = m_pages.try_emplace(index);
            if (added)
                it->second.assign(kPageSize, 0xFF);
            m_last = &it->second;
            m_lastIndex = index;
        }
        return *m_last;
    }

    std::map<std::uint64_t, std::vector<std::uint8_t>> m_pages;
    std::vector<std::uint8_t>* m_last = nullptr;
    std::uint64_t m_lastIndex = 0;
    std::uint64_t m_lowest = 0;
    std::uint64_t m_highest = 0;
    bool m_empty = true;
};

// A hexadecimal field of the line at pos; false when the line is too short
// or a character is no hexadecimal digit.
bool HexField(std::string_view line, std::size_t pos, std::size_t digits, std::uint64_t& value)
{
    if (pos + digits > line.size() || digits == 0)
        return false;
    const char* first = line.data() + pos;
    const char* last = first + digits;
    const auto [end, ec] = std::from_chars(first, last, value, 16);
    return ec == std::errc() && end == last;
}

// The `count` bytes written as hexadecimal pairs from pos.
bool HexBytes(std::string_view line, std::size_t pos, std::size_t count, std::vector<std::uint8_t>& bytes)
{
    bytes.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t v = 0;
        if (!HexField(line, pos + 2 * i, 2, v))
            return false;
        bytes[i] = static_cast<std::uint8_t>(v);
    }
    return true;
}

enum class Outcome { kSkipped, kStored, kBadChecksum, kMalformed, kEnd };

// Why the last read of this thread failed, with its line.
thread_local std::string t_failure;

// Intel hex: ":" count, 16-bit offset, type, data, checksum. Record types 2
// (segment) and 4 (upper linear address) each set the base of the records
// that follow; objcopy writes both kinds in one file.
class IntelRecords {
public:
    static constexpr char kMark = ':';
    Outcome Read(std::string_view line, SparseImage& image)
    {
        std::uint64_t count = 0, offset = 0, type = 0;
        if (!HexField(line, 1, 2, count) || !HexField(line, 3, 4, offset) || !HexField(line, 7, 2, type))
            return Outcome::kMalformed;
        if (line.size() != 11 + 2 * count || !HexBytes(line, 9, count + 1, m_bytes))
            return Outcome::kMalformed;
        unsigned sum = static_cast<unsigned>(count + (offset >> 8) + (offset & 0xFF) + type);
        for (std::uint8_t b : m_bytes)
            sum += b;
        const bool sumOk = (sum & 0xFF) == 0;
        switch (type) {
        case 0:
            if (!image.Store(m_base + offset, m_bytes.data(), static_cast<std::size_t>(count)))
                return Outcome::kMalformed;
            return sumOk ? Outcome::kStored : Outcome::kBadChecksum;
        case 2:
        case 4: {
            if (count != 2)
                return Outcome::kMalformed;
            const std::uint64_t value = static_cast<std::uint64_t>(m_bytes[0]) << 8 | m_bytes[1];
            m_base = type == 2 ? value * 16 : value << 16;
            return sumOk ? Outcome::kSkipped : Outcome::kBadChecksum;
        }
        case 1:
            if (count != 0)
                return Outcome::kMalformed;
            return sumOk ? Outcome::kEnd : Outcome::kBadChecksum;
        default: return Outcome::kSkipped; // start addresses
        }
    }
    // A file cut short has lost its end-of-file record.
    static constexpr bool kNeedsEnd = true;
    static constexpr const char* kEndName = "end-of-file record (:00000001FF)";

private:
    std::uint64_t m_base = 0;
    std::vector<std::uint8_t> m_bytes;
};

// Motorola S-records: "S", the kind, the count of address, data and
// checksum bytes, then those. S1, S2 and S3 carry data with 16-, 24- and
// 32-bit addresses; the other kinds are read and passed over.
class MotorolaRecords {
public:
    static constexpr char kMark = 'S';
    Outcome Read(std::string_view line, SparseImage& image)
    {
        std::uint64_t kind = 0, count = 0;
        if (line.size() < 4 || !HexField(line, 1, 1, kind) || kind > 9 || !HexField(line, 2, 2, count))
            return Outcome::kMalformed;
        if (line.size() != 4 + 2 * count || !HexBytes(line, 4, count, m_bytes))
            return Outcome::kMalformed;
        if (kind >= 7) {
            // The termination record of 32-, 24- or 16-bit addresses.
            unsigned sum = static_cast<unsigned>(count);
            for (std::size_t i = 0; i + 1 < m_bytes.size(); ++i)
                sum += m_bytes[i];
            if (m_bytes.empty())
                return Outcome::kMalformed;
            return static_cast<std::uint8_t>(~sum) == m_bytes.back() ? Outcome::kEnd : Outcome::kBadChecksum;
        }
        if (kind == 5 || kind == 6) {
            // The count of the data records before it: some writers (srec_cat)
            // end a file with it and no termination record. A count that
            // matches marks the end of the data as well; one that does not
            // is passed over, and the file still needs its end.
            unsigned sum = static_cast<unsigned>(count);
            std::uint64_t counted = 0;
            const std::size_t countBytes = kind == 5 ? 2 : 3;
            if (m_bytes.size() != countBytes + 1)
                return Outcome::kMalformed;
            for (std::size_t i = 0; i < countBytes; ++i) {
                counted = counted << 8 | m_bytes[i];
                sum += m_bytes[i];
            }
            if (static_cast<std::uint8_t>(~sum) != m_bytes.back())
                return Outcome::kBadChecksum;
            return counted == m_dataRecords ? Outcome::kEnd : Outcome::kSkipped;
        }
        if (kind < 1 || kind > 3)
            return Outcome::kSkipped;
        ++m_dataRecords;
        const std::size_t addressBytes = static_cast<std::size_t>(kind) + 1;
        if (count < addressBytes + 1)
            return Outcome::kMalformed;
        unsigned sum = static_cast<unsigned>(count);
        std::uint64_t address = 0;
        for (std::size_t i = 0; i < addressBytes; ++i)
            address = address << 8 | m_bytes[i];
        for (std::size_t i = 0; i + 1 < m_bytes.size(); ++i)
            sum += m_bytes[i];
        const bool sumOk = static_cast<std::uint8_t>(~sum) == m_bytes.back();
        if (!image.Store(address, m_bytes.data() + addressBytes, m_bytes.size() - addressBytes - 1))
            return Outcome::kMalformed;
        return sumOk ? Outcome::kStored : Outcome::kBadChecksum;
    }
    static constexpr bool kNeedsEnd = true;
    static constexpr const char* kEndName = "termination record (S7, S8 or S9) or record count (S5 or S6)";

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_dataRecords = 0;
};

// Extended Tektronix hex: "%", the record length (characters after the
// mark), the type, the checksum, then for data (6) and termination (8)
// records an address of 1 to 8 digits behind its length digit, and the data.
// The checksum sums every character after the mark but its own two, each
// with its Tektronix value; symbol records (3) are checked and passed over.
class TektronixRecords {
public:
    static constexpr char kMark = '%';
    Outcome Read(std::string_view line, SparseImage& image)
    {
        std::uint64_t length = 0, type = 0, checksum = 0;
        if (!HexField(line, 1, 2, length) || line.size() != length + 1 || length < 5 || !HexField(line, 3, 1, type) ||
            !HexField(line, 4, 2, checksum))
            return Outcome::kMalformed;
        unsigned sum = 0;
        for (std::size_t i = 1; i < line.size(); ++i) {
            if (i == 4 || i == 5)
                continue;
            sum += bkit::TektronixCharValue(line[i]);
        }
        const bool sumOk = (sum & 0xFF) == checksum;
        if (type == 3)
            return sumOk ? Outcome::kSkipped : Outcome::kBadChecksum;
        if (type != 6 && type != 8)
            return Outcome::kMalformed;
        std::uint64_t digits = 0, address = 0;
        if (!HexField(line, 6, 1, digits) || digits < 1 || digits > 8 || !HexField(line, 7, digits, address))
            return Outcome::kMalformed;
        const std::size_t dataPos = 7 + static_cast<std::size_t>(digits);
        if ((line.size() - dataPos) % 2 != 0 || !HexBytes(line, dataPos, (line.size() - dataPos) / 2, m_bytes))
            return Outcome::kMalformed;
        if (type == 8)
            return sumOk ? Outcome::kSkipped : Outcome::kBadChecksum;
        if (!image.Store(address, m_bytes.data(), m_bytes.size()))
            return Outcome::kMalformed;
        return sumOk ? Outcome::kStored : Outcome::kBadChecksum;
    }
    static constexpr bool kNeedsEnd = false;
    static constexpr const char* kEndName = "";

private:
    std::vector<std::uint8_t> m_bytes;
};

std::string_view TrimLine(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The file's records into image; kHexOk, or kHexFailed for a file that
// cannot be read or a malformed line. checksumFailed tells of a record
// whose sum is wrong (its data is stored all the same).
template <class Records>
int ReadRecords(const char* inputPath, SparseImage& image, bool& checksumFailed)
{
    t_failure.clear();
    std::string text;
    if (!inputPath || !jesd3::ReadFile(inputPath, text)) {
        t_failure = "the file cannot be read";
        return kHexFailed;
    }
    Records records;
    checksumFailed = false;
    bool ended = false;
    std::size_t lineNumber = 0;
    const auto failed = [&](const std::string& why) {
        t_failure = "line " + std::to_string(lineNumber) + ": " + why;
        return kHexFailed;
    };
    for (std::size_t at = 0; at < text.size() && !ended;) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos)
            nl = text.size();
        const std::string_view line = TrimLine(std::string_view(text).substr(at, nl - at));
        at = nl + 1;
        ++lineNumber;
        if (line.empty())
            continue;
        // A lower-case Motorola mark is passed over, as the suite always did.
        if (Records::kMark == 'S' && line[0] == 's')
            continue;
        if (line[0] != Records::kMark)
            return failed("the line is no record");
        const Outcome o = records.Read(line, image);
        if (o == Outcome::kMalformed)
            return failed("the record is malformed or cut short");
        if (o == Outcome::kBadChecksum && !checksumFailed)
            t_failure = "line " + std::to_string(lineNumber) + ": the record's checksum is wrong";
        checksumFailed = checksumFailed || o == Outcome::kBadChecksum;
        ended = o == Outcome::kEnd;
    }
    // What follows the end record is no part of the file's data.
    if (Records::kNeedsEnd && !ended && !checksumFailed)
        return failed(std::string("the file ends without its ") + Records::kEndName);
    if (image.Empty()) {
        if (t_failure.empty())
            t_failure = "the file holds no data record";
        return kHexFailed;
    }
    return kHexOk;
}

template <class Records>
int Convert(const char* inputPath, unsigned* start, const char* outputPath)
{
    SparseImage image;
    bool checksumFailed = false;
    if (ReadRecords<Records>(inputPath, image, checksumFailed) != kHexOk)
        return kHexFailed;
    const std::uint64_t from = start ? image.Lowest() / kStartAlignment * kStartAlignment : image.Lowest();
    if (image.Highest() - from + 1 > kMaxSpan || from > 0xFFFFFFFFull)
        return kHexFailed;
    if (!image.Write(outputPath, from))
        return kHexFailed;
    if (start)
        *start = static_cast<unsigned>(from);
    return checksumFailed ? kHexFailed : kHexOk;
}

bool EndsWith(const char* path, const char* ending)
{
    const std::size_t n = std::strlen(path);
    const std::size_t m = std::strlen(ending);
    return n >= m && ::strcasecmp(path + n - m, ending) == 0;
}

} // namespace

const std::string& HexReadFailure()
{
    return t_failure;
}

int IsITELAndMOTFile(const char* path)
{
    if (!path)
        return -1;
    if (EndsWith(path, ".mcs") || EndsWith(path, ".hex"))
        return 0;
    if (EndsWith(path, ".exo"))
        return 1;
    if (EndsWith(path, ".xtek"))
        return 2;
    return -1;
}

int HEX2BIN(const char* hexPath, unsigned* start, const char* binPath)
{
    return Convert<IntelRecords>(hexPath, start, binPath);
}

int MOT2BIN(const char* motPath, unsigned* start, const char* binPath)
{
    return Convert<MotorolaRecords>(motPath, start, binPath);
}

int TEKHEX2BIN(const char* tekPath, unsigned* start, const char* binPath)
{
    return Convert<TektronixRecords>(tekPath, start, binPath);
}

std::uint32_t GetBinaryFileChecksum16(const char* path, bool reverse)
{
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return 0xFFFFFFFFu;
    std::uint32_t sum = 0;
    std::vector<unsigned char> buffer(1 << 16);
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
        for (std::size_t i = 0; i < n; ++i)
            sum += reverse ? bkit::ReversedBits()[buffer[i]] : buffer[i];
    std::fclose(f);
    return sum;
}

int HexFileImage(const char* path, std::vector<std::uint8_t>& image, std::uint64_t* lowest, std::size_t limit)
{
    SparseImage sparse;
    bool checksumFailed = false;
    int rc = kHexFailed;
    switch (IsITELAndMOTFile(path)) {
    case 0: rc = ReadRecords<IntelRecords>(path, sparse, checksumFailed); break;
    case 1: rc = ReadRecords<MotorolaRecords>(path, sparse, checksumFailed); break;
    case 2: rc = ReadRecords<TektronixRecords>(path, sparse, checksumFailed); break;
    default: return kHexFailed;
    }
    if (rc != kHexOk || checksumFailed)
        return kHexFailed;
    sparse.Bytes(image, limit);
    if (lowest)
        *lowest = sparse.Lowest();
    return kHexOk;
}

int HexText2BIN(const char* textPath, const char* binPath)
{
    std::FILE* in = textPath ? std::fopen(textPath, "rb") : nullptr;
    if (!in)
        return kHexFailed;
    // The image replaces its file only once it is whole.
    platform::AtomicFile atomic;
    std::FILE* out = binPath && atomic.Open(binPath) ? atomic.Stream() : nullptr;
    if (!out) {
        std::fclose(in);
        return kHexCannotWrite;
    }
    std::vector<unsigned char> text(1 << 16);
    std::vector<unsigned char> image;
    image.reserve(text.size() / 2);
    int high = -1;
    int rc = kHexOk;
    for (std::size_t n = 0; rc == kHexOk && (n = std::fread(text.data(), 1, text.size(), in)) > 0;) {
        image.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const char c = static_cast<char>(text[i]);
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
                continue;
            const int v = jesd3::HexValue(static_cast<unsigned char>(c));
            if (v < 0) {
                rc = kHexNotText;
                break;
            }
            if (high < 0) {
                high = v;
                continue;
            }
            image.push_back(static_cast<unsigned char>(high << 4 | v));
            high = -1;
        }
        if (rc == kHexOk && std::fwrite(image.data(), 1, image.size(), out) != image.size())
            rc = kHexCannotWrite;
    }
    if (rc == kHexOk && std::ferror(in))
        rc = kHexFailed;
    std::fclose(in);
    if (rc == kHexOk && !atomic.Commit())
        rc = kHexCannotWrite;
    return rc;
}
