/*
 * Models a PC parallel port register by register, with a download cable and a board behind it.
 * Writes to data or control update the register images and then run Drive, which turns them into
 * PROG, TRST and clock edges for the board's chain or for a responder in its place. Status works
 * the other way, building its byte from the board's present state at each call. Both depend on the
 * cable's wiring, which assigns the bits differently. The extended control register and its FIFO
 * are modelled apart and move no pins, unless the cable settings decode that register onto
 * control.
 */
#include "sim/SimParallelPort.h"

namespace sim {

using platform::PortRegister;

namespace {

constexpr uint8_t kDirectionBit = 0x20;
constexpr uint8_t kLoopBack = 0x40;
constexpr uint8_t kStatusVcc = 0x08;
constexpr uint8_t kStatusDone = 0x10;
constexpr uint8_t kStatusLoop = 0x20;
constexpr uint8_t kStatusTdo = 0x40;
constexpr uint8_t kStatusHigh = 0x80;

} // namespace

// m_ecr is set from m_board, not from the moved-from parameter; this relies on m_board being
// declared first in the class.
SimParallelPort::SimParallelPort(std::shared_ptr<SimBoard> board)
    : m_board(std::move(board)), m_ecr(m_board->Cable().ecr)
{
}

bool SimParallelPort::FifoFull() const
{
    // A depth of 0 means a FIFO that never reports full.
    const int depth = m_board->Cable().fifoDepth;
    return depth > 0 && m_fifoCount >= static_cast<unsigned>(depth);
}

bool SimParallelPort::TckLevel() const
{
    return m_board->Cable().wiring == CableWiring::Pelmor ? (m_data & 0x01) : (m_data & 0x02);
}

// The cable's pins follow the data and control registers. With the data
// lines turned to input the port drives nothing, so the pins keep their last
// levels.
void SimParallelPort::Drive()
{
    // The registers keep what was written and m_tck keeps the last driven level, so an edge can
    // follow at the first Drive after plugging in or turning back to output.
    if (!m_board->Plugged() || m_dataInput)
        return;
    const CableConfig& cable = m_board->Cable();
    const bool pelmor = cable.wiring == CableWiring::Pelmor;
    const bool tck = TckLevel();
    const bool tms = m_data & 0x04;
    const bool tdi = pelmor ? (m_data & 0x02) : (m_data & 0x01);
    // Control bits 0 and 3 are inverted by the port hardware.
    const bool trstHigh = pelmor ? !(m_control & 0x01) : (m_data & 0x10);
    // m_prog starts false, so the first Drive cannot count as a falling PROG and clear DONE.
    const bool prog = pelmor ? !(m_control & 0x08) : (m_data & 0x08);
    // Pulling PROG low restarts an FPGA's configuration: DONE drops.
    if (m_prog && !prog && !m_board->DoneStuck())
        m_board->SetDone(false);
    m_prog = prog;
    SimTapChain& chain = m_board->Chain();
    // The line is active low, so asserted and high being equal means chain and pin disagree.
    // SetTrst is thus called on changes only.
    if (cable.trstWired && chain.TrstAsserted() == trstHigh)
        chain.SetTrst(!trstHigh);
    // A responder that does not pass to the chain takes all the clocks, and the chain sees none.
    // It gets the control levels before the edge, so it handles the edge with the new ones.
    PinResponder* responder = m_board->Responder();
    if (responder && !responder->PassesToChain()) {
        responder->Controls(prog, trstHigh);
        if (tck != m_tck) {
            m_tck = tck;
            if (tck)
                responder->Rising(tms, tdi);
            else
                responder->Falling();
        }
        return;
    }
    if (responder)
        responder->Controls(prog, trstHigh);
    if (tck != m_tck) {
        // Updated before the power test, so a clock change during power-off is not replayed as an
        // edge once power is back.
        m_tck = tck;
        // An unpowered chain behind a unit sees no clock.
        if (responder && !responder->PowersChain())
            return;
        if (tck)
            chain.Rising(tms, tdi);
        else
            chain.Falling();
    }
}

uint8_t SimParallelPort::Status() const
{
    if (!m_board->Plugged())
        return m_board->Cable().unpluggedStatus;
    const CableConfig& cable = m_board->Cable();
    PinResponder* responder = m_board->Responder();
    // The line comes from the chain, from a responder in its place, or reads high when a responder
    // leaves the chain unpowered.
    const bool tdo = !responder                  ? m_board->TdoLine()
                     : !responder->PassesToChain() ? responder->Sdo()
                     : responder->PowersChain()    ? m_board->TdoLine()
                                                   : true;
    uint8_t s = m_board->Powered() ? kStatusVcc : 0;
    // This wiring returns TDO inverted on bit 7: a high TDO reads as 0 there.
    if (cable.wiring == CableWiring::Pelmor)
        return s | (tdo ? 0 : kStatusHigh);

    // Example for CB3, powered, TDO high, DONE low: bit 6 high gives 0x08 + 0x40 + 0x20 + 0x10 =
    // 0x78, bit 6 low gives 0x08 + 0x40 + 0x80 = 0xC8. A driver can tell the generations apart by
    // toggling the bit.
    const bool d6 = m_data & kLoopBack;
    const CableGeneration g = cable.generation;
    if (tdo)
        s |= kStatusTdo;
    if (g != CableGeneration::CB3A && d6)
        s |= kStatusLoop;
    // Generations from CB2 on loop data bit 6 onto the DONE line as well;
    // with bit 6 low the line shows DONE.
    const bool loopsDone = g == CableGeneration::CB2 || g == CableGeneration::CB3 || g == CableGeneration::CB3ABC;
    if ((loopsDone && d6) || m_board->Done())
        s |= kStatusDone;
    if ((g == CableGeneration::CB3 && !d6) || g == CableGeneration::CB3A || g == CableGeneration::CB3ABC)
        s |= kStatusHigh;
    return s;
}

int SimParallelPort::Read(PortRegister reg)
{
    ++m_reads;
    switch (reg) {
    case PortRegister::Data:
        // With the lines turned to input nothing drives them, so they read all ones and not the
        // last value written.
        return m_dataInput ? 0xFF : m_data;
    case PortRegister::Status:
        return Status();
    case PortRegister::Control:
        return m_control;
    case PortRegister::EcpData:
        return m_board->Cable().hasEcr ? int{m_ecpData} : int{platform::kPortUnsupported};
    case PortRegister::ExtendedControl:
        if (!m_board->Cable().hasEcr)
            return platform::kPortUnsupported;
        // No register answers at this address, so the read gives all ones and a write is dropped.
        if (m_board->Cable().ecrDecode == CableConfig::EcrDecode::Open)
            return 0xFF;
        // The address falls onto the control register, for reads and writes alike.
        if (m_board->Cable().ecrDecode == CableConfig::EcrDecode::Control)
            return m_control;
        // Bit 1 FIFO full, bit 0 FIFO empty, as an ECP port reports them.
        return (m_ecr & 0xFC) | (FifoFull() ? 0x02 : 0) | (m_fifoCount == 0 ? 0x01 : 0);
    }
    return platform::kPortUnsupported;
}

int SimParallelPort::Write(PortRegister reg, uint8_t value)
{
    ++m_writes;
    // Logged before the register is looked at, so writes it ignores or refuses are in the log too.
    if (m_logging)
        m_log.push_back({reg, value});
    switch (reg) {
    case PortRegister::Data:
        m_data = value;
        Drive();
        return platform::kPortOk;
    case PortRegister::Status:
        return platform::kPortOk;
    case PortRegister::Control:
        m_control = value;
        // Set before Drive, which must already know whether the port still drives its data lines.
        m_dataInput = value & kDirectionBit;
        Drive();
        return platform::kPortOk;
    case PortRegister::EcpData:
        if (!m_board->Cable().hasEcr)
            return platform::kPortUnsupported;
        // The top three bits of m_ecr are the mode. Bytes are counted, not stored, and the count
        // stops at 65536 when no depth limits it.
        m_ecpData = value;
        // The FIFO takes bytes in the fast FIFO (010), ECP (011) and test
        // (110) modes; no peripheral drains it.
        if (const unsigned mode = m_ecr >> 5; (mode == 2 || mode == 3 || mode == 6) && !FifoFull() &&
                                               m_fifoCount < (1u << 16))
            ++m_fifoCount;
        return platform::kPortOk;
    case PortRegister::ExtendedControl:
        if (!m_board->Cable().hasEcr)
            return platform::kPortUnsupported;
        if (m_board->Cable().ecrDecode == CableConfig::EcrDecode::Open)
            return platform::kPortOk;
        if (m_board->Cable().ecrDecode == CableConfig::EcrDecode::Control)
            return Write(PortRegister::Control, value);
        // Example: 0x35 >> 5 is 1 and empties the FIFO; 0x54 >> 5 is 2 and keeps the count.
        m_ecr = value;
        // The standard and bidirectional modes empty the FIFO.
        if ((value >> 5) <= 1)
            m_fifoCount = 0;
        return platform::kPortOk;
    }
    return platform::kPortUnsupported;
}

// Keeps the direction bit in the control image in step with m_dataInput. Turning back to output
// puts the data register on the pins at once, which can clock the chain.
int SimParallelPort::SetDataDirection(bool input)
{
    m_dataInput = input;
    m_control = input ? (m_control | kDirectionBit) : (m_control & ~kDirectionBit);
    Drive();
    return platform::kPortOk;
}

int SimParallelPort::WriteBatch(PortRegister target, PortRegister sampled,
                                const platform::PortWrite* writes, size_t count,
                                std::vector<uint8_t>& samples)
{
    // Must match single data writes and status reads in pins and counters. It keeps no log, so
    // logging takes the general path.
    if (target == PortRegister::Data && sampled == PortRegister::Status && !m_logging) {
        // The common case, a pin queue with TDO samples, without the calls.
        for (size_t i = 0; i < count; ++i) {
            m_data = writes[i].value;
            Drive();
            // Sampled after Drive, so the sample shows the levels that its own write produced.
            if (writes[i].sample) {
                samples.push_back(Status());
                ++m_reads;
            }
        }
        m_writes += count;
        return platform::kPortOk;
    }
    return PortIo::WriteBatch(target, sampled, writes, count, samples);
}

} // namespace sim
