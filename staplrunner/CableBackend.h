#pragma once

// A STAPL run on the cable that CableLink has open: each move and each scan
// one call of the open cable's driver (so queued cables batch them), waits
// through the engine's delay, the TCK frequency through its setting.

#include "staplrunner/TapBackend.h"

namespace stapl {

class CableBackend : public TapBackend {
public:
    // maxHertz caps what the program's FREQUENCY statements may ask for (0: no cap).
    explicit CableBackend(double maxHertz = 0);
    ~CableBackend() override;

    int Move(TapState from, platform::jtag::TmsPath path) override;
    int Shift(const Scan& scan) override;
    int Clocks(TapState state, int64_t count) override;
    int WaitUs(TapState state, int64_t us) override;
    int Trst(bool asserted) override;
    int Frequency(double hertz) override;
    int Flush() override;

private:
    // Where a scan left the TAP: most cables leave the last bit on TDI for
    // the next move to clock; some exit to the pause state themselves.
    enum class AfterShift { None, LastBitPending, AtPause };
    int Clock(platform::jtag::TmsPath path, TapState to);
    double m_maxHertz;
    float m_savedKHz; // the engine's frequency before the run, restored after it
    AfterShift m_after = AfterShift::None;
    bool m_afterIr = false;
};

} // namespace stapl
