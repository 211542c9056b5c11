// The application-specific BSDL generator on a large device: a generic BSDL
// file of 1,500 bidirectional pins (a boundary register of 3,000 cells) and
// a design that uses every pin; the data file's scan, the BSDL file's scan
// and the writer with its check by the BSDL reader.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "programs/tarkon/generators/bsdl/AppBsdlGenerator.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"

namespace {

// Writes a generic BSDL file and a matching design into a temporary folder, then times a generator
// that reads both and writes a new BSDL file. The pin count here drives the ports, pin map,
// boundary cells and design notes, so the two inputs stay consistent when it changes. Every
// iteration uses a new generator on one shared context, and its three steps run in order, each
// only if the one before succeeded. The outcome and the output size become counters after the
// loop, and main removes the folder at the end.
constexpr int kPins = 1500;

// The static is initialised on the first call, so the input writers, the generator and the
// clean-up in main all get the same path.
std::string Folder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/bench_genbsdl.XXXXXX";
        return std::string(::mkdtemp(name) ? name : "/tmp");
    }();
    return folder;
}

void WriteGeneric(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    // The head every generic file of the maker's begins with: the writer
    // carries its notice over into the new file.
    out << "-- ********************************************************************\n"
           "-- *   BIG-1500: a device of 1,500 bidirectional pins                 *\n"
           "-- *   Generic BSDL file, package P1500                               *\n"
           "-- *   File date: 01/02/24                                            *\n"
           "-- *                                                                  *\n"
           "-- * IMPORTANT NOTICE                                                 *\n"
           "-- *   This file is made by the benchmark;                            *\n"
           "-- *   it describes no real part.                                     *\n"
           "-- *                                                                  *\n"
           "-- *   Pins: IO0-IO1499 bidirectional.                                *\n"
           "-- *   For further assistance, see the suite's bench/genbsdl.cpp.     *\n"
           "-- *                                                                  *\n"
           "-- * REVISION HISTORY                                                 *\n"
           "-- *   01/02/24 - First version.                                      *\n"
           "-- ********************************************************************\n\n";
    out << "entity BIG_P1500 is\n\ngeneric (PHYSICAL_PIN_MAP : string := \"P1500\");\n\nport (\n"
           "    TDI : in bit;\n    TMS : in bit;\n    TCK : in bit;\n    TDO : out bit;\n";
    // A semicolon separates VHDL ports and may not follow the last one, so IO1499 ends with a line
    // break only.
    for (int p = 0; p < kPins; ++p)
        out << "    IO" << p << " : inout bit" << (p + 1 < kPins ? ";\n" : "\n");
    out << ");\n\nuse STD_1149_1_2001.all;\n\n"
           "attribute COMPONENT_CONFORMANCE of BIG_P1500 : entity is \"STD_1149_1_2001\";\n\n"
           "attribute PIN_MAP of BIG_P1500 : entity is PHYSICAL_PIN_MAP;\n\n"
           "constant P1500 : PIN_MAP_STRING :=\n"
           "    \"TDI : 1, \" &\n    \"TMS : 2, \" &\n    \"TCK : 3, \" &\n    \"TDO : 4, \" &\n";
    // Pins 1 to 4 belong to the TAP signals, so IO0 sits on pin 5 and IO1499 on pin 1504.
    // WriteDesign uses the same offset of 5 and has to change with this one.
    for (int p = 0; p < kPins; ++p)
        out << "    \"IO" << p << " : " << p + 5 << (p + 1 < kPins ? ", \" &\n" : "\";\n");
    // The widths must agree: each opcode and the capture pattern have the 6 bits of
    // INSTRUCTION_LENGTH, and the IDCODE pieces add up to 4 + 16 + 11 + 1 = 32 bits.
    out << "\nattribute TAP_SCAN_IN    of TDI : signal is true;\n"
           "attribute TAP_SCAN_MODE  of TMS : signal is true;\n"
           "attribute TAP_SCAN_OUT   of TDO : signal is true;\n"
           "attribute TAP_SCAN_CLOCK of TCK : signal is (10.0e6, BOTH);\n\n"
           "attribute INSTRUCTION_LENGTH of BIG_P1500 : entity is 6;\n\n"
           "attribute INSTRUCTION_OPCODE of BIG_P1500 : entity is\n"
           "    \"EXTEST (000000), \" &\n    \"IDCODE (000001), \" &\n    \"SAMPLE (000010), \" &\n"
           "    \"BYPASS (111111)\";\n\n"
           "attribute INSTRUCTION_CAPTURE of BIG_P1500 : entity is \"000001\";\n\n"
           "attribute IDCODE_REGISTER of BIG_P1500 : entity is\n"
           "    \"0001\" & \"1010010111000001\" & \"11101111101\" & \"1\";\n\n"
           "attribute REGISTER_ACCESS of BIG_P1500 : entity is\n"
           "    \"BOUNDARY (SAMPLE, EXTEST), \" &\n    \"BYPASS (BYPASS), \" &\n    \"DEVICE_ID (IDCODE)\";\n\n"
           "attribute BOUNDARY_LENGTH of BIG_P1500 : entity is "
        << 2 * kPins << ";\n\nattribute BOUNDARY_REGISTER of BIG_P1500 : entity is\n";
    // Pin p takes two cells: the even one is its output control, and the odd one is the data cell
    // that names the even one as its control, with 1 as the disabling value. IO3 gets control cell
    // 6 and data cell 7; the last cell is 2999, which fits a BOUNDARY_LENGTH of 3000.
    for (int p = 0; p < kPins; ++p) {
        out << "    \"" << 2 * p << " (BC_2, *, CONTROL, 1),\" &\n";
        out << "    \"" << 2 * p + 1 << " (BC_7, IO" << p << ", BIDIR, X, " << 2 * p << ", 1, Z)"
            << (p + 1 < kPins ? ",\" &\n" : "\";\n");
    }
    out << "\nend BIG_P1500;\n";
}

