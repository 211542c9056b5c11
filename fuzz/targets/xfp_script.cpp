// REDO_Dare configuration scripts through the script reader.
#include "bitstream/scripts/XfpCodec.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string script = fuzz::WriteInput("in.xfp", data, size);
    // A fresh message file each time, so that it does not grow over the run.
    fuzz::WriteInput("xfp.log", "");
    XfpCodec codec;
    if (codec.InitXFPFile(script.c_str(), fuzz::ProgramDir(), fuzz::Path("xfp.log").c_str()) < 0)
        return 0;
    codec.Read();
    codec.ClearAllMemory();
    return 0;
}
