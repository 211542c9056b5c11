#include <cstdio>
#include <string>
#include <vector>

#include "base/BLog.h"
#include "base/FileDoor.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/bitstream/BitstreamReports.h"
#include "dataconv/bitstream/BitstreamSupport.h"
#include "dataconv/jedec/JedecSupport.h"
#include "devicedb/DeviceInfo.h"
#include "fusemap/jesd3/Jesd3.h"

namespace {

using bitconv::Form;

enum class Builder { kNone, kConfig, kReadBack, kMask };

// The builder a file's extension (compared exactly) asks for.
Builder BuilderFor(const char* path, Form form)
{
    const std::string e = bitconv::Extension(path);
    if (form == Form::kText)
        return e == "rbt"    ? Builder::kConfig
               : e == "rbka" ? Builder::kReadBack
               : e == "mska" ? Builder::kMask
                             : Builder::kNone;
    return e == "bit"   ? Builder::kConfig
           : e == "rbk" ? Builder::kReadBack
           : e == "msk" ? Builder::kMask
                        : Builder::kNone;
}

int Build(XFPBitstreamModel& model, DeviceInfo& device, BLog& log, const char* path, Builder builder)
{
    switch (builder) {
    case Builder::kConfig: return XFPObjectFactory::CreateConfigBitstreamModel(model, device, log, path);
    case Builder::kReadBack: return XFPObjectFactory::CreateReadBackBitstreamModel(model, device, log, path);
    case Builder::kMask: return XFPObjectFactory::CreateReadBackMaskBitstreamModel(model, device, log, path);
    case Builder::kNone: break;
    }
    return kBitFailed;
}

// A listing or report: created empty first, so that the models' builders
// can append their messages to it, then replaced by the finished text.
class ReportFile {
public:
    explicit ReportFile(const char* path) : m_path(path ? path : "") {}

    bool Create() const
    {
        std::FILE* f = m_path.empty() ? nullptr : bkit::OpenForWriting(m_path, "w", {});
        if (!f)
            return false;
        std::fclose(f);
        return true;
    }
    BLog Log() const { return BLog(m_path.c_str(), "a"); }
    // The message appended to what the builders wrote: -2, or -1 when it cannot be.
    int Fail(const std::string& message) const
    {
        std::FILE* f = bkit::OpenForWriting(m_path, "a", {});
        if (!f)
            return kBitFailed;
        const std::string text = "\r\n" + message + "\r\n";
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        return std::fclose(f) == 0 && ok ? kBitNoFile : kBitFailed;
    }
    int Write(const std::string& text) const
    {
        return jedcodec::ReplaceFile(m_path, jedcodec::WithCrLf(text)) == 0 ? kBitOk : kBitFailed;
    }

private:
    std::string m_path;
};

// Builds the model of a file for a listing or report: -2 (after its
// message) when the type is not accepted or the model cannot be built.
int BuildFor(const ReportFile& report, XFPBitstreamModel& model, DeviceInfo& device, const char* path, Builder builder)
{
    if (builder == Builder::kNone)
        return report.Fail(std::string("File ") + (path ? path : "") + " is invalid Type.");
    BLog log = report.Log();
    if (Build(model, device, log, path, builder) < 0)
        return report.Fail(std::string("Error Reading file ") + (path ? path : "") + ".");
    return kBitOk;
}

// The header of the bitstream as the listings and reports show it.
bool TextHeader(const char* path, const char* prefix, std::string& out)
{
    // The bytes as they stand: the header's lines are trimmed of their CRs.
    std::string text;
    if (!path || !*path || !jedcodec::ReadDataBytes(path, text))
        return false;
    for (const std::string& line : bitconv::TextHeaderLines(text))
        out += prefix + line + "\n";
    return true;
}

bool BinaryHeader(const char* path, std::string& out)
{
    std::string bytes;
    if (!path || !jesd3::ReadFile(path, bytes))
        return false;
    out += bitconv::BinaryHeader(bytes);
    return true;
}

int Display(const char* path, DeviceInfo* device, const char* listing, Form form)
{
    const ReportFile report(listing);
    if (!report.Create())
        return kBitFailed;
    if (!device)
        return kBitOk;
    XFPBitstreamModel model;
    if (const int r = BuildFor(report, model, *device, path, BuilderFor(path, form)); r != kBitOk)
        return r;
    std::string out;
    if (form == Form::kText ? !TextHeader(path, "-- ", out) : !BinaryHeader(path, out))
        return kBitFailed;
    if (form == Form::kBinary)
        out += "\n";
    bitconv::AppendFrames(out, model, form);
    return report.Write(out);
}

// The user flash bits of one component: the bitstream's bits where the
// map's are set, from each byte's bit 0 up, eight a byte.
void AppendFlashBytes(std::string& out, const XFPFrameComponentModel& data, const XFPFrameComponentModel& map)
{
    unsigned byte = 0;
    int bits = 0;
    int written = 0;
    const std::vector<unsigned char>& d = data.GetData();
    const std::vector<unsigned char>& m = map.GetData();
    for (std::size_t i = 0; i < d.size() && i < m.size(); ++i) {
        for (int k = 0; k < 8; ++k) {
            if (!((m[i] >> k) & 1))
                continue;
            byte = byte >> 1 | ((d[i] >> k) & 1u) << 7;
            if (++bits < 8)
                continue;
            char text[4];
            std::snprintf(text, sizeof text, "%.2X", byte & 0xFF);
            out += text;
            if (++written % 18 == 0)
                out += " ";
            byte = 0;
            bits = 0;
        }
    }
}

} // namespace

int fnRBTFileDisplay(const char* path, DeviceInfo* device, const char* listing, const char* /*unused*/)
{
    return Display(path, device, listing, Form::kText);
}

