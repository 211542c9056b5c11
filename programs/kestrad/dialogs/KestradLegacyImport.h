#pragma once

#include "programs/tarkon/shell/import/LegacyImport.h"

namespace kestrad {

// The DLD import in Kestrad: every device takes its package's programmer
// setting, byte-wide devices the access mode "JTAG", every bypass register
// one bit, no "Custom" bypass patterns, a "JTAG" record's instruction in
// its first parentheses, and a "JTAG" record whose code selects nothing
// keeps no operation.
inline DldFlavour DldImportFlavour()
{
    DldFlavour f;
    f.programmerSetting = true;
    f.byteWideJtag = true;
    f.wideBypassFamily = false;
    f.customBypassPattern = false;
    f.presetBypass = false;
    f.instructionInFirstParens = true;
    return f;
}

} // namespace kestrad
