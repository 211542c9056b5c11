// Expression evaluation time against the number of parenthesised groups, and
// of a repeat against its count; both should grow linearly.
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

// An integer expression of n groups joined by op.
void Integer(benchmark::State& state, const char* group, const char* op)
{
    const std::string text = Groups(static_cast<int>(state.range(0)), group, op);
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

// A bit-stream expression of n groups concatenated.
void BitStream(benchmark::State& state, const char* group)
{
    const std::string text = Groups(static_cast<int>(state.range(0)), group, " @ ");
    SvpCalc calc;
    for (auto _ : state) {
        RowDataStream stream;
        if (calc.GetBitStream(text.c_str(), &stream) != 0)
            state.SkipWithError("evaluation failed");
        benchmark::DoNotOptimize(stream.GetTotalSize());
    }
    state.SetComplexityN(state.range(0));
}

// One group repeated n times into a stream: a long repeat is a few copies.
void Repeat(benchmark::State& state, const char* group)
{
    const std::string text = std::string(group) + " ^ " + std::to_string(state.range(0));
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

BENCHMARK_CAPTURE(Integer, Groups, "(1 + 2)", " + ")->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(Integer, UnaryChain, "~1", " + ")->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BitStream, Groups, "(0xA5 ^ 2)")->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BitStream, ConcatChain, "#101")->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(Repeat, Byte, "0xA5")->RangeMultiplier(10)->Range(1000, 10000000)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(Repeat, TwelveBits, "0x123")->RangeMultiplier(10)->Range(1000, 10000000)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
