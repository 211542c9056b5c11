/*
 * Turns fuse data into JEDEC files, JEDEC text or a checksum. BuildStream lays the fields out as
 * one flat bit stream, PrepareJedec joins it with the device's and the data's details, and the
 * writers or builders from JedecWriter.h take over. A TDO row file is first parsed into fuse data
 * by TdoRows and then follows the same path. Devices of the pelmor group leave it early: they go
 * to the kordel functions, or are refused where no such route exists.
 */
#include <cstdlib>
#include <memory>
#include <string>

#include "dataconv/jedec/ConvUtil.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecEdit.h"
#include "dataconv/jedec/JedecSupport.h"
#include "dataconv/jedec/JedecWriter.h"
#include "dataconv/jedec/Kordel.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

using jedcodec::DeviceGroups;
using jedcodec::FuseBits;

namespace {

constexpr std::uint64_t kJuvo2RowWidth = 128;

// Bits appended most significant first into a growing buffer.
class BitStream {
public:
    void Push(int bit)
    {
        // The buffer doubles, so long streams cause few reallocations; the + 64 lets an empty one
        // grow too. Capacity runs ahead of m_n, and new bytes past the last pushed bit stay 0xFF.
        if (m_n == m_bits.Capacity())
            m_bits.Bytes().resize(m_bits.Bytes().size() * 2 + 64, 0xFF);
        m_bits.Set(m_n++, bit);
    }
    void Repeat(int bit, std::uint64_t n)
    {
        for (std::uint64_t i = 0; i < n; ++i)
            Push(bit);
    }
    // The rest of the last byte becomes 1 and the next section starts on a byte.
    void Pad()
    {
        while (m_n % 8 != 0)
            Push(1);
    }
    // A row of `width` bits: row bit 0 first; a missing row is `fill`.
    void Row(SVFDataField* field, int n, std::uint64_t width, int fill)
    {
        BByteBuffer* row = field ? field->GetRow(n) : nullptr;
        if (!row) {
            Repeat(fill, width);
            return;
        }
        const std::uint64_t own = static_cast<std::uint64_t>(field->GetRowWidth(n));
        // A row narrower than width is completed with ones, whatever fill says: 100 bits in a
        // width of 128 get 28 ones. A wider row is cut at width.
        for (std::uint64_t j = 0; j < width; ++j)
            Push(j < own ? jedcodec::RowBit(*row, own, j) : 1);
    }
    // Moves the buffer out but leaves the bit count as it was, so nothing may be pushed
    // afterwards.
    FuseBits Take() { return std::move(m_bits); }

private:
    FuseBits m_bits;
    std::uint64_t m_n = 0;
};

enum class Flavour { kJedec, kEField };

// The fuse data as the device's flat fuse stream in JEDEC fuse order.
struct FlatStream {
    FuseBits bits;
    std::uint64_t archCount = 0;
};

FlatStream BuildStream(const DeviceInfo& d, SvpData& data, Flavour flavour)
{
    const DeviceGroups g = jedcodec::Classify(d);
    const std::uint64_t n = d.GetFuseNumber();
    std::uint64_t rows = d.GetAddressLength(), width = d.GetDataLength();
    if (g.juvo2) {
        width = kJuvo2RowWidth;
        // The row count comes from the fuse count less the E bits: 1408 fuses with an E length of
        // 128 make 10 rows. The comparison keeps the unsigned subtraction from wrapping.
        rows = n > d.GetELength() ? (n - d.GetELength()) / kJuvo2RowWidth : 0;
    }
    const unsigned bitmap = d.GetBitMapTransformation();
    // Bit 2 of the transformation means two field rows per address.
    if (bitmap & 4)
        rows *= 2;
    SVFDataField* fuses = data.GetDataField("FuseArray_TDI");
    SVFDataField* eField = data.GetDataField("EFuseArray_TDI");
    SVFDataField* arch = data.GetDataField("ArchArray_TDI");
    const std::uint64_t eRows = d.GetERow(), eLength = d.GetELength(), sed = d.GetSEDLength();
    FlatStream out;
    out.archCount = d.GetARCHLength();
    // A missing architecture row then takes no room in the stream and is not counted. In the other
    // cases it is filled with ones at its full length.
    if (flavour == Flavour::kJedec && g.dunor2 && !arch)
        out.archCount = 0;
    BitStream s;
    // The inverse of the reader's row order.
    for (std::uint64_t pos = 0; pos < rows; ++pos) {
        // Bit 0 set takes the rows in ascending order; otherwise the last comes first, so four
        // rows are read as 4, 3, 2, 1.
        std::uint64_t row = (bitmap & 1) ? pos + 1 : rows - pos;
        // Pairs run backwards while the two rows inside a pair stay in order: four rows are read
        // as 3, 4, 1, 2.
        if ((bitmap & 4) && !(bitmap & 1))
            row = rows - 2 * (pos / 2) - 1 + pos % 2;
        s.Row(fuses, static_cast<int>(row), width, 1);
    }
    // Appends at the stream's current end, so the place of the call decides where the section
    // lands. Missing rows become zeros here, unlike the ones used for the other fields.
    auto juvo2ERows = [&]() {
        if (!g.juvo2 || eLength == 0 || eRows == 0)
            return;
        for (std::uint64_t r = 0; r < eLength / kJuvo2RowWidth; ++r)
            s.Row(eField, static_cast<int>(r + 1), kJuvo2RowWidth, 0);
        s.Pad();
    };
    auto sedSection = [&]() {
        s.Row(data.GetDataField("SEDArray_TDI"), 1, sed, 1);
        s.Pad();
    };
    const bool otherERows = flavour == Flavour::kJedec && !g.dunor2 && !g.juvo2 && eLength != 0 && eRows != 0;
    std::uint64_t zeroFill = 0;
    const std::uint64_t listed = rows * width;
    // The order of the sections differs by flavour: the E field form puts the SED bits ahead of
    // the Juvo2 E rows, the JEDEC form puts them after, and only for dunor2 devices.
    if (flavour == Flavour::kEField) {
        if (sed != 0)
            sedSection();
        juvo2ERows();
        zeroFill = g.juvo2 || n < listed + sed ? 0 : n - listed - sed;
    } else {
        juvo2ERows();
        if (g.dunor2) {
            sedSection();
            zeroFill = n < listed + sed ? 0 : n - listed - sed;
        } else {
            const std::uint64_t used = eRows * eLength + listed + out.archCount;
            // The zeros stand for fuses that no section covers: 1000 fuses with 950 used leave 50.
            // The test guards the unsigned subtraction. Pad bits are not counted in it.
            zeroFill = n < used ? 0 : n - used;
        }
    }
    s.Row(arch, 1, out.archCount, 1);
    // These E rows follow the architecture row directly, without byte alignment between them; the
    // Pad below aligns the end of the last one.
    if (otherERows) {
        for (std::uint64_t r = 0; r < eRows; ++r)
            s.Row(eField, static_cast<int>(r + 1), eLength, 1);
    }
    s.Pad();
    s.Repeat(0, zeroFill);
    // The signature closes the stream right after the zeros, and reads as all ones when its field
    // is missing.
    s.Row(data.GetDataField("Usercode_TDI"), 1, d.GetPhysicalUESLength(), 1);
    s.Pad();
    out.bits = s.Take();
    return out;
}

const char* PartNumber(const DeviceInfo& d, const char* packageName)
{
    // The package's own part number wins; without a name, a match or a number in it, the device's
    // is used.
    const Package* package = packageName ? d.GetDevicePackage()->GetPackage(packageName) : nullptr;
    return package && package->GetPON() ? package->GetPON() : d.GetPON();
}

// The signature text the writers put over the signature bits, without its "0x".
bool SignatureText(DeviceInfo& d, int jtag, SvpData& data, std::string& text)
{
    // With false the caller passes a null user code to the writer, and the signature bits are just
    // what BuildStream put there.
    if (!data.GetDataField("Usercode_TDI") || jedcodec::Classify(d).fendro)
        return false;
    if (SVFPlus2USERCODE(&d, jtag, &data, text) != 1)
        return false;
    text.erase(0, 2);
    return true;
}

// Everything SVFPlus2JEDEC writes, for the file and for its checksum alike.
struct JedecFile {
    // The file member points into stream and usercode of the same object, so a JedecFile must stay
    // where it is, uncopied and alive, from PrepareJedec until the writer is done.
    FlatStream stream;
    std::string usercode;
    JedecFuseFile file;
    bool sed = false;
};

void PrepareJedec(JedecFile& j, const char* path, DeviceInfo& d, int jtag, SvpData& data, const char* packageName,
                  const char* creator, const char* headerFile, bool checksumAsSignature)
{
    const DeviceGroups g = jedcodec::Classify(d);
    j.stream = BuildStream(d, data, Flavour::kJedec);
    const bool haveCode = SignatureText(d, jtag, data, j.usercode);
    j.sed = g.dunor2;
    JedecFuseFile& f = j.file;
    // Callers that only want the text or the checksum pass a null path.
    f.path = path ? path : "";
    f.fuses = &j.stream.bits;
    f.device = &d;
    f.usercode = haveCode ? j.usercode.c_str() : nullptr;
    f.jtag = jtag;
    f.security = data.GetSecurity();
    f.eBits = g.dunor2 ? j.stream.archCount : 0;
    f.partName = PartNumber(d, packageName);
    f.creator = creator;
    f.comment = data.GetComment();
    f.headerFile = headerFile;
    f.checksumSignature = checksumAsSignature;
    if (g.juvo2 && !g.fendro) {
        f.ebrLoc = static_cast<std::uint64_t>(data.GetEBRLoc());
        f.tagLoc = static_cast<std::uint64_t>(data.GetTAGLoc());
        f.endLoc = static_cast<std::uint64_t>(data.GetEndDataLoc());
    }
}

// Chooses by the same flag as SVFPlus2JEDEC does between the two file writers. Both choices have
// to agree, or the checksum would belong to another form of the file.
void BuildJedec(const JedecFile& j, std::string& text, std::uint16_t& sum)
{
    if (j.sed)
        BuildJEDECFuseFileSED(j.file, text, sum);
    else
        BuildJEDECFuseFile(j.file, text, sum);
}

int CheckArguments(DeviceInfo* device, SvpData* data)
{
    if (!data || !device)
        return kJedNullArgument;
    return data->GetDataField("FuseArray_TDI") ? kJedOk : kJedNoFuseField;
}

// A TDO row file of the TDO tool into fuse data.
class TdoRows {
public:
    // Keeps references, so the device and the fuse data must outlive the parser. Rows are added to
    // data as they are read; after a failure the earlier ones remain in it.
    TdoRows(const DeviceInfo& d, SvpData& data) : m_d(d), m_data(data), m_width(d.GetDataLength()) {}
    int Read(const std::string& text);

private:
    bool Header(const std::string& line);
    bool Data(const std::string& line);
    bool NewRow(std::uint64_t width);

