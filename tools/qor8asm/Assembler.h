#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/pelto8/Pelto8.h"

namespace pelto8 {

// Output forms of the PROM image.
enum OutputMode : int {
    kHex18 = 0,
    kBinary = 1,
    kVerilog = 2,
    kVhdl = 3,
    kHex8 = 5,
};

inline constexpr int kMaxLineLength = 1023;

struct Symbol {
    enum Type { kLabel = 1, kEquate = 2 };
    std::string name;
    int type = kLabel;
    int value = 0;
    int address = -1; // -1: referred to, not yet defined
};

struct CodeRecord {
    enum Kind { kInstruction = 0, kData = 1, kLabelMark = 2 };
    const InstructionRow* row = nullptr;
    std::uint32_t word = 0;
    int rd = 0, rb = 0, imm8 = 0, addr5 = 0;
    int kind = kInstruction;
    int target = -1;  // symbol index of a branch's label
    int defined = -1; // symbol index of the label a mark defines
    int address = 0;
    int line = 0;
};

// One source read line by line into a code list and a symbol table, then
// the labels fixed. The first error stops the reading and is kept.
class Assembler {
public:
    Assembler(int promSize, int mode) : prom_size(promSize), omode(mode) {}

    // Reads a whole source; false at the first error.
    bool Assemble(std::string_view text);
    // One line (without its line end) as line number line_no + 1.
    bool ReadLine(std::string_view line);
    // After the last line: label offsets, and the code within the PROM.
    bool Finish();

    // The image of prom_size words (call after Finish).
    std::vector<std::uint32_t> Image() const;

    int errorLine() const { return m_errorLine; }
    const std::string& errorText() const { return m_error; }

    int prom_size;
    int omode;
    int line_no = 0;
    int loc_counter = 0;
    std::vector<CodeRecord> code;
    std::vector<Symbol> symbols;

private:
    using Cursor = std::string_view;

    bool parse_line(Cursor& s);
    bool parse_direct(Cursor& s);
    bool parse_instr(Cursor& s);
    bool parse_label_def(const std::string& name);
    bool parse_reg(Cursor& s, int& reg);
    bool parse_const(Cursor& s, int& value);
    bool parse_label_ref(Cursor& s, int& symbol);
    bool parse_number(Cursor& s, bool strict, int& value, bool& digits);
    bool resolve_labels();

    bool dparse_org(Cursor& s);
    bool dparse_equ(Cursor& s);
    bool dparse_data(Cursor& s);
    bool dparse_ebr(Cursor& s);
    bool dparse_prom(Cursor& s);

    bool Append(CodeRecord record);
    int FindSymbol(const std::string& name, int type) const;
    int AddSymbol(const std::string& name, int type);
    bool Fail(std::string message, int line = -1);

    std::unordered_map<std::string, int> m_labels, m_equates;
    std::string m_error;
    int m_errorLine = 0;
};

} // namespace pelto8
