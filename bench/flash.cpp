// Flash behind an FPGA loader: 1 MiB programmed into the simulated board's
// F1 through the database's bridge script as the loader download runs it
// (host seconds and TCKs; the flash's busy times run on a virtual clock),
// the same run written as its SVF twin, and the PROM hex conversion and the
// byte sum the download uses, on 64 MiB.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "cable/ports/LptGate.h"
#include "dataconv/hex/HexReaders.h"
#include "platform/system/Clock.h"
#include "programs/tarkon/svf/FlashPreparation.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "vecscript/VecScript.h"

namespace {

namespace fs = std::filesystem;

// Fixed at build time: the bridge script and the board description are read from this source tree
// while the benchmark runs, so the tree must still be in place then.
const std::string kSource = TARKON_SOURCE_DIR;

// The folder is made on the first call and its path is kept for later ones. The process id in the
// name keeps two runs on one machine from sharing files.
const fs::path& Scratch()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("tarkon-bench-flash-" + std::to_string(getpid()));
        fs::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Scratch(), ec);
        });
        return d;
    }();
    return dir;
}

// A linear congruential sequence from a fixed seed, so a given size has the same content in each
// run and timings can be compared. The first step gives s = 3429651764 (0xCC6C5534), whose bits 16
// to 23 make the first byte 0x6C.
std::vector<uint8_t> Bytes(size_t n)
{
    std::vector<uint8_t> out(n);
    uint32_t s = 7;
    for (auto& b : out) {
        // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. The low bits of
        // such a state repeat soonest, so the byte is taken from higher up; even so the bytes
        // repeat after 16 MiB.
        s = s * 1103515245u + 12345u;
        b = static_cast<uint8_t>(s >> 16);
    }
    return out;
}

// A raw image named as the download names its images, so that the
// processor takes every byte as data.
std::string Image(size_t n)
{
    const std::string path = (Scratch() / ("tmpBitstream" + std::to_string(n) + ".bit")).string();
    const std::vector<uint8_t> bytes = Bytes(n);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anyone gets the path to open.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(n));
    return path;
}

// Settings shared by the live run and its SVF twin, so that the two differ only in `live` and
// `output`: the live run passes true and an empty name, the twin false and the file to write.
flashprep::ScriptRun F1Run(const std::string& image, size_t n, bool live, const std::string& output)
{
    flashprep::ScriptRun run;
    run.script = kSource + "/data/DataBase/Flash/SimSpi_IP.svp";
    run.dataFile = image;
    run.output = output;
    run.dataSize = n;
    run.operation = "Erase,Program,Verify";
    run.programDir = TARKON_BIN_DIR;
    run.live = live;
    run.startReset = 1;
    run.busyConnected = true;
    run.deviceId = 0x4014;
    run.deviceSize = 8;
    // Start of the last 64 KiB of the image, not its last byte: for 1 MiB this is 0x100000 -
    // 0x10000 = 0xF0000. An n below 0x10000 would wrap around.
    run.endAddress = static_cast<uint32_t>(n - 0x10000);
    return run;
}

// 1 MiB into F1 on the "SIM" cable, a fresh board each time.
void BM_ProgramF1(benchmark::State& state)
{
    const size_t n = 1 << 20;
    const std::string image = Image(n);
    uint64_t tcks = 0;
    for (auto _ : state) {
        // Loading the board and selecting the cable stay out of the measured time; only RunScript
        // is measured.
        state.PauseTiming();
        std::string error;
        std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Load(kSource + "/sim/boards/spiflash.json", error);
        if (!board) {
            state.SkipWithError(error.c_str());
            return;
        }
        sim::SetCurrentBoard(board);
        fnSetCable("SIM");
        // The clock is declared before the guard that installs it, so at the end of the iteration
        // the guard goes first and never refers to a dead clock.
        platform::VirtualClock clock;
        platform::ScopedClock scoped(clock);
        state.ResumeTiming();
        const int rc = flashprep::RunScript(F1Run(image, n, true, ""));
        state.PauseTiming();
        // Read after the run, while the local pointer still holds the board; with several
        // iterations the counter would show the last one.
        tcks = board->Chain().RisingEdges();
        fnSetCable("");
        sim::SetCurrentBoard(nullptr);
        platform::LptGateReset();
        state.ResumeTiming();
        // The result is looked at only after the cable, board and port gate are put back, so a
        // failed run leaves none of them set for the next benchmark.
        if (rc < 0) {
            state.SkipWithError(fnVgGetErrorMessage());
            return;
        }
    }
    state.counters["TCKs"] = static_cast<double>(tcks);
    // A rate counter is divided by the measured time, which is CPU time here because the
    // registration asks for neither real nor manual time.
    state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProgramF1)->Unit(benchmark::kSecond)->Iterations(1);

