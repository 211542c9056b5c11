// STAPL interpretation: statements per second of an integer loop, bits per
// second of DRSCAN compares on the simulated cable, and ACA decoding.

#include <benchmark/benchmark.h>

#include <random>

#include "algorithm/SvpAca.h"
#include "cable/CableLink.h"
#include "sim/SimSession.h"
#include "staplrunner/CableBackend.h"
#include "staplrunner/StaplRun.h"

namespace {

int RunAction(const stapl::StaplProgram& program, stapl::TapBackend& tap, int64_t& statements)
{
    stapl::RecordingOutput out;
    stapl::StaplRun run(program, tap, out);
    stapl::RunRequest request;
    request.action = "A";
    int rc = run.Init(request);
    if (rc == 0)
        rc = run.Go();
    statements = run.StatementsExecuted();
    return rc;
}

void IntegerLoop(benchmark::State& state)
{
    stapl::StaplProgram program;
    program.Load("ACTION A = P;\nPROCEDURE P;\nINTEGER I;\nINTEGER S = 0;\n"
                 "FOR I = 1 TO 1000000;\nS = S + I % 7;\nNEXT I;\nENDPROC;\n");
    int64_t total = 0;
    for (auto _ : state) {
        stapl::RecordingBackend tap;
        int64_t n = 0;
        if (RunAction(program, tap, n) != 0)
            state.SkipWithError("the loop failed");
        total += n;
    }
    state.counters["statements/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(IntegerLoop)->Unit(benchmark::kMillisecond);

void DrscanCompareOnSim(benchmark::State& state)
{
    const int bits = 1 << 20;
    std::string error;
    auto board = sim::SimBoard::Parse(sim::DefaultBoardText(), "bench", error);
    sim::SetCurrentBoard(std::shared_ptr<sim::SimBoard>(std::move(board)));
    fnSetCable("SIM");
    // U1..U3 in BYPASS: the compare of zeros through three one-bit registers.
    stapl::StaplProgram program;
    program.Load("ACTION A = P;\nPROCEDURE P;\nBOOLEAN R;\nBOOLEAN Z[" + std::to_string(bits) +
                 "];\nINTEGER BRENVOK_LOOP = 0;\nIRSCAN 22, $3FFFFF;\nDRSCAN " + std::to_string(bits) +
                 ", Z[], COMPARE Z[], Z[], R;\nENDPROC;\n");
    int64_t shifted = 0;
    for (auto _ : state) {
        stapl::CableBackend cable;
        int64_t n = 0;
        if (RunAction(program, cable, n) != 0)
            state.SkipWithError("the scan failed");
        shifted += bits;
    }
    state.counters["bits/s"] = benchmark::Counter(static_cast<double>(shifted), benchmark::Counter::kIsRate);
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
}
BENCHMARK(DrscanCompareOnSim)->Unit(benchmark::kMillisecond);

void AcaDecode(benchmark::State& state)
{
    std::vector<unsigned char> data(8 << 20); // 64 Mbit
    std::mt19937 random(7);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (i / 64) % 3 == 0 ? static_cast<unsigned char>(random()) : 0xFF;
    std::string text;
    jam_encode_aca(data.data(), static_cast<long>(data.size()), 2, text);
    std::vector<uint8_t> stream, out;
    stapl::AcaTextToStream(text, stream);
    for (auto _ : state) {
        if (!stapl::AcaDecompress(stream, 2, data.size(), out))
            state.SkipWithError("the stream did not decode");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(AcaDecode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
