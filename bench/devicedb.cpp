// Device database: loading a database spread over several files, reading
// one file beside libxml2's bare reader walking it (the floor) and with a
// document type that checks nothing, and the lookups the programs run, at
// 5,000 and 50,000 devices.
#include <benchmark/benchmark.h>

#include <libxml/xmlreader.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "devicedb/XdfCodec.h"

namespace fs = std::filesystem;

namespace {

// 5 files of 10 families of 100 devices: 1,000 devices a file.
constexpr int kFiles = 5;
constexpr int kFamiliesPerFile = 10;
constexpr int kDevicesPerFamily = 100; // 5,000 devices in all
constexpr int kLookups = 10000;

// These functions derive all keys of a device from its number, so a benchmark can ask for device n
// without searching. Device 7 is BN-7X, with code name bn7x and PON BN7X-5T100C.
std::string Name(int n) { return "BN-" + std::to_string(n) + "X"; }
std::string Code(int n) { return "bn" + std::to_string(n) + "x"; }
// The number starts at bit 12: device 1 has 0x0100156B. The last of 50,000 devices has 0x0D34F56B,
// still below bit 28, so all IDs stay distinct under the mask 0x0FFFFFFF.
uint32_t Id(int n) { return 0x0100056Bu + (static_cast<uint32_t>(n) << 12); }
// A different count for every device, so a search by fuse count has one match.
uint32_t Fuses(int n) { return 1000u + static_cast<uint32_t>(n); }
std::string Pon(int n) { return "BN" + std::to_string(n) + "X-5T100C"; }

// Families of kDevicesPerFamily devices, numbered from first on.
void AddFamilies(DeviceList& db, int families, int& n)
{
    // n is the caller's counter and runs on across calls. The second file starts at device 1000
    // and its first family is Family10, so names do not repeat when the files are joined.
    for (int f = 0; f < families; ++f) {
        FamilyList* family = db.NewFamily();
        family->SetName(("Family" + std::to_string(n / kDevicesPerFamily)).c_str());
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
}

// Writes the database files once into a directory of their own, with a
// second data directory whose document type declares the root alone (so the
// check has nothing to look at).
class Corpus {
public:
    Corpus()
    {
        dir = fs::temp_directory_path() / ("bench_devicedb_" + std::to_string(getpid()));
        // Creates the corpus directory as well, being its parent.
        fs::create_directories(dir / "unchecked");
        // This directory takes the place of the data directory for the codec, so it gets the error
        // list beside its own document type.
        fs::copy_file(fs::path(TARKON_DATA_DIR) / "ErrorList.txt", dir / "unchecked" / "ErrorList.txt");
        std::ofstream(dir / "unchecked" / "QorXDF.dtd") << "<!ELEMENT qorXDF ANY>\n";
        int n = 0;
        for (int file = 0; file < kFiles; ++file) {
            DeviceList db;
            db.SetVersion("1.0");
            AddFamilies(db, kFamiliesPerFile, n);
            const std::string path = (dir / ("Tarkon_" + std::to_string(file) + ".xdf")).string();
            XdfCodec codec;
            // A file that cannot be opened for writing is left out of the list. The loading
            // benchmark then sees fewer devices than Total() and reports an error.
            if (codec.InitXDFFile(path.c_str(), TARKON_DATA_DIR, "WRITE") < 0)
                continue;
            // The codec gets a pointer to db. Declared after it, the codec is destroyed first, so
            // the pointer stays valid for the codec's whole life.
            codec.SetXDF(&db);
            codec.Write();
            files.push_back(path);
        }
    }
    ~Corpus() { fs::remove_all(dir); }

    // Joins the files in the order they were written. Returns null as soon as one fails, and also
    // when there are no files, so the caller must test the result.
    std::unique_ptr<DeviceList> Load() const
    {
        std::unique_ptr<DeviceList> all;
        for (const auto& path : files) {
            XdfCodec codec;
            if (codec.InitXDFFile(path.c_str(), TARKON_DATA_DIR, "READ") < 0 || codec.Read() < 0)
                return nullptr;
            // The codec and its list end with each turn of the loop. The first list is therefore
            // copied into a new one, and the others are added to that.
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
    // Built at the first call. The benchmarks call this before their timed loops, so writing the
    // files is not measured.
    static const Corpus corpus;
    return corpus;
}

int Total() { return kFiles * kFamiliesPerFile * kDevicesPerFamily; }

// The database of the given number of devices, built in memory once.
const DeviceList& TheDatabase(int devices)
{
    // Kept for the whole run, so the returned reference stays valid when another size is added.
    static std::map<int, std::unique_ptr<DeviceList>> made;
    auto& db = made[devices];
    if (!db) {
        db = std::make_unique<DeviceList>();
        int n = 0;
        // Whole families only: a size of 5050 would give 5000 devices, and lookups for the last 50
        // numbers would miss. Use multiples of 100.
        AddFamilies(*db, devices / kDevicesPerFamily, n);
    }
    return *db;
}

void BM_LoadFiveThousandDevices(benchmark::State& state)
{
    const Corpus& corpus = TheCorpus();
    for (auto _ : state) {
        auto db = corpus.Load();
        // Checks the count in every pass, so a load that lost a file is not reported as a fast
        // one.
        if (!db || db->GetDeviceCount() != Total())
            state.SkipWithError("the database did not load");
        benchmark::DoNotOptimize(db.get());
    }
    state.counters["devices"] = Total();
}
BENCHMARK(BM_LoadFiveThousandDevices)->Unit(benchmark::kMillisecond);

std::int64_t FileBytes(const std::string& path)
{
    return static_cast<std::int64_t>(fs::file_size(path));
}

void ReadOneFile(benchmark::State& state, const std::string& dataDir)
{
    const Corpus& corpus = TheCorpus();
    // All three single-file benchmarks use the first file and count its size, so their rates can
    // be compared directly.
    const std::string& path = corpus.files.front();
    for (auto _ : state) {
        XdfCodec codec;
        // Opening is timed together with reading, as it is in the bare libxml2 walk.
        if (codec.InitXDFFile(path.c_str(), dataDir.c_str(), "READ") < 0 || codec.Read() < 0) {
            state.SkipWithError("the file did not read");
            // Reporting the error does not leave the loop by itself.
            break;
        }
        benchmark::DoNotOptimize(codec.GetDeviceList());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(path));
}

// One file of 1,000 devices, checked against the suite's document type.
void BM_ReadXdfFile(benchmark::State& state)
{
    ReadOneFile(state, TARKON_DATA_DIR);
}
BENCHMARK(BM_ReadXdfFile)->Unit(benchmark::kMillisecond);

// The same file against a document type that declares the root alone.
void BM_ReadXdfFileUnchecked(benchmark::State& state)
{
    ReadOneFile(state, (TheCorpus().dir / "unchecked").string());
}
BENCHMARK(BM_ReadXdfFileUnchecked)->Unit(benchmark::kMillisecond);

// The floor: libxml2's reader walking the same file, doing nothing.
void BM_LibxmlReaderWalkXdf(benchmark::State& state)
{
    const std::string& path = TheCorpus().files.front();
    for (auto _ : state) {
        xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET);
        // Returns 1 for each node, 0 at the end and -1 on an error, so the loop ends in either
        // case. The empty body leaves the parser's own cost.
        while (xmlTextReaderRead(reader) == 1) {
        }
        xmlFreeTextReader(reader);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(path));
}
BENCHMARK(BM_LibxmlReaderWalkXdf)->Unit(benchmark::kMillisecond);

// Each iteration runs kLookups lookups spread over the whole database of
// state.range(0) devices; the first one builds the indexes, outside the
// timing.
template <typename Lookup>
void RunLookups(benchmark::State& state, Lookup lookup)
{
    // Also the bound of the keys below, so each key is the number of a device in this database.
    const int total = static_cast<int>(state.range(0));
    const DeviceList& db = TheDatabase(total);
    lookup(db, 0);
    std::vector<int> keys;
    // 7919 shares no factor with 5,000 or 50,000, so the steps reach every device before one
    // repeats. With 5,000 devices the keys run 0, 2919, 838 and each device is asked for twice;
    // with 50,000 the lookups reach 10,000 different ones. The jumps keep neighbouring devices
    // from being asked for in turn.
    for (int i = 0; i < kLookups; ++i)
        keys.push_back(static_cast<int>((static_cast<long long>(i) * 7919) % total));
    for (auto _ : state) {
        // The sum gives the lookups a result that must be kept. A miss only lowers it and does not
        // stop the run.
        long found = 0;
        for (int k : keys)
            found += lookup(db, k) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    // An item is one lookup, so the time of a pass covers 10,000 of them.
    state.SetItemsProcessed(state.iterations() * kLookups);
}

// Also the length of the key tables. A larger size in Sizes without a larger value here would read
// past their end.
constexpr int kLargeDatabase = 50000;

// Keys for every device of the largest database.
template <typename Make>
std::vector<std::string> AllKeys(Make make)
{
    // Made ahead of the lookups, so composing the strings is not timed.
    std::vector<std::string> keys;
    for (int i = 0; i < kLargeDatabase; ++i)
        keys.push_back(make(i));
    return keys;
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(5000)->Arg(kLargeDatabase)->ArgName("devices")->Unit(benchmark::kMicrosecond);
}

// The cost of the first lookup after the database changed: the code-name
// index is built anew (in copies of the database, made outside the timing).
void BM_FirstLookupBuildsTheIndex(benchmark::State& state)
{
    const DeviceList& db = TheDatabase(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // The shared database has its indexes once any lookup has run, so each pass needs a new
        // copy. Freeing the copy is kept out of the time too.
        auto copy = std::make_unique<DeviceList>(&db);
        state.ResumeTiming();
        benchmark::DoNotOptimize(copy->GetDeviceWithCodeName("bn1x"));
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
}
// The untimed copying far outweighs what is measured. Left to itself the library would repeat
// until the timed part was long enough, and the run would take very long.
BENCHMARK(BM_FirstLookupBuildsTheIndex)->Apply(Sizes)->Iterations(20);

void BM_LookupByName(benchmark::State& state)
{
    // Static, so the keys are made once and serve both database sizes: the smaller one uses the
    // first 5,000.
    static const auto names = AllKeys(Name);
    RunLookups(state, [&](const DeviceList& db, int k) { return db.GetDeviceWithName(names[static_cast<std::size_t>(k)].c_str()) != nullptr; });
}
BENCHMARK(BM_LookupByName)->Apply(Sizes);

void BM_LookupByCodeName(benchmark::State& state)
{
    static const auto codes = AllKeys(Code);
    RunLookups(state, [&](const DeviceList& db, int k) { return db.GetDeviceWithCodeName(codes[static_cast<std::size_t>(k)].c_str()) != nullptr; });
}
BENCHMARK(BM_LookupByCodeName)->Apply(Sizes);

// Misses of the code names: found by alias.
void BM_LookupByAliasSecondPass(benchmark::State& state)
{
    // The stored aliases are in lower case, al7, and the keys in upper case, AL7, so a hit also
    // depends on case being ignored.
    static const auto aliases = AllKeys([](int i) { return "AL" + std::to_string(i); });
    RunLookups(state, [&](const DeviceList& db, int k) { return db.GetDeviceWithCodeName(aliases[static_cast<std::size_t>(k)].c_str()) != nullptr; });
}
BENCHMARK(BM_LookupByAliasSecondPass)->Apply(Sizes);

void BM_LookupByMaskedId(benchmark::State& state)
{
    // Sets the top four bits, which lie outside the ID mask. Device 0 is asked for as 0xF100056B
    // and stored as 0x0100056B, so a plain comparison would miss it.
    RunLookups(state, [](const DeviceList& db, int k) { return db.GetDeviceWithCommAndID("JTAG", Id(k) | 0xF0000000u) != nullptr; });
}
BENCHMARK(BM_LookupByMaskedId)->Apply(Sizes);

void BM_CollectByFuseCount(benchmark::State& state)
{
    std::vector<std::string> names;
    RunLookups(state, [&](const DeviceList& db, int k) {
        // Emptied before each lookup, or the names would pile up over the 10,000 lookups of a
        // pass. The vector is shared between lookups, so its memory is reused.
        names.clear();
        return db.GetDeviceWithFuseMap(Fuses(k), names) > 0;
    });
}
BENCHMARK(BM_CollectByFuseCount)->Apply(Sizes);

void BM_LookupByPON(benchmark::State& state)
{
    // The key of device 7 is bn7x and its stored PON is BN7X-5T100C: the key differs in case and
    // covers only the beginning.
    static const auto pons = AllKeys([](int i) { return "bn" + std::to_string(i) + "x"; });
    RunLookups(state, [&](const DeviceList& db, int k) { return db.GetDeviceWithPON(pons[static_cast<std::size_t>(k)].c_str(), true) != nullptr; });
}
BENCHMARK(BM_LookupByPON)->Apply(Sizes);

void BM_LookupByEntityName(benchmark::State& state)
{
    // Lower case with an underscore in place of the hyphen: bn7x_5t100c for the stored
    // BN7X-5T100C.
    static const auto entities = AllKeys([](int i) { return "bn" + std::to_string(i) + "x_5t100c"; });
    RunLookups(state, [&](const DeviceList& db, int k) { return db.GetDeviceWithEntityName(entities[static_cast<std::size_t>(k)].c_str()) != nullptr; });
}
BENCHMARK(BM_LookupByEntityName)->Apply(Sizes);

// The file writer's identification of a JEDEC file's device.
void BM_LookupByFuseCountAndFullName(benchmark::State& state)
{
    // The full PON as stored. Count and name come from the same k, so both point to one device.
    static const auto pons = AllKeys(Pon);
    RunLookups(state, [&](const DeviceList& db, int k) {
        return db.GetDeviceWithFuseMapAndFullName(Fuses(k), pons[static_cast<std::size_t>(k)].c_str()) != nullptr;
    });
}
BENCHMARK(BM_LookupByFuseCountAndFullName)->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
