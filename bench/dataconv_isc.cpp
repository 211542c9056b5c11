// What users of the ISC conversions wait for: writing and reading large ISC
// data files (many short rows, one very long row), the data CRC bit by bit
// and a byte at a time, and the text compare of two 20 MB files with and
// without a mask.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "base/BObjList.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/isc/IscFormat.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"

namespace {

const std::string& Dir()
{
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "isc-bench-XXXXXX").string();
        // mkdtemp fills in the X's within pattern and returns null on failure. Every benchmark
        // that writes a file needs the directory, so the program stops there.
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] { std::filesystem::remove_all(Dir()); });
        return pattern;
    }();
    return dir;
}

// The record is created through the list, and the raw pointer is not freed here. Keep the whole
// struct alive for as long as the pointer is in use.
struct Device {
    DeviceList list;
    DeviceInfo* device;
    Device(uint32_t rows, uint32_t bits)
    {
        FamilyList* family = list.NewFamily();
        family->SetName("Bench");
        device = family->NewDevice();
        device->SetName("ISC-BENCH");
        device->SetAddressLength(rows);
        device->SetDataLength(bits);
        // Formed in 32 bits: 10,000 rows of 1,024 bits make 10,240,000 fuses, and one row of 8 <<
        // 20 bits makes 8,388,608.
        device->SetFuseNumber(rows * bits);
        device->SetIDLength(32);
    }
};

// One field of random rows. The generator starts from the seed, so equal arguments give equal data
// in every run.
std::unique_ptr<SvpData> Rows(int rows, int bits, unsigned seed)
{
    auto data = std::make_unique<SvpData>();
    SVFDataField* f = data->AddDataField();
    f->SetFieldName("FuseArray_TDI");
    std::mt19937 gen(seed);
    for (int r = 0; r < rows; ++r) {
        BByteBuffer* row = f->AddRow(bits);
        // Rounds up to whole bytes: 1024 bits take 128 writes, and 1025 would take 129.
        for (int i = 0; i < (bits + 7) / 8; ++i)
            row->WriteData(static_cast<unsigned char>(gen()));
    }
    return data;
}

void BM_IscWrite(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const int bits = static_cast<int>(state.range(1));
    auto data = Rows(rows, bits, 1);
    const std::string path = Dir() + "/write.isc";
    for (auto _ : state)
        benchmark::DoNotOptimize(SVFPlus2ISC(data.get(), nullptr, path.c_str(), "BENCH", 0, 0, "bench"));
    // The size is read after the loop, when the last pass has left its file. Each pass writes to
    // the same path.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
// The two shapes hold similar amounts of data, 10,000 x 128 = 1,280,000 bytes against 1,048,576 in
// a single row, so a large gap in time comes from the handling of rows.
BENCHMARK(BM_IscWrite)->Args({10000, 1024})->Args({1, 8 << 20})->Unit(benchmark::kMillisecond);

void BM_IscRead(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const int bits = static_cast<int>(state.range(1));
    auto data = Rows(rows, bits, 2);
    const std::string path = Dir() + "/read.isc";
    // Written before the loop, so only reading is timed. The device gets the same rows and bits as
    // the data.
    SVFPlus2ISC(data.get(), nullptr, path.c_str(), "BENCH", 0, 0, "bench");
    Device d(static_cast<uint32_t>(rows), static_cast<uint32_t>(bits));
    for (auto _ : state) {
        SvpData back;
        std::string crc;
        benchmark::DoNotOptimize(ISC2SVFPlus(path.c_str(), d.device, 1, &back, "", "", "", "",
                                             static_cast<BObjList*>(nullptr), &crc, nullptr));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_IscRead)->Args({10000, 1024})->Args({1, 8 << 20})->Unit(benchmark::kMillisecond);

void BM_DataCrc(benchmark::State& state)
{
    const bool serial = state.range(0) != 0;
    auto data = Rows(1, 8 << 20, 3);
    // A reference into data, which must stay alive through the loop. The field's single row is
    // fetched as number 1.
    const BByteBuffer& row = *data->GetDataField("FuseArray_TDI")->GetRow(1);
    for (auto _ : state) {
        // A new object each pass, so each CRC starts from the same state and covers the row once.
        isc::DataCrc crc;
        if (serial)
            crc.AddRowBitSerial(row, 8 << 20);
        else
            crc.AddRow(row, 8 << 20);
        benchmark::DoNotOptimize(crc.Value());
    }
    state.SetLabel(serial ? "bit-serial" : "table");
    // The row of 8 << 20 bits is 1 << 20 bytes, the amount counted for each pass.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_DataCrc)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Two files of about 20 MB (80,000 rows of 1,024 bits; half of that to show
// how the time grows) that differ in one row; the mask file of the same
// rows, every digit F.
void BM_IscCompare(benchmark::State& state)
{
    const bool masked = state.range(0) != 0;
    const int rows = static_cast<int>(state.range(1));
    // The row count is part of the file names, so the 40,000 and 80,000 row sets stay apart while
    // the runs with and without a mask share theirs.
    const std::string tag = std::to_string(rows);
    const std::string a = Dir() + "/cmp_a" + tag + ".isc", b = Dir() + "/cmp_b" + tag + ".isc",
                      m = Dir() + "/cmp_m" + tag + ".isc";
    // The three files are written together, so the first one stands for all of them.
    if (!std::filesystem::exists(a)) {
        auto data = Rows(rows, 1024, 4);
        SVFPlus2ISC(data.get(), nullptr, a.c_str(), "BENCH", 0, 0, "bench");
        // Changed between the two writes, so the second file can differ from the first only in
        // this byte of the middle row.
        data->GetDataField("FuseArray_TDI")->GetRow(rows / 2)->WriteData(5, static_cast<unsigned char>(0x5A));
        SVFPlus2ISC(data.get(), nullptr, b.c_str(), "BENCH", 0, 0, "bench");
        SvpData mask;
        SVFDataField* f = mask.AddDataField();
        f->SetFieldName("FuseArray_MASK");
        for (int r = 0; r < rows; ++r) {
            BByteBuffer* row = f->AddRow(1024);
            // 128 bytes of 8 bits fill the row of 1024.
            for (int i = 0; i < 128; ++i)
                row->WriteData(static_cast<unsigned char>(0xFF));
        }
        SVFPlus2ISC(&mask, nullptr, m.c_str(), "BENCH", 0, 0, "bench");
    }
    const std::string report = Dir() + "/report.txt";
    for (auto _ : state)
        benchmark::DoNotOptimize(fnISCFileCompare(a.c_str(), b.c_str(), masked ? m.c_str() : "", report.c_str()));
    state.SetLabel(masked ? "with mask" : "without mask");
    // Counts the two compared files and leaves the mask out, so the rates with and without a mask
    // refer to the same amount of data.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(a) * 2));
}
// 80,000 rows of 128 bytes at two hex digits a byte are 20,480,000 digits, the 20 MB of each file.
BENCHMARK(BM_IscCompare)
    ->Args({0, 40000})
    ->Args({0, 80000})
    ->Args({1, 40000})
    ->Args({1, 80000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
