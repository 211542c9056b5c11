// SVF generation: a sequential chain of 20 fuse-array devices, one of
// 16,000 (its file grows with the square of its length, its memory must
// not), and the merger joining a 200 MB device part into a chain file.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

#include "bench/ProgramBench.h"
#include "programs/tarkon/svf/tests/SvfTestSupport.h"

namespace {

void BM_SequentialChainOf20Devices(benchmark::State& state)
{
    svftest::SvfShell s;
    XcfProject project;
    XcfChain* chain = project.NewChain();
    chain->SetComm("JTAG");
    for (int i = 0; i < 20; ++i)
        svftest::AddFuseDevice(chain, i + 1, "Erase,Program,Verify", svftest::kData + "u3.jed");
    const std::string out = s.shell.folder.File("chain.svf");
    for (auto _ : state) {
        CGenerateSVFDlg engine(s.shell.context);
        engine.SetProject(&project);
        engine.BuildIscChain();
        if (engine.BuildSequentialChainSVF(out.c_str(), 0) < 0)
            state.SkipWithError("the build failed");
        engine.DeleteTempFiles();
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out));
}
BENCHMARK(BM_SequentialChainOf20Devices)->Unit(benchmark::kMillisecond);

// Every device programmed: each one's header and trailer hold the bypass
// bits of all the others. The build runs in a program of its own; the
// counters give its peak memory and what the build added to the project's.
void BM_SequentialChainOf16000Devices(benchmark::State& state)
{
    svftest::SvfShell s;
    const std::string out = s.shell.folder.File("chain.svf");
    const std::string before = s.shell.folder.File("before.txt");
    const std::vector<std::string> args = {std::string(TARKON_BIN_DIR) + "/bench_svf_generation_child",
                                           std::to_string(state.range(0)), out, before};
    programbench::Figures figures;
    for (auto _ : state) {
        figures = programbench::Measure(args, programbench::RunOptions{nullptr, "", false});
        if (!figures.ran || figures.code != 0)
            state.SkipWithError("the build failed");
    }
    double beforeKiB = 0;
    std::ifstream(before) >> beforeKiB;
    std::error_code ec;
    state.counters["peak_MiB"] = figures.peakMiB;
    state.counters["build_MiB"] = figures.peakMiB - beforeKiB / 1024.0;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out, ec));
    state.counters["devices_per_s"] = figures.ran ? static_cast<double>(state.range(0)) / figures.seconds : 0;
    std::filesystem::remove(out, ec);
}
BENCHMARK(BM_SequentialChainOf16000Devices)->Arg(16000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_MergeA200MBPart(benchmark::State& state)
{
    svftest::SvfShell s;
    const std::string part = s.shell.folder.File("part.svf");
    {
        std::FILE* f = std::fopen(part.c_str(), "wb");
        const std::string block = "HDR 0;\r\nHIR 0;\r\nTDR 0;\r\nTIR 0;\r\nSIR\t8\tTDI  (E2);\r\n";
        const std::string row = "SDR\t32\tTDI  (A5A55A5A);\r\nRUNTEST\tIDLE\t120 TCK\t1.00E-003 SEC;\r\n";
        std::size_t written = 0;
        while (written < 200u * 1024 * 1024) {
            std::fwrite(block.data(), 1, block.size(), f);
            written += block.size();
            for (int i = 0; i < 64; ++i)
                written += std::fwrite(row.data(), 1, row.size(), f);
        }
        std::fclose(f);
    }
    CGenerateSVFDlg engine(s.shell.context);
    std::vector<SequentialSvfEntry> entries(1);
    entries[0].kind = "SVF";
    entries[0].path = part;
    entries[0].frame.tirLength = 14;
    entries[0].frame.tirPattern = std::string(14, '1');
    entries[0].frame.tdrLength = 2;
    entries[0].frame.tdrPattern = "00";
    const std::string out = s.shell.folder.File("chain.svf");
    for (auto _ : state) {
        if (engine.MergeChainSVF(1, entries, out.c_str(), "! Header\n", 1, 1) != 1)
            state.SkipWithError("the merge failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(part)));
}
BENCHMARK(BM_MergeA200MBPart)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
BENCHMARK_MAIN();
