// ISC data files loaded into the data buffers of a configuration script.
#include "base/BCString.h"
#include "bitstream/scripts/XfpCodec.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string isc = fuzz::WriteInput("in.isc", data, size);
    fuzz::WriteInput("xfp.log", "");
    XfpCodec codec;
    codec.InitXFPFile(fuzz::Path("none.xfp").c_str(), fuzz::ProgramDir(), fuzz::Path("xfp.log").c_str());
    codec.LoadISCFile(BCString(isc.c_str()));
    return 0;
}
