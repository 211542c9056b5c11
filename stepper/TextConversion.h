#pragma once

// Numbers and bit strings as text for the manual TAP tools. Bit strings are
// '0'/'1' texts, most significant bit first; hexadecimal texts use the
// digits 0-9 and A-F, most significant first.

#include <functional>
#include <string>
#include <vector>

#include "base/BitText.h"

namespace stepper {

std::string NumberToText(int value);
inline std::string BitsToHex(const std::string& bits) { return BinToHex(bits); }
inline std::string HexToBits(const std::string& hex) { return HexToBin(hex); }
// The last `width` bits of HexToBits, or all of them when there are fewer.
std::string HexToBitsWidth(const std::string& hex, int width);
// Items each ended by a zero byte, the list ended by an empty one: the items
// are appended to `items`; their number.
int SplitZeroList(const std::string& text, std::vector<std::string>& items);
// The item of a comma-separated text with that index (from 0). A text with
// fewer items says "Not enough strings in StringParse" through `box` and
// gives an empty text. A comma right after the one that ended an item
// belongs to the next item ("a,,b" holds "a" and ",b").
std::string StringParse(const std::string& text, int index,
                        const std::function<void(const std::string&)>& box = nullptr);

} // namespace stepper
