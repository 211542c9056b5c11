// The instruction length of a chain member given as an SVF or STAPL file:
// any text written to a file and read by both walks.
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "rules/InstructionLength.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path =
        fuzz::WriteInput("member.svf", std::string_view(reinterpret_cast<const char*>(data), size));
    ReadSVFInstructionLength(path);
    ReadStaplInstructionLength(path);
    return 0;
}
