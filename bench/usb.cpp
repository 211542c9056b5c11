// The USB cable forms on the simulated backends: bits per second through
// each form of the shift engine, the bulk shifts and the bit-stream scans,
// and the MPSSE command bytes sent per shifted bit (the bound of a
// high-speed FTDI chip is one data byte per 8 bits, 0.125, for long scans).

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
#include "sim/SimMpsse.h"
#include "sim/SimSession.h"

namespace {

using scanbench::Board;
using scanbench::Bytes;

enum Kind { kFtdi, kEzUsb };

// A fresh engine with the USB cable of a fresh board open and DATA selected.
void Setup(Kind kind, const std::shared_ptr<sim::SimBoard>& board, int tckDelay)
{
    // Static, so the engine outlives the benchmark that made it and is replaced by the next Setup.
    // It is destroyed before the gate is reset and the backends are closed, and the new one is
    // created only after the new board is in place.
    static std::unique_ptr<cablelink::ScopedEngine> engine;
    engine.reset();
    platform::LptGateReset();
    platform::ftdi::CloseAll();
    platform::usblink::CloseAll();
    sim::SetCurrentBoard(board);
    engine = std::make_unique<cablelink::ScopedEngine>();
    fnSetCable("SIM");
    fnSetMaxMutexDelay(0);
    char name[256];
    std::snprintf(name, sizeof name, "%s", kind == kFtdi ? "FTUSB-0" : "EzUSB-0");
    fnEnableUSBSupport("", name);
    fnSetEndIR(IDLE);
    fnSetEndDR(IDLE);
    fnJumpState(RESET);
    // Shifts the four-bit instruction 0010 into the instruction register, so that the data scans
    // that follow go through the register it selects. This happens after the jump to RESET, which
    // would undo an instruction loaded earlier.
    auto ir = Bytes(1, 0x02);
    jtagShiftData(0, 4, ir.get(), nullptr, nullptr);
    // Set last, so that the caller's delay applies to the measured scans and not to the setup
    // scan.
    fnSetTCKDelay(tckDelay);
    fnSetBufferAcess();
}

// The MPSSE command bytes the simulated chip has received so far.
uint64_t CommandBytes()
{
    // The cast gives null when the current backend is not the simulated FTDI bus, and the count is
    // then 0. The figure is a running total, so callers subtract an earlier reading.
    auto* bus = dynamic_cast<sim::SimFtdiBus*>(platform::ftdi::CurrentBackend().get());
    return bus ? bus->Stats().bytesIn : 0;
}

// A jtagShiftData form: TDI `fill`, with or without a TDO buffer.
void Scan(benchmark::State& state, Kind kind, unsigned char fill, bool tdoBuffer, int tckDelay)
{
    const int bits = static_cast<int>(state.range(0));
    auto board = Board(bits);
    Setup(kind, board, tckDelay);
    const size_t bytes = static_cast<size_t>((bits + 7) / 8);
    auto tdi = Bytes(bytes, fill);
    auto tdo = Bytes(bytes, 0x00);
    // Read after Setup, so the bytes spent on opening the cable and loading the instruction are
    // not charged to the scans.
    const uint64_t before = CommandBytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(jtagShiftData(kScanDR, bits, tdi.get(), tdoBuffer ? tdo.get() : nullptr, nullptr));
        fnSetBufferAcess();
    }
    // All bits shifted over the whole run, the base of both counters: 200 iterations of 1,000 bits
    // make 200,000. If the chip received 27,000 bytes for them, cmdBytes/bit is 0.135.
    const double total = static_cast<double>(state.iterations()) * bits;
    state.counters["bits/s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    if (kind == kFtdi)
        state.counters["cmdBytes/bit"] = static_cast<double>(CommandBytes() - before) / total;
    sim::SetCurrentBoard(nullptr);
}

// The wrappers differ only in cable, TDI fill, TDO buffer and TCK delay. The two read-only ones
// hold TDI at one level, 0x00 here and 0xFF for EzUSB, while 0xA5 makes it change within each
// byte.
void BM_FtdiReadOnly(benchmark::State& s)
{
    Scan(s, kFtdi, 0x00, true, 1);
}
void BM_FtdiCapture(benchmark::State& s)
{
    Scan(s, kFtdi, 0xA5, true, 1);
}
void BM_FtdiWriteOnly(benchmark::State& s)
{
    Scan(s, kFtdi, 0xA5, false, 1);
}
void BM_EzUsbReadOnly(benchmark::State& s)
{
    Scan(s, kEzUsb, 0xFF, true, 1);
}
void BM_EzUsbCapture(benchmark::State& s)
{
    Scan(s, kEzUsb, 0xA5, true, 1);
}
// Same as the capture case except for a TCK delay of 3 instead of 1, so the gap between the two
// results is the cost of the delay.
void BM_EzUsbDelayed(benchmark::State& s)
{
    Scan(s, kEzUsb, 0xA5, true, 3);
}
void BM_EzUsbWriteOnly(benchmark::State& s)
{
    Scan(s, kEzUsb, 0xA5, false, 1);
}

// Starts with an arrow because it continues the BENCHMARK line it is placed after. The shortest
// size brings out the fixed cost per scan, the longest the cost per bit.
#define USB_ARGS ->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_FtdiReadOnly) USB_ARGS;
BENCHMARK(BM_FtdiCapture) USB_ARGS;
BENCHMARK(BM_FtdiWriteOnly) USB_ARGS;
BENCHMARK(BM_EzUsbReadOnly) USB_ARGS;
BENCHMARK(BM_EzUsbCapture) USB_ARGS;
BENCHMARK(BM_EzUsbDelayed) USB_ARGS;
BENCHMARK(BM_EzUsbWriteOnly) USB_ARGS;

// fnUSBPumpData with capture, in the shift state.
void Pump(benchmark::State& state, Kind kind)
{
    const int bits = static_cast<int>(state.range(0));
    auto board = Board(16);
    Setup(kind, board, 1);
    // The jump is made once, before the byte count is read, and the loop then pumps again and
    // again without another state change.
    fnJumpState(SHIFT_DR);
    std::vector<unsigned char> tdi(static_cast<size_t>((bits + 7) / 8), 0x3C);
    // Same length as tdi: 100,000 bits need 12,500 bytes in each direction.
    std::vector<unsigned char> tdo(tdi.size());
    const uint64_t before = CommandBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(fnUSBPumpData(tdi.data(), tdo.data(), bits, 0, 1));
    const double total = static_cast<double>(state.iterations()) * bits;
    state.counters["bits/s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    if (kind == kFtdi)
        state.counters["cmdBytes/bit"] = static_cast<double>(CommandBytes() - before) / total;
    sim::SetCurrentBoard(nullptr);
}

void BM_FtdiPump(benchmark::State& s)
{
    Pump(s, kFtdi);
}
void BM_EzUsbPump(benchmark::State& s)
{
    Pump(s, kEzUsb);
}
BENCHMARK(BM_FtdiPump)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EzUsbPump)->Arg(100000)->Unit(benchmark::kMicrosecond);

// iscShiftData with a TDO stream.
void BitStream(benchmark::State& state, Kind kind)
{
    const int bits = static_cast<int>(state.range(0));
    auto board = Board(bits);
    Setup(kind, board, 1);
    jtagShiftBitStream tdi;
    // InitBuffer sizes the stream and returns its storage, which is filled here with whole bytes,
    // rounded up from the bit count.
    std::fill_n(tdi.InitBuffer(bits), (bits + 7) / 8, static_cast<unsigned char>(0x5A));
    jtagShiftBitStream tdo;
    // The receiving stream is also sized before the loop, so the same buffer serves each
    // iteration.
    tdo.InitBuffer(bits);
    for (auto _ : state)
        benchmark::DoNotOptimize(iscShiftData(kScanDR, tdi, &tdo));
    state.counters["bits/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * bits, benchmark::Counter::kIsRate);
    sim::SetCurrentBoard(nullptr);
}

void BM_FtdiBitStream(benchmark::State& s)
{
    BitStream(s, kFtdi);
}
void BM_EzUsbBitStream(benchmark::State& s)
{
    BitStream(s, kEzUsb);
}
BENCHMARK(BM_FtdiBitStream)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EzUsbBitStream)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
