/*
 * Splits one JEDEC file into a main-array file and a flash file, and merges two such files into
 * one. A split reads the source into an image, composes both texts in memory with running
 * transmission sums and then commits them through atomic files. It treats the source's fuses as
 * one run: data rows and architecture bits, then flash, then signature. A merge fills the named
 * fields of an SvpData set, main file first, and leaves the output to the common JEDEC writer.
 */
#include <cstdio>
#include <string>

#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecReader.h"
#include "dataconv/jedec/JedecSupport.h"
#include "dataconv/jedec/JedecWriter.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "fusemap/jesd3/Jesd3.h"
#include "platform/filewriter/AtomicFile.h"

using jedcodec::FuseBits;

namespace {

// The callers let their sums run in a plain unsigned; the reduction to 16 bits happens here. A sum
// of 0x1A2B3 prints as "A2B3", and 0x5 as "0005".
std::string Hex4(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%.4X", v & 0xFFFF);
    return text;
}

// One of the two files of a split: its text and transmission sum.
class SplitFile {
public:
    void Line(const std::string& text) { WriteJEDECLine(m_sum, text, m_text); }
    // Text and sum must grow together, or the number Finish writes would not match the text. The
    // cast keeps a byte above 0x7F from being added as a negative number where char is signed.
    void Char(char c)
    {
        m_text += c;
        m_sum += static_cast<unsigned char>(c);
    }
    // The fuses from..from + count - 1, a line break after every `line` of them, and their C field.
    void Fuses(const FuseBits& f, std::uint64_t from, std::uint64_t count, std::uint64_t line)
    {
        unsigned sum = 0;
        for (std::uint64_t k = 0; k < count; ++k) {
            const int bit = f.Get(from + k);
            Char(bit ? '1' : '0');
            // A set fuse adds the weight of its place in its group of eight, the first fuse being
            // the lowest bit. Fuses 0, 2 and 8 set give 1 + 4 + 1 = 6. The places count from the
            // start of this run and not of the source, so the flash file's sum begins anew.
            if (bit)
                sum += 1u << (k % 8);
            // A line of 0 turns breaks off and also guards the modulo. No break follows the last
            // fuse here, since the code after the loop ends that line.
            if (line && (k + 1) % line == 0 && k + 1 < count)
                Line("");
        }
        Line("");
        Line("*");
        Line("C" + Hex4(sum) + "*");
    }
    // Call it once, after the last field: a second call would append another ETX and sum. The ETX
    // is counted in the sum, the four digits behind it are not. The reference points into this
    // object.
    const std::string& Finish()
    {
        Char(static_cast<char>(jesd3::kEtx));
        m_text += Hex4(m_sum) + "\r\n";
        return m_text;
    }

private:
    std::string m_text;
    unsigned m_sum = 0;
};

void SplitHeader(SplitFile& f, const char* creator, const DeviceInfo& d, const char* input, std::uint64_t fuses,
                 int security)
{
    f.Line("\x02");
    f.Line("*");
    std::string header;
    BuildJEDHeader(header, creator, d.GetName(), input, "");
    f.Line(header);
    f.Line("*");
    f.Line("QF" + std::to_string(fuses) + "*");
    // A security value outside 1 to 3 becomes G0.
    f.Line(security >= 1 && security <= 3 ? "G" + std::to_string(security) + "*" : "G0*");
    f.Line("F0*");
    // The L field stays open: its digits and closing asterisk come from Fuses, which must be the
    // next call on this file.
    f.Line("L00000");
}

void SplitSignature(SplitFile& f, const FuseBits& fuses, std::uint64_t from, std::uint64_t bits)
{
    if (bits == 0)
        return;
    f.Line("N User Electronic Signature Data*");
    f.Char('U');
    for (std::uint64_t k = 0; k < bits; ++k)
        f.Char(fuses.Get(from + k) ? '1' : '0');
    f.Line("");
    f.Line("*");
}

int ReadPart(const char* path, const DeviceInfo& d, JedecImage& img, bool eRows)
{
    if (!path || !*path)
        return kJedFileError;
    JedecReadRequest request;
    request.uesBits = d.GetjtagLogicalUESLength();
    request.sed = false;
    request.eRows = eRows;
    const int r = fnJEDFileReader(path, d, request, img);
    // Callers see running out of memory as its own code; every other reader failure becomes
    // kJedFileError.
    return r == kJedNoMemory ? r : r != kJedOk ? kJedFileError : kJedOk;
}

int MergeMain(SvpData& data, const char* mainPath, const DeviceInfo& main, const DeviceInfo& combined)
{
    JedecImage img;
    if (const int r = ReadPart(mainPath, main, img, false); r != kJedOk)
        return r;
    std::string comment;
    ParseJEDECHeader(comment, mainPath, false);
    if (!comment.empty())
        data.SetComment(comment.c_str());
    // Values 1 and 3, the ones with the lowest bit set, count as secured; 0 and 2 do not.
    data.SetSecurity(img.security == 1 || img.security == 3 ? 1 : 0);
    SVFDataField* fuses = jedcodec::AddField(data, "FuseArray_TDI");
    if (!fuses)
        return kJedRowRefused;
    fuses->checksum = static_cast<std::int32_t>(img.cValue & 0xFFFF);
    // The chain stops at the first refusal, and the steps below run only while ok holds, so a
    // refused row ends the filling with kJedRowRefused.
    bool ok = jedcodec::AppendWordRows(*fuses, img.rows, img.rows.Width()) &&
              jedcodec::AddSignatureRow(data, main, 1, img.ues, true);
    if (ok && main.GetARCHLength() > 0) {
        SVFDataField* arch = jedcodec::AddField(data, "ArchArray_TDI");
        ok = arch && jedcodec::AppendFirstRow(*arch, img.arch, main.GetARCHLength());
    }
    // The ID row comes from the combined device, while the rows above are laid out by the main
    // part.
    if (ok)
        ok = jedcodec::AddIdRow(data, combined, 1);
    return ok ? kJedOk : kJedRowRefused;
}

} // namespace

