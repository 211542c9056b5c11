#pragma once

// The cable object the embedded SVF player opens the cable through: the
// cable engine's port and power checks and its pin and sample calls.

#include <cstdint>
#include <memory>
#include <string>

class CInterface;

namespace vecscript {

class PlayerCable {
public:
    virtual ~PlayerCable() = default;
    // The parallel ports and the program directory the checks use.
    virtual void SetPorts(uint16_t outputPort, uint16_t inputPort, const std::string& programDir) = 0;
    // Nonzero on a system with the driver queue, 0 otherwise, -57 unknown.
    virtual int CheckOperatingSystem() = 0;
    // 0, or -5 no cable, -6 power off, -56 driver failure, -63 wait cancelled.
    virtual int CheckCablePower() = 0;
    virtual int PelmorCheckPort() = 0;
    // Pin bits 0x01 TDI, 0x02 TCK, 0x04 TMS, 0x08 QOREN, 0x10 TRST, 0x20 INIT, 0x40 DONE.
    virtual void SetPin(unsigned char pin, unsigned char level) = 0;
    virtual void PulseWidth(float ms) = 0;
    // Queues one TDO sample; ReadSample(0) fetches the batch.
    virtual void QueueTdoSample() = 0;
    virtual unsigned char ReadSample(int index) = 0;
    // The cable object itself, for the shared player's cable port.
    virtual CInterface& Interface() = 0;
};

std::unique_ptr<PlayerCable> MakePlayerCable();

} // namespace vecscript
