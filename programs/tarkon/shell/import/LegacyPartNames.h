#pragma once

#include <string>

// The older part names of one CPLD family and the names under which the
// device database holds them now. Chain files, legacy chain descriptions and
// the DLD export all go through this one table.
namespace tarkon {

// The current name of an older part name (exact comparison); the name
// itself when the table does not hold it.
std::string CurrentPartName(const std::string& name);

// The part whose JTAG-capable variant a DLD file of a JTAG chain names with
// the letter A appended.
inline constexpr const char* kJtagVariantPart = "3256";
inline constexpr const char* kJtagVariantSuffix = "A";

} // namespace tarkon
