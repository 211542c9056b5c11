#pragma once

#include <string>
#include <vector>

#include "sim/SimDevice.h"

namespace sim {

// What a board device takes from the BSDL file it names: the instruction
// register's length, every instruction's opcode and the register it
// accesses (NAME[n] gives the length), and the boundary register's length.
// Read with the suite's BSDL pin-map reader, so that a device's own BSDL
// description and the programming unit are checked against each other.
struct BsdlFacts {
    struct Instruction {
        std::string name;
        Bits opcode;
        std::string reg;   // as REGISTER_ACCESS names it, without "[n]"; empty when none
        int regLength = 0; // 0 when not given
    };
    int irLength = 0;
    int boundaryLength = 0;
    std::vector<Instruction> instructions;

    const Instruction* Find(const std::string& name) const;
};

// Reads the facts; an error text (empty on success).
std::string ReadBsdlFacts(const std::string& path, BsdlFacts& facts);

// Gives a device its BSDL instructions and registers: instructions the board
// lists take their opcode (when the board gives none) and their register
// from the BSDL; the others are added; BSDL registers become user registers.
// `chosen` marks the board's instructions that name a register themselves.
// An error text, empty when the board and the BSDL agree.
std::string ApplyBsdlFacts(const BsdlFacts& facts, const std::vector<bool>& chosen, DeviceDescription& d);

} // namespace sim
