// The operation engine on the "SIM" cable: what the engine itself costs per
// device and repetition (every algorithm run a no-op, so the cable sees only
// the configuration check), the `make run` job from start to exit, and the
// peak memory of a long SVF play without reads.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ProgramBench.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = TARKON_BIN_DIR;
const std::string kSource = TARKON_SOURCE_DIR;
constexpr int kDevices = 8;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An algorithm run that does nothing and succeeds; counted.
class NoOpSessions : public engine::AlgorithmSessions {
    class Session : public engine::AlgorithmSession {
    public:
        explicit Session(long& runs) : m_runs(runs) {}
        int Load(const std::string&, const std::string&) override { return 0; }
        void SetData(SvpData*, bool) override {}
        void InitState(int, std::optional<int>, int) override {}
        int Execute(const std::string&, int) override
        {
            ++m_runs;
            return 0;
        }
        void WrapState(int) override {}
        int ReturnCode() const override { return 0; }
        std::string LastError() const override { return ""; }

    private:
        long& m_runs;
    };

public:
    std::unique_ptr<engine::AlgorithmSession> Make() override { return std::make_unique<Session>(runs); }
    long runs = 0;
};

// The eight fuse-array devices of sim/boards/fuse_chain8.json, each to be
// erased, programmed and verified from the example's JEDEC file.
std::string ChainFile(const fs::path& dir)
{
    std::string devices;
    for (int i = 0; i < kDevices; ++i) {
        const std::string n = std::to_string(i + 1);
        devices += "\t\t<Device>\n\t\t\t<Pos>" + n + "</Pos>\n\t\t\t<Ref>F" + n +
                   "</Ref>\n\t\t\t<Vendor>Tarkon</Vendor>\n\t\t\t<Family>SimFuse</Family>\n\t\t\t<Name>sf256</Name>\n"
                   "\t\t\t<IDCode>0x3C7E2EFB</IDCode>\n\t\t\t<Package>SIM8</Package>\n\t\t\t<PON>SF256-SIM8</PON>\n"
                   "\t\t\t<Bypass>\n\t\t\t\t<InstrLen>8</InstrLen>\n\t\t\t\t<InstrVal>11111111</InstrVal>\n"
                   "\t\t\t\t<BScanLen>1</BScanLen>\n\t\t\t\t<BScanVal>0</BScanVal>\n\t\t\t</Bypass>\n"
                   "\t\t\t<File>" + kSource + "/examples/u3.jed</File>\n"
                   "\t\t\t<Operation>Erase,Program,Verify</Operation>\n\t\t</Device>\n";
    }
    const std::string text = "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE qorXCF SYSTEM \"QorXCF.dtd\" >\n"
                             "<qorXCF version=\"18.0.2\">\n\t<Chain>\n\t\t<Comm>JTAG</Comm>\n" +
                             devices +
                             "\t</Chain>\n\t<ProjectOptions>\n\t\t<Program>SEQUENTIAL</Program>\n"
                             "\t\t<Process>ENTIRED CHAIN</Process>\n\t</ProjectOptions>\n</qorXCF>\n";
    const fs::path path = dir / "chain8.xcf";
    std::ofstream(path) << text;
    return path.string();
}

