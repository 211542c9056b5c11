// Scan throughput of the cable engine on the simulated board: bits per
// second and port writes per bit through the parallel cable (direct port
// access and the driver queue) and through the two USB cable libraries, and
// the cost of one short instruction and data scan.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "base/BByteBuffer.h"
#include "bench/ScanBench.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "platform/ftdi/FtcJtag.h"
#include "platform/usblink/UsbLink.h"
#include "sim/SimBoard.h"
#include "sim/SimParallelPort.h"
#include "sim/SimSession.h"

namespace {

using scanbench::Board;
using scanbench::Bytes;

enum Cable { kDirect, kQueued, kFtdi, kEzUsb };

// Sets up the engine on a fresh board; returns the simulated parallel port
// (null for the USB cables) so that its writes can be counted.
sim::SimParallelPort* Setup(Cable cable, const std::shared_ptr<sim::SimBoard>& board)
{
    // Each benchmark drives an engine of its own.
    static std::unique_ptr<cablelink::ScopedEngine> engine;
    engine.reset();
    platform::LptGateReset();
    platform::ftdi::CloseAll();
    platform::usblink::CloseAll();
    sim::SetCurrentBoard(board);
    static sim::SimParallelPort* port = nullptr;
    port = nullptr;
    platform::LptGateSetPortFactory(
        [board](int i, int& result, std::string& error) -> std::unique_ptr<platform::PortIo> {
            if (i != 0) {
                result = platform::kPortAbsent;
                error = "absent";
                return nullptr;
            }
            result = platform::kPortOk;
            auto p = std::make_unique<sim::SimParallelPort>(board);
            port = p.get();
            return p;
        });
    engine = std::make_unique<cablelink::ScopedEngine>();
    if (cable == kFtdi || cable == kEzUsb) {
        // USB cables of the simulated board, opened as a program does.
        fnSetCable("SIM");
        fnSetMaxMutexDelay(0);
        char name[256] = "FTUSB-0";
        if (cable == kEzUsb)
            std::snprintf(name, sizeof name, "EzUSB-0");
        fnEnableUSBSupport("", name);
    } else {
        fnSetCable("BRENVOK");
        fnSetOS(cable == kQueued);
    }
    fnSetEndIR(IDLE);
    fnSetEndDR(IDLE);
    fnJumpState(RESET);
    auto ir = Bytes(1, 0x02);
    jtagShiftData(0, 4, ir.get(), nullptr, nullptr);
    fnSetBufferAcess();
    return port;
}

void ScanThroughput(benchmark::State& state, Cable cable)
{
    const int bits = static_cast<int>(state.range(0));
    const bool capture = state.range(1) != 0;
    auto board = Board(bits);
    sim::SimParallelPort* port = Setup(cable, board);
    const size_t bytes = static_cast<size_t>((bits + 7) / 8);
    auto tdi = Bytes(bytes, 0xA5);
    auto tdo = Bytes(bytes, 0x00);
    const uint64_t writesBefore = port ? port->Writes() : 0;
    for (auto _ : state) {
        int r = jtagShiftData(kScanDR, bits, tdi.get(), capture ? tdo.get() : nullptr, nullptr);
        fnSetBufferAcess();
        benchmark::DoNotOptimize(r);
    }
    const double total = static_cast<double>(state.iterations()) * bits;
    state.counters["bits/s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    if (port)
        state.counters["writes/bit"] = static_cast<double>(port->Writes() - writesBefore) / total;
    sim::SetCurrentBoard(nullptr);
}

void BM_ParallelDirect(benchmark::State& s) { ScanThroughput(s, kDirect); }
void BM_ParallelQueued(benchmark::State& s) { ScanThroughput(s, kQueued); }
void BM_FtdiStandIn(benchmark::State& s) { ScanThroughput(s, kFtdi); }
void BM_EzUsbStandIn(benchmark::State& s) { ScanThroughput(s, kEzUsb); }

#define SCAN_ARGS ->Args({1000, 0})->Args({1000, 1})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_ParallelDirect) SCAN_ARGS;
BENCHMARK(BM_ParallelQueued) SCAN_ARGS;
BENCHMARK(BM_FtdiStandIn) SCAN_ARGS;
BENCHMARK(BM_EzUsbStandIn) SCAN_ARGS;

// One 8-bit instruction scan and one 32-bit data scan with compare, as an
// algorithm issues them, on the direct parallel path.
void BM_Sir8(benchmark::State& state)
{
    auto board = Board(32);
    Setup(kDirect, board);
    fnSetHIR(4, nullptr, true); // 8 bits: the device and a header
    auto ir = Bytes(1, 0x02);
    for (auto _ : state)
        benchmark::DoNotOptimize(jtagShiftData(0, 8, ir.get(), nullptr, nullptr));
    sim::SetCurrentBoard(nullptr);
}
BENCHMARK(BM_Sir8);

void BM_Sdr32Compare(benchmark::State& state)
{
    auto board = Board(32);
    Setup(kDirect, board);
    auto tdi = Bytes(4, 0x00);
    auto expected = Bytes(4, 0x00);
    auto mask = Bytes(4, 0xFF);
    for (auto _ : state)
        benchmark::DoNotOptimize(jtagShiftData(kScanDR | kScanCompare, 32, tdi.get(), expected.get(), mask.get()));
    sim::SetCurrentBoard(nullptr);
}
BENCHMARK(BM_Sdr32Compare);

} // namespace

BENCHMARK_MAIN();