int SplitZelmoPlusJedecFiles(const char* inputPath, const char* mainPath, const char* flashPath, DeviceInfo* device,
                             const char* creator)
{
    if (!device)
        return kJedNullArgument;
    if (!mainPath || !*mainPath || !flashPath || !*flashPath)
        return kJedFileError;
    JedecImage img;
    JedecReadRequest request;
    request.uesBits = device->GetjtagLogicalUESLength();
    if (!inputPath || !*inputPath)
        return kJedFileError;
    const int r = fnJEDFileReader(inputPath, *device, request, img);
    if (r != kJedOk)
        return r == kJedNoMemory ? r : kJedFileError;
    // The cast comes before the multiplication, so the product is formed in 64 bits.
    const std::uint64_t main =
        static_cast<std::uint64_t>(device->GetDataLength()) * device->GetAddressLength() + device->GetARCHLength();
    const std::uint64_t flash = static_cast<std::uint64_t>(device->GetERow()) * device->GetELength();
    const std::uint64_t ues = device->GetjtagLogicalUESLength();
    SplitFile files[2];
    const std::uint64_t counts[2] = {main, flash};
    for (int i = 0; i < 2; ++i)
        SplitHeader(files[i], creator, *device, inputPath, counts[i], img.security);
    // One data row to a line; the architecture bits, counted in main, follow the last row.
    files[0].Fuses(img.fuses, 0, main, device->GetDataLength());
    files[1].Fuses(img.fuses, main, flash, 80);
    // Both files carry the signature, which lies behind the flash fuses in the source's run. Their
    // QF counts leave it out.
    for (SplitFile& f : files)
        SplitSignature(f, img.fuses, main + flash, ues);
    // Nothing is written unless both files can be.
    platform::AtomicFile out[2];
    const char* paths[2] = {mainPath, flashPath};
    for (int i = 0; i < 2; ++i) {
        const std::string& text = files[i].Finish();
        if (!out[i].Open(paths[i]) || std::fwrite(text.data(), 1, text.size(), out[i].Stream()) != text.size())
            return kJedFileError;
    }
    if (!out[0].Commit() || !out[1].Commit())
        return kJedFileError;
    return kJedOk;
}

int MergeZelmoPlusJedecFiles(const char* mainPath, DeviceInfo* mainDevice, const char* flashPath,
                             DeviceInfo* flashDevice, const char* outputPath, DeviceInfo* device, const char* creator,
                             const char* text1, const char* text2, const char* text3)
{
    if (!mainDevice || !flashDevice || !device)
        return kJedNullArgument;
    SvpData data;
    if (const int r = MergeMain(data, mainPath, *mainDevice, *device); r != kJedOk)
        return r;
    JedecImage flash;
    if (const int r = ReadPart(flashPath, *flashDevice, flash, false); r != kJedOk)
        return r;
    // The flash rows join the set that MergeMain began, under a field name of their own, so the
    // writer receives both arrays together.
    SVFDataField* e = jedcodec::AddField(data, "EFuseArray_TDI");
    if (!e || !jedcodec::AppendWordRows(*e, flash.rows, flash.rows.Width()))
        return kJedRowRefused;
    return SVFPlus2JEDEC(outputPath, device, 1, &data, text1, text2, "ALL", text3, creator, nullptr, false);
}
