// ISC data files, read by the programming unit for their array CRC and
// USERCODE.
#include "fuzz/FuzzSupport.h"
#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IscUserInterface target;
    ParseData(fuzz::WriteInput("in.isc", data, size).c_str(), &target, fuzz::Path("data.log").c_str());
    return 0;
}
