#pragma once

// A STAPL run on the cable that CableLink has open: moves and scans pin by
// pin through the engine's pin layer, waits through its delay, the TCK
// frequency through its setting.

#include "staplrunner/TapBackend.h"

namespace stapl {

class CableBackend : public TapBackend {
public:
    // maxHertz caps what the program's FREQUENCY statements may ask for (0: no cap).
    explicit CableBackend(double maxHertz = 0) : m_maxHertz(maxHertz) {}
    ~CableBackend() override;

    int Move(TapState from, platform::jtag::TmsPath path) override;
    int Shift(const Scan& scan) override;
    int Clocks(TapState state, int64_t count) override;
    int WaitUs(TapState state, int64_t us) override;
    int Trst(bool asserted) override;
    int Frequency(double hertz) override;
    int Flush() override;

private:
    double m_maxHertz;
};

} // namespace stapl
