#pragma once

#include <memory>
#include <string>

class XcfProject;

namespace tarkon {

struct ShellContext;

// One chain SVF file as the command line asks for it.
struct ChainSvfRequest {
    std::string chainFile; // the source chain file
    std::string svfFile;   // where the SVF file is written
    std::string svfName;   // its name in the headers (empty: svfFile)
    int svfKind = 1;       // 1 -svf, 2 -svf_rev_c, 3 -svf_rev_d, 4 -svf_rev_c_d
    int maxRowBits = 0;    // above 0: the maximum data size per row
    bool turbo = false;    // turbo (concurrent) rather than sequential
    unsigned char showResult = 0;
};

// Builds the chain SVF file of the project with the SVF generation engine
// and cleans up after it: the builder's result, its failures reported. The
// engine works on a copy of project, or on the project given up to it.
int BuildChainSvf(ShellContext& context, XcfProject& project, const ChainSvfRequest& request);
int BuildChainSvf(ShellContext& context, std::unique_ptr<XcfProject> project, const ChainSvfRequest& request);

} // namespace tarkon
