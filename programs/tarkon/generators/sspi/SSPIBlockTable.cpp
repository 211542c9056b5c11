/*
 * Rewrites an algorithm file so that its longer data fields become references to numbered blocks,
 * and builds the data file that holds those blocks. Split() drives a Pass, whose cursor walks the
 * input once, copying to m_output what stays and storing replaced fields in m_blocks; a reference
 * is 0x27 followed by the block id. The command byte of the latest transaction decides whether a
 * following shift goes to a fixed block or a generic one. WriteFiles() needs a split done
 * beforehand, since it serialises m_output, m_header and m_blocks.
 */
#include "programs/tarkon/generators/sspi/SSPIBlockTable.h"

#include <cstring>

#include "devicedb/DeviceInfo.h"
#include "platform/filewriter/AtomicFile.h"
#include "rules/FamilyRules.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Variable-length numbers: 7 bits a byte, least significant group first,
// bit 7 set on every byte but the last.
void AppendNumber(Bytes& out, unsigned long long value)
{
    // For 300 the low group is 0x2C and 2 remains, so the bytes are 0xAC 0x02, which CopyNumber()
    // reads back as 0x2C + (2 << 7).
    while (value != 0) {
        const unsigned char low = value & 0x7F;
        value >>= 7;
        out.push_back(value != 0 ? (low | 0x80) : low);
    }
}

bool ReadWhole(const char* path, Bytes& out)
{
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr)
        return false;
    out.clear();
    unsigned char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    // fread() returns 0 both at the end and on an error; ferror() tells them apart, so a partly
    // read file is not taken for a whole one. An empty file succeeds with no bytes.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

bool Stage(platform::AtomicFile& file, const char* path, const Bytes& bytes)
{
    if (path == nullptr || !file.Open(path))
        return false;
    // No bytes to write counts as success; a short write is a failure, so the caller does not
    // commit a truncated file.
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) == bytes.size();
}

} // namespace

void CSSPIDataBlock::AppendBytes(const unsigned char* data, int count)
{
    if (data != nullptr && count > 0)
        m_bytes.insert(m_bytes.end(), data, data + count);
}

void CSSPIDataBlock::ReadFromFile(std::FILE* file)
{
    // The old contents go even when file is null. The caller keeps ownership of the open file.
    m_bytes.clear();
    if (file == nullptr)
        return;
    unsigned char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        m_bytes.insert(m_bytes.end(), chunk, chunk + got);
}

// One reading of an algorithm file: a cursor over its bytes that copies
// what it does not replace into the table's output.
class CSSPIBlockTable::Pass {
public:
    Pass(CSSPIBlockTable& table, const Bytes& in, const std::function<bool(Bytes&)>& readData, int fuseCount,
         bool juvo2)
        : t(table), in(in), readData(readData), fuseCount(fuseCount), juvo2(juvo2)
    {
    }

    bool Run()
    {
        if (!Header())
            return false;
        while (at < in.size()) {
            if (!Instruction())
                return false;
        }
        return true;
    }

private:
    CSSPIBlockTable& t;
    const Bytes& in;
    const std::function<bool(Bytes&)>& readData;
    const int fuseCount;
    const bool juvo2;
    std::size_t at = 0;
    // Set by Transaction() and read by FixedBlock(). It stays valid across the instructions in
    // between, until another transaction with data replaces it.
    int command = -1; // first data byte of the latest transaction; none yet
    std::size_t headerUsed = 0;

