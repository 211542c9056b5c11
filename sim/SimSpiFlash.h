#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// What an SPI NOR flash is like: its size, the identification it answers
// RDID with, its busy times (on the process clock) and faults.
struct SpiFlashConfig {
    std::string name;
    uint32_t size = 1u << 20; // bytes
    uint8_t manufacturer = 0x5A;
    uint8_t memoryType = 0x40;
    uint8_t capacity = 0x14;
    std::chrono::nanoseconds pageProgram{std::chrono::microseconds(700)};
    std::chrono::nanoseconds sectorErase{std::chrono::milliseconds(2)}; // 4 KiB, SE 20
    std::chrono::nanoseconds blockErase{std::chrono::milliseconds(10)}; // 64 KiB, D8
    std::chrono::nanoseconds bulkErase{std::chrono::milliseconds(40)};  // the whole flash, C7
    // Busy also ends after time x this rate TCK clocks of the FPGA in
    // Run-Test/Idle (0: by time only), so that an SVF wait of enough clocks
    // serves also where a host's clocks and the wall clock part (a host that
    // queues its bits and sleeps before sending them).
    double idleTckHz = 0;
    // A serial MRAM: a write takes its bytes at once, as sent (no erase, no
    // pages, no busy time); the erase commands do nothing.
    bool mram = false;
    // The block-protect bits BP0-BP2 (status bits 2-4); while any is set the
    // whole array refuses writes and erases. WRSR 01 after WREN sets them,
    // so clearing them unlocks the part.
    uint8_t blockProtect = 0;
    // The binary ("power of 2") page mode; the command 3D 2A 80 A6 sets it
    // for good, and D7 reads it as bit 0.
    bool power2 = false;
    // Faults.
    std::optional<uint32_t> wrongId;         // answered in place of the three ID bytes
    bool stuckBusy = false;                  // busy for ever after the first erase or program
    std::optional<uint32_t> protectedSector; // a 4 KiB sector that erases and programs leave alone
    struct StuckBit {
        uint32_t address = 0;
        int bit = 0;
        int value = 0;
    };
    std::optional<StuckBit> stuckBit; // a bit that always reads as this value
};

// An SPI NOR flash (mode 0): commands RDID 9F, READ 03, WREN 06, WRDI 04,
// RDSR 05, WRSR 01, PP 02 (256-byte pages, bits only from 1 to 0), SE 20,
// D8, BE C7 and 60, the page-mode command 3D 2A 80 A6 and its read D7. An
// erase, program or status write needs the write-enable latch and leaves
// the flash busy for its time; while busy only RDSR is obeyed. As an MRAM
// (SpiFlashConfig::mram) it writes whole byte runs at once.
class SimSpiFlash {
public:
    struct Counters {
        uint64_t commands = 0;
        uint64_t pagePrograms = 0;
        uint64_t erases = 0;
        uint64_t ignored = 0; // writes without the latch, while busy, or to a protected sector
    };

    explicit SimSpiFlash(SpiFlashConfig config);

    const SpiFlashConfig& Config() const { return m_config; }
    SpiFlashConfig& Config() { return m_config; }

    // Chip select: true selects (CS low), false ends the command.
    void Select(bool active);
    bool Selected() const { return m_selected; }
    // The two halves of an SPI clock: MOSI sampled at the rising edge, the
    // next output bit at the falling edge.
    void Rising(bool mosi);
    void Falling();
    // A whole clock; the MISO level after it.
    bool Clock(bool mosi);
    // The level on MISO (1 while the flash does not drive it).
    bool Miso() const { return m_miso; }
    // Pin levels as boundary-scan cells drive them: CS (high deselects),
    // SCK and MOSI; the edges do the rest.
    void SetPins(bool cs, bool sck, bool mosi);

    bool Busy() const;
    // The count of the FPGA's Run-Test/Idle clocks (see idleTckHz).
    void SetIdleClockSource(std::function<uint64_t()> source) { m_idleClocks = std::move(source); }
    uint8_t Status() const;
    const std::vector<uint8_t>& Memory() const { return m_memory; }
    void Fill(uint32_t address, const std::vector<uint8_t>& bytes);
    const Counters& Stats() const { return m_stats; }
    // Told of every erase command that acts, before the memory is erased.
    void SetEraseHook(std::function<void()> hook) { m_eraseHook = std::move(hook); }

private:
    void StartCommand();
    void EndCommand();
    void NextOutput();
    uint8_t ReadByte(uint32_t address) const;
    bool Protected(uint32_t address) const;
    void StartBusy(std::chrono::nanoseconds time);
    void Erase(uint32_t first, uint32_t bytes, std::chrono::nanoseconds time);

    SpiFlashConfig m_config;
    std::vector<uint8_t> m_memory;
    bool m_selected = false;
    bool m_miso = true;
    bool m_sck = false;
    int m_bits = 0;   // bits received in this command
    uint8_t m_in = 0; // the byte being received
    uint8_t m_command = 0;
    uint32_t m_address = 0;
    std::vector<uint8_t> m_page; // data of a page program
    uint8_t m_out = 0xFF;
    int m_outBit = -1; // next bit of m_out to drive, -1 while not driving
    bool m_writeEnabled = false;
    bool m_busyForEver = false;
    std::chrono::nanoseconds m_busyUntil{0};
    std::function<uint64_t()> m_idleClocks;
    uint64_t m_busyFrom = 0;   // idle clocks when busy began
    uint64_t m_busyClocks = 0; // idle clocks that end it
    Counters m_stats;
    std::function<void()> m_eraseHook;
};

} // namespace sim
