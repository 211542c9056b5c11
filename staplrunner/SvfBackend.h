#pragma once

// A STAPL run written as SVF: each scan one SIR or SDR (with TDO and MASK
// where the program compares), moves as STATE, waits as RUNTEST. The
// padding is already inside the scans, so the file sets HIR, HDR, TIR and
// TDR to 0. Captured TDO reads as the expected value (an SVF file cannot
// answer), so compares pass and the program runs its passing path.

#include <string>

#include "staplrunner/TapBackend.h"

namespace stapl {

class SvfBackend : public TapBackend {
public:
    SvfBackend();

    int Move(TapState from, platform::jtag::TmsPath path) override;
    int Shift(const Scan& scan) override;
    int Clocks(TapState state, int64_t count) override;
    int WaitUs(TapState state, int64_t us) override;
    int Trst(bool asserted) override;
    int Frequency(double hertz) override;

    // The SVF text so far, lines ending in "\r\n".
    const std::string& Text() const { return m_text; }

private:
    void Line(const std::string& line) { m_text += line + "\r\n"; }
    void SetEnd(bool ir, TapState state);
    std::string m_text;
    TapState m_endIr = TapState::RunTestIdle, m_endDr = TapState::RunTestIdle;
    // After a scan the TAP stands in Exit1; the move to the end state that
    // follows is the scan's own ENDIR/ENDDR.
    bool m_afterScan = false;
};

} // namespace stapl
