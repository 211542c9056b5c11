#pragma once

// The tester file options that the program settings keep, section "ATE
// Parameters": the vector count per file, the HP testers' node names and
// vector timing, and the split without initialisation.

#include <string>

namespace tarkon {
struct ShellContext;
}

namespace ate {

struct AteParameters {
    unsigned long maxVectors = 20000;
    std::string tckNode = "TCK_NODE";
    std::string tmsNode = "TMS_NODE";
    std::string tdiNode = "TDI_NODE";
    std::string tdoNode = "TDO_NODE";
    std::string trstNode = "TRST_NODE";
    std::string qorenNode = "BSCAN_NODE";
    std::string enableNode = "ENABLE_NODE";
    std::string vectorCycle = "500"; // ns, 0 to 10000
    std::string vectorDelay = "400"; // ns, 0 to 10000
    bool splitWithoutInit = true;
};

// The stored values; an empty entry gives the default (for the vector count
// the caller's), "Auto Split file option" is on unless it holds another
// text than "TRUE".
AteParameters ReadAteParameters(tarkon::ShellContext& context, unsigned long callerMaxVectors);

// The text of the first value out of range ("" when all fit): vectors 0 to
// 100000000, cycle and delay whole numbers 0 to 10000.
std::string AteParametersProblem(const AteParameters& p);

// Checks every value, then writes them all; nothing is written when one is
// out of range (the problem text is returned, else ""). A value that could
// not be written gives the reason.
std::string WriteAteParameters(tarkon::ShellContext& context, const AteParameters& p);

} // namespace ate
