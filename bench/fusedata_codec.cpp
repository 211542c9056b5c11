// Reading and writing DIV_Avid_Iviz fuse-data files, in MB of file per second:
// random rows in the hexadecimal form, and rows of long runs in the
// expression form.
// The 10^8-bit field runs once per measurement; set TARKON_BENCH_SHORT=1 to
// leave it out.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "fusedata/SvpDataCodec.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRowBits = 4096;

std::string ProgramDir()
{
    return TARKON_DATA_DIR;
}

// The name depends on the size alone, so the read and write benchmarks of one size use the same
// path; each removes the file when it finishes.
std::string ScratchFile(long bits)
{
    return (fs::temp_directory_path() / ("bench_fusedata_" + std::to_string(bits) + ".div")).string();
}

// Rows of erased fuses with a few programmed bytes: the form in which the
// expression writer pays off.
bool g_runs = false;

// The size is rounded up to whole rows: 1,000,000 bits become 245 rows, or 1,003,520 bits. The
// fixed seed gives the same rows in each call.
std::unique_ptr<SvpData> MakeSet(long bits)
{
    auto data = std::make_unique<SvpData>();
    SVFDataField* field = data->AddDataField();
    field->SetFieldName("FuseArray_TDI");
    std::mt19937 rng(1);
    for (long done = 0; done < bits; done += kRowBits) {
        BByteBuffer* row = field->AddRow(kRowBits);
        // With g_runs set, only every 64th byte is random, 8 of the 512 in a row, and the rest are
        // 0xFF; otherwise all are random.
        for (int i = 0; i < kRowBits / 8; ++i)
            row->WriteData(static_cast<unsigned char>(g_runs && i % 64 != 0 ? 0xFF : rng()));
    }
    return data;
}

void Write(benchmark::State& state)
{
    const long bits = state.range(0);
    const std::unique_ptr<SvpData> data = MakeSet(bits);
    const std::string file = ScratchFile(bits);
    // Each pass opens a new codec on the same file, so opening is part of the time, while the data
    // set is built once outside it.
    for (auto _ : state) {
        SvpDataCodec codec;
        if (codec.InitSvpDataFile(file.c_str(), ProgramDir().c_str(), "WRITE") < 0) {
            state.SkipWithError("cannot open the output");
            return;
        }
        codec.WriteExpression(g_runs);
        codec.SetSvpData(data.get());
        if (codec.Write() < 0) {
            state.SkipWithError("write failed");
            return;
        }
    }
    // Counts the bytes of the file, not the fuse bits, so the two forms are rated by their own
    // sizes. The file must still exist here, hence the removal afterwards.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(file)));
    fs::remove(file);
}

void Read(benchmark::State& state)
{
    const long bits = state.range(0);
    const std::string file = ScratchFile(bits);
    {
        // The block ends the life of this data set and its codec before the timed loop, so reading
        // does not run with a second copy in memory. The codec, declared later, is destroyed
        // before the data it was pointed at.
        const std::unique_ptr<SvpData> data = MakeSet(bits);
        SvpDataCodec codec;
        codec.InitSvpDataFile(file.c_str(), ProgramDir().c_str(), "WRITE");
        codec.WriteExpression(g_runs);
        codec.SetSvpData(data.get());
        codec.Write();
    }
    for (auto _ : state) {
        SvpDataCodec codec;
        // Read is tried only if the file could be opened; a negative result from either ends the
        // benchmark.
        if (codec.InitSvpDataFile(file.c_str(), ProgramDir().c_str(), "READ") < 0 || codec.Read() < 0) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(codec.GetSvpData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(file)));
    fs::remove(file);
}

// The initialiser runs before main, so the benchmarks are registered by the time the library looks
// for them. The constant itself only gives the lambda a place to run.
const bool kRegistered = [] {
    // Only the presence of the variable counts: even an empty value or 0 leaves out the long
    // field.
    const bool shortRun = std::getenv("TARKON_BENCH_SHORT") != nullptr;
    for (auto* fn : {&Write, &Read}) {
        const char* name = fn == &Write ? "DivWrite" : "DivRead";
        benchmark::RegisterBenchmark(name, fn)->Arg(1000000)->Unit(benchmark::kMillisecond);
        if (!shortRun)
            benchmark::RegisterBenchmark(name, fn)->Arg(100000000)->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("DivWriteExpression", [](benchmark::State& state) {
        // Set when the benchmark runs, not when it is registered, and cleared afterwards, because
        // Write and MakeSet read the shared flag and the plain benchmarks need it false. An early
        // return inside Write still reaches the reset.
        g_runs = true;
        Write(state);
        g_runs = false;
    })->Arg(1000000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DivReadExpression", [](benchmark::State& state) {
        g_runs = true;
        Read(state);
        g_runs = false;
    })->Arg(1000000)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
