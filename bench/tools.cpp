// What users of the console converters wait for: tke2hex12's sizing pass
// and its C arrays over 60 MB of TKE, and fusehex's image of the largest
// part (8.3 million fuses).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "algorithm/SvpTkeBytes.h"
#include "tools/fusehex/FuseHex.h"
#include "tools/tkehex/Tke2Hex.h"
#include "tools/tkehex/TkeSizing.h"

namespace {

// About 60 MB of TKE 12.1: compressed SDR scans of 8,000 bits with TDI, TDO
// and MASK, each block in the bit-map form.
const tkehex::Bytes& LargeTke()
{
    static const tkehex::Bytes file = [] {
        const std::string version = "____12.1";
        tkehex::Bytes f(version.begin(), version.end());
        f.push_back(0xF1);
        while (f.size() < 60u << 20) {
            f.push_back(0x12);
            svpport::AppendNumber(f, 8000);
            for (unsigned char field : {0x13, 0x14, 0x15}) {
                f.push_back(field);
                f.push_back(0xFF); // fill and bit map: every byte differs from the fill
                f.push_back(0x00);
                // 1,000 bytes, each a 1 flag and eight data bits: 9,000 bits.
                f.insert(f.end(), 9000 / 8, 0xFF);
            }
            f.push_back(0x70);
        }
        f.push_back(0x7F);
        return f;
    }();
    return file;
}

void BM_Tke2Hex12Sizing(benchmark::State& state)
{
    const tkehex::Bytes& file = LargeTke();
    for (auto _ : state) {
        tkehex::Maxima m;
        benchmark::DoNotOptimize(tkehex::SizeTke(tkehex::Dialect::kTke12, file, 8, m));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_Tke2Hex12Sizing)->Unit(benchmark::kMillisecond);

void BM_Tke2HexArrayText(benchmark::State& state)
{
    const tkehex::Bytes& file = LargeTke();
    for (auto _ : state) {
        std::size_t total = 0;
        for (std::size_t at = 0; at < file.size(); at += tkehex::kArrayBytes)
            total += tkehex::ArrayText(at / tkehex::kArrayBytes + 1, file.data() + at,
                                       std::min(tkehex::kArrayBytes, file.size() - at))
                         .size();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_Tke2HexArrayText)->Unit(benchmark::kMillisecond);

void BM_FuseHexLargestPart(benchmark::State& state)
{
    const fusehex::Device& d = fusehex::Devices()[4]; // 3384 x 2454
    std::string jedec = "\x02*\nNOTE DEVICE NAME: " + std::string(d.name) + "-6TN144*\nQF" +
                        std::to_string(d.FuseCount()) + "*\nL000000\n";
    for (int r = 0; r < d.rows; ++r) {
        for (int b = 0; b < d.bitsPerRow; ++b)
            jedec += static_cast<char>('0' + ((r ^ b) & 1));
        jedec += '\n';
    }
    jedec += "*\n\x03";
    std::FILE* sink = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        std::string image, fuses;
        const fusehex::Device* device = nullptr;
        fusehex::Options options;
        benchmark::DoNotOptimize(fusehex::BuildImage(jedec, options, sink, image, fuses, device));
    }
    std::fclose(sink);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * jedec.size()));
}
BENCHMARK(BM_FuseHexLargestPart)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
