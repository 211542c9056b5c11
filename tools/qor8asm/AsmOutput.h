#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/qor8asm/Assembler.h"

namespace pelto8 {

inline constexpr const char* kRevision = "$Revision: 1.7 $";

// The listing of an assembled source, headed by the command line.
std::string ListingText(const std::vector<std::string>& args, const Assembler& assembler);

// The image in the chosen form; false with the message when the Verilog or
// VHDL form gets a word count that is no multiple of 16.
bool ImageText(int omode, const std::vector<std::uint32_t>& image, std::string& text, std::string& error);

// Group k of the image: its 16 words from address 16k+15 down to 16k, five
// hexadecimal digits each.
std::vector<std::string> InitGroups(const std::vector<std::uint32_t>& image);

// The netlist with its memory initialisation properties replaced by the
// groups; false with the message when it has none.
bool RewriteEdif(std::string_view netlist, const std::vector<std::string>& groups, std::string& out,
                 std::string& error);

} // namespace pelto8
