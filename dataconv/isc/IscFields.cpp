/*
 * Moves values between the device's lists of bits and bytes and the rows of the fuse data, and
 * supplies the texts and steps for rewriting an ISC file. For a list entry, the address selects
 * the row and RowPlaces turns the column into a bit position, which is tested against the row
 * before it is touched. Reading and writing share these places, so a value goes back to the bits
 * it came from. Entries that fall outside the data are skipped without an error.
 */
#include "dataconv/isc/IscFields.h"

#include <algorithm>
#include <cstdio>

#include "base/BByteBuffer.h"
#include "base/BObjList.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/isc/IscFormat.h"
#include "dataconv/jedec/ConvUtil.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecSupport.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "rules/FamilyRules.h"

namespace isc {

bool HasExtension(const char* path, const char* extension)
{
    const std::string p = path ? path : "";
    // The last dot counts, so "a.b.jed" has the extension ".jed". A null path is treated as empty
    // and has none.
    const std::size_t dot = p.rfind('.');
    return dot != std::string::npos && SameText(std::string_view(p).substr(dot), extension);
}

SourceKind KindOf(const char* path, bool jedecAllowed)
{
    if (HasExtension(path, ".bit") || HasExtension(path, ".rbt"))
        return SourceKind::kBitstream;
    if (jedecAllowed && HasExtension(path, ".jed"))
        return SourceKind::kJedec;
    // Everything not recognized above counts as ISC: a null path, a name without an extension, and
    // ".jed" where JEDEC is not allowed.
    return SourceKind::kIsc;
}

// With a data length of 12, fill is 4 and the data bits take positions 4 to 15 of a two-byte row.
// Column 0 of control register one is then position 4, persistent fuse column 2 is 4 + 12 - 2 + 1
// = 15, and EBR column 1 starts at 4 + 12 - 1 - 7 = 8. Persistent fuse column 1 gives 16, which is
// outside and is skipped.
RowPlaces::RowPlaces(const DeviceInfo& device)
    : fill(device.GetDataLength() % 8 ? 8 - device.GetDataLength() % 8 : 0), dataLength(device.GetDataLength())
{
}

namespace {

// Row `address` + 1 of the field, or null.
BByteBuffer* ListRow(SvpData& data, int address, const char* field = "FuseArray_TDI")
{
    SVFDataField* fuses = data.GetDataField(field);
    if (!fuses || address < 0)
        return nullptr;
    fuses->ResetRowPointer();
    // List addresses count from 0 and rows from 1.
    return fuses->GetRow(address + 1);
}

bool InRow(const BByteBuffer& row, long long position)
{
    // The limit is the row's whole bytes, so fill bits count as inside. The signed type lets a
    // column that is too large show up as a negative position.
    return position >= 0 && position < static_cast<long long>(row.GetTotalSize()) * 8;
}

int BitAt(const BByteBuffer& row, long long position)
{
    // Position 10 is byte 1, shifted right by 5. The caller has to check the position with InRow
    // first, as no bounds are tested here.
    return (row.ReadData(static_cast<int>(position / 8)) >> (7 - position % 8)) & 1;
}

void SetBitAt(BByteBuffer& row, long long position, int bit)
{
    const int index = static_cast<int>(position / 8);
    // Position 10 gives the mask 0x20; the other seven bits of the byte are read and written back
    // unchanged.
    const auto mask = static_cast<unsigned char>(0x80u >> (position % 8));
    const unsigned char b = row.ReadData(index);
    row.WriteData(index, static_cast<unsigned char>(bit ? b | mask : b & ~mask));
}

// An entry whose row or position does not exist keeps the value it had, so a caller cannot tell an
// unread entry from one that was read.
template <class Entry, class Place>
void ReadBits(SvpData& data, std::vector<Entry>& entries, Place place)
{
    for (Entry& e : entries) {
        const BByteBuffer* row = ListRow(data, e.GetAddress());
        const long long p = place(e.GetColumn());
        if (row && InRow(*row, p))
            e.SetValue(BitAt(*row, p));
    }
}

template <class Entry, class Place>
void WriteBits(SvpData& data, const std::vector<Entry>& entries, Place place)
{
    for (const Entry& e : entries) {
        BByteBuffer* row = ListRow(data, e.GetAddress());
        const long long p = place(e.GetColumn());
        // Any nonzero entry value is written as 1.
        if (row && InRow(*row, p))
            SetBitAt(*row, p, e.GetValue() != 0);
    }
}

std::size_t Blocks(const std::vector<CControlEBRList>& list, int blockCount)
{
    // The sign is tested before the cast, since -1 as a size would pass for a huge count. With
    // four blocks in the list, a count of 10 gives 4.
    return blockCount <= 0 ? 0 : std::min(list.size(), static_cast<std::size_t>(blockCount));
}

} // namespace

void ReadPersistentFuses(SvpData& data, DeviceInfo& device)
{
    const RowPlaces places(device);
    ReadBits(data, device.GetlistPersistent_fuse(), [&](int c) { return places.PersistentFuse(c); });
}

void ReadControlRegOneBits(SvpData& data, DeviceInfo& device)
{
    const RowPlaces places(device);
    ReadBits(data, device.GetlistControlRegOne(), [&](int c) { return places.ControlRegOneBit(c); });
}

void ReadEbrBytes(SvpData& data, DeviceInfo& device, int blockCount)
{
    const RowPlaces places(device);
    auto& blocks = device.GetlistControlEBR();
    for (std::size_t b = 0; b < Blocks(blocks, blockCount); ++b) {
        for (CControlEBRBit& e : blocks[b].GetBitList()) {
            const BByteBuffer* row = ListRow(data, e.GetAddress());
            const long long p = places.EbrByte(e.GetColumn());
            // The eight bits are consecutive, so testing the first and the last covers them all.
            if (!row || !InRow(*row, p) || !InRow(*row, p + 7))
                continue;
            int value = 0;
            // The first position holds the lowest bit of the value: a byte-aligned 0x80 in the row
            // is read as 1, and 0x01 as 128.
            for (int i = 0; i < 8; ++i)
                value |= BitAt(*row, p + i) << i;
            e.SetValue(value);
        }
    }
}

void WritePersistentFuses(SvpData& data, const DeviceInfo& device)
{
    const RowPlaces places(device);
    WriteBits(data, device.GetlistPersistent_fuse(), [&](int c) { return places.PersistentFuse(c); });
}

void WriteControlRegOneBits(SvpData& data, const DeviceInfo& device)
{
    const RowPlaces places(device);
    WriteBits(data, device.GetlistControlRegOne(), [&](int c) { return places.ControlRegOneBit(c); });
}

// Counterpart of ReadEbrBytes with the same places and bit order. The field name is a parameter so
// that the mask can be marked at exactly the places where the values go.
void WriteEbrBytes(SvpData& data, const DeviceInfo& device, int blockCount, const char* field, bool mark)
{
    const RowPlaces places(device);
    const auto& blocks = device.GetlistControlEBR();
    for (std::size_t b = 0; b < Blocks(blocks, blockCount); ++b) {
        for (const CControlEBRBit& e : blocks[b].GetBitList()) {
            BByteBuffer* row = ListRow(data, e.GetAddress(), field);
            const long long p = places.EbrByte(e.GetColumn());
            // A byte that reaches outside its row was never read there: it is left out whole.
            if (!row || !InRow(*row, p) || !InRow(*row, p + 7))
                continue;
            // With mark the entry's own value plays no part; otherwise its low eight bits are
            // used.
            const int value = mark ? 0xFF : e.GetValue();
            for (int i = 0; i < 8; ++i)
                SetBitAt(*row, p + i, (value >> i) & 1);
        }
    }
}

bool HexTextBytes(const char* text, std::uint64_t width, std::vector<std::uint8_t>& bytes)
{
    // Cleared even when the call fails later. After a false result the vector may hold the bytes
    // parsed so far and must not be used.
    bytes.clear();
    if (!text)
        return false;
    const std::uint64_t digits = width / 4;
    int high = -1;
    std::uint64_t taken = 0;
    // The loop ends with the last digit needed, so whatever follows it in the text is not looked
    // at. A width below 4 needs no digit and succeeds with no bytes.
    for (const char* p = text; taken < digits; ++p) {
        if (*p == ' ' || *p == '\t')
            continue;
        const int v = HexDigitValue(static_cast<unsigned char>(*p));
        if (v < 0)
            return false;
        ++taken;
        // Here high keeps the first digit of a pair, and -1 means none is waiting. "3A" stores 3,
        // then pushes 0x3A; with a width of 12, "ABC" yields just AB.
        if (high < 0) {
            high = v;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | v));
        high = -1;
    }
    return true;
}

