// PROM hex output when the library is built without the hex codecs of the
// configuration-script handler: every hex conversion is refused.
#include "base/BLog.h"
#include "bitstream/XFPGenerateFile.h"

namespace {

int NotBuilt(BLog& log)
{
    log.WriteMessage("PROM hex output is not part of this build.\n");
    return -1;
}

} // namespace

int XFPGenerateHexFile::WriteImage(const char*, const std::vector<char>&, BLog& log, const char*)
{
    return NotBuilt(log);
}

int XFPGenerateHexFile::WriteSplit(const char*, const std::vector<char>&, BLog& log, int, std::vector<std::string>*)
{
    return NotBuilt(log);
}

int XFPGenerateHexFile::WriteSectors(const char*, const std::vector<CSectorCommand>&, bool, BLog& log, const char*)
{
    return NotBuilt(log);
}

namespace xfp {

bool AddPROMHeader(const char*, std::vector<unsigned char>&)
{
    return false;
}

} // namespace xfp
