// Throughput of the file cipher: whole-file 3-Way enciphering and
// deciphering in memory and through files, and AES-128 single blocks, both
// with a key expanded per block (as the bitstream front end calls it) and
// with a prepared key.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "chain/Aes128.h"
#include "chain/cx0714.h"

namespace {

// The seed is fixed, so every call starts the same sequence and runs can be compared. Two calls of
// the same size give equal bytes: in AesBlockKeyPerCall the key and the first block are the same
// 16 bytes.
std::vector<unsigned char> Random(std::size_t size)
{
    std::vector<unsigned char> d(size);
    std::mt19937 rng(1);
    for (auto& c : d)
        c = static_cast<unsigned char>(rng());
    return d;
}

void ThreeWayEncipher(benchmark::State& state)
{
    const auto plain = Random(static_cast<std::size_t>(state.range(0)));
    cx0714 cipher;
    std::vector<unsigned char> out;
    for (auto _ : state) {
        cipher.ChipherBytes(plain.data(), plain.size(), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(ThreeWayEncipher)->Arg(1 << 10)->Arg(1 << 20);

void ThreeWayDecipher(benchmark::State& state)
{
    const auto plain = Random(static_cast<std::size_t>(state.range(0)));
    cx0714 cipher;
    std::vector<unsigned char> enc, back;
    // Enciphered once before the loop, so only deciphering is timed. The rate below counts the
    // plain bytes, whatever the length of enc.
    cipher.ChipherBytes(plain.data(), plain.size(), enc);
    for (auto _ : state) {
        cipher.DechipherBytes(enc.data(), enc.size(), back, true);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(ThreeWayDecipher)->Arg(1 << 10)->Arg(1 << 20);

// File to file, with the write through a temporary file and its rename.
void ThreeWayFileRoundTrip(benchmark::State& state)
{
    const auto plain = Random(static_cast<std::size_t>(state.range(0)));
    // The process id keeps the three files of two simultaneous runs apart.
    const std::string dir = "/tmp/bench_cipher_" + std::to_string(::getpid());
    const std::string in = dir + ".plain", enc = dir + ".enc", out = dir + ".dec";
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(plain.data(), 1, plain.size(), f);
        std::fclose(f);
    }
    cx0714 cipher;
    for (auto _ : state) {
        // Each pass enciphers and then deciphers, but the data is counted once: for 1 MiB the rate
        // is that of complete round trips, not of either half.
        benchmark::DoNotOptimize(cipher.Chipher(in.c_str(), enc.c_str()));
        benchmark::DoNotOptimize(cipher.Dechipher(enc.c_str(), out.c_str(), true));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    std::remove(in.c_str());
    std::remove(enc.c_str());
    std::remove(out.c_str());
}
BENCHMARK(ThreeWayFileRoundTrip)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void AesBlockKeyPerCall(benchmark::State& state)
{
    const auto key = Random(16);
    auto block = Random(16);
    cx0714 cipher;
    for (auto _ : state) {
        // Input and output are the same block, so each call works on the result of the one before
        // and cannot start until that is finished.
        cipher.encrypt(key.data(), block.data(), block.data());
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16);
}
BENCHMARK(AesBlockKeyPerCall);

void AesBlockPreparedKey(benchmark::State& state)
{
    const auto key = Random(16);
    auto data = Random(1 << 16);
    const chain::Aes128 aes(key.data());
    // Argument 0 measures encryption and argument 1 decryption.
    const bool decrypt = state.range(0) != 0;
    for (auto _ : state) {
        // One pass covers 65,536 / 16 = 4,096 blocks in place. The size must stay a multiple of
        // 16, or the last block would reach past the end of the buffer.
        for (std::size_t i = 0; i < data.size(); i += 16) {
            if (decrypt)
                aes.Decrypt(data.data() + i, data.data() + i);
            else
                aes.Encrypt(data.data() + i, data.data() + i);
        }
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(AesBlockPreparedKey)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
