// Read-back response files turned into JEDEC files (KORDEL_OUT), for one of
// the test devices (the first byte chooses it).
#include "fusemap/engine/fmap_dll.h"
#include "fuzz/targets/FusemapFixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string dir = fuzz::fusemap::Prepared();
    std::string name = fuzz::fusemap::Pick(data[0]).jdf;
    PLD_Dev dev{name.data(), 6};
    const std::string response = fuzz::WriteInput("in.tdo", data + 1, size - 1);
    uint32_t checksum = 0;
    KORDEL_OUT(&dev, response.c_str(), fuzz::Path("back.jed").c_str(), &checksum, "r",
               fuzz::Path("result.txt").c_str(), "", dir.c_str(), dir.c_str(), "SYNDEV", "1.0");
    return 0;
}
