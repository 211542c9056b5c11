// The CPU-parallel cable on the simulated CPU-parallel port: a data
// register shifted a byte per clock (byte mode) against the same register
// shifted bit by bit through the cable's JTAG lines, and whole FPGA
// configurations in bytes per second; direct port access and the driver
// queue.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "base/BByteBuffer.h"
#include "bench/ScanBench.h"
#include "cable/BitOrder.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "sim/SimCpuCable.h"
#include "sim/SimSession.h"

namespace {

using scanbench::Bytes;

// Puts a simulated board and FPGA behind one simulated port and runs a cable engine on it. The
// port shares both objects with this struct, so a benchmark can read their state after a transfer.
struct Bench {
    std::shared_ptr<sim::SimBoard> board;
    std::shared_ptr<sim::SimSlaveParallelFpga> fpga;
    std::shared_ptr<sim::SimCpuCablePort> port;
    std::unique_ptr<cablelink::ScopedEngine> engine;

    // One device whose instruction 0x2 selects a register of `bits` bits.
    Bench(int bits, size_t configBytes, bool queued) : board(scanbench::Board(bits))
    {
        sim::SlaveParallelConfig config;
        config.bytes = configBytes;
        fpga = std::make_shared<sim::SimSlaveParallelFpga>(config);
        port = std::make_shared<sim::SimCpuCablePort>(board, fpga);
        // The gate is emptied first, so that nothing attached earlier remains, and the new port is
        // in place before the engine is created.
        platform::LptGateReset();
        sim::AttachPortToLptGate(port, 0);
        engine = std::make_unique<cablelink::ScopedEngine>();
        // These calls take no engine argument, so they come after the engine has been set up.
        fnSetCable("CPU Parallel");
        fnEnableCPUSupport();
        fnSetOS(queued);
        fnSetEndIR(IDLE);
        fnSetEndDR(IDLE);
    }
    ~Bench()
    {
        // The engine is destroyed while its port is still attached; only then is the gate emptied.
        engine.reset();
        platform::LptGateReset();
    }
};

void Shift(benchmark::State& state, bool byteMode, bool queued)
{
    const int bits = static_cast<int>(state.range(0));
    Bench b(bits, 16, queued);
    fnSendroSetProcessMode(false);
    fnJumpState(RESET);
    auto ir = Bytes(1, 0x02);
    // The 4-bit instruction is loaded once, before the loop, so each timed call shifts only the
    // data register it selects.
    jtagShiftData(0, 4, ir.get(), nullptr, nullptr);
    // The register lengths used, 8,000 and 80,000 bits, are multiples of 8; any remainder would be
    // lost in this division.
    auto tdi = Bytes(static_cast<size_t>(bits / 8), 0xA5);
    // The count is taken after the setup, so the writes for the reset and the instruction are left
    // out of the figure.
    const uint64_t writes = b.port->Writes();
    for (auto _ : state) {
        const int r = byteMode ? jtagShiftByteData(kScanDR, bits, tdi.get(), nullptr, nullptr)
                               : jtagShiftData(kScanDR, bits, tdi.get(), nullptr, nullptr);
        benchmark::DoNotOptimize(r);
    }
    const double total = static_cast<double>(state.iterations()) * bits;
    state.counters["bits/s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    // This shows the cost in port accesses apart from the time: 2,000 writes for 8,000 bits would
    // give 0.25.
    state.counters["writes/bit"] = static_cast<double>(b.port->Writes() - writes) / total;
}

void BM_ByteModeDirect(benchmark::State& s)
{
    Shift(s, true, false);
}
void BM_ByteModeQueued(benchmark::State& s)
{
    Shift(s, true, true);
}
void BM_BitByBitOnTheCpuCableDirect(benchmark::State& s)
{
    Shift(s, false, false);
}
void BM_BitByBitOnTheCpuCableQueued(benchmark::State& s)
{
    Shift(s, false, true);
}

BENCHMARK(BM_ByteModeDirect)->Arg(8000)->Arg(80000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByteModeQueued)->Arg(8000)->Arg(80000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitByBitOnTheCpuCableDirect)->Arg(8000)->Arg(80000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitByBitOnTheCpuCableQueued)->Arg(8000)->Arg(80000)->Unit(benchmark::kMicrosecond);

// A whole configuration run from a bitstream file: reset, data, start-up.
void Configure(benchmark::State& state, bool queued)
{
    const size_t payload = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> data(payload);
    // A repeatable pattern that starts 3, 10, 17. As 7 is odd, it passes through all 256 byte
    // values before it repeats.
    for (size_t i = 0; i < payload; ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    const std::vector<uint8_t> pins = sim::SimSlaveParallelFpga::Bitstream(data);
    // The FPGA is told to expect the length of the finished bitstream, not that of the payload it
    // was made from.
    Bench b(8, pins.size(), queued);
    const std::string file = "/tmp/bench_cpucable_" + std::to_string(getpid()) + ".bin";
    {
        // The braces close the stream, so the whole file is on disk before the engine opens it.
        // Each byte is stored with its bits reversed: 0x01 for the pins becomes 0x80 in the file.
        std::ofstream out(file, std::ios::binary);
        for (uint8_t p : pins)
            out.put(static_cast<char>(cablelink::ReverseBits(p)));
    }
    fnSendroSetProcessMode(true);
    std::vector<unsigned char> unused;
    for (auto _ : state) {
        const int r = fnProcessByteArray(file.c_str(), "Program", unused);
        // Both sides are asked: the call must report success and the simulated FPGA must have
        // finished its configuration.
        if (r != kCableOk || !b.fpga->Done())
            state.SkipWithError("the configuration failed");
        benchmark::DoNotOptimize(r);
    }
    std::remove(file.c_str());
    // The rate counts the bytes of the whole bitstream, not only the payload.
    state.counters["bytes/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(pins.size()), benchmark::Counter::kIsRate);
}

void BM_ConfigurationDirect(benchmark::State& s)
{
    Configure(s, false);
}
void BM_ConfigurationQueued(benchmark::State& s)
{
    Configure(s, true);
}
BENCHMARK(BM_ConfigurationDirect)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigurationQueued)->Arg(65536)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
