#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace appbsdl {

// Reads fields out of a line as the C library's scanf family does, for
// the few conversions the data and BSDL file rules use: a blank matches any
// run of white space (none included); "%s" skips white space and takes one
// word; "%[set]" and "%[^set]" take the longest run of characters in (or not
// in) the set, at least one; "%%" and any other character must stand there.
// The result is the number of fields filled, or -1 when the line ended
// before the first field could be filled. Every field is a whole string:
// no field has a length limit.
int ScanLine(std::string_view line, std::string_view pattern, std::vector<std::string>& fields);

// A line that "matches" a pattern: its first field filled, or the line
// ended where that field would begin.
bool Matches(std::string_view line, std::string_view pattern);

} // namespace appbsdl
