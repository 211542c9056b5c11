// What users of the older in-system-programming chain and of tester programs
// wait for: packing the chain's fuse files into one stream, its run-length
// coding, and writing a tester program of a million vector lines in each
// dialect, as one file and as numbered files of 10,000 vectors.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/ProgramBench.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "converters/ateout/AteOut.h"
#include "converters/qord2i/Writers.h"
#include "converters/qord2i/qorD2i.h"

namespace {

// mkdtemp writes the final name over the X characters, so it needs the string's own writable
// buffer; the result is then copied into the returned string.
std::string TempDir()
{
    std::string t = (std::filesystem::temp_directory_path() / "convbench.XXXXXX").string();
    return ::mkdtemp(t.data());
}

// A fuse file of random fuses with its checksum.
void WriteJedec(const std::string& path, size_t fuses, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string body = "\x02*QF" + std::to_string(fuses) + "*\nF0*\n";
    unsigned sum = 0;
    unsigned word = 0;
    for (size_t f = 0; f < fuses; ++f) {
        // A new L field starts every 64 fuses with the number of its first fuse. At f = 64 the
        // text "*\nL64 " first ends the field before it; at f = 0 there is none to end.
        if (f % 64 == 0)
            body += (f ? "*\nL" : "L") + std::to_string(f) + " ";
        const unsigned bit = rng() & 1;
        body += static_cast<char>('0' + bit);
        // Eight fuses make one byte of the checksum, the first in the lowest bit: fuses
        // 1,1,0,0,0,0,0,0 add 3. A last group of fewer than eight is added with its missing bits
        // as 0.
        word |= bit << (f % 8);
        if (f % 8 == 7 || f + 1 == fuses) {
            sum += word;
            word = 0;
        }
    }
    char checksum[16];
    // The checksum keeps the low 16 bits of the sum as four hex digits: a sum of 0x1A2B3 is
    // written as CA2B3, where the C is the field's letter.
    std::snprintf(checksum, sizeof checksum, "*\nC%04X*\n\x03", sum & 0xFFFF);
    std::ofstream(path, std::ios::binary) << body << checksum;
}

// A chain list of count parts of one code, all from one fuse file.
struct ChainList {
    std::string dir = TempDir();
    std::string list;
    // A copy of this object would delete the same folder a second time, so it is handed on by
    // reference only.
    ~ChainList() { std::filesystem::remove_all(dir); }
    ChainList(const std::string& code, size_t fuses, int count)
    {
        const std::string jed = dir + "/part.jed";
        WriteJedec(jed, fuses, 5);
        list = dir + "/STREAM.qor";
        // The stream closes when the constructor ends, so the list is complete on disk before any
        // packing reads it.
        std::ofstream out(list);
        for (int i = 0; i < count; ++i)
            out << code << "  PV    " << jed << "\n";
    }
};

int Pack(const std::string& list)
{
    // The packer takes a writable character pointer, so it gets a copy of the name. Its output
    // values are dropped here; only the return code is used, with 0 for success.
    std::string name = list;
    int s, e, p, d, h;
    unsigned l;
    return pack_jedec_files(name.data(), &s, &e, &p, &d, &l, &h);
}

// The peak resident size of one packing, in a program of its own.
double PeakRssMb(const std::string& list)
{
    const programbench::Figures figures =
        programbench::Measure({std::string(TARKON_BIN_DIR) + "/bench_converters_child", list});
    // A result of 0 means that the child did not run or that its packing failed, not a measured
    // size.
    return figures.ran && figures.code == 0 ? figures.peakMiB : 0;
}

void RunPack(benchmark::State& state, const ChainList& chain)
{
    for (auto _ : state) {
        if (Pack(chain.list) != 0)
            state.SkipWithError("packing failed");
    }
    // Measured once, after the loop, so the child process adds nothing to the packing time.
    state.counters["peak_rss_MB"] = PeakRssMb(chain.list);
}

void BM_PackOneCode67Part(benchmark::State& state)
{
    // The library may call this function several times while it looks for an iteration count. As a
    // static, the input is written once and removed at program exit.
    static const ChainList chain("6512", 464112, 1);
    RunPack(state, chain);
}
BENCHMARK(BM_PackOneCode67Part)->Unit(benchmark::kMillisecond);

void BM_Pack64WideRowParts(benchmark::State& state)
{
    static const ChainList chain("5384", 320320, 64);
    RunPack(state, chain);
}
BENCHMARK(BM_Pack64WideRowParts)->Unit(benchmark::kMillisecond);

void BM_RunLengthCoding(benchmark::State& state)
{
    std::mt19937 rng(3);
    std::vector<uint8_t> data(16 << 20);
    // The inner loop advances i, so the outer one has no step of its own. Runs of 0 to 599 bytes
    // are either all 0xFF, the value given to the coder below, or random; a run of 0 just draws
    // again.
    for (size_t i = 0; i < data.size();) {
        const size_t run = rng() % 600;
        const bool ones = rng() % 2;
        for (size_t k = 0; k < run && i < data.size(); ++k, ++i)
            data[i] = ones ? 0xFF : static_cast<uint8_t>(rng());
    }
    std::vector<uint8_t> out;
    // Room for twice the input is set aside before timing, and clear() keeps it, so that output up
    // to that size causes no reallocation in the loop.
    out.reserve(data.size() * 2);
    for (auto _ : state) {
        out.clear();
        qord2i::RunLengthCoder coder(out, 0xFF);
        for (uint8_t b : data)
            coder.Push(b);
        // Each pass has its own coder, which is closed after the last byte and before the output
        // counts as finished.
        coder.Close();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_RunLengthCoding)->Unit(benchmark::kMillisecond);

constexpr long kVectorLines = 1000000;

// A vector file of a million vector lines with a wait every thousand.
struct VectorFile {
    std::string dir = TempDir();
    std::string path = dir + "/jtag.tst";
    ~VectorFile() { std::filesystem::remove_all(dir); }
    VectorFile()
    {
        std::mt19937 rng(9);
        std::ofstream out(path, std::ios::binary);
        const char tdo[] = {'X', 'X', 'H', 'L'};
        // Each line has five characters. The third is C three times in four, and the last is X
        // half of the time and H or L a quarter each. The fixed seed gives the same file in every
        // run.
        for (long i = 0; i < kVectorLines; ++i) {
            out << '0' << static_cast<char>('0' + rng() % 2) << (rng() % 4 ? 'C' : '0')
                << static_cast<char>('0' + rng() % 2) << tdo[rng() % 4] << '\n';
            // The first wait follows line i = 999, which makes 1,000 waits in the file.
            if (i % 1000 == 999)
                out << "n$ wait 1\n";
        }
    }
};

void BM_TesterProgram(benchmark::State& state, const char* dialect, bool numbered)
{
    // All twelve cases share this one file, so it is written only for the first of them.
    static const VectorFile vectors;
    XcfProject project;
    for (const char* pin : {"TMS", "TCK", "TDI", "TDO"})
        project.GetOptions()->AddPin(pin, LOW);
    XcfChain* chain = project.NewChain();
    chain->SetComm("JTAG");
    XcfChainDev* d = chain->NewDevice();
    d->SetPos(1);
    d->SetName("TK4064");
    const std::string outDir = TempDir();
    for (auto _ : state) {
        // DoHP takes writable pointers, so the strings are built afresh in each pass and no pass
        // sees what an earlier one may have left in them.
        std::string jtag = vectors.path, legacy, name = dialect, out = outDir + "/prog.out", header = "! bench",
                    param;
        int files = 0;
        if (DoHP(jtag.data(), legacy.data(), name.data(), 10000, out.data(), header.data(), numbered ? 1 : 0,
                 param.data(), &files, &project, 0, 0) != 0)
            state.SkipWithError("DoHP failed");
        state.counters["files"] = files;
    }
    // The rate counts vector lines only; the wait lines between them are not included.
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(kVectorLines) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    std::filesystem::remove_all(outDir);
}

// The argument serves as both name and value: TESTER_BENCH(tst) registers tst_one_file and
// tst_numbered, each passing "tst" as the dialect. The last semicolon comes from the place of use.
#define TESTER_BENCH(dialect)                                                                                     \
    BENCHMARK_CAPTURE(BM_TesterProgram, dialect##_one_file, #dialect, false)->Unit(benchmark::kMillisecond);       \
    BENCHMARK_CAPTURE(BM_TesterProgram, dialect##_numbered, #dialect, true)->Unit(benchmark::kMillisecond)

TESTER_BENCH(tst);
TESTER_BENCH(genrad);
TESTER_BENCH(hp3070);
TESTER_BENCH(hp3065);
TESTER_BENCH(tera1800);
TESTER_BENCH(teral200);

} // namespace

BENCHMARK_MAIN();
