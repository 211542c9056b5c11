// The IEEE 1532 programming unit: compiling BSDL files with IEEE 1532
// extensions (MB/s) on generated devices of 5000 and 10000 boundary cells
// and on the vendor files of the shared test data (milliseconds), reading
// ISC data files (MB/s), and the chain states, TCK cycles and wait seconds
// of programming 1 to 8 devices concurrently and one after the other.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ieee1532/BsDevice.h"
#include "ieee1532/BsExporter.h"
#include "ieee1532/BsIscData.h"
#include "ieee1532/BsMessageLog.h"
#include "ieee1532/BsScheduler.h"
#include "ieee1532/BsUnit.h"
#include "ieee1532/BsdlCompile.h"

namespace {

// Four benchmarks drive the unit from its file readers up to its scheduler. Each starts with
// BsUnit::Reset and clears the shared message log on every pass, so that messages do not pile up
// and slow later passes. Generated inputs are written to a temporary directory before the timed
// loop and removed after it. The chain benchmark puts a counting exporter in the place of the
// cable, so its main results are counters rather than time.
const std::string kBoards = std::string(TARKON_SOURCE_DIR) + "/sim/boards/";

std::string TempDir()
{
    std::string t = (std::filesystem::temp_directory_path() / "bench1532.XXXXXX").string();
    return ::mkdtemp(t.data());
}

// A file that cannot be opened gives an empty string, not an error.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The unnamed stream is closed at the end of its statement, so the file is complete before its
// path is returned.
std::string Write(const std::string& dir, const std::string& name, const std::string& text)
{
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The simulated CPLD's file with `cells` boundary cells: one control cell
// and a bidirectional cell for each of cells - 1 I/O ports.
std::string GenerateBsdl(int cells)
{
    // The template is cut at fixed marker texts, and their exact spelling and spacing matter.
    // Where a marker begins a cut, its absence makes substr throw out_of_range; where it ends one,
    // everything up to the end of the text would be taken.
    const std::string cpld = Read(kBoards + "cpld1532.bsd");
    // Cell 0 is the shared control cell, so 5000 cells leave 4999 ports, IO(0) to IO(4998).
    const int io = cells - 1;
    std::string text = cpld.substr(0, cpld.find("IO    : inout"));
    text += "IO : inout bit_vector (0 to " + std::to_string(io - 1) +
            ");\n    VPP : linkage bit;\n"
            "    VCC : linkage bit;\n    GND : linkage bit\n);\n";
    const std::string afterPorts = cpld.substr(cpld.find("use STD_1149_1_2001"));
    std::string mid = afterPorts.substr(0, afterPorts.find("constant QFN16"));
    text += mid + "constant QFN16 : PIN_MAP_STRING :=\n    \"TCK : 1, TMS : 2, TDI : 3, TDO : 4, \" &\n    \"IO : (";
    // Pins 1 to 7 go to the TAP signals and the supplies, so the I/O pins can start at 10 without
    // a clash. After every 16th number the string literal is closed and a new one begun, which
    // keeps the lines short; the last number gets no comma.
    for (int i = 0; i < io; ++i)
        text += std::to_string(10 + i) + (i + 1 < io ? (i % 16 == 15 ? ", \" &\n    \"" : ", ") : "");
    text += "), VPP : 5, VCC : 6, GND : 7\";\n";
    const std::string tap = cpld.substr(cpld.find("attribute TAP_SCAN_IN"));
    // The template's text is kept up to its boundary attributes and again from ISC_PIN_BEHAVIOR
    // on; what lies between is replaced by the generated register. The new attributes name the
    // entity SIM_CPLD32, so the template has to declare that name.
    text += tap.substr(0, tap.find("attribute BOUNDARY_LENGTH"));
    text += "attribute BOUNDARY_LENGTH of SIM_CPLD32 : entity is " + std::to_string(cells) + ";\n";
    text += "attribute BOUNDARY_REGISTER of SIM_CPLD32 : entity is\n    \"0 (BC_1, *, control, 0), \" &\n";
    // Port i is cell i + 1, and every port names cell 0 as its control with 0 as the disabling
    // value. For 5000 cells the last entry is cell 4999 for IO(4998).
    for (int i = 0; i < io; ++i)
        text += "    \"" + std::to_string(i + 1) + " (BC_7, IO(" + std::to_string(i) + "), bidir, X, 0, 0, Z)" +
                (i + 1 < io ? ", \" &\n" : "\";\n");
    text += tap.substr(tap.find("attribute ISC_PIN_BEHAVIOR"));
    return text;
}

void CompileFile(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        // The device is destroyed at the end of each pass, so the time covers releasing it as well
        // as compiling it. DoNotOptimize keeps the result in use.
        std::unique_ptr<BsDevice> d = BsCompileBsdl(path);
        benchmark::DoNotOptimize(d.get());
        BsMessageLog::Instance().Clear();
    }
}

void BM_CompileGeneratedBsdl(benchmark::State& state)
{
    BsUnit::Reset();
    const std::string dir = TempDir();
    const std::string text = GenerateBsdl(static_cast<int>(state.range(0)));
    const std::string path = Write(dir, "generated.bsd", text);
    CompileFile(state, path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["file_kB"] = static_cast<double>(text.size()) / 1024.0;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CompileGeneratedBsdl)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The vendor files of the shared test data, all of them per iteration.
void BM_ParseVendorBsdlSet(benchmark::State& state)
{
    BsUnit::Reset();
    const std::string dir = std::string(TARKON_TESTDATA_DIR) + "/bsdl";
    std::vector<std::string> files;
    int64_t bytes = 0;
    // A missing directory is not an error here: the list stays empty and the benchmark is skipped
    // below.
    if (std::filesystem::is_directory(dir))
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            // Entries are taken without a look at their extension, so the directory should hold
            // BSDL files only.
            files.push_back(e.path().string());
            bytes += static_cast<int64_t>(std::filesystem::file_size(e.path()));
        }
    if (files.empty()) {
        state.SkipWithError("no vendor BSDL files");
        return;
    }
    for (auto _ : state) {
        for (const std::string& f : files) {
            BsMessageLog::Instance().Begin(f);
            BsdlLoadInput(f);
            benchmark::DoNotOptimize(BsdlCompileInput());
            // The description is reachable through a global accessor and would outlive the pass;
            // it is dropped here, inside the timed part, before the next file is loaded.
            BsdlCurrentDescription().reset();
            BsMessageLog::Instance().End();
            BsMessageLog::Instance().Clear();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_ParseVendorBsdlSet)->Unit(benchmark::kMillisecond);

// An ISC data file of `rows` rows of 256 bits.
std::string GenerateIscData(int rows)
{
    std::string text =
        "IEEE_1532_Data\n(\n  header ( std_version STD_1532_2001 entity SIM_CPLD32 )\n  data array\n  (\n"
        "    repeat\n    (\n";
    // The longest row needs 6 blanks, 64 digits, a comma, a line break and the terminating zero,
    // 73 bytes in all.
    char row[80];
    for (int i = 0; i < rows; ++i) {
        // Eight words of 32 bits make the 256 bits. Row 1 starts 00000001 FFFFFFFE 00000007
        // 00005A5B and repeats 00000001 four times, so rows differ from each other. The last row
        // has no comma.
        std::snprintf(row, sizeof row, "      %08X%08X%08X%08X%08X%08X%08X%08X%s\n", i, ~i, i * 7, i ^ 0x5A5A, i, i, i,
                      i, i + 1 < rows ? "," : "");
        text += row;
    }
    return text + "    )\n  )\n)\n";
}

void BM_ReadIscData(benchmark::State& state)
{
    BsUnit::Reset();
    const std::string dir = TempDir();
    const std::string text = GenerateIscData(static_cast<int>(state.range(0)));
    const std::string path = Write(dir, "data.isc", text);
    for (auto _ : state) {
        std::unique_ptr<BsIscData> d = ParseIscDataFile(path, true);
        benchmark::DoNotOptimize(d.get());
        BsMessageLog::Instance().Clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadIscData)->Arg(4096)->Arg(32768)->Unit(benchmark::kMillisecond);

// Counts what a chain run asks of the cable.
class CountingExporter : public BsExporter {
public:
    // Every callback counts as one state. Bits come only from the shifts, while clocks and seconds
    // come only from Wait, so "tck" does not include the clocks that shifting the bits would take.
    int64_t states = 0, tck = 0, bits = 0;
    double seconds = 0.0;
    void Initialize(const BsState&) override { ++states; }
    void ShiftInstruction(const BsBitString& b, const BsState&) override { ++states, bits += b.Length(); }
    void ShiftData(const BsBitString& b, const BsState&) override { ++states, bits += b.Length(); }
    void ShiftDataCompare(const BsBitString&, const BsBitString& m, const BsState&) override
    {
        // The length is taken from the second bit string; the first is not looked at.
        ++states, bits += m.Length();
    }
    void Wait(const BsWaitTime& w, const BsState&) override
    {
        ++states;
        tck += w.tck;
        seconds += w.seconds;
    }
};

void BM_ProgramChain(benchmark::State& state, int strategy)
{
    BsUnit::Reset();
    const int devices = static_cast<int>(state.range(0));
    const std::string bsdl = kBoards + "cpld1532.bsd";
    const std::string data = kBoards + "cpld1532_program.isc";
    CountingExporter counts;
    for (auto _ : state) {
        auto owned = std::make_unique<CountingExporter>();
        // The scheduler takes ownership of the exporter, so this plain pointer is kept to read the
        // counts. It must not be used once the scheduler is gone at the end of the pass.
        CountingExporter* exporter = owned.get();
        BsScheduler s(strategy, std::move(owned));
        // Each position in the chain gets the same BSDL and data file, so the counters change only
        // with the number of devices and the strategy.
        for (int i = 0; i < devices; ++i)
            s.AddDevice(bsdl.c_str(), data.c_str(), 0, nullptr);
        s.Run();
        // The counts are copied while the scheduler still lives, and assigned rather than added:
        // the counters describe one run, however many iterations there were.
        counts = *exporter;
        BsMessageLog::Instance().Clear();
    }
    state.counters["chain_states"] = static_cast<double>(counts.states);
    state.counters["tck"] = static_cast<double>(counts.tck);
    state.counters["wait_s"] = counts.seconds;
    state.counters["shifted_bits"] = static_cast<double>(counts.bits);
}
// The last macro argument is the strategy handed to BsScheduler, 0 here and 1 in the next line;
// chain lengths run from 1 to 8 for both.
BENCHMARK_CAPTURE(BM_ProgramChain, concurrent, 0)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgramChain, sequential, 1)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
