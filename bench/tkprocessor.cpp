// TKE: the player's scan throughput on the "SIM" cable (an 8 MB TKE 12.1
// file of DR scans into one long register, TDI only), the same player
// writing tester vectors (lines per second, TDI, TDO and MASK scans), and the
// SVF reader's speed on a 16 MB file of scans with TDI, TDO and MASK (MB/s of
// TKE read).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/ScanBench.h"
#include "cable/CableLink.h"
#include "programs/svfstepper/files/TkeToSvf.h"
#include "sim/SimSession.h"
#include "tkprocessor/TKProcessor.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kBits = 64000; // the writers' longest scan piece

void Number(Bytes& out, unsigned v)
{
    while (v > 127) {
        out.push_back(static_cast<unsigned char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<unsigned char>(v));
}

// Raw DR scans of kBits bits until the file holds `bytes` bytes; `checked`
// adds TDO and MASK rows.
Bytes ScanFile(size_t bytes, bool checked)
{
    std::mt19937 rng(11);
    Bytes tke = {'_', '_', '_', '_', '1', '2', '.', '1', 0xF2, 0x02, 0x01, 0x10, 0x01, 0x11, 0x04, 0x13, 0x40, 0x70};
    const size_t row = kBits / 8;
    while (tke.size() < bytes) {
        tke.push_back(0x12);
        Number(tke, kBits);
        for (int part = 0; part < (checked ? 3 : 1); ++part) {
            tke.push_back(part == 0 ? 0x13 : part == 1 ? 0x14 : 0x15);
            for (size_t i = 0; i < row; ++i)
                tke.push_back(static_cast<unsigned char>(rng()));
        }
        tke.push_back(0x70);
    }
    tke.push_back(0x7F);
    return tke;
}

void BM_PlayerOnSim8MB(benchmark::State& state)
{
    static const Bytes tke = ScanFile(8u << 20, false);
    sim::SetCurrentBoard(scanbench::Board(kBits));
    fnSetCable("SIM");
    fnSetEndDR(IDLE);
    fnSetEndIR(IDLE);
    long long bits = 0;
    for (auto _ : state) {
        fnJumpState(RESET);
        const tkprocessor::PlayReport r = tkprocessor::Play(tke.data(), tke.size(), {});
        if (r.result != kTkePlayed)
            state.SkipWithError("the play failed");
        bits += r.bits;
    }
    state.counters["Mbit/s"] = benchmark::Counter(static_cast<double>(bits) / 1e6, benchmark::Counter::kIsRate);
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
}
BENCHMARK(BM_PlayerOnSim8MB)->Unit(benchmark::kMillisecond);

void BM_VectorLines(benchmark::State& state)
{
    static const Bytes tke = ScanFile(1u << 20, true);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench_tke_" + std::to_string(::getpid()) + ".tst")).string();
    long long lines = 0;
    for (auto _ : state) {
        if (tkprocessor::WriteVectors(tke.data(), tke.size(), {}, path).result != kTkePlayed)
            state.SkipWithError("the vectors were not written");
        state.PauseTiming();
        std::ifstream in(path, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            ++lines;
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VectorLines)->Unit(benchmark::kMillisecond);

void BM_ReaderToSvf16MB(benchmark::State& state)
{
    static const Bytes tke = ScanFile(16u << 20, true);
    for (auto _ : state) {
        std::string svf;
        benchmark::DoNotOptimize(svfstepper::TkeToSvfText(tke.data(), tke.size(), svf));
        benchmark::DoNotOptimize(svf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tke.size()));
}
BENCHMARK(BM_ReaderToSvf16MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