    const DeviceInfo& m_d;
    SvpData& m_data;
    SVFDataField* m_field = nullptr;
    BByteBuffer* m_row = nullptr;
    std::uint64_t m_width;
    std::uint64_t m_rowWidth = 0;
    std::uint64_t m_rows = 0;
    std::uint64_t m_read = 0;
    bool m_first = true;
    bool m_inRow = false;
    jedcodec::RowPacker m_packer;
};

bool TdoRows::NewRow(std::uint64_t width)
{
    m_row = m_field->AddRow(static_cast<int>(width));
    m_rowWidth = width;
    m_read = 0;
    m_packer.Start(m_row, width);
    // A row without bits is complete at once, so the next line is read as a header.
    m_inRow = width > 0;
    ++m_rows;
    return m_row != nullptr;
}

bool FillRow(SVFDataField& field, std::uint64_t width)
{
    return jedcodec::AppendFilledRow(field, width, 0xFF);
}

bool TdoRows::Header(const std::string& line)
{
    std::string t = line;
    TrimLeft(t);
    TrimRight(t);
    char* end = nullptr;
    const long n = std::strtol(t.c_str(), &end, 10);
    // A line counts as a header only if the whole of it is one number.
    if (t.empty() || *end != '\0')
        return true; // not a header: the end mark and stray lines
    const bool first = m_first;
    m_first = false;
    // The first number tells how many rows to skip: 3 adds three filled rows and opens the fourth
    // for data. Later non-negative numbers fall through to the end, where each just opens another
    // row of the current field.
    if (first && n >= 0) {
        for (long i = 0; i < n; ++i, ++m_rows)
            if (!FillRow(*m_field, m_width))
                return false;
        return NewRow(m_width);
    }
    // Negative numbers switch to another field, which then receives the rows that follow. The user
    // code row has its fixed 32 bits; m_width stays unchanged for it.
    if (n == -1) {
        m_field = jedcodec::AddField(m_data, "Usercode_TDI");
        return m_field && NewRow(32);
    }
    if (n == -2) {
        m_field = jedcodec::AddField(m_data, "EFuseArray_TDI");
        return m_field && NewRow(m_width);
    }
    if (n == -3) {
        m_field = jedcodec::AddField(m_data, "ArchArray_TDI");
        // The new width also holds for rows opened later.
        m_width = m_d.GetARCHLength();
        return m_field && NewRow(m_width);
    }
    return NewRow(m_width);
}

bool TdoRows::Data(const std::string& line)
{
    for (char c : line) {
        // Other characters do not count toward the row, so digits may be grouped with blanks or
        // run over several lines.
        if (c != '0' && c != '1')
            continue;
        if (!m_packer.Add(c - '0'))
            return false;
        // A row ends after its bits, as the TDO tool writes them.
        if (++m_read == m_rowWidth) {
            m_inRow = false;
            return true;
        }
    }
    return true;
}

int TdoRows::Read(const std::string& text)
{
    m_field = jedcodec::AddField(m_data, "FuseArray_TDI");
    if (!m_field)
        return kJedRowRefused;
    for (const std::string& line : jedcodec::SplitLines(text)) {
        // m_inRow alone tells data from headers: a line of digits is taken as a number unless a
        // row is still waiting for bits.
        const bool ok = m_inRow ? Data(line) : Header(line);
        if (!ok)
            return kJedRowRefused;
    }
    for (; m_rows < m_d.GetAddressLength(); ++m_rows)
        if (!FillRow(*m_field, m_width))
            return kJedRowRefused;
    // The ID is made from the device record, not from the TDO text.
    SVFDataField* id = jedcodec::AddField(m_data, "ID");
    if (!id || !jedcodec::AddJtagIdBytes(*id, m_d))
        return kJedRowRefused;
    return kJedOk;
}

} // namespace

