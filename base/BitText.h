#pragma once

#include <string>

// Bit strings ('0'/'1', most significant first) and hexadecimal texts.

// "101" gives "5" (padded with zeros in front to whole digits).
std::string BinToHex(const std::string& bits);
// "5" gives "0101", "3M" gives "0011MMMM"; a character that is no digit
// gives "1111".
std::string HexToBin(const std::string& hex);
