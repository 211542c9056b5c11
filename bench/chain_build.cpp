// A file build from the command line, start to exit: 1,000 copies of the
// example's fuse device U3 with its JEDEC data file, built to SVF. The
// figure is devices a second; the target is 1,300.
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
constexpr int kDevices = 1000;

struct BuildFolder {
    BuildFolder() : path(fs::temp_directory_path() / ("bench_chain_build_" + std::to_string(::getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path / "config" / "tarkon");
        std::ifstream in(kSource + "/examples/chain.xcf");
        std::stringstream example;
        example << in.rdbuf();
        std::ofstream(path / "chain.xcf") << longchain::CopiesOfU3(example.str(), kDevices);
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
    fs::path path;
};

void BM_JedecChainOf1000ToSvf(benchmark::State& state)
{
    BuildFolder folder;
    const std::vector<std::string> args = {kBin + "/tarkon", "-infile", (folder.path / "chain.xcf").string(), "-oft",
                                           "-svf", "-of", (folder.path / "chain.svf").string()};
    const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + (folder.path / "config").string(),
                                          "PATH=/usr/bin:/bin", "TMPDIR=" + folder.path.string()};
    for (auto _ : state) {
        if (programbench::RunProgram(args, env, folder.path.string()) != 0)
            state.SkipWithError("the build failed");
    }
    state.counters["devices/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kDevices, benchmark::Counter::kIsRate);
    state.counters["target devices/s"] = 1300;
    std::error_code ec;
    state.counters["svf bytes"] = static_cast<double>(fs::file_size(folder.path / "chain.svf", ec));
}
BENCHMARK(BM_JedecChainOf1000ToSvf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
BENCHMARK_MAIN();
