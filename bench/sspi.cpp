// Slave-SPI block table: splitting a 50 MB algorithm file (MB/s of the
// algorithm read), its fields drawn from the table's full set of blocks so
// that every field searches them, and a 50 MB fuse data file taken in as
// block 4.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "programs/tarkon/generators/sspi/SSPIBlockTable.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Header()
{
    return {0xA2, 0xFF, 0xFF, 0xFF, 0xFF, 0xA3, 4, 0, 0, 0xA4, 0x04, 0xA5, 0x02, 0xA6, 0x04,
            0xA7, 0x00, 0xA0, 0xA1, 0xA8, 0x00, 0x00, 0x60};
}

// Transactions of 16-byte writes, 240 distinct values in turn, with waits.
Bytes Algorithm(std::size_t size)
{
    std::mt19937 rng(5);
    std::vector<Bytes> values(240, Bytes(16));
    for (Bytes& v : values)
        for (unsigned char& b : v)
            b = static_cast<unsigned char>(rng());
    Bytes a = Header();
    for (std::size_t i = 0; a.size() < size; ++i) {
        a.insert(a.end(), {0x10, 0x12, 0x08, 0x22, 0x70, 0x12, 0x80, 0x01, 0x22});
        a.insert(a.end(), values[i % values.size()].begin(), values[i % values.size()].end());
        a.insert(a.end(), {0x14, 0x40, 0x0A, 0x1F});
    }
    return a;
}

void BM_SplitAlgorithm50MB(benchmark::State& state)
{
    const Bytes algo = Algorithm(50u << 20);
    for (auto _ : state) {
        CSSPIBlockTable table;
        const int rc = table.Split(algo, nullptr, 0, false);
        benchmark::DoNotOptimize(rc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(algo.size()));
}
BENCHMARK(BM_SplitAlgorithm50MB)->Unit(benchmark::kMillisecond);

void BM_SplitFuseData50MB(benchmark::State& state)
{
    Bytes algo = Header();
    algo.insert(algo.end(), {0x12, 0x80, 0x80, 0x80, 0x02, 0x25});
    Bytes data(1, 0);
    data.resize(50u << 20, 0x5A);
    for (auto _ : state) {
        CSSPIBlockTable table;
        const int rc = table.Split(
            algo, [&](Bytes& out) { return out = data, true; }, 1 << 22, false);
        benchmark::DoNotOptimize(table.DataFileBytes().size());
        benchmark::DoNotOptimize(rc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_SplitFuseData50MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