// The count is not compared with the row's size, so the caller must keep it within the row.
std::string ByteHex(const BByteBuffer& row, std::size_t bytes)
{
    std::string out;
    char text[4];
    for (std::size_t i = 0; i < bytes; ++i) {
        std::snprintf(text, sizeof text, "%.2X", row.ReadData(static_cast<int>(i)));
        out += text;
    }
    return out;
}

// Turning round both the bytes and their bits reads the whole row backwards as one string of bits:
// 01 02 gives "4080". ISCWriteFeatureInfo undoes this when it stores such a text.
std::string ReversedHex(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    char text[4];
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
        std::snprintf(text, sizeof text, "%.2X", ReversedByte(*it));
        out += text;
    }
    return out;
}

std::vector<std::string> EntityCandidates(const DeviceInfo& device, bool backup)
{
    std::vector<std::string> names;
    const PackageList* packages = device.GetDevicePackage();
    for (int i = 0; i < packages->GetPackageCount(); ++i) {
        const Package* package = packages->GetPackage(i);
        // Packages that are null or lack the wanted number are passed over, so the list can be
        // shorter than the package count and its indexes do not match the packages.
        const char* pon = package ? (backup ? package->GetBackupPON() : package->GetPON()) : nullptr;
        if (!pon)
            continue;
        std::string name;
        for (const char* c = pon; *c; ++c) {
            if (*c == ' ')
                continue;
            // "AB-12/C 3" becomes "AB_12_C3".
            name += *c == '-' || *c == '/' ? '_' : *c;
        }
        names.push_back(name);
    }
    return names;
}

