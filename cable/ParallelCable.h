#pragma once

// The parallel-port cables: BRENVOK (every generation) and PELMOR, each a
// wiring table over LptGate. The port is reached through the driver's byte
// queue when the NT flag is set, else register by register.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cable/CableDriver.h"

namespace cablelink {

// How a cable ties the pin codes of SetPin (1, 2, 4 ... 64) to the port.
struct PortWiring {
    const char* name;
    uint8_t data[7];    // the data-port bit of each pin code, 0 for none
    uint8_t control[7]; // the control-port bit, driven inverted, 0 for none
    uint8_t tdo;        // status bits of TDO and DONE
    bool tdoLow;        //   read active low
    uint8_t done;
    bool doneLow;
};

extern const PortWiring kBrenvokWiring;
extern const PortWiring kPelmorWiring;

class ParallelCable : public CableDriver {
public:
    // The pin writers and the status readers may follow different tables:
    // the writers know the PELMOR cable by its first letter, the readers by
    // its whole name.
    ParallelCable(const PortWiring& writes, const PortWiring& reads);

    const char* Name() const override { return m_writes.name; }

    unsigned char ReadBack(int n) override;
    bool Flush() override;
    void ApplyControlLevels(int qoren, int trst) override;
    void PortOut(unsigned short port, unsigned short value) override;
    unsigned short PortIn(unsigned short port) override;
    bool SetDataLinesOut() override;
    int CloseKernelDriver() override;

protected:
    void DrivePin(unsigned char code, unsigned char level) override;
    void ChangePin(unsigned char code, unsigned char level) override;
    unsigned char ReadTdo() override;
    unsigned char ReadTdoNow() override;
    unsigned char ReadDone() override;
    bool SamplesQueued() const override;

    // The driver queue's answers belong to this cable.
    virtual bool ReadsQueueAnswers() const { return true; }

    // Sets or clears the pin in the images; which of the two changed.
    void ChangeImages(unsigned char code, unsigned char level, bool& data, bool& control);
    void DataWrite(uint8_t value);
    // A write past the queue; a port that takes it not is kept as the
    // cable's failure.
    void DirectWrite(uint16_t address, uint8_t value);
    void ControlWrite(uint8_t value);
    uint8_t StatusRead();
    uint8_t TdoOf(uint8_t status) const;

private:
    // The driver queue. A write it cannot take is kept as the cable's
    // failure; a queue that reaches the bound is sent at once, so that a run
    // of writes without a read never holds the whole run in memory.
    void Queue(uint8_t value, bool sample);
    void SendAtBound();
    // Sends the queue as the engine asks (read_buff(0), a flush, a register
    // switch): what ReadBack reads from now on are the answers of this send,
    // after those of the sends at the bound since the last one. False when
    // the driver refused it; the queue then stays as it was.
    bool SendQueue();
    uint8_t Answer(int n) const;
    void QueuedWriteTo(uint16_t port, uint8_t value);

    const PortWiring& m_writes;
    const PortWiring& m_reads;
    std::vector<uint8_t> m_early;   // answers of the sends at the bound since the last asked send
    std::vector<uint8_t> m_answers; // the samples read_buff(n) counts, oldest first
};

// The parallel cable a cable name selects ("PELMOR", else BRENVOK).
std::unique_ptr<CableDriver> MakeParallelCable(const std::string& name);

} // namespace cablelink
