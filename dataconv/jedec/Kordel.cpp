/*
 * Converts fuse data to and from JEDEC files by running the fuse-map engine and translating the
 * text files it exchanges. On the way in, KORDEL_IN leaves fmapData files in the call's private
 * directory, and FieldPass parses their rows into SvpData fields. On the way out, ResponseText
 * writes the fields as a response file that KORDEL_OUT turns into a JEDEC file. The functions in
 * namespace kordel prepare a Call before running the engine, and it must stay alive until the
 * results are read. Row numbers -1 and -2 mark the usercode and the E row in both directions.
 */
#include "dataconv/jedec/Kordel.h"

#include <stdlib.h>
#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "base/FileDoor.h"
#include "dataconv/jedec/ConvUtil.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecSupport.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "fusemap/engine/fmap_dll.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEngineDeviceType = 6;

// The folder of the JDF files under the base directory.
std::string JdfDirectory(const char* base)
{
    const fs::path dir = base ? base : "";
    // A trailing slash leaves filename() empty, so the folder name then comes from the parent:
    // "/x/Kordel/" is recognised and returned as it is, while "/x" becomes "/x/Kordel". The
    // comparison ignores case, and a null base gives the relative path "Kordel".
    fs::path last = dir.filename();
    if (last.empty())
        last = dir.parent_path().filename();
    if (::strcasecmp(last.string().c_str(), "Kordel") == 0)
        return dir.string();
    return (dir / "Kordel").string();
}

// The engine's name of the part: its package's JDF file name up to the first ".".
bool EngineName(const DeviceInfo& device, const char* packageName, std::string& name)
{
    const Package* package = packageName ? device.GetDevicePackage()->GetPackage(packageName) : nullptr;
    if (!package || !package->GetJDF())
        return false;
    name = package->GetJDF();
    // The cut is at the first dot, so "ab.cd.jdf" gives "ab". A name that starts with a dot ends
    // up empty and counts as a failure.
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return !name.empty();
}

// Null when the package is not given or not known; unlike EngineName, this is no error for the
// caller.
const char* PartNumber(const DeviceInfo& device, const char* packageName)
{
    const Package* package = packageName ? device.GetDevicePackage()->GetPackage(packageName) : nullptr;
    return package ? package->GetPON() : nullptr;
}

// The call's private directory and its engine part.
struct Call {
    jedcodec::PrivateDir dir;
    std::string name;
    PLD_Dev dev{};
    std::string jdfDir;
    int Prepare(const DeviceInfo& device, const char* packageName, const char* jdfBaseDir)
    {
        if (!dir.Ok() || !EngineName(device, packageName, name))
            return kJedFileError;
        // dev.name points into this object's own string, so name must not change, nor the Call be
        // copied or moved, while the engine uses dev.
        dev.name = name.data();
        dev.value = kEngineDeviceType;
        jdfDir = JdfDirectory(jdfBaseDir);
        return kJedOk;
    }
};

bool AppendFillerRow(SVFDataField& field, long width)
{
    return jedcodec::AppendFilledRow(field, static_cast<std::uint64_t>(width), 0xFF);
}

// One pass over a result file into its three fields.
class FieldPass {
public:
    // Keeps references to its arguments and the bare names pointer, so all of them must outlive
    // the pass. The row count and the first-header flag are never reset, so an object serves one
    // Run.
    FieldPass(SvpData& data, const DeviceInfo& device, const char* const names[3], bool mask)
        : m_data(data), m_device(device), m_names(names), m_mask(mask)
    {
    }
    int Run(const std::string& text);

private:
    bool Header(const std::string& line);
    bool Data(const std::string& line);
    bool NewRow(long width);
    bool Flush();

    SvpData& m_data;
    const DeviceInfo& m_device;
    const char* const* m_names;
    bool m_mask;
    SVFDataField* m_field = nullptr;
    BByteBuffer* m_row = nullptr;
    long m_width = 0;
    // Counts filler rows as well as rows opened by a header; Run compares it with the address
    // length at the end.
    long m_rows = 0;
    bool m_first = true;
    bool m_usercode = false;
    // Set by NewRow and cleared by the first data line, so that the packer is started once per
    // row.
    bool m_freshRow = false;
    jedcodec::RowPacker m_packer;
};

