// A file build from the command line, start to exit: copies of the
// example's fuse device U3 with its JEDEC data file, built to SVF. The
// figures are devices a second (1,000 devices; the target is 1,300) and the
// program's peak memory for long chains read from their file (16,000
// devices; the target is 64 MiB, whether two devices are programmed or all).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/ProgramBench.h"
#include "programs/tarkon/shell/startup/tests/LongChain.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = TARKON_BIN_DIR;
const std::string kSource = TARKON_SOURCE_DIR;

struct BuildFolder {
    BuildFolder(int devices, int programmed)
        : path(fs::temp_directory_path() / ("bench_chain_build_" + std::to_string(::getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path / "config" / "tarkon");
        std::ifstream in(kSource + "/examples/chain.xcf");
        std::stringstream example;
        example << in.rdbuf();
        std::ofstream(path / "chain.xcf") << longchain::CopiesOfU3(example.str(), devices, programmed);
        // A data file as a user's is: written a while before the build.
        fs::copy_file(kSource + "/examples/u3.jed", path / "u3.jed");
        fs::last_write_time(path / "u3.jed", fs::file_time_type::clock::now() - std::chrono::hours(1));
        // The build's scratch files go to the working folder: this one.
        std::ofstream(path / "config" / "tarkon" / "Tarkon.ini")
            << "[Directory]\r\nWorking Directory=" << path.string() << "\r\n";
    }
    ~BuildFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // tarkon -infile chain.xcf -oft -svf -of chain.svf, as a user starts it.
    int Run(double* peakMiB = nullptr) const
    {
        const std::vector<std::string> args = {kBin + "/tarkon", "-infile", (path / "chain.xcf").string(), "-oft",
                                               "-svf", "-of", (path / "chain.svf").string()};
        const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + (path / "config").string(),
                                              "XDG_STATE_HOME=" + (path / "state").string(), "PATH=/usr/bin:/bin",
                                              "TMPDIR=" + path.string()};
        return programbench::RunProgram(args, env, path.string(), peakMiB);
    }
    fs::path path;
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
