#pragma once

// The example chain with U3 as a "JTAG-STAPL" device, and the STAPL program
// for U3 alone that erases it, writes kStaplRows and verifies them.

#include <string>
#include <vector>

namespace stapltest {

inline const std::vector<std::string> kStaplRows = {"01234567", "89ABCDEF", "FFFF0000", "0000FFFF",
                                                    "DEADBEEF", "00000000", "FFFFFFFF", "5A5AA5A5"};

inline std::string U3StaplProgram()
{
    std::string p = "ACTION PROGRAM \"Program U3\" = P;\nPROCEDURE P;\nBOOLEAN R;\nINTEGER BRENVOK_LOOP = 0;\n"
                    "IRSCAN 8, $E8;\nIRSCAN 8, $ED;\nWAIT 100 CYCLES;\nIRSCAN 8, $E1;\nDRSCAN 3, #000;\n"
                    "IRSCAN 8, $E2;\n";
    for (const std::string& row : kStaplRows)
        p += "DRSCAN 32, $" + row + ";\nWAIT 100 CYCLES;\n";
    p += "IRSCAN 8, $E1;\nDRSCAN 3, #000;\nIRSCAN 8, $E3;\n";
    for (const std::string& row : kStaplRows)
        p += "DRSCAN 32, $00000000, COMPARE $" + row + ", $FFFFFFFF, R;\nIF (!R) THEN EXIT 11;\n";
    return p + "IRSCAN 8, $EF;\nEXIT 0;\nENDPROC;\n";
}

// The example chain's text with U3 playing "u3.stp" beside the chain file.
inline std::string StaplChain(std::string exampleChain)
{
    exampleChain.replace(exampleChain.find("<Name>sf256</Name>"), 18, "<Name>JTAG-STAPL</Name>");
    exampleChain.replace(exampleChain.find("<File>u3.jed</File>"), 19, "<File>u3.stp</File>");
    exampleChain.replace(exampleChain.find("<Operation>Erase,Program,Verify</Operation>"), 43,
                         "<Operation>PROGRAM \"Program U3\"</Operation>");
    return exampleChain;
}

} // namespace stapltest
