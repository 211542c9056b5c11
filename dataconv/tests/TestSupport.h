#pragma once

#include <stdlib.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/XdfCodec.h"
#include "fusedata/SvpData.h"

namespace jedtest {

inline std::string Data(const std::string& name)
{
    return std::string(TARKON_SOURCE_DIR) + "/dataconv/tests/data/" + name;
}

inline std::string SharedJedec(const std::string& name)
{
    return std::string(TARKON_TESTDATA_DIR) + "/jedec/" + name;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A scratch directory removed with its contents.
class TempDir {
public:
    TempDir()
    {
        std::string t = (std::filesystem::temp_directory_path() / "jedtest.XXXXXX").string();
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        m_path = ::mkdtemp(buf.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(m_path))
            out.push_back(e.path().filename().string());
        return out;
    }
    // A copy of a fixture here, for tests that change it.
    std::string Copy(const std::string& fixture, const std::string& name) const
    {
        WriteFile(*this / name, ReadFile(Data(fixture)));
        return *this / name;
    }

private:
    std::string m_path;
};

// The process's temporary directory pointed at a fresh one, so that a test
// sees every file the calls leave there.
class ScopedTmpDir {
public:
    explicit ScopedTmpDir(const std::string& dir)
    {
        const char* old = std::getenv("TMPDIR");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    ~ScopedTmpDir()
    {
        if (m_had)
            ::setenv("TMPDIR", m_old.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    ScopedTmpDir(const ScopedTmpDir&) = delete;
    ScopedTmpDir& operator=(const ScopedTmpDir&) = delete;

private:
    bool m_had = false;
    std::string m_old;
};

// A text written with CR LF line ends, as LF lines.
inline std::string WithoutCr(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

// The device records of the JEDEC fixtures.
class Devices {
public:
    explicit Devices(const char* file = "JedecDevices.xdf")
    {
        XdfCodec codec;
        const std::string dtdDir = std::string(TARKON_SOURCE_DIR) + "/data";
        if (codec.InitXDFFile(Data(file).c_str(), dtdDir.c_str(), "READ") >= 0 && codec.Read() == 0 &&
            codec.GetDeviceList())
            m_db = std::make_unique<DeviceList>(codec.GetDeviceList());
        codec.CloseFile();
    }
    // A copy of the record, which a test may change.
    std::unique_ptr<DeviceInfo> Get(const char* name) const
    {
        DeviceInfo* d = m_db ? m_db->GetDeviceWithName(name) : nullptr;
        return d ? std::make_unique<DeviceInfo>(d) : nullptr;
    }
    // The records themselves, to add to another database; none when the
    // file could not be read.
    DeviceList* List() const { return m_db.get(); }

private:
    std::unique_ptr<DeviceList> m_db;
};

// A plain device record of a given size, for files of other tools.
inline std::unique_ptr<DeviceInfo> PlainDevice(const DeviceInfo& like, uint32_t fuses, uint32_t rows, uint32_t width)
{
    auto d = std::make_unique<DeviceInfo>(&like);
    d->SetFuseNumber(fuses);
    d->SetAddressLength(rows);
    d->SetDataLength(width);
    d->SetPhysicalUESLength(0);
    d->SetjtagLogicalUESLength(0);
    d->SetqorLogicalUESLength(0);
    return d;
}

// What a check of a JEDEC file after the standard found.
struct Jesd3File {
    std::string error; // empty when the file is well formed
    long qf = -1;
    int fDefault = -1;
    std::vector<int> fuses; // -1 for a fuse no field sets
    long c = -1;            // the C field
    int g = -1;
    std::map<char, std::string> bitFields; // E and U fields after their letter, white space left out
    std::vector<std::string> notes;
};

// The rows of 32 fuses as a device with 32-bit rows takes a JEDEC file's
// fuse list: the last fuse is shifted first, so the rows, most significant
// bit first and in hexadecimal, read the list from its end.
inline std::vector<std::string> RowsOfFuses(const std::vector<int>& fuses)
{
    std::vector<std::string> rows;
    for (std::size_t end = fuses.size(); end >= 32; end -= 32) {
        std::uint32_t row = 0;
        for (std::size_t i = end; i-- > end - 32;)
            row = row << 1 | static_cast<std::uint32_t>(fuses[i]);
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", row);
        rows.push_back(hex);
    }
    return rows;
}

// Checks a JEDEC file after JESD3 on its own: STX, the design field, fields
// of a letter each closed by "*", the fuse list inside QF, every fuse set,
// the C field equal to the fuse checksum, ETX and the transmission checksum
// of every byte from STX to ETX (which the fuse-map engine's read-back files
// leave out: withTransmission false).
inline Jesd3File CheckJesd3(const std::string& text, bool withTransmission = true)
{
    Jesd3File r;
    const std::size_t stx = text.find('\x02');
    const std::size_t etx = text.find('\x03');
    if (stx == std::string::npos || etx == std::string::npos || etx < stx) {
        r.error = "no STX or ETX";
        return r;
    }
    unsigned sum = 0;
    for (std::size_t i = stx; i <= etx; ++i)
        sum += static_cast<unsigned char>(text[i]);
    // "0000" is the standard's dummy sum: the sender computed none.
    const std::string stored = text.substr(etx + 1, 4);
    if (withTransmission && stored != "0000" &&
        (stored.size() != 4 || std::strtoul(stored.c_str(), nullptr, 16) != (sum & 0xFFFF))) {
        r.error = "transmission checksum " + stored;
        return r;
    }
    std::size_t p = text.find('*', stx);
    if (p == std::string::npos || p > etx) {
        r.error = "no design field";
        return r;
    }
    std::vector<std::pair<long, std::string>> lists;
    for (++p; p < etx;) {
        const char c = text[p];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++p;
            continue;
        }
        const std::size_t end = text.find('*', p);
        if (end == std::string::npos || end > etx) {
            r.error = std::string("field without '*': ") + c;
            return r;
        }
        const std::string body = text.substr(p + 1, end - p - 1);
        for (char b : body)
            if (!(std::isprint(static_cast<unsigned char>(b)) || std::isspace(static_cast<unsigned char>(b)))) {
                r.error = "control character in a field";
                return r;
            }
        switch (c) {
        case 'Q':
            if (!body.empty() && body[0] == 'F')
                r.qf = std::strtol(body.c_str() + 1, nullptr, 10);
            break;
        case 'F': r.fDefault = std::atoi(body.c_str()); break;
        case 'G': r.g = std::atoi(body.c_str()); break;
        case 'C': r.c = static_cast<long>(std::strtoul(body.c_str(), nullptr, 16)); break;
        case 'L': {
            char* rest = nullptr;
            const long a = std::strtol(body.c_str(), &rest, 10);
            lists.push_back({a, rest});
            break;
        }
        case 'E':
        case 'U': {
            std::string value;
            for (char b : body)
                if (!std::isspace(static_cast<unsigned char>(b)))
                    value += b;
            r.bitFields[c] = value;
            break;
        }
        case 'N': r.notes.push_back(body); break;
        default: break;
        }
        p = end + 1;
    }
    if (r.qf < 0) {
        r.error = "no QF";
        return r;
    }
    r.fuses.assign(static_cast<std::size_t>(r.qf), r.fDefault == 0 || r.fDefault == 1 ? r.fDefault : -1);
    for (auto& [a, digits] : lists) {
        long k = a;
        for (char d : digits) {
            if (std::isspace(static_cast<unsigned char>(d)))
                continue;
            if ((d != '0' && d != '1') || k >= r.qf) {
                r.error = "fuse list past QF or with a bad digit";
                return r;
            }
            r.fuses[static_cast<std::size_t>(k++)] = d - '0';
        }
    }
    unsigned fsum = 0;
    for (std::size_t k = 0; k < r.fuses.size(); ++k) {
        if (r.fuses[k] < 0) {
            r.error = "fuse " + std::to_string(k) + " set by no field";
            return r;
        }
        if (r.fuses[k])
            fsum += 1u << (k % 8);
    }
    if (r.c >= 0 && static_cast<unsigned>(r.c) != (fsum & 0xFFFF))
        r.error = "C field differs from the fuses";
    return r;
}

// The text followed by its transmission checksum: the text must end with ETX.
inline std::string WithTransmission(const std::string& text)
{
    unsigned sum = 0;
    for (unsigned char c : text)
        sum += c;
    char tail[8];
    std::snprintf(tail, sizeof tail, "%04X\r\n", sum & 0xFFFF);
    return text + tail;
}

inline std::vector<std::string> SplitLinesForTest(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::string Bits(const std::vector<int>& bits)
{
    std::string s;
    for (int b : bits)
        s += b < 0 ? '?' : static_cast<char>('0' + b);
    return s;
}

// The bits of a fuse-data row from row bit 0 up.
inline std::string RowBits(SvpData& data, const char* field, int row)
{
    SVFDataField* f = data.GetDataField(field);
    BByteBuffer* r = f ? f->GetRow(row) : nullptr;
    if (!r)
        return "";
    const int width = f->GetRowWidth(row);
    const int bytes = (width + 7) / 8;
    std::string s;
    for (int j = 0; j < width; ++j)
        s += static_cast<char>('0' + ((r->ReadData(bytes - 1 - j / 8) >> (j % 8)) & 1));
    return s;
}

inline std::string RowHex(SVFDataField* f, int row)
{
    BByteBuffer* r = f ? f->GetRow(row) : nullptr;
    if (!r)
        return "";
    std::string s;
    char h[4];
    for (unsigned i = 0; i < r->GetTotalSize(); ++i) {
        std::snprintf(h, sizeof h, "%02X", r->ReadData(static_cast<int>(i)));
        s += h;
    }
    return s;
}

inline std::string RowHex(SvpData& data, const char* field, int row)
{
    return RowHex(data.GetDataField(field), row);
}

} // namespace jedtest