// The SVF twin of the same run, standard SVF as OpenOCD plays it.
void BM_ProgramF1Svf(benchmark::State& state)
{
    const size_t n = 1 << 20;
    const std::string image = Image(n);
    const std::string out = (Scratch() / "f1.svf").string();
    for (auto _ : state) {
        std::error_code ec;
        // An earlier output is removed first, so the size read after the loop belongs to the last
        // run. The error code keeps a file that does not exist yet from throwing.
        fs::remove(out, ec);
        fnVgSetWriteStandardSVF(true);
        if (flashprep::RunScript(F1Run(image, n, false, out)) < 0) {
            state.SkipWithError(fnVgGetErrorMessage());
            return;
        }
    }
    std::error_code ec;
    const double mb = static_cast<double>(fs::file_size(out, ec)) / (1 << 20);
    state.counters["file MB"] = mb;
    state.counters["file MB/s"] =
        benchmark::Counter(mb * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProgramF1Svf)->Unit(benchmark::kMillisecond)->Iterations(1);

// An Intel hex file of range(0) MiB (16-byte records, linear addresses).
std::string HexFile(size_t mib)
{
    const std::string path = (Scratch() / ("image" + std::to_string(mib) + ".mcs")).string();
    // The name carries the size and the content is fixed, so a file already there can be used
    // again.
    if (fs::exists(path))
        return path;
    const std::vector<uint8_t> data = Bytes(mib << 20);
    std::ofstream out(path, std::ios::binary);
    static const char digits[] = "0123456789ABCDEF";
    std::string line;
    for (size_t at = 0; at < data.size(); at += 16) {
        // A data record holds only 16 address bits, so each 64 KiB starts with a record giving the
        // upper 16. At 0x10000 the checksum is -(2 + 4 + 0 + 1) = 0xF9 and the line is
        // :020000040001F9.
        if (at % 0x10000 == 0) {
            const unsigned upper = static_cast<unsigned>(at >> 16);
            const uint8_t sum = static_cast<uint8_t>(-(2 + 4 + (upper >> 8) + (upper & 0xFF)));
            char head[32];
            std::snprintf(head, sizeof head, ":02000004%04X%02X\r\n", upper, sum);
            out << head;
        }
        const unsigned low = static_cast<unsigned>(at & 0xFFFF);
        // The checksum covers the length, both address bytes and the data; the record type is 0
        // and adds nothing. For address 0x0010 it starts at 0x10 + 0x00 + 0x10 = 0x20.
        uint8_t sum = static_cast<uint8_t>(16 + (low >> 8) + (low & 0xFF));
        char head[16];
        std::snprintf(head, sizeof head, ":10%04X00", low);
        line = head;
        // Reading 16 bytes cannot pass the end, because the size is a whole number of MiB.
        for (size_t k = 0; k < 16; ++k) {
            const uint8_t b = data[at + k];
            sum = static_cast<uint8_t>(sum + b);
            line += digits[b >> 4];
            line += digits[b & 0xF];
        }
        // The two's complement of the sum, so that all bytes of the record, this one included, add
        // up to 0 modulo 256.
        const uint8_t check = static_cast<uint8_t>(-sum);
        line += digits[check >> 4];
        line += digits[check & 0xF];
        line += "\r\n";
        out << line;
    }
    out << ":00000001FF\r\n";
    return path;
}

void BM_Hex2Bin(benchmark::State& state)
{
    const size_t mib = static_cast<size_t>(state.range(0));
    // Written before the loop, so making the text is not timed.
    const std::string hex = HexFile(mib);
    const std::string bin = (Scratch() / "image.bit").string();
    for (auto _ : state) {
        unsigned start = 0;
        if (HEX2BIN(hex.c_str(), &start, bin.c_str()) != 0) {
            state.SkipWithError("HEX2BIN failed");
            return;
        }
    }
    // Counts MiB of binary data, not of hex text: each 16 bytes take a 45-character record, so 64
    // MiB of data is about 180 MiB of file.
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(mib) * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Hex2Bin)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Checksum(benchmark::State& state)
{
    const size_t mib = static_cast<size_t>(state.range(0));
    const std::string image = Image(mib << 20);
    uint32_t sum = 0;
    // The results are added up and handed to DoNotOptimize so that the compiler has to treat them
    // as used.
    for (auto _ : state)
        benchmark::DoNotOptimize(sum += GetBinaryFileChecksum16(image.c_str(), true));
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(mib) * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Checksum)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
