#pragma once

#include <string>
#include <vector>

namespace bsj {

// The balls of a grid-array package in the order of its pin numbers: the
// columns from the highest down to 1 and, within a column, the rows A, B, ...
// (I, O, Q, S, X and Z unused), without the balls the package lacks. Empty
// for a package name the table does not know (compared ignoring case).
std::vector<std::string> PackageBalls(const std::string& package);

} // namespace bsj