// A command-line shell in a folder of its own, the board of eight devices on
// the "SIM" cable and the chain open in a chain window without its window.
struct EngineSetup {
    EngineSetup()
    {
        dir = fs::temp_directory_path() / ("bench_engine_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        context.g_bCommandLineMode = true;
        context.g_bCmdChainFileInput = true;
        context.profilePath = (dir / "config/tarkon/Tarkon.ini").string();
        context.registryPath = (dir / "config/tarkon/Registry.ini").string();
        context.g_strStartDir = kBin;
        context.g_strDatabaseDir = kBin + "/DataBase";
        context.g_strWorkingDir = dir.string();
        tarkon::WriteProfileString(context, "Port and Cable Setting", "Cable", "SIM");
        tarkon::LoadStartupDeviceDatabase(context);
        std::string error;
        board = sim::SimBoard::Parse(ReadText(kSource + "/sim/boards/fuse_chain8.json"), "fuse_chain8", error);
        sim::SetCurrentBoard(board);
        state.g_nOpenRequest = chainview::kRequestOpen;
        state.g_strPendingFile = ChainFile(dir);
        view = std::make_unique<chainview::CMyListView>(context, state);
        view->OnInitialUpdate();
        engine = std::make_unique<ChainEngine>(context, *view);
        engine->SetAlgorithmSessions(&sessions);
    }
    ~EngineSetup()
    {
        engine.reset();
        view.reset();
        sim::SetCurrentBoard(nullptr);
        fs::remove_all(dir);
    }

    fs::path dir;
    tarkon::ShellContext context;
    std::shared_ptr<sim::SimBoard> board;
    chainview::ProgramState state;
    std::unique_ptr<chainview::CMyListView> view;
    NoOpSessions sessions;
    std::unique_ptr<ChainEngine> engine;
};

// One Download of eight devices with range(0) repetitions each; the check
// and the chain verification on the board come once per run.
void BM_EngineRunPerDeviceAndRepetition(benchmark::State& state)
{
    EngineSetup s;
    const int repetitions = static_cast<int>(state.range(0));
    s.view->SetRepetitions(repetitions, 1);
    for (auto _ : state) {
        s.engine->OnDownload();
        if (s.engine->RunStatus() != engine::kRunSucceeded) {
            state.SkipWithError("the run did not succeed");
            break;
        }
    }
    const double steps = static_cast<double>(kDevices) * repetitions;
    state.counters["s_per_device_repetition"] =
        benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["devices"] = kDevices;
    state.counters["algorithm_runs_per_run"] =
        benchmark::Counter(static_cast<double>(s.sessions.runs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EngineRunPerDeviceAndRepetition)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// `make run`'s job: tarkon programs the example chain on the "SIM" cable.
void BM_MakeRunJob(benchmark::State& state)
{
    const fs::path dir = fs::temp_directory_path() / ("bench_makerun_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string program = kBin + "/tarkon";
    for (auto _ : state) {
        const int code = programbench::RunProgram({program, "-infile", "examples/chain.xcf", "-cabletype", "SIM", "-o"},
                                                  {"XDG_CONFIG_HOME=" + (dir / "config").string(), "PATH=/usr/bin:/bin"},
                                                  kSource);
        if (code != 0) {
            state.SkipWithError("tarkon did not program the example board");
            break;
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_MakeRunJob)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// tarkon plays an SVF device of 800,000 DR scans of 64 bits without TDO
// (24.8 MB) on the "SIM" cable: nothing is read back, so every pin write
// waits in the parallel port's queue until it is sent. The peak memory the
// run needs, which must not follow the file's length (a few tens of MiB).
void BM_TarkonSvfScansPeakMemory(benchmark::State& state)
{
    const fs::path dir = fs::temp_directory_path() / ("bench_svfpeak_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    {
        std::ofstream svf(dir / "scans.svf", std::ios::binary);
        svf << "SIR 8 TDI (FF);\n";
        for (int i = 0; i < 800000; ++i)
            svf << "SDR 64 TDI (FFFFFFFFFFFFFFFF);\n";
    }
    // The example with its SVF device: U2 plays the file, U1 and U3 stand in bypass.
    std::string chain = ReadText(kSource + "/examples/jtag_svf.xcf");
    auto replace = [&chain](const std::string& from, const std::string& to) {
        const std::size_t at = chain.find(from);
        if (at != std::string::npos)
            chain.replace(at, from.size(), to);
    };
    replace("u2_usercode.svf", "scans.svf");
    replace("<File>u3.jed</File>", "");
    replace("<Operation>Erase,Program,Verify</Operation>", "<Operation>Bypass</Operation>");
    std::ofstream(dir / "chain.xcf") << chain;
    const double megabytes = static_cast<double>(fs::file_size(dir / "scans.svf")) / 1e6;
    double peak = 0;
    for (auto _ : state) {
        const int code = programbench::RunProgram(
            {kBin + "/tarkon", "-infile", "chain.xcf", "-cabletype", "SIM", "-o"},
            {"XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_STATE_HOME=" + (dir / "state").string(),
             "XDG_RUNTIME_DIR=" + (dir / "run").string(), "PATH=/usr/bin:/bin"},
            dir.string(), &peak);
        if (code != 0) {
            state.SkipWithError("tarkon did not play the file");
            break;
        }
    }
    state.counters["svf_MB"] = megabytes;
    state.counters["peak_MiB"] = peak;
    fs::remove_all(dir);
}
BENCHMARK(BM_TarkonSvfScansPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
