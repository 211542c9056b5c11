#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Pelto-8 instruction word and instruction table, shared by the assembler
// and the simulator so that both read and write the same words.
namespace pelto8 {

inline constexpr std::uint32_t kWordMask = 0x3FFFF; // 18-bit instruction words
inline constexpr int kRegisterCount = 32;
inline constexpr int kDefaultPromSize = 512;
// Far beyond any PROM of the processor; keeps images and their texts in memory.
inline constexpr int kMaxPromSize = 1 << 20;

// What an operand of a table row is and where its bits go.
enum OperandKind : int {
    kNoOperand = 0,
    kRd = 1,    // register in bits 12..8
    kRb = 2,    // register in bits 7..3
    kLabel = 3, // branch target: 12-bit offset filled in once all labels are known
    kImm8 = 4,  // constant in bits 7..0, sets the immediate flag
    kAddr5 = 5, // constant in bits 7..3
};

struct InstructionRow {
    const char* mnemonic;
    std::uint32_t base;
    int count;
    int kinds[2];
};

inline constexpr int kInstructionCount = 55;
extern const InstructionRow itab_array[kInstructionCount];

// The first row whose mnemonic matches without regard to case; null if none.
const InstructionRow* itab_find(std::string_view mnemonic);

// The bits an operand of this kind and value adds to the base word.
std::uint32_t OperandBits(int kind, int value);
// The 12-bit offset field of a branch displacement (target minus branch).
inline std::uint32_t OffsetBits(int offset) { return static_cast<std::uint32_t>(offset) & 0xFFF; }

// The fields of a word, each taken from its low 18 bits.
struct Fields {
    unsigned cls;    // 17..14
    bool immediate;  // 13
    unsigned rd;     // 12..8
    unsigned rb;     // 7..3 (also addr5)
    unsigned imm8;   // 7..0
    unsigned sub;    // 2..0
    unsigned cond;   // 13..12
    int offset;      // 11..0, signed
};
Fields Decode(std::uint32_t word);

// One word as the disassembler shows it: "0xAAAAA\t0xWWWWW\t..." and a line
// end; empty for the word 0. unknown is set for class 15, which has no text
// of its own (the caller reports it).
struct Disassembly {
    std::string text;
    bool unknown = false;
};
Disassembly disass(std::uint32_t address, std::uint32_t word);

// The 18 bits of a word, most significant first.
std::string Bits18(std::uint32_t word);

// printf into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace pelto8
