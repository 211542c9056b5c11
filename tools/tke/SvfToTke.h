#pragma once

// SVF to TKE: one reader of SVF statements with the suite's extensions and
// one record writer per TKE version (12.1, 3.0, 2.0, 1.0). The programs
// svf2tke8 ... svf2tke12 are small command lines over Convert.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/tke/TkeBlock.h"

namespace tke {

// The program, which fixes the TKE version and the reader's rules.
enum class Program { Svf2Tke8, Svf2Tke9, Svf2Tke10, Svf2Tke11, Svf2Tke12 };

// Result codes of the conversion.
enum : int {
    kOk = 0,
    kErrMemory = -1,
    kErrOpen = -8,
    kErrScanLength = -9,      // svf2tke12: a bad scan length or LVDS list
    kErrOldScanLength = -16,  // the older converters' bad scan length
    kErrSyntax = -18,
    kErrCommandLine = -20,
};

struct Entry {
    bool bypass = false;     // kind "JTAG": a device held in bypass
    std::string path;        // SVF entries
    std::string text;        // in place of the file, when `fromText`
    bool fromText = false;
    long irLength = 0;       // bypass: given; SVF: the first SIR's length
    long long clock = 0;     // Hz, 0 when none was given (TKE 1.0: kHz)
    int vendor = 1;          // 1 brenvok, 2 altera, 3 xilinx
    long maxTck = 1000;
    bool tckOnly = false;    // svf2tke12 "-max_tck no": every wait as clocks
    bool verifyUes = false;  // svf2tke10 -verify_ues
};

// The bits of one scan record unless svf2tke12's -max_size gives another;
// a header (HIR, TIR, HDR, TDR) is one record and is never cut.
constexpr long kDefaultRowLimit = 64000;

struct Settings {
    bool compress = true;
    bool comments = false;
    std::string header;           // svf2tke12 -header
    long rowLimit = kDefaultRowLimit; // bits of one scan record
    bool frequencyGiven = false;  // some -clock was given
    bool loop = false;            // svf2tke10/11: the inputs are folded into loops
};

struct Outcome {
    int code = kOk;
    long line = 0;   // the SVF line reached, for the failure message
    std::string writeError; // the system's words when the output refused a write
    std::string reason;     // why the line reached was refused, where the players say it
    Bytes file;      // the whole TKE file on success
};

// The largest scan the converters accept, in bits: a length costs a buffer
// before any data digit is read, so it is bounded here, not by memory.
constexpr long long kMaxScanBits = 1LL << 28;
// The largest TKE file the converters build (-1 beyond it).
constexpr size_t kMaxOutputBytes = size_t{1} << 30;

// The pre-scan: each SVF entry's IR length (its first SIR) and MEM. -8 when
// a file cannot be read (with its path in `failedPath`).
int PreScan(Program program, std::vector<Entry>& entries, const Settings& settings, long& mem,
            std::string& failedPath);

// MEM left to the conversion, which finds it as the pre-scan would while it
// reads the input, and writes it into the header at the end.
constexpr long kMemWhileConverting = -1;

// Whether the conversion can find MEM itself: TKE 1.0 (whose MEM has two
// bytes, whatever its value) of one SVF input (whose IR length no other
// input needs).
bool MemWhileConverting(Program program, const std::vector<Entry>& entries);

// The pre-scan a conversion needs: PreScan, or where MemWhileConverting,
// only whether each input opens, with MEM kMemWhileConverting; the input is
// then read once.
int PreScanForConversion(Program program, std::vector<Entry>& entries, const Settings& settings, long& mem,
                         std::string& failedPath);

// Reads every entry's statements and builds the file. `print` receives the
// warnings the reader prints while it converts.
Outcome Convert(Program program, const std::vector<Entry>& entries, const Settings& settings, long mem,
                const std::function<void(const std::string&)>& print);

// The same conversion written straight into `out` (a seekable stream: the
// CRC is put in front at the end); the file is never held whole. Returns
// the result code; `line` gets the SVF line reached, `writeError` the
// system's words when a write into `out` failed (empty otherwise), and
// `reason` why that line was refused where the players tell it.
int ConvertTo(std::FILE* out, Program program, const std::vector<Entry>& entries, const Settings& settings, long mem,
              const std::function<void(const std::string&)>& print, long& line, std::string* writeError = nullptr,
              std::string* reason = nullptr);

// The command line of a program: banner, options, conversion, output and
// messages; returns the exit code. Messages go to `print`.
int RunProgram(Program program, const std::vector<std::string>& args,
               const std::function<void(const std::string&)>& print);

} // namespace tke
