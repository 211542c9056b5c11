// The port tester on the simulated board: one port's register test and
// cable detection (the shift check makes over 2,000 driver requests).

#include <benchmark/benchmark.h>

#include "cable/ports/LptGate.h"
#include "programs/drivertools/PortTester.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

void BM_TestAndDetectOnePort(benchmark::State& state)
{
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error);
    if (!board) {
        state.SkipWithError(error.c_str());
        return;
    }
    sim::AttachToLptGate(board, 0);
    drivertools::PortTester tester("/dev/null"); // the log lines are written, to nowhere
    tester.OpenDriver();
    for (auto _ : state) {
        tester.TestPort(false, false);
        benchmark::DoNotOptimize(tester.DetectCable());
    }
    state.SetLabel("one port");
    sim::DetachFromLptGate();
    platform::LptGateReset();
}
BENCHMARK(BM_TestAndDetectOnePort)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
