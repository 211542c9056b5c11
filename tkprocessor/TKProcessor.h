#pragma once

// TKProcessor: the suite's TKE player. It plays a TKE file or the turbo
// memory stream on the cable that CableLink has chosen: TAP moves through
// fnJumpState, scans through jtagShiftData (TDO compared under the mask),
// waits through RunTCK and fnDelay, pins through the jtagSet* calls and the
// older in-system-programming states. LOOP bodies are replayed until a pass
// has no failed compare; polling scans (LCOUNT, LDELAY, LSDR) retry as the
// live algorithm port does.
//
// Usage, as the engine plays a turbo stream:
//
//     if (Check_Operating_System(port2, port, "SIM", keyAttach) != 0) ...;
//     int cableError = 0;
//     const int rc = Tarkon(&stream, 0, nullptr, logFile, continueOnError, 0, &cableError, tckDelay);
//     // rc == kTkePlayed (1): played; with continue-on-error, cableError != 0
//     // says that compares failed on the way.
//
// and a file with Tarkon("chain.tke", 0, nullptr, logFile, ...). Versions
// 2.0 to 12.1 are told by their version string; a 1.0 file is read in the
// layout the caller names (the packed stream's by default).

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cable/CableLink.h"
#include "tkprocessor/TkeDecoder.h"

class BByteBuffer;

namespace tkprocessor {
class PlaySink;
}

// Results of Tarkon (1 is success, the rest the reasons a play ended).
enum TkePlayResult : int {
    kTkePlayed = 1,
    kTkeVerifyFailed = -1, // a compare failed (continue-on-error off)
    kTkeNoFile = -2,       // the file cannot be read
    kTkeWrongType = -3,    // no TKE version string
    kTkeFileError = -4,    // a malformed stream
    kTkeOptionError = -5,  // a mode or argument the player does not serve
    kTkeCrcError = -6,     // the file's CRC differs
    kTkeCableError = -7,   // no cable, or the cable failed under a scan
    kTkeVectorFileError = -8, // the tester vector file cannot be written
    kTkeStopped = -9,      // the process was asked to stop (Ctrl-C, SIGTERM)
};

// Modes of Tarkon: play on the cable, or write the play's tester vectors.
enum TkePlayMode : int {
    kTkeModeCable = 0,
    kTkeModeVectors = 1,
};

// The cable and its port can be used: 0, else the cable engine's code.
int Check_Operating_System(short portAddress2, short portAddress, const char* cableType, int keyAttach);

// Plays the memory stream (its 1.0 form with fixed-width numbers, up to its
// end byte 0x00): mode 0 on the cable; mode 1 into the tester vector file
// (no cable needed), one line per tester cycle and every wait at least as
// long as the stream asks, the file replaced only when the play succeeded.
// `cableErrorCode` (may be null) becomes non-zero when compares failed and
// the play went on past them.
int Tarkon(BByteBuffer* stream, int mode, const char* vectorFile, const char* logFile, int continueOnError,
           int twoChains, int* cableErrorCode, int tckDelay);

// Plays a TKE file, in the same modes; a 1.0 file in the layout given, on a chain of the
// protocol given (the packed stream's moves to the older protocol's states
// have a path only while the cable engine speaks that protocol).
int Tarkon(const char* tkeFile, int mode, const char* vectorFile, const char* logFile, int continueOnError,
           int twoChains, int* cableErrorCode, int tckDelay,
           tkedecode::Tke10Layout layout = tkedecode::Tke10Layout::kQorBinary,
           eInterfaceProtocols protocol = JTAG_1149_1);

namespace tkprocessor {

struct PlayOptions {
    bool continueOnError = false;
    std::string logFile;        // appended to; empty: no log
    int tckDelay = -1;          // -1: the engine's setting stays
    tkedecode::Tke10Layout layout = tkedecode::Tke10Layout::kQorBinary;
    bool memoryStream = false;  // a 1.0 stream that ends with 0x00 (the turbo stream)
    eInterfaceProtocols protocol = JTAG_1149_1; // the chain's, for the play; the engine's comes back after
    // Tester vectors only: pin levels the file starts with, so that a piece
    // whose stream drives no pins has the columns of the file it joins
    // (pin opcodes 0x1C to 0x20: QOREN, TMS, TCK, TDI, TRST; level 0 or 1).
    std::vector<std::pair<unsigned char, int>> startPins;
    // Statements a play may run (0: no limit); past it the play ends as a
    // stopped one. Keeps the play of a file nobody checked bounded.
    std::uint64_t statementBudget = 0;
    // Bits the play's scans, headers and trailers may ask for together (0:
    // no limit); a statement that would pass it ends the play as a stopped
    // one before its bits are made.
    std::uint64_t bitBudget = 0;
};

struct PlayReport {
    int result = 0;
    long failedCompares = 0; // compares that failed, a loop whose passes all failed counted once
    long retries = 0;        // compares that failed in a loop's pass (the loop ran it again)
    long scans = 0;
    long long bits = 0;      // bits scanned, headers and trailers not counted
};

// Plays the bytes of a whole TKE file or stream on the chosen cable.
PlayReport Play(const unsigned char* data, std::size_t size, const PlayOptions& options);
// Writes them as tester vectors into vectorFile instead.
PlayReport WriteVectors(const unsigned char* data, std::size_t size, const PlayOptions& options,
                        const std::string& vectorFile);
// Plays them into the sink given (borrowed), the engine's settings untouched.
PlayReport PlayInto(const unsigned char* data, std::size_t size, const PlayOptions& options, PlaySink& sink);

} // namespace tkprocessor
