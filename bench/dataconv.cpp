// The JEDEC readers on large synthetic files (JedCodec's and the fuse-map
// engine's), and a JEDEC file into fuse data and back.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"
#include "fusemap/engine/FmapEngine.h"

namespace {

// Row length in bits of the device record. The address length is n / kRowWidth in whole rows, so
// rows times bits gives back the fuse count only for multiples of 1000: 10,000,000 fuses make
// 10,000 rows.
constexpr long kRowWidth = 1000;

// A JEDEC file of `fuses` random fuses in lines of 80, and a device record of its size.
struct BigFile {
    std::string dir, path;
    long fuses;
    std::uintmax_t bytes = 0;
    DeviceList db;
    DeviceInfo* device = nullptr;
    explicit BigFile(long n) : fuses(n)
    {
        // mkdtemp replaces the X's in place, so it needs the writable buffer of t and not a
        // constant string.
        std::string t = (std::filesystem::temp_directory_path() / "jedbench.XXXXXX").string();
        dir = ::mkdtemp(t.data());
        path = dir + "/big.jed";
        std::mt19937 rng(11);
        // The control character stands in a literal of its own because a hex escape takes every
        // hex digit that follows, and the B of Benchmark is one. The same split guards the zeros
        // after the closing character.
        std::string body = "\x02"
                           "Benchmark design*\r\nQF" +
                           std::to_string(n) + "*\r\nF0*\r\n";
        body.reserve(static_cast<std::size_t>(n / 80 * 92 + 256));
        // Fuse checksum: each set fuse adds the weight of its place in a byte. Fuses 0, 3 and 8
        // set give 1 + 8 + 1 = 10, written C000A. The sum may wrap at 32 bits without harm, since
        // only its low 16 bits are printed.
        unsigned sum = 0;
        for (long f = 0; f < n; f += 80) {
            char head[32];
            std::snprintf(head, sizeof head, "L%08ld ", f);
            body += head;
            for (long i = f; i < f + 80 && i < n; ++i) {
                const int bit = static_cast<int>(rng() & 1);
                body += static_cast<char>('0' + bit);
                if (bit)
                    sum += 1u << (i % 8);
            }
            body += "*\r\n";
        }
        char c[16];
        std::snprintf(c, sizeof c, "C%04X*\r\n", sum & 0xFFFF);
        body += c;
        body += "\x03"
                "0000\r\n";
        std::ofstream(path, std::ios::binary) << body;
        bytes = body.size();
        device = db.NewFamily()->NewDevice();
        device->SetName("BENCH");
        device->SetFamily("Benchmark");
        device->SetFuseNumber(static_cast<uint32_t>(n));
        device->SetAddressLength(static_cast<uint32_t>(n / kRowWidth));
        device->SetDataLength(kRowWidth);
        device->SetBitMapTransformation(1);
        device->SetIDLength(32);
    }
    ~BigFile()
    {
        // The error_code form reports through ec and does not throw, which a destructor must not
        // do. The files the benchmarks write beside big.jed go with the directory.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_JedCodecReader(benchmark::State& state)
{
    BigFile file(state.range(0));
    for (auto _ : state)
        if (VerifyJEDECfile(file.path.c_str(), file.device, 1) != 0)
            state.SkipWithError("the file was refused");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JedCodecReader)->Arg(10'000'000)->Arg(80'000'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_EngineReader(benchmark::State& state)
{
    BigFile file(state.range(0));
    const std::string jdf = file.dir + "/count.jdf";
    const long n = state.range(0);
    // The fuse count n goes into the description twice, and the JEDEC file holds the same n fuses.
    std::ofstream(jdf) << "0\n1 1\n64\n"
                       << n << "\n"
                       << n << " 24 0 0\n0\n0\n0\n0\n-2\n0\n0\n0 0\n-1 0\n1\n0 0 0 0\n0\n1\n0\n0\n0\n0\n0\n0\n0\n0\n";
    for (auto _ : state) {
        // A new engine for each pass, so no pass starts from loaded data. The description must
        // load before the JEDEC file is tried, and both loads are timed.
        fmap::Engine engine;
        if (engine.LoadJdf(jdf) != 0 || engine.LoadJedec(file.path) != 0)
            state.SkipWithError(engine.LastError().c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
    state.SetComplexityN(state.range(0));
}
// The engine holds at most 2^26 fuses a part.
BENCHMARK(BM_EngineReader)->Arg(10'000'000)->Arg(64'000'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_JedecToFuseDataAndBack(benchmark::State& state)
{
    BigFile file(state.range(0));
    const std::string out = file.dir + "/back.jed";
    for (auto _ : state) {
        SvpData data;
        if (JEDEC2SVFPlus(file.path.c_str(), file.device, 1, &data, "", "", "", "") != 0 ||
            SVFPlus2JEDEC(out.c_str(), file.device, 1, &data, "", "", "", "", nullptr, nullptr, false) != 0)
            state.SkipWithError("the conversion failed");
    }
    // An item is one fuse taken through both directions. The writer runs only when the reader
    // returned 0, because it writes out the data the reader filled.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JedecToFuseDataAndBack)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