void WriteDesign(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "* A design on every pin\nQF3000*\nNOTE DEVICE NAME: BIG-P1500*\n";
    // The directions alternate with p % 3: IO0 is in, IO1 out, IO2 inout, IO3 in again. With 1500
    // pins each direction occurs 500 times.
    const char* directions[] = {"in", "out", "inout"};
    for (int p = 0; p < kPins; ++p)
        out << "NOTE PINS SIG(" << p << ") : " << p + 5 << " : " << directions[p % 3] << "*\n";
    out << "L000000 0000*\nC0000*\n";
}

void ThreeThousandCells(benchmark::State& state)
{
    tarkon::ShellContext context;
    tarkon::RecordingShellUi ui;
    // The recording UI keeps the texts of message boxes, which the failure branch below reads back
    // to say why a run was refused.
    context.ui = &ui;
    // Console text goes to stderr so that it does not mix with the benchmark report on standard
    // output.
    context.consoleOut = stderr;
    context.errorOut = nullptr;
    context.g_bWriteLogFile = false;
    context.g_strStartDir = TARKON_BIN_DIR;
    const std::string bsdl = Folder() + "/big.bsm", design = Folder() + "/big.jed";
    WriteGeneric(bsdl);
    WriteDesign(design);
    bool written = false;
    for (auto _ : state) {
        // A new generator per iteration keeps one pass from reusing what another has read; its
        // construction and destruction are part of the measured time.
        appbsdl::AppBsdlGenerator g(context);
        g.dataEdit = design;
        g.bsdlEdit = bsdl;
        g.m_strOutputFile = Folder() + "/big_app.bsm";
        // The flag is overwritten on each pass, so after the loop it tells only how the last one
        // ended.
        written = g.ReadDataFile() && g.ReadBsdlFile() && g.WriteAppSpecificBsdl();
    }
    std::error_code ec;
    state.counters["written"] = written ? 1 : 0;
    // With the error_code overload a missing output does not throw: file_size then returns the
    // largest uintmax_t, so this counter means something only when "written" is 1.
    state.counters["bytes"] =
        static_cast<double>(std::filesystem::file_size(Folder() + "/big_app.bsm", ec));
    if (!written) {
        std::string why = "the generator refused the file:";
        for (const std::string& box : ui.Texts("box"))
            why += " " + box;
        state.SkipWithError(why.c_str());
    }
}
BENCHMARK(ThreeThousandCells)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The usual steps of BENCHMARK_MAIN are written out here because the folder has to be removed
    // after the last benchmark.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // KEEP counts as soon as it is set, even to an empty value; the inputs and the generated file
    // then stay for inspection.
    if (!std::getenv("KEEP")) std::filesystem::remove_all(Folder(), ec);
    return 0;
}