bool FieldPass::NewRow(long width)
{
    m_width = width;
    m_row = m_field->AddRow(static_cast<int>(width));
    m_freshRow = true;
    ++m_rows;
    return m_row != nullptr;
}

// Handles a line such as "Row -1 Width 32": the text between "Row" and "Width" gives n = -1, the
// text after "Width" gives 32. Numbers from 0 up are array rows. Returns false only when a field
// or row could not be added.
bool FieldPass::Header(const std::string& line)
{
    const std::size_t w = line.find("Width");
    // A row line without a width opens nothing; data after it goes on into the current row.
    if (w == std::string::npos)
        return true;
    const long n = std::strtol(line.substr(3, w - 3).c_str(), nullptr, 10);
    long width = std::strtol(line.substr(w + 5).c_str(), nullptr, 10);
    // The limit keeps the later narrowing to int in NewRow within range; a negative or larger
    // width counts as 0.
    if (width < 0 || width > (1L << 24))
        width = 0;
    const bool first = m_first;
    m_first = false;
    m_usercode = false;
    if (first && m_mask && n < 0) {
        // A mask without array rows masks every array row.
        const long dataLength = static_cast<long>(m_device.GetDataLength());
        for (long i = 0; i < static_cast<long>(m_device.GetAddressLength()); ++i, ++m_rows)
            if (!AppendFillerRow(*m_field, dataLength))
                return false;
        // The E row of such a mask takes the device's row length, whatever width its header
        // states.
        if (n == -2)
            width = dataLength;
    } else if (first) {
        // Rows before the first listed one are filled in so that positions match row numbers: a
        // first header with n = 3 adds three filler rows, then opens row 3. Later array headers
        // just append the next row, so their numbers must follow on without gaps.
        for (long i = 0; i < n; ++i, ++m_rows)
            if (!AppendFillerRow(*m_field, width))
                return false;
        return NewRow(width);
    }
    if (n == -1) {
        m_field = jedcodec::AddField(m_data, m_names[1]);
        m_usercode = true;
        // The usercode row is 32 bits wide regardless of the width in the header.
        return m_field && NewRow(32);
    }
    if (n == -2) {
        m_field = jedcodec::AddField(m_data, m_names[2]);
        return m_field && NewRow(width);
    }
    return NewRow(width);
}

bool FieldPass::Data(const std::string& line)
{
    // Text ahead of the first usable header has no row to go to and is skipped.
    if (!m_row)
        return true;
    // A usercode line starts a byte of its own.
    if (m_freshRow)
        m_packer.Start(m_row, m_usercode ? 0 : static_cast<std::uint64_t>(m_width));
    else if (m_usercode)
        m_packer.Restart();
    m_freshRow = false;
    // Characters other than 0 and 1 are ignored. Outside the usercode, the packer carries on
    // across lines, so one row may be split over several.
    for (char c : line)
        if ((c == '0' || c == '1') && !m_packer.Add(c - '0'))
            return false;
    return true;
}

// Array rows go to the first field until a header switches m_field. A refused row ends the pass at
// once, and the fields added so far stay in the data.
int FieldPass::Run(const std::string& text)
{
    m_field = jedcodec::AddField(m_data, m_names[0]);
    if (!m_field)
        return kJedRowRefused;
    for (std::string line : jedcodec::SplitLines(text)) {
        TrimLeft(line);
        TrimRight(line);
        if (line.empty())
            continue;
        const bool ok = line.rfind("Row", 0) == 0 ? Header(line) : Data(line);
        if (!ok)
            return kJedRowRefused;
    }
    // Rows the engine did not list are erased rows.
    for (; m_rows < static_cast<long>(m_device.GetAddressLength()); ++m_rows)
        if (!AppendFillerRow(*m_field, m_width))
            return kJedRowRefused;
    return kJedOk;
}

