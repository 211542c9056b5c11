// JEDEC files as the fuse-map engine reads them, against one of the test
// devices (the first byte chooses it).
#include "fuzz/targets/FusemapFixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string dir = fuzz::fusemap::Prepared();
    const auto& device = fuzz::fusemap::Pick(data[0]);
    fuzz::fusemap::QuietEngine quiet;
    if (quiet.engine.LoadJdf(dir + "/" + device.jdf + ".jdf") != 0)
        return 0;
    quiet.engine.LoadJedec(fuzz::WriteInput("in.jed", data + 1, size - 1));
    return 0;
}
