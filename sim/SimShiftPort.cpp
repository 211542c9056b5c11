/*
 * Turns whole TMS sequences, scans and clock runs into single clocks of the board's chain. Each
 * call first checks that the cable is plugged in, and it keeps no state of its own besides the
 * shared board.
 */
#include "sim/SimShiftPort.h"

namespace sim {

SimShiftPort::SimShiftPort(std::shared_ptr<SimBoard> board) : m_board(std::move(board)) {}

int SimShiftPort::MoveTms(uint32_t pattern, int count)
{
    if (!m_board->Plugged())
        return kNoCable;
    SimTapChain& chain = m_board->Chain();
    // Pulses past the 32nd have TMS low, and the test keeps the shift count in range. Pattern 0x3
    // with count 3 gives high, high, low.
    for (int i = 0; i < count; ++i)
        chain.Clock(i < 32 && ((pattern >> i) & 1), false);
    return 0;
}

int SimShiftPort::Shift(const uint8_t* tdi, uint8_t* tdo, int bits, bool exitOnLast)
{
    if (!m_board->Plugged())
        return kNoCable;
    if (bits <= 0)
        return 0;
    SimTapChain& chain = m_board->Chain();
    // Cleared first because the loop only sets bits; tdo must therefore not overlap tdi.
    if (tdo)
        for (int k = 0; k < (bits + 7) / 8; ++k)
            tdo[k] = 0;
    for (int i = 0; i < bits; ++i) {
        const bool in = tdi && ((tdi[i / 8] >> (i % 8)) & 1);
        const bool out = chain.Clock(exitOnLast && i == bits - 1, in);
        // Bit 10, for example, lands in bit 2 of byte 1.
        if (tdo && out)
            tdo[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    }
    return 0;
}

int SimShiftPort::Clocks(int n, bool tms, bool tdi)
{
    if (!m_board->Plugged())
        return kNoCable;
    SimTapChain& chain = m_board->Chain();
    for (int i = 0; i < n; ++i)
        chain.Clock(tms, tdi);
    return 0;
}

int SimShiftPort::SetTrst(bool asserted)
{
    if (!m_board->Plugged())
        return kNoCable;
    // Without a wired TRST the call still succeeds but changes nothing.
    if (m_board->Cable().trstWired)
        m_board->Chain().SetTrst(asserted);
    return 0;
}

int SimShiftPort::ReadTdo()
{
    if (!m_board->Plugged())
        return kNoCable;
    return m_board->Chain().Tdo() ? 1 : 0;
}

int SimShiftPort::Vcc()
{
    if (!m_board->Plugged())
        return kNoCable;
    return m_board->Powered() ? 1 : 0;
}

} // namespace sim