int AddIdField(SvpData& data, const DeviceInfo& device)
{
    SVFDataField* field = jedcodec::AddField(data, "ID");
    return field && jedcodec::AddJtagIdBytes(*field, device) ? kJedOk : kJedRowRefused;
}

// The verify data with a 0 wherever the mask has one.
std::string MaskedTdo(const std::string& tdo, const std::string& msk)
{
    const std::vector<std::string> maskLines = jedcodec::SplitLines(msk);
    std::string out;
    std::size_t m = 0;
    int copyUnmasked = 0;
    for (std::string line : jedcodec::SplitLines(tdo)) {
        if (copyUnmasked > 0) {
            --copyUnmasked;
            out += line + "\n";
            continue;
        }
        const std::string mask = m < maskLines.size() ? maskLines[m] : std::string();
        // Advances for blank lines too, although they are dropped from the output, because the
        // pairing goes by line position.
        ++m;
        if (line.empty())
            continue;
        // Works column by column on untrimmed text, so both files need the same indentation:
        // "1101" under mask "1011" becomes "1001". Characters beyond the end of the mask line, or
        // without a mask line, keep their value.
        if (line.rfind("Row", 0) != 0) {
            for (std::size_t i = 0; i < line.size() && i < mask.size(); ++i)
                if (mask[i] == '0')
                    line[i] = '0';
        } else if (line.rfind("Row -1", 0) == 0) {
            copyUnmasked = 2;
        }
        out += line + "\n";
    }
    return out;
}

// The flag decides only whether "TmpFile.tdo" goes as well; "fmapData.tdi" is removed either way.
void RemoveResultFiles(const std::string& workDir, bool withTdi)
{
    for (const char* name : {"fmapData.tdi", "fmapData.tdo", "fmapData.msk", "result.txt", "TmpFile.tdo"}) {
        if (!withTdi && std::string(name) == "TmpFile.tdo")
            continue;
        bkit::RemoveFile((fs::path(workDir) / name).string(), {});
    }
}

// The engine's response file from three fields of the fuse data (the
// fuse rows, the signature and the E row).
std::string ResponseText(const DeviceInfo& device, SvpData& data, const char* const names[3])
{
    std::string out;
    SVFDataField* fuses = data.GetDataField(names[0]);
    const unsigned long width = device.GetDataLength();
    // The file numbers rows from 0, the field from 1, so row 0 is taken from GetRow(1). Each
    // address gets its entry even when the array field is absent; the usercode and E sections
    // below are left out without their field.
    for (unsigned long i = 0; i < device.GetAddressLength(); ++i) {
        out += "\n\t" + std::to_string(i) + "\n";
        WriteBitString(width, fuses ? fuses->GetRow(static_cast<int>(i + 1)) : nullptr, out);
    }
    if (SVFDataField* ues = data.GetDataField(names[1])) {
        out += "\n\t-1\n";
        WriteBitString(32, ues->GetRow(1), out);
    }
    if (SVFDataField* e = data.GetDataField(names[2])) {
        out += "\n\t-2\n";
        WriteBitString(width, e->GetRow(1), out);
    }
    return out;
}

// The order matters here and in the name lists below: index 0 is the array, 1 the usercode, 2 the
// E row, as FieldPass and ResponseText expect.
const char* const kProgrammingFields[] = {"FuseArray_TDI", "Usercode_TDI", "EFuseArray_TDI"};
const char* const kVerifyFields[] = {"FuseArray_TDO", "Usercode_TDO", "EFuseArray_TDO"};

} // namespace

