// The SVF player: a synthetic 61.6 MB file (5000 data scans of 16384 bits
// with TDI, TDO and MASK) played into the null port, which is the reader,
// the hex conversion and the compare alone; and a smaller file live on the
// "SIM" cable (parallel form, bit by bit).

#include <benchmark/benchmark.h>

#include <string>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "svfplayer/CablePort.h"
#include "svfplayer/SvfPlayer.h"

namespace {

// Scans of `bits` over the default board's IDCODE path: DR scans whose
// TDO is the TDI (the null port reads back what it shifts).
std::string SyntheticFile(int scans, int bits)
{
    const std::string hex(static_cast<std::size_t>(bits / 4), 'A');
    const std::string mask(static_cast<std::size_t>(bits / 4), 'F');
    std::string text = "STATE RESET;\nSTATE IDLE;\nSIR 22 TDI (3FFFFF);\n";
    const std::string line = "SDR " + std::to_string(bits) + " TDI (" + hex + ")\n TDO (" + hex + ")\n MASK (" +
                             mask + ");\n";
    text.reserve(line.size() * static_cast<std::size_t>(scans) + 64);
    for (int i = 0; i < scans; ++i)
        text += line;
    return text;
}

void BM_NullPort61MB(benchmark::State& state)
{
    const std::string text = SyntheticFile(5000, 16384);
    for (auto _ : state) {
        svfplayer::NullPort port;
        svfplayer::PlayerHost host;
        svfplayer::SvfPlayer player(port, host);
        if (player.Play(text, svfplayer::PlayOptions{}) != 0)
            state.SkipWithError("the play failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_NullPort61MB)->Unit(benchmark::kMillisecond);

void BM_SimCable(benchmark::State& state)
{
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default", error);
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    // All three devices in BYPASS: a DR scan of n bits returns TDI three bits late; no compare.
    std::string text = "STATE RESET;\nSTATE IDLE;\nSIR 22 TDI (3FFFFF);\n";
    for (int i = 0; i < 50; ++i)
        text += "SDR 16384 TDI (" + std::string(4096, '5') + ");\n";
    for (auto _ : state) {
        CInterface cable;
        svfplayer::CablePort port(cable);
        svfplayer::PlayerHost host;
        svfplayer::SvfPlayer player(port, host);
        if (player.Play(text, svfplayer::PlayOptions{}) != 0)
            state.SkipWithError("the play failed");
    }
    state.counters["bits/s"] = benchmark::Counter(50.0 * 16384 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
}
BENCHMARK(BM_SimCable)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
