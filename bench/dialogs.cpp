// Finding the board: a chain scan followed by the ID verification of the
// scanned chain, on simulated chains of 16 and 100 devices behind the "SIM"
// cable. Reports the time of one scan plus verification and the parallel
// port writes per TCK cycle.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "chain/XcfChain.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/cablescan/CChainScanner.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "sim/SimBoard.h"
#include "sim/SimParallelPort.h"
#include "sim/SimSession.h"

namespace fs = std::filesystem;

namespace {

// Chain() spells the same ID out in its JSON text, so the two must change together or the scanned
// devices no longer match the database entry.
constexpr uint32_t kId = 0x2B6D1EFB;

std::shared_ptr<sim::SimBoard> Chain(int devices)
{
    std::ostringstream o;
    o << R"({"devices":[)";
    // The comma goes before every entry but the first, which keeps the JSON valid: two devices
    // give U0, then a comma, then U1.
    for (int i = 0; i < devices; ++i)
        o << (i ? "," : "") << R"({"name":"U)" << i << R"(","irLength":8,"idcode":"0x2B6D1EFB",)"
          << R"("instructions":[{"name":"IDCODE","opcode":"0x01","register":"IDCODE"}]})";
    o << "]}";
    std::string error;
    return sim::SimBoard::Parse(o.str(), "bench", error);
}

// A command-line shell with its own settings, runtime folder and one-device database. The process
// ID in the folder name keeps benchmarks running at the same time apart. The paths must be set
// before the cable setting is written at the end.
struct BenchShell {
    BenchShell() : folder(fs::temp_directory_path() / ("bench_dialogs_" + std::to_string(::getpid())))
    {
        fs::create_directories(folder / "run");
        // The XDG rules want a runtime directory that only its owner can access, hence the
        // explicit permissions before the variable points there.
        fs::permissions(folder / "run", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
        context.profilePath = (folder / "Tarkon.ini").string();
        context.registryPath = (folder / "Registry.ini").string();
        context.g_strStartDir = folder.string();
        context.g_strWorkingDir = folder.string();
        context.g_bCommandLineMode = true;
        context.consoleOut = std::fopen("/dev/null", "w");
        context.errorOut = context.consoleOut;
        // The entry has to agree with the board text in Chain(): instruction 01 reads the ID, the
        // instruction register is 8 bits long and the ID is kId.
        auto db = std::make_unique<DeviceList>();
        FamilyList* family = db->NewFamily();
        family->SetName("Bench Logic");
        family->AddOperationList("Erase,Program,Verify");
        family->SetIDCodeInst("01");
        DeviceInfo* dev = family->NewDevice();
        dev->SetName("BL-128");
        dev->SetCodeName("bl128");
        dev->SetFamily("Bench Logic");
        dev->SetComm("JTAG");
        dev->SetIRLength(8);
        dev->SetjtagDeviceID(kId);
        dev->SetDeviceIDMask(0xFFFFFFFF);
        dev->SetDeviceIDScanMask(0xFFFFFFFF);
        // The context owns the list from here on; family and dev were raw pointers into it for
        // filling it in.
        context.g_pDeviceList = std::move(db);
        dialogs::WritePortCableSetting(context, dialogs::kKeyCable, "SIM");
    }
    ~BenchShell()
    {
        // The error_code overload reports a failed removal instead of throwing, which in a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    tarkon::ShellContext context;
};

void ScanAndVerify(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    BenchShell shell;
    cablelink::ScopedEngine engine;
    auto board = Chain(devices);
    sim::SetCurrentBoard(board);
    uint64_t writes = 0;
    uint64_t cycles = 0;
    for (auto _ : state) {
        // A fresh project and scanner per pass let each scan start from an empty project; building
        // them is part of the measured time.
        XcfProject project;
        CChainScanner scanner(shell.context);
        scanner.InitCable();
        // Both starting counts are taken after InitCable(), so its writes and clock edges stay out
        // of the counters although its time is included.
        const uint64_t edges = board->Chain().RisingEdges();
        auto port = sim::AttachedPort();
        const uint64_t before = port ? port->Writes() : 0;
        if (scanner.ScanBoard(&project, false, false) != kScanOk) {
            // Leaving by break rather than return still reaches the clean-up after the loop.
            state.SkipWithError("scan failed");
            break;
        }
        project.GetChain(0)->FlipDeviceOrder();
        int failIndex = 0;
        scanner.MoveToIDState(&project, project.GetChain(0), false, true, false, false);
        if (scanner.VerifyChain(&project, project.GetChain(0), &failIndex) != 1) {
            state.SkipWithError("verification failed");
            break;
        }
        // Fetched again because the port may have been absent before the scan; before is then 0
        // and all its writes count.
        port = sim::AttachedPort();
        writes += port ? port->Writes() - before : 0;
        cycles += board->Chain().RisingEdges() - edges;
    }
    // Both totals run over the completed passes, so their ratio does not depend on the pass count:
    // 6000 writes over 2000 edges give 3. Zero cycles report 0 instead of dividing.
    state.counters["port_writes_per_tck"] = cycles ? static_cast<double>(writes) / static_cast<double>(cycles) : 0;
    state.counters["tck_cycles"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kAvgIterations);
    // The current board outlives this function unless cleared, and the next chain length must not
    // start with this one.
    sim::SetCurrentBoard(nullptr);
    platform::LptGateReset();
}

} // namespace

BENCHMARK(ScanAndVerify)->Arg(16)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