int SVFPlus2JEDEC(const char* jedecPath, DeviceInfo* device, int jtag, SvpData* data, const char* passThrough,
                  const char* /*workDir*/, const char* packageName, const char* jdfBaseDir, const char* creator,
                  const char* headerFile, bool checksumAsSignature)
{
    // The arguments are checked before the path, so a null device is reported first and Classify
    // below has a device to look at.
    if (const int r = CheckArguments(device, data); r != kJedOk)
        return r;
    if (!jedecPath || !*jedecPath)
        return kJedFileError;
    if (jedcodec::Classify(*device).pelmor)
        return kordel::FuseDataToJedec(jedecPath, *device, *data, passThrough, packageName, jdfBaseDir, creator,
                                       nullptr);
    JedecFile j;
    PrepareJedec(j, jedecPath, *device, jtag, *data, packageName, creator, headerFile, checksumAsSignature);
    return j.sed ? WriteJEDECFuseFileSED(j.file) : WriteJEDECFuseFile(j.file);
}

int jedcodec::FuseDataJedecText(std::string& text, DeviceInfo* device, int jtag, SvpData* data,
                                const char* packageName, const char* creator)
{
    if (const int r = CheckArguments(device, data); r != kJedOk)
        return r;
    // There is no text form for this group; the caller gets an error and its text stays as it was.
    if (jedcodec::Classify(*device).pelmor)
        return kJedFileError;
    JedecFile j;
    PrepareJedec(j, nullptr, *device, jtag, *data, packageName, creator, nullptr, false);
    std::uint16_t sum = 0;
    BuildJedec(j, text, sum);
    return kJedOk;
}

