// The tarkon program from start to exit on the command line: what a
// production run waits for before and after its SVF file, with a database
// of 20 MB, and with the one the program ships beside the SVF player's start.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ProgramBench.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = TARKON_BIN_DIR;
const std::string kSource = TARKON_SOURCE_DIR;

// A program folder of copies, whose database gains a file of about 20 MB
// of devices made from the CPLD records of the shipped database.
fs::path ProgramFolder(std::size_t& databaseBytes)
{
    const fs::path dir = fs::temp_directory_path() / ("bench_startup_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* f : {"QorXCF.dtd", "QorXDF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt",
                          "PackagePinMap.dat", "tarkon"})
        fs::copy_file(kBin + "/" + f, dir / f);
    fs::copy(kBin + "/DataBase", dir / "DataBase", fs::copy_options::recursive);

    std::ifstream in(kSource + "/data/DataBase/Tarkon.xdf");
    std::stringstream text;
    text << in.rdbuf();
    const std::string xdf = text.str();
    const std::size_t from = xdf.find("<Device name=\"OR-32\">");
    const std::string device = xdf.substr(from, xdf.find("</Device>", from) + 9 - from);
    std::string out = "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE qorXDF SYSTEM \"QorXDF.dtd\" >\n"
                      "<qorXDF version=\"1.0\">\n<Family name=\"BenchFamily\">\n";
    for (int n = 0; out.size() < 20u * 1024 * 1024; ++n) {
        std::string d = device;
        for (const auto& [a, b] : {std::pair<std::string, std::string>{"OR-32", "BX-"}, {"or32", "bx"}, {"OR32", "BX"}})
            for (std::size_t at; (at = d.find(a)) != std::string::npos;)
                d.replace(at, a.size(), b + std::to_string(n));
        out += d + "\n";
    }
    out += "<Operation>\n&quot;Bypass&quot;\n</Operation>\n</Family>\n</qorXDF>\n";
    std::ofstream(dir / "DataBase" / "Tarkon_Bench.xdf") << out;
    databaseBytes = out.size();
    return dir;
}

int RunOnce(const fs::path& dir)
{
    const std::string program = (dir / "tarkon").string();
    std::vector<std::string> args = {program, "-if", "examples/chain.xcf", "-oft", "-svf", "-of",
                                     (dir / "chain.svf").string()};
    return programbench::RunProgram(args, {"XDG_CONFIG_HOME=" + (dir / "config").string(), "PATH=/usr/bin:/bin"},
                                    kSource);
}

void BM_StartToExitWith20MBDatabase(benchmark::State& state)
{
    std::size_t bytes = 0;
    const fs::path dir = ProgramFolder(bytes);
    for (auto _ : state) {
        if (RunOnce(dir) != 0) {
            state.SkipWithError("tarkon did not write the SVF file");
            break;
        }
    }
    state.counters["database_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    fs::remove_all(dir);
}
BENCHMARK(BM_StartToExitWith20MBDatabase)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// tarkon's command-line start as a user meets it, beside the SVF player's
// start: tarkon beside its own data builds the example's three devices to
// SVF with a profile written by the runs before, the player plays a file of
// one statement on the null port. The runs are taken in turn, so that what
// else the machine does weighs on both alike; the fastest of each counts,
// and the median shows the spread.
double Milliseconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_CommandLineStartBesideThePlayer(benchmark::State& state)
{
    constexpr int kRounds = 20;
    const fs::path dir = fs::temp_directory_path() / ("bench_start_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "config" / "tarkon");
    std::ofstream(dir / "config" / "tarkon" / "Tarkon.ini") << "[Directory]\r\nWorking Directory=" << dir.string()
                                                              << "\r\n";
    std::ofstream(dir / "reset.svf") << "STATE RESET;\n";
    const std::vector<std::string> tarkon = {kBin + "/tarkon", "-if", "examples/chain.xcf", "-oft", "-svf", "-of",
                                             (dir / "chain.svf").string()};
    const std::vector<std::string> player = {kBin + "/bench_svfplayer_child", (dir / "reset.svf").string()};
    const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + (dir / "config").string(),
                                          "XDG_STATE_HOME=" + (dir / "state").string(), "PATH=/usr/bin:/bin"};
    // The first run writes the profile a user's later runs find.
    if (programbench::RunProgram(tarkon, env, kSource) != 0)
        state.SkipWithError("tarkon did not write the SVF file");
    std::vector<double> tarkonMs, playerMs;
    for (auto _ : state) {
        for (int i = 0; i < kRounds && !state.error_occurred(); ++i) {
            auto start = std::chrono::steady_clock::now();
            if (programbench::RunProgram(tarkon, env, kSource) != 0)
                state.SkipWithError("tarkon did not write the SVF file");
            tarkonMs.push_back(Milliseconds(start));
            start = std::chrono::steady_clock::now();
            if (programbench::RunProgram(player, env, dir.string()) != 0)
                state.SkipWithError("the player did not play its file");
            playerMs.push_back(Milliseconds(start));
        }
        state.SetIterationTime(tarkonMs.empty() ? 0 : *std::min_element(tarkonMs.begin(), tarkonMs.end()) / 1000);
    }
    if (!tarkonMs.empty() && !playerMs.empty()) {
        const double tarkonFastest = *std::min_element(tarkonMs.begin(), tarkonMs.end());
        const double playerFastest = *std::min_element(playerMs.begin(), playerMs.end());
        state.counters["tarkon_ms"] = tarkonFastest;
        state.counters["tarkon_median_ms"] = programbench::Median(tarkonMs);
        state.counters["player_ms"] = playerFastest;
        state.counters["player_median_ms"] = programbench::Median(playerMs);
        state.counters["tarkon/player"] = tarkonFastest / playerFastest;
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_CommandLineStartBesideThePlayer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
