// Expression evaluation time against the number of parenthesised groups; it
// should grow linearly.
#include <benchmark/benchmark.h>

#include <string>

#include "fusedata/SvpCalc.h"

namespace {

std::string Groups(int n, const char* group, const char* op)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            text += op;
        text += group;
    }
    return text;
}

void IntegerGroups(benchmark::State& state)
{
    const std::string text = Groups(static_cast<int>(state.range(0)), "(1 + 2)", " + ");
    SvpCalc calc;
    int value = 0;
    for (auto _ : state) {
        if (calc.GetIntegerOperand(text.c_str(), &value) != 0)
            state.SkipWithError("evaluation failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void IntegerUnaryChain(benchmark::State& state)
{
    const std::string text = Groups(static_cast<int>(state.range(0)), "~1", " + ");
    SvpCalc calc;
    int value = 0;
    for (auto _ : state) {
        if (calc.GetIntegerOperand(text.c_str(), &value) != 0)
            state.SkipWithError("evaluation failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetComplexityN(state.range(0));
}

void BitStreamGroups(benchmark::State& state)
{
    const std::string text = Groups(static_cast<int>(state.range(0)), "(0xA5 ^ 2)", " @ ");
    SvpCalc calc;
    for (auto _ : state) {
        RowDataStream stream;
        if (calc.GetBitStream(text.c_str(), &stream) != 0)
            state.SkipWithError("evaluation failed");
        benchmark::DoNotOptimize(stream.GetTotalSize());
    }
    state.SetComplexityN(state.range(0));
}

void BitStreamConcatChain(benchmark::State& state)
{
    const std::string text = Groups(static_cast<int>(state.range(0)), "#101", " @ ");
    SvpCalc calc;
    for (auto _ : state) {
        RowDataStream stream;
        if (calc.GetBitStream(text.c_str(), &stream) != 0)
            state.SkipWithError("evaluation failed");
        benchmark::DoNotOptimize(stream.GetTotalSize());
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(IntegerGroups)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK(IntegerUnaryChain)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK(BitStreamGroups)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK(BitStreamConcatChain)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
