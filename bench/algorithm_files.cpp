// Checking SVF files and reading algorithm files, in MB of file per second:
// an SVF file of 1 kbit data scans, and an algorithm file whose data field
// holds 1 Mbit of fuse rows beside a script of a thousand statements.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "algorithm/SvfLint.h"
#include "algorithm/SvpReader.h"

namespace fs = std::filesystem;

namespace {

// Must stay a multiple of 4, as HexRow writes one digit for four bits. AlgorithmText spells the
// same 1024 out in its Row_Width and row_width texts, so a change here has to be made there too.
constexpr int kRowBits = 1024;

// Draws 256 digits from the caller's generator, so successive rows differ while the fixed seeds
// give the same file on every run.
std::string HexRow(std::mt19937& rng)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string row;
    for (int i = 0; i < kRowBits / 4; ++i)
        row.push_back(kDigits[rng() % 16]);
    return row;
}

// Each scan carries three rows of 256 digits, so the 5000 scans registered below make a file of
// about 4 MB.
std::string SvfText(int scans)
{
    std::mt19937 rng(1);
    std::string text = "TRST OFF;\nENDIR IDLE;\nENDDR IDLE;\nSTATE RESET;\nSTATE IDLE;\nFREQUENCY 1E6 HZ;\n";
    for (int i = 0; i < scans; ++i) {
        text += "SIR 8 TDI (E2);\n";
        text += "SDR " + std::to_string(kRowBits) + " TDI (" + HexRow(rng) + ")\n\tTDO (" + HexRow(rng) +
                ") MASK (" + HexRow(rng) + ");\n";
        text += "RUNTEST IDLE 100 TCK 1.00E-03 SEC;\n";
    }
    return text;
}

std::string AlgorithmText(int rows, int statements)
{
    std::mt19937 rng(2);
    std::string text = "<?xml version=\"1.0\"?>\n<SVF_Plus>\n<Parameter><Row_Width value=\"1024\"/></Parameter>\n"
                       "<Data><DataField name=\"FuseArray_TDI\"><FieldBlock row_width=\"1024\">\n";
    // The comma goes in front of every row but the first, so none trails the last one.
    for (int i = 0; i < rows; ++i)
        text += (i > 0 ? ",\n0x" : "0x") + HexRow(rng);
    text += "\n</FieldBlock></DataField></Data>\n<Script><![CDATA[\nfunction fnProgram {\n";
    for (int i = 0; i < statements; ++i)
        text += "\tSDR_VERIFY Row_Width TDI (FuseArray_TDI) TDO (FuseArray_TDI) MASK (FuseArray_MASK);\n";
    text += "}\n]]></Script>\n</SVF_Plus>\n";
    return text;
}

// The stream is a temporary: it is flushed and closed at the end of its statement, before the path
// is handed back.
std::string Scratch(const char* name, const std::string& text)
{
    const std::string file = (fs::temp_directory_path() / name).string();
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

void CheckSvf(benchmark::State& state)
{
    const std::string file = Scratch("bench_svflint.svf", SvfText(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        svflint::Finding finding;
        // SkipWithError does not leave the loop by itself, hence the break.
        if (svflint::CheckFile(file, &finding) != 0) {
            state.SkipWithError(finding.message.c_str());
            break;
        }
    }
    // The size has to be taken before the file is removed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(file)));
    fs::remove(file);
}

void ReadAlgorithm(benchmark::State& state)
{
    const std::string file = Scratch("bench_svpreader.svp", AlgorithmText(static_cast<int>(state.range(0)), 1000));
    for (auto _ : state) {
        SvpReader reader;
        // Read runs only once InitSVPFile has succeeded; either one reports failure by a negative
        // result.
        if (reader.InitSVPFile(nullptr, file.c_str(), TARKON_DATA_DIR, "READ") < 0 || reader.Read() < 0) {
            state.SkipWithError("the algorithm file does not read");
            break;
        }
        benchmark::DoNotOptimize(reader.GetSVPData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(file)));
    fs::remove(file);
}

BENCHMARK(CheckSvf)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAlgorithm)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
