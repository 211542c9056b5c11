#pragma once

// The player's entry for programs that run one STAPL action on a chain
// device: the program file, its action, the chain's padding around the
// device, and where the run goes (the cable, or an SVF file).

// Padding patterns are packed as the engine packs them: bit k of an n-bit
// pattern (bit 0 shifted first) in byte k/8 at bit 7 - k%8. A null pattern
// is ones for an instruction register, zeros for a data register.
//
// Arguments: 1 the STAPL file, 2 the action; 3-10 the trailer instruction,
// trailer data, header instruction and header data patterns (bit count,
// bytes); 11 not used (1); 12 continue on error; 13 the TCK frequency cap in
// MHz (0: none); 14 write SVF (else the cable); 15 the SVF file; 16 the log
// file the run's messages are appended to ("" none); 17 the start folder
// (not used); 18, 19 reset the TAP at the start and at the end; 20 not used
// (two chains); 21 the SVF revision (not used: the SVF written is plain).
//
// Result: 0 when the action exited with 0 and no compare failed; otherwise
// nonzero: the program's exit code, 1 for a compare passed over under
// continue on error, or kQorStaplError + the interpreter's error code.
//
// A run stops at its next statement or within a wait once the process has
// been asked to stop (Ctrl-C, SIGTERM): kQorStaplError + stapl::kStopped.
constexpr int kQorStaplError = 100;

#include <string>

namespace stapl {
// The action a chain device's operation names: the text before its first
// double quote (a description follows there), trimmed.
std::string ActionOfOperation(const std::string& operation);

// What a run tells its caller besides the result (argument 22): the last
// word, which then goes to the caller instead of the log ("Exit code =
// 6... Unrecognized device", or the error that ended the run), and whether
// the result 1 stands for compares passed over.
struct QorStaplOutcome {
    std::string text;
    bool comparesPassedOver = false;
    // Why the SVF file could not be written, in the system's words with the
    // file's name; empty otherwise.
    std::string writeError;
};
} // namespace stapl

int qorSTAPL(const char* file, const char* action, int tirBits, const unsigned char* tir, int tdrBits,
             const unsigned char* tdr, int hirBits, const unsigned char* hir, int hdrBits, const unsigned char* hdr,
             int unused11, int continueOnError, int tckMHz, int svfMode, const char* svfFile, const char* logFile,
             const char* startDir, int resetAtStart, int resetAtEnd, int twoChains, int svfRevision,
             stapl::QorStaplOutcome* outcome = nullptr);
