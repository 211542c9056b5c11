// Promwright's PROM image formats: the NARV hex image and a split image of
// a 64 MB bitstream and of a 64 MB ASCII bitstream, a merge of 1,000
// bitstreams, srec_cat writing an Intel hex file of the same 64 MB for
// comparison, and the Rovip2 and Juvo2 CRC layouts on 10,000-frame models.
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
#include "bench/bitstream_support.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "bitstream/XFPObjectFactory.h"
#include "devicedb/DatabaseLoader.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/app/Startup.h"
#include "programs/promwright/formats/CBitstreamDevice.h"
#include "programs/promwright/formats/CFormatSingleBitstreamModel.h"
#include "programs/promwright/generators/CGenerateBitstream.h"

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
std::string SmallBitstream(const std::string& name, unsigned seed, const char* type = "Bitstream Binary")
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
    XFPObjectFactory::GenerateBitstreamFile(*d, data, log.c_str(), type, out.c_str(), "1.0", "Program", false,
                                            eCompressLeave, eSecureLeave, eIgnoreIDLeave, nullptr, nullptr);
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

// A small ASCII bitstream's header and rows followed by rows of random
// digits up to 64 MB of text.
const std::string& BigAsciiBitstream()
{
    static const std::string path = [] {
        const std::string small = SmallBitstream("small.rbt", 3, "Bitstream ASCII");
        const std::string big = Folder() + "/big.rbt";
        std::ifstream in(small, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::mt19937 gen(5);
        std::string row(64, '0');
        while (text.size() < kBig) {
            for (char& c : row)
                c = (gen() & 1) ? '1' : '0';
            text += row + "\r\n";
        }
        std::ofstream(big, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
        return big;
    }();
    return path;
}

void Run(benchmark::State& state, std::vector<std::string> args, int64_t bytes)
{
    const promwright::StartupPaths paths{TARKON_BIN_DIR, Folder() + "/config/promwright.ini", Folder() + "/promwright.log"};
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

void BM_NarvImageRbt64MB(benchmark::State& state)
{
    Run(state, {"-oft", "-int", "-if", BigAsciiBitstream(), "-dev", "PRN-S1", "-of", Folder() + "/narv_rbt.mcs"},
        static_cast<int64_t>(std::filesystem::file_size(BigAsciiBitstream())));
}
BENCHMARK(BM_NarvImageRbt64MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SplitImageRbt64MB(benchmark::State& state)
{
    Run(state, {"-oft", "-split", "-if", BigAsciiBitstream(), "-size", "4096", "-of", Folder() + "/split_rbt.mcs"},
        static_cast<int64_t>(std::filesystem::file_size(BigAsciiBitstream())));
}
BENCHMARK(BM_SplitImageRbt64MB)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// A single bitstream format of the family over the program's database,
// with its "CRC Calculation" item set.
struct CrcBench {
    promwright::RecordingUi ui;
    PromwrightMainWindow window{ui};
    std::unique_ptr<CGenerateBitstream> generator;
    std::unique_ptr<CBitstreamDevice> handler;
    CFormatSingleBitstreamModel* format = nullptr;

    CrcBench(const char* family, const char* choice)
    {
        std::unique_ptr<DeviceList> db;
        std::vector<std::string> errors;
        devicedb::LoadDeviceDatabase(TARKON_BIN_DIR, "", db, errors);
        window.SetDeviceList(std::move(db));
        window.SetCommandLineMode(true);
        generator = std::make_unique<CGenerateBitstream>(&window);
        handler = generator->CreateDeviceHandler(family, "Bitstream Binary");
        format = handler ? dynamic_cast<CFormatSingleBitstreamModel*>(handler->GetFormat()) : nullptr;
        CSettings* crc = format ? format->GetItem("CRC Calculation") : nullptr;
        if (crc)
            crc->SetValue(choice);
        else
            format = nullptr;
    }
};

constexpr int kCrcFrames = 10000;

XFPBitstreamModel CrcModel(bool juvo2)
{
    BLog log(bitbench::Path("crc.log").c_str(), "a");
    XFPBitstreamModel model;
    if (juvo2) {
        static bitbench::Device d("Juvo2 Template", 1, 128);
        XFPObjectFactory::CreateConfigBitstreamModel(model, *d.device, log, bitbench::Juvo2Stream(kCrcFrames));
    } else {
        static bitbench::Device d("Rovip2 Template", kCrcFrames, 1024);
        XFPObjectFactory::CreateConfigBitstreamModel(model, *d.device, log, *bitbench::FuseData(kCrcFrames, 1024, 0));
    }
    return model;
}

// One CRC layout pass on a fresh copy of the model.
void CrcLayout(benchmark::State& state, const char* family, const char* choice)
{
    CrcBench bench(family, choice);
    const XFPBitstreamModel model = CrcModel(std::string(family) == "BrenvokJuvo2");
    if (!bench.format || model.GetFrameCount() < kCrcFrames) {
        state.SkipWithError("no format or no 10,000-frame model");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        XFPBitstreamModel copy = model;
        state.ResumeTiming();
        if (!bench.format->EditCrcs(copy)) {
            state.SkipWithError("the CRC layout failed");
            return;
        }
    }
    state.counters["frames"] = model.GetFrameCount();
    state.SetBytesProcessed(state.iterations() * model.GetSize());
}
BENCHMARK_CAPTURE(CrcLayout, Rovip2Default, "BrenvokRovip2", "Default")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CrcLayout, Rovip2Off, "BrenvokRovip2", "OFF")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CrcLayout, Rovip2GlobalOnly, "BrenvokRovip2", "Global CRC Only")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CrcLayout, Juvo2On, "BrenvokJuvo2", "ON")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CrcLayout, Juvo2Off, "BrenvokJuvo2", "OFF")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CrcLayout, Juvo2GlobalOnly, "BrenvokJuvo2", "Global CRC Only")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
