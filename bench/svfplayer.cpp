// The SVF player where a user waits. Two large files of DR scans with TDI,
// TDO and MASK all F (800,000 scans of 64 bits, 62.4 MB; 5,000 of 16,384
// bits, 61.6 MB) played from disk into the null port and on the "SIM" cable
// (SvfStepper's entry, the board's TDO held high; an entry that finds no
// cable or whose board receives no clock fails), each in a process of its
// own that links only what the play needs (bench_svfplayer_child for the
// null port, bench_svfplayer_sim for the cable), and by OpenOCD's dummy
// adapter on the same file where `openocd` is on PATH, side by side with
// the null port's play (the runs in turn, the ratio OpenOCD's time over the
// player's, each the fastest of its runs; the player's peak memory against
// OpenOCD's); svf2tke8 to svf2tke12 and svf2stp run as a user runs them on files of
// random TDI, TDO and MASK (400,000 scans of 64 bits, alone and each after
// an instruction scan; 2,000 of 16,384 bits), beside the player in the same
// way (the ratio of CPU times, one run of each a round); tarkon's entry on
// the "SIM" cable with a file of scans without TDO, then with TDO reads
// after them, against the in-process player on the same file; svf2tke12 in
// process on the random files, against the player's MB/s; and the player on
// the cable bit by bit; and tarkon's peak memory where a chain's "JTAG-SVF"
// device names the 62 MB file or 200 MB of zeros, which its configuration
// check reads (the syntax check and the instruction length) before
// anything plays. Every program runs through bench_launch, which reads its
// time and peak memory alone. The run fails (exit 1) where an entry failed.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/ProgramBench.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/svf/ProcessSVFFile.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "svfplayer/CablePort.h"
#include "svfplayer/SvfFile.h"
#include "svfplayer/SvfPlayer.h"
#include "tools/tke/SvfToTke.h"

namespace fs = std::filesystem;

