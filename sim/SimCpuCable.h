#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cable/ports/PortIo.h"
#include "sim/SimBoard.h"

namespace sim {

// What an FPGA in slave-parallel mode expects of its configuration.
struct SlaveParallelConfig {
    // The bitstream's length in bytes; its last two bytes are the CRC-16
    // (start 0, low byte first) of the bytes before them, as they arrive on
    // D0-D7. At least 3.
    size_t bytes = 16;
    int initClocks = 4;    // CCLK pulses after /PROGRAM rises until /INIT goes high
    int startupClocks = 2; // CCLK pulses after a sound bitstream until DONE goes high
};

// An FPGA configured byte-wide: while selected for writing (/CS low, /WRITE
// low) each rising CCLK edge takes the byte on D0-D7; a bitstream of the
// expected length whose CRC holds ends in DONE high, a wrong CRC pulls /INIT
// low and DONE stays low. Selected for reading (/WRITE high) each edge puts
// the next received byte on the data lines. /PROGRAM low starts over.
class SimSlaveParallelFpga {
public:
    enum class Phase : uint8_t { Reset, Clearing, Loading, Startup, Configured, CrcError };

    explicit SimSlaveParallelFpga(SlaveParallelConfig config = {});

    // The lines the cable's CPU control latch drives (true: the line is high).
    void SetControls(bool cs, bool write, bool program);
    // A rising CCLK edge, with the byte the cable drives on the data lines.
    void Clock(uint8_t data);
    // The byte the device drives on the data lines while read (0xFF before
    // the first read edge and past the end).
    uint8_t DataOut() const;
    // The device's own /INIT and DONE (true: released high).
    bool Init() const;
    bool Done() const { return m_phase == Phase::Configured; }

    Phase State() const { return m_phase; }
    const std::vector<uint8_t>& Received() const { return m_received; }
    uint64_t Clocks() const { return m_clocks; }
    // The byte of the read-back at `index` comes out with `flip` XOR-ed in.
    void SetReadbackFault(size_t index, uint8_t flip);

    // The bytes to put on D0-D7 for a payload: the payload and its CRC.
    static std::vector<uint8_t> Bitstream(const std::vector<uint8_t>& payload);

private:
    SlaveParallelConfig m_config;
    Phase m_phase = Phase::Loading;
    bool m_cs = true;
    bool m_write = true;
    bool m_program = true;
    int m_count = 0;
    std::vector<uint8_t> m_received;
    long m_readIndex = -1;
    size_t m_faultIndex = 0;
    uint8_t m_faultFlip = 0;
    uint64_t m_clocks = 0;
};

// A PC parallel port with the CPU-parallel cable plugged in. The data
// register feeds one of three latches: with control bit 0x02 clear (JTAG
// mode) the JTAG latch follows it (D0 TDI, D1 TCK, D2 TMS, D5 enable) and
// drives the board's TAP chain; in CPU mode a rising CCLK (control bit 0x08
// going clear) loads the CPU data latch (control bit 0x04 set) and clocks
// the FPGA, or loads the CPU control latch (0x04 clear: /CS0, /CS1, /WRITE,
// /PROGRAM, CFG0, CFG1, and 0x40/0x80 holding DONE and /INIT low). Control
// bit 0x20 turns the data lines around, so the data register reads what
// the FPGA drives. Status: 0x08 Vcc, 0x10 /INIT, 0x20 DONE, 0x40 TDO, 0x80
// data bit 7 looped back.
class SimCpuCablePort final : public platform::PortIo {
public:
    SimCpuCablePort(std::shared_ptr<SimBoard> board, std::shared_ptr<SimSlaveParallelFpga> fpga);

    std::string Name() const override { return "simulated CPU-parallel port"; }
    int Read(platform::PortRegister reg) override;
    int Write(platform::PortRegister reg, uint8_t value) override;
    int SetDataDirection(bool input) override;

    SimSlaveParallelFpga& Fpga() { return *m_fpga; }
    uint8_t ControlLatch() const { return m_controlLatch; }
    uint8_t DataLatch() const { return m_dataLatch; }

    // Every register write in order, while logging is on.
    struct LoggedWrite {
        platform::PortRegister reg;
        uint8_t value;
    };
    void SetWriteLog(bool on) { m_logging = on; }
    const std::vector<LoggedWrite>& WriteLog() const { return m_log; }
    void ClearWriteLog() { m_log.clear(); }
    uint64_t Writes() const { return m_writes; }

private:
    void ControlChanged(uint8_t before);
    void DriveJtag();
    bool CpuMode() const;
    uint8_t Status() const;

    std::shared_ptr<SimBoard> m_board;
    std::shared_ptr<SimSlaveParallelFpga> m_fpga;
    uint8_t m_data = 0;
    uint8_t m_control = 0;
    uint8_t m_dataLatch = 0;
    uint8_t m_controlLatch = 0;
    uint8_t m_ecr;
    bool m_tck = false;
    bool m_logging = false;
    std::vector<LoggedWrite> m_log;
    uint64_t m_writes = 0;
};

} // namespace sim