    bool Next(unsigned char& b)
    {
        if (at >= in.size())
            return false;
        b = in[at++];
        return true;
    }
    // Next() only consumes a byte; Copy() also passes it to the output. Code that may replace a
    // byte has to use Next().
    bool Copy(unsigned char& b)
    {
        if (!Next(b))
            return false;
        t.m_output.push_back(b);
        return true;
    }
    bool CopyNumber(unsigned long long& value)
    {
        value = 0;
        unsigned char b = 0;
        // Shifts 0 to 56 allow nine groups of 7 bits, 63 bits in all; a tenth group is refused
        // before it is read.
        for (int shift = 0;; shift += 7) {
            // More groups than a 63-bit count can hold is not a number the
            // writer makes.
            if (shift > 56 || !Copy(b))
                return false;
            value |= static_cast<unsigned long long>(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
                return true;
        }
    }
    // The byte count of a shift's field held in the algorithm file, within
    // the table's limit. Data held in the data file has no such limit.
    static bool FieldBytes(unsigned long long bits, int& bytes)
    {
        // Rounds up to whole bytes without the overflow that adding 7 first could cause: 9 bits
        // give 1 + 1 = 2 bytes. The limit is tested before the value is narrowed to int.
        const unsigned long long n = bits / 8 + (bits % 8 != 0);
        if (n > static_cast<unsigned long long>(kMaxFieldBytes))
            return false;
        bytes = static_cast<int>(n);
        return true;
    }
    bool CopyBytes(int count)
    {
        // The cursor never passes the end, so this subtraction cannot wrap, whereas at + count
        // might.
        if (in.size() - at < static_cast<std::size_t>(count))
            return false;
        t.m_output.insert(t.m_output.end(), in.begin() + at, in.begin() + at + count);
        at += count;
        return true;
    }

    bool Header()
    {
        unsigned char b = 0;
        // Copies everything up to and including 0x60. The two bytes after 0xA8 and the text
        // between 0xA0 and 0xA1 are consumed separately, so a 0x60 inside them does not end the
        // header.
        for (;;) {
            if (!Copy(b))
                return false;
            if (b == 0x60)
                return true;
            if (b == 0xA8) {
                if (!CopyBytes(2))
                    return false;
            } else if (b == 0xA0) {
                for (;;) {
                    if (!Copy(b))
                        return false;
                    if (b == 0xA1)
                        break;
                    // 0xFF bytes are copied to the output but not collected, as m_header is
                    // already filled with 0xFF. headerUsed runs on across several 0xA0 sections,
                    // so they share the kHeaderSize bytes.
                    if (b == 0xFF)
                        continue;
                    if (headerUsed >= kHeaderSize)
                        return false;
                    t.m_header[headerUsed++] = b;
                }
            }
        }
    }

    bool Instruction()
    {
        unsigned char op = 0;
        // The result needs no test: Run() calls this only while input remains.
        Copy(op);
        unsigned long long n = 0;
        switch (op) {
        case 0x11: case 0x14: case 0x1F: case 0x26: case 0x42: case 0x44: case 0x61:
            return true;
        case 0x40: case 0x41: case 0x43:
            return CopyNumber(n);
        case 0x10:
            return Transaction();
        case 0x12: case 0x13:
            return Shift();
        default:
            // An unknown opcode ends the pass, because without its operand length the cursor could
            // not find the next instruction.
            return false;
        }
    }

    bool Transaction()
    {
        unsigned char b = 0;
        if (!Copy(b))
            return false;
        // 0x1F straight after 0x10 is a transaction without data; the previous command stays in
        // force.
        if (b == 0x1F)
            return true;
        unsigned long long bits = 0;
        int count = 0;
        if (b != 0x12 || !CopyNumber(bits) || !FieldBytes(bits, count) || !Copy(b) || b != 0x22)
            return false;
        // Peeks at the first data byte without moving the cursor, since CopyBytes() still has to
        // copy it.
        if (count > 0 && at < in.size())
            command = in[at];
        return CopyBytes(count);
    }

    bool Shift()
    {
        unsigned long long bits = 0;
        int count = 0;
        if (!CopyNumber(bits))
            return false;
        unsigned char marker = 0;
        // The marker is held back from the output because 0x22 or 0x25 may be replaced by 0x27.
        if (!Next(marker))
            return false;
        // A 0x21 field is copied unchanged with its bytes, and the marker after it decides how the
        // shift's remaining field is treated.
        if (marker == 0x21) {
            t.m_output.push_back(marker);
            if (!FieldBytes(bits, count) || !CopyBytes(count) || !Next(marker))
                return false;
        }
        if (marker == 0x25)
            return DataFileField();
        if (marker != 0x22 || !FieldBytes(bits, count))
            return false;
        // A reference takes two bytes, 0x27 and the id, as many as the marker with a one-byte
        // field, so fields this short stay inline.
        if (count < 2) {
            t.m_output.push_back(marker);
            return CopyBytes(count);
        }
        if (in.size() - at < static_cast<std::size_t>(count))
            return false;
        const unsigned char* data = in.data() + at;
        // The field is skipped in the input without being copied; its bytes live on in the block,
        // and data still points at them for BlockFor().
        at += count;
        const int id = BlockFor(data, count);
        if (id <= 0)
            return false;
        t.m_output.push_back(0x27);
        t.m_output.push_back(static_cast<unsigned char>(id));
        return true;
    }

    // The fixed block of the current command, or 0 when the generic rule
    // applies.
    int FixedBlock(int& kind, bool& whole) const
    {
        whole = false;
        kind = 1;
        if (juvo2) {
            // The comma expression sets kind to 0 and returns block 1.
            if (command == 0xE0)
                return kind = 0, 1;
            if (command == 0xC0 || command == 0xC2)
                return 5;
            return 0;
        }
        switch (command) {
        case 0x22: case 0xA2: return 6;
        // whole makes the block take the entire field; the other fixed blocks take four bytes.
        case 0x4E: case 0x8E: whole = true; return 7;
        case 0x58: case 0xE8: return 5;
        case 0x98: kind = 0; return 1;
        default: return 0;
        }
    }

    int BlockFor(const unsigned char* data, int count)
    {
        int kind = 1;
        bool whole = false;
        // A fixed block is filled by the first shift that needs it; later shifts under the same id
        // get the reference without a comparison of their data.
        if (const int fixed = FixedBlock(kind, whole); fixed != 0) {
            if (t.HasBlock(fixed))
                return fixed;
            // A fixed four-byte block needs its four bytes.
            if (!whole && count < 4)
                return 0;
            const int length = whole ? count : 4;
            auto block = std::make_unique<CSSPIDataBlock>(fixed, kind, length, false);
            block->AppendBytes(data, length);
            t.m_blocks.push_back(std::move(block));
            return fixed;
        }
        // Identical data is stored once: a repeated field gets the id of the block already
        // present, which may also be a fixed one.
        if (const int found = t.FindBlock(data, count); found != 0)
            return found;
        // Ids are one byte: generic blocks run from 8 to 255.
        if (t.m_genericCount >= 255 - 7)
            return 0;
        ++t.m_genericCount;
        const int id = t.m_genericCount + 7;
        auto block = std::make_unique<CSSPIDataBlock>(id, 1, count, false);
        block->AppendBytes(data, count);
        t.m_blocks.push_back(std::move(block));
        return id;
    }

    bool DataFileField()
    {
        // Data marked 0x25 lives in the data file and becomes block 4. The file is read for the
        // first such field; later ones just repeat the reference.
        t.m_output.push_back(0x27);
        t.m_output.push_back(4);
        if (t.HasBlock(4))
            return true;
        Bytes data;
        if (!readData || !readData(data))
            return false;
        std::size_t i = 0;
        // Skips a leading 0xA0 to 0xA1 section. With A0 41 A1 01 55 the search stops at index 2,
        // the flag is the 01 at index 3 and the block receives 55. A section without its 0xA1 is
        // refused.
        if (!data.empty() && data[0] == 0xA0) {
            while (++i < data.size() && data[i] != 0xA1) {
            }
            if (i >= data.size())
                return false;
            ++i;
        }
        if (i >= data.size() || data[i] > 1)
            return false;
        // The length recorded here is the fuse count, not the number of bytes stored.
        auto block = std::make_unique<CSSPIDataBlock>(4, 0, fuseCount, data[i] == 1);
        block->SetBytes(Bytes(data.begin() + static_cast<std::ptrdiff_t>(i) + 1, data.end()));
        t.m_blocks.push_back(std::move(block));
        return true;
    }
};

CSSPIBlockTable::CSSPIBlockTable() { std::memset(m_header, 0xFF, sizeof m_header); }

void CSSPIBlockTable::Clear()
{
    m_blocks.clear();
    m_genericCount = 0;
}

bool CSSPIBlockTable::HasBlock(int id) const
{
    for (const auto& block : m_blocks)
        if (block->GetId() == id)
            return true;
    return false;
}

int CSSPIBlockTable::FindBlock(const unsigned char* data, int count) const
{
    if (data == nullptr || count < 0)
        return 0;
    for (const auto& block : m_blocks) {
        const Bytes& bytes = block->GetBytes();
        // The size test keeps memcmp() inside the block. It accepts a matching prefix, so an
        // uncompressed block must also have exactly the length sought: two bytes do not match a
        // four-byte block that starts with them.
        if (bytes.size() < static_cast<std::size_t>(count) || std::memcmp(bytes.data(), data, count) != 0)
            continue;
        if (block->IsCompressed() || block->GetLength() == count)
            return block->GetId();
    }
    return 0;
}

int CSSPIBlockTable::Split(const Bytes& algorithm, const std::function<bool(Bytes&)>& readData, int fuseCount,
                           bool juvo2)
{
    // Everything from an earlier split is reset, header included, so one table can be used again.
    Clear();
    m_output.clear();
    std::memset(m_header, 0xFF, sizeof m_header);
    if (fuseCount < 0)
        return kFailed;
    Pass pass(*this, algorithm, readData, fuseCount, juvo2);
    if (pass.Run())
        return 0;
    // Nothing of a broken pass is kept.
    Clear();
    m_output.clear();
    return kFailed;
}

int CSSPIBlockTable::SplitAlgorithmFile(const char* algorithmPath, const char* dataPath, int fuseCount,
                                        DeviceInfo* record)
{
    Clear();
    m_output.clear();
    Bytes algorithm;
    // An unreadable algorithm file returns 0 with an empty output, which WriteFiles() then refuses
    // for its size.
    if (!ReadWhole(algorithmPath, algorithm))
        return 0;
    const std::string data = dataPath ? dataPath : "";
    const bool juvo2 = record != nullptr && IsJuvo2Family(record->GetFamily()) != 0;
    // The data file is opened only if the pass meets a 0x25 field, so a missing one does no harm
    // to an algorithm that never refers to it.
    return Split(
        algorithm, [&](Bytes& out) { return !data.empty() && ReadWhole(data.c_str(), out); }, fuseCount, juvo2);
}

Bytes CSSPIBlockTable::DataFileBytes() const
{
    Bytes out = {0xA0};
    out.insert(out.end(), m_header, m_header + kHeaderSize);
    out.insert(out.end(), {0xA1, 0xAA, static_cast<unsigned char>(m_blocks.size())});
    unsigned long long offset = 0;
    for (const auto& block : m_blocks) {
        // An empty result means failure; a real one holds at least the leading 0xA0. Offsets must
        // fit the four bytes written below, high byte first.
        if (block->GetLength() < 0 || offset > 0xFFFFFFFFull)
            return {};
        out.insert(out.end(), {0xAB, block->GetId(), block->GetKind()});
        AppendNumber(out, static_cast<unsigned long long>(block->GetLength()));
        out.push_back(block->IsCompressed() ? 1 : 0);
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(offset >> shift));
        // Offsets count from the 0xBA of the first block. The 6 covers the two bytes before and
        // four after the data, so a first block of 4 bytes puts the second at offset 10.
        offset += block->GetBytes().size() + 6;
    }
    for (const auto& block : m_blocks) {
        out.insert(out.end(), {0xBA, 0xBD});
        out.insert(out.end(), block->GetBytes().begin(), block->GetBytes().end());
        out.insert(out.end(), {0xFF, 0xFF, 0xB9, 0xB2});
    }
    return out;
}

int CSSPIBlockTable::WriteFiles(const char* algorithmPath, const char* dataPath)
{
    // The block count is written as one byte, hence the limit of 255.
    if (m_output.size() < 10 || m_blocks.size() > 255)
        return kFailed;
    const Bytes data = DataFileBytes();
    if (data.empty())
        return kFailed;
    platform::AtomicFile algorithm;
    platform::AtomicFile table;
    // Both files are opened and written in full before either is committed, so a failure here
    // leaves both uncommitted.
    if (!Stage(algorithm, algorithmPath, m_output) || !Stage(table, dataPath, data))
        return kFailed;
    // The data file first: an algorithm file that refers to blocks is never
    // left beside a data file without them.
    if (!table.Commit() || !algorithm.Commit())
        return kFailed;
    // Success is any non-negative value: 0, the block count, without blocks, otherwise the closing
    // 0xB2.
    return data.back();
}
