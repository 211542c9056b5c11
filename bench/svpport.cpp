// The execution interface: how fast the SVF writer turns long DR rows into
// text (MB of SVF per second), how fast the STAPL and TKE writers take long
// DR rows (MB of scan data per second, with and without compression), how
// fast ACA compression runs, and how many live calls per second it makes
// on the simulated "SIM" cable.

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "algorithm/SvpAca.h"
#include "algorithm/SvpPort.h"
#include "base/BByteBuffer.h"
#include "cable/CableLink.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

std::unique_ptr<BByteBuffer> Bytes(size_t n)
{
    auto b = std::make_unique<BByteBuffer>();
    BByteBuffer* last = b.get();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char v = static_cast<unsigned char>(i * 37 + 11);
        if (!last->WriteData(v))
            (last = last->AllocateNewBlock())->WriteData(v);
    }
    return b;
}

std::unique_ptr<BByteBuffer> Row(std::initializer_list<unsigned char> bytes)
{
    auto b = std::make_unique<BByteBuffer>();
    for (unsigned char v : bytes)
        b->WriteData(v);
    return b;
}

// One SDR statement of a row of range(0) bits, with TDO and MASK, per
// iteration; the text goes to /dev/null, appended, so only writing counts.
void BM_SvfSdrRow(benchmark::State& state)
{
    const int bits = static_cast<int>(state.range(0));
    const size_t bytes = (static_cast<size_t>(bits) + 7) / 8;
    auto tdi = Bytes(bytes);
    auto tdo = Bytes(bytes);
    auto mask = Bytes(bytes);
    SvpPort port;
    port.SetSVFFilename("/dev/null");
    if (port.WriteSVF(2, false) != 0) {
        state.SkipWithError("/dev/null cannot be opened");
        return;
    }
    // Three rows of two digits a byte, and a line break every 40 bytes.
    const double text = 3.0 * (2.0 * bytes + 6.0 * bytes / 40.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(port.SDRVerify(bits, tdi.get(), tdo.get(), mask.get()));
    state.SetBytesProcessed(static_cast<int64_t>(text * state.iterations()));
    state.counters["Mbit"] = bits / 1.0e6;
    port.WriteSVF(0, false);
}
BENCHMARK(BM_SvfSdrRow)->Arg(1000000)->Arg(4000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// Fuse-like scan data: mostly erased (0xFF) bytes with programmed ones
// scattered among them, as a device's array rows look.
std::unique_ptr<BByteBuffer> FuseRow(size_t n)
{
    std::mt19937 g(static_cast<unsigned>(n));
    auto b = std::make_unique<BByteBuffer>();
    BByteBuffer* last = b.get();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char v = g() % 4 ? 0xFF : static_cast<unsigned char>(g());
        if (!last->WriteData(v))
            (last = last->AllocateNewBlock())->WriteData(v);
    }
    return b;
}

// One DR scan of range(1) bits per iteration into a STAPL statement, with
// array data compressed (range(0) 1) or hexadecimal (0); appended to
// /dev/null, so only writing counts.
void BM_StaplSdrRow(benchmark::State& state)
{
    const bool aca = state.range(0) != 0;
    const int bits = static_cast<int>(state.range(1));
    auto tdi = FuseRow((static_cast<size_t>(bits) + 7) / 8);
    SvpPort port;
    port.SetSTAPLFilename("/dev/null");
    if (port.WriteSTAPL(2) != 0) {
        state.SkipWithError("/dev/null cannot be opened");
        return;
    }
    port.setSTAPLWriteACAFormat(aca);
    for (auto _ : state)
        if (port.SDR(bits, tdi.get(), nullptr, nullptr) != 0)
            state.SkipWithError("the scan was not written");
    state.SetBytesProcessed(static_cast<int64_t>(bits / 8) * state.iterations());
    state.counters["Mbit"] = bits / 1.0e6;
    port.WriteSTAPL(0);
}
BENCHMARK(BM_StaplSdrRow)
    ->ArgsProduct({{0, 1}, {1000000, 4000000, 10000000}})
    ->ArgNames({"aca", "bits"})
    ->Unit(benchmark::kMillisecond);

// The same into a TKE 12.1 file, rows compressed (range(0) 1) or plain.
void BM_TkeSdrRow(benchmark::State& state)
{
    const bool compress = state.range(0) != 0;
    const int bits = static_cast<int>(state.range(1));
    auto tdi = FuseRow((static_cast<size_t>(bits) + 7) / 8);
    SvpPort port;
    port.SetTKEFilename("/dev/null");
    if (port.WriteTKE(2, 0, nullptr, compress) != 0) {
        state.SkipWithError("/dev/null cannot be opened");
        return;
    }
    for (auto _ : state)
        if (port.SDR(bits, tdi.get(), nullptr, nullptr) != 0)
            state.SkipWithError("the scan was not written");
    state.SetBytesProcessed(static_cast<int64_t>(bits / 8) * state.iterations());
    state.counters["Mbit"] = bits / 1.0e6;
    port.WriteTKE(0);
}
BENCHMARK(BM_TkeSdrRow)
    ->ArgsProduct({{0, 1}, {1000000, 4000000, 10000000}})
    ->ArgNames({"compress", "bits"})
    ->Unit(benchmark::kMillisecond);

// ACA compression of range(1) bytes of fuse-like (range(0) 0), random (1)
// or periodic (2) data.
void BM_AcaCompress(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(1));
    std::vector<unsigned char> data(n);
    std::mt19937 g(3);
    for (size_t i = 0; i < n; ++i) {
        switch (state.range(0)) {
        case 0: data[i] = g() % 4 ? 0xFF : static_cast<unsigned char>(g()); break;
        case 1: data[i] = static_cast<unsigned char>(g()); break;
        default: data[i] = static_cast<unsigned char>(i * 37 + 11); break;
        }
    }
    std::vector<unsigned char> out(n + n / 4 + 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(jam_compress_aca(data.data(), static_cast<long>(n), out.data(),
                                                  static_cast<long>(out.size()), 2));
    state.SetBytesProcessed(static_cast<int64_t>(n) * state.iterations());
}
BENCHMARK(BM_AcaCompress)
    ->ArgsProduct({{0, 1, 2}, {1 << 20, 16 << 20}})
    ->ArgNames({"kind", "bytes"})
    ->Unit(benchmark::kMillisecond);

// The default board on the "SIM" cable, each port write sent at once (a
// queued write that no read follows would only be counted, never sent).
void UseSimCable()
{
    static std::shared_ptr<sim::SimBoard> board;
    std::string error;
    board = sim::SimBoard::Parse(sim::DefaultBoardText(), "bench", error);
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    fnSetHDR(0, nullptr, true);
    fnSetHIR(0, nullptr, true);
    fnSetTDR(2, nullptr, true);
    const unsigned char bypass[] = {0x3F, 0xFF};
    fnSetTIR(14, bypass, true);
    fnSetEndIR(IDLE);
    fnSetEndDR(IDLE);
}

// A port on that cable, its TAPs reset.
struct LivePort {
    LivePort()
    {
        UseSimCable();
        port.InitInterface(JTAG_1149_1);
        fnSetOS(false);
        port.InitState(STATE_UNDEFINED);
    }
    SvpPort port;
};

void BM_LiveSir8(benchmark::State& state)
{
    LivePort live;
    SvpPort& port = live.port;
    auto ir = Row({0xE5});
    for (auto _ : state)
        benchmark::DoNotOptimize(port.SIR(8, ir.get(), nullptr, nullptr));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveSir8);

void BM_LiveSdrVerify32(benchmark::State& state)
{
    LivePort live;
    SvpPort& port = live.port;
    port.SIR(8, Row({0x01}).get(), nullptr, nullptr); // IDCODE of U3
    auto zeros = Row({0x00, 0x00, 0x00, 0x00});
    auto expected = Row({0x3C, 0x7E, 0x2E, 0xFB});
    auto mask = Row({0xFF, 0xFF, 0xFF, 0xFF});
    for (auto _ : state)
        if (port.SDRVerify(32, zeros.get(), expected.get(), mask.get()) != 0)
            state.SkipWithError("IDCODE mismatch");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveSdrVerify32);

void BM_LiveRunTest100(benchmark::State& state)
{
    LivePort live;
    SvpPort& port = live.port;
    for (auto _ : state)
        benchmark::DoNotOptimize(port.RunTest(IDLE, 100, 0.0f));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveRunTest100);

} // namespace

BENCHMARK_MAIN();
