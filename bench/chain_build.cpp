// A file build from the command line, start to exit: copies of the
// example's fuse device U3 with its JEDEC data file, built to SVF. The
// figures are devices a second (1,000 devices; the target is 1,300) and the
// program's peak memory for long chains read from their file (16,000
// devices; the target is 64 MiB, whether two devices are programmed or all).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/LongChainFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = TARKON_BIN_DIR;
const std::string kSource = TARKON_SOURCE_DIR;

struct BuildFolder : benchchain::BuildFolder {
    BuildFolder(int devices, int programmed) : benchchain::BuildFolder(kSource, devices, programmed) {}
    int Run(double* peakMiB = nullptr) const { return benchchain::BuildFolder::Run(kBin, peakMiB); }
};

void BM_JedecChainOf1000ToSvf(benchmark::State& state)
{
    constexpr int kDevices = 1000;
    BuildFolder folder(kDevices, kDevices);
    for (auto _ : state) {
        if (folder.Run() != 0)
            state.SkipWithError("the build failed");
    }
    state.counters["devices/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kDevices, benchmark::Counter::kIsRate);
    state.counters["target devices/s"] = 1300;
    std::error_code ec;
    state.counters["svf bytes"] = static_cast<double>(fs::file_size(folder.path / "chain.svf", ec));
}
BENCHMARK(BM_JedecChainOf1000ToSvf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A long chain read from its file: the program's peak memory. Arguments:
// the devices, and how many of them are programmed (the rest in bypass).
void BM_ChainFileToSvfPeakMemory(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    BuildFolder folder(devices, static_cast<int>(state.range(1)));
    std::error_code ec;
    const double chainBytes = static_cast<double>(fs::file_size(folder.path / "chain.xcf", ec));
    double peak = 0;
    for (auto _ : state) {
        if (folder.Run(&peak) != 0)
            state.SkipWithError("the build failed");
    }
    state.counters["peak_MiB"] = peak;
    state.counters["target_MiB"] = devices <= 16000 ? 64 : 0;
    state.counters["chain_MB"] = chainBytes / 1e6;
    state.counters["svf_MB"] = static_cast<double>(fs::file_size(folder.path / "chain.svf", ec)) / 1e6;
    state.counters["devices/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * devices, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChainFileToSvfPeakMemory)
    ->Args({16000, 16000})
    ->Args({16000, 2})
    ->Args({65535, 2})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
BENCHMARK_MAIN();
