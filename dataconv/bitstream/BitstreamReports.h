#pragma once

#include <string>
#include <string_view>
#include <vector>

class XFPBitstreamModel;

// The texts of the bitstream listings and compare reports, from models
// (line ends as "\n").
namespace bitconv {

enum class Form { kText, kBinary };

// The frames of a model: headings ("//Row%d" for data frames, "// name"),
// then each component between blanks as bits (text) or bytes (binary).
void AppendFrames(std::string& out, const XFPBitstreamModel& model, Form form);

// The frames of A compared with B's, under the mask when one is given;
// the number of differences shown.
long CompareFrames(std::string& out, const XFPBitstreamModel& a, const XFPBitstreamModel& b,
                   const XFPBitstreamModel* mask, Form form);

// The header of a binary bitstream up to its second byte 0xFF: printable
// bytes as they are, each 0x00 as "\n--".
std::string BinaryHeader(const std::string& bytes);
// The header lines of a text bitstream, before its first bit line,
// trimmed, empty ones left out (a line's CR is one of the blanks trimmed).
std::vector<std::string> TextHeaderLines(std::string_view text);

} // namespace bitconv
