// The vector script processor: programming throughput on the simulated
// flash board (the FPGA's SPI bridge against its boundary register; the
// flash's busy times run on a virtual clock, so the figures are the host's
// cost of driving the cable), vector-file generation at 1, 4 and 16 MB
// (the rate should stay flat as the image grows), and statements per
// second of the interpreter.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bsdl/BScanParser.h"
#include "cable/CableLink.h"
#include "cable/ports/LptGate.h"
#include "platform/system/Clock.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "sim/SimSpiFlash.h"
#include "vecscript/VecScript.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = TARKON_SOURCE_DIR;

std::string Script(const char* name)
{
    return kSource + "/vecscript/tests/data/" + name;
}

// A scratch directory of this process, removed at exit.
const fs::path& Scratch()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("tarkon-bench-vecscript-" + std::to_string(getpid()));
        fs::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Scratch(), ec);
        });
        return d;
    }();
    return dir;
}

std::string WriteImage(size_t n)
{
    std::vector<char> bytes(n);
    uint32_t s = 1;
    for (size_t i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(s >> 16);
    }
    const std::string path = (Scratch() / ("image" + std::to_string(n) + ".bin")).string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(n));
    return path;
}

// The single-device form with the values a host passes for the board.
int Run(const std::string& script, const std::string& data, unsigned long size, const std::string& output, bool live,
        BScanParser* const* parsers = nullptr)
{
    BScanParser* none[3] = {nullptr, nullptr, nullptr};
    BScanParser* const* p = parsers ? parsers : none;
    return fnVecScript(script.c_str(), data.c_str(), output.c_str(), "", "", size, "Erase,Program,Verify",
                       TARKON_BIN_DIR, "", true, live, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, p[0], p[1], p[2],
                       1, 0, 0, true, 0x40, false, 0, 0, 8, false);
}

// A fresh board on the "SIM" cable for every run, time on a virtual clock.
struct FlashBoard {
    FlashBoard()
    {
        std::string error;
        board = sim::SimBoard::Load(kSource + "/sim/boards/spiflash.json", error);
        if (board) {
            sim::SetCurrentBoard(board);
            fnSetCable("SIM");
        }
        fnVgSetVendorID(0x5A);
    }
    ~FlashBoard()
    {
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
        platform::LptGateReset();
    }
    std::shared_ptr<sim::SimBoard> board;
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
};

// Live Erase,Program,Verify of range(1) bytes through the bridge
// (range(0) 0) or the boundary register (1).
void BM_ProgramLive(benchmark::State& state)
{
    const bool bscan = state.range(0) != 0;
    const size_t n = static_cast<size_t>(state.range(1));
    const std::string image = WriteImage(n);
    std::unique_ptr<BScanParser> parsers[3];
    BScanParser* raw[3] = {nullptr, nullptr, nullptr};
    if (bscan) {
        const std::string bsdl = kSource + "/sim/boards/spiflash_fpga.bsd";
        for (int i = 0; i < 3; ++i) {
            parsers[i] = std::make_unique<BScanParser>();
            if (parsers[i]->Initialize(bsdl.c_str(), TARKON_BIN_DIR) < 0 || parsers[i]->Read() < 0) {
                state.SkipWithError("the FPGA's BSDL file does not read");
                return;
            }
            raw[i] = parsers[i].get();
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        FlashBoard board;
        if (!board.board) {
            state.SkipWithError("the flash board does not load");
            return;
        }
        state.ResumeTiming();
        if (Run(Script(bscan ? "bscan.svp" : "bridge.svp"), image, n, "", true, raw) != 0) {
            state.SkipWithError(fnVgGetErrorMessage());
            return;
        }
    }
    state.counters["bits/s"] = benchmark::Counter(
        8.0 * static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProgramLive)
    ->Args({0, 64 * 1024})
    ->Args({1, 4 * 1024})
    ->ArgNames({"bscan", "bytes"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The vector file of Erase,Program,Verify over the bridge for an image of
// range(0) MB: the file's size and MB/s of file and of image.
void BM_VectorFile(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0)) << 20;
    const std::string image = WriteImage(n);
    const std::string out = (Scratch() / "run.svf").string();
    for (auto _ : state)
        if (Run(Script("bridge.svp"), image, n, out, false) != 0) {
            state.SkipWithError(fnVgGetErrorMessage());
            return;
        }
    std::error_code ec;
    const double fileMb = static_cast<double>(fs::file_size(out, ec)) / (1 << 20);
    state.counters["file MB"] = fileMb;
    state.counters["file MB/s"] =
        benchmark::Counter(fileMb * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["image MB/s"] = benchmark::Counter(
        static_cast<double>(n) / (1 << 20) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    fs::remove(out, ec);
    fs::remove(image, ec);
}
BENCHMARK(BM_VectorFile)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

// Statements per second: a counted loop of integer statements, written
// into a vector file that holds only the head and the final state.
void BM_Statements(benchmark::State& state)
{
    constexpr int kRounds = 100000;
    constexpr int kPerRound = 6; // four assignments, IF and END_IF
    const std::string script = (Scratch() / "count.svp").string();
    std::ofstream(script) << "SIGNAL;\nINT32 A = 0;\nINT32 B = 1;\nEND_SIGNAL;\n"
                          << "OPERATION Erase,Program,Verify;\nREPEAT " << kRounds << ";\n"
                          << "A = A+B;\nB = B*3;\nB = B/3;\nIF (B Equal 1);\nA = A-1;\nEND_IF;\n"
                          << "END_REPEAT;\nEND_OPERATION;\n";
    const std::string out = (Scratch() / "count.svf").string();
    for (auto _ : state)
        if (Run(script, "", 0, out, false) != 0) {
            state.SkipWithError(fnVgGetErrorMessage());
            return;
        }
    state.counters["statements/s"] =
        benchmark::Counter(static_cast<double>(kRounds) * kPerRound * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Statements)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
