/*
 * Plays the programmer's side of a serial protocol, one clock at a time. Rising watches for the
 * entry sequence, records MODE and SDI from there on and compares the record with fixed patterns;
 * a match queues a text that Sdo then presents bit by bit. The handshake port is separate and
 * keeps its own status byte and write log.
 */
#include "sim/SimKestrad.h"

#include "cable/ports/PortIo.h"

namespace sim {

namespace {

constexpr int kEntryClocks = 7;
constexpr size_t kCommandBits = 8;
constexpr uint8_t kBusy = 0x40;

// Compared with the whole MODE record since the entry, so each pattern can match just once per
// entry, at exactly its own length. The low clock that completes the entry is the first element.
const std::vector<bool> kIdentify = {false, true, false, false};
const std::vector<bool> kAnswer = {false, true, false};
const std::vector<bool> kCommand = {false, false};

} // namespace

SimKestrad::SimKestrad(std::string identification) : m_identification(std::move(identification)) {}

void SimKestrad::Controls(bool prog, bool trst)
{
    m_prog = prog;
    m_trst = trst;
}

void SimKestrad::Entry()
{
    m_entered = true;
    m_receiving = false;
    m_echoDue = false;
    m_outActive = false;
    m_modes.clear();
    m_data.clear();
}

// Bit i of the output goes out before clock i: character size - 1 - i.
void SimKestrad::Emit(const std::string& text, int faultBit)
{
    m_out.assign(text.size(), false);
    for (size_t i = 0; i < text.size(); ++i)
        m_out[i] = text[text.size() - 1 - i] == '1';
    if (faultBit >= 0 && static_cast<size_t>(faultBit) < m_out.size())
        m_out[static_cast<size_t>(faultBit)] = !m_out[static_cast<size_t>(faultBit)];
    m_outIndex = 0;
    m_outActive = !m_out.empty();
}

void SimKestrad::Rising(bool mode, bool sdi)
{
    // The host reads a bit before the clock that retires it. Advancing before any Emit below keeps
    // a new text at its first bit.
    if (m_outActive && ++m_outIndex >= m_out.size())
        m_outActive = false;
    if (mode) {
        m_highRun = sdi ? 0 : m_highRun + 1;
    } else {
        if (m_highRun >= kEntryClocks)
            Entry();
        m_highRun = 0;
    }
    if (!m_entered)
        return;
    // The echo is queued one clock after the command's last bit, so its first bit can be read
    // after this clock.
    if (m_echoDue) {
        m_echoDue = false;
        Emit(m_commands.back(), m_echoFault);
    }
    m_modes.push_back(mode);
    m_data.push_back(sdi);
    const bool commandMode = m_prog && m_trst;
    const bool identifyMode = !m_prog && m_trst;
    if (identifyMode && m_modes == kIdentify) {
        Emit(m_identification, -1);
    } else if (commandMode && m_modes == kAnswer) {
        Emit(m_answer, -1);
    } else if (commandMode && m_modes == kCommand) {
        m_receiving = true;
    } else if (m_receiving && mode && m_modes.size() >= 2 && m_modes[m_modes.size() - 2] &&
               m_data.size() >= kCommandBits + 1) {
        // The last eight data bits, the first of them the command's last character.
        std::string text(kCommandBits, '0');
        // The two closing MODE-high clocks carry data as well. Bits sent as 1,0,0,0,0,0,0,0 give
        // "00000001".
        for (size_t k = 0; k < kCommandBits; ++k)
            text[k] = m_data[m_data.size() - 1 - k] ? '1' : '0';
        m_commands.push_back(text);
        m_receiving = false;
        m_echoDue = true;
    }
}

bool SimKestrad::Sdo()
{
    if (m_outActive)
        return m_out[m_outIndex];
    if (m_line.empty())
        return true;
    // These levels advance with each reading, not with the clock.
    const bool level = m_line[m_lineIndex];
    if (m_lineIndex + 1 < m_line.size())
        ++m_lineIndex;
    return level;
}

bool SimHandshakePort::Covers(unsigned short address) const
{
    return address == platform::kHandshakeStatusPort || address == platform::kHandshakeCommandPort;
}

int SimHandshakePort::Read(unsigned short address)
{
    if (address != platform::kHandshakeStatusPort)
        return 0xFF;
    ++m_reads;
    return m_status;
}

int SimHandshakePort::Write(unsigned short address, uint8_t value)
{
    if (address == platform::kHandshakeCommandPort) {
        m_commands.push_back(value);
        // After ClearBusyAfter(2) the second command write clears the bit. Writes to the status
        // port are accepted but not counted.
        if (m_busyWrites > 0 && --m_busyWrites == 0)
            m_status = static_cast<uint8_t>(m_status & ~kBusy);
    }
    return platform::kPortOk;
}

} // namespace sim
