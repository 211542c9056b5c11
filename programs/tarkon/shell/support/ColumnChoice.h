#pragma once

#include <string>
#include <vector>

namespace tarkon {

struct ShellContext;

// The chain grid's columns: "Device List" always first, then the columns
// the user chose from the fixed vocabulary, in the user's order.
const std::vector<std::string>& ColumnVocabulary();
inline constexpr const char* kFixedColumn = "Device List";

// The columns shown after the fixed one, and those offered besides.
std::vector<std::string> DisplayedColumns(const std::vector<std::string>& titles);
std::vector<std::string> AvailableColumns(const std::vector<std::string>& titles);

// The fixed column and the chosen ones, stored in section "Column"; the
// titles as the program keeps them from now on.
std::vector<std::string> SaveColumns(ShellContext& context, const std::vector<std::string>& displayed);

} // namespace tarkon
