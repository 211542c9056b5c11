// The long chain build whose memory bench_svf_generation reads, in a
// program of its own: a sequential chain of DEVICES fuse-array devices,
// every one programmed, built to OUT. Before the build it writes its peak
// resident KiB so far (the project's share) into BEFORE.
//
//   bench_svf_generation_child DEVICES OUT BEFORE
//
// Exits 0 only where the build succeeded.

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "programs/tarkon/svf/tests/SvfTestSupport.h"

int main(int argc, char** argv)
{
    const int devices = argc == 4 ? std::atoi(argv[1]) : 0;
    if (devices <= 0) {
        std::fprintf(stderr, "Usage: %s DEVICES OUT BEFORE\n", argv[0]);
        return 2;
    }
    svftest::SvfShell s;
    XcfProject project;
    XcfChain* chain = project.NewChain();
    chain->SetComm("JTAG");
    for (int i = 0; i < devices; ++i)
        svftest::AddFuseDevice(chain, i + 1, "Erase,Program,Verify", svftest::kData + "u3.jed");
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::ofstream(argv[3]) << usage.ru_maxrss << "\n";
    CGenerateSVFDlg engine(s.shell.context);
    engine.SetProject(&project);
    engine.BuildIscChain();
    const bool built = engine.BuildSequentialChainSVF(argv[2], 0) >= 0;
    engine.DeleteTempFiles();
    return built ? 0 : 1;
}
