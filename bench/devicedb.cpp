// Device database: loading a database spread over several files, and the
// lookups the programs run against it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "devicedb/XdfCodec.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 5;
constexpr int kFamiliesPerFile = 10;
constexpr int kDevicesPerFamily = 100; // 5,000 devices in all
constexpr int kLookups = 10000;

std::string Name(int n) { return "BN-" + std::to_string(n) + "X"; }
std::string Code(int n) { return "bn" + std::to_string(n) + "x"; }
uint32_t Id(int n) { return 0x0100056Bu + (static_cast<uint32_t>(n) << 12); }
uint32_t Fuses(int n) { return 1000u + static_cast<uint32_t>(n); }
std::string Pon(int n) { return "BN" + std::to_string(n) + "X-5T100C"; }

// Writes the database files once into a directory of their own.
class Corpus {
public:
    Corpus()
    {
        dir = fs::temp_directory_path() / ("bench_devicedb_" + std::to_string(getpid()));
        fs::create_directories(dir);
        int n = 0;
        for (int file = 0; file < kFiles; ++file) {
            DeviceList db;
            db.SetVersion("1.0");
            for (int f = 0; f < kFamiliesPerFile; ++f) {
                FamilyList* family = db.NewFamily();
                family->SetName(("Family" + std::to_string(file) + "_" + std::to_string(f)).c_str());
                family->AddOperationList("Erase,Program,Verify");
                family->AddOperationList("Verify Only");
                for (int d = 0; d < kDevicesPerFamily; ++d, ++n) {
                    DeviceInfo* dev = family->NewDevice();
                    dev->SetName(Name(n).c_str());
                    dev->SetCodeName(Code(n).c_str());
                    dev->SetAliasName(("al" + std::to_string(n)).c_str());
                    dev->SetVendor("Tarkon");
                    dev->SetComm("JTAG");
                    dev->SetjtagDeviceID(Id(n));
                    dev->SetDeviceIDMask(0x0FFFFFFF);
                    dev->SetDeviceIDScanMask(0x0FFFFFFF);
                    dev->SetIRLength(8);
                    dev->SetFuseNumber(Fuses(n));
                    dev->SetAddressLength(100);
                    dev->SetDataLength(80);
                    dev->SetPhysicalUESLength(32);
                    dev->SetAlgTemplate("bench.tpl");
                    dev->SetListControlReg1BitName(";DONE;SECURE;");
                    dev->SetListControlReg1Address(";1;2;");
                    Package* p = dev->GetDevicePackage()->NewPackage();
                    p->SetType("TQFP100");
                    p->SetPON(Pon(n).c_str());
                    p->SetBackupPON(Pon(n).c_str());
                    p->AddAdapter("SocketCo", "SC-100");
                }
            }
            const std::string path = (dir / ("Tarkon_" + std::to_string(file) + ".xdf")).string();
            XdfCodec codec;
            if (codec.InitXDFFile(path.c_str(), TARKON_DATA_DIR, "WRITE") < 0)
                continue;
            codec.SetXDF(&db);
            codec.Write();
            files.push_back(path);
        }
    }
    ~Corpus() { fs::remove_all(dir); }

    std::unique_ptr<DeviceList> Load() const
    {
        std::unique_ptr<DeviceList> all;
        for (const auto& path : files) {
            XdfCodec codec;
            if (codec.InitXDFFile(path.c_str(), TARKON_DATA_DIR, "READ") < 0 || codec.Read() < 0)
                return nullptr;
            if (!all)
                all = std::make_unique<DeviceList>(codec.GetDeviceList());
            else
                all->AddNewDeviceList(codec.GetDeviceList());
        }
        return all;
    }

    fs::path dir;
    std::vector<std::string> files;
};

const Corpus& TheCorpus()
{
    static const Corpus corpus;
    return corpus;
}

const DeviceList& TheDatabase()
{
    static const std::unique_ptr<DeviceList> db = TheCorpus().Load();
    return *db;
}

int Total() { return kFiles * kFamiliesPerFile * kDevicesPerFamily; }

void BM_LoadFiveThousandDevices(benchmark::State& state)
{
    const Corpus& corpus = TheCorpus();
    for (auto _ : state) {
        auto db = corpus.Load();
        if (!db || db->GetDeviceCount() != Total())
            state.SkipWithError("the database did not load");
        benchmark::DoNotOptimize(db.get());
    }
    state.counters["devices"] = Total();
}
BENCHMARK(BM_LoadFiveThousandDevices)->Unit(benchmark::kMillisecond);

