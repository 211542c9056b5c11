// Reading BSDL files into pin maps (Initialize + Read, MB/s) on generated
// devices of 5000 cells, 2000 ports and 1156 balls and of twice that size, on
// the vendor files of the shared test data, and writing the boundary-scan
// block of an fpbga1156 device.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bsdl/BScanParser.h"
#include "bsdl/BsjWriter.h"

namespace {

std::string TempDir()
{
    std::string t = (std::filesystem::temp_directory_path() / "bsdlbench.XXXXXX").string();
    return ::mkdtemp(t.data());
}

// Row names of a grid as wide as needed: A..Z, then AA, AB, ...
std::string RowName(int r)
{
    std::string name;
    for (++r; r > 0; r = (r - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (r - 1) % 26));
    return name;
}

// A device of `ports` ports, the first `balls` of them I/O ports on the balls
// of a square grid and the rest linkage ports without a pin, and `cells`
// boundary cells: input, output and control for as many I/O ports as they
// serve, internal cells for the rest.
std::string GenerateBsdl(int cells, int ports, int balls)
{
    int side = 1;
    while (side * side < balls)
        ++side;
    std::string t = "entity GEN is\ngeneric (PHYSICAL_PIN_MAP : string := \"GRID\");\nport (\n";
    for (int p = 0; p < ports; ++p)
        t += "  P" + std::to_string(p) + (p < balls ? " : inout bit" : " : linkage bit") + (p + 1 < ports ? ";\n" : "\n");
    t += ");\nuse STD_1149_1_2001.all;\nattribute PIN_MAP of GEN : entity is PHYSICAL_PIN_MAP;\n"
         "constant GRID : PIN_MAP_STRING :=\n";
    for (int b = 0; b < balls; ++b)
        t += "  \"P" + std::to_string(b) + ":" + RowName(b % side) + std::to_string(b / side + 1) +
             (b + 1 < balls ? ",\" &\n" : "\";\n");
    t += "attribute INSTRUCTION_LENGTH of GEN : entity is 8;\n"
         "attribute INSTRUCTION_OPCODE of GEN : entity is \"BYPASS (11111111), EXTEST (00000000)\";\n"
         "attribute INSTRUCTION_CAPTURE of GEN : entity is \"00000001\";\n"
         "attribute BOUNDARY_LENGTH of GEN : entity is " + std::to_string(cells) + ";\n"
         "attribute BOUNDARY_REGISTER of GEN : entity is\n";
    const int served = std::min(std::min(ports, balls), cells / 3);
    for (int c = cells - 1; c >= 0; --c) {
        const int port = c / 3;
        std::string entry;
        if (port >= served)
            entry = "(BC_1, *, internal, X)";
        else if (c % 3 == 2)
            entry = "(BC_1, P" + std::to_string(port) + ", input, X)";
        else if (c % 3 == 1)
            entry = "(BC_1, P" + std::to_string(port) + ", output3, X, " + std::to_string(c - 1) + ", 0, Z)";
        else
            entry = "(BC_1, *, control, 0)";
        t += "  \"" + std::to_string(c) + " " + entry + (c > 0 ? ",\" &\n" : "\";\n");
    }
    return t + "end GEN;\n";
}

void Read(benchmark::State& state, const std::vector<std::string>& files, std::int64_t bytes)
{
    for (auto _ : state) {
        for (const std::string& file : files) {
            BScanParser parser;
            if (parser.Initialize(file.c_str(), "") != 0 || parser.Read() != 0) {
                state.SkipWithError(("cannot read " + file).c_str());
                return;
            }
            benchmark::DoNotOptimize(parser.GetPinMap()->GetBScanBitArray());
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ReadGenerated(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const std::string dir = TempDir();
    const std::string file = dir + "/gen.bsd";
    const std::string text = GenerateBsdl(5000 * scale, 2000 * scale, 1156 * scale);
    std::ofstream(file, std::ios::binary) << text;
    Read(state, {file}, static_cast<std::int64_t>(text.size()));
    state.counters["file_kB"] = static_cast<double>(text.size()) / 1024;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadGenerated)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ReadVendorFiles(benchmark::State& state)
{
    std::vector<std::string> files;
    std::int64_t bytes = 0;
    const std::string dir = std::string(TARKON_TESTDATA_DIR) + "/bsdl";
    for (const char* name : {"xc9572xl_pc44.bsd", "1502AS_J44.bsd", "10CL025U256.bsd", "STM32G431_441_LQFP64.bsd",
                             "lpc1857fet256.bsd", "sctm002.bsm"}) {
        const std::string path = dir + "/" + name;
        if (!std::filesystem::exists(path)) {
            state.SkipWithError("the vendor BSDL files are absent");
            return;
        }
        files.push_back(path);
        bytes += static_cast<std::int64_t>(std::filesystem::file_size(path));
    }
    Read(state, files, bytes);
}
BENCHMARK(BM_ReadVendorFiles)->Unit(benchmark::kMillisecond);

// An fpbga1156 device in the layout the block writer reads: 1152 I/O ports
// of three cells each and the four TAP ports.
std::string GenerateFpbga1156()
{
    static const char* const rows[] = {"A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "J",  "K",  "L",  "M",
                                       "N",  "P",  "R",  "T",  "U",  "V",  "W",  "Y",  "AA", "AB", "AC", "AD",
                                       "AE", "AF", "AG", "AH", "AJ", "AK", "AL", "AM", "AN", "AP"};
    const int io = 1152;
    std::string t = "entity BIG is\ngeneric (PHYSICAL_PIN_MAP : string := \"fpbga1156\");\nport (\n";
    for (int p = 0; p < io; ++p)
        t += "\tIO" + std::to_string(p) + ": inout bit;\n";
    t += "\tTCK: in bit;\n\tTDI: in bit;\n\tTDO: out bit;\n\tTMS: in bit\n);\nuse STD_1149_1_2001.all;\n"
         "constant fpbga1156: PIN_MAP_STRING:=\n";
    for (int b = 0; b < 1156; ++b) {
        const std::string ball = rows[b % 34] + std::to_string(b / 34 + 1);
        const std::string name = b < io ? "IO" + std::to_string(b) : std::string(b == io ? "TCK" : b == io + 1 ? "TDI"
                                                                                          : b == io + 2 ? "TDO"
                                                                                                        : "TMS");
        t += "\t\"" + name + ":" + ball + (b + 1 < 1156 ? ",\" &\n" : "\";\n");
    }
    const int cells = io * 3;
    t += "attribute BOUNDARY_LENGTH of BIG : entity is " + std::to_string(cells) + ";\n"
         "attribute BOUNDARY_REGISTER of BIG : entity is\n";
    for (int c = cells - 1; c >= 0; --c) {
        const std::string port = "IO" + std::to_string(c / 3);
        std::string entry;
        if (c % 3 == 2)
            entry = "(BC_1, " + port + ", input, X)";
        else if (c % 3 == 1)
            entry = "(BC_1, " + port + ", output3, X, " + std::to_string(c - 1) + ", 0, Z)";
        else
            entry = "(BC_1, *, control, 0)";
        t += "\t\"" + std::to_string(c) + " " + entry + (c > 0 ? ",\" &\n" : "\";\n");
    }
    return t + "end BIG;\n";
}

void BM_BsjWriterFpbga1156(benchmark::State& state)
{
    const std::string dir = TempDir();
    const std::string file = dir + "/fpbga1156.bsd";
    std::ofstream(file, std::ios::binary) << GenerateFpbga1156();
    const std::string out = dir + "/fpbga1156.bsj";
    // The writer names the package on the standard output; keep it off the report.
    std::fflush(stdout);
    const int console = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    int result = 0;
    for (auto _ : state)
        result |= fnBsjWriter(file.c_str(), out.c_str(), "");
    std::fflush(stdout);
    ::dup2(console, 1);
    ::close(console);
    ::close(null);
    if (result != 0)
        state.SkipWithError("the block writer refused the fpbga1156 file");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BsjWriterFpbga1156)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
