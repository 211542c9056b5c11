#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/SimSlaveSpi.h"

namespace sim {

// A device on the I2C bus, as the bus tells it the conditions and clock
// edges.
class SimI2cTarget {
public:
    virtual ~SimI2cTarget() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Rising(bool sda) = 0;
    virtual void Falling() = 0;
    // The level the device puts on SDA: false while it pulls the line low.
    virtual bool Sda() const = 0;
};

// A serial EEPROM on the I2C bus (24C02 kind): a 7-bit address, byte-wide
// memory written in pages, a word-address byte after the write address,
// sequential reads that the master ends by not acknowledging. Writes take
// effect at once (no write cycle time).
class SimI2cEeprom final : public SimI2cTarget {
public:
    explicit SimI2cEeprom(uint8_t address = 0x50, size_t size = 256, size_t pageSize = 8);

    uint8_t Address() const { return m_address; }
    std::vector<uint8_t>& Memory() { return m_memory; }

    // Bus events, as the bus sees them.
    void Start() override;
    void Stop() override;
    void Rising(bool sda) override;
    void Falling() override;
    bool Sda() const override { return !m_pullLow; }

    // Bytes the device took and acknowledged, for tests.
    uint64_t BytesAcknowledged() const { return m_acked; }

private:
    enum class Phase { Idle, Receive, AckOut, Send, AckIn };
    void TakeByte();
    void LoadByte();

    uint8_t m_address;
    std::vector<uint8_t> m_memory;
    size_t m_pageSize;
    Phase m_phase = Phase::Idle;
    int m_bit = 0;
    uint8_t m_shift = 0;
    bool m_first = false; // the next byte is the address byte
    bool m_reading = false;
    bool m_wordNext = false; // the next written byte is the word address
    bool m_masterAck = false;
    size_t m_pointer = 0;
    bool m_pullLow = false;
    uint64_t m_acked = 0;
};

// A flash part programmed through its I2C port: the commands of the slave
// SPI part, one per transfer (start, the command byte, its operand, stop),
// with the operand's bits on the bus in the order a scan shifts them. The
// part acknowledges every byte it takes; after a command that answers (the
// ID code, a row, the status) it sends until the master stops acknowledging.
// A command byte it does not know is not acknowledged.
class SimI2cFlash final : public SimI2cTarget {
public:
    explicit SimI2cFlash(SlaveSpiPart part);

    void Start() override;
    void Stop() override;
    void Rising(bool sda) override;
    void Falling() override;
    bool Sda() const override { return !m_pullLow; }

    // The commands' interpreter, with the rows and registers.
    const SimSlaveSpiPart& Part() const { return m_part; }

private:
    enum class Phase { Idle, Receive, AckOut, Send, AckIn };
    void EndCommand();

    SimSlaveSpiPart m_part;
    Phase m_phase = Phase::Idle;
    bool m_inCommand = false;
    bool m_first = false; // the byte coming is the command byte
    bool m_answers = false;
    int m_bit = 0;
    uint8_t m_command = 0;
    bool m_masterAck = false;
    bool m_pullLow = false;
};

// Two open-drain lines with their pull-ups and the devices on them.
class SimI2cBus {
public:
    void Attach(std::shared_ptr<SimI2cTarget> device);

    // The master's levels: SCL, and SDA (true = released).
    void Drive(bool scl, bool sda);
    bool Scl() const { return m_scl; }
    // The SDA line: low while anyone pulls it low.
    bool Sda() const;

    uint64_t Starts() const { return m_starts; }
    uint64_t Stops() const { return m_stops; }

private:
    std::vector<std::shared_ptr<SimI2cTarget>> m_devices;
    bool m_scl = true;
    bool m_master = true;
    uint64_t m_starts = 0;
    uint64_t m_stops = 0;
};

} // namespace sim
