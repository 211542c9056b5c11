#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The registers of a PC parallel port that a download cable sees. The
// addresses are the ones of the legacy I/O map relative to the port base.
enum class PortRegister : uint8_t {
    Data,            // base + 0
    Status,          // base + 1, read only (writes are accepted and dropped)
    Control,         // base + 2; bit 5 is the data-line direction
    EcpData,         // base + 0x400, ECP data / configuration A
    ExtendedControl, // base + 0x402, the ECP extended control register (ECR)
};

// Results of the PortIo operations. Reads return the register value
// (0 to 255) or one of the negative codes.
enum PortResult : int {
    kPortOk = 0,
    kPortFailed = -1,      // the request failed: I/O error, the port went away
    kPortAbsent = -2,      // the port's device node does not exist
    kPortDenied = -3,      // the user may not open the port
    kPortBusy = -4,        // another program holds the port exclusively
    kPortUnsupported = -5, // this backend cannot reach the register
};

// A short text for a PortResult, for messages.
const char* PortResultText(int result);

// One write of a batch: the value for the target register, and whether the
// sampled register is read right after the write. The request to sample
// travels beside the byte, so every value, bit 6 included, is written as is.
struct PortWrite {
    uint8_t value = 0;
    bool sample = false;
};

// Byte-wide access to one parallel port. Backends: Linux ppdev
// (PpdevPort) and the simulated board (sim::SimParallelPort).
class PortIo {
public:
    virtual ~PortIo() = default;

    // Where the port is, for messages ("/dev/parport0", "simulated port").
    virtual std::string Name() const = 0;

    // The register's value (0 to 255), or a negative PortResult.
    virtual int Read(PortRegister reg) = 0;

    // 0, or a negative PortResult.
    virtual int Write(PortRegister reg, uint8_t value) = 0;

    // Turns the data lines around: true = input (reverse), false = output.
    virtual int SetDataDirection(bool input) = 0;

    // Writes every entry to `target` in order and, after each entry that asks
    // for it, reads `sampled` and appends the value to `samples`. Stops at the
    // first failure and returns it; the samples taken so far stay appended.
    // Backends that can do better than one call per byte override it.
    virtual int WriteBatch(PortRegister target, PortRegister sampled, const PortWrite* writes,
                           size_t count, std::vector<uint8_t>& samples);
};

// Opens the parallel port of an index (0 for the first port of the machine).
// On failure it returns null, sets `result` to a negative PortResult and
// `error` to a message that names the port and the cause.
using PortFactory =
    std::function<std::unique_ptr<PortIo>(int index, int& result, std::string& error)>;

} // namespace platform
