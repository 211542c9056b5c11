/*
 * Clocks a chain of simulated JTAG devices, feeding each one's TDI from the TDO of its neighbour
 * nearer TDI. Rising moves the data and Falling lets the devices update TDO. While a long chain
 * keeps shifting, ShiftJoined holds its bits in one ring and the devices get no edges at all, so
 * their own registers are out of date. Unjoin must therefore run before a device is changed or
 * clocked again, and before the list of devices changes.
 */
#include "sim/SimTapChain.h"

namespace sim {

namespace {

// Below this length a chain shifts device by device: joining pays off only
// for long chains.
constexpr size_t kJoinFrom = 64;

} // namespace

void SimTapChain::Add(std::unique_ptr<SimDevice> device)
{
    // Before the list changes, as the ring is cut back by the lengths of the devices that formed
    // it.
    Unjoin();
    if (device)
        m_devices.push_back(std::move(device));
}

void SimTapChain::Insert(size_t index, std::unique_ptr<SimDevice> device)
{
    Unjoin();
    if (!device)
        return;
    if (index > m_devices.size())
        index = m_devices.size();
    m_devices.insert(m_devices.begin() + static_cast<std::ptrdiff_t>(index), std::move(device));
}

std::unique_ptr<SimDevice> SimTapChain::Remove(size_t index)
{
    Unjoin();
    if (index >= m_devices.size())
        return nullptr;
    std::unique_ptr<SimDevice> device = std::move(m_devices[index]);
    m_devices.erase(m_devices.begin() + static_cast<std::ptrdiff_t>(index));
    return device;
}

size_t SimTapChain::IndexOf(const SimDevice* device) const
{
    for (size_t i = 0; i < m_devices.size(); ++i)
        if (m_devices[i].get() == device)
            return i;
    return m_devices.size();
}

SimDevice* SimTapChain::Find(const std::string& name)
{
    for (auto& d : m_devices)
        if (d->Name() == name)
            return d.get();
    return nullptr;
}

bool SimTapChain::ShiftJoined(bool tdi)
{
    if (m_joined.empty()) {
        if (m_devices.size() < kJoinFrom || m_breakAfter)
            return false;
        const TapState state = m_devices.front()->State();
        for (const auto& d : m_devices)
            if (d->State() != state || !d->ShiftsPlainly())
                return false;
        // From the last device back, so that slot 0 is the next bit to leave at TDO.
        for (size_t i = m_devices.size(); i-- > 0;) {
            const Bits bits = m_devices[i]->ShiftValue();
            m_joined.insert(m_joined.end(), bits.begin(), bits.end());
        }
        m_joinedHead = 0;
    }
    // The head slot's bit leaves and TDI takes its place, so nothing else moves. In a ring of 100
    // bits, one written at slot 0 comes to the head again after 100 clocks.
    m_joined[m_joinedHead] = tdi ? 1 : 0;
    if (++m_joinedHead == m_joined.size())
        m_joinedHead = 0;
    return true;
}

void SimTapChain::Unjoin() const
{
    if (m_joined.empty())
        return;
    size_t at = m_joinedHead;
    for (size_t i = m_devices.size(); i-- > 0;) {
        // Just the length of the stale register value matters here; the bits come from the ring,
        // starting at its head, the slot nearest TDO.
        Bits bits(m_devices[i]->ShiftValue().size());
        for (uint8_t& b : bits) {
            b = m_joined[at];
            if (++at == m_joined.size())
                at = 0;
        }
        m_devices[i]->SetShiftValue(bits);
    }
    m_joined.clear();
}

void SimTapChain::Rising(bool tms, bool tdi)
{
    // A clock with TMS high leaves the shift state, so it always goes the slow way below, after
    // Unjoin has handed the bits back.
    if (m_powered && !m_trst && !tms && ShiftJoined(tdi)) {
        m_wire = tdi;
        ++m_rising;
        if (m_afterRising)
            m_afterRising();
        if (m_tracing)
            Record(true, tms, tdi);
        return;
    }
    Unjoin();
    if (m_powered && !m_trst) {
        // TDO moves only on falling edges, so every device sees its
        // neighbour's TDO from before this edge, whatever the order here.
        const size_t n = m_devices.size();
        for (size_t i = 0; i < n; ++i) {
            bool in = tdi;
            if (i > 0)
                in = (m_breakAfter && *m_breakAfter == i - 1) ? true : m_devices[i - 1]->Tdo();
            m_devices[i]->Rising(tms, in);
        }
        m_wire = tdi;
        ++m_rising;
        if (m_afterRising)
            m_afterRising();
    }
    if (m_tracing)
        Record(true, tms, tdi);
}

void SimTapChain::Falling()
{
    // A joined chain stays in its shift state: its TDO is the ring's.
    if (m_powered && !m_trst && m_joined.empty())
        for (auto& d : m_devices)
            d->Falling();
    if (m_tracing)
        Record(false, false, false);
}

bool SimTapChain::Tdo() const
{
    if (m_stuckTdo)
        return *m_stuckTdo;
    if (!m_powered)
        return true;
    if (m_devices.empty())
        return m_wire;
    if (!m_joined.empty())
        return m_joined[m_joinedHead] != 0;
    // Only a break behind the last device matters here: with three devices that is index 2. One
    // further up acts in Rising.
    if (m_breakAfter && *m_breakAfter + 1 >= m_devices.size())
        return true;
    return m_devices.back()->Tdo();
}

bool SimTapChain::TdoDriven() const
{
    if (m_stuckTdo || m_devices.empty() || !m_joined.empty())
        return true;
    if (!m_powered || (m_breakAfter && *m_breakAfter + 1 >= m_devices.size()))
        return false;
    return m_devices.back()->TdoDriven();
}

bool SimTapChain::Clock(bool tms, bool tdi)
{
    const bool tdo = Tdo();
    Rising(tms, tdi);
    Falling();
    return tdo;
}

void SimTapChain::SetTrst(bool asserted)
{
    Unjoin();
    m_trst = asserted;
    if (asserted && m_powered)
        for (auto& d : m_devices)
            d->AsyncReset();
}

void SimTapChain::SetPowered(bool on)
{
    Unjoin();
    // Only a change from off to on resets; powering a live chain again leaves its states alone.
    if (on && !m_powered)
        for (auto& d : m_devices)
            d->PowerOnReset();
    m_powered = on;
}

TapState SimTapChain::State() const
{
    // Right for a joined chain too: its clocks have TMS low, which keeps a shifting TAP where it
    // is.
    return m_devices.empty() ? TapState::TestLogicReset : m_devices.front()->State();
}

void SimTapChain::SetTracing(bool on, size_t limit)
{
    m_tracing = on;
    m_traceLimit = limit;
}

void SimTapChain::Record(bool rising, bool tms, bool tdi)
{
    if (m_traceLimit != 0 && m_trace.size() >= m_traceLimit)
        return;
    // A falling edge keeps the levels of the rising one before it.
    if (!rising && !m_trace.empty()) {
        tms = m_trace.back().tms;
        tdi = m_trace.back().tdi;
    }
    m_trace.push_back({rising, tms, tdi, Tdo(), State()});
}

} // namespace sim