int FmapData2SVFPlus(const char* /*unused*/, const char* workDir, SvpData* data, DeviceInfo* device)
{
    if (!data || !device || !workDir)
        return kJedNullArgument;
    const fs::path dir = workDir;
    std::string tdi, tdo, msk;
    // All three files are read before any field is added, so a missing one leaves the data
    // untouched and the files in place.
    if (!jedcodec::ReadText((dir / "fmapData.tdi").c_str(), tdi) ||
        !jedcodec::ReadText((dir / "fmapData.tdo").c_str(), tdo) ||
        !jedcodec::ReadText((dir / "fmapData.msk").c_str(), msk))
        return kJedFmapDataMissing;
    static const char* const kTdi[] = {"FuseArray_TDI", "Usercode_TDI", "EFuseArray_TDI"};
    static const char* const kTdo[] = {"FuseArray_TDO", "Usercode_TDO", "EFuseArray_TDO"};
    static const char* const kMsk[] = {"FuseArray_MASK", "Usercode_MASK", "EFuseArray_MASK"};
    int r = FieldPass(*data, *device, kTdi, false).Run(tdi);
    // The mask serves twice: here it clears the masked verify bits, and in the next pass it
    // becomes fields of its own.
    if (r == kJedOk)
        r = FieldPass(*data, *device, kTdo, false).Run(MaskedTdo(tdo, msk));
    if (r == kJedOk)
        r = FieldPass(*data, *device, kMsk, true).Run(msk);
    if (r == kJedOk)
        r = AddIdField(*data, *device);
    // Runs after a failed pass too, so the result files can be parsed only once.
    RemoveResultFiles(workDir, true);
    return r;
}

int FmapTDI2SVFPlus(const char* /*unused1*/, const char* /*unused2*/, const char* workDir, SvpData* data,
                    DeviceInfo* device)
{
    if (!data || !device || !workDir)
        return kJedNullArgument;
    const fs::path dir = workDir;
    std::string tdi, other;
    // The verify and mask files must be readable, but their text is discarded. A missing file
    // gives kJedFileError here, not the kJedFmapDataMissing of FmapData2SVFPlus.
    if (!jedcodec::ReadText((dir / "fmapData.tdi").c_str(), tdi) ||
        !jedcodec::ReadText((dir / "fmapData.tdo").c_str(), other) ||
        !jedcodec::ReadText((dir / "fmapData.msk").c_str(), other))
        return kJedFileError;
    static const char* const kTdi[] = {"FuseArray_TDI", "Usercode_TDI", "EFuseArray_TDI"};
    int r = FieldPass(*data, *device, kTdi, false).Run(tdi);
    if (r == kJedOk)
        r = AddIdField(*data, *device);
    RemoveResultFiles(workDir, false);
    return r;
}

