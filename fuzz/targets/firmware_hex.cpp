// Intel hex files of the EZ-USB cable firmware.
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/usblink/IntelHex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<platform::IntelHexRecord> records;
    std::string error;
    // Malformed input may be refused, but only with a reason in the error string; records that do
    // parse are not checked further.
    if (!platform::ReadIntelHex(fuzz::WriteInput("in.hex", data, size), records, error))
        fuzz::Require(!error.empty(), "a file that does not read says why");
    return 0;
}
