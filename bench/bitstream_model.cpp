// What users of the bitstream library wait for: reading bitstream files,
// writing them, CRCs, AES, compression and encryption, and the growth of
// the model's operations with the number of frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Crc.h"
#include "bench/bitstream_support.h"
#include "bitstream/CAES.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPCRCFactory.h"

namespace {

using Bytes = std::vector<unsigned char>;

const Bytes& Random16MB()
{
    static const Bytes data = [] {
        std::mt19937 gen(5);
        Bytes d(16u << 20);
        for (auto& b : d)
            b = static_cast<unsigned char>(gen());
        return d;
    }();
    return data;
}

void BM_Crc16ByteTable(benchmark::State& state)
{
    const Bytes& d = Random16MB();
    for (auto _ : state) {
        XFPCRCFactory crc;
        benchmark::DoNotOptimize(crc.CalcCRC16(d));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.size()));
}
BENCHMARK(BM_Crc16ByteTable)->Unit(benchmark::kMillisecond);

void BM_Crc16NibbleTable(benchmark::State& state)
{
    const Bytes& d = Random16MB();
    for (auto _ : state)
        benchmark::DoNotOptimize(get_crc_16(0, d.data(), static_cast<int>(d.size()), true));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.size()));
}
BENCHMARK(BM_Crc16NibbleTable)->Unit(benchmark::kMillisecond);

void BM_AesBlocks(benchmark::State& state)
{
    Bytes d(Random16MB().begin(), Random16MB().begin() + (4 << 20));
    unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    CAES aes;
    for (auto _ : state) {
        for (std::size_t i = 0; i < d.size(); i += 16)
            aes.encrypt(key, d.data() + i, d.data() + i);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.size()));
}
BENCHMARK(BM_AesBlocks)->Unit(benchmark::kMillisecond);

// A Rovip bitstream file of about the size, built once per size and form.
std::string RovipFile(bitbench::Device& d, double megabytes, const char* type, int zeroPercent = 0,
                      eCompress compress = eCompressLeave)
{
    const std::string name = bitbench::Path(std::string("rovip") + std::to_string(static_cast<int>(megabytes)) + "-"
                                            + std::to_string(zeroPercent) + (compress ? "c" : "")
                                            + XFPObjectFactory::GetExtension(type, "Program"));
    if (!std::filesystem::exists(name)) {
        auto data = bitbench::FuseData(static_cast<int>(d.device->GetAddressLength()), 1024, zeroPercent);
        XFPObjectFactory::GenerateBitstreamFile(*d.device, *data, bitbench::Path("bench.log").c_str(), type,
                                                name.c_str(), "1", "Program", false, compress, eSecureLeave,
                                                eIgnoreIDLeave, nullptr, nullptr);
    }
    return name;
}

