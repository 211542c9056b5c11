// What users of the bitstream and hex conversions wait for: large text and
// binary bitstreams into fuse data, the compare report of two bitstreams,
// and PROM hex files of 32 MB images into binary images, beside srec_cat
// reading the same files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/ProgramBench.h"
#include "bench/bitstream_support.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/hex/HexReaders.h"

namespace {

// 4 MB of data a form: 4096 rows of 8192 bits.
constexpr int kRows = 4096;
constexpr int kBits = 8192;

// A device whose database values (which each reading restores) are its
// size, with a signature: each reading also builds the file's model for it.
bitbench::Device& Sized(bitbench::Device& d, int rows, int bits)
{
    d.device->SetPhysicalUESLength(32);
    d.device->SetIDLength(32);
    d.device->SetBackupDataLength(static_cast<uint32_t>(bits));
    // The product is formed in 32 bits. The larger device here, 10240 rows of 8192 bits, needs
    // 83,886,080 and fits.
    d.device->SetBackupFuseNumber(static_cast<uint32_t>(rows) * static_cast<uint32_t>(bits));
    return d;
}

bitbench::Device& BigDevice()
{
    // Built at the first call and sized again at each one. The benchmarks call this inside their
    // timed loops, so every reading starts from the same values, at the cost of four setters a
    // pass.
    static bitbench::Device d("Rovip Template", kRows, kBits);
    return Sized(d, kRows, kBits);
}

std::string BigBitstream(const char* type, const char* name, unsigned seed)
{
    const std::string path = bitbench::Path(name);
    // A file already present is used as it is. A changed seed, type or size has no effect until
    // the old file is deleted or the name changes.
    if (!std::filesystem::exists(path)) {
        auto data = bitbench::FuseData(kRows, kBits, 0);
        // The seed becomes one byte of one row, so only its low 8 bits count: seeds 1 and 257 give
        // the same data.
        data->GetDataField("FuseArray_TDI")->GetRow(1)->WriteData(0, static_cast<unsigned char>(seed));
        XFPObjectFactory::GenerateBitstreamFile(*BigDevice().device, *data, bitbench::Path("bench.log").c_str(), type,
                                                path.c_str(), "1", "Program", false, eCompressLeave, eSecureLeave,
                                                eIgnoreIDLeave, nullptr, nullptr);
    }
    return path;
}

void BM_RbtIntoFuseData(benchmark::State& state)
{
    const std::string path = BigBitstream("Bitstream ASCII", "big.rbt", 1);
    for (auto _ : state) {
        // Fresh results for each pass, so nothing piles up from one reading to the next. Building
        // and freeing the fuse data is part of the time.
        SvpData data;
        std::string crc;
        benchmark::DoNotOptimize(RBT2SVFPlus(path.c_str(), BigDevice().device, 0, &data, "", "", "", crc));
    }
    // The rate counts the bytes of the file on disk. The text and binary benchmarks start from the
    // same fuse data but from files of different forms, so compare them by time, not by rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
// A fixed count keeps the library from choosing the number of passes itself.
BENCHMARK(BM_RbtIntoFuseData)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BitIntoFuseData(benchmark::State& state)
{
    const std::string path = BigBitstream("Bitstream Binary", "big.bit", 1);
    for (auto _ : state) {
        SvpData data;
        std::string crc;
        benchmark::DoNotOptimize(BIT2SVFPlus(path.c_str(), BigDevice().device, 0, &data, "", "", "", crc));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_BitIntoFuseData)->Unit(benchmark::kMillisecond)->Iterations(5);

// Two bitstreams of 10 MB: 10240 rows of 8192 bits.
void BM_CompareReportOfTwoBitstreams(benchmark::State& state)
{
    // A device of its own, because the shared one is sized for 4096 rows. It is static, so
    // repeated calls of the benchmark reuse it.
    static bitbench::Device d("Rovip Template", 10240, kBits);
    Sized(d, 10240, kBits);
    auto make = [&](const char* name, unsigned char seed) {
        const std::string path = bitbench::Path(name);
        if (!std::filesystem::exists(path)) {
            auto data = bitbench::FuseData(10240, kBits, 0);
            // The two files are asked for with the same arguments except this byte, 1 in one and 2
            // in the other, which differ in two bits.
            data->GetDataField("FuseArray_TDI")->GetRow(7)->WriteData(3, seed);
            XFPObjectFactory::GenerateBitstreamFile(*d.device, *data, bitbench::Path("bench.log").c_str(),
                                                    "Bitstream Binary", path.c_str(), "1", "Program", false,
                                                    eCompressLeave, eSecureLeave, eIgnoreIDLeave, nullptr, nullptr);
        }
        return path;
    };
    const std::string a = make("ten_a.bit", 1), b = make("ten_b.bit", 2);
    const std::string report = bitbench::Path("report.txt");
    for (auto _ : state)
        benchmark::DoNotOptimize(fnBITFileCompare(a.c_str(), d.device, b.c_str(), d.device, report.c_str(), "", ""));
    // Twice the size of the first file stands for both, which takes the second to be equally long.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(a) * 2));
}
BENCHMARK(BM_CompareReportOfTwoBitstreams)->Unit(benchmark::kMillisecond)->Iterations(2);

// A 32 MB random image at 0x100000 in each hex format, written by srec_cat.

struct HexFormat {
    // Serves as the file's suffix and as the benchmark's label. Two formats with one name would
    // share a single cached file.
    const char* name;
    const char* srecFormat;
    // Put after the format on the command line, since they modify it.
    std::vector<std::string> options;
    int (*convert)(const char*, unsigned*, const char*);
};

// The benchmark argument is an index into this table, and both benchmarks run 0 to 2, so a fourth
// entry also needs wider ranges. Four address bytes are asked for because the image ends at
// 0x100000 + 0x2000000 = 0x2100000, beyond what three bytes can address.
const HexFormat kFormats[] = {
    {"Intel", "-Intel", {"-address-length=4"}, HEX2BIN},
    {"Motorola", "-Motorola", {"-address-length=4"}, MOT2BIN},
    {"Tektronix", "-Tektronix_Extended", {}, TEKHEX2BIN},
};

std::string HexFile(const HexFormat& f)
{
    const std::string bin = bitbench::Path("image.bin");
    // The binary image is made once and serves all three formats, so each hex file carries the
    // same data.
    if (!std::filesystem::exists(bin)) {
        std::mt19937 gen(9);
        std::string bytes(32u << 20, '\0');
        for (char& c : bytes)
            c = static_cast<char>(gen());
        // The temporary stream closes at the end of this statement, so the image is complete on
        // disk before srec_cat opens it.
        std::ofstream(bin, std::ios::binary) << bytes;
    }
    const std::string path = bitbench::Path(std::string("image.") + f.name);
    if (!std::filesystem::exists(path)) {
        std::vector<std::string> args = {"srec_cat", bin, "-binary", "-offset", "0x100000", "-o", path, f.srecFormat};
        args.insert(args.end(), f.options.begin(), f.options.end());
        // The result is not looked at here. The path is returned either way, and the callers test
        // whether the file exists.
        programbench::RunProgram(args, {});
    }
    return path;
}

void BM_HexIntoImage(benchmark::State& state)
{
    const HexFormat& f = kFormats[state.range(0)];
    const std::string path = HexFile(f);
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("srec_cat is not installed");
        // Leaves before the timed loop, so a format without its file is reported as skipped and
        // not measured.
        return;
    }
    state.SetLabel(f.name);
    const std::string out = bitbench::Path("out.bin");
    for (auto _ : state) {
        unsigned start = 0;
        benchmark::DoNotOptimize(f.convert(path.c_str(), &start, out.c_str()));
    }
    // Counts the 33,554,432 bytes of the image and not the longer hex text, so the three formats
    // and srec_cat can be compared by rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (32 << 20));
}
BENCHMARK(BM_HexIntoImage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);

// The peer: srec_cat reading the same file into a binary image.
void BM_SrecCatIntoImage(benchmark::State& state)
{
    const HexFormat& f = kFormats[state.range(0)];
    const std::string path = HexFile(f);
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("srec_cat is not installed");
        return;
    }
    state.SetLabel(f.name);
    // The negative offset in the command below moves the data from 0x100000 back to 0. Without it
    // the binary image would begin with a gap of 1 MB.
    const std::string out = bitbench::Path("peer.bin");
    for (auto _ : state)
        programbench::RunProgram({"srec_cat", path, f.srecFormat, "-offset", "-0x100000", "-o", out, "-binary"}, {});
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (32 << 20));
}
// Real time, because the work is done in a child process whose CPU time is not counted as this
// process's own.
BENCHMARK(BM_SrecCatIntoImage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
