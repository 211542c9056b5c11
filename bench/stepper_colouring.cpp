// How long the steppers' editors and qorEditor take to colour one long
// line, as typing into it recolours it at every key: n and 4n numbers with
// no "TDI" after them (each number once asked whether it is a scan's
// count), a chain of sums before a "TDI" (every number a count), keywords,
// and a data file's keywords and difference markers. The fitted complexity
// should read O(N).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "programs/editor/DataFileDialect.h"
#include "programs/staplstepper/debugger/StaplDialect.h"
#include "programs/svfstepper/debug/SvfDialect.h"

namespace {

std::string Repeated(const std::string& piece, std::int64_t n, const std::string& end = "")
{
    std::string line;
    line.reserve(static_cast<std::size_t>(n) * piece.size() + end.size());
    for (std::int64_t i = 0; i < n; ++i)
        line += piece;
    return line + end;
}

void Colour(benchmark::State& state, const widgets::TextDialect& dialect, const std::string& line)
{
    std::vector<widgets::ColorBlock> blocks;
    for (auto _ : state) {
        blocks.clear();
        benchmark::DoNotOptimize(dialect.ScanLineColors(0, line, &blocks));
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(line.size()));
}

void BM_StaplNumbers(benchmark::State& state)
{
    Colour(state, staplstepper::StaplDialect::Instance(), Repeated("12 ", state.range(0)));
}

void BM_SvfNumbers(benchmark::State& state)
{
    Colour(state, svfstepper::SvfDialect::Instance(), Repeated("12 ", state.range(0)));
}

void BM_SvfSumsBeforeTdi(benchmark::State& state)
{
    Colour(state, svfstepper::SvfDialect::Instance(), Repeated("1+", state.range(0), "1 TDI (0);"));
}

void BM_StaplKeywords(benchmark::State& state)
{
    Colour(state, staplstepper::StaplDialect::Instance(), Repeated("DRSCAN 32 TDI ", state.range(0)));
}

void BM_DataFileKeywords(benchmark::State& state)
{
    Colour(state, editor::DataFileDialect::Instance(), Repeated("DATA ", state.range(0), "DATA!"));
}

void BM_DataFileDifferences(benchmark::State& state)
{
    Colour(state, editor::DataFileDialect::Instance(), Repeated("+0 -1 ", state.range(0)));
}

} // namespace

BENCHMARK(BM_StaplNumbers)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_SvfNumbers)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_SvfSumsBeforeTdi)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_StaplKeywords)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK(BM_DataFileKeywords)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_DataFileDifferences)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
