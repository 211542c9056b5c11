#pragma once

// The statement words of SVF and of the suite's own SVF dialect: what the
// players and the converters may meet at the start of a statement in a file
// they are to read. A word outside these (and outside a reader's own table)
// is a statement nobody here can read, so the file is refused there.
// Header-only, as HexDigits.h.

#include <string_view>

namespace bkit {

// True for the word (case ignored) that opens one of these statements.
inline bool IsSvfStatementWord(std::string_view word)
{
    static constexpr std::string_view kWords[] = {
        // IEEE 1149.1 SVF
        "ENDDR", "ENDIR", "FREQUENCY", "HDR", "HIR", "PIO", "PIOMAP", "RUNTEST", "SDR", "SIR", "STATE", "TDR",
        "TIR", "TRST",
        // the suite's writers: pins, loops, retried scans, PROM data, byte-mode
        // scans, the second header register and the I2C bus conditions; and
        // the converters' mark of a USERCODE verification
        "QOREN", "LCOUNT", "LDELAY", "LSDR", "LOOP", "ENDLOOP", "LVDS", "SOURCE", "BSDR", "BDELAY", "UHDR",
        "I2C_START", "I2C_RESTART", "I2C_STOP", "VUES",
    };
    for (std::string_view w : kWords) {
        if (w.size() != word.size())
            continue;
        std::size_t i = 0;
        while (i < w.size() && (word[i] >= 'a' && word[i] <= 'z' ? word[i] - 'a' + 'A' : word[i]) == w[i])
            ++i;
        if (i == w.size())
            return true;
    }
    return false;
}

} // namespace bkit
