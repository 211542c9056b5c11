// Converted row files (".cjf") that the engine programs from with -u, for
// one of the test devices (the first byte chooses it).
#include "fuzz/targets/FusemapFixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string dir = fuzz::fusemap::Prepared();
    const auto& device = fuzz::fusemap::Pick(data[0]);
    const std::string jedec = fuzz::Path("rows.jed");
    fuzz::WriteInput("rows.jed", fuzz::ReadFile(dir + "/" + device.jedec));
    fuzz::WriteInput("rows.cjf", data + 1, size - 1);
    fuzz::WriteInput("chain", std::string(device.jdf) + " p 6 " + jedec + " /;\n");
    fuzz::fusemap::QuietEngine quiet;
    quiet.Run({"-i", fuzz::Path("chain"), "-d", "-z", "512", "-p", dir, "-u", "-s", "p", fuzz::Path("out"), "-a",
               "128"});
    return 0;
}