int fnBITFileDisplay(const char* path, DeviceInfo* device, const char* listing, const char* /*unused*/)
{
    return Display(path, device, listing, Form::kBinary);
}

int fnBITFileDisplay(const char* path, const char* listing)
{
    std::string bytes;
    if (!path || !jesd3::ReadFile(path, bytes))
        return kBitFailed;
    std::string out = "00000000  ";
    char text[16];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(text, sizeof text, " %.2X", static_cast<unsigned char>(bytes[i]));
        out += text;
        if ((i + 1) % 16 != 0)
            continue;
        out += "  ";
        for (std::size_t k = i - 15; k <= i; ++k) {
            const auto c = static_cast<unsigned char>(bytes[k]);
            out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
        }
        std::snprintf(text, sizeof text, "\n%.8X  ", static_cast<unsigned>(i + 1));
        out += text;
    }
    out += "\n";
    return ReportFile(listing).Write(out);
}

int fnEBRFileDisplay(const char* path, DeviceInfo* device, const char* listing, const char* /*unused*/,
                     const char* mapPath)
{
    const ReportFile report(listing);
    if (!report.Create())
        return kBitFailed;
    if (!device)
        return kBitOk;
    const Builder builder = bitconv::Extension(path) == "bit" ? Builder::kConfig : Builder::kNone;
    XFPBitstreamModel model, map;
    if (const int r = BuildFor(report, model, *device, path, builder); r != kBitOk)
        return r;
    const bool haveMap = mapPath && *mapPath;
    if (haveMap)
        if (const int r = BuildFor(report, map, *device, mapPath, Builder::kConfig); r != kBitOk)
            return r;
    std::string out = "--CREATED BY:    Brenvok Tarkon(R) System\n--CREATION DATE: " + jedcodec::AscTimeNow() +
                      "\n\n--DEVICE: " + std::string(device->GetName() ? device->GetName() : "") +
                      "\n--User Flash (EBR) Data\n\n\n";
    int row = 1;
    for (int j = 0; haveMap && j < model.GetFrameCount() && j < map.GetFrameCount(); ++j) {
        const XFPFrameModel& frame = *model.GetFrame(j);
        const XFPFrameModel& mapFrame = *map.GetFrame(j);
        if (frame.FrameName() != "Data Frame" || mapFrame.FrameName() != "Data Frame")
            continue;
        out += "//Row" + std::to_string(row++) + "\n";
        for (int k = 0; k < frame.GetComponentCount() && k < mapFrame.GetComponentCount(); ++k) {
            const XFPFrameComponentModel& c = *frame.GetComponent(k);
            const XFPFrameComponentModel& m = *mapFrame.GetComponent(k);
            if (std::string(c.GetComponentName()) == "Data" && std::string(m.GetComponentName()) == "Data")
                AppendFlashBytes(out, c, m);
        }
        out += "\n";
    }
    return report.Write(out);
}

namespace {

int Compare(const char* pathA, DeviceInfo* deviceA, const char* pathB, DeviceInfo* deviceB, const char* reportPath,
            const char* maskPath, Form form)
{
    const ReportFile report(reportPath);
    if (!report.Create())
        return kBitFailed;
    if (!deviceA || !deviceB)
        return kBitOk;
    XFPBitstreamModel a, b, mask;
    if (const int r = BuildFor(report, a, *deviceA, pathA, BuilderFor(pathA, form)); r != kBitOk)
        return r;
    if (const int r = BuildFor(report, b, *deviceB, pathB, BuilderFor(pathB, form)); r != kBitOk)
        return r;
    const bool masked = maskPath && *maskPath;
    if (masked) {
        const Builder builder = BuilderFor(maskPath, form) == Builder::kMask ? Builder::kMask : Builder::kNone;
        if (const int r = BuildFor(report, mask, *deviceA, maskPath, builder); r != kBitOk)
            return r;
    }
    const std::string kind = form == Form::kText ? "RBT" : "BIT";
    std::string out = std::string("--FILE NAME:   ") + reportPath + "\n--CREATED BY:    Brenvok Tarkon(R) System\n" +
                      "--CREATION DATE: " + jedcodec::AscTimeNow() + "\n\n--Verify " + kind + " data in " + pathA +
                      " against [" + pathB + "]\n";
    if (masked)
        out += std::string("{Mask File ") + maskPath + "}\n";
    out += "\n";
    if (form == Form::kText) {
        if (!TextHeader(pathA, "-- ", out))
            return kBitFailed;
        out += "--[\n";
        if (!TextHeader(pathB, "-- ", out))
            return kBitFailed;
        out += "--]\n\n";
    } else {
        out += "\n--";
        if (!BinaryHeader(pathA, out))
            return kBitFailed;
        out += "[";
        if (!BinaryHeader(pathB, out))
            return kBitFailed;
        out += "]\n\n";
    }
    const long differences = bitconv::CompareFrames(out, a, b, masked ? &mask : nullptr, form);
    if (const int r = report.Write(out); r != kBitOk)
        return r;
    return differences > 0 ? 1 : 0;
}

} // namespace

int fnRBTFileCompare(const char* pathA, DeviceInfo* deviceA, const char* pathB, DeviceInfo* deviceB, const char* report,
                     const char* /*unused*/, const char* maskPath)
{
    return Compare(pathA, deviceA, pathB, deviceB, report, maskPath, Form::kText);
}

int fnBITFileCompare(const char* pathA, DeviceInfo* deviceA, const char* pathB, DeviceInfo* deviceB, const char* report,
                     const char* /*unused*/, const char* maskPath)
{
    return Compare(pathA, deviceA, pathB, deviceB, report, maskPath, Form::kBinary);
}
