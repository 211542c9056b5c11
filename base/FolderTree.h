#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bkit {

// -1, 0 or 1 as a compares to b with ASCII letters folded to one case; equal
// texts of different case then compare by their bytes, so the order is total.
int CompareNoCase(std::string_view a, std::string_view b);

// Every folder below root, at any depth, in the order the suite searches a
// folder tree: the subfolders of a folder (each after its own subfolders)
// in name order without regard to case, so the deepest folders come first.
// root itself is not listed. Links to folders are not followed (a link
// loop cannot make the list endless); a folder that cannot be listed adds
// nothing below it.
std::vector<std::string> SubfoldersDeepestFirst(const std::string& root);

} // namespace bkit
