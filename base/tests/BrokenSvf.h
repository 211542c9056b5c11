#pragma once

// SVF files with one statement that cannot be read, shared by the tests of
// every program that plays or converts SVF: each must refuse the file and
// name the broken line. The statements around it hold on any board whose
// device (or devices in bypass) takes an 8-bit instruction.

#include <string>

namespace bkittest {

struct BrokenSvfLine {
    const char* what;
    const char* text;
    // The file ends inside it: it is the last line, without a line feed.
    bool last = false;
};

inline const BrokenSvfLine kBrokenSvfLines[] = {
    {"a letter that is no hex digit in TDI", "SDR 64 TDI (01234G89ABCDEF01);"},
    {"a letter that is no hex digit in TDO", "SDR 32 TDI (00000000) TDO (CAFE00X1);"},
    {"a character that is no hex digit in MASK", "SDR 32 TDI (00000000) TDO (CAFE0001) MASK (FFFF_FFF);"},
    {"a character that is no hex digit in SMASK", "SIR 8 TDI (FF) SMASK (F.);"},
    {"a letter that is no hex digit in a header", "HIR 8 TDI (FG);"},
    {"an unknown statement word", "SDRR 8 TDI (00);"},
    {"an unknown statement word without a value", "RUNTST IDLE 10 TCK;"},
    {"a length that is no number", "SDR 3x2 TDI (00000000);"},
    {"a field the scan does not have", "SDR 8 TDI (00) TDOO (00);"},
    {"an end state that is no state", "ENDDR FOO;"},
    {"an instruction end state that is no state", "ENDIR BOGUS;"},
    {"a path state that is no state", "STATE BOGUS;"},
    {"a path that ends in no stable state", "STATE IDLE DRSHIFT;"},
    {"a negative count", "RUNTEST -5 TCK;"},
    {"a count that is no number", "RUNTEST abc TCK;"},
    {"a frequency that is no number", "FREQUENCY xyz HZ;"},
    {"a TRST mode that is none", "TRST MAYBE;"},
    {"a PIO vector with a character that is no level", "PIO (HLQ2);"},
    {"a PIO vector with a blank inside", "PIO (H X);"},
    {"PROM data with a letter that is no hex digit", "SOURCE PROMBUFF 2 \"A5G0\";"},
    {"a negative length", "SDR -8 TDI (00);"},
    {"a value without a digit", "SDR 8 TDI ();"},
    {"a value of blanks alone", "SDR 8 TDI ( );"},
    {"a field given twice", "SDR 8 TDI (00) TDI (FF);"},
    {"a header field given twice", "HDR 8 TDI (00) TDI (00);"},
    {"a \")\" that closes no value", "SDR 8 TDI (00)) ;"},
    {"a \")\" after an end state", "ENDDR IDLE );"},
    {"a value wider than its length", "SIR 8 TDI (1FF);"},
    {"a value wider than its header of no bits", "HIR 0 TDI (1);"},
    {"a time that is infinite", "RUNTEST 1E999 SEC;"},
    {"a count with a time that is infinite", "RUNTEST 10 TCK 1E999 SEC;"},
    {"a count past 64 bits", "RUNTEST 18446744073709551626 TCK;"},
    {"a frequency that is infinite", "FREQUENCY 1E999 HZ;"},
    {"a count of clocks with an exponent", "RUNTEST 1E3 TCK;"},
    {"a count of clocks with an exponent beside a time", "RUNTEST IDLE 1.0E+2 TCK 1.00E-03 SEC;"},
    {"a statement the file ends in", "SDR 8 TDI (00)", true},
    {"a value the file ends in", "SDR 8 TDI (00", true},
};

// Lines that only look broken: SVF that every player and converter reads
// (a STATE that names none, two end states, two TRST modes), put in the
// same file as the broken ones.
inline const BrokenSvfLine kOddSvfLines[] = {
    {"a STATE that names no state", "STATE;"},
    {"an end state followed by another", "ENDDR IDLE DRPAUSE;"},
    {"two TRST modes", "TRST ON OFF;"},
    {"a time with an exponent", "RUNTEST 1.00E-03 SEC;"},
};

// The broken line is always this line of the file.
inline constexpr int kBrokenSvfLineNumber = 4;

inline std::string BrokenSvf(const BrokenSvfLine& broken)
{
    std::string text = "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (FF);\n";
    text += broken.text;
    if (!broken.last)
        text += "\nSDR 1 TDI (0);\nSTATE IDLE;\n";
    return text;
}

} // namespace bkittest