void ParseFile(benchmark::State& state, const char* templateName, const char* type, double textFactor)
{
    const double mb = static_cast<double>(state.range(0)) / textFactor;
    bitbench::Device d(templateName, bitbench::RowsFor(mb), 1024);
    const std::string file = RovipFile(d, mb, type);
    BLog log(bitbench::Path("bench.log").c_str(), "a");
    for (auto _ : state) {
        XFPBitstreamModel model;
        if (XFPObjectFactory::CreateConfigBitstreamModel(model, *d.device, log, file.c_str()) != 0)
            state.SkipWithError("the file does not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations())
                            * static_cast<int64_t>(std::filesystem::file_size(file)));
}

void BM_ParseBit(benchmark::State& state)
{
    ParseFile(state, "Rovip Template", "Bitstream Binary", 1.0);
}
BENCHMARK(BM_ParseBit)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(2);

// The argument is the size of the text file: eight characters a byte.
void BM_ParseRbt(benchmark::State& state)
{
    ParseFile(state, "Rovip Template", "Bitstream ASCII", 8.1);
}
BENCHMARK(BM_ParseRbt)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GenerateBitstreamFile(benchmark::State& state)
{
    bitbench::Device d("Rovip Template", bitbench::RowsFor(10), 1024);
    auto data = bitbench::FuseData(static_cast<int>(d.device->GetAddressLength()), 1024, 0);
    const std::string out = bitbench::Path("generated.bit");
    for (auto _ : state) {
        SvpData copy(data.get());
        XFPObjectFactory::GenerateBitstreamFile(*d.device, copy, bitbench::Path("bench.log").c_str(),
                                                "Bitstream Binary", out.c_str(), "1", "Program", false, eCompressLeave,
                                                eSecureLeave, eIgnoreIDLeave, nullptr, nullptr);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations())
                            * static_cast<int64_t>(std::filesystem::file_size(out)));
}
BENCHMARK(BM_GenerateBitstreamFile)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ParseCompressedRovip3(benchmark::State& state)
{
    bitbench::Device d("Rovip3 Template", bitbench::RowsFor(10), 1024);
    const std::string file = RovipFile(d, 10, "Bitstream Binary", 70, eCompressOn);
    BLog log(bitbench::Path("bench.log").c_str(), "a");
    for (auto _ : state) {
        XFPBitstreamModel model;
        if (XFPObjectFactory::CreateConfigBitstreamModel(model, *d.device, log, file.c_str()) != 0 || !model.IsCompressed())
            state.SkipWithError("the file does not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations())
                            * static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_ParseCompressedRovip3)->Unit(benchmark::kMillisecond)->Iterations(2);

// A Vondra bitstream of FPGA rows of 1024 bits.
Bytes VondraStream(int rows)
{
    Bytes s = {0xFF, 0xF4, 0x00, 0x00, 0x00, 0x00, 0xFF};
    Bytes id = {0x5F, 0xFF, 0, 0, 0, 0, 0, 0x02, 0xC4, 0x80};
    unsigned char sum = 0;
    for (unsigned char b : id)
        sum ^= b;
    s.insert(s.end(), id.begin(), id.end());
    s.insert(s.end(), {sum, 0xFF, 0xF2, 0xFF, 0x01, 0x00, 0x01, 0xFF});
    std::mt19937 gen(3);
    for (int r = 0; r < rows; ++r) {
        Bytes row = bitbench::Row(gen, 1024, 70);
        unsigned char x = 0x40;
        s.push_back(0x40);
        for (unsigned char b : row) {
            s.push_back(b);
            x ^= b;
        }
        s.insert(s.end(), {x, 0xFF});
    }
    s.insert(s.end(), {0x3F, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
    return s;
}

void BM_ParseVondra(benchmark::State& state)
{
    bitbench::Device d("Vondra Template", 4, 1024);
    const Bytes stream = VondraStream(bitbench::RowsFor(10, 131));
    BLog log(bitbench::Path("bench.log").c_str(), "a");
    for (auto _ : state) {
        XFPBitstreamModel model;
        if (XFPObjectFactory::CreateConfigBitstreamModel(model, *d.device, log, stream) != 0)
            state.SkipWithError("the stream does not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_ParseVondra)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ParseJuvo2(benchmark::State& state)
{
    bitbench::Device d("Juvo2 Template", 1, 128);
    // 18 bytes a row; at most 65535 rows in one write increment.
    const Bytes stream = bitbench::Juvo2Stream(65535);
    BLog log(bitbench::Path("bench.log").c_str(), "a");
    for (auto _ : state) {
        XFPBitstreamModel model;
        if (XFPObjectFactory::CreateConfigBitstreamModel(model, *d.device, log, stream) != 0)
            state.SkipWithError("the stream does not parse");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_ParseJuvo2)->Unit(benchmark::kMillisecond)->Iterations(2);

XFPBitstreamModel RovipModel(int rows, int zeroPercent, bitbench::Device& d)
{
    auto data = bitbench::FuseData(rows, 1024, zeroPercent);
    BLog log(bitbench::Path("bench.log").c_str(), "a");
    XFPBitstreamModel model;
    XFPObjectFactory::CreateConfigBitstreamModel(model, *d.device, log, *data);
    return model;
}

void BM_AutoCalculateCRC(benchmark::State& state)
{
    bitbench::Device d("Rovip Template", bitbench::RowsFor(10), 1024);
    XFPBitstreamModel model = RovipModel(bitbench::RowsFor(10), 0, d);
    for (auto _ : state)
        model.AutoCalculateCRC();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * model.GetSize());
}
BENCHMARK(BM_AutoCalculateCRC)->Unit(benchmark::kMillisecond)->Iterations(2);

// The three component codecs on 10 MB of rows with 70 percent zero bytes.
void Codec(benchmark::State& state, int codec, bool expand)
{
    std::mt19937 gen(9);
    std::vector<XFPFrameComponentModel> rows;
    const int count = bitbench::RowsFor(10, 128);
    for (int i = 0; i < count; ++i) {
        rows.emplace_back("Data");
        rows.back().SetDataBytes(bitbench::Row(gen, 1024, 70));
    }
    const XFPFrameComponentModel::CodeMap code = {{0x00, 1}, {0x55, 2}};
    const XFPFrameComponentModel::CodeMap decode = {{1, 0x00}, {2, 0x55}};
    auto compress = [&](XFPFrameComponentModel& c) {
        if (codec == 0)
            c.Compress();
        else if (codec == 1)
            c.CompressRovip3(code, decode);
        else
            c.CompressJuvo2({{0x55, 8}}, {{8, 0x55}});
    };
    if (expand) {
        for (auto& c : rows)
            compress(c);
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<XFPFrameComponentModel> work = rows;
        state.ResumeTiming();
        for (auto& c : work) {
            if (!expand)
                compress(c);
            else if (codec == 0)
                c.Decompress(1024);
            else if (codec == 1)
                c.DecompressRovip3(decode, 1024);
            else
                c.DecompressJuvo2({{8, 0x55}}, 1024);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * 128);
}

void BM_CompressZeroSuppression(benchmark::State& state) { Codec(state, 0, false); }
void BM_ExpandZeroSuppression(benchmark::State& state) { Codec(state, 0, true); }
void BM_CompressNibble(benchmark::State& state) { Codec(state, 1, false); }
void BM_ExpandNibble(benchmark::State& state) { Codec(state, 1, true); }
void BM_CompressBitPrefix(benchmark::State& state) { Codec(state, 2, false); }
void BM_ExpandBitPrefix(benchmark::State& state) { Codec(state, 2, true); }
BENCHMARK(BM_CompressZeroSuppression)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExpandZeroSuppression)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CompressNibble)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExpandNibble)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CompressBitPrefix)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExpandBitPrefix)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_VondraCompressExpand(benchmark::State& state)
{
    bitbench::Device d("Vondra Template", 4, 1024);
    const Bytes stream = VondraStream(bitbench::RowsFor(10, 131));
    BLog log(bitbench::Path("bench.log").c_str(), "a");
    XFPBitstreamModel model;
    XFPObjectFactory::CreateConfigBitstreamModel(model, *d.device, log, stream);
    for (auto _ : state) {
        model.Compress(eCompressOn, true);
        model.Compress(eCompressOff, true);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_VondraCompressExpand)->Unit(benchmark::kMillisecond)->Iterations(2);

// Rovip2 encryption of about 10 MB, with the peak memory of the process
// after it (the encrypted model holds frames of 24 bytes).
void BM_Rovip2Encryption(benchmark::State& state)
{
    bitbench::Device d("Rovip2 Template", bitbench::RowsFor(10), 1024);
    const Bytes key(16, 0x5A);
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        XFPBitstreamModel model = RovipModel(bitbench::RowsFor(10), 0, d);
        state.ResumeTiming();
        model.Encrypt(key, eConfigJTAG);
        frames = model.GetFrameCount();
        state.SetBytesProcessed(static_cast<int64_t>(model.GetSize()));
    }
    state.counters["frames"] = frames;
    state.counters["peak_MB"] = static_cast<double>(bitbench::PeakKilobytes()) / 1024.0;
}
BENCHMARK(BM_Rovip2Encryption)->Unit(benchmark::kMillisecond)->Iterations(1);

// Compression of 10,000 and 40,000 data frames: the time per frame stays.
void BM_CompressFrames(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    bitbench::Device d("Rovip Template", rows, 1024);
    for (auto _ : state) {
        state.PauseTiming();
        XFPBitstreamModel model = RovipModel(rows, 80, d);
        state.ResumeTiming();
        model.Compress(eCompressOn, true);
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompressFrames)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

