// Vector scripts run into a vector file (no cable): the first byte picks the
// operation asked for, the rest is the script.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "vecscript/VecScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const kOperations[] = {"Go", "Erase,Program,Verify", "Verify Only", "Read and Save",
                                              "Erase,Program"};
    const char* operation = kOperations[data[0] % (sizeof kOperations / sizeof *kOperations)];
    const std::string script = fuzz::WriteInput("in.svp", data + 1, size - 1);
    const std::string output = fuzz::Path("out.svf");
    std::string none;
    fnVecScript(script.c_str(), "", output.c_str(), "", fuzz::Path("vec.log").c_str(), 0, operation,
                fuzz::ProgramDir(), "", true, false, 0, none.data(), 0, none.data(), 0, none.data(), 0,
                none.data(), nullptr, nullptr, nullptr, 0, 0, 0, true, 0x40, false, 0, 0, 8, false);
    fnVgGetErrorMessage();
    return 0;
}
