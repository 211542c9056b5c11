// Promwright from the command line: start to exit (database load included),
// and a full 128 Mb PROM image of bitstreams placed by sector address, next
// to srec_cat writing an Intel hex file of the same number of bytes; SVF
// and STAPL files per byte of fuse data.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <cstdlib>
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

// A private folder for the runs, removed when the benchmark ends.
struct BenchFolder {
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "prw-bench-XXXXXX").string();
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

std::string Folder()
{
    static BenchFolder folder;
    return folder.path;
}

// A configuration bitstream of the two-sector Rovip2 test device.
std::string Bitstream()
{
    static const std::string path = [] {
        std::unique_ptr<DeviceList> db;
        std::vector<std::string> errors;
        devicedb::LoadDeviceDatabase(TARKON_BIN_DIR, "", db, errors);
        DeviceInfo* d = db ? db->GetDeviceWithCodeName("PR2-S2") : nullptr;
        const std::string out = Folder() + "/p.bit";
        if (!d)
            return out;
        std::mt19937 gen(7);
        SvpData data;
        auto field = [&](const char* name, int width, int rows) {
            SVFDataField* f = data.AddDataField();
            f->SetFieldName(name);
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
    }();
    return path;
}

void BM_StartToExit(benchmark::State& state)
{
    const std::string dir = Folder();
    for (auto _ : state) {
        const int rc = programbench::RunProgram(
            {TARKON_BIN_DIR "/promwright", "-oft", "-prom", "-of", dir + "/none.mcs"},
            {"XDG_CONFIG_HOME=" + dir + "/config", "TMPDIR=" + dir}, dir);
        benchmark::DoNotOptimize(rc);
    }
}
BENCHMARK(BM_StartToExit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullImage128Mb(benchmark::State& state)
{
    const std::string bit = Bitstream();
    const std::string dir = Folder();
    std::vector<std::string> args{"promwright", "-oft", "-prom", "-prom_size", "128", "-of", dir + "/full.mcs", "-if"};
    for (unsigned sector = 0; sector < 256; sector += 2) {
        args.push_back(bit);
        args.push_back("-sector_address");
        char text[16];
        std::snprintf(text, sizeof text, "0x%.2X0000", sector);
        args.push_back(text);
    }
    const promwright::StartupPaths paths{TARKON_BIN_DIR, dir + "/config/promwright.ini", dir + "/promwright.log"};
    for (auto _ : state) {
        promwright::RecordingUi ui;
        benchmark::DoNotOptimize(promwright::PromwrightMain(args, ui, paths));
    }
    state.SetBytesProcessed(state.iterations() * 16 * 1024 * 1024);
}
BENCHMARK(BM_FullImage128Mb)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SrecCatSameBytes(benchmark::State& state)
{
    const std::string dir = Folder();
    const std::string bin = dir + "/image.bin";
    {
        std::ofstream out(bin, std::ios::binary);
        std::vector<char> bytes(16 * 1024 * 1024, '\x5A');
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    for (auto _ : state) {
        const int rc = programbench::RunProgram({"/usr/bin/srec_cat", bin, "-binary", "-o", dir + "/srec.mcs", "-intel"},
                                                {}, dir);
        benchmark::DoNotOptimize(rc);
    }
    state.SetBytesProcessed(state.iterations() * 16 * 1024 * 1024);
}
BENCHMARK(BM_SrecCatSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fuse data of a JEDEC file in bytes: its "QF" count of fuses over 8.
int64_t FuseBytes(const std::string& jedec)
{
    std::ifstream in(jedec);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("*QF");
    const size_t alt = text.find("QF");
    const size_t pos = at != std::string::npos ? at + 3 : (alt != std::string::npos ? alt + 2 : std::string::npos);
    return pos == std::string::npos ? 0 : std::strtoll(text.c_str() + pos, nullptr, 10) / 8;
}

// SVF and STAPL from the example JEDEC file, bytes counted as its fuse data
// (compare with bench_svf_generation's rates for Tarkon's SVF writer).
void VectorRun(benchmark::State& state, const char* kind, int inputs)
{
    const std::string dir = Folder();
    const std::string jed = TARKON_SOURCE_DIR "/examples/u3.jed";
    std::vector<std::string> args{"promwright", "-oft", kind, "-op", "JPV", "-if"};
    for (int i = 0; i < inputs; ++i)
        args.push_back(jed);
    args.push_back("-of");
    args.push_back(dir + (std::string(kind) == "-svf" ? "/u3.svf" : "/u3.stp"));
    const promwright::StartupPaths paths{TARKON_BIN_DIR, dir + "/config/promwright.ini", dir + "/promwright.log"};
    for (auto _ : state) {
        promwright::RecordingUi ui;
        const int rc = promwright::PromwrightMain(args, ui, paths);
        if (rc != 0) {
            state.SkipWithError("promwright failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * FuseBytes(jed) * inputs);
}

void BM_SvfFromJedec(benchmark::State& state)
{
    VectorRun(state, "-svf", 1);
}
BENCHMARK(BM_SvfFromJedec)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StaplFromJedec(benchmark::State& state)
{
    VectorRun(state, "-stp", static_cast<int>(state.range(0)));
}
BENCHMARK(BM_StaplFromJedec)->Arg(1)->Arg(3)->ArgName("inputs")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
