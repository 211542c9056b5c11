/*
 * Converts a composite file into a JEDEC file in steps that depend on one another. A first TDO_OUT
 * call yields the expected and the recorded ID, the expected one selects the device, a second tool
 * call extracts the rows using that device's sizes, and TDO2JEDEC builds the result from them. The
 * first step that fails sends one message to the sink and ends the conversion with 0.
 */
#include "dataconv/jedec/ConvertTDOToJEDEC.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/FileDoor.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecSupport.h"
#include "devicedb/DeviceList.h"
#include "fusemap/tdotool/tdotool.h"

namespace jedcodec {
namespace {

// The TDO tool's ID texts: character k is bit k, "1" or anything else.
constexpr std::size_t kIdText = 1280;

// Character 0 is the lowest bit, so "1100" gives 3. An empty text gives 0, which the callers treat
// as having no device.
unsigned IdOf(const char* text)
{
    unsigned id = 0;
    for (int k = 0; k < 32 && text[k]; ++k)
        if (text[k] == '1')
            id |= 1u << k;
    return id;
}

// A format must take its values in this order: file, number, text, number, text. It may stop
// early, since printf ignores surplus arguments. The 512 extra bytes leave room for the wording
// around the file name; a longer result is cut off.
std::string Text(const char* format, const std::string& file, unsigned a = 0, const char* an = "", unsigned b = 0,
                 const char* bn = "")
{
    std::vector<char> buf(file.size() + 512);
    std::snprintf(buf.data(), buf.size(), format, file.c_str(), a, an, b, bn);
    return buf.data();
}

} // namespace

std::string CompositeDeviceName(const DeviceList& db, unsigned id)
{
    const DeviceInfo* d = id ? db.GetDeviceWithCommAndIDNoMask("JTAG", id) : nullptr;
    return d && d->GetCodeName() ? d->GetCodeName() : "Unknown";
}

int ConvertTDOToJEDEC(const std::string& composite, const std::string& jedec, const DeviceList& db,
                      const std::string& programDir, const std::string& workDir, const std::string& databaseDir,
                      const std::function<void(const std::string&)>& sink, const CompositeTexts& texts)
{
    std::vector<char> read(kIdText, '\0'), expected(kIdText, '\0');
    const std::string tdo = (std::filesystem::path(workDir) / "$$$.tdo").string();
    bkit::RemoveFile(tdo, {});
    const int id = TDO_OUT(composite.c_str(), tdo.c_str(), 1, read.data(), expected.data(), 0);
    // -2 has to be tested before the general failure below, because it alone is reported with both
    // IDs.
    if (id == -2) {
        const unsigned want = IdOf(expected.data()), got = IdOf(read.data());
        // The names are temporaries that last until this whole statement ends, so their c_str()
        // pointers stay valid while Text formats them.
        sink(Text(texts.mismatch, composite, want, CompositeDeviceName(db, want).c_str(), got,
                  CompositeDeviceName(db, got).c_str()));
        return 0;
    }
    if (id < 0) {
        sink(Text(texts.unknown, composite));
        return 0;
    }
    const unsigned want = IdOf(expected.data());
    DeviceInfo* device = want ? db.GetDeviceWithCommAndIDNoMask("JTAG", want) : nullptr;
    if (!device) {
        sink(Text(texts.unknownId, composite, want));
        return 0;
    }
    // The rows of a device read straight into its fuse data are the scans
    // of its row width (32-bit rows among a 32-bit ID and USERCODE too); the
    // fuse-map engine's parts take every scan as the tool gives it.
    const int rows = static_cast<int>(device->GetAddressLength());
    const int extracted =
        Classify(*device).pelmor
            ? TDO_OUT(composite.c_str(), tdo.c_str(), 0, read.data(), expected.data(), rows)
            : TDO_ROWS_OUT(composite.c_str(), tdo.c_str(), rows, static_cast<int>(device->GetDataLength()));
    if (extracted < 0) {
        sink(Text(texts.tdoError, composite));
        return 0;
    }
    const Package* package = device->GetDevicePackage()->GetPackage(0);
    const char* type = package && package->GetType() ? package->GetType() : "";
    // The 1 is the jtag argument. A result other than 0 counts as failure, whatever its code.
    if (TDO2JEDEC(jedec.c_str(), tdo.c_str(), device, 1, programDir.c_str(), workDir.c_str(), type,
                  databaseDir.c_str()) != 0) {
        sink(Text(texts.jedError, composite));
        return 0;
    }
    return 1;
}

} // namespace jedcodec
