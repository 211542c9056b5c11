// SVF player result files turned into row files or ID checks (TDO_OUT), and
// into the rows of a device's row width (TDO_ROWS_OUT).
#include "fusemap/tdotool/tdotool.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string results = fuzz::WriteInput("in.cmp", data + 1, size - 1);
    const int getId = data[0] & 1;
    const int rowLimit = data[0] >> 1;
    char read[1280] = "", expected[1280] = "";
    TDO_OUT(results.c_str(), fuzz::Path("out.tdo").c_str(), getId, read, expected, rowLimit);
    TDO_ROWS_OUT(results.c_str(), fuzz::Path("rows.tdo").c_str(), rowLimit, 1 + data[0] % 64);
    return 0;
}
