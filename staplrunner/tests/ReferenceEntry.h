#pragma once

// How the STAPL standard's reference player enters a scan: from a Pause
// state it goes through Update and Capture (Exit2, Update, Select, Capture,
// Shift), where the suite's player goes on shifting through Exit2. A file
// whose scans each start afresh plays alike through this backend and
// through the one it wraps; one that leans on going on from a Pause state
// does not.

#include "staplrunner/TapBackend.h"

namespace stapltest {

class ReferenceEntryBackend : public stapl::TapBackend {
public:
    explicit ReferenceEntryBackend(stapl::TapBackend& inner) : m_inner(inner) {}

    int Move(stapl::TapState from, platform::jtag::TmsPath path) override { return m_inner.Move(from, path); }
    int Shift(const Scan& scan) override
    {
        Scan entered = scan;
        if (scan.from == (scan.ir ? stapl::TapState::PauseIR : stapl::TapState::PauseDR)) {
            // TMS 1 1 1 0 0 (DR) or 1 1 1 1 0 0 (IR), first clock in bit 0.
            entered.entry = scan.ir ? platform::jtag::TmsPath{0x0F, 6} : platform::jtag::TmsPath{0x07, 5};
            ++reentered;
        }
        return m_inner.Shift(entered);
    }
    int Clocks(stapl::TapState state, int64_t count) override { return m_inner.Clocks(state, count); }
    int WaitUs(stapl::TapState state, int64_t us) override { return m_inner.WaitUs(state, us); }
    int Trst(bool asserted) override { return m_inner.Trst(asserted); }
    int Frequency(double hertz) override { return m_inner.Frequency(hertz); }
    int Flush() override { return m_inner.Flush(); }

    int reentered = 0; // scans entered from their own Pause state

private:
    stapl::TapBackend& m_inner;
};

} // namespace stapltest
