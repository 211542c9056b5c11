#pragma once

// Small STAPL programs for the tests: one procedure run by action A.

#include <string>

namespace stapltest {

// A program whose action A runs one procedure P with the body given.
inline std::string OneProcedure(const std::string& body, const std::string& declarations = "")
{
    return "ACTION A = P;\nPROCEDURE P;\n" + declarations + body + "ENDPROC;\n";
}

} // namespace stapltest
