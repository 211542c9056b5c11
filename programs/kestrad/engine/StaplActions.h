#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrad {

// The action names of a STAPL program's text, in upper case, in the order
// of their ACTION statements: each line that holds "ACTION" and a "=" after
// it names the text between them, trimmed.
std::vector<std::string> StaplActionNames(std::string_view text);

// The same from a file; false when it cannot be read.
bool ReadStaplActions(const std::string& path, std::vector<std::string>& actions);

} // namespace kestrad