// Each iteration runs kLookups lookups spread over the whole database.
template <typename Lookup>
void RunLookups(benchmark::State& state, Lookup lookup)
{
    const DeviceList& db = TheDatabase();
    std::vector<int> keys;
    for (int i = 0; i < kLookups; ++i)
        keys.push_back(static_cast<int>((static_cast<long long>(i) * 7919) % Total()));
    for (auto _ : state) {
        long found = 0;
        for (int k : keys)
            found += lookup(db, k) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_LookupByName(benchmark::State& state)
{
    std::vector<std::string> names;
    for (int i = 0; i < Total(); ++i)
        names.push_back(Name(i));
    RunLookups(state, [&](const DeviceList& db, int k) { return db.GetDeviceWithName(names[static_cast<std::size_t>(k)].c_str()) != nullptr; });
}
BENCHMARK(BM_LookupByName)->Unit(benchmark::kMillisecond);

void BM_LookupByCodeName(benchmark::State& state)
{
    std::vector<std::string> codes;
    for (int i = 0; i < Total(); ++i)
        codes.push_back(Code(i));
    RunLookups(state, [&](const DeviceList& db, int k) { return db.GetDeviceWithCodeName(codes[static_cast<std::size_t>(k)].c_str()) != nullptr; });
}
BENCHMARK(BM_LookupByCodeName)->Unit(benchmark::kMillisecond);

// Misses of the first pass: every lookup walks the database twice.
void BM_LookupByAliasSecondPass(benchmark::State& state)
{
    std::vector<std::string> aliases;
    for (int i = 0; i < Total(); ++i)
        aliases.push_back("AL" + std::to_string(i));
    RunLookups(state, [&](const DeviceList& db, int k) { return db.GetDeviceWithCodeName(aliases[static_cast<std::size_t>(k)].c_str()) != nullptr; });
}
BENCHMARK(BM_LookupByAliasSecondPass)->Unit(benchmark::kMillisecond);

void BM_LookupByMaskedId(benchmark::State& state)
{
    RunLookups(state, [](const DeviceList& db, int k) { return db.GetDeviceWithCommAndID("JTAG", Id(k) | 0xF0000000u) != nullptr; });
}
BENCHMARK(BM_LookupByMaskedId)->Unit(benchmark::kMillisecond);

void BM_CollectByFuseCount(benchmark::State& state)
{
    std::vector<std::string> names;
    RunLookups(state, [&](const DeviceList& db, int k) {
        names.clear();
        return db.GetDeviceWithFuseMap(Fuses(k), names) > 0;
    });
}
BENCHMARK(BM_CollectByFuseCount)->Unit(benchmark::kMillisecond);

void BM_LookupByPON(benchmark::State& state)
{
    std::vector<std::string> pons;
    for (int i = 0; i < Total(); ++i)
        pons.push_back("bn" + std::to_string(i) + "x");
    RunLookups(state, [&](const DeviceList& db, int k) { return db.GetDeviceWithPON(pons[static_cast<std::size_t>(k)].c_str(), true) != nullptr; });
}
BENCHMARK(BM_LookupByPON)->Unit(benchmark::kMillisecond);

void BM_LookupByEntityName(benchmark::State& state)
{
    std::vector<std::string> entities;
    for (int i = 0; i < Total(); ++i)
        entities.push_back("bn" + std::to_string(i) + "x_5t100c");
    RunLookups(state, [&](const DeviceList& db, int k) { return db.GetDeviceWithEntityName(entities[static_cast<std::size_t>(k)].c_str()) != nullptr; });
}
BENCHMARK(BM_LookupByEntityName)->Unit(benchmark::kMillisecond);

// The file writer's identification of a JEDEC file's device.
void BM_LookupByFuseCountAndFullName(benchmark::State& state)
{
    std::vector<std::string> pons;
    for (int i = 0; i < Total(); ++i)
        pons.push_back(Pon(i));
    RunLookups(state, [&](const DeviceList& db, int k) {
        return db.GetDeviceWithFuseMapAndFullName(Fuses(k), pons[static_cast<std::size_t>(k)].c_str()) != nullptr;
    });
}
BENCHMARK(BM_LookupByFuseCountAndFullName)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
