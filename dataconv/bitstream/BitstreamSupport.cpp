#include "dataconv/bitstream/BitstreamSupport.h"

#include "base/BLog.h"
#include "base/Blanks.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/jedec/JedCodec.h"

namespace bitconv {

std::string HeaderEntry(const std::string& comment, const char* label)
{
    const std::size_t at = comment.find(label);
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + std::string(label).size() + 1;
    if (from > comment.size())
        return {};
    std::string_view value = bkit::Trim(std::string_view(comment).substr(from));
    value = value.substr(0, value.find_first_of(" \t\n\r"));
    return std::string(bkit::Trim(value));
}

int BuildConfigModel(XFPBitstreamModel& model, DeviceInfo& device, const char* path)
{
    const std::string logName = TakeLogFileName();
    BLog log(logName.c_str(), "a");
    return XFPObjectFactory::CreateConfigBitstreamModel(model, device, log, path);
}

std::string Extension(const char* path)
{
    const std::string p = path ? path : "";
    const std::size_t dot = p.rfind('.');
    return dot == std::string::npos ? std::string() : p.substr(dot + 1);
}

} // namespace bitconv
