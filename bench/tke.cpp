// SVF to TKE: conversion speed of a programming SVF (MB/s of SVF read), and
// the loop folding of a 10,000-row file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tools/tke/LoopFold.h"
#include "tools/tke/SvfToTke.h"

namespace {

// Rows of a fuse array: address, data with the check, a wait per row.
std::string ProgrammingSvf(int rows, int bits)
{
    // The fixed seed makes the text the same in every run, so results can be compared.
    std::mt19937 rng(7);
    std::string svf = "STATE RESET;\nSTATE IDLE;\nFREQUENCY 1E6 HZ;\n";
    char hex[8];
    for (int r = 0; r < rows; ++r) {
        // The address must be exactly four digits for the 16-bit scan: row 9,999 gives 270F. From
        // 65,536 rows on it would need a fifth.
        std::snprintf(hex, sizeof hex, "%04X", r);
        svf += "SIR 8 TDI (01);\nSDR 16 TDI (" + std::string(hex) + ");\nSIR 8 TDI (02);\nSDR " +
               std::to_string(bits) + " TDI (";
        // One hex digit per four bits, so bits must be a multiple of four. Rows 0, 3, 6 and so on
        // draw from all sixteen digits, the others from 0 and 1 only, which mixes varied rows with
        // repetitive ones.
        for (int d = 0; d < bits / 4; ++d)
            svf += "0123456789ABCDEF"[rng() % (r % 3 == 0 ? 16 : 2)];
        svf += ");\nRUNTEST IDLE 100 TCK 1.0E-03 SEC;\n";
    }
    return svf;
}

const std::string& Svf()
{
    // Built once on first use and shared by both conversions, which call it before their timing
    // loop.
    static const std::string svf = ProgrammingSvf(4000, 4096);
    return svf;
}

void Convert(benchmark::State& state, tke::Program program)
{
    std::vector<tke::Entry> entries(1);
    entries[0].fromText = true;
    entries[0].text = Svf();
    tke::Settings settings;
    long mem = 0;
    std::string failed;
    // Runs once, outside the timing, and fills mem, which each conversion then receives.
    tke::PreScan(program, entries, settings, mem, failed);
    for (auto _ : state) {
        tke::Outcome out = tke::Convert(program, entries, settings, mem, [](const std::string&) {});
        benchmark::DoNotOptimize(out.file.data());
        if (out.code != 0)
            state.SkipWithError("the conversion failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Svf().size()));
}

void Svf2Tke12(benchmark::State& state) { Convert(state, tke::Program::Svf2Tke12); }
void Svf2Tke11(benchmark::State& state) { Convert(state, tke::Program::Svf2Tke11); }
BENCHMARK(Svf2Tke12)->Unit(benchmark::kMillisecond);
BENCHMARK(Svf2Tke11)->Unit(benchmark::kMillisecond);

void FoldTenThousandRows(benchmark::State& state)
{
    static const std::string svf = ProgrammingSvf(10000, 256);
    std::string folded;
    for (auto _ : state) {
        // FoldLoops gets the unchanged input each time; folded is reused between iterations.
        const bool any = tke::FoldLoops(svf, folded);
        benchmark::DoNotOptimize(any);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(svf.size()));
}
BENCHMARK(FoldTenThousandRows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
