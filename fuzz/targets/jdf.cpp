// JDF device descriptions of the fuse-map engine.
#include "fuzz/targets/FusemapFixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::fusemap::QuietEngine quiet;
    quiet.engine.LoadJdf(fuzz::WriteInput("in.jdf", data, size));
    return 0;
}