namespace {

fs::path Scratch()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("bench_svfplayer_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

struct Cleanup {
    ~Cleanup() { fs::remove_all(Scratch()); }
};

// DR scans of `bits` with TDI, TDO and MASK all F, after a move to Idle and
// an instruction of ones (BYPASS on an 8-bit register).
std::string LargeFile(const char* name, int scans, int bits)
{
    const std::string path = (Scratch() / name).string();
    if (fs::exists(path))
        return path;
    std::ofstream out(path, std::ios::binary);
    out << "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (FF);\n";
    const std::string ones(static_cast<std::size_t>(bits / 4), 'F');
    const std::string line = bits > 64 ? "SDR " + std::to_string(bits) + " TDI (" + ones + ")\n TDO (" + ones +
                                             ")\n MASK (" + ones + ");\n"
                                       : "SDR " + std::to_string(bits) + " TDI (" + ones + ") TDO (" + ones +
                                             ") MASK (" + ones + ");\n";
    for (int i = 0; i < scans; ++i)
        out << line;
    return path;
}

const std::string& File64()
{
    static const std::string path = LargeFile("scans64.svf", 800000, 64);
    return path;
}

// Few scans: the whole process, its start with it.
const std::string& ShortScans()
{
    static const std::string path = LargeFile("scans64_20000.svf", 20000, 64);
    return path;
}

const std::string& File16k()
{
    static const std::string path = LargeFile("scans16384.svf", 5000, 16384);
    return path;
}

// DR scans of `bits` with random TDI, TDO and MASK, as real files have
// them, where the compressed rows and the rows met before save nothing;
// TDO agrees with TDI under MASK, so that the null port's play passes.
// With `instructions`, an instruction scan before each.
std::string RandomFile(const char* name, int scans, int bits, bool instructions)
{
    const std::string path = (Scratch() / name).string();
    if (fs::exists(path))
        return path;
    std::ofstream out(path, std::ios::binary);
    out << "STATE RESET;\nSTATE IDLE;\n";
    if (!instructions)
        out << "SIR 8 TDI (FF);\n";
    std::mt19937 random(110);
    const std::size_t digits = static_cast<std::size_t>(bits / 4);
    std::string tdi(digits, '0'), tdo(digits, '0'), mask(digits, '0');
    const char* const hex = "0123456789ABCDEF";
    const char* const blank = bits > 64 ? "\n " : " ";
    for (int i = 0; i < scans; ++i) {
        for (std::size_t d = 0; d < digits; ++d) {
            const unsigned r = static_cast<unsigned>(random());
            const unsigned in = r & 15, care = (r >> 4) & 15, other = (r >> 8) & 15;
            tdi[d] = hex[in];
            mask[d] = hex[care];
            tdo[d] = hex[(in & care) | (other & ~care & 15)];
        }
        if (instructions)
            out << "SIR 8 TDI (FF);\n";
        out << "SDR " << bits << " TDI (" << tdi << ")" << blank << "TDO (" << tdo << ")" << blank << "MASK (" << mask
            << ");\n";
    }
    return path;
}

const std::string& Random64()
{
    static const std::string path = RandomFile("random64.svf", 400000, 64, false);
    return path;
}

const std::string& Random64WithSir()
{
    static const std::string path = RandomFile("random64_sir.svf", 400000, 64, true);
    return path;
}

const std::string& Random16k()
{
    static const std::string path = RandomFile("random16384.svf", 2000, 16384, false);
    return path;
}

// The programs that play one file for the entries that time a play, into
// the null port or on the "SIM" cable: they stand beside the bench.
std::string Beside(const char* program)
{
    return (fs::read_symlink("/proc/self/exe").parent_path() / program).string();
}

std::vector<std::string> NullPlay(const std::string& file)
{
    return {Beside("bench_svfplayer_child"), file};
}

struct Run : programbench::Figures {
    bool ok = false; // it ended with 0
};

// A program by its argument vector, its output dropped, through the
// launcher: its wall time, processor time and own peak resident memory.
Run Spawn(const std::vector<std::string>& args)
{
    Run run;
    static_cast<programbench::Figures&>(run) = programbench::Measure(args);
    run.ok = run.ran && run.code == 0;
    return run;
}

// An entry that failed fails the whole run (a missing peer is only skipped).
bool g_failed = false;

void Failed(benchmark::State& state, const char* why)
{
    state.SkipWithError(why);
    g_failed = true;
}

// The fastest of a few runs (what else the machine does only slows a run),
// with the largest peak memory of them.
constexpr int kRuns = 5;

Run Best(const std::vector<std::string>& args, int runs = kRuns)
{
    Run best;
    for (int i = 0; i < runs; ++i) {
        const Run run = Spawn(args);
        if (!run.ok)
            return run;
        const double peak = std::max(best.peakMiB, run.peakMiB);
        const double cpu = i == 0 ? run.cpuSeconds : std::min(best.cpuSeconds, run.cpuSeconds);
        if (i == 0 || run.seconds < best.seconds)
            best = run;
        best.peakMiB = peak;
        best.cpuSeconds = cpu;
    }
    return best;
}

// A peer and the player on the null port side by side: their runs taken
// in turn, so that what else the machine does weighs on both alike; the
// fastest of each (by default the player's short runs three times a round).
struct SideBySide {
    Run peer;
    Run player;
};

SideBySide BestSideBySide(const std::vector<std::string>& peer, const std::string& file, int rounds = kRuns,
                          int playerRuns = 3)
{
    SideBySide best;
    for (int i = 0; i < rounds; ++i) {
        const Run a = Best(peer, 1);
        const Run b = Best(NullPlay(file), playerRuns);
        if (!a.ok || !b.ok)
            return {a, b};
        for (auto [run, into] : {std::pair{&a, &best.peer}, std::pair{&b, &best.player}}) {
            const double peak = std::max(into->peakMiB, run->peakMiB);
            const double cpu = i == 0 ? run->cpuSeconds : std::min(into->cpuSeconds, run->cpuSeconds);
            if (i == 0 || run->seconds < into->seconds)
                *into = *run;
            into->peakMiB = peak;
            into->cpuSeconds = cpu;
        }
    }
    return best;
}

// The null port's seconds per file, for the ratios of the peers after it.
std::map<std::string, double>& NullSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

void Report(benchmark::State& state, const Run& run, const std::string& file)
{
    if (!run.ok)
        Failed(state, "the play failed");
    state.SetIterationTime(run.seconds);
    state.counters["MB/s"] = static_cast<double>(fs::file_size(file)) / 1e6 / run.seconds;
    state.counters["peak_MiB"] = run.peakMiB;
}

void BM_Play(benchmark::State& state, const char* port, const std::string& (*file)())
{
    const std::string path = file();
    Run run;
    for (auto _ : state) {
        // A play on the simulated cable takes long enough once.
        const bool sim = std::string(port) == "sim";
        run = Best(sim ? std::vector<std::string>{Beside("bench_svfplayer_sim"), path} : NullPlay(path), sim ? 1 : kRuns);
        Report(state, run, path);
    }
    if (std::string(port) == "null")
        NullSeconds()[path] = run.seconds;
}
BENCHMARK_CAPTURE(BM_Play, null_64bit, "null", File64)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Play, null_16384bit, "null", File16k)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// The random files too, for the converters' figures against the player.
BENCHMARK_CAPTURE(BM_Play, null_random_64bit, "null", Random64)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Play, null_random_16384bit, "null", Random16k)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_OpenOcd(benchmark::State& state, const std::string& (*file)())
{
    const std::string openocd = programbench::OnPath("openocd");
    if (openocd.empty()) {
        state.SkipWithError("openocd is not on PATH");
        return;
    }
    const std::string path = file();
    for (auto _ : state) {
        const SideBySide both = BestSideBySide({openocd, "-c", "adapter driver dummy", "-c", "adapter speed 1000",
                                                "-c", "transport select jtag", "-c", "jtag newtap x tap -irlen 8", "-c",
                                                "init", "-c", "svf " + path + " -quiet", "-c", "shutdown"},
                                               path);
        Report(state, both.peer, path);
        if (!both.player.ok)
            Failed(state, "the player's play failed");
        state.counters["player_ms"] = both.player.seconds * 1000;
        state.counters["player_peak_MiB"] = both.player.peakMiB;
        // The target: the player takes no more memory than OpenOCD.
        state.counters["peak_within_target"] = both.player.peakMiB <= both.peer.peakMiB ? 1 : 0;
        state.counters["times_the_player"] = both.peer.seconds / both.player.seconds;
        state.counters["cpu_times_the_player"] = both.peer.cpuSeconds / both.player.cpuSeconds;
    }
}
BENCHMARK_CAPTURE(BM_OpenOcd, dummy_64bit, File64)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenOcd, dummy_16384bit, File16k)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenOcd, dummy_20000_scans, ShortScans)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One comment line of 100 MB between two statements: the play's peak
// memory stays within a few blocks of the reader, not the line.
const std::string& LongComment()
{
    static const std::string path = [] {
        const std::string p = (Scratch() / "comment_100MB.svf").string();
        std::ofstream out(p, std::ios::binary);
        out << "SIR 8 TDI (01);\n! ";
        const std::string block(1 << 20, 'c');
        for (int i = 0; i < 100; ++i)
            out << block;
        out << "\nSDR 8 TDI (01);\n";
        return p;
    }();
    return path;
}
BENCHMARK_CAPTURE(BM_Play, null_comment_100MB, "null", LongComment)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Play, sim_64bit, "sim", File64)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Play, sim_16384bit, "sim", File16k)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Svf2Tke12(benchmark::State& state, const std::string& (*file)())
{
    const std::string path = file();
    const std::string out = (Scratch() / "out.tke").string();
    double seconds = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const int code =
                tke::RunProgram(tke::Program::Svf2Tke12, {"-if", path, "-of", out}, [](const std::string&) {});
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (code != 0)
                Failed(state, "the conversion failed");
            seconds = i == 0 ? s : std::min(seconds, s);
        }
        state.SetIterationTime(seconds);
    }
    const double mbs = static_cast<double>(fs::file_size(path)) / 1e6 / seconds;
    state.counters["MB/s"] = mbs;
    const auto player = NullSeconds().find(path);
    if (player != NullSeconds().end())
        state.counters["of_the_player"] = player->second / seconds;
}
BENCHMARK_CAPTURE(BM_Svf2Tke12, random_64bit, Random64)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Svf2Tke12, random_16384bit, Random16k)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A converter takes at most this many times the player's processor time on
// the same file: svf2tke8 to svf2tke12, and svf2stp, whose STAPL text is
// larger than the SVF and carries a CRC.
constexpr double kConverterTarget = 1.6;
constexpr double kStaplConverterTarget = 3.5;

