// Promwright's PROM image formats: the NARV hex image and a split image of
// a 64 MB bitstream, a merge of 1,000 bitstreams, and srec_cat writing an
// Intel hex file of the same 64 MB for comparison.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/ProgramBench.h"
#include "bitstream/XFPNames.h"
#include "bitstream/XFPObjectFactory.h"
#include "devicedb/DatabaseLoader.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/app/Startup.h"

namespace {

constexpr size_t kBig = 64u * 1024 * 1024;

// A private folder for the runs, removed when the benchmark ends.
struct BenchFolder {
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "prw-formats-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

const std::string& Folder()
{
    static BenchFolder folder;
    return folder.path;
}

// A configuration bitstream of the small Rovip test device.
std::string SmallBitstream(const std::string& name, unsigned seed)
{
    static std::unique_ptr<DeviceList> db = [] {
        std::unique_ptr<DeviceList> loaded;
        std::vector<std::string> errors;
        devicedb::LoadDeviceDatabase(TARKON_BIN_DIR, "", loaded, errors);
        return loaded;
    }();
    DeviceInfo* d = db ? db->GetDeviceWithCodeName("PR1-S1") : nullptr;
    const std::string out = Folder() + "/" + name;
    if (!d)
        return out;
    std::mt19937 gen(seed);
    SvpData data;
    auto field = [&](const char* label, int width, int rows) {
        SVFDataField* f = data.AddDataField();
        f->SetFieldName(label);
        for (int r = 0; r < rows; ++r) {
            std::vector<unsigned char> row(static_cast<size_t>((width + 7) / 8));
            for (auto& b : row)
                b = static_cast<unsigned char>(gen());
            xfp::WriteRow(*f->AddRow(width), row);
        }
    };
    field("FuseArray_TDI", static_cast<int>(d->GetDataLength()), static_cast<int>(d->GetAddressLength()));
    field("Control_Register_0_TDI", 32, 1);
    field("Usercode_TDI", 32, 1);
    const std::string log = Folder() + "/make.log";
    XFPObjectFactory::GenerateBitstreamFile(*d, data, log.c_str(), "Bitstream Binary", out.c_str(), "1.0", "Program",
                                            false, eCompressLeave, eSecureLeave, eIgnoreIDLeave, nullptr, nullptr);
    return out;
}

// A small bitstream's header followed by 64 MB of data bytes.
const std::string& BigBitstream()
{
    static const std::string path = [] {
        const std::string small = SmallBitstream("small.bit", 3);
        const std::string big = Folder() + "/big.bit";
        std::ifstream in(small, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::mt19937 gen(5);
        while (bytes.size() < kBig)
            bytes.push_back(static_cast<char>(gen()));
        std::ofstream(big, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return big;
    }();
    return path;
}

void Run(benchmark::State& state, std::vector<std::string> args, int64_t bytes)
{
    const promwright::StartupPaths paths{TARKON_BIN_DIR, Folder() + "/config/promwright.ini"};
    args.insert(args.begin(), "promwright");
    for (auto _ : state) {
        promwright::RecordingUi ui;
        // A refused run would measure nothing worth reporting.
        if (promwright::PromwrightMain(args, ui, paths) != 0) {
            state.SkipWithError("the run failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_NarvImage64MB(benchmark::State& state)
{
    Run(state, {"-oft", "-int", "-if", BigBitstream(), "-dev", "PRN-S1", "-of", Folder() + "/narv.mcs"},
        static_cast<int64_t>(kBig));
}
BENCHMARK(BM_NarvImage64MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SplitImage64MB(benchmark::State& state)
{
    Run(state, {"-oft", "-split", "-if", BigBitstream(), "-size", "4096", "-of", Folder() + "/split.mcs"},
        static_cast<int64_t>(kBig));
}
BENCHMARK(BM_SplitImage64MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Merge1000(benchmark::State& state)
{
    std::vector<std::string> args{"-oft", "-merge", "-of", Folder() + "/merge.mcs", "-if"};
    const std::string one = SmallBitstream("one.bit", 9);
    for (int i = 0; i < 1000; ++i)
        args.push_back(one);
    Run(state, args, static_cast<int64_t>(std::filesystem::file_size(one)) * 1000);
}
BENCHMARK(BM_Merge1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SrecCat64MB(benchmark::State& state)
{
    const std::string bin = Folder() + "/image.bin";
    {
        std::vector<char> bytes(kBig, '\x5A');
        std::ofstream(bin, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    for (auto _ : state) {
        const int rc = programbench::RunProgram(
            {"/usr/bin/srec_cat", bin, "-binary", "-o", Folder() + "/srec.mcs", "-intel"}, {}, Folder());
        benchmark::DoNotOptimize(rc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBig));
}
BENCHMARK(BM_SrecCat64MB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
