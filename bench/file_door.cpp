// The check that refuses to write over a file in use, on the long chain
// builds a user waits for: tarkon -infile <1,000 devices> -oft -svf, and the
// TKE 12 build of the same chain. Each is timed as a user starts it; the
// check's own count of how often it was asked (the build run in this
// process) is set against the files the build writes, and strace counts
// the system calls of the program and its children per device. A build
// that asks the check more than a few times per file it writes, or that
// makes more system calls per device than the bound, fails the bench.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/FileDoor.h"
#include "bench/LongChainFolder.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/startup/TarkonApp.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = TARKON_BIN_DIR;
const std::string kSource = TARKON_SOURCE_DIR;
constexpr int kDevices = 1000;
// A file is checked when it is opened and again by the steps that ask
// before they replace it or append to it; a device of the chain adds none.
constexpr double kAsksPerOutputFile = 6;
constexpr int kFewDevices = 10;
constexpr double kAsksForMoreDevices = 2;
// The build before the check made about 63 system calls a device (TKE 12)
// and the check once took more than 260: the bound sits just above the
// first.
constexpr double kSystemCallsPerDevice = 80;

bool g_boundBroken = false;

struct Build {
    const char* name;
    std::vector<std::string> kind;
    const char* output;
};
const Build kSvf{"svf", {"-svf"}, "chain.svf"};
const Build kTke12{"tke12", {"-tke12"}, "chain.tke"};

using Stamps = std::map<std::string, std::pair<fs::file_time_type, std::uintmax_t>>;

Stamps FilesBelow(const fs::path& folder)
{
    Stamps stamps;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec))
            stamps[it->path().string()] = {it->last_write_time(ec), it->file_size(ec)};
    return stamps;
}

// The files a run made or changed.
int Written(const Stamps& before, const Stamps& after)
{
    int n = 0;
    for (const auto& [path, stamp] : after) {
        const auto was = before.find(path);
        n += was == before.end() || was->second != stamp ? 1 : 0;
    }
    return n;
}

// The run's environment in this process, and the folder it runs in, for
// as long as it lives.
class InTheFolder {
public:
    explicit InTheFolder(const benchchain::BuildFolder& folder) : m_previous(fs::current_path())
    {
        for (const std::string& entry : folder.Environment()) {
            const std::string name = entry.substr(0, entry.find('='));
            const char* old = std::getenv(name.c_str());
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name.c_str(), entry.substr(name.size() + 1).c_str(), 1);
        }
        fs::current_path(folder.path);
    }
    ~InTheFolder()
    {
        fs::current_path(m_previous);
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    fs::path m_previous;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

struct Asked {
    int code = -1;
    double asked = 0;
    int written = 0;
};

// The build run in this process, as the program runs it.
Asked AskedInProcess(const benchchain::BuildFolder& folder, const Build& build)
{
    InTheFolder in(folder);
    const Stamps before = FilesBelow(folder.path);
    const auto asked = bkit::FilesInUse::CostsSoFar().asked;
    Asked a;
    {
        tarkon::ShellContext context;
        std::FILE* sink = std::fopen("/dev/null", "w");
        context.consoleOut = sink;
        context.errorOut = sink;
        tarkon::CTarkonApp app(context);
        app.SetProgramPath(kBin + "/tarkon");
        a.code = app.InitInstance(folder.Args(kBin + "/tarkon", build.kind, build.output));
        context.log.Close();
        std::fclose(sink);
    }
    a.asked = static_cast<double>(bkit::FilesInUse::CostsSoFar().asked - asked);
    a.written = Written(before, FilesBelow(folder.path));
    return a;
}

// The system calls of a run and of its children, as strace counts them;
// -1 where strace is missing or the run failed.
double SystemCalls(const benchchain::BuildFolder& folder, const Build& build)
{
    const std::string strace = programbench::OnPath("strace");
    if (strace.empty())
        return -1;
    const std::string report = folder.File("strace.txt");
    std::vector<std::string> args = {strace, "-f", "-c", "-o", report, "--"};
    const std::vector<std::string> run = folder.Args(kBin + "/tarkon", build.kind, build.output);
    args.insert(args.end(), run.begin(), run.end());
    if (programbench::RunProgram(args, folder.Environment(), folder.path.string()) != 0)
        return -1;
    std::ifstream in(report);
    std::string line, total;
    while (std::getline(in, line))
        if (line.find(" total") != std::string::npos)
            total = line;
    fs::remove(report);
    std::istringstream fields(total);
    std::vector<std::string> words;
    for (std::string w; fields >> w;)
        words.push_back(w);
    // % time, seconds, usecs/call, calls, [errors,] total
    return words.size() >= 5 ? std::atof(words[3].c_str()) : -1;
}

void BM_LongChainBuild(benchmark::State& state, const Build& build)
{
    benchchain::BuildFolder folder(kSource, kDevices, kDevices, "bench_file_door");
    const std::vector<std::string> args = folder.Args(kBin + "/tarkon", build.kind, build.output);
    const std::vector<std::string> env = folder.Environment();
    std::vector<double> seconds;
    for (auto _ : state) {
        const programbench::Figures f = programbench::Measure(args, {&env, folder.path.string(), true});
        if (!f.ran || f.code != 0) {
            state.SkipWithError("the build failed");
            return;
        }
        seconds.push_back(f.seconds);
        state.SetIterationTime(f.seconds);
    }
    const Asked asked = AskedInProcess(folder, build);
    const benchchain::BuildFolder few(kSource, kFewDevices, kFewDevices, "bench_file_door_few");
    const Asked fewAsked = AskedInProcess(few, build);
    const double calls = SystemCalls(folder, build);
    state.counters["median_ms"] = programbench::Median(seconds) * 1000;
    state.counters["door_asked"] = asked.asked;
    state.counters["door_asked_10"] = fewAsked.asked;
    state.counters["files_written"] = asked.written;
    state.counters["asked_bound"] = kAsksPerOutputFile * asked.written;
    state.counters["syscalls/device"] = calls / kDevices;
    state.counters["syscalls_bound"] = kSystemCallsPerDevice;
    const std::string figures = std::string(build.name) + ": the check asked " + std::to_string(asked.asked) +
                                " times for " + std::to_string(asked.written) + " files written (" +
                                std::to_string(fewAsked.asked) + " for " + std::to_string(kFewDevices) +
                                " devices); " + std::to_string(calls / kDevices) + " system calls a device";
    std::fprintf(stderr, "%s\n", figures.c_str());
    if (asked.code != 0 || fewAsked.code != 0) {
        state.SkipWithError("the build in this process failed");
        g_boundBroken = true;
    } else if (asked.asked > kAsksPerOutputFile * asked.written ||
               asked.asked > fewAsked.asked + kAsksForMoreDevices) {
        state.SkipWithError("the build asked the check more than a few times per file it wrote");
        g_boundBroken = true;
    } else if (calls < 0) {
        std::fprintf(stderr, "%s: strace is not installed or failed: system calls not counted\n", build.name);
    } else if (calls / kDevices > kSystemCallsPerDevice) {
        state.SkipWithError("the build made more system calls per device than the bound");
        g_boundBroken = true;
    }
}

BENCHMARK_CAPTURE(BM_LongChainBuild, svf_1000, kSvf)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_LongChainBuild, tke12_1000, kTke12)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_boundBroken ? 1 : 0;
}
