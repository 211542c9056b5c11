#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What every fuzz target shares: a private directory for the files a reader
// reads and writes, the program directory with the suite's run-time data, and
// the check that turns a broken promise (a round trip that changes a file)
// into a crash libFuzzer keeps.
namespace fuzz {

// A directory of this process alone, made on first use and removed at exit.
const std::string& WorkDir();
// The path of name inside WorkDir().
std::string Path(std::string_view name);
// Writes the bytes to name in WorkDir() (replacing it); its path.
std::string WriteInput(std::string_view name, const uint8_t* data, std::size_t size);
std::string WriteInput(std::string_view name, std::string_view bytes);
// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// The build's program directory: ErrorList.txt, the DTDs, DataBase/.
const char* ProgramDir();
// The source tree, for fixtures a target builds on.
const char* SourceDir();

// Aborts with the message when the condition does not hold.
void Require(bool condition, const char* what);

// The bits an SVF text's scans and paddings ask for together: the number
// after every SIR, SDR, HIR, HDR, TIR, TDR and LSDR word, added up until the
// sum passes `limit`. A target whose work follows a scan's length plays
// only texts within its budget.
unsigned long long SvfScanBits(std::string_view text, unsigned long long limit);

} // namespace fuzz
