// STAPL interpretation: statements per second of an integer loop, bits per
// second of DRSCAN compares on the simulated cable, and ACA decoding.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "algorithm/SvpAca.h"
#include "bench/ProgramBench.h"
#include "cable/CableLink.h"
#include "sim/SimSession.h"
#include "staplrunner/CableBackend.h"
#include "staplrunner/QorStapl.h"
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

namespace fs = std::filesystem;

// The 60 MB programs are written once into a scratch folder, removed at the end.
struct ScratchFolder {
    ScratchFolder() : path(fs::temp_directory_path() / ("bench_staplrunner_" + std::to_string(::getpid())))
    {
        fs::create_directories(path);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};
const fs::path& Scratch()
{
    static const ScratchFolder folder;
    return folder.path;
}

constexpr size_t kProgramBytes = size_t{60} << 20;

// Millions of short statements: the per-statement cost of the program.
std::string ManyStatements()
{
    const std::string path = (Scratch() / "statements_60MB.stp").string();
    if (!fs::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        out << "ACTION A = P;\nPROCEDURE P;\nINTEGER I = 0;\n";
        const std::string line = "I = I + 1;\n";
        std::string chunk;
        while (chunk.size() < (1u << 20))
            chunk += line;
        for (size_t n = 0; n < kProgramBytes; n += chunk.size())
            out << chunk;
        out << "ENDPROC;\n";
    }
    return path;
}

// One BOOLEAN array of 60 MB of hex digits, then a scan of a part of it.
std::string BigData()
{
    const std::string path = (Scratch() / "data_60MB.stp").string();
    if (!fs::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        const size_t digits = kProgramBytes;
        out << "ACTION A = P;\nPROCEDURE P;\nBOOLEAN D[" << digits * 4 << "] = $";
        std::string chunk(1u << 20, ' ');
        std::mt19937 random(5);
        for (char& c : chunk)
            c = "0123456789ABCDEF"[random() % 16];
        for (size_t n = 0; n < digits; n += chunk.size())
            out << chunk;
        out << ";\nIRSCAN 8, $01;\nDRSCAN 32, D[31..0];\nENDPROC;\n";
    }
    return path;
}

// A BOOLEAN array as 60 MB of ACA text (random data with a little that
// repeats, so that it compresses hardly at all), then a scan of a part of it.
std::string BigAcaData()
{
    const std::string path = (Scratch() / "aca_60MB.stp").string();
    if (!fs::exists(path)) {
        std::vector<unsigned char> data(42u << 20);
        std::mt19937 random(9);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = i % 64 < 56 ? static_cast<unsigned char>(random()) : 0;
        std::string text;
        jam_encode_aca(data.data(), static_cast<long>(data.size()), 2, text);
        std::ofstream out(path, std::ios::binary);
        out << "ACTION A = P;\nPROCEDURE P;\nBOOLEAN D[" << data.size() * 8 << "] = @" << text
            << ";\nIRSCAN 8, $01;\nDRSCAN 32, D[31..0];\nENDPROC;\n";
    }
    return path;
}

// What a program may cost, whatever the size of its file.
constexpr double kTargetMiB = 64;

// Plays the file in a program of its own (SVF output, no cable) and reports
// its peak resident memory beside the target; it reports only, it sets no limit.
void PeakMemory(benchmark::State& state, std::string (*file)())
{
    const std::string path = file();
    const std::vector<std::string> args = {std::string(TARKON_BIN_DIR) + "/bench_staplrunner_child", path,
                                           (Scratch() / "out.svf").string()};
    double peakMiB = 0;
    for (auto _ : state) {
        const programbench::Figures figures = programbench::Measure(args);
        if (!figures.ran || figures.code != 0)
            state.SkipWithError("the play failed");
        peakMiB = figures.peakMiB;
    }
    state.counters["peak_MiB"] = peakMiB;
    state.counters["target_MiB"] = kTargetMiB;
    state.counters["within_target"] = peakMiB <= kTargetMiB ? 1 : 0;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}
BENCHMARK_CAPTURE(PeakMemory, statements_60MB, ManyStatements)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeakMemory, data_60MB, BigData)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeakMemory, aca_data_60MB, BigAcaData)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
