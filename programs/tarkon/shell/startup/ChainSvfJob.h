#pragma once

#include <string>

class XcfProject;

namespace tarkon {

struct ShellContext;

// One chain SVF file as the command line asks for it.
struct ChainSvfRequest {
    std::string chainFile; // the source chain file
    std::string svfFile;   // where the SVF file is written
    std::string tempDir;   // the run's private folder for per-device parts
    int svfKind = 1;       // 1 -svf, 2 -svf_rev_c, 3 -svf_rev_d, 4 -svf_rev_c_d
    int maxRowBits = 0;    // above 0: the maximum data size per row
    int showResult = 0;
};

// Builds the sequential chain SVF file of the project with the SVF
// generation engine: the builder's result, its failures reported.
int BuildChainSvf(ShellContext& context, XcfProject& project, const ChainSvfRequest& request);

} // namespace tarkon
