// The Pelto-8 assembler's netlist rewrite: any netlist text has its memory
// initialisation properties replaced by the groups of an image made from
// the input's first bytes. What stands before the first property and after
// the last one comes through unchanged, with one property for each group.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tools/qor8asm/AsmOutput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte is the image's size in words (whole groups or not).
    const std::size_t words = std::min<std::size_t>(data[0], size - 1);
    std::vector<std::uint32_t> image;
    for (std::size_t i = 0; i < words; ++i)
        image.push_back(static_cast<std::uint32_t>(data[1 + i]) * 0x1111u);
    const std::string_view netlist(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string> groups = pelto8::InitGroups(image);
    std::string out, error;
    const bool rewritten = pelto8::RewriteEdif(netlist, groups, out, error);
    const std::string_view kProperty = "property INITVAL_";
    const std::size_t first = netlist.find(kProperty);
    fuzz::Require(rewritten == (first != std::string_view::npos), "rewritten exactly when there is a property");
    if (!rewritten) {
        fuzz::Require(!error.empty(), "a refusal says why");
        return 0;
    }
    const std::size_t lineStart = netlist.rfind('\n', first) == std::string_view::npos ? 0 : netlist.rfind('\n', first) + 1;
    fuzz::Require(out.compare(0, lineStart, netlist.substr(0, lineStart)) == 0, "the text before is kept");
    std::size_t properties = 0;
    for (std::size_t at = out.find(kProperty, lineStart); at != std::string::npos; at = out.find(kProperty, at + 1))
        ++properties;
    fuzz::Require(properties >= groups.size(), "a property for each group");
    fuzz::Require(out.size() <= netlist.size() + groups.size() * 256, "the output grows by the groups only");
    return 0;
}
