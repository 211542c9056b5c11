// PROM output of the bitstream library through the hex codecs: 32 MB
// images in each record format (with srec_cat reading them as the peer),
// a 10 MB bitstream placed by sector commands behind a JUMP block, and a
// 10 MB bitstream cascaded over 8 PROMs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/ProgramBench.h"
#include "bench/bitstream_support.h"
#include "bitstream/XFPGenerateFile.h"

namespace {

const std::vector<char>& Image32MB()
{
    static const std::vector<char> image = [] {
        std::mt19937 gen(2);
        std::vector<char> d(32u << 20);
        for (auto& b : d)
            b = static_cast<char>(gen());
        return d;
    }();
    return image;
}


struct Format {
    const char* type;
    const char* srec;
};
const Format kFormats[] = {{"Intel Hex", "-Intel"}, {"Motorola Hex", "-Motorola"},
                           {"Extended Tektronix Hex", "-Tektronix_Extended"}};

void BM_HexWriter(benchmark::State& state)
{
    const Format& f = kFormats[state.range(0)];
    state.SetLabel(f.type);
    BLog log(bitbench::Path("bench.log").c_str(), "a");
    const std::string out = bitbench::Path("image.hex");
    for (auto _ : state) {
        std::vector<char> bytes = Image32MB();
        std::unique_ptr<XFPGenerateFile> writer(XFPObjectFactory::CreateGenerateFileObject(f.type));
        writer->Generate(out.c_str(), bytes, true, log, 0, nullptr, nullptr);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Image32MB().size()));
}
BENCHMARK(BM_HexWriter)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

// The outside reader of the same files, for comparison.
void BM_SrecCatReads(benchmark::State& state)
{
    const Format& f = kFormats[state.range(0)];
    state.SetLabel(f.type);
    BLog log(bitbench::Path("bench.log").c_str(), "a");
    const std::string out = bitbench::Path("peer.hex");
    std::vector<char> bytes = Image32MB();
    std::unique_ptr<XFPGenerateFile> writer(XFPObjectFactory::CreateGenerateFileObject(f.type));
    writer->Generate(out.c_str(), bytes, true, log, 0, nullptr, nullptr);
    for (auto _ : state) {
        if (programbench::RunProgram({"srec_cat", out, f.srec, "-o", bitbench::Path("peer.bin"), "-Binary"}, {}) != 0)
            state.SkipWithError("srec_cat failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Image32MB().size()));
}
BENCHMARK(BM_SrecCatReads)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SectorImage10MB(benchmark::State& state)
{
    const Format& f = kFormats[state.range(0)];
    state.SetLabel(f.type);
    bitbench::Device d("Rovip Template", bitbench::RowsFor(10), 1024);
    auto data = bitbench::FuseData(static_cast<int>(d.device->GetAddressLength()), 1024, 0);
    const std::string in = bitbench::Path("sector.bit");
    const std::string logName = bitbench::Path("bench.log");
    XFPObjectFactory::GenerateBitstreamFile(*d.device, *data, logName.c_str(), "Bitstream Binary", in.c_str(), "1",
                                            "Program", false, eCompressLeave, eSecureLeave, eIgnoreIDLeave, nullptr,
                                            nullptr);
    const std::vector<CSectorCommand> commands = {CSectorCommand(0, 0x10000u), CSectorCommand(0x10000, in.c_str())};
    BLog log(logName.c_str(), "a");
    for (auto _ : state) {
        std::unique_ptr<XFPGenerateFile> writer(XFPObjectFactory::CreateGenerateFileObject(f.type));
        if (writer->Generate(bitbench::Path("sector.hex").c_str(), commands, true, log, "bench") != 0)
            state.SkipWithError("the PROM image failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations())
                            * static_cast<int64_t>(std::filesystem::file_size(in)));
}
BENCHMARK(BM_SectorImage10MB)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CascadeTo8Proms(benchmark::State& state)
{
    bitbench::Device d("Rovip Template", bitbench::RowsFor(10), 1024);
    auto data = bitbench::FuseData(static_cast<int>(d.device->GetAddressLength()), 1024, 0);
    const std::string in = bitbench::Path("cascade.bit");
    const std::string logName = bitbench::Path("bench.log");
    XFPObjectFactory::GenerateBitstreamFile(*d.device, *data, logName.c_str(), "Bitstream Binary", in.c_str(), "1",
                                            "Program", false, eCompressLeave, eSecureLeave, eIgnoreIDLeave, nullptr,
                                            nullptr);
    std::vector<std::string> outs;
    for (int i = 0; i < 8; ++i)
        outs.push_back(bitbench::Path("prom" + std::to_string(i) + ".hex"));
    for (auto _ : state) {
        if (XFPObjectFactory::CascadeBitstream(*d.device, in.c_str(), logName.c_str(), outs, "Intel Hex", true) != 0)
            state.SkipWithError("the cascade failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations())
                            * static_cast<int64_t>(std::filesystem::file_size(in)));
}
BENCHMARK(BM_CascadeTo8Proms)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
