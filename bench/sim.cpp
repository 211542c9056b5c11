// Speed of the simulated board: TCK edges per second at pin level (the
// simulated parallel port, alone and under LptGate's queue) and bits per
// second at shift level, for chains of 1, 4 and 16 devices.

#include <benchmark/benchmark.h>

#include <memory>

#include "cable/ports/LptGate.h"
#include "sim/SimParallelPort.h"
#include "sim/SimSession.h"
#include "sim/SimShiftPort.h"

namespace {

std::shared_ptr<sim::SimBoard> Chain(int devices)
{
    auto board = std::make_shared<sim::SimBoard>();
    for (int i = 0; i < devices; ++i) {
        sim::DeviceDescription d;
        d.name = "D" + std::to_string(i);
        d.irLength = 8;
        d.idcode = 0x10000EFBu + (static_cast<uint32_t>(i) << 12);
        d.boundaryLength = 256;
        d.instructions.push_back({"IDCODE", sim::BitsFromValue(0x01, 8), "IDCODE", sim::Action::None});
        d.instructions.push_back({"SAMPLE", sim::BitsFromValue(0x02, 8), "BOUNDARY", sim::Action::None});
        sim::CompleteDescription(d);
        board->Chain().Add(std::make_unique<sim::SimDevice>(d));
    }
    // Into Shift-DR with IDCODE selected: the scans below only shift.
    sim::SimShiftPort(board).MoveTms(0b0010011111, 10);
    return board;
}

void PinLevelEdges(benchmark::State& state)
{
    auto board = Chain(static_cast<int>(state.range(0)));
    sim::SimParallelPort port(board);
    uint8_t tdi = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            tdi ^= (i & 3) == 0;
            port.Write(platform::PortRegister::Data, tdi);
            port.Write(platform::PortRegister::Data, tdi | 0x02);
            benchmark::DoNotOptimize(port.Read(platform::PortRegister::Status));
        }
    }
    state.counters["edges/s"] = benchmark::Counter(2000.0 * state.iterations(), benchmark::Counter::kIsRate);
}

void PinLevelThroughLptGate(benchmark::State& state)
{
    auto board = Chain(static_cast<int>(state.range(0)));
    platform::LptGateReset();
    sim::AttachToLptGate(board);
    boolIOCtrlInit(4000);
    for (auto _ : state) {
        // One scan's worth: 1000 clocks with a TDO sample each, one batch.
        for (int i = 0; i < 1000; ++i) {
            const unsigned char tdi = (i & 5) == 1;
            boolIOCtrlRead(tdi);
            boolIOCtrl(tdi | 0x02);
        }
        nBufferAccess();
        benchmark::DoNotOptimize(nReadBuffIndex(999));
        fnSetBufferIndex(0);
    }
    state.counters["edges/s"] = benchmark::Counter(2000.0 * state.iterations(), benchmark::Counter::kIsRate);
    platform::LptGateReset();
}

void ShiftLevelBits(benchmark::State& state)
{
    auto board = Chain(static_cast<int>(state.range(0)));
    sim::SimShiftPort port(board);
    std::vector<uint8_t> tdi(512, 0x5A);
    std::vector<uint8_t> tdo(512);
    for (auto _ : state) {
        port.Shift(tdi.data(), tdo.data(), 4096, false);
        benchmark::DoNotOptimize(tdo.data());
    }
    state.counters["bits/s"] = benchmark::Counter(4096.0 * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(PinLevelEdges)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(PinLevelThroughLptGate)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(ShiftLevelBits)->Arg(1)->Arg(4)->Arg(16);

BENCHMARK_MAIN();
