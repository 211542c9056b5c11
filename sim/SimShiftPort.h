#pragma once

#include <cstdint>
#include <memory>

#include "sim/SimBoard.h"

namespace sim {

// The board's chain driven by bit vectors, as a USB cable's controller
// drives it: TMS sequences, scans and clock runs in one call each.
// Results: 0, or -5 when the cable is unplugged (nothing happens). With the
// power off the calls succeed and TDO reads 1, as on a real cable.
class SimShiftPort {
public:
    static constexpr int kNoCable = -5;

    explicit SimShiftPort(std::shared_ptr<SimBoard> board);

    // `count` TCK pulses with TMS from `pattern`, bit 0 first; TDI low.
    int MoveTms(uint32_t pattern, int count);

    // Shifts `bits` bits from `tdi` (shift order: bit j of byte k is bit
    // 8k + j; null shifts zeros) with TMS low, TMS high on the last bit when
    // `exitOnLast`. With `tdo` given, (bits + 7) / 8 bytes receive the TDO
    // bits in the same order; unused top bits are 0.
    int Shift(const uint8_t* tdi, uint8_t* tdo, int bits, bool exitOnLast);

    // `n` TCK pulses with the TMS and TDI levels given.
    int Clocks(int n, bool tms = false, bool tdi = false);

    int SetTrst(bool asserted);

    // The TDO level as it stands (0 or 1), or kNoCable.
    int ReadTdo();

    // 1 while the target has power, 0 without, or kNoCable.
    int Vcc();

    SimBoard& Board() { return *m_board; }

private:
    std::shared_ptr<SimBoard> m_board;
};

} // namespace sim
