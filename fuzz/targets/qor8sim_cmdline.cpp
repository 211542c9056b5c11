// The Pelto-8 simulator's command line (qor8sim), run in process: the input
// is its argument vector, one argument a line. "$HEX" and "$BIN" are the
// assembled image of a source using every instruction, hexadecimal and
// binary, "$DATA" a scratchpad file (fuzz/FuzzArgs.h). The ports read
// nothing and the run has a budget of 20,000 steps, so that a program that
// loops ends; traces and disassembly go nowhere.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzArgs.h"
#include "tools/qor8sim/CommandLine.h"

namespace {

class NoPorts : public pelto8::Console {
public:
    bool Input(std::uint32_t, std::uint8_t&) override { return false; }
    void Output(std::uint32_t, std::uint8_t) override {}
    void Trace(const std::string&) override {}
    void Note(const std::string&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    const std::string src = fuzz::SourceDir();
    static const std::vector<fuzz::Fixture> fixtures = {
        {"$HEX", "every.hex", src + "/fuzz/fixtures/pelto8/every.hex"},
        {"$BIN", "every.bin", src + "/fuzz/fixtures/pelto8/every.bin"},
        {"$DATA", "scratch.txt", src + "/fuzz/fixtures/pelto8/scratch.txt"},
    };
    const fuzz::ArgumentRun run(data, size, fixtures);
    std::vector<std::string> args = {"qor8sim"};
    args.insert(args.end(), run.Args().begin(), run.Args().end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    NoPorts ports;
    pelto8::RunSimulatorCommandLine(static_cast<int>(args.size()), argv.data(), &ports, 20000);
    return 0;
}
