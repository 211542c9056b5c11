// The Pelto-8 tools: simulated instructions per second, and assembly of a
// source of 64k lines.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tools/pelto8/Machine.h"
#include "tools/qor8asm/Assembler.h"

namespace {

class QuietConsole : public pelto8::Console {
public:
    bool Input(std::uint32_t, std::uint8_t& value) override
    {
        value = 0x5A;
        return true;
    }
    void Output(std::uint32_t, std::uint8_t value) override { benchmark::DoNotOptimize(value); }
    void Trace(const std::string&) override {}
    void Note(const std::string&) override {}
};

// A loop of arithmetic, scratchpad, port and call instructions that never stops.
const char* const kLoop = ".org 1\n"
                          "loop:  addi R1,1\n"
                          "       addc R2,R1\n"
                          "       ssp R2,3\n"
                          "       lsp R3,3\n"
                          "       xor R3,R1\n"
                          "       rolc R4,R3\n"
                          "       import R5,1\n"
                          "       export R5,2\n"
                          "       call sub\n"
                          "       cmpi R1,0x80\n"
                          "       bnz loop\n"
                          "       b loop\n"
                          "sub:   ret\n";

void BM_Qor8SimInstructions(benchmark::State& state)
{
    pelto8::Assembler assembler(512, pelto8::kHex18);
    if (!assembler.Assemble(kLoop) || !assembler.Finish()) {
        state.SkipWithError(assembler.errorText().c_str());
        return;
    }
    pelto8::Machine machine(assembler.Image(), 16, 8);
    QuietConsole console;
    constexpr int kSteps = 100000;
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i)
            if (machine.exec_i(console, false) != pelto8::StepEnd::kGoOn)
                state.SkipWithError("the loop ended");
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_Qor8SimInstructions);

void BM_Qor8AsmLines(benchmark::State& state)
{
    constexpr int kLines = 65536;
    std::string source = ".equ STEP, 3\n";
    for (int i = 1; source.size() < 40 * kLines && i < kLines; i += 4)
        source += "L" + std::to_string(i) + ": addi R1,STEP ; step\n movi R2,'x'\n bnz L" + std::to_string(i) +
                  "\n lsp R3,0x1F\n";
    for (auto _ : state) {
        pelto8::Assembler assembler(kLines, pelto8::kHex18);
        const bool ok = assembler.Assemble(source) && assembler.Finish();
        if (!ok)
            state.SkipWithError(assembler.errorText().c_str());
        benchmark::DoNotOptimize(assembler.code.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.SetBytesProcessed(state.iterations() * static_cast<long>(source.size()));
}
BENCHMARK(BM_Qor8AsmLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
