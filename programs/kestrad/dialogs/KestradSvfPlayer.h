#pragma once

// Kestrad's entry of the shared SVF player: live on the cable only (no
// tester vectors), SOURCE passed over, the chain's headers and trailers
// always the caller's.

namespace tarkon {
struct ShellContext;
}

namespace kestrad {

// 0 when the file played; 1 when the cable did not start; otherwise the
// first failing statement's code (a missing file and a file that ends
// inside a statement are -1). `qorenSetup` drives QOREN, cable enable and
// TRST high first; `frequencyMHz` 0 plays at 1 MHz.
int ProcessSVFFile(tarkon::ShellContext& context, const char* svfFile, int tirLength, const unsigned char* tirData,
                   int tdrLength, const unsigned char* tdrData, int hirLength, const unsigned char* hirData,
                   int hdrLength, const unsigned char* hdrData, int qorenSetup, int continueOnError,
                   float frequencyMHz, int* errorSeen, int tckDelay, const char* vendor, int startReset);

} // namespace kestrad
