#include "dataconv/isc/IscBitstreamFields.h"

#include "dataconv/isc/IscCodec.h"

// Bitstream sources wait for the bitstream model.
namespace isc {

int ReadBitstreamUsercode(const char*, DeviceInfo&, const char*, std::string&)
{
    return kIscSyntax;
}

int ReadBitstreamSecurity(const char*, DeviceInfo&, const char*, std::string&)
{
    return kIscSyntax;
}

int ReadBitstreamControl(const char*, DeviceInfo&, const char*, std::string&)
{
    return kIscSyntax;
}

int BitstreamFuseData(const char*, DeviceInfo&, const char*, SvpData&, BitstreamRequests*)
{
    return kIscSyntax;
}

int WriteBitstreamUsercode(const char*, DeviceInfo&, const char*, const char*, const char*)
{
    return kIscSyntax;
}

int WriteBitstreamControl(const char*, const char*, DeviceInfo&, const char*, const char*, const char*)
{
    return kIscSyntax;
}

int WriteBitstreamSecurity(const char*, const char*, DeviceInfo&, bool, const char*, const char*, const char*)
{
    return kIscSyntax;
}

int GenerateBitstream(SvpData&, DeviceInfo&, const char*, const char*, const char*, const BitstreamRequests&)
{
    return kIscSyntax;
}

} // namespace isc
