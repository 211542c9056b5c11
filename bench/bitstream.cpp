// Configuration scripts and embedded bitstreams: a long while loop, a bit
// loop over a 64 KB stream, the data-block compressor in MB/s, and the
// generation of an embedded bitstream from a 10 MB model in each form,
// compression on and off (over the generator's view and over a bitstream
// model of a family template, which the generator copies). The hex writers
// in MB of image per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "bench/bitstream_support.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/embedded/EmbeddedStream.h"
#include "bitstream/scripts/XfpCodec.h"
#include "bitstream/tests/EmbeddedTestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string Scratch(const std::string& name)
{
    return (fs::temp_directory_path() / ("bench_bitstream_" + name)).string();
}

// A codec that has read the script text (the operation "Run", or the
// embedded operation).
bool LoadScript(XfpCodec& codec, const std::string& xml)
{
    const std::string file = Scratch("script.xfp");
    std::ofstream(file) << xml;
    return codec.InitXFPFile(file.c_str(), TARKON_DATA_DIR, Scratch("xfp.log").c_str()) >= 0 && codec.Read() >= 0;
}

// A script operation runs only inside a generation; a model without frames
// serves the loops.
int RunLoop(XfpCodec& codec)
{
    xfptest::TestModel model;
    return codec.GenerateEmbeddedBitstream(model, Scratch("loop.bin").c_str(), false, "Binary", "bench", true, "D", {},
                                           false, false, 0, nullptr, nullptr, "2.0.0", false);
}

void BM_WhileLoop100k(benchmark::State& state)
{
    const std::string xml = "<?xml version=\"1.0\"?><REDO_Dare><Parameter>INT32 N = 0; INT32 MORE = 1;</Parameter>"
                            "<Operation name=\"Write_Configuration_Embedded_Bitstream\">call Loop;</Operation>"
                            "<Script><![CDATA[function Loop { N = 0; MORE = 1; while (MORE) { N = N + 1; "
                            "MORE = 100000 - N; } }]]></Script></REDO_Dare>";
    for (auto _ : state) {
        XfpCodec codec;
        if (!LoadScript(codec, xml) || RunLoop(codec) < 0)
            state.SkipWithError("the loop script failed");
    }
    state.counters["passes/s"] = benchmark::Counter(100000.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WhileLoop100k)->Unit(benchmark::kMillisecond);

void BM_BitLoopOver64KB(benchmark::State& state)
{
    std::string hex = "h";
    std::mt19937 rng(3);
    for (int i = 0; i < 65536; ++i) {
        static const char* d = "0123456789ABCDEF";
        hex.push_back(d[rng() & 0xF]);
        hex.push_back(d[rng() & 0xF]);
    }
    const std::string xml = "<?xml version=\"1.0\"?><REDO_Dare><Parameter>DATASTREAM S = " + hex +
                            "; INT32 I = 0; INT32 B = 0; INT32 MORE = 1;</Parameter>"
                            "<Operation name=\"Write_Configuration_Embedded_Bitstream\">call Bits;</Operation>"
                            "<Script><![CDATA[function Bits { I = 0; MORE = 1; while (MORE) { B = S[I]; I = I + 1; "
                            "MORE = 524288 - I; } }]]></Script></REDO_Dare>";
    for (auto _ : state) {
        XfpCodec codec;
        if (!LoadScript(codec, xml) || RunLoop(codec) < 0)
            state.SkipWithError("the bit loop script failed");
    }
    state.counters["bits/s"] = benchmark::Counter(524288.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BitLoopOver64KB)->Unit(benchmark::kMillisecond);

std::vector<unsigned char> BitstreamLike(std::size_t n)
{
    xfptest::TestModel model = xfptest::TestModel::Rovip(1, n, 5);
    return model.Bytes(2);
}

void BM_CompressDataBlock(benchmark::State& state)
{
    const std::vector<unsigned char> block = BitstreamLike(65535);
    std::vector<unsigned char> out;
    for (auto _ : state) {
        out.clear();
        xfp::AppendDataBlock(out, block.data(), block.size(), true);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_CompressDataBlock);

// One generation per iteration in the form and compression of the
// benchmark's arguments; copy gives the model a generation runs on.
template <class Model, class Copy>
void GenerateEachForm(benchmark::State& state, Model& model, Copy copy, int64_t bytes)
{
    static const char* kForms[] = {"Binary", "C-Code", "Intel Hex", "Text (Debug Only)"};
    const char* form = kForms[state.range(0)];
    const bool compress = state.range(1) != 0;
    const std::string xml = "<?xml version=\"1.0\"?><REDO_Dare>"
                            "<Operation name=\"Write_Configuration_Embedded_Bitstream\">cpu_bitstream_data();"
                            "</Operation></REDO_Dare>";
    int result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        XfpCodec codec;
        auto run = copy(model);
        if (!LoadScript(codec, xml))
            state.SkipWithError("the script failed");
        state.ResumeTiming();
        result = codec.GenerateEmbeddedBitstream(*run, Scratch("embedded.out").c_str(), false, form, "bench", true,
                                                 "D", {}, false, false, 0, nullptr, nullptr, "2.0.0", compress);
    }
    state.SetLabel(std::string(form) + (compress ? ", compressed" : "") +
                   (result < 0 ? " (refused: " + std::to_string(result) + ")" : ""));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

// A 10 MB model behind the generator's view: 2560 frames of 4 KB.
void BM_Generate10MB(benchmark::State& state)
{
    xfptest::TestModel model = xfptest::TestModel::Rovip(2560, 4096, 11);
    // The view's model is changed by a generation: each runs on a copy.
    GenerateEachForm(state, model, [](const xfptest::TestModel& m) { return std::make_unique<xfptest::TestModel>(m); },
                     2560 * 4096);
}
BENCHMARK(BM_Generate10MB)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// A Rovip model of about 10 MB built from fuse data (some 75,000 frames);
// the generator copies it itself.
void BM_GenerateFromModel10MB(benchmark::State& state)
{
    static bitbench::Device device("Rovip Template", bitbench::RowsFor(10), 1024);
    static XFPBitstreamModel model = [] {
        XFPBitstreamModel m;
        BLog log(bitbench::Path("bench.log").c_str(), "a");
        auto data = bitbench::FuseData(static_cast<int>(device.device->GetAddressLength()), 1024, 60);
        if (XFPObjectFactory::CreateConfigBitstreamModel(m, *device.device, log, *data) != 0)
            std::abort();
        return m;
    }();
    GenerateEachForm(state, model, [](XFPBitstreamModel& m) { return &m; }, model.GetSize());
}
BENCHMARK(BM_GenerateFromModel10MB)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_IntelHex10MB(benchmark::State& state)
{
    const std::vector<unsigned char> image = BitstreamLike(10 << 20);
    for (auto _ : state) {
        XfpCodec codec;
        codec.GenerateIntelHex(Scratch("image.hex").c_str(), 16, HexFileParameters::eIntelExtendedLinear, image,
                               nullptr, nullptr);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_IntelHex10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
