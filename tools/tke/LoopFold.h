#pragma once

// The loop folding of svf2tke10 and svf2tke11: runs of SVF statements that
// repeat with the same instruction sequence become one REPEAT loop whose
// varying scan values follow it as value lines.

#include <string>

namespace tke {

// Folds `svf` into `folded`; false (and `folded` untouched) when no run
// repeats at least three times.
bool FoldLoops(const std::string& svf, std::string& folded);

} // namespace tke
