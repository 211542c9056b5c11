/*
 * Turns level changes on two open-drain lines into I2C traffic. Drive classifies each change as a
 * start, a stop or a clock edge and passes it to the attached devices, which sample SDA on rising
 * edges and step their phase on falling ones. The EEPROM answers from its own memory, while the
 * flash relays the data bits to a slave SPI part and adds the acknowledges around them.
 */
#include "sim/SimI2c.h"

namespace sim {

// A size or page size of 0 becomes 1, since both are used as divisors. The memory starts out
// erased, all 0xFF.
SimI2cEeprom::SimI2cEeprom(uint8_t address, size_t size, size_t pageSize)
    : m_address(address), m_memory(size ? size : 1, 0xFF), m_pageSize(pageSize ? pageSize : 1)
{
}

void SimI2cEeprom::Start()
{
    // Also a repeated start: the pointer stays for a random read.
    m_phase = Phase::Receive;
    m_bit = 0;
    m_shift = 0;
    m_first = true;
    m_pullLow = false;
}

void SimI2cEeprom::Stop()
{
    m_phase = Phase::Idle;
    m_pullLow = false;
}

void SimI2cEeprom::Rising(bool sda)
{
    if (m_phase == Phase::Receive) {
        m_shift = static_cast<uint8_t>(m_shift << 1 | (sda ? 1 : 0));
        ++m_bit;
    } else if (m_phase == Phase::AckIn) {
        m_masterAck = !sda;
    }
}

// Runs on the falling edge after the eighth bit, so the acknowledge holds SDA low through the
// whole ninth clock. For device address 0x50, the byte 0xA0 selects a write and 0xA1 a read.
void SimI2cEeprom::TakeByte()
{
    if (m_first) {
        m_first = false;
        if ((m_shift >> 1) != m_address) {
            m_phase = Phase::Idle; // another device's address: wait for the next start
            return;
        }
        m_reading = m_shift & 1;
        m_wordNext = !m_reading;
    } else if (m_wordNext) {
        m_pointer = m_shift % m_memory.size();
        m_wordNext = false;
    } else {
        m_memory[m_pointer] = m_shift;
        // Within a page the address wraps.
        const size_t page = m_pointer - m_pointer % m_pageSize;
        // With 8-byte pages, a write at 0x0F continues at 0x08: page is 8 and (15 + 1 - 8) % 8 is
        // 0.
        m_pointer = page + (m_pointer + 1 - page) % m_pageSize;
    }
    ++m_acked;
    m_phase = Phase::AckOut;
    m_pullLow = true;
}

// Puts out the top bit at once, because the next rising edge already samples it. Unlike a write, a
// read runs on across pages and wraps at the end of the memory.
void SimI2cEeprom::LoadByte()
{
    m_shift = m_memory[m_pointer];
    m_pointer = (m_pointer + 1) % m_memory.size();
    m_bit = 0;
    m_pullLow = !(m_shift & 0x80);
    m_phase = Phase::Send;
}

void SimI2cEeprom::Falling()
{
    switch (m_phase) {
    case Phase::Idle: break;
    case Phase::Receive:
        // The falling edge right after a start arrives with no bits counted and changes nothing.
        if (m_bit == 8) {
            m_bit = 0;
            TakeByte();
        }
        break;
    case Phase::AckOut:
        m_pullLow = false;
        if (m_reading) {
            LoadByte();
        } else {
            m_phase = Phase::Receive;
            m_bit = 0;
            m_shift = 0;
        }
        break;
    case Phase::Send:
        if (++m_bit == 8) {
            m_pullLow = false;
            m_phase = Phase::AckIn;
        } else {
            m_pullLow = !((m_shift >> (7 - m_bit)) & 1);
        }
        break;
    case Phase::AckIn:
        if (m_masterAck)
            LoadByte();
        else
            m_phase = Phase::Idle;
        break;
    }
}

SimI2cFlash::SimI2cFlash(SlaveSpiPart part) : m_part(std::move(part)) {}

// Does nothing when no command is open, so a stop after a refused command byte does not reach the
// part a second time.
void SimI2cFlash::EndCommand()
{
    if (m_inCommand)
        m_part.Controls(true, true); // the command acts as its transfer ends
    m_inCommand = false;
}

void SimI2cFlash::Start()
{
    // A repeated start ends the command before it.
    EndCommand();
    m_part.Controls(false, true);
    m_inCommand = true;
    m_phase = Phase::Receive;
    m_first = true;
    m_answers = false;
    m_bit = 0;
    m_command = 0;
    m_pullLow = false;
}

void SimI2cFlash::Stop()
{
    EndCommand();
    m_phase = Phase::Idle;
    m_pullLow = false;
}

void SimI2cFlash::Rising(bool sda)
{
    switch (m_phase) {
    case Phase::Receive:
        // The command byte arrives lowest bit first: 0,1,1,1,0,0,0,0 on the bus gives 0x0E.
        if (m_first)
            m_command = static_cast<uint8_t>(m_command | (sda ? 1u << m_bit : 0u));
        m_part.Rising(false, sda);
        ++m_bit;
        break;
    case Phase::Send:
        // The part moves on to its next bit; what it takes is unused.
        m_part.Rising(false, true);
        break;
    // Acknowledge clocks stay here. Passed on, they would shift an extra bit into or out of the
    // part.
    case Phase::AckIn: m_masterAck = !sda; break;
    default: break;
    }
}

void SimI2cFlash::Falling()
{
    switch (m_phase) {
    case Phase::Idle: break;
    case Phase::Receive:
        m_part.Falling();
        if (m_bit < 8)
            break;
        m_bit = 0;
        if (m_first) {
            m_first = false;
            if (!SimSlaveSpiPart::Knows(m_command)) {
                // Not for this part: no acknowledge, and nothing acts.
                m_inCommand = false;
                m_part.Controls(true, true);
                m_phase = Phase::Idle;
                break;
            }
            m_answers = SimSlaveSpiPart::Answers(m_command);
        }
        m_phase = Phase::AckOut;
        m_pullLow = true;
        break;
    case Phase::AckOut:
        m_pullLow = false;
        // Decided by the command byte alone, so a command that answers goes straight to sending
        // and takes no operand.
        if (m_answers) {
            m_phase = Phase::Send;
            m_bit = 0;
            m_pullLow = !m_part.Sdo();
        } else {
            m_phase = Phase::Receive;
        }
        break;
    case Phase::Send:
        m_part.Falling();
        if (++m_bit == 8) {
            m_pullLow = false;
            m_phase = Phase::AckIn;
        } else {
            m_pullLow = !m_part.Sdo();
        }
        break;
    case Phase::AckIn:
        if (m_masterAck) {
            m_phase = Phase::Send;
            m_bit = 0;
            // The part had its falling edge after the eighth bit and none for the acknowledge, so
            // Sdo now gives the next byte's first bit.
            m_pullLow = !m_part.Sdo();
        } else {
            m_phase = Phase::Idle; // the stop ends the command
        }
        break;
    }
}

void SimI2cBus::Attach(std::shared_ptr<SimI2cTarget> device)
{
    if (device)
        m_devices.push_back(std::move(device));
}

// Wired AND: one low level, from the master or any device, is enough to hold the line low.
bool SimI2cBus::Sda() const
{
    if (!m_master)
        return false;
    for (const auto& d : m_devices)
        if (!d->Sda())
            return false;
    return true;
}

// Starts and stops are judged on the resulting line, not the master's level: while a device pulls
// SDA low, the master moving SDA makes neither. They also need SCL high before and after the call;
// when SCL changes too, the call counts as a clock edge only.
void SimI2cBus::Drive(bool scl, bool sda)
{
    const bool oldScl = m_scl;
    const bool oldSda = Sda();
    m_scl = scl;
    m_master = sda;
    const bool line = Sda();
    if (oldScl && scl) {
        if (oldSda && !line) {
            ++m_starts;
            for (auto& d : m_devices)
                d->Start();
        } else if (!oldSda && line) {
            ++m_stops;
            for (auto& d : m_devices)
                d->Stop();
        }
    } else if (!oldScl && scl) {
        for (auto& d : m_devices)
            d->Rising(line);
    } else if (oldScl && !scl) {
        for (auto& d : m_devices)
            d->Falling();
    }
}

} // namespace sim