// The converters as a user runs them, each beside the player on the same
// file: their CPU time as a multiple of the player's, one run of each a
// round so that neither has more tries at a quiet moment (wall time, which
// the machine's other work stretches, beside it).
void BM_SvfToTke(benchmark::State& state, const char* program, const std::string& (*file)())
{
    const std::string path = file();
    const bool stapl = std::string(program) == "svf2stp";
    const std::string out = (Scratch() / (std::string(program) + (stapl ? ".stp" : ".tke"))).string();
    const std::string bin = std::string(TARKON_BIN_DIR) + "/" + program;
    const double target = stapl ? kStaplConverterTarget : kConverterTarget;
    // svf2tke8 and svf2tke9 take the file and "-o"; the later ones "-if" and "-of".
    const bool first = std::string(program) == "svf2tke8" || std::string(program) == "svf2tke9";
    const std::vector<std::string> args =
        first ? std::vector<std::string>{bin, path, "-o", out} : std::vector<std::string>{bin, "-if", path, "-of", out};
    for (auto _ : state) {
        // A conversion writes its file too: more rounds, as the disk's
        // other work weighs on them.
        const SideBySide both = BestSideBySide(args, path, 3 * kRuns, 1);
        if (!both.peer.ok || !both.player.ok)
            Failed(state, "the conversion or the play failed");
        state.SetIterationTime(both.peer.seconds);
        state.counters["MB/s"] = static_cast<double>(fs::file_size(path)) / 1e6 / both.peer.seconds;
        state.counters["player_ms"] = both.player.seconds * 1000;
        state.counters["player_cpu_ms"] = both.player.cpuSeconds * 1000;
        const double times = both.peer.cpuSeconds / both.player.cpuSeconds;
        state.counters["times_the_player"] = times;
        state.counters["target_times"] = target;
        state.counters["within_target"] = times <= target ? 1 : 0;
        state.counters["wall_times_the_player"] = both.peer.seconds / both.player.seconds;
    }
}
#define CONVERTER_ON(program, file)                                                                                  \
    BENCHMARK_CAPTURE(BM_SvfToTke, program##_##file, #program, file)                                                  \
        ->UseManualTime()                                                                                            \
        ->Iterations(1)                                                                                              \
        ->Unit(benchmark::kMillisecond)
CONVERTER_ON(svf2tke8, Random64);
CONVERTER_ON(svf2tke9, Random64);
CONVERTER_ON(svf2tke10, Random64);
CONVERTER_ON(svf2tke11, Random64);
CONVERTER_ON(svf2tke12, Random64);
CONVERTER_ON(svf2tke8, Random64WithSir);
CONVERTER_ON(svf2tke9, Random64WithSir);
CONVERTER_ON(svf2tke10, Random64WithSir);
CONVERTER_ON(svf2tke11, Random64WithSir);
CONVERTER_ON(svf2tke12, Random64WithSir);
CONVERTER_ON(svf2tke8, Random16k);
CONVERTER_ON(svf2tke9, Random16k);
CONVERTER_ON(svf2tke12, Random16k);
CONVERTER_ON(svf2stp, Random64);
CONVERTER_ON(svf2stp, Random64WithSir);
CONVERTER_ON(svf2stp, Random16k);

// ---- tarkon's entry on the cable ----

// On the default board at 100 kHz: `bypassed` scans of 16,384 bits without
// TDO (every device in BYPASS), then `reads` IDCODE reads with TDO.
std::string TdoFile(const char* name, int bypassed, int reads)
{
    const std::string path = (Scratch() / name).string();
    std::mt19937 rng(9);
    std::ofstream out(path, std::ios::binary);
    out << "FREQUENCY 1.0E+05 HZ;\nSTATE RESET;\nSTATE IDLE;\nSIR 22 TDI (3FFFFF);\n";
    for (int i = 0; i < bypassed; ++i) {
        out << "SDR 16384 TDI (";
        for (int d = 0; d < 4096; ++d)
            out << "0123456789ABCDEF"[rng() % 16];
        out << ");\n";
    }
    out << "SIR 22 TDI (010101);\n";
    for (int i = 0; i < reads; ++i)
        out << "SDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFB);\n";
    return path;
}

const std::string& PreludeOnly()
{
    static const std::string path = TdoFile("prelude.svf", 40, 0);
    return path;
}

const std::string& PreludeAndReads()
{
    static const std::string path = TdoFile("prelude_reads.svf", 40, 200);
    return path;
}

void UseDefaultBoard()
{
    std::string error;
    sim::SetCurrentBoard(sim::SimBoard::Parse(sim::DefaultBoardText(), "default", error));
    fnSetCable("SIM");
}

std::map<std::string, double>& InProcessSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

void BM_PlayerOnSim(benchmark::State& state, const std::string& (*file)())
{
    const std::string path = file();
    UseDefaultBoard();
    double seconds = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            const auto start = std::chrono::steady_clock::now();
            svfplayer::SvfFile svf;
            CInterface cable;
            svfplayer::CablePort port(cable);
            svfplayer::PlayerHost host;
            svfplayer::SvfPlayer player(port, host);
            if (svf.Open(path, std::size_t(1) << 31) != bkit::WholeFile::kRead ||
                player.Play(svf, svf.Size(), svfplayer::PlayOptions{}) != 0)
                Failed(state, "the play failed");
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            seconds = i == 0 ? s : std::min(seconds, s);
        }
        state.SetIterationTime(seconds);
    }
    InProcessSeconds()[path] = seconds;
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
}
BENCHMARK_CAPTURE(BM_PlayerOnSim, without_tdo, PreludeOnly)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayerOnSim, then_tdo_reads, PreludeAndReads)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_TarkonOnSim(benchmark::State& state, const std::string& (*file)())
{
    const std::string path = file();
    const fs::path dir = Scratch() / "tarkon";
    fs::create_directories(dir);
    tarkon::ShellContext context;
    context.consoleOut = nullptr;
    context.errorOut = nullptr;
    context.g_strStartDir = dir.string();
    context.g_strWorkingDir = dir.string();
    context.g_strDatabaseDir = (dir / "DataBase").string();
    context.profilePath = (dir / "profile" / "Tarkon.ini").string();
    context.registryPath = (dir / "profile" / "Registry.ini").string();
    dialogs::WritePortCableSetting(context, dialogs::kKeyCable, "SIM");
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    UseDefaultBoard();
    for (auto _ : state) {
        double seconds = 0;
        for (int i = 0; i < kRuns; ++i) {
            int compareFailed = 0;
            const auto start = std::chrono::steady_clock::now();
            const int r = ProcessSVFFile(context, path.c_str(), 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                                         0, 1, &compareFailed, 0, "", "JTAG STANDARD", 1, 0, 0, 0, 0);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (r != 0)
                Failed(state, "the play failed");
            seconds = i == 0 ? s : std::min(seconds, s);
        }
        state.SetIterationTime(seconds);
        const auto player = InProcessSeconds().find(path);
        if (player != InProcessSeconds().end())
            state.counters["times_the_player"] = seconds / player->second;
    }
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
}
BENCHMARK_CAPTURE(BM_TarkonOnSim, without_tdo, PreludeOnly)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TarkonOnSim, then_tdo_reads, PreludeAndReads)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// All three devices in BYPASS: a DR scan of n bits returns TDI three bits
// late; no compare. The player's bits per second on the cable, bit by bit.
void BM_SimCable(benchmark::State& state)
{
    UseDefaultBoard();
    std::string text = "STATE RESET;\nSTATE IDLE;\nSIR 22 TDI (3FFFFF);\n";
    for (int i = 0; i < 50; ++i)
        text += "SDR 16384 TDI (" + std::string(4096, '5') + ");\n";
    for (auto _ : state) {
        CInterface cable;
        svfplayer::CablePort port(cable);
        svfplayer::PlayerHost host;
        svfplayer::SvfPlayer player(port, host);
        if (player.Play(text, svfplayer::PlayOptions{}) != 0)
            Failed(state, "the play failed");
    }
    state.counters["bits/s"] = benchmark::Counter(50.0 * 16384 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    fnSetCable("");
    sim::SetCurrentBoard(nullptr);
}
BENCHMARK(BM_SimCable)->Unit(benchmark::kMillisecond);

// ---- tarkon's check of a "JTAG-SVF" device ----

// The 64-bit scans after a scan whose TDO the board cannot give, so that the
// play that follows the check stops at once: what is measured is the check.
const std::string& CheckedFile()
{
    static const std::string path = [] {
        const std::string p = (Scratch() / "checked64.svf").string();
        std::ofstream out(p, std::ios::binary);
        out << "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (FF);\nSDR 32 TDI (00000000) TDO (FFFFFFFF);\n";
        std::ifstream in(File64(), std::ios::binary);
        out << in.rdbuf();
        return p;
    }();
    return path;
}

const std::string& Zeros()
{
    static const std::string path = [] {
        const std::string p = (Scratch() / "zeros.svf").string();
        std::ofstream out(p, std::ios::binary);
        const std::string block(1 << 20, '\0');
        for (int i = 0; i < 200; ++i)
            out << block;
        return p;
    }();
    return path;
}

// tarkon on the example chain whose U2 plays `svf`, with a profile and a
// working folder of the bench's own.
void BM_TarkonCheckPeak(benchmark::State& state, const std::string& (*file)())
{
    const std::string svf = file();
    const fs::path dir = Scratch() / "check";
    fs::create_directories(dir / "config" / "tarkon");
    std::ofstream(dir / "config" / "tarkon" / "Tarkon.ini") << "[Directory]\r\nWorking Directory=" << dir.string()
                                                           << "\r\n";
    std::ifstream example(std::string(TARKON_SOURCE_DIR) + "/examples/jtag_svf.xcf");
    std::string chain((std::istreambuf_iterator<char>(example)), std::istreambuf_iterator<char>());
    for (const auto& [name, path] : {std::pair<std::string, std::string>{"u2_usercode.svf", svf},
                                     {"u3.jed", std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed"}}) {
        const std::string tag = "<File>" + name + "</File>";
        chain.replace(chain.find(tag), tag.size(), "<File>" + path + "</File>");
    }
    const std::string xcf = (dir / "check.xcf").string();
    std::ofstream(xcf) << chain;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", dir.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    for (auto _ : state) {
        const Run run = Spawn({std::string(TARKON_BIN_DIR) + "/tarkon", "-infile", xcf, "-cabletype", "SIM"});
        // The check refuses the zeros, and the play stops at the first scan.
        if (run.code != -2 && run.code != -11)
            Failed(state, "tarkon did not end where the bench expects");
        state.SetIterationTime(run.seconds);
        state.counters["peak_MiB"] = run.peakMiB;
        state.counters["exit_code"] = run.code;
    }
}
BENCHMARK_CAPTURE(BM_TarkonCheckPeak, scans_62MB, CheckedFile)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TarkonCheckPeak, zeros_200MB, Zeros)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Cleanup cleanup;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
