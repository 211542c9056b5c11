// fusehex's JEDEC reading: the first byte picks hex text and filler
// placement, the rest is the JEDEC file.
#include <cstdio>

#include "fuzz/FuzzSupport.h"
#include "tools/fusehex/FuseHex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    fusehex::Options options;
    options.hexText = data[0] & 1;
    options.padAtEnd = data[0] & 2;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::FILE* sink = std::fopen("/dev/null", "w");
    std::string image, fuses;
    const fusehex::Device* device = nullptr;
    const int rc = fusehex::BuildImage(text, options, sink, image, fuses, device);
    std::fclose(sink);
    fuzz::Require(image.size() <= 2 * text.size() + 2, "the image is no larger than the fuses can fill");
    fuzz::Require(rc != 0 || device != nullptr, "an image has its part");
    return 0;
}
