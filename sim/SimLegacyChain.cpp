/*
 * Simulates a daisy chain of devices that share MODE and pass data from one to the next. Each
 * device is idle (shifting out its ID), shifting an instruction, or executing it. Clocks with MODE
 * high change the state and those with MODE low do the work in it. Rows are programmed and
 * verified through a data register, with the row chosen by a binary address or, for devices built
 * from a SimLegacyPart, by a single 1 in the address register.
 */
#include "sim/SimLegacyChain.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace sim {

// Rows start erased, which is all ones, and the instruction, address and data registers start at
// zero.
SimLegacyDevice::SimLegacyDevice(std::string name, uint8_t id, int rows, int width, int addressLength)
    : m_name(std::move(name)), m_id(id), m_width(width), m_addressLength(addressLength),
      m_rows(static_cast<size_t>(rows), Bits(static_cast<size_t>(width), 1)), m_idShift(BitsFromValue(id, 8)),
      m_irShift(kIrLength, 0), m_addressShift(static_cast<size_t>(addressLength), 0),
      m_dataShift(static_cast<size_t>(width), 0)
{
}

// Writes the fuses as JEDEC text, 80 to an L line, with each line's fuse number in decimal.
std::string LegacyJedecText(const Bits& fuses)
{
    std::string text = "\x02" "simulated legacy part*\r\nQF" + std::to_string(fuses.size()) + "*\r\nF0*\r\n";
    unsigned sum = 0;
    for (size_t row = 0; row * 80 < fuses.size(); ++row) {
        text += "L" + std::to_string(row * 80) + " ";
        for (size_t i = row * 80; i < (row + 1) * 80 && i < fuses.size(); ++i)
            text += static_cast<char>('0' + (fuses[i] & 1));
        text += "*\r\n";
    }
    // The checksum adds the fuses as bytes, fuse i being bit i % 8 of its byte. Fuses 0, 1 and 8
    // set give 1 + 2 + 1 = 4; the sum is cut to 16 bits.
    for (size_t i = 0; i < fuses.size(); ++i)
        sum += static_cast<unsigned>(fuses[i] & 1) << (i % 8);
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "C%04X*\r\n", sum & 0xFFFF);
    // The literal is split after \x03 because a hex escape takes in every hex digit that follows
    // it.
    return text + checksum + "\x03" "0000";
}

// A row holds two halves, but the data register only one, so a full row takes two program or
// verify instructions. The address register has one bit per row.
SimLegacyDevice::SimLegacyDevice(std::string name, uint8_t id, const SimLegacyPart& part)
    : SimLegacyDevice(std::move(name), id, part.rows, 2 * part.halfBits, part.rows)
{
    m_part = true;
    m_halfBits = part.halfBits;
    m_dataShift.assign(static_cast<size_t>(part.halfBits), 0);
    m_ues.assign(static_cast<size_t>(part.uesBits), 1);
}

// The row of the one 1 in the address register; -1 for none or several.
int SimLegacyDevice::SelectedRow() const
{
    int row = -1;
    for (size_t i = 0; i < m_addressShift.size(); ++i) {
        if (!m_addressShift[i])
            continue;
        if (row >= 0)
            return -1;
        // The front bit stands for the highest row: with four rows, 0,1,0,0 selects row 2.
        row = static_cast<int>(m_addressShift.size() - 1 - i);
    }
    return row;
}

void SimLegacyDevice::ExecutePart()
{
    const int row = SelectedRow();
    const size_t half = static_cast<size_t>(m_halfBits);
    // The UES occupies the tail of the data register, so it must not be longer than half a row.
    const size_t uesAt = m_dataShift.size() - m_ues.size();
    switch (m_ir) {
    case kBulkErase:
        for (Bits& r : m_rows)
            r.assign(r.size(), 1);
        m_ues.assign(m_ues.size(), 1);
        m_secured = false;
        ++m_erases;
        return;
    case kProgram:
    case kProgramHigh:
        if (row >= 0) {
            const size_t from = m_ir == kProgram ? 0 : half;
            // Programming can only turn ones into zeros; getting a one back takes an erase.
            for (size_t i = 0; i < half; ++i)
                m_rows[static_cast<size_t>(row)][from + i] &= m_dataShift[i];
            ++m_programs;
        }
        return;
    case kVerify:
    case kVerifyHigh:
        if (row >= 0) {
            const auto from = m_rows[static_cast<size_t>(row)].begin() + (m_ir == kVerify ? 0 : static_cast<long>(half));
            // Verify only loads the register; the bits come out on later data-shift clocks.
            m_dataShift.assign(from, from + static_cast<long>(half));
        }
        return;
    case kProgramUes:
        for (size_t i = 0; i < m_ues.size(); ++i)
            m_ues[i] &= m_dataShift[uesAt + i];
        ++m_programs;
        return;
    case kVerifyUes:
        // Positions ahead of the UES read as ones.
        m_dataShift.assign(m_dataShift.size(), 1);
        std::copy(m_ues.begin(), m_ues.end(), m_dataShift.begin() + static_cast<long>(uesAt));
        return;
    case kProgramSecurity: m_secured = true; return;
    default: return;
    }
}

