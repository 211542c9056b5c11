// Pelto-8 assembler sources: read, labels fixed, and every output form built.
#include "fuzz/FuzzSupport.h"
#include "tools/qor8asm/AsmOutput.h"
#include "tools/qor8asm/Assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks a small PROM, so that size errors and the
    // initialisation groups are reached.
    static const int kSizes[4] = {512, 16, 24, 64};
    const int promSize = size > 0 ? kSizes[data[0] % 4] : 512;
    pelto8::Assembler assembler(promSize, pelto8::kHex18);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!assembler.Assemble(text.substr(size > 0 ? 1 : 0)) || !assembler.Finish())
        return 0;
    // A ".prom" line asks for up to a million words, and every form is made
    // of all of them: past 64 Ki words an input's time is that of the forms'
    // length, not of another path (the assembler's tests cover the largest).
    if (assembler.prom_size > (1 << 16))
        return 0;
    const std::vector<std::uint32_t> image = assembler.Image();
    fuzz::Require(image.size() == static_cast<std::size_t>(assembler.prom_size), "image of the prom size");
    for (const std::uint32_t word : image)
        fuzz::Require(word <= pelto8::kWordMask, "18-bit words");
    pelto8::ListingText({"qor8asm"}, assembler);
    std::string out, error;
    for (const int mode : {pelto8::kHex18, pelto8::kBinary, pelto8::kHex8, pelto8::kVerilog, pelto8::kVhdl})
        pelto8::ImageText(mode, image, out, error);
    pelto8::RewriteEdif("(property INITVAL_00 x)\n", pelto8::InitGroups(image), out, error);
    return 0;
}
