#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/ftdi/FtdiDevice.h"
#include "sim/SimBoard.h"
#include "sim/SimI2c.h"

namespace sim {

// What the low byte of a simulated FTDI channel is wired to.
class MpsseWiring {
public:
    virtual ~MpsseWiring() = default;
    // False while the cable is unplugged: the channel takes no bytes.
    virtual bool Connected() = 0;
    // The low byte's output levels and directions changed.
    virtual void Lines(uint8_t value, uint8_t direction) = 0;
    // The level on the input line (ADBUS2: TDO, or SDA).
    virtual bool Input() = 0;
};

// TCK, TDI, TDO and TMS to the board's chain.
std::shared_ptr<MpsseWiring> JtagWiring(std::shared_ptr<SimBoard> board);
// SCL on TCK; SDA driven by TDI and read on TDO; SDA released while TDI is
// an input.
std::shared_ptr<MpsseWiring> I2cWiring(std::shared_ptr<SimI2cBus> bus);
// The board's own lines: its I2C bus when it has one, else its chain.
std::shared_ptr<MpsseWiring> BoardWiring(const std::shared_ptr<SimBoard>& board);

// What the simulated chips received, summed over every channel of a bus.
struct MpsseStats {
    uint64_t bytesIn = 0;  // command bytes received
    uint64_t bytesOut = 0; // answer bytes sent
    uint64_t writes = 0;   // Write calls (USB transfers)
    uint64_t clocks = 0;   // TCK pulses
    uint64_t badCommands = 0;
    std::array<uint64_t, 256> commands{}; // commands by opcode
};

// One attached channel of the simulated bus.
struct SimFtdiChannel {
    std::string description = "Tarkon FTUSB";
    std::string serial = "SIM0001";
    unsigned long location = 0x0101;
    char channel = 'A';
    platform::ftdi::Chip chip = platform::ftdi::Chip::FT2232H;
    int access = platform::ftdi::kDeviceOk; // kDeviceDenied or kDeviceBusy to refuse the open
    std::shared_ptr<MpsseWiring> wiring;    // null: the board's chain
};

// The simulated FTDI chips as a backend of the FTDI layer: each channel
// interprets the MPSSE command bytes on what it is wired to.
class SimFtdiBus final : public platform::ftdi::FtdiBackend {
public:
    // One channel-A chip wired to the board's chain.
    explicit SimFtdiBus(std::shared_ptr<SimBoard> board);

    std::shared_ptr<SimBoard> Board() const { return m_board; }
    void SetChannels(std::vector<SimFtdiChannel> channels) { m_channels = std::move(channels); }
    std::vector<SimFtdiChannel>& Channels() { return m_channels; }

    // Faults: the next `n` writes fail; the next answer read loses its last
    // `n` bytes.
    void FailWrites(int n) { m_failWrites = n; }
    void DropAnswerBytes(int n) { m_dropAnswers = n; }

    const MpsseStats& Stats() const { return m_stats; }
    void ResetStats() { m_stats = MpsseStats{}; }

    int List(std::vector<platform::ftdi::DeviceEntry>& devices, std::string& error) override;
    std::unique_ptr<platform::ftdi::FtdiDevice> Open(const platform::ftdi::DeviceEntry& device, int& result,
                                                     std::string& error) override;

private:
    friend class SimMpsseChip;

    std::shared_ptr<SimBoard> m_board;
    std::vector<SimFtdiChannel> m_channels;
    int m_failWrites = 0;
    int m_dropAnswers = 0;
    MpsseStats m_stats;
};

} // namespace sim
