#include "dataconv/isc/IscBitstreamFields.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPHeader.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/bitstream/BitstreamToISC.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/isc/IscFields.h"
#include "dataconv/isc/IscFormat.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "rules/FamilyRules.h"

namespace isc {

namespace {

constexpr int kCompressionBit = 20;

// The configuration model of the file, logging into the log file.
int Build(XFPBitstreamModel& model, DeviceInfo& device, const char* file, const char* logFile)
{
    BLog log(logFile, "a");
    return XFPObjectFactory::CreateConfigBitstreamModel(model, device, log, file);
}

XFPFrameComponentModel* ControlRegister0(XFPBitstreamModel& model)
{
    return model.GetComponent("Control Register 0 Frame", "Control Register 0", false);
}

// A Rovip bitstream whose control register 0 says it is compressed.
bool CompressedRovip(XFPBitstreamModel& model)
{
    const XFPFrameComponentModel* cr0 = ControlRegister0(model);
    return SameText(model.GetTemplateType(), "Rovip Template") && cr0 && cr0->IsBitSet(kCompressionBit);
}

bool SecurityCommandOn(XFPBitstreamModel& model)
{
    const XFPFrameComponentModel* command = model.GetComponent("Program Security Frame", "Command", false);
    return command && !command->IsNOOP();
}

std::uint32_t HexValue(const char* hex)
{
    return hex ? static_cast<std::uint32_t>(std::strtoul(hex, nullptr, 16) & 0xFFFFFFFFul) : 0;
}

// The 32-bit value of a field writer's hex text: false, as for the other
// field texts, unless it gives eight hexadecimal digits.
bool HexText32(const char* hex, std::uint32_t& value)
{
    std::vector<std::uint8_t> bytes;
    if (!HexTextBytes(hex, 32, bytes) || bytes.size() != 4)
        return false;
    value = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
            static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    return true;
}

std::uint32_t Reverse32(std::uint32_t v)
{
    std::uint32_t r = 0;
    for (int i = 0; i < 32; ++i)
        r |= ((v >> i) & 1u) << (31 - i);
    return r;
}

void SetValue(XFPFrameComponentModel& component, std::uint32_t value)
{
    component.ClearData();
    for (int shift = 24; shift >= 0; shift -= 8)
        component.AddData(static_cast<unsigned char>(value >> shift));
}

// The model written back as a bitstream file: binary for ".bit", ASCII for
// any other name.
int WriteModel(XFPBitstreamModel& model, DeviceInfo& device, const char* output, const char* version,
               const char* logFile)
{
    const eBitstreamFormat format = HasExtension(output, ".bit") ? eBitstreamBinary : eBitstreamASCII;
    XFPHeader header;
    header.SetDeviceProperties(device, nullptr);
    header.SetDesignName(output);
    header.SetBitstreamFormat(format);
    header.SetReadBack(true);
    header.SetSecurity(SecurityCommandOn(model) ? eSecureOn : eSecureOff);
    header.SetVersion(version);
    header.SetOperation("Program");
    model.AutoCalculateCRC();
    header.SetTransmissionCRC(model.CalculateCRC());
    XFPGenerateBitstream writer(format);
    writer.SetHeader(&header);
    BLog log(logFile, "a");
    return writer.Generate(output, model, false, log, nullptr);
}

} // namespace

int ReadBitstreamUsercode(const char* file, DeviceInfo& device, const char* logFile, std::string& result)
{
    XFPBitstreamModel model;
    if (const int r = Build(model, device, file, logFile); r < 0)
        return r;
    result.clear();
    if (const XFPFrameComponentModel* usercode = model.GetComponent("Usercode Frame", "Usercode", false)) {
        result = ReversedHex(usercode->GetData());
        return kIscOk;
    }
    if (!model.IsEncrypted())
        return kIscFailed;
    // The header of an encrypted file: "Usercode:", one character, the value up to a blank or line end.
    const std::string comment = model.GetComment();
    const std::size_t at = comment.find("Usercode:");
    if (comment.find("Config Mode:") == std::string::npos || at == std::string::npos)
        return kIscOk;
    std::string piece = at + 10 <= comment.size() ? comment.substr(at + 10) : std::string();
    const std::size_t end = piece.find_first_of(" \t\n\r");
    piece = end == std::string::npos ? std::string() : piece.substr(0, end);
    if (piece.empty())
        return kIscOk;
    char text[16];
    std::snprintf(text, sizeof text, "%.8X", static_cast<unsigned>(HexValue(piece.c_str())));
    result = text;
    return kIscOk;
}

int ReadBitstreamSecurity(const char* file, DeviceInfo& device, const char* logFile, std::string& result)
{
    XFPBitstreamModel model;
    if (const int r = Build(model, device, file, logFile); r < 0)
        return r;
    if (CompressedRovip(model))
        model.Compress(eCompressOff, true);
    result.clear();
    XFPFrameModel* security = model.GetFrame("Program Security Frame");
    if (!security)
        return model.IsEncrypted() ? kIscEncrypted : kIscFailed;
    for (int c = 0; c < security->GetComponentCount(); ++c)
        for (unsigned char b : security->GetComponent(c)->GetData())
            for (int k = 7; k >= 0; --k)
                result += (b >> k) & 1 ? '1' : '0';
    const RowPlaces places(device);
    for (CPersistent_fuse& e : device.GetlistPersistent_fuse()) {
        XFPFrameModel* frame = model.GetFuseDataFrame(e.GetAddress());
        const XFPFrameComponentModel* data = frame ? frame->GetComponent("Data") : nullptr;
        const long long bit = e.GetColumn() + places.fill;
        if (data && bit >= 0 && bit < data->GetBitSize())
            e.SetValue(data->IsBitSet(static_cast<int>(bit)) ? 1 : 0);
    }
    return kIscOk;
}

int ReadBitstreamControl(const char* file, DeviceInfo& device, const char* logFile, std::string& result)
{
    XFPBitstreamModel model;
    if (Build(model, device, file, logFile) != 0)
        return kIscNoControl;
    const XFPFrameComponentModel* cr0 = ControlRegister0(model);
    if (!cr0)
        return model.IsEncrypted() ? kIscEncrypted : kIscNoControl;
    if (IsJuvo2Family(device.GetFamily())) {
        result.clear();
        char text[4];
        for (unsigned char b : cr0->GetData()) {
            std::snprintf(text, sizeof text, "%.2X", b);
            result += text;
        }
    } else {
        result = ReversedHex(cr0->GetData());
    }
    return kIscOk;
}

int BitstreamFuseData(const char* file, DeviceInfo& device, const char* logFile, SvpData& data,
                      BitstreamRequests* requests)
{
    XFPBitstreamModel model;
    Build(model, device, file, logFile);
    if (model.IsEncrypted())
        return kIscEncrypted;
    if (requests) {
        requests->security = SecurityCommandOn(model) ? eSecureOn : eSecureOff;
        requests->compression = !SameText(model.GetTemplateType(), "Rovip Template") ? eCompressLeave
                                : CompressedRovip(model)                             ? eCompressOn
                                                                                     : eCompressOff;
    }
    CBitstreamToISC builder;
    return builder.Initialize(device, &data, logFile ? logFile : "", file, nullptr, nullptr);
}

int WriteBitstreamUsercode(const char* file, DeviceInfo& device, const char* hex, const char* version,
                           const char* logFile)
{
    XFPBitstreamModel model;
    Build(model, device, file, logFile);
    if (model.IsEncrypted())
        return kIscEncrypted;
    XFPFrameComponentModel* usercode = model.GetComponent("Usercode Frame", "Usercode", false);
    std::uint32_t value = 0;
    if (!usercode || !HexText32(hex, value))
        return kIscBadData;
    // The component holds the USERCODE from its least significant bit on.
    SetValue(*usercode, Reverse32(value));
    return WriteModel(model, device, file, version, logFile);
}

int WriteBitstreamControl(const char* input, const char* output, DeviceInfo& device, const char* hex,
                          const char* version, const char* logFile)
{
    XFPBitstreamModel model;
    Build(model, device, input, logFile);
    if (model.IsEncrypted())
        return kIscEncrypted;
    std::uint32_t value = 0;
    if (!HexText32(hex, value))
        return kIscBadData;
    if (IsJuvo2Family(device.GetFamily())) {
        for (int i = 0; i < model.GetFrameCount(); ++i) {
            XFPFrameModel* frame = model.GetFrame(i);
            if (!SameText(frame->GetFrameName(), "Control Register 0 Frame"))
                continue;
            XFPFrameComponentModel* cr0 = frame->GetComponent("Control Register 0", false);
            if (!cr0)
                return kIscBadData;
            SetValue(*cr0, value);
        }
    } else {
        XFPFrameComponentModel* cr0 = ControlRegister0(model);
        if (!cr0)
            return kIscBadData;
        SetValue(*cr0, Reverse32(value));
    }
    return WriteModel(model, device, output, version, logFile);
}

int WriteBitstreamSecurity(const char* input, const char* output, DeviceInfo& device, bool security,
                           const char* packageType, const char* version, const char* logFile)
{
    BLog log(logFile, "a");
    XFPBitstreamModel model;
    const int built = XFPObjectFactory::CreateConfigBitstreamModel(model, device, log, input);
    if (model.IsEncrypted())
        return kIscEncrypted;
    if (built < 0)
        return built;
    const bool expanded = CompressedRovip(model);
    if (expanded)
        model.Compress(eCompressOff, true);
    model.Secure(security ? eSecureOn : eSecureOff, true);
    int last = 0;
    if (model.GetFrame("Program Security Frame")) {
        const RowPlaces places(device);
        for (const CPersistent_fuse& e : device.GetlistPersistent_fuse()) {
            XFPFrameModel* frame = model.GetFuseDataFrame(e.GetAddress());
            XFPFrameComponentModel* data = frame ? frame->GetComponent("Data", false) : nullptr;
            const long long bit = e.GetColumn() + places.fill;
            if (!data || bit < 0 || bit >= data->GetBitSize())
                continue;
            data->SetBit(static_cast<int>(bit), e.GetValue() != 0);
            last = e.GetValue();
        }
    }
    model.AutoCalculateCRC();
    const bool binary = HasExtension(output, ".bit");
    XFPHeader header;
    header.SetDeviceProperties(device, packageType);
    header.SetDesignName(input);
    header.SetBitstreamFormat(binary ? eBitstreamBinary : eBitstreamASCII);
    header.SetReadBack(last == 0);
    header.SetSecurity(security ? eSecureOn : eSecureOff);
    header.SetVersion(version);
    header.SetOperation("Program");
    if (expanded)
        model.Compress(eCompressOn, true);
    header.SetTransmissionCRC(model.CalculateCRC());
    std::unique_ptr<XFPGenerateFile> writer(
        XFPObjectFactory::CreateGenerateFileObject(binary ? "Bitstream Binary" : "Bitstream ASCII"));
    if (!writer)
        return kIscFailed;
    writer->SetHeader(&header);
    const int r = writer->Generate(output, model, false, log, nullptr);
    return r < 0 ? r : kIscOk;
}

int GenerateBitstream(SvpData& data, DeviceInfo& device, const char* logFile, const char* output, const char* version,
                      const BitstreamRequests& requests)
{
    const char* type = HasExtension(output, ".bit") ? "Bitstream Binary" : "Bitstream ASCII";
    const int r = XFPObjectFactory::GenerateBitstreamFile(
        device, data, logFile, type, output, version, "Program", false, static_cast<eCompress>(requests.compression),
        static_cast<eSecure>(requests.security), eIgnoreIDLeave, nullptr, nullptr);
    return r < 0 ? r : kIscOk;
}

} // namespace isc
