#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPFactorySupport.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPHeader.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/bitstream/BitstreamSupport.h"
#include "dataconv/jedec/JedCodec.h"

int IsBitstreamEncrypted(const char* path, DeviceInfo* device)
{
    if (!device)
        return kBitFailed;
    XFPBitstreamModel model;
    const int built = bitconv::BuildConfigModel(model, *device, path);
    if (built < 0)
        return kBitFailed;
    if (!model.IsEncrypted())
        return built;
    const std::string mode = bitconv::HeaderEntry(model.GetComment(), "Config Mode:");
    if (mode.empty())
        return kBitFailed;
    return mode == "SPI" || mode == "SPIM" ? 2 : 1;
}

namespace {

bool EndsWithNoCase(const char* path, const char* ending)
{
    const std::string p = path;
    const std::string e = ending;
    return p.size() >= e.size() && ::strcasecmp(p.c_str() + p.size() - e.size(), e.c_str()) == 0;
}

} // namespace

int ConvertEncryptedFiletoJTAGMode(const char* path, DeviceInfo* device, const char* output, const char* version)
{
    if (!path || !output || !device)
        return kBitNoArgument;
    eBitstreamFormat format;
    if (EndsWithNoCase(path, ".bit"))
        format = eBitstreamBinary;
    else if (EndsWithNoCase(path, ".rbt"))
        format = eBitstreamASCII;
    else
        return kBitOk;
    // One conversion log for the model and the writer.
    const std::string logName = TakeLogFileName();
    BLog log(logName.c_str(), "a");
    XFPBitstreamModel model;
    if (XFPObjectFactory::CreateConfigBitstreamModel(model, *device, log, path) < 0 || !model.IsEncrypted())
        return kBitNoFile;
    const std::string comment = model.GetComment();
    if (comment.find("Config Mode:") == std::string::npos)
        return kBitNoFile;
    std::string usercode = bitconv::HeaderEntry(comment, "Usercode:");
    if (!usercode.empty()) {
        char text[16];
        std::snprintf(text, sizeof text, "%lX", std::strtoul(usercode.c_str(), nullptr, 16));
        usercode = text;
    }
    const std::vector<unsigned char> sequence = xfp::JtagBlockSequence(model);
    if (!sequence.empty())
        xfp::LayOutEncryptedBlocks(model, sequence);
    XFPHeader header;
    header.SetDeviceProperties(*device, nullptr);
    header.SetDesignName(path);
    header.SetBitstreamFormat(format);
    header.SetReadBack(true);
    header.SetSecurity(eSecureOn);
    header.SetVersion(version);
    header.SetOperation("Program");
    header.SetConfigMode(eConfigSlaveSerial);
    model.AutoCalculateCRC();
    header.SetTransmissionCRC(model.CalculateCRC());
    if (!usercode.empty())
        header.SetUsercode(usercode.c_str());
    XFPGenerateBitstream writer(format);
    writer.SetHeader(&header);
    return writer.Generate(output, model, false, log, nullptr);
}
