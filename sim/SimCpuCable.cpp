/*
 * Simulates an FPGA that is configured a byte at a time and the parallel port whose cable feeds
 * it. Port writes land in the data and control bytes; from there a TCK change steps the board's
 * TAP chain in JTAG mode, while in CPU mode a rising CCLK loads a latch and passes it on to the
 * FPGA. The FPGA changes phase on clocks and on /PROGRAM alone. Status and data reads are worked
 * out afresh from the latches, the chain and the FPGA. The data register has to be written before
 * the control write that raises CCLK, because the edge takes what it holds then.
 */
#include "sim/SimCpuCable.h"

#include "base/Crc.h"

namespace sim {

using platform::PortRegister;

namespace {

// The port's control register.
constexpr uint8_t kWriteCable = 0x01;
constexpr uint8_t kCpuMode = 0x02;
constexpr uint8_t kCpuData = 0x04;
constexpr uint8_t kCclkLow = 0x08;
constexpr uint8_t kPortIn = 0x20;

// The CPU control latch.
constexpr uint8_t kCs0 = 0x01;
constexpr uint8_t kWrite = 0x04;
constexpr uint8_t kProgram = 0x08;
constexpr uint8_t kDonePull = 0x40;
constexpr uint8_t kInitPull = 0x80;

// The JTAG latch.
constexpr uint8_t kTdi = 0x01;
constexpr uint8_t kTck = 0x02;
constexpr uint8_t kTms = 0x04;

// The status register.
constexpr uint8_t kVcc = 0x08;
constexpr uint8_t kInitRead = 0x10;
constexpr uint8_t kDoneRead = 0x20;
constexpr uint8_t kTdoRead = 0x40;
constexpr uint8_t kLoopBack = 0x80;

// Shared by Bitstream and the check in Clock, so that the sender and the FPGA compute the CRC with
// the same arguments.
uint16_t CrcOf(const uint8_t* data, size_t count)
{
    return get_crc_16(0, data, static_cast<int>(count), false);
}

} // namespace

// ---- The FPGA ----

SimSlaveParallelFpga::SimSlaveParallelFpga(SlaveParallelConfig config) : m_config(config)
{
    // A shorter length would leave no payload before the two CRC bytes, and below 2 the unsigned
    // `bytes - 2` in Clock would wrap round.
    if (m_config.bytes < 3)
        m_config.bytes = 3;
}

std::vector<uint8_t> SimSlaveParallelFpga::Bitstream(const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> out = payload;
    const uint16_t crc = CrcOf(payload.data(), payload.size());
    // Low byte first, as Clock compares them: a CRC of 0x1234 goes out as 0x34, 0x12.
    out.push_back(static_cast<uint8_t>(crc & 0xFF));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    return out;
}

void SimSlaveParallelFpga::SetControls(bool cs, bool write, bool program)
{
    // /PROGRAM low acts as a level, high as an edge: each call with it low empties the device, but
    // only the first call with it high again starts the clearing. Later calls with it high just
    // move /CS and /WRITE.
    if (!program) {
        m_phase = Phase::Reset;
        m_received.clear();
        m_readIndex = -1;
    } else if (!m_program) {
        m_phase = Phase::Clearing;
        m_count = 0;
    }
    // Selected for reading: the read-back starts from its first byte.
    if (m_cs && !cs && write)
        m_readIndex = -1;
    // Stored last, since the tests above compare the new levels with the previous ones.
    m_cs = cs;
    m_write = write;
    m_program = program;
}

bool SimSlaveParallelFpga::Init() const
{
    return m_phase != Phase::Reset && m_phase != Phase::Clearing && m_phase != Phase::CrcError;
}

void SimSlaveParallelFpga::Clock(uint8_t data)
{
    ++m_clocks;
    switch (m_phase) {
    case Phase::Reset:
    case Phase::CrcError: return;
    case Phase::Clearing:
        // Clearing and startup count clocks whether or not the device is selected. With initClocks
        // 4 the fourth clock opens loading, and the byte on that clock is not taken.
        if (++m_count >= m_config.initClocks)
            m_phase = Phase::Loading;
        return;
    case Phase::Startup:
        if (++m_count >= m_config.startupClocks)
            m_phase = Phase::Configured;
        return;
    case Phase::Loading:
    case Phase::Configured: break;
    }
    if (m_cs)
        return;
    if (m_write) {
        // The index starts at -1, so the first read edge brings out byte 0.
        ++m_readIndex;
        return;
    }
    if (m_phase != Phase::Loading)
        return; // past its bitstream the device takes no more
    m_received.push_back(data);
    if (m_received.size() < m_config.bytes)
        return;
    // With 16 bytes, n is 14: the CRC covers bytes 0 to 13, and bytes 14 and 15 hold its low and
    // high halves.
    const size_t n = m_config.bytes - 2;
    const uint16_t crc = CrcOf(m_received.data(), n);
    const bool sound = m_received[n] == (crc & 0xFF) && m_received[n + 1] == (crc >> 8);
    m_phase = sound ? Phase::Startup : Phase::CrcError;
    m_count = 0;
    // Without this a startup count of 0 would still wait for one more clock.
    if (sound && m_config.startupClocks <= 0)
        m_phase = Phase::Configured;
}

uint8_t SimSlaveParallelFpga::DataOut() const
{
    if (m_readIndex < 0 || static_cast<size_t>(m_readIndex) >= m_received.size())
        return 0xFF;
    const size_t i = static_cast<size_t>(m_readIndex);
    // The flip is applied on the way out, so Received() keeps the bytes as they came; a flip of 0
    // changes nothing.
    return static_cast<uint8_t>(m_received[i] ^ (i == m_faultIndex ? m_faultFlip : 0));
}

void SimSlaveParallelFpga::SetReadbackFault(size_t index, uint8_t flip)
{
    m_faultIndex = index;
    m_faultFlip = flip;
}

// ---- The port ----

SimCpuCablePort::SimCpuCablePort(std::shared_ptr<SimBoard> board, std::shared_ptr<SimSlaveParallelFpga> fpga)
    : m_board(std::move(board)), m_fpga(std::move(fpga)), m_ecr(m_board->Cable().ecr)
{
}

bool SimCpuCablePort::CpuMode() const
{
    return m_control & kCpuMode;
}

// The JTAG latch follows the data register while JTAG mode is selected and
// the port drives its lines.
void SimCpuCablePort::DriveJtag()
{
    if (CpuMode() || (m_control & kPortIn) || !m_board->Plugged())
        return;
    const bool tck = m_data & kTck;
    // Only a TCK change steps the chain. A write that moves TDI or TMS alone waits in the data
    // register until TCK next rises.
    if (tck == m_tck)
        return;
    m_tck = tck;
    SimTapChain& chain = m_board->Chain();
    if (tck)
        chain.Rising(m_data & kTms, m_data & kTdi);
    else
        chain.Falling();
}

void SimCpuCablePort::ControlChanged(uint8_t before)
{
    // On a return to JTAG mode the latch follows the data register at once, so a TCK bit that
    // changed meanwhile gives an edge here.
    if (!CpuMode()) {
        DriveJtag();
        return;
    }
    // CCLK is the inverse of its control bit. A change from 0x0F to 0x07 is a rise that loads the
    // data latch, one from 0x0B to 0x03 a rise that loads the control latch.
    const bool rising = (before & kCclkLow) && !(m_control & kCclkLow);
    if (!rising || !m_board->Plugged())
        return;
    if (m_control & kCpuData) {
        const bool driving = (m_control & kWriteCable) && !(m_control & kPortIn);
        // While the cable isn't driving, the latch keeps its last byte, but the FPGA is still
        // clocked below because reading back needs the edges.
        if (driving)
            m_dataLatch = m_data;
        if (m_board->Powered())
            m_fpga->Clock(m_dataLatch);
        return;
    }
    m_controlLatch = m_data;
    if (m_board->Powered())
        m_fpga->SetControls(m_controlLatch & kCs0, m_controlLatch & kWrite, m_controlLatch & kProgram);
}

uint8_t SimCpuCablePort::Status() const
{
    const bool loop = m_data & 0x80;
    if (!m_board->Plugged())
        return m_board->Cable().unpluggedStatus;
    // Without power Vcc, /INIT and DONE read low and TDO high, yet the loop-back still works: data
    // 0x80 gives 0xC0.
    if (!m_board->Powered())
        return static_cast<uint8_t>(kTdoRead | (loop ? kLoopBack : 0));
    uint8_t s = kVcc;
    // /INIT and DONE are open-drain: either side may hold them low.
    if (m_fpga->Init() && !(m_controlLatch & kInitPull))
        s |= kInitRead;
    if (m_fpga->Done() && !(m_controlLatch & kDonePull))
        s |= kDoneRead;
    if (m_board->Chain().Tdo())
        s |= kTdoRead;
    if (loop)
        s |= kLoopBack;
    return s;
}

int SimCpuCablePort::Read(PortRegister reg)
{
    switch (reg) {
    case PortRegister::Data: {
        // The FPGA's byte shows only in CPU mode with the data latch selected, the lines turned
        // round and the cable not writing. Lines turned round in any other case read 0xFF.
        const bool reading = CpuMode() && (m_control & kCpuData) && (m_control & kPortIn) && !(m_control & kWriteCable);
        if (reading)
            return m_fpga->DataOut();
        return (m_control & kPortIn) ? 0xFF : m_data;
    }
    case PortRegister::Status: return Status();
    case PortRegister::Control: return m_control;
    case PortRegister::ExtendedControl: return m_board->Cable().hasEcr ? int{m_ecr} : int{platform::kPortUnsupported};
    case PortRegister::EcpData: return platform::kPortUnsupported;
    }
    return platform::kPortUnsupported;
}

int SimCpuCablePort::Write(PortRegister reg, uint8_t value)
{
    ++m_writes;
    if (m_logging)
        m_log.push_back({reg, value});
    switch (reg) {
    case PortRegister::Data:
        m_data = value;
        DriveJtag();
        return platform::kPortOk;
    case PortRegister::Status: return platform::kPortOk;
    case PortRegister::Control: {
        // The old value is kept because ControlChanged finds the CCLK edge by comparing it with
        // the new one.
        const uint8_t before = m_control;
        m_control = value;
        ControlChanged(before);
        return platform::kPortOk;
    }
    case PortRegister::ExtendedControl:
        if (!m_board->Cable().hasEcr)
            return platform::kPortUnsupported;
        m_ecr = value;
        return platform::kPortOk;
    case PortRegister::EcpData: return platform::kPortUnsupported;
    }
    return platform::kPortUnsupported;
}

int SimCpuCablePort::SetDataDirection(bool input)
{
    // Turns the same bit as a control write, but is neither counted nor logged. CCLK stays as it
    // was, so the FPGA gets no clock from this.
    const uint8_t before = m_control;
    m_control = input ? (m_control | kPortIn) : (m_control & ~kPortIn);
    ControlChanged(before);
    return platform::kPortOk;
}

} // namespace sim
