// The execution interface: how fast the SVF writer turns long DR rows into
// text (MB of SVF per second), and how many live calls per second it makes
// on the simulated "SIM" cable.

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>
#include <string>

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