int SVFPlus2EFIELD(const char* jedecPath, DeviceInfo* device, int jtag, SvpData* data, const char* /*passThrough*/,
                   const char* /*workDir*/, const char* packageName, const char* /*jdfBaseDir*/, const char* creator,
                   unsigned long ebrLoc, unsigned long tagLoc, unsigned long endLoc)
{
    if (!data || !device)
        return kJedNullArgument;
    // Unlike SVFPlus2JEDEC, this refuses the pelmor group, uses the SED writer for every device it
    // accepts, and takes the three data locations from its arguments instead of the fuse data.
    const DeviceGroups g = jedcodec::Classify(*device);
    if (!data->GetDataField("FuseArray_TDI") || g.pelmor)
        return kJedNoFuseField;
    if (!jedecPath || !*jedecPath)
        return kJedFileError;
    FlatStream stream = BuildStream(*device, *data, Flavour::kEField);
    std::string usercode;
    const bool haveCode = SignatureText(*device, jtag, *data, usercode);
    JedecFuseFile f;
    f.path = jedecPath;
    f.fuses = &stream.bits;
    f.device = device;
    f.usercode = haveCode ? usercode.c_str() : nullptr;
    f.jtag = jtag;
    f.security = data->GetSecurity();
    f.eBits = device->GetARCHLength();
    f.partName = PartNumber(*device, packageName);
    f.creator = creator;
    f.comment = data->GetComment();
    if (g.juvo2) {
        f.ebrLoc = ebrLoc;
        f.tagLoc = tagLoc;
        f.endLoc = endLoc;
    }
    return WriteJEDECFuseFileSED(f);
}

