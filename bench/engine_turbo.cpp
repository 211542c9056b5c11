// examples/turbo.xcf on sim/boards/fuse_chain8.json, run by the tarkon
// program in turbo and in sequential mode: the seconds a run takes and the
// TAP updates the board saw (each an instruction or data scan that reached
// a device), reported per run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/ProgramBench.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = TARKON_BIN_DIR;
const std::string kSource = TARKON_SOURCE_DIR;

// The sum of one counter over the board's devices in the dump.
long long Sum(const std::string& dump, const std::string& counter)
{
    long long total = 0;
    const std::string key = "\"" + counter + "\": ";
    for (std::size_t at = dump.find(key); at != std::string::npos; at = dump.find(key, at + 1))
        total += std::stoll(dump.substr(at + key.size()));
    return total;
}

void Run(benchmark::State& state, const char* processType)
{
    const fs::path dir = fs::temp_directory_path() / ("bench_turbo_" + std::to_string(::getpid()));
    fs::create_directories(dir / "run");
    const std::string dump = (dir / "state.json").string();
    long long updates = 0;
    for (auto _ : state) {
        const int code = programbench::RunProgram(
            {kBin + "/tarkon", "-infile", "examples/turbo.xcf", "-processtype", processType, "-cabletype", "SIM", "-o"},
            {"XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_RUNTIME_DIR=" + (dir / "run").string(),
             "PATH=/usr/bin:/bin", "TARKON_SIM_BOARD=" + kSource + "/sim/boards/fuse_chain8.json",
             "TARKON_SIM_DUMP=" + dump},
            kSource);
        if (code != 0) {
            state.SkipWithError("tarkon did not program the board");
            break;
        }
        std::ifstream in(dump);
        std::stringstream text;
        text << in.rdbuf();
        updates = Sum(text.str(), "irUpdates") + Sum(text.str(), "drUpdates");
    }
    state.counters["tapUpdates"] = static_cast<double>(updates);
    fs::remove_all(dir);
}

void BM_FuseChain8Turbo(benchmark::State& state)
{
    Run(state, "turbo");
}
void BM_FuseChain8Sequential(benchmark::State& state)
{
    Run(state, "sequential");
}
BENCHMARK(BM_FuseChain8Turbo)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_FuseChain8Sequential)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
