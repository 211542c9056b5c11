/*
 * Reads the signature of a JEDEC file as hexadecimal text, or writes the file again with a new
 * one. Both directions parse the source through one shared helper, which asks the reader for the
 * device's logical signature length. Writing composes the file text twice, without and with the
 * new signature, and gives both to a last step that works from their differences.
 */
#include <string>

#include "base/BString.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecEdit.h"
#include "dataconv/jedec/JedecReader.h"
#include "dataconv/jedec/JedecSupport.h"
#include "dataconv/jedec/JedecWriter.h"
#include "devicedb/DeviceInfo.h"

namespace {

int ReadSource(const char* path, const DeviceInfo& device, int jtag, JedecImage& img)
{
    if (!path || !*path)
        return kJedFileError;
    JedecReadRequest request;
    request.uesBits = jedcodec::LogicalUesLength(device, jtag);
    return fnJEDFileReader(path, device, request, img);
}

// The source's fuses written again with the new signature, and carried
// into the source so that only its U field (and transmission checksum)
// changes. The source is read whole before anything is written, and the
// output replaced only when the new file is complete.
int Rewrite(const char* source, const char* output, DeviceInfo* device, int jtag, const char* usercode,
            const char* creator)
{
    if (!device)
        return kJedNullArgument;
    if (!output || !*output)
        return kJedFileError;
    JedecImage img;
    // ReadSource also rejects a null or empty source path, which is why the check above covers the
    // output path alone.
    const int r = ReadSource(source, *device, jtag, img);
    if (r != kJedOk)
        return r;
    std::string header;
    ParseJEDECHeader(header, source, false);
    const jedcodec::DeviceGroups g = jedcodec::Classify(*device);
    JedecFuseFile f;
    f.path = output;
    f.fuses = &img.fuses;
    f.device = device;
    f.jtag = jtag;
    f.security = img.security;
    f.eBits = img.eCount;
    f.pinCount = img.pinCount;
    f.partName = device->GetPON();
    f.creator = creator;
    f.comment = header.c_str();
    if (g.juvo2) {
        f.ebrLoc = static_cast<std::uint64_t>(GetJEDEC_EBRDATA_NOTE(source));
        f.tagLoc = static_cast<std::uint64_t>(GetJEDEC_TAGDATA_NOTE(source));
        f.endLoc = static_cast<std::uint64_t>(GetJEDEC_ENDDATA_NOTE(source));
    }
    const auto build = device->GetSEDLength() != 0 ? BuildJEDECFuseFileSED : BuildJEDECFuseFile;
    std::string before, after;
    std::uint16_t sum = 0;
    // No usercode is assigned yet, so this text is the baseline. The second build gets the same f
    // apart from the usercode, which ties a difference between the two texts to the signature.
    build(f, before, sum);
    f.usercode = usercode;
    build(f, after, sum);
    return jedcodec::WriteCarryingChanges(source, output, before, after);
}

} // namespace

int ReadUESInfo(const char* path, DeviceInfo* device, int jtag, std::string& text)
{
    if (!device)
        return kJedNullArgument;
    JedecImage img;
    const int r = ReadSource(path, *device, jtag, img);
    if (r != kJedOk)
        return r;
    const std::uint64_t n = jedcodec::LogicalUesLength(*device, jtag);
    std::string out;
    const auto& words = img.ues.Words();
    // Rounds up to whole 16-bit words and takes each from its highest digit: 32 bits need two
    // words, and a word 0x1234 gives "1234".
    for (std::uint64_t w = 0; w < (n + 15) / 16 && w < words.size(); ++w)
        for (int shift = 12; shift >= 0; shift -= 4)
            out += util_Hex2HexAnsi(static_cast<unsigned char>(words[static_cast<std::size_t>(w)] >> shift & 0xF));
    // Cuts the digits of a partly used last word: 20 bits read two words, eight digits, and keep
    // five. The minimum with out.size() stops resize from padding with NUL characters when the
    // image holds fewer words.
    out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(n / 4, out.size())));
    text = out;
    return kJedOk;
}

int WriteUESInfo(const char* sourcePath, const char* outputPath, DeviceInfo* device, int jtag, const char* usercode,
                 const char* creator)
{
    return Rewrite(sourcePath, outputPath, device, jtag, usercode, creator);
}

int WriteUESInfo(const char* path, DeviceInfo* device, int jtag, const char* usercode, const char* creator)
{
    return Rewrite(path, path, device, jtag, usercode, creator);
}
