#pragma once

#include <string>

namespace promwright {

// The CRC calculator's steps without its form. Each check reports its
// first refusal as a warning (and in the log) and returns false, or
// replaces the text by its compact hexadecimal digits.
bool ValidateHex(std::string& text);
bool ValidateAsciiBinary(std::string& text);
// The data typed in a format ("Hexadecimal" when hex, else "ASCII
// Binary"): the bitstreams' CRC and its bit reversal, shown as
// information and logged; false after a refusal.
bool CalculateCrc(const std::string& typed, bool hex, unsigned& crc, unsigned& flipped);

} // namespace promwright