// The front bit leaves and the new one joins at the back. An empty register passes its input
// straight through.
bool SimLegacyDevice::ShiftIn(Bits& reg, bool in)
{
    if (reg.empty())
        return in;
    const bool out = reg.front();
    reg.erase(reg.begin());
    reg.push_back(in ? 1 : 0);
    return out;
}

// Shows the bit that the next clock will shift out, without moving anything.
bool SimLegacyDevice::Sdo() const
{
    switch (m_state) {
    case State::Idle: return m_idShift.front();
    case State::Shift: return m_irShift.front();
    case State::Execute: break;
    }
    switch (m_ir) {
    case kAddressShift: return m_addressShift.empty() ? false : m_addressShift.front();
    case kBypass: return m_bypass;
    default: return m_dataShift.empty() ? false : m_dataShift.front();
    }
}

// MODE high with SDI low returns to idle from any state and reloads the ID. With SDI high the
// state steps from idle to shift, then alternates between execute and shift.
void SimLegacyDevice::Rising(bool mode, bool sdi)
{
    if (mode) {
        m_executed = false;
        if (!sdi) {
            m_state = State::Idle;
            m_idShift = BitsFromValue(m_id, 8);
            return;
        }
        switch (m_state) {
        case State::Idle:
        case State::Execute: m_state = State::Shift; break;
        case State::Shift:
            m_state = State::Execute;
            // The instruction takes effect only on leaving shift, so a half-shifted code never
            // runs.
            m_ir = static_cast<uint8_t>(BitsToValue(m_irShift));
            break;
        }
        return;
    }
    switch (m_state) {
    case State::Idle: ShiftIn(m_idShift, sdi); return;
    case State::Shift: ShiftIn(m_irShift, sdi); return;
    case State::Execute: Execute(sdi); return;
    }
}

void SimLegacyDevice::Execute(bool sdi)
{
    switch (m_ir) {
    case kAddressShift:
        ShiftIn(m_addressShift, sdi);
        m_address = static_cast<uint32_t>(BitsToValue(m_addressShift));
        return;
    case kDataShift: ShiftIn(m_dataShift, sdi); return;
    case kBypass: m_bypass = sdi; return;
    default: break;
    }
    // Shifts act on every clock, but other instructions act once until MODE goes high again.
    // Otherwise extra clocks would repeat the operation and, with auto-increment, run on into
    // further rows.
    if (m_executed)
        return;
    m_executed = true;
    if (m_part) {
        ExecutePart();
        return;
    }
    switch (m_ir) {
    case kErase:
        for (Bits& row : m_rows)
            row.assign(row.size(), 1);
        ++m_erases;
        return;
    case kProgram:
        if (m_address < m_rows.size()) {
            Bits& row = m_rows[m_address];
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = row[i] & m_dataShift[i];
            ++m_programs;
        }
        // The address steps even when it lies past the last row and nothing was programmed.
        StepAddress();
        return;
    case kVerify:
        if (m_address < m_rows.size())
            m_dataShift.assign(m_rows[m_address].begin(), m_rows[m_address].end());
        StepAddress();
        return;
    default: return;
    }
}

void SimLegacyDevice::StepAddress()
{
    if (!m_autoIncrement)
        return;
    ++m_address;
    // The register shows the address it now selects.
    m_addressShift = BitsFromValue(m_address, m_addressShift.size());
}

void SimLegacyChain::Rising(bool mode, bool sdi)
{
    ++m_edges;
    // Every device samples what the one before it drove before the edge;
    // with MODE high SDI reaches every device, so that the state commands
    // (enter idle, step the state) act on the whole chain at once.
    std::vector<bool> in(m_devices.size());
    // Inputs are gathered before any device is clocked. In a single loop, device 1 would see the
    // bit device 0 drives after the edge.
    for (size_t i = 0; i < m_devices.size(); ++i)
        in[i] = i == 0 || mode ? sdi : m_devices[i - 1]->Sdo();
    for (size_t i = 0; i < m_devices.size(); ++i)
        m_devices[i]->Rising(mode, in[i]);
}

// With no devices the line reads high.
bool SimLegacyChain::Sdo()
{
    return m_devices.empty() ? true : m_devices.back()->Sdo();
}

std::string SimLegacyChain::DumpJson() const
{
    // Indexed by the numeric value of State, so the order must match its enumerators.
    static const char* const kStates[] = {"idle", "shift", "execute"};
    nlohmann::json devices = nlohmann::json::array();
    for (const auto& d : m_devices) {
        nlohmann::json rows = nlohmann::json::array();
        for (const Bits& r : d->Rows())
            rows.push_back(BitsToHex(r));
        devices.push_back({{"name", d->Name()},
                           {"state", kStates[static_cast<int>(d->CurrentState())]},
                           {"instruction", d->Instruction()},
                           {"address", d->Address()},
                           {"rows", rows},
                           {"erases", d->Erases()},
                           {"programs", d->Programs()}});
    }
    return devices.dump();
}

} // namespace sim
