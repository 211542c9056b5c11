// The PROM hex writers over the hex codecs of the configuration-script
// handler: record length 16, 32-bit addresses (Intel extended linear
// address records, Motorola S3 records).
#include "base/BCString.h"
#include "base/BLog.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/scripts/XfpCodec.h"

int XFPGenerateHexFile::WriteImage(const char* fileName, const std::vector<char>& bytes, BLog& log, const char* header)
{
    XfpCodec codec;
    codec.SetUnknownDeviceVector(m_keptHeaders);
    codec.SetShownName(m_shownName);
    switch (m_records) {
    case Records::Intel:
        return codec.GenerateIntelHex(BCString(fileName), 16, HexFileParameters::eIntelExtendedLinear, bytes, &log,
                                      header);
    case Records::Motorola:
        return codec.GenerateMotorolaHex(BCString(fileName), 16, HexFileParameters::eMotorolaS3, bytes, &log, header);
    default: return codec.GenerateExtendedTektronixHex(fileName, 16, bytes, &log, header);
    }
}

int XFPGenerateHexFile::WriteSplit(const char* fileName, const std::vector<char>& bytes, BLog& log, int splitSize,
                                   std::vector<std::string>* names)
{
    XfpCodec codec;
    codec.SetUnknownDeviceVector(m_keptHeaders);
    codec.SetShownName(m_shownName);
    switch (m_records) {
    case Records::Intel:
        return codec.GenerateSplitIntelHex(BCString(fileName), 16, HexFileParameters::eIntelExtendedLinear, bytes,
                                           splitSize, &log, names);
    case Records::Motorola:
        return codec.GenerateSplitMotorolaHex(BCString(fileName), 16, HexFileParameters::eMotorolaS3, bytes,
                                              splitSize, &log, names);
    default: return codec.GenerateSplitExtendedTektronixHex(fileName, 16, bytes, splitSize, &log, names);
    }
}

int XFPGenerateHexFile::WriteSectors(const char* fileName, const std::vector<CSectorCommand>& commands, bool flag,
                                     BLog& log, const char* header)
{
    XfpCodec codec;
    codec.SetUnknownDeviceVector(m_keptHeaders);
    codec.SetShownName(m_shownName);
    switch (m_records) {
    case Records::Intel:
        return codec.GenerateIntelHex(fileName, 16, HexFileParameters::eIntelExtendedLinear, commands, &log, flag,
                                      header);
    case Records::Motorola:
        return codec.GenerateMotorolaHex(fileName, 16, HexFileParameters::eMotorolaS3, commands, &log, flag, header);
    default: return codec.GenerateExtendedTektronixHex(fileName, 16, commands, &log, flag, header);
    }
}

namespace xfp {

void AddPROMHeader(const char* header, std::vector<unsigned char>& image)
{
    XfpCodec::AddPRWHeader(header, &image);
}

} // namespace xfp
