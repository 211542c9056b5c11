#pragma once

// Where a STAPL run's TAP operations go: the cable, an SVF file, or a
// recording. The run's TAP engine decides every path and padding; a backend
// only carries out one move, one scan or one wait per call and reports
// whether it worked (kTapOk, or a negative code that ends the run).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/jtag/TapGraph.h"

namespace stapl {

using platform::jtag::TapState;

enum TapResult : int {
    kTapOk = 0,
    kTapFailed = -1,  // the cable or the output failed
    kTapRefused = -2, // the backend cannot do this (a frequency it cannot set)
    kTapStopped = -3, // a wait or clock run cut short: the process was asked to stop
};

// Bits as the cable takes them: bit i in bit (i mod 8) of byte i/8, bit 0
// shifted first.
using BitBytes = std::vector<uint8_t>;

class TapBackend {
public:
    virtual ~TapBackend() = default;
    // Clocks the TMS sequence that leads from one state to another (at most
    // 32 clocks, TDI low).
    virtual int Move(TapState from, platform::jtag::TmsPath path) = 0;
    // Shifts `bits` bits in the shift state of `ir`'s register, the last one
    // with TMS high (the TAP then stands in Exit1); captures TDO into `tdo`
    // when it is given. `entry` is the TMS path from `from` into the shift
    // state, clocked first; `expected`/`mask` (may be null) let a file
    // backend write the compare the run will make.
    struct Scan {
        bool ir = false;
        TapState from = TapState::RunTestIdle;
        platform::jtag::TmsPath entry;
        TapState end = TapState::RunTestIdle; // where the run moves next
        int bits = 0;
        const BitBytes* tdi = nullptr;
        BitBytes* tdo = nullptr;
        const BitBytes* expected = nullptr;
        const BitBytes* mask = nullptr;
    };
    virtual int Shift(const Scan& scan) = 0;
    // `count` TCK cycles in a stable state.
    virtual int Clocks(TapState state, int64_t count) = 0;
    // Waits at least `us` microseconds in a stable state.
    virtual int WaitUs(TapState state, int64_t us) = 0;
    // Drives TRST (asserted: low).
    virtual int Trst(bool asserted) = 0;
    // The TCK frequency in Hz; 0 asks for the backend's default.
    virtual int Frequency(double hertz) = 0;
    // The run ends: what the backend holds queued goes out.
    virtual int Flush() { return kTapOk; }
};

// Records every operation as a line of text, for tests and dry runs; its
// TDO is zeros or a fixed answer.
class RecordingBackend : public TapBackend {
public:
    int Move(TapState from, platform::jtag::TmsPath path) override;
    int Shift(const Scan& scan) override;
    int Clocks(TapState state, int64_t count) override;
    int WaitUs(TapState state, int64_t us) override;
    int Trst(bool asserted) override;
    int Frequency(double hertz) override;

    std::vector<std::string> lines;
    // TMS and TDI of every clock, for tests of exact pin sequences.
    std::string tms;
    int64_t clocks = 0;
    double maxFrequency = 0; // above it Frequency refuses; 0 takes any
    bool keep = true;        // false: only clocks are counted (long runs)
};

// The state names of STAPL ("RESET", "IDLE", "DRSELECT" ... "IRUPDATE").
const char* StateName(TapState state);
// The state of a STAPL name, false when it names none (case-sensitive).
bool StateByName(const std::string& name, TapState& state);

// Bit helpers on cable-ordered bytes.
inline bool GetBit(const BitBytes& bytes, int64_t i) { return (bytes[i >> 3] >> (i & 7)) & 1; }
inline void SetBit(BitBytes& bytes, int64_t i, bool on)
{
    if (on)
        bytes[i >> 3] = static_cast<uint8_t>(bytes[i >> 3] | (1u << (i & 7)));
    else
        bytes[i >> 3] = static_cast<uint8_t>(bytes[i >> 3] & ~(1u << (i & 7)));
}

} // namespace stapl
