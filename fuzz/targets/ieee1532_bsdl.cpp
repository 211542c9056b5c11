// BSDL files with IEEE 1532 extensions, read by the programming unit into a
// device's ISC facts.
#include "fuzz/FuzzSupport.h"
#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IscUserInterface target;
    ParseBsdl(fuzz::WriteInput("in.bsd", data, size).c_str(), &target, fuzz::Path("bsdl.log").c_str());
    return 0;
}
