/*
 * Simulates a scan-path linker that adds devices to a board's TAP chain and takes them out as its
 * select word changes. Attach checks the descriptions before it touches the board, parks the port
 * devices and inserts the linker's own device. Scans into that device only record a pending word,
 * which the callback after a rising edge applies once the TAP rests. Ownership of a port's devices
 * moves between the parked lists and the chain.
 */
#include "sim/SimScanLinker.h"

#include "sim/SimBoard.h"

namespace sim {

std::shared_ptr<SimScanLinker> SimScanLinker::Attach(SimBoard& board, size_t position, const std::string& name,
                                                     std::map<int, std::vector<DeviceDescription>> ports,
                                                     std::string& error)
{
    auto linker = std::shared_ptr<SimScanLinker>(new SimScanLinker());
    linker->m_board = &board;
    DeviceDescription d;
    d.name = name;
    d.irLength = 8;
    d.idcode = kIdcode;
    d.registers = {{"SELECT", 32, {}, false}, {"DESELECT", 32, {}, false}};
    d.instructions = {{"IDCODE", BitsFromValue(0x01, 8), kRegIdcode, Action::None},
                      {"SELECT", BitsFromValue(kSelect, 8), "SELECT", Action::None},
                      {"DESELECT", BitsFromValue(kDeselect, 8), "DESELECT", Action::None},
                      {"BYPASS", BitsFromValue(0xFF, 8), kRegBypass, Action::None}};
    error = CompleteDescription(d);
    if (!error.empty())
        return nullptr;
    for (auto& [bit, devices] : ports) {
        // The bit becomes a shift count on a 32-bit word, where 32 or more would be undefined.
        if (bit < 0 || bit > 31) {
            error = "a linker port's bit must be 0 to 31";
            return nullptr;
        }
        for (DeviceDescription& member : devices) {
            error = CompleteDescription(member);
            if (!error.empty())
                return nullptr;
            linker->m_parked[bit].push_back(std::make_unique<SimDevice>(member));
        }
    }
    auto device = std::make_unique<SimDevice>(d);
    linker->m_device = device.get();
    SimScanLinker* self = linker.get();
    // Reads back the word in effect, so a pending change does not show until it is applied.
    device->SetCaptureHook("SELECT", [self] { return BitsFromValue(self->m_select, 32); });
    device->SetUpdateHook("SELECT", [self](const Bits& v) {
        self->m_pending = static_cast<uint32_t>(BitsToValue(v));
        self->m_changed = true;
    });
    device->SetUpdateHook("DESELECT", [self](const Bits& v) {
        // Starts from the applied word, not a pending one: with 0x5 in effect, shifting in 0x1
        // leaves 0x4 pending.
        self->m_pending = self->m_select & ~static_cast<uint32_t>(BitsToValue(v));
        self->m_changed = true;
    });
    board.Chain().Insert(position, std::move(device));
    // A weak reference, so the callback does not keep the linker alive and does nothing once it is
    // gone.
    std::weak_ptr<SimScanLinker> weak = linker;
    board.Chain().SetAfterRising([weak] {
        if (std::shared_ptr<SimScanLinker> l = weak.lock())
            l->AfterRising();
    });
    return linker;
}

// The chain changes between edges, never while the devices sample one.
void SimScanLinker::AfterRising()
{
    const TapState state = m_device->State();
    if (!m_changed || (state != TapState::TestLogicReset && state != TapState::RunTestIdle))
        return;
    m_changed = false;
    m_select = m_pending;
    SimTapChain& chain = m_board->Chain();
    for (auto& [bit, members] : m_members) {
        if (m_select & (1u << bit))
            continue;
        for (SimDevice* d : members)
            m_parked[bit].push_back(chain.Remove(chain.IndexOf(d)));
        m_joined &= ~(1u << bit);
    }
    // Entries go in a second pass, as erasing inside the range loop above would invalidate its
    // iterator.
    for (auto it = m_members.begin(); it != m_members.end();)
        it = (m_joined & (1u << it->first)) ? std::next(it) : m_members.erase(it);
    // Joining devices follow the linker, in port order, in its TAP state.
    size_t at = chain.IndexOf(m_device) + 1;
    for (auto& [bit, parked] : m_parked) {
        if (m_joined & (1u << bit)) {
            // Steps over devices already in place: with the linker at index 3 and one device
            // joined on port 0, port 2's first device goes in at 5.
            at += m_members[bit].size();
            continue;
        }
        if (!(m_select & (1u << bit)) || parked.empty())
            continue;
        for (std::unique_ptr<SimDevice>& d : parked) {
            d->AsyncReset();
            // The reset leaves the device in Test-Logic-Reset; one clock with TMS low takes it to
            // Run-Test/Idle.
            if (state == TapState::RunTestIdle) {
                d->Rising(false, true);
                d->Falling();
            }
            // The pointer is taken before the move below empties d.
            m_members[bit].push_back(d.get());
            chain.Insert(at++, std::move(d));
        }
        parked.clear();
        m_joined |= 1u << bit;
    }
}

} // namespace sim
