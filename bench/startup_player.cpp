// The player's side of the start-up bench: the SVF player's program from
// start to exit on a file of one scan, beside OpenOCD's whole start with its
// `init` on the same file (dummy adapter), where `openocd` is on PATH. The
// runs alternate, so that what else the machine does weighs on both alike;
// each is timed by the launcher from its start to its end. The target: the
// player's program starts in no more time than OpenOCD's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ProgramBench.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 41;

void BM_PlayerStartBesideOpenOcd(benchmark::State& state)
{
    const std::string openocd = programbench::OnPath("openocd");
    if (openocd.empty()) {
        state.SkipWithError("openocd is not on PATH");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("bench_startup_player_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string svf = (dir / "one_scan.svf").string();
    std::ofstream(svf) << "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (FF);\n"
                          "SDR 64 TDI (FFFFFFFFFFFFFFFF) TDO (FFFFFFFFFFFFFFFF) MASK (FFFFFFFFFFFFFFFF);\n";
    const std::string player =
        (fs::read_symlink("/proc/self/exe").parent_path() / "bench_svfplayer_child").string();
    const std::vector<std::string> playerArgs = {player, svf};
    const std::vector<std::string> openocdArgs = {openocd, "-c", "adapter driver dummy", "-c", "adapter speed 1000",
                                                  "-c", "transport select jtag", "-c", "jtag newtap x tap -irlen 8",
                                                  "-c", "init", "-c", "svf " + svf + " -quiet", "-c", "shutdown"};
    std::vector<double> ours, theirs, oursCpu, theirsCpu;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            const programbench::Figures a = programbench::Measure(playerArgs);
            const programbench::Figures b = programbench::Measure(openocdArgs);
            if (!a.ran || a.code != 0 || !b.ran || b.code != 0) {
                state.SkipWithError("a play failed");
                fs::remove_all(dir);
                return;
            }
            ours.push_back(a.seconds * 1000);
            theirs.push_back(b.seconds * 1000);
            oursCpu.push_back(a.cpuSeconds * 1000);
            theirsCpu.push_back(b.cpuSeconds * 1000);
        }
        state.SetIterationTime(programbench::Median(ours) / 1000);
    }
    state.counters["player_ms"] = programbench::Median(ours);
    state.counters["player_best_ms"] = *std::min_element(ours.begin(), ours.end());
    state.counters["player_cpu_ms"] = programbench::Median(oursCpu);
    state.counters["openocd_ms"] = programbench::Median(theirs);
    state.counters["openocd_best_ms"] = *std::min_element(theirs.begin(), theirs.end());
    state.counters["openocd_cpu_ms"] = programbench::Median(theirsCpu);
    const double times = programbench::Median(ours) / programbench::Median(theirs);
    state.counters["times_openocd"] = times;
    state.counters["within_target"] = times <= 1 ? 1 : 0;
    fs::remove_all(dir);
}
BENCHMARK(BM_PlayerStartBesideOpenOcd)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
