// The Java cable bridge on the simulated board: data-register shifts per
// second through the example chain (two devices bypassed), and loading the
// example chain's device list.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "programs/bridge/ScopexBridge.h"

namespace {

const std::string kBin = TARKON_BIN_DIR;
const std::string kExample = std::string(TARKON_SOURCE_DIR) + "/examples/chain.xcf";

void BM_ShiftDR(benchmark::State& state)
{
    bridge::ScopexBridge b;
    b.SetCablePort(0x378);
    if (b.SetCableType("SIM") < 0 || b.LoadXCFFile(kBin.c_str(), kExample.c_str()) != 0) {
        state.SkipWithError(b.GetErrorMessage().c_str());
        return;
    }
    b.ResetHeaderTrailer();
    b.SetTargetDevice(2);
    b.ENDDR(IDLE);
    const int bits = static_cast<int>(state.range(0));
    const std::vector<uint8_t> tdi(static_cast<std::size_t>((bits + 7) / 8), 0xA5);
    std::vector<uint8_t> tdo;
    for (auto _ : state) {
        b.ShiftDR(bits, tdi.data(), tdi.size(), tdo);
        benchmark::DoNotOptimize(tdo.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items: ShiftDR calls");
    b.Close();
}
BENCHMARK(BM_ShiftDR)->Arg(32)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_LoadXCFFile(benchmark::State& state)
{
    bridge::ScopexBridge b;
    for (auto _ : state)
        benchmark::DoNotOptimize(b.LoadXCFFile(kBin.c_str(), kExample.c_str()));
}
BENCHMARK(BM_LoadXCFFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
