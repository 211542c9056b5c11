// The ATE vector file simulation on the "SIM" cable: a generic vector file
// of 60,000 clocked vectors (the default board's three ID codes read again
// and again, every bit compared), in vectors per second; beside it the
// cable's own rate of pin writes, of which a vector costs two or three.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/generators/ate/AteSimulation.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kIdcodes = "1A5C0EFB2B6D1EFB3C7E2EFB";

struct BenchShell {
    BenchShell() : folder(fs::temp_directory_path() / ("bench_ate_" + std::to_string(::getpid())))
    {
        fs::create_directories(folder / "run");
        fs::permissions(folder / "run", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
        context.profilePath = (folder / "Tarkon.ini").string();
        context.registryPath = (folder / "Registry.ini").string();
        context.g_strStartDir = folder.string();
        context.g_strWorkingDir = folder.string();
        context.g_bCommandLineMode = true;
        context.consoleOut = std::fopen("/dev/null", "w");
        context.errorOut = context.consoleOut;
        dialogs::WritePortCableSetting(context, dialogs::kKeyCable, "SIM");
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

// Reset, then passes of: to Shift-DR, where bit 0 of the 96 ID code bits
// is on TDO, 95 shifts each bringing the next bit, back to Run-Test/Idle.
// Columns TMS TCK TDI TDO.
std::string VectorFile(int passes, long& vectors)
{
    const std::string ids = kIdcodes;
    auto bit = [&](int i) {
        const int digit = std::stoi(ids.substr(ids.size() - 1 - static_cast<std::size_t>(i / 4), 1), nullptr, 16);
        return (digit >> (i % 4)) & 1 ? 'H' : 'L';
    };
    std::string pass = "1C0X\n0C0X\n";
    for (int i = 0; i < 96; ++i)
        pass += std::string("0C0") + bit(i) + "\n";
    pass += "1C0X\n1C0X\n0C0X\n";
    std::string text = "1C0X\n1C0X\n1C0X\n1C0X\n1C0X\n0C0X\n";
    for (int i = 0; i < passes; ++i)
        text += pass;
    vectors = 6 + static_cast<long>(passes) * 101;
    return text;
}

void BM_SimulatedVectors(benchmark::State& state)
{
    BenchShell shell;
    cablelink::ScopedEngine engine;
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default", error);
    sim::SetCurrentBoard(board);
    long vectors = 0;
    const std::string file = (shell.folder / "ids.tst").string();
    std::ofstream(file, std::ios::binary) << VectorFile(600, vectors);
    for (auto _ : state) {
        CATESimulationDlg simulation(shell.context);
        simulation.m_strFileName = file;
        simulation.m_PinNames = {"TMS", "TCK", "TDI", "TDO"};
        if (simulation.OnOK(0) != CATESimulationDlg::kPass) {
            state.SkipWithError(simulation.Status().c_str());
            break;
        }
    }
    state.counters["vectors/s"] = benchmark::Counter(
        static_cast<double>(vectors) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    sim::SetCurrentBoard(nullptr);
}
BENCHMARK(BM_SimulatedVectors)->Unit(benchmark::kMillisecond);

void BM_CablePinWrites(benchmark::State& state)
{
    cablelink::ScopedEngine engine;
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Parse(sim::DefaultBoardText(), "default", error);
    sim::SetCurrentBoard(board);
    fnSetCable("SIM");
    CInterface cable;
    constexpr int kWrites = 100000;
    for (auto _ : state) {
        for (int i = 0; i < kWrites; ++i)
            cable.qor_setpin(kPinTck, static_cast<unsigned char>(i & 1));
    }
    state.counters["pins/s"] = benchmark::Counter(
        static_cast<double>(kWrites) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
}
BENCHMARK(BM_CablePinWrites)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
