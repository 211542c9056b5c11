/*
 * Simulates a flash part driven through a slave SPI port. The falling select line clears the
 * command state, rising clocks gather the command byte and then its operand, and falling clocks
 * put out the reply. A reply is chosen as soon as the command byte is complete, while the
 * command's effects wait until the select ends. The row address and programming mode carry over
 * from one select to the next.
 */
#include "sim/SimSlaveSpi.h"

#include <algorithm>

namespace sim {

namespace {

constexpr int kCommandBits = 8;
constexpr int kKeyBits = 64;
constexpr uint8_t kReadId = 0x19;
constexpr uint8_t kEnable = 0x72;
constexpr uint8_t kErase = 0x0E;
constexpr uint8_t kAddress = 0x46;
constexpr uint8_t kWriteRow = 0x70;
constexpr uint8_t kReadRow = 0x73;
constexpr uint8_t kDoneWord = 0x44;
constexpr uint8_t kStatus = 0x5C;
constexpr uint8_t kProtectKey = 0x7A;

} // namespace

bool SimSlaveSpiPart::Knows(uint8_t command)
{
    switch (command) {
    case kReadId: case kEnable: case kErase: case kAddress: case kWriteRow: case kReadRow: case kDoneWord:
    case kStatus: case kProtectKey: return true;
    default: return false;
    }
}

bool SimSlaveSpiPart::Answers(uint8_t command)
{
    return command == kReadId || command == kReadRow || command == kStatus;
}

SimSlaveSpiPart::SimSlaveSpiPart(SlaveSpiPart part) : m_part(std::move(part))
{
    // Rows start erased, all ones; the given contents then replace the first ones, and any beyond
    // the array are ignored.
    m_rows.assign(static_cast<size_t>(m_part.rows), Bits(static_cast<size_t>(m_part.width), 1));
    for (size_t r = 0; r < m_part.contents.size() && r < m_rows.size(); ++r)
        m_rows[r] = m_part.contents[r];
    m_key.assign(kKeyBits, 0);
}

void SimSlaveSpiPart::Controls(bool prog, bool)
{
    const bool select = !prog;
    // A repeated level is no edge, so it must not restart a command under way.
    if (select == m_selected)
        return;
    m_selected = select;
    if (select) {
        m_clocks = 0;
        m_command = 0;
        m_operand.clear();
        m_out.clear();
    } else {
        // A select that ends before eight clocks has no effect.
        if (m_clocks >= kCommandBits)
            Execute();
        m_sdo = true;
    }
}

void SimSlaveSpiPart::Rising(bool, bool sdi)
{
    if (!m_selected)
        return;
    // The first bit is the lowest: 0x19 arrives as 1, 0, 0, 1, 1, 0, 0, 0.
    if (m_clocks < kCommandBits)
        m_command = static_cast<uint8_t>(m_command | (sdi ? 1u << m_clocks : 0u));
    else
        m_operand.push_back(sdi ? 1 : 0);
    if (++m_clocks == kCommandBits)
        Decode();
}

void SimSlaveSpiPart::Falling()
{
    if (!m_selected || m_clocks < kCommandBits)
        return;
    // The falling edge after the eighth rising one gives bit 0 of the reply, the next gives bit 1.
    // Past the reply's end the line reads 1.
    const size_t at = static_cast<size_t>(m_clocks - kCommandBits);
    m_sdo = at < m_out.size() ? m_out[at] != 0 : true;
}

bool SimSlaveSpiPart::Sdo()
{
    return m_selected ? m_sdo : true;
}

// What the part sends back for the command just taken.
void SimSlaveSpiPart::Decode()
{
    ++m_stats.commands;
    switch (m_command) {
    case kReadId: m_out = BitsFromValue(m_part.idcode, 32); break;
    case kReadRow:
        // An address past the array reads as a row of zeros.
        m_out = m_address < m_rows.size() ? m_rows[m_address] : Bits(static_cast<size_t>(m_part.width), 0);
        break;
    case kStatus: m_out = Bits(8, 0); break;
    default: break;
    }
}

// A command acts when its select ends, with the operand it was given.
void SimSlaveSpiPart::Execute()
{
    switch (m_command) {
    case kEnable: m_enabled = true; return;
    case kErase:
        if (!m_enabled) {
            ++m_stats.lost;
            return;
        }
        for (Bits& row : m_rows)
            std::fill(row.begin(), row.end(), 1);
        // An erase also rewinds the address, so writing can start at row 0 without an address
        // command.
        m_address = 0;
        ++m_stats.erases;
        return;
    // The range is not checked here; a later write past the array counts as lost.
    case kAddress: m_address = static_cast<uint32_t>(BitsToValue(m_operand)); return;
    case kWriteRow: {
        // A short operand loses the whole row and leaves the address where it was; bits beyond the
        // width are ignored.
        const bool fits = m_address < m_rows.size() && m_operand.size() >= static_cast<size_t>(m_part.width);
        if (!m_enabled || !fits) {
            ++m_stats.lost;
            return;
        }
        Bits& row = m_rows[m_address];
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<uint8_t>(row[i] & m_operand[i]);
        ++m_address;
        ++m_stats.programs;
        return;
    }
    case kReadRow:
        // Moves on when the select ends, even if the host clocked out only part of the row.
        ++m_address;
        ++m_stats.reads;
        return;
    case kDoneWord:
        m_enabled = false;
        // With no operand the done state becomes false, and programming mode is off either way.
        m_done = !m_operand.empty() && m_operand[0] != 0;
        return;
    case kProtectKey:
        // Needs all 64 bits; a shorter key is counted as lost and the old one stays.
        if (!m_enabled || m_operand.size() < kKeyBits) {
            ++m_stats.lost;
            return;
        }
        m_key.assign(m_operand.begin(), m_operand.begin() + kKeyBits);
        return;
    default: return;
    }
}

} // namespace sim
