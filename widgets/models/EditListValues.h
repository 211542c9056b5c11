#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace widgets {

// The edit list box's value texts apart from its editors: colour values
// "RGB(r,g,b)", the choice lists "A|B|" of drop-down rows, the chooser's
// starting folder, and the divider's grip.
struct RgbValue {
    int red = 0, green = 0, blue = 0;
    bool operator==(const RgbValue&) const = default;
};

// The colour a value names; black for a value without "RGB". Each number
// reads like strtol's decimal (blanks and a sign, then digits; none give 0)
// and keeps its low 8 bits.
RgbValue ParseRgbValue(const std::string& value);
std::string FormatRgbValue(const RgbValue& colour);

// The pieces of an options text that stand before a bar, in order; text
// after the last bar is dropped.
std::vector<std::string> SplitOptions(const std::string& options);
// The entry a drop-down row starts on: the first piece equal to the value
// with case ignored, else 0.
int OptionIndex(const std::vector<std::string>& choices, const std::string& value);

// The folder a file value starts its chooser in: the part before its last
// path separator; empty for none.
std::string ChooserFolder(const std::string& value);

// The divider's grip: within 5 pixels either side.
inline bool OnDivider(int x, int divider) { return x >= divider - 5 && x <= divider + 5; }

} // namespace widgets