namespace kordel {

int JedecToFuseData(const char* jedecPath, const DeviceInfo& device, SvpData& data, const char* passThrough,
                    const char* /*workDir*/, const char* packageName, const char* jdfBaseDir)
{
    Call call;
    if (const int r = call.Prepare(device, packageName, jdfBaseDir); r != kJedOk)
        return r;
    const std::string results = call.dir.File("result.txt");
    const int r = jedcodec::MapEngineResult(KORDEL_IN(&call.dev, jedecPath, "p", results.c_str(), passThrough,
                                                      call.dir.Path().c_str(), call.jdfDir.c_str()));
    // Anything but 0 ends the call, positive results included, before the result files are looked
    // at.
    if (r != 0)
        return r;
    // The cast only satisfies the parameter type; the callee uses the device through const
    // references.
    return FmapData2SVFPlus(passThrough, call.dir.Path().c_str(), &data, const_cast<DeviceInfo*>(&device));
}

int IniToFuseData(const char* iniPath, const DeviceInfo& device, SvpData& data, const char* passThrough,
                  const char* /*workDir*/, const char* packageName, const char* jdfBaseDir)
{
    Call call;
    if (const int r = call.Prepare(device, packageName, jdfBaseDir); r != kJedOk)
        return r;
    const std::string results = call.dir.File("result.txt");
    const int r = jedcodec::MapEngineResult(
        KORDEL_IN(&call.dev, nullptr, "e", results.c_str(), passThrough, call.dir.Path().c_str(), call.jdfDir.c_str()));
    if (r != 0)
        return r;
    return FmapTDI2SVFPlus(iniPath, passThrough, call.dir.Path().c_str(), &data, const_cast<DeviceInfo*>(&device));
}

int FuseDataToJedec(const char* jedecPath, const DeviceInfo& device, SvpData& data, const char* passThrough,
                    const char* packageName, const char* jdfBaseDir, const char* creator, unsigned long* checksum)
{
    Call call;
    if (const int r = call.Prepare(device, packageName, jdfBaseDir); r != kJedOk)
        return r;
    const std::string response = call.dir.File("fmap.tdo");
    if (jedcodec::ReplaceFile(response, ResponseText(device, data, kProgrammingFields)) != 0)
        return kJedFileError;
    const std::string results = call.dir.File("result.txt");
    // With checksum given, jedecPath is ignored and the JEDEC file is made in the private
    // directory, so it disappears with the call. Otherwise a null or empty path is refused below.
    const std::string target = checksum ? call.dir.File("result.jed") : std::string(jedecPath ? jedecPath : "");
    if (target.empty())
        return kJedFileError;
    uint32_t sum = 0;
    const int r = KORDEL_OUT(&call.dev, response.c_str(), target.c_str(), &sum, "r", results.c_str(), passThrough,
                             call.dir.Path().c_str(), call.jdfDir.c_str(),
                             checksum ? nullptr : PartNumber(device, packageName), checksum ? nullptr : creator);
    // Stored before the engine's result is examined, so the value means something only when the
    // return value reports success.
    if (checksum)
        *checksum = sum;
    return jedcodec::MapEngineResult(r);
}

int TdoToJedec(const char* jedecPath, const char* tdoPath, const DeviceInfo& device, const char* passThrough,
               const char* packageName, const char* jdfBaseDir)
{
    Call call;
    if (const int r = call.Prepare(device, packageName, jdfBaseDir); r != kJedOk)
        return r;
    if (!jedecPath || !tdoPath)
        return kJedFileError;
    const std::string results = call.dir.File("result.txt");
    uint32_t sum = 0;
    return jedcodec::MapEngineResult(KORDEL_OUT(&call.dev, tdoPath, jedecPath, &sum, "r", results.c_str(), passThrough,
                                                call.dir.Path().c_str(), call.jdfDir.c_str(), nullptr, nullptr));
}

int VerifyDataToFuseData(const DeviceInfo& device, SvpData& data, int jtag, const char* passThrough,
                         const char* workDir, const char* packageName, const char* jdfBaseDir)
{
    // Checked up front because ResponseText accepts a missing array field and would still write a
    // row entry for each address.
    if (!data.GetDataField("FuseArray_TDO"))
        return kJedNoMemory;
    Call call;
    if (const int r = call.Prepare(device, packageName, jdfBaseDir); r != kJedOk)
        return r;
    const std::string response = call.dir.File("fmap.tdo");
    if (jedcodec::ReplaceFile(response, ResponseText(device, data, kVerifyFields)) != 0)
        return kJedFileError;
    const std::string jedec = call.dir.File((call.name + ".jed").c_str());
    const std::string results = call.dir.File("result.txt");
    uint32_t sum = 0;
    const int r = jedcodec::MapEngineResult(KORDEL_OUT(&call.dev, response.c_str(), jedec.c_str(), &sum, "r",
                                                       results.c_str(), passThrough, call.dir.Path().c_str(),
                                                       call.jdfDir.c_str(), nullptr, nullptr));
    // Only negative results stop here; a positive one goes on to the read-back, unlike in
    // JedecToFuseData.
    if (r < 0)
        return r;
    // The old fields may go only now: the response file was built from them, and an engine failure
    // above leaves them intact. If the read-back below fails, they are already gone.
    jedcodec::DeleteAllFields(data);
    const int read = JEDEC2SVFPlus(jedec.c_str(), const_cast<DeviceInfo*>(&device), jtag, &data, passThrough, workDir,
                                   packageName, jdfBaseDir);
    // Every negative read result becomes the one code, while zero and positive results pass
    // through unchanged.
    return read < 0 ? kJedFmapDataMissing : read;
}

} // namespace kordel
