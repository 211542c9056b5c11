// Embedded file generation: the C-array form of a 10 MB file beside
// `xxd -i` on the same file (MB/s of the binary), and the Slim TKE pair of
// a chain of 20 programmed devices from the command line, start to exit.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/ProgramBench.h"
#include "programs/tarkon/generators/embedded/CArrayWriter.h"

namespace {

struct BenchFolder {
    BenchFolder()
    {
        // mkdtemp replaces the X characters in place, so it needs a writable string. path is set
        // only on success, and the destructor removes nothing while it is empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "embedded-bench-XXXXXX").string();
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
    // One folder serves all the benchmarks here and is removed when the static is destroyed at
    // program exit.
    static BenchFolder folder;
    return folder.path;
}

// 10 shifted left by 20 bits is 10,485,760 bytes.
constexpr std::size_t kArrayBytes = 10u << 20;

std::string Binary()
{
    // The fixed seed yields the same bytes on each call, so the C-array writer and xxd convert
    // identical input.
    std::mt19937 gen(1);
    std::string bytes(kArrayBytes, '\0');
    for (char& c : bytes)
        c = static_cast<char>(gen() & 0xFF);
    return bytes;
}

void BM_CArray10MB(benchmark::State& state)
{
    // The library may call this function several times to settle the iteration count; the static
    // spares generating the bytes again.
    static const std::string bytes = Binary();
    const std::string file = Folder() + "/array.bin";
    const std::string comment = tarkon::embedded::CArrayComment("Slim TKE Data File.", nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        // Rewritten with the clock stopped, so each conversion starts from the same binary
        // whatever the last one left under that name. The temporary stream closes at the end of
        // the statement, before timing resumes.
        std::ofstream(file, std::ios::binary) << bytes;
        state.ResumeTiming();
        if (tarkon::embedded::ConvertFileToCArray(file, "Data", comment) != 0)
            state.SkipWithError("the conversion failed");
    }
    // Counts the binary input, not the longer C text, which keeps the rate comparable with the xxd
    // benchmark.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kArrayBytes));
}
BENCHMARK(BM_CArray10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The measure to meet: xxd's own C form of the same bytes.
void BM_XxdInclude10MB(benchmark::State& state)
{
    static const std::string bytes = Binary();
    const std::string file = Folder() + "/xxd.bin";
    std::ofstream(file, std::ios::binary) << bytes;
    for (auto _ : state) {
        // The output goes to a separate file, so the input can be written once before the loop.
        // The time includes starting the process.
        if (programbench::RunProgram({"/usr/bin/xxd", "-i", file, Folder() + "/xxd.c"}, {}, Folder()) != 0)
            state.SkipWithError("xxd did not run");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kArrayBytes));
}
// Real time is needed because the work happens in a child process, whose CPU time is not part of
// this process's own.
BENCHMARK(BM_XxdInclude10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A sequential chain of 20 SF-256 parts, each erased, programmed and
// verified: 20 device runs merged into one pair.
std::string TwentyDevices()
{
    std::string text = "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE qorXCF SYSTEM \"QorXCF.dtd\" >\n"
                       "<qorXCF version=\"18.0.2\">\n<Chain>\n<Comm>JTAG</Comm>\n";
    // Positions run from 1 to 20. The JEDEC path starts at the source directory because the
    // program is run in the temporary folder, where a relative path would not lead to it.
    for (int i = 1; i <= 20; ++i)
        text += "<Device><Pos>" + std::to_string(i) +
                "</Pos><Vendor>Tarkon</Vendor><Family>SimFuse</Family><Name>sf256</Name>"
                "<IDCode>0x3C7E2EFB</IDCode><Package>SIM8</Package><PON>SF256-SIM8</PON><Bypass><InstrLen>8</InstrLen>"
                "<InstrVal>11111111</InstrVal><BScanLen>1</BScanLen><BScanVal>0</BScanVal></Bypass><File>" +
                std::string(TARKON_SOURCE_DIR) +
                "/examples/u3.jed</File><Operation>Erase,Program,Verify</Operation></Device>\n";
    text += "</Chain>\n<ProjectOptions><Program>SEQUENTIAL</Program><Process>ENTIRED CHAIN</Process>"
            "</ProjectOptions>\n</qorXCF>\n";
    const std::string path = Folder() + "/twenty.xcf";
    // The temporary stream is flushed and closed here, so the file is complete before its path is
    // returned.
    std::ofstream(path) << text;
    return path;
}

void BM_SlimMergeTwentyDevices(benchmark::State& state)
{
    const std::string chain = TwentyDevices();
    const std::string dir = Folder();
    const std::string algo = dir + "/twenty_algo.tke";
    const std::string data = dir + "/twenty_data.tke";
    const std::vector<std::string> argv{TARKON_BIN_DIR "/tarkon", "-if", chain, "-oft", "-slim", "-af", algo, "-df",
                                        data, "-o"};
    for (auto _ : state) {
        // Old outputs go first, so the sizes read after the loop cannot come from an earlier pass.
        // Removing a file that does not exist yet is no error.
        std::filesystem::remove(algo);
        std::filesystem::remove(data);
        // Settings and temporary files are directed into the benchmark folder, which keeps the
        // user's own configuration out of the run and lets the folder's removal take them along.
        if (programbench::RunProgram(argv, {"XDG_CONFIG_HOME=" + dir + "/config", "TMPDIR=" + dir}, dir) != 0)
            state.SkipWithError("the build failed");
    }
    std::error_code ec;
    state.counters["bytes"] =
        static_cast<double>(std::filesystem::file_size(algo, ec) + std::filesystem::file_size(data, ec));
}
BENCHMARK(BM_SlimMergeTwentyDevices)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
