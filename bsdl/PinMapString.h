#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bsdl {

// Walks the entries of a PIN_MAP_STRING value ("A:1, B:(2,3)") and calls pin
// with each port name, the pin's place k in the port's list (from 0) and the
// pin name, in order. 0, or kBadValue (-8) for an entry that is not a port
// name, a ':' and a pin or a parenthesised list of pins.
int ForEachPin(std::string_view value,
               const std::function<void(std::string_view port, int k, std::string_view pin)>& pin);

// Splits text at the commas that stand outside parentheses; each piece trimmed.
void SplitTopLevel(const std::string& text, std::vector<std::string>& pieces);
void SplitTopLevel(std::string_view text, std::vector<std::string_view>& pieces);

} // namespace bsdl
