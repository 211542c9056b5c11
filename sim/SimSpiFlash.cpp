/*
 * Simulates a serial flash at the level of its pins: clock edges gather MOSI bits into bytes, the
 * first byte of a selection is the command, and later bytes become address, data or answers on
 * MISO. Reads are answered while the clock runs, whereas latch changes, programs and erases act
 * only on deselection, in EndCommand. SetPins turns plain pin levels into the same Select, Rising
 * and Falling calls that a caller may make directly. The write-enable latch and the busy time
 * outlast a selection, so a program takes a WREN command, a deselect, then the program command
 * itself.
 */
#include "sim/SimSpiFlash.h"

#include "platform/system/Clock.h"

namespace sim {

namespace {

constexpr uint32_t kPage = 256;
constexpr uint32_t kSector = 4096;
constexpr uint32_t kBlock = 65536;
constexpr uint8_t kBpMask = 0x1C;

enum : uint8_t {
    kRdid = 0x9F,
    kRead = 0x03,
    kWren = 0x06,
    kWrdi = 0x04,
    kRdsr = 0x05,
    kWrsr = 0x01,
    kPageMode = 0x3D, // followed by 2A 80 A6
    kRdPageMode = 0xD7,
    kPp = 0x02,
    kSe = 0x20,
    kBe64 = 0xD8,
    kChipErase = 0xC7,
    kChipErase2 = 0x60,
};

} // namespace

SimSpiFlash::SimSpiFlash(SpiFlashConfig config) : m_config(std::move(config))
{
    // Erased cells read as FF. The array's length is fixed here, and the address arithmetic below
    // goes by it rather than by the configured size.
    m_memory.assign(m_config.size, 0xFF);
}

void SimSpiFlash::Fill(uint32_t address, const std::vector<uint8_t>& bytes)
{
    for (size_t i = 0; i < bytes.size() && address + i < m_memory.size(); ++i)
        m_memory[address + i] = bytes[i];
}

bool SimSpiFlash::Busy() const
{
    if (m_busyForEver)
        return true;
    if (platform::GetClock().Now() >= m_busyUntil)
        return false;
    // Idle clocks can end the busy time before the wall clock does. A count of 0 leaves the matter
    // to time alone; without that test the comparison would hold at once.
    return !(m_idleClocks && m_busyClocks > 0 && m_idleClocks() - m_busyFrom >= m_busyClocks);
}

uint8_t SimSpiFlash::Status() const
{
    return static_cast<uint8_t>((Busy() ? 0x01 : 0) | (m_writeEnabled ? 0x02 : 0) | (m_config.blockProtect & kBpMask));
}

void SimSpiFlash::StartBusy(std::chrono::nanoseconds time)
{
    m_busyUntil = platform::GetClock().Now() + time;
    m_busyFrom = m_idleClocks ? m_idleClocks() : 0;
    // Adding 0.999 rounds a part clock up: 700 us at 1500 Hz is 1.05 clocks and counts as 2, while
    // a rate of 0 stays 0.
    m_busyClocks = static_cast<uint64_t>(std::chrono::duration<double>(time).count() * m_config.idleTckHz + 0.999);
    if (m_config.stuckBusy)
        m_busyForEver = true;
}

bool SimSpiFlash::Protected(uint32_t address) const
{
    return (m_config.blockProtect & kBpMask) != 0 ||
           (m_config.protectedSector && address / kSector == *m_config.protectedSector / kSector);
}

uint8_t SimSpiFlash::ReadByte(uint32_t address) const
{
    uint8_t b = m_memory[address % m_memory.size()];
    // The fault alters what is read, never the array, so Memory() still shows the stored bit.
    if (const auto& s = m_config.stuckBit; s && s->address == address % m_memory.size()) {
        const uint8_t m = static_cast<uint8_t>(1u << (s->bit & 7));
        b = s->value ? static_cast<uint8_t>(b | m) : static_cast<uint8_t>(b & ~m);
    }
    return b;
}

void SimSpiFlash::Select(bool active)
{
    // SetPins calls this for every pin change, so an unchanged level must not restart the command
    // and lose the bits gathered so far.
    if (active == m_selected)
        return;
    m_selected = active;
    if (active)
        StartCommand();
    else
        EndCommand();
}

void SimSpiFlash::StartCommand()
{
    m_bits = 0;
    m_in = 0;
    m_command = 0;
    m_address = 0;
    m_page.clear();
    m_outBit = -1;
    m_miso = true;
}

void SimSpiFlash::Rising(bool mosi)
{
    if (!m_selected)
        return;
    m_in = static_cast<uint8_t>(m_in << 1 | (mosi ? 1 : 0));
    ++m_bits;
    if (m_bits % 8 != 0)
        return;
    const int byte = m_bits / 8 - 1;
    if (byte == 0) {
        m_command = m_in;
        ++m_stats.commands;
    } else if ((m_command == kRead || m_command == kPp || m_command == kSe || m_command == kBe64) && byte <= 3) {
        m_address = (m_address << 8 | m_in) & 0xFFFFFF;
    } else if ((m_command == kPp || m_command == kWrsr || m_command == kPageMode) &&
               byte >= (m_command == kPp ? 4 : 1) && m_page.size() < 1u << 20) {
        m_page.push_back(m_in);
    }
    // What the flash answers, from the falling edge after this byte.
    if (m_command == kRdid && byte <= 2) {
        const uint32_t id =
            m_config.wrongId.value_or(static_cast<uint32_t>(m_config.manufacturer) << 16 |
                                      static_cast<uint32_t>(m_config.memoryType) << 8 | m_config.capacity);
        m_out = static_cast<uint8_t>(id >> (16 - 8 * byte));
        m_outBit = 7;
    } else if (m_command == kRdid) {
        m_out = 0xFF;
        m_outBit = 7;
    } else if (m_command == kRdsr) {
        m_out = Status();
        m_outBit = 7;
    } else if (m_command == kRdPageMode) {
        m_out = m_config.power2 ? 0x01 : 0x00;
        m_outBit = 7;
    } else if (m_command == kRead && byte >= 3 && !Busy()) {
        // Byte 3 completes the address, so the first data byte is loaded on that same rising edge
        // and its top bit leaves on the next falling one. Each later byte loads another, wrapping
        // to 0 at the end of the array.
        m_out = ReadByte(m_address);
        m_address = (m_address + 1) % static_cast<uint32_t>(m_memory.size());
        m_outBit = 7;
    }
}

void SimSpiFlash::Falling()
{
    if (!m_selected || m_outBit < 0) {
        m_miso = true;
        return;
    }
    m_miso = (m_out >> m_outBit) & 1;
    --m_outBit;
}

bool SimSpiFlash::Clock(bool mosi)
{
    Rising(mosi);
    Falling();
    return m_miso;
}

void SimSpiFlash::SetPins(bool cs, bool sck, bool mosi)
{
    // Chip select goes first: a clock edge in the same call then belongs to the new selection, or
    // is ignored once deselected.
    Select(!cs);
    if (sck != m_sck) {
        m_sck = sck;
        if (sck)
            Rising(mosi);
        else
            Falling();
    }
}

void SimSpiFlash::Erase(uint32_t first, uint32_t bytes, std::chrono::nanoseconds time)
{
    if (m_config.mram) {
        ++m_stats.ignored;
        return;
    }
    // A block-protected part stays unchanged but still goes busy; the hook is not told and no
    // erase is counted.
    if ((m_config.blockProtect & kBpMask) != 0) {
        ++m_stats.ignored;
        StartBusy(time);
        return;
    }
    if (m_eraseHook)
        m_eraseHook();
    for (uint32_t a = first; a < first + bytes && a < m_memory.size(); ++a)
        if (!Protected(a))
            m_memory[a] = 0xFF;
    ++m_stats.erases;
    StartBusy(time);
}

void SimSpiFlash::EndCommand()
{
    const bool whole = m_bits % 8 == 0;
    const int bytes = m_bits / 8;
    m_outBit = -1;
    m_miso = true;
    if (bytes == 0 || !whole)
        return;
    if (m_command == kRdid || m_command == kRead || m_command == kRdsr || m_command == kRdPageMode)
        return;
    if (Busy()) {
        ++m_stats.ignored;
        return;
    }
    if (m_command == kWren && bytes == 1) {
        m_writeEnabled = true;
        return;
    }
    if (m_command == kWrdi && bytes == 1) {
        m_writeEnabled = false;
        return;
    }
    if (m_command == kPageMode) {
        // Taken without the latch, as such parts do; a wrong tail is no command.
        if (m_page == std::vector<uint8_t>{0x2A, 0x80, 0xA6}) {
            m_config.power2 = true;
            StartBusy(m_config.pageProgram);
        } else {
            ++m_stats.ignored;
        }
        return;
    }
    const bool write = m_command == kPp || m_command == kWrsr || m_command == kSe || m_command == kBe64 ||
                       m_command == kChipErase || m_command == kChipErase2;
    if (!write)
        return;
    if (!m_writeEnabled) {
        ++m_stats.ignored;
        return;
    }
    // The latch is spent before length and protection are checked, so a write refused below needs
    // a fresh WREN too.
    m_writeEnabled = false;
    const uint32_t size = static_cast<uint32_t>(m_memory.size());
    switch (m_command) {
    case kWrsr:
        if (bytes == 2) {
            m_config.blockProtect = m_page[0] & kBpMask;
            if (!m_config.mram)
                StartBusy(m_config.pageProgram);
        }
        return;
    case kPp: {
        if (bytes < 4)
            return;
        if (m_config.mram) {
            uint32_t a = m_address % size;
            for (uint8_t b : m_page) {
                if (Protected(a))
                    ++m_stats.ignored;
                else
                    m_memory[a] = b;
                a = (a + 1) % size;
            }
            ++m_stats.pagePrograms;
            return;
        }
        const uint32_t base = m_address & ~(kPage - 1);
        // Only the last 256 bytes sent stay in the page buffer.
        const size_t from = m_page.size() > kPage ? m_page.size() - kPage : 0;
        uint32_t offset = m_address & (kPage - 1);
        for (size_t i = from; i < m_page.size(); ++i) {
            // The offset wraps inside the page: four bytes sent to 0001FE land at 1FE, 1FF, 100
            // and 101.
            const uint32_t a = (base + offset) % size;
            // Programming can only clear bits: F0 sent over 3C leaves 30. Each protected byte
            // counts once in ignored.
            if (Protected(a))
                ++m_stats.ignored;
            else
                m_memory[a] &= m_page[i];
            offset = (offset + 1) % kPage;
        }
        ++m_stats.pagePrograms;
        StartBusy(m_config.pageProgram);
        return;
    }
    case kSe:
        // Low address bits are dropped: 012345 erases from 012000, or from 010000 for a 64 KiB
        // block.
        if (bytes == 4)
            Erase(m_address & ~(kSector - 1), kSector, m_config.sectorErase);
        return;
    case kBe64:
        if (bytes == 4)
            Erase(m_address & ~(kBlock - 1), kBlock, m_config.blockErase);
        return;
    default:
        if (bytes == 1)
            Erase(0, size, m_config.bulkErase);
        return;
    }
}

} // namespace sim
