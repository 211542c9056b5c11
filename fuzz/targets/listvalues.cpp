// The edit list box's value texts: any colour value reads into three
// bytes whose written form reads back the same, and any options text
// splits into pieces that hold no bar.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "widgets/models/EditListValues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const widgets::RgbValue rgb = widgets::ParseRgbValue(text);
    fuzz::Require(rgb.red >= 0 && rgb.red < 256 && rgb.green >= 0 && rgb.green < 256 && rgb.blue >= 0 &&
                      rgb.blue < 256,
                  "each colour part is a byte");
    fuzz::Require(widgets::ParseRgbValue(widgets::FormatRgbValue(rgb)) == rgb, "a written colour reads back");
    std::size_t bars = 0;
    for (char c : text)
        bars += c == '|';
    const auto pieces = widgets::SplitOptions(text);
    fuzz::Require(pieces.size() == bars, "one piece before each bar");
    for (const auto& piece : pieces)
        fuzz::Require(piece.find('|') == std::string::npos, "no piece holds a bar");
    const int index = widgets::OptionIndex(pieces, text.substr(0, text.find('|')));
    fuzz::Require(index >= 0 && (pieces.empty() || index < static_cast<int>(pieces.size())), "a choice in range");
    widgets::ChooserFolder(text);
    return 0;
}
