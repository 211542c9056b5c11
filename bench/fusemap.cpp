// A full programming pass of the fuse-map engine (JEDEC file to programming and verify data)
// and a read-back pass (response rows to a JEDEC file) on synthetic square devices.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "fusemap/engine/fmap_dll.h"

namespace {

// Builds a square device of n by n fuses as three matching files in a temporary directory, which
// both benchmarks pass to KORDEL_IN and KORDEL_OUT by path. The constructor runs before the timed
// loops, so writing the files is not measured. The passes put their results into the same
// directory, and the destructor removes it with everything in it.
struct Device {
  std::string dir;
  long rows;
  explicit Device(long n) : rows(n) {
    // mkdtemp overwrites the six X in place, so it needs this writable copy of the path.
    std::string t = (std::filesystem::temp_directory_path() / "fmapbench.XXXXXX").string();
    dir = ::mkdtemp(t.data());
    const long fuses = n * n;
    std::ofstream jdf(dir + "/square.jdf");
    jdf << "0\n1 1\n64\n" << fuses << "\n" << fuses << " 4 " << n << " " << n
        << "\n0\n0\n0\n0\n-2\n0\n0\n0 " << n - 1 << "\n-1 0\n" << n
        << "\n0 0 0 0\n0\n1\n0\n0\n0\n0\n0\n0\n0\n0\n";
    // The fixed seed gives the same fuse pattern on every run, which keeps timings comparable.
    std::mt19937 rng(7);
    std::string body = "\x02*\nQF" + std::to_string(fuses) + "*\nF0*\n";
    // One L field holds 64 fuses and the second bound of the inner loop cuts the last one short: n
    // = 250 gives 62500 fuses, so the field L62464 has 36 digits.
    for (long f = 0; f < fuses; f += 64) {
      body += "L" + std::to_string(f) + " ";
      for (long i = f; i < f + 64 && i < fuses; ++i) body += static_cast<char>('0' + (rng() & 1));
      body += "*\n";
    }
    body += "\x03";
    std::ofstream(dir + "/square.jed", std::ios::binary) << body << "0000\n";
    // The response a device gives back: each programming row, last register bit first.
    std::ofstream rsp(dir + "/square.rsp", std::ios::binary);
    for (long r = 0; r < n; ++r) {
      rsp << "\n\t" << r << "\n";
      for (long i = 0; i < n; ++i) rsp << static_cast<char>('0' + (rng() & 1));
    }
    rsp << "\n";
  }
  ~Device() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_ProgramPass(benchmark::State& state) {
  Device dev(state.range(0));
  std::string name = "square";
  PLD_Dev pld{name.data(), 6};
  for (auto _ : state) {
    int r = KORDEL_IN(&pld, (dev.dir + "/square.jed").c_str(), "p", (dev.dir + "/result.txt").c_str(), "",
                      dev.dir.c_str(), dev.dir.c_str());
    if (r != 0) state.SkipWithError("KORDEL_IN failed");
  }
  // N is the number of fuses, not the side: Arg(1000) reports 1000000, so oN fits time per fuse.
  state.SetComplexityN(state.range(0) * state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_ProgramPass)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_ReadBackPass(benchmark::State& state) {
  Device dev(state.range(0));
  std::string name = "square";
  PLD_Dev pld{name.data(), 6};
  for (auto _ : state) {
    uint32_t checksum = 0;
    int r = KORDEL_OUT(&pld, (dev.dir + "/square.rsp").c_str(), (dev.dir + "/back.jed").c_str(), &checksum, "r",
                       (dev.dir + "/result.txt").c_str(), "", dev.dir.c_str(), dev.dir.c_str(), nullptr, nullptr);
    if (r != 0) state.SkipWithError("KORDEL_OUT failed");
  }
  state.SetComplexityN(state.range(0) * state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_ReadBackPass)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
