#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The Kestrad unit's handshake pair at fixed I/O addresses beside the
// parallel ports: the status register is read, the command register written.
constexpr unsigned short kHandshakeStatusPort = 0x226;
constexpr unsigned short kHandshakeCommandPort = 0x22D;

// I/O registers that are not on a parallel port. LptGate reaches every
// address it cannot place on a parallel port through this seam. Backends:
// /dev/port (OpenDevPortSpace) and the simulated Kestrad unit.
class IoSpace {
public:
    virtual ~IoSpace() = default;

    virtual std::string Name() const = 0;
    // The addresses this space answers for; every other one is refused.
    virtual bool Covers(unsigned short address) const = 0;
    // 0 to 255, or a negative PortResult.
    virtual int Read(unsigned short address) = 0;
    // 0, or a negative PortResult.
    virtual int Write(unsigned short address, uint8_t value) = 0;
};

// The system's I/O ports through /dev/port, limited to the handshake pair:
// an address typed wrong must not reach whatever else sits in the I/O map.
// Opening /dev/port needs the CAP_SYS_RAWIO capability; without it every
// access gives kPortDenied and LptGate says why.
std::unique_ptr<IoSpace> OpenDevPortSpace();

} // namespace platform