int SVFPlus2CheckSum(unsigned long& checksum, DeviceInfo* device, int jtag, SvpData* data, const char* passThrough,
                     const char* /*workDir*/, const char* packageName, const char* jdfBaseDir)
{
    if (const int r = CheckArguments(device, data); r != kJedOk)
        return r;
    if (jedcodec::Classify(*device).pelmor)
        return kordel::FuseDataToJedec(nullptr, *device, *data, passThrough, packageName, jdfBaseDir, nullptr,
                                       &checksum);
    // The checksum is the one of the file SVFPlus2JEDEC would write, made the same way.
    JedecFile j;
    PrepareJedec(j, nullptr, *device, jtag, *data, packageName, nullptr, nullptr, false);
    std::string text;
    std::uint16_t sum = 0;
    BuildJedec(j, text, sum);
    // Set only after a successful build; the early argument errors leave the caller's value
    // untouched.
    checksum = sum;
    return kJedOk;
}

int TDO2JEDEC(const char* jedecPath, const char* tdoPath, DeviceInfo* device, int jtag, const char* passThrough,
              const char* workDir, const char* packageName, const char* jdfBaseDir)
{
    if (!device)
        return kJedNullArgument;
    if (jedcodec::Classify(*device).pelmor)
        return kordel::TdoToJedec(jedecPath, tdoPath, *device, passThrough, packageName, jdfBaseDir);
    std::string text;
    if (!jedcodec::ReadText(tdoPath, text))
        return kJedFileError;
    SvpData data;
    // The parser is a temporary, but the rows it adds live in data, which lasts through the call
    // below.
    if (const int r = TdoRows(*device, data).Read(text); r != kJedOk)
        return r;
    return SVFPlus2JEDEC(jedecPath, device, jtag, &data, passThrough, workDir, packageName, jdfBaseDir, nullptr,
                         nullptr, false);
}