std::string JoinEntities(const std::vector<std::string>& names)
{
    std::string out;
    // The separator goes before each name but the first, so one name stands alone and an empty
    // list gives an empty text.
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i ? ", \n\t\t\t\t\t\t" : "") + names[i];
    return out;
}

std::string DefaultComment(const char* creator, const DeviceInfo& device)
{
    char fuses[32];
    // The cast matches the argument to %lu, and 32 characters are enough for the 20 digits of a
    // 64-bit number.
    std::snprintf(fuses, sizeof fuses, "%lu", static_cast<unsigned long>(device.GetFuseNumber()));
    return std::string("--CREATED BY:    Brenvok ") + (creator ? creator : "") + "\n-- TOTAL_FUSES = " + fuses + "\n";
}

// Names and comment are read from the source before the output is written, which lets a caller
// pass the same path for both.
int RewriteIsc(SvpData& data, const char* source, const std::vector<std::string>& candidates, const char* output,
               const char* creator, const std::string& defaultComment)
{
    std::vector<std::string> names;
    std::string comment;
    if (source) {
        // With a source given, the candidates are ignored, and a failure to read its header ends
        // the call with no output written.
        const int r = ISCEntityNameReturn(source, names, &comment);
        if (r < 0)
            return r;
    } else {
        names = candidates;
    }
    if (comment.empty())
        comment = defaultComment;
    const int r = SVFPlus2ISC(&data, comment.c_str(), output, JoinEntities(names).c_str(), 0, 0, creator);
    return r < 0 ? r : kIscOk;
}

// The result is a copy and may be empty, but callers can pass its c_str() on without a null test.
std::string FirstPackageType(const DeviceInfo& device, const char* fallback)
{
    const Package* first = device.GetDevicePackage()->GetPackage(0);
    if (first && first->GetType())
        return first->GetType();
    return fallback ? fallback : "";
}

int ReadFuseData(const char* file, SourceKind kind, DeviceInfo& device, int jtag, SvpData& data, const char* programDir,
                 const char* workDir, const char* packageType, const char* databaseDir)
{
    // Just JEDEC is told apart here; the other two kinds both go to the ISC reader.
    if (kind == SourceKind::kJedec)
        return JEDEC2SVFPlus(file, &device, jtag, &data, programDir, workDir, packageType, databaseDir);
    BObjList anyEntity;
    return ISC2SVFPlus(file, &device, jtag, &data, programDir, workDir, packageType, databaseDir, &anyEntity, nullptr,
                       nullptr);
}

// The Vorpel architecture row cut into its configuration rows, from its end.
int SplitVorpelArchitecture(SvpData& data, const DeviceInfo& device)
{
    const std::uint64_t rowBits = device.GetARCHRow();
    SVFDataField* arch = data.GetDataField("ArchArray_TDI");
    // A missing field is no error, but a field without its first row is refused below.
    if (!IsVorpelFamily(device.GetFamily()) || rowBits == 0 || !arch)
        return kIscOk;
    const BByteBuffer* row = arch->GetRow(1);
    if (!row)
        return kIscRowRefused;
    // The bytes are copied out first because the row belongs to the field that is deleted next. A
    // refusal after that point leaves the data without its architecture row.
    std::vector<std::uint8_t> copy;
    bkit::AppendChain(row, copy);
    data.DeleteDataField("ArchArray_TDI");
    // Whole chunks are counted and each takes whole bytes: an architecture length of 40 with rows
    // of 10 bits gives 4 chunks of 2 bytes, so 8 bytes are needed.
    const std::uint64_t chunks = device.GetARCHLength() / rowBits;
    const std::uint64_t chunkBytes = (rowBits + 7) / 8;
    // A row too short for its chunks is refused rather than read before its start.
    if (chunks * chunkBytes > copy.size())
        return kIscRowRefused;
    SVFDataField* tdi = jedcodec::AddField(data, "CFGArray_TDI");
    SVFDataField* tdo = tdi ? jedcodec::AddField(data, "CFGArray_TDO") : nullptr;
    if (!tdo)
        return kIscRowRefused;
    // Chunk 0 is the end of the copy. With 8 bytes and chunks of 2, chunk 0 is bytes 6 and 7 and
    // chunk 3 is bytes 0 and 1; byte order within a chunk is kept.
    for (std::uint64_t m = 0; m < chunks; ++m) {
        const auto end = copy.end() - static_cast<std::ptrdiff_t>(m * chunkBytes);
        const std::vector<std::uint8_t> chunk(end - static_cast<std::ptrdiff_t>(chunkBytes), end);
        if (!jedcodec::AppendRowBytes(*tdi, rowBits, chunk))
            return kIscRowRefused;
        // Chunks 0 and 3 go to the TDI field alone, so four chunks make four TDI rows and two TDO
        // rows, and row numbers in the two fields do not correspond.
        if (m != 0 && m != 3 && !jedcodec::AppendRowBytes(*tdo, rowBits, chunk))
            return kIscRowRefused;
    }
    return kIscOk;
}

} // namespace isc
