#pragma once

// The two converter commands of embedded file generation without their
// windows: TKE to HEX (the console converter of the chosen player version,
// its messages shown through the sinks) and composite files to JEDEC files
// with their checksum. The dialogs hold the form and call these.

#include <string>
#include <vector>

namespace tarkon {
struct ShellContext;
}

namespace tarkon::embedded {

// The player versions in list order, each with its converter below the
// program folder. V9 and V11 have no converter of the suite.
struct TkeVersion {
    const char* text;
    const char* converter;
};
const std::vector<TkeVersion>& TkeVersions();

struct TkeToHexForm {
    std::string version;
    std::string tkeFile;
    std::string hexFile;
};
// The form as it opens: the version that begins with `version` (any case;
// the first otherwise), the TKE file and the C file named after it. Either
// may be null.
TkeToHexForm InitTkeToHex(const char* version, const char* tkeFile);

// Generate: the checks, then the converter with the two paths. -1 when a
// check failed (its message shown), else the converter's exit code (-1 also
// when it could not run).
int GenerateTkeToHex(ShellContext& context, const TkeToHexForm& form);

struct CompositeForm {
    std::string compositeFile;
    std::string jedecFile;
    bool checksumOnly = false;
};
// The JEDEC file proposed for a composite file: its last extension
// replaced by ".jed".
std::string ProposedJedec(const std::string& composite);

// Convert: 0 on success (the checksum in the message), -1 otherwise.
int ConvertComposite(ShellContext& context, const CompositeForm& form);

} // namespace tarkon::embedded
