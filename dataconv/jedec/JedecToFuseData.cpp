/*
 * Fills an SvpData set with named fuse-data fields from a JEDEC file, or from an ini file for the
 * fuse-map engine's parts. The entry points check their arguments, pass Pelmor devices on to the
 * kordel functions and otherwise read the JEDEC file into one JedecImage before a field is made.
 * Comment and security value are set first; then the register lengths and group of the device
 * decide which fields follow. Adding stops at the first refusal, and the fields added up to then
 * stay in the set.
 */
#include <cstdlib>
#include <string>

#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecReader.h"
#include "dataconv/jedec/JedecSupport.h"
#include "dataconv/jedec/Kordel.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

using jedcodec::AppendRow;
using jedcodec::WordRows;

namespace {

constexpr std::uint64_t kJuvo2RowWidth = 128;

// Rows of `width` bits cut from the word rows read one after another.
bool AddCutRows(SVFDataField& field, const WordRows& rows, std::uint64_t count, std::uint64_t width)
{
    const std::uint64_t perRow = rows.Width();
    for (std::uint64_t r = 0; r < count; ++r) {
        const bool ok = AppendRow(field, width, [&](std::uint64_t j) {
            // The word rows are treated as one long run of bits. With word rows of 80 bits cut to
            // 128, bit 0 of cut row 1 is bit 128 of the run, found at bit 48 of word row 1; bits
            // past the last word row come out as 1.
            const std::uint64_t bit = r * width + j;
            const std::uint64_t row = perRow ? bit / perRow : 0;
            return row < rows.Rows() ? rows.Get(row, bit % perRow) : 1;
        });
        if (!ok)
            return false;
    }
    return true;
}

// Copies chosen rows of the fuse field into a field of their own, so the fuse rows must already be
// in place and width must be the width they were added with.
bool AddQelIO(SvpData& data, const DeviceInfo& d, SVFDataField& fuses, std::uint64_t width)
{
    SVFDataField* field = jedcodec::AddField(data, "QelIOArray_TDI");
    if (!field)
        return false;
    for (int k = 0; k < d.GetQelIOCount(); ++k) {
        const char* entry = d.GetQelIO(k);
        // An entry is a decimal row number. A null entry, text that gives no number and a number
        // below 1 all end up without a row and are skipped, not reported.
        const long n = entry ? std::strtol(entry, nullptr, 10) : 0;
        fuses.ResetRowPointer();
        BByteBuffer* row = n > 0 ? fuses.GetRow(static_cast<int>(n)) : nullptr;
        if (!row)
            continue;
        std::vector<std::uint8_t> bytes;
        bkit::AppendChain(row, bytes);
        if (!jedcodec::AppendRowBytes(*field, width, bytes))
            return false;
    }
    return true;
}

int AddFields(SvpData& data, const DeviceInfo& d, int jtag, const JedecImage& img)
{
    const jedcodec::DeviceGroups g = jedcodec::Classify(d);
    SVFDataField* fuses = jedcodec::AddField(data, "FuseArray_TDI");
    if (!fuses)
        return kJedRowRefused;
    fuses->checksum = static_cast<std::int32_t>(img.cValue & 0xFFFF);
    std::uint64_t width = img.rows.Width();
    bool ok;
    if (g.juvo2) {
        width = kJuvo2RowWidth;
        // The row count rounds down: 3 rows of 100 bits give 300 / 128 = 2 rows, and the remaining
        // 44 bits make no row.
        ok = AddCutRows(*fuses, img.rows, img.rows.Rows() * img.rows.Width() / kJuvo2RowWidth, width);
    } else {
        ok = jedcodec::AppendWordRows(*fuses, img.rows, width);
    }
    if (ok && d.GetQelIOCount() > 0)
        ok = AddQelIO(data, d, *fuses, width);
    if (ok && d.GetSEDLength() != 0) {
        SVFDataField* sed = jedcodec::AddField(data, "SEDArray_TDI");
        // Only the first 32 bits of the register come from the file.
        ok = sed && AppendRow(*sed, d.GetSEDLength(), [&](std::uint64_t j) {
                 return j < 32 && j < img.sed.Width() && img.sed.Rows() ? img.sed.Get(0, j) : 1;
             });
    }
    if (ok)
        ok = jedcodec::AddSignatureRow(data, d, jtag, img.ues, false);
    // For dunor2 devices the register length is not enough: the field is left out when the image
    // has an eCount of 0.
    if (ok && d.GetARCHLength() != 0 && (!g.dunor2 || img.eCount != 0)) {
        SVFDataField* arch = jedcodec::AddField(data, "ArchArray_TDI");
        ok = arch && jedcodec::AppendFirstRow(*arch, img.arch, d.GetARCHLength());
    }
    if (ok && d.GetELength() != 0 && d.GetERow() != 0) {
        SVFDataField* e = jedcodec::AddField(data, "EFuseArray_TDI");
        if (!e)
            ok = false;
        else if (g.juvo2)
            ok = AddCutRows(*e, img.eRows, d.GetELength() / kJuvo2RowWidth, kJuvo2RowWidth);
        else
            ok = jedcodec::AppendWordRows(*e, img.eRows, d.GetELength());
    }
    if (ok)
        ok = jedcodec::AddIdRow(data, d, jtag);
    return ok ? kJedOk : kJedRowRefused;
}

} // namespace

int JEDEC2SVFPlus(const char* jedecPath, DeviceInfo* device, int jtag, SvpData* data, const char* passThrough,
                  const char* workDir, const char* packageName, const char* jdfBaseDir)
{
    if (!data || !device)
        return kJedNullArgument;
    if (!jedecPath || !*jedecPath)
        return kJedFileError;
    // The engine's parts leave here, before the reader runs, so nothing below has to handle them.
    if (jedcodec::Classify(*device).pelmor)
        return kordel::JedecToFuseData(jedecPath, *device, *data, passThrough, workDir, packageName, jdfBaseDir);
    JedecReadRequest request;
    // The signature length depends on the interface, so it is worked out here and given to the
    // reader with the request.
    request.uesBits = jedcodec::LogicalUesLength(*device, jtag);
    JedecImage img;
    const int r = fnJEDFileReader(jedecPath, *device, request, img);
    // Lack of memory keeps its own code; other reader failures are all reported as kJedFileError.
    if (r == kJedNoMemory)
        return kJedNoMemory;
    if (r != kJedOk)
        return kJedFileError;
    std::string comment;
    ParseJEDECHeader(comment, jedecPath, false);
    if (!comment.empty())
        data->SetComment(comment.c_str());
    const bool juvo2 = jedcodec::Classify(*device).juvo2;
    // Juvo2 keeps the security value as read. For other devices it shrinks to a flag: 1 and 3 give
    // 1, while 2 and the rest give 0.
    data->SetSecurity(juvo2 ? img.security : (img.security == 1 || img.security == 3 ? 1 : 0));
    return AddFields(*data, *device, jtag, img);
}

int Ini2SVFPlus(const char* iniPath, DeviceInfo* device, int jtag, SvpData* data, const char* passThrough,
                const char* workDir, const char* packageName, const char* jdfBaseDir)
{
    (void)jtag;
    if (!data || !device)
        return kJedNullArgument;
    // A null path or a device outside the engine's group counts as nothing to do: the result is
    // kJedOk and the set stays untouched, whereas JEDEC2SVFPlus answers a missing path with
    // kJedFileError.
    if (!iniPath || !jedcodec::Classify(*device).pelmor)
        return kJedOk;
    return kordel::IniToFuseData(iniPath, *device, *data, passThrough, workDir, packageName, jdfBaseDir);
}
