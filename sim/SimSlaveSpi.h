#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/Bits.h"
#include "sim/PinResponder.h"

namespace sim {

// A flash part programmed through its slave SPI port, on the cable's lines
// in place of the TAP chain: PROG/QOREN is its chip select (low selects),
// TCK its clock, TDI its data in and TDO its data out. Every command is one
// select: a command byte, then its operand, bits least significant first
// (as a scan shifts them), sampled on the rising clock; what the part sends
// back changes on the falling clock after the command byte.
//
// Commands: 0x19 the ID code out, 0x72 programming mode on, 0x0E erase,
// 0x46 the row address (24 bits), 0x70 a row in at the address, 0x73 the
// addressed row out, 0x5C the status out (8 bits, 0: ready), 0x44 the done
// word (32 bits; programming mode off), 0x7A the 64-bit flash protect key.
// Erase, program and the key act only in programming mode; a row programs
// only the fuses it clears (erased fuses are 1); the address moves on after
// each row programmed or read.
struct SlaveSpiPart {
    std::string name;
    uint32_t idcode = 0;
    int rows = 0;
    int width = 0;
    std::vector<Bits> contents; // the first rows as the board starts
};

class SimSlaveSpiPart final : public PinResponder {
public:
    struct Counters {
        uint64_t commands = 0;
        uint64_t erases = 0;
        uint64_t programs = 0;
        uint64_t reads = 0;
        uint64_t lost = 0; // erase, program or key out of programming mode or past the array
    };

    explicit SimSlaveSpiPart(SlaveSpiPart part);

    void Rising(bool mode, bool sdi) override;
    void Falling() override;
    bool Sdo() override;
    void Controls(bool prog, bool trst) override;

    // Whether the part knows a command byte, and whether it sends the
    // command's operand rather than taking it.
    static bool Knows(uint8_t command);
    static bool Answers(uint8_t command);

    const SlaveSpiPart& Part() const { return m_part; }
    const std::vector<Bits>& Rows() const { return m_rows; }
    uint32_t Address() const { return m_address; }
    bool ProgrammingMode() const { return m_enabled; }
    // The last done word's bit 0, as the part raises its DONE.
    bool Done() const { return m_done; }
    const Bits& ProtectKey() const { return m_key; }
    const Counters& Stats() const { return m_stats; }

private:
    void Decode();
    void Execute();

    SlaveSpiPart m_part;
    std::vector<Bits> m_rows;
    bool m_selected = false;
    int m_clocks = 0; // rising edges since the select
    uint8_t m_command = 0;
    Bits m_operand;
    Bits m_out;
    bool m_sdo = true;
    uint32_t m_address = 0;
    bool m_enabled = false;
    bool m_done = false;
    Bits m_key;
    Counters m_stats;
};

} // namespace sim
