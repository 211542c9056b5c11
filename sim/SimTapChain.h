#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimDevice.h"
#include "sim/TapState.h"

namespace sim {

// One TCK edge as the trace records it: the levels at the edge and the TAP
// state after it (of the device nearest TDI).
struct TraceEdge {
    bool rising = false;
    bool tms = false;
    bool tdi = false;
    bool tdo = false; // the chain's TDO after the edge
    TapState state = TapState::TestLogicReset;
};

// The devices between TDI and TDO. Device 0 is nearest TDI: it takes the
// chain's TDI, and the last device drives the chain's TDO.
class SimTapChain {
public:
    SimTapChain() = default;
    SimTapChain(const SimTapChain&) = delete;
    SimTapChain& operator=(const SimTapChain&) = delete;

    void Add(std::unique_ptr<SimDevice> device);
    // Inserts before position `index` (at the end when past it).
    void Insert(size_t index, std::unique_ptr<SimDevice> device);
    size_t Size() const { return m_devices.size(); }
    SimDevice& Device(size_t index)
    {
        Unjoin();
        return *m_devices[index];
    }
    const SimDevice& Device(size_t index) const
    {
        Unjoin();
        return *m_devices[index];
    }
    SimDevice* Find(const std::string& name);
    // Takes a device out of the chain (null past the end).
    std::unique_ptr<SimDevice> Remove(size_t index);
    // The index of a device of the chain; Size() when it is not in it.
    size_t IndexOf(const SimDevice* device) const;
    // Told after every rising edge, once every device has sampled it: a
    // device that changes the chain (a scan-path linker) does it here.
    void SetAfterRising(std::function<void()> listener) { m_afterRising = std::move(listener); }
    const std::function<void()>& AfterRising() const { return m_afterRising; }

    // Pin level. Rising samples TMS and TDI in every device; Falling moves
    // TDO. Both do nothing while the power is off or TRST is asserted.
    void Rising(bool tms, bool tdi);
    void Falling();
    bool Tdo() const;
    // Whether something drives the chain's TDO now (a device shifting, a
    // fault, a chain without devices); otherwise the line floats.
    bool TdoDriven() const;

    // One whole TCK pulse; returns TDO as it stood before the rising edge,
    // which is when a host samples it.
    bool Clock(bool tms, bool tdi);

    // TRST is asynchronous: while asserted, every TAP stays in Test-Logic-Reset.
    void SetTrst(bool asserted);
    bool TrstAsserted() const { return m_trst; }

    // Power: off freezes the chain with TDO high; on is a power-on reset.
    void SetPowered(bool on);
    bool Powered() const { return m_powered; }

    // Faults: TDO stuck at a level; the link after device `index` open (the
    // next device, or TDO, reads the pull-up).
    void SetStuckTdo(std::optional<bool> level) { m_stuckTdo = level; }
    void SetBreakAfter(std::optional<size_t> index)
    {
        Unjoin();
        m_breakAfter = index;
    }

    // The state of the device nearest TDI (Test-Logic-Reset for no device).
    TapState State() const;

    // Trace of every edge; `limit` 0 keeps all, else only the first `limit`.
    void SetTracing(bool on, size_t limit = 0);
    const std::vector<TraceEdge>& Trace() const { return m_trace; }
    void ClearTrace() { m_trace.clear(); }

    uint64_t RisingEdges() const { return m_rising; }

private:
    void Record(bool rising, bool tms, bool tdi);
    // A long chain that stays in Shift-IR or Shift-DR is one shift register:
    // its devices' registers are joined into one ring while it shifts, so a
    // clock costs the same whatever the chain's length. False when the chain
    // cannot shift so (the clock then goes device by device).
    bool ShiftJoined(bool tdi);
    // The ring's bits back into the devices' registers (before anyone looks
    // at a device).
    void Unjoin() const;

    mutable std::vector<uint8_t> m_joined; // from the chain's TDO end; empty when not joined
    mutable size_t m_joinedHead = 0;

    std::vector<std::unique_ptr<SimDevice>> m_devices;
    bool m_trst = false;
    bool m_powered = true;
    bool m_wire = true; // TDI as last clocked, for a chain of no devices
    std::optional<bool> m_stuckTdo;
    std::optional<size_t> m_breakAfter;
    std::function<void()> m_afterRising;
    bool m_tracing = false;
    size_t m_traceLimit = 0;
    std::vector<TraceEdge> m_trace;
    uint64_t m_rising = 0;
};

} // namespace sim
