// Chain view: RefreshView of a chain of 128 devices over a database of 5,000
// devices in 50 families, CheckDataFile of a JEDEC file of 5 M fuses, and
// the action list of a 50 MB STAPL file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/DeviceMenu.h"
#include "programs/tarkon/shell/ShellContext.h"

namespace fs = std::filesystem;

namespace {

// Measures three slow paths of the chain view on generated data. A shell in a temporary folder
// supplies an in-memory device database; the view benchmarks look up devices in it by code name
// and family, so the names given to chain devices have to follow the same numbering as the
// database. One refreshes the rows of a long chain, one checks a large JEDEC file against its
// device, and the last lists the actions of a large STAPL file and needs the shell only for its
// folder. The input is made before the timed loop starts.
constexpr int kFamilies = 50;
constexpr int kDevicesPerFamily = 100;
constexpr int kChainLength = 128;
constexpr int kRows = 5000;
constexpr int kColumns = 1000; // 5,000,000 fuses

// Builds the code name for both the database and the chain devices; device 307 is bv307 in either
// place.
std::string Code(int n) { return "bv" + std::to_string(n); }

// A shell whose settings and files live in a folder of its own.
struct BenchShell {
    BenchShell() : folder(fs::temp_directory_path() / ("bench_chainview_" + std::to_string(::getpid())))
    {
        fs::create_directories(folder);
        context.profilePath = (folder / "Tarkon.ini").string();
        context.registryPath = (folder / "Registry.ini").string();
        context.g_strStartDir = folder.string();
        context.g_strWorkingDir = folder.string();
        context.g_strDatabaseDir = (folder / "DataBase").string();
        context.g_bCommandLineMode = true;
        context.consoleOut = std::fopen("/dev/null", "w");
        // Both outputs share one stream, so the destructor closes it once.
        context.errorOut = context.consoleOut;
        auto db = std::make_unique<DeviceList>();
        int n = 0;
        // n keeps counting across families, so device n belongs to family n / 100: family 3 holds
        // devices 300 to 399.
        for (int f = 0; f < kFamilies; ++f) {
            FamilyList* family = db->NewFamily();
            family->SetName(("Bench Family " + std::to_string(f)).c_str());
            for (const char* op : {"FLASH Verify Only", "Verify Only", "Erase,Program,Verify", "Bypass",
                                   "Calculate Checksum", "Read and Save JEDEC"})
                family->AddOperationList(op);
            for (int d = 0; d < kDevicesPerFamily; ++d, ++n) {
                DeviceInfo* dev = family->NewDevice();
                dev->SetName(("BV-" + std::to_string(n)).c_str());
                dev->SetCodeName(Code(n).c_str());
                dev->SetVendor("Brenvok");
                dev->SetComm("JTAG");
                dev->SetIRLength(8);
                // 5000 rows of 1000 columns make 5,000,000 fuses, the count that the generated
                // JEDEC file declares in its QF field.
                dev->SetFuseNumber(kRows * kColumns);
                dev->SetAddressLength(kRows);
                dev->SetDataLength(kColumns);
                dev->SetPhysicalUESLength(32);
            }
        }
        context.g_pDeviceList = std::move(db);
    }
    ~BenchShell()
    {
        std::fclose(context.consoleOut);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    tarkon::ShellContext context;
};

void BM_RefreshView128(benchmark::State& state)
{
    // Declared before the view, which is built on its context, so the shell is destroyed after it.
    BenchShell shell;
    chainview::ProgramState program;
    program.columns = {"Device List", "FileName/IR-Length", "Operation", "Status", "Device Family",
                       "Checksum/CRC", "UES/USERCODE"};
    chainview::CMyListView view(shell.context, program);
    view.InitColumns();
    view.Tree().SetExists(true);
    auto* project = new XcfProject();
    XcfChain* chain = project->NewChain();
    chain->SetComm("JTAG");
    for (int i = 0; i < kChainLength; ++i) {
        XcfChainDev* d = chain->NewDevice();
        d->SetPos(static_cast<uint16_t>(i + 1));
        // Steps of 37 spread the chain over the database without repeating a device: i = 10 gives
        // device 370 in family 3, and the last, i = 127, gives 4699 in family 46.
        const int n = (i * 37) % (kFamilies * kDevicesPerFamily);
        d->SetName(Code(n).c_str());
        d->SetFamily(("Bench Family " + std::to_string(n / kDevicesPerFamily)).c_str());
        // Odd entries are in bypass and even ones calculate a checksum; both operations are in
        // each family's list.
        d->SetOperation(i % 2 ? "Bypass" : "Calculate Checksum");
        d->SetFile("design.jed");
    }
    view.m_pProject = project;
    for (auto _ : state) {
        view.RefreshView("", project);
        benchmark::DoNotOptimize(view.Rows().GetItemCount());
    }
    state.SetItemsProcessed(state.iterations() * kChainLength);
}
BENCHMARK(BM_RefreshView128)->Unit(benchmark::kMillisecond);

void BM_CheckDataFile5MFuses(benchmark::State& state)
{
    BenchShell shell;
    chainview::ProgramState program;
    chainview::CMyListView view(shell.context, program);
    // The file lies in the shell's folder and goes away with it. The inner block closes the
    // stream, so the data is on disk before the first check.
    const fs::path file = shell.folder / "big.jed";
    {
        std::ofstream out(file, std::ios::binary);
        // The control character is written separately because a hex escape takes in the hex digits
        // after it: joined to DEVICE, it would swallow the D and the E. The same holds for the end
        // character and its zeros.
        out << '\x02' << "DEVICE NAME: BV-0*\nQF" << kRows * kColumns << "*\nG0*\nF0*\n";
        std::string row(kColumns, '0');
        for (int r = 0; r < kRows; ++r) {
            // Each row has a single 1 that moves one column per row and wraps after 1000, so row
            // 1001 has it in column 1. It is cleared again after the write, ready for the next
            // row.
            row[static_cast<std::size_t>(r % kColumns)] = '1';
            // The L field is the row's first fuse number: row 2 starts at L2000.
            out << 'L' << static_cast<long>(r) * kColumns << '\n' << row << "*\n";
            row[static_cast<std::size_t>(r % kColumns)] = '0';
        }
        out << '\x03' << "0000\n";
    }
    XcfChainDev device;
    // Name and family match device 0 of the database.
    device.SetName(Code(0).c_str());
    device.SetFamily("Bench Family 0");
    device.SetOperation("Erase,Program,Verify");
    device.SetFile(file.c_str());
    int rc = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rc = view.CheckDataFile(&device));
    state.counters["result"] = rc;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_CheckDataFile5MFuses)->Unit(benchmark::kMillisecond);

// The action list of a 50 MB STAPL file, as the STAPL Processor and the
// device menu read it: a few ACTION lines among long data lines.
void BM_StaplActions50MB(benchmark::State& state)
{
    BenchShell shell;
    const fs::path file = shell.folder / "big.stp";
    {
        std::ofstream out(file, std::ios::binary);
        out << "NOTE \"CREATOR\" \"bench\";\nACTION PROGRAM \"Program\" = DO_ERASE, DO_PROGRAM;\n";
        const std::string data = "BOOLEAN A[4096] = $" + std::string(4000, '5') + ";\n";
        // Adds whole lines until 50 MiB is reached; at 4021 bytes each that takes 13,039 lines, so
        // the total goes over by less than one line.
        for (std::size_t written = 0; written < 50u * 1024 * 1024; written += data.size())
            out << data;
        // This action stands after all the data, so it can only be found by getting through the
        // whole file.
        out << "ACTION VERIFY = DO_VERIFY;\n";
    }
    std::size_t names = 0;
    for (auto _ : state) {
        bool opened = false;
        names = chainview::StaplFileActionNames(file.string(), opened).size();
        benchmark::DoNotOptimize(names);
    }
    state.counters["actions"] = static_cast<double>(names);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_StaplActions50MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
