#pragma once

#include <string>

namespace base {

// A number in exponent form, as "%.<precision>e" prints it, but with an
// exponent of at least three digits ("1.00e+006", "1.00E-003"): the form the
// suite's SVF, STAPL and vector files carry, which glibc does not print by
// itself. Infinities and NaNs come out as printf writes them. A negative
// precision counts as 0.
std::string FormatExponent(double value, int precision = 2, bool upperCase = false);

} // namespace base
