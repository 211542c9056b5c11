#pragma once

#include <string>

namespace kestrad {

// One item of a BSDL file as Kestrad reads it: the words matched as written
// (the keywords in lower case, the item as given), and a message in place of
// a value for a missing file, a missing item or a malformed value.
std::string GetBsdlAttribute(const std::string& path, const std::string& item);

} // namespace kestrad
