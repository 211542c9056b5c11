#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cable/ports/PortIo.h"
#include "sim/SimBoard.h"

namespace sim {

// A PC parallel port with the board's download cable plugged in: writes to
// the data and control registers become pin levels on the board (a TCK
// change is a TCK edge of the chain), and the status register reads what the
// cable wiring returns. See sim/README.md for the bit assignments.
class SimParallelPort final : public platform::PortIo {
public:
    explicit SimParallelPort(std::shared_ptr<SimBoard> board);

    std::string Name() const override { return "simulated parallel port"; }
    int Read(platform::PortRegister reg) override;
    int Write(platform::PortRegister reg, uint8_t value) override;
    int SetDataDirection(bool input) override;
    int WriteBatch(platform::PortRegister target, platform::PortRegister sampled,
                   const platform::PortWrite* writes, size_t count,
                   std::vector<uint8_t>& samples) override;

    SimBoard& Board() { return *m_board; }

    // Register images as the PC side last wrote them.
    uint8_t DataRegister() const { return m_data; }
    uint8_t ControlRegister() const { return m_control; }
    bool DataInput() const { return m_dataInput; }

    // Every register write in order, while logging is on; for tests that
    // check the exact sequence a cable driver writes.
    struct LoggedWrite {
        platform::PortRegister reg;
        uint8_t value;
    };
    void SetWriteLog(bool on) { m_logging = on; }
    const std::vector<LoggedWrite>& WriteLog() const { return m_log; }
    void ClearWriteLog() { m_log.clear(); }

    uint64_t Writes() const { return m_writes; }
    uint64_t Reads() const { return m_reads; }

    // The status register as the cable drives it now.
    uint8_t Status() const;

private:
    void Drive();
    bool TckLevel() const;

    std::shared_ptr<SimBoard> m_board;
    uint8_t m_data = 0;
    uint8_t m_control = 0;
    uint8_t m_ecr; // the writable bits 7-2; bits 1-0 read the ECP FIFO's state
    bool FifoFull() const;
    uint8_t m_ecpData = 0;
    unsigned m_fifoCount = 0;
    bool m_dataInput = false;
    bool m_tck = false;
    bool m_prog = false;
    bool m_logging = false;
    std::vector<LoggedWrite> m_log;
    uint64_t m_writes = 0;
    uint64_t m_reads = 0;
};

} // namespace sim
