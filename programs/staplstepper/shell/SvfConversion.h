#pragma once

#include <string>
#include <vector>

namespace staplstepper {

// The conversion of an SVF file into a STAPL file by the converter svf2stp,
// a program of its own installed beside this one: found beside the program,
// else on the search path.
std::string FindSvfConverter(const std::string& programDirectory);

// The STAPL name proposed for a source: its last extension replaced by
// ".stp" (or ".stp" added), its case kept.
std::string ProposedStaplName(const std::string& svfPath);

struct SvfConversion {
    std::string tool;   // the converter; empty when there is none
    std::string source; // the SVF file
    std::string output; // the STAPL file to write
    bool comments = false;
};

// What is wrong before the converter may run: the message for the user,
// empty when it may. The output is not touched (the converter writes it).
std::string CheckSvfConversion(const SvfConversion& conversion);
// The converter's arguments: -if <source> -of <output> [-comment].
std::vector<std::string> SvfConverterArguments(const SvfConversion& conversion);
// Runs the converter (an argument vector, no shell) in the program
// directory and waits for it; the message for the user about the result.
std::string RunSvfConversion(const SvfConversion& conversion, const std::string& workDir, bool* succeeded = nullptr);

} // namespace staplstepper
