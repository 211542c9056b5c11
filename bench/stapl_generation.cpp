// STAPL and turbo SVF generation from the command line, start to exit
// (database load included): the example chain and the eight-device chain,
// sequential and turbo, ACA compression on and off; MB/s of the file written.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ProgramBench.h"

namespace {

struct BenchFolder {
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "stapl-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

const std::string& Folder()
{
    static BenchFolder folder;
    return folder.path;
}

// The example's chain file with its data file by full path and program mode.
std::string Chain(const char* example, const char* mode)
{
    std::ifstream in(std::string(TARKON_SOURCE_DIR) + "/examples/" + example);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    const std::string jed = "<File>u3.jed</File>";
    for (std::size_t at = text.find(jed); at != std::string::npos; at = text.find(jed, at + 1))
        text.replace(at, jed.size(), std::string("<File>") + TARKON_SOURCE_DIR + "/examples/u3.jed</File>");
    const std::size_t program = text.find("<Program>TURBO</Program>");
    if (program != std::string::npos)
        text.replace(program, 24, std::string("<Program>") + mode + "</Program>");
    const std::string path = Folder() + "/" + mode + "_" + example;
    std::ofstream(path) << text;
    return path;
}

void Generate(benchmark::State& state, const std::vector<std::string>& args, const std::string& out)
{
    const std::string dir = Folder();
    std::vector<std::string> argv{TARKON_BIN_DIR "/tarkon"};
    argv.insert(argv.end(), args.begin(), args.end());
    for (auto _ : state) {
        std::filesystem::remove(out);
        if (programbench::RunProgram(argv, {"XDG_CONFIG_HOME=" + dir + "/config", "TMPDIR=" + dir}, dir) != 0)
            state.SkipWithError("the build failed");
    }
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(out, ec);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ec ? 0 : bytes));
    state.counters["bytes"] = static_cast<double>(ec ? 0 : bytes);
}

void BM_StaplExampleChain(benchmark::State& state)
{
    const std::string out = Folder() + "/chain.stp";
    Generate(state, {"-if", Chain("chain.xcf", "SEQUENTIAL"), "-oft", "-stp", "-compress", state.range(0) ? "on" : "off",
                     "-of", out, "-o"},
             out);
}
BENCHMARK(BM_StaplExampleChain)->Arg(1)->Arg(0)->ArgName("aca")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StaplEightDevices(benchmark::State& state)
{
    const std::string out = Folder() + "/eight.stp";
    Generate(state, {"-if", Chain("turbo.xcf", state.range(0) ? "TURBO" : "SEQUENTIAL"), "-oft", "-stp", "-compress",
                     state.range(1) ? "on" : "off", "-of", out, "-o"},
             out);
}
BENCHMARK(BM_StaplEightDevices)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->ArgNames({"turbo", "aca"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SvfEightDevices(benchmark::State& state)
{
    const std::string out = Folder() + "/eight.svf";
    Generate(state, {"-if", Chain("turbo.xcf", "SEQUENTIAL"), "-oft", "-svf", "-of", out, "-o"}, out);
}
BENCHMARK(BM_SvfEightDevices)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TurboSvfEightDevices(benchmark::State& state)
{
    const std::string out = Folder() + "/turbo.svf";
    Generate(state, {"/o", Chain("turbo.xcf", "TURBO"), "/t", "/f", out}, out);
}
BENCHMARK(BM_TurboSvfEightDevices)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
