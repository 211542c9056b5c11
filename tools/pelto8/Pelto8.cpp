#include "tools/pelto8/Pelto8.h"

#include <cstdarg>
#include <cstdio>
#include <strings.h>

#include "base/TextFormat.h"

namespace pelto8 {

const InstructionRow itab_array[kInstructionCount] = {
    {"sub", 0x00000, 2, {kRd, kRb}},      {"subi", 0x00000, 2, {kRd, kImm8}},
    {"subc", 0x04000, 2, {kRd, kRb}},     {"subic", 0x04000, 2, {kRd, kImm8}},
    {"add", 0x08000, 2, {kRd, kRb}},      {"addi", 0x08000, 2, {kRd, kImm8}},
    {"addc", 0x0C000, 2, {kRd, kRb}},     {"addic", 0x0C000, 2, {kRd, kImm8}},
    {"mov", 0x10000, 2, {kRd, kRb}},      {"movi", 0x10000, 2, {kRd, kImm8}},
    {"and", 0x14000, 2, {kRd, kRb}},      {"andi", 0x14000, 2, {kRd, kImm8}},
    {"or", 0x18000, 2, {kRd, kRb}},       {"ori", 0x18000, 2, {kRd, kImm8}},
    {"xor", 0x1C000, 2, {kRd, kRb}},      {"xori", 0x1C000, 2, {kRd, kImm8}},
    {"cmp", 0x20000, 2, {kRd, kRb}},      {"cmpi", 0x20000, 2, {kRd, kImm8}},
    {"test", 0x24000, 2, {kRd, kRb}},     {"testi", 0x24000, 2, {kRd, kImm8}},
    {"ror", 0x28000, 2, {kRd, kRb}},      {"rorc", 0x28002, 2, {kRd, kRb}},
    {"rol", 0x28001, 2, {kRd, kRb}},      {"rolc", 0x28003, 2, {kRd, kRb}},
    {"clrc", 0x2C000, 0, {}},             {"setc", 0x2C001, 0, {}},
    {"clrz", 0x2C002, 0, {}},             {"setz", 0x2C003, 0, {}},
    {"clri", 0x2C004, 0, {}},             {"seti", 0x2C005, 0, {}},
    {"importi", 0x2E003, 2, {kRd, kRb}},  {"inpi", 0x2E003, 2, {kRd, kRb}},
    {"exporti", 0x2E002, 2, {kRd, kRb}},  {"outpi", 0x2E002, 2, {kRd, kRb}},
    {"import", 0x2E001, 2, {kRd, kAddr5}}, {"inp", 0x2E001, 2, {kRd, kAddr5}},
    {"export", 0x2E000, 2, {kRd, kAddr5}}, {"outp", 0x2E000, 2, {kRd, kAddr5}},
    {"lspi", 0x2E007, 2, {kRd, kRb}},     {"sspi", 0x2E006, 2, {kRd, kRb}},
    {"lsp", 0x2E005, 2, {kRd, kAddr5}},   {"ssp", 0x2E004, 2, {kRd, kAddr5}},
    {"bz", 0x30000, 1, {kLabel}},         {"bnz", 0x31000, 1, {kLabel}},
    {"bc", 0x32000, 1, {kLabel}},         {"bnc", 0x33000, 1, {kLabel}},
    {"callz", 0x34000, 1, {kLabel}},      {"callnz", 0x35000, 1, {kLabel}},
    {"callc", 0x36000, 1, {kLabel}},      {"callnc", 0x37000, 1, {kLabel}},
    {"call", 0x38000, 1, {kLabel}},       {"ret", 0x39000, 0, {}},
    {"iret", 0x3A000, 0, {}},             {"b", 0x3B000, 1, {kLabel}},
    {"nop", 0x10000, 0, {}},
};

const InstructionRow* itab_find(std::string_view mnemonic)
{
    for (const InstructionRow& row : itab_array) {
        const std::string_view name = row.mnemonic;
        if (name.size() == mnemonic.size() && strncasecmp(name.data(), mnemonic.data(), name.size()) == 0)
            return &row;
    }
    return nullptr;
}

std::uint32_t OperandBits(int kind, int value)
{
    const auto v = static_cast<std::uint32_t>(value);
    switch (kind) {
    case kRd: return (v & 0x1F) << 8;
    case kRb: return (v & 0x1F) << 3;
    case kLabel: return OffsetBits(value);
    case kImm8: return 0x2000 | (v & 0xFF);
    case kAddr5: return (v & 0x1F) << 3;
    default: return 0;
    }
}

Fields Decode(std::uint32_t word)
{
    word &= kWordMask;
    Fields f{};
    f.cls = word >> 14;
    f.immediate = (word >> 13) & 1;
    f.rd = (word >> 8) & 0x1F;
    f.rb = (word >> 3) & 0x1F;
    f.imm8 = word & 0xFF;
    f.sub = word & 7;
    f.cond = (word >> 12) & 3;
    const int field = static_cast<int>(word & 0xFFF);
    f.offset = (field & 0x800) ? field - 4096 : field;
    return f;
}

namespace {

const char* const kAluNames[10] = {"sub", "sub", "add", "add", "mov", "and", "or", "xor", "cmp", "test"};
const char* const kRotateNames[4] = {"ror", "rol", "rorc", "rolc"};
const char* const kBranchNames[3][4] = {
    {"bz", "bnz", "bc", "bnc"},
    {"callz", "callnz", "callc", "callnc"},
    {"call", "ret", "iret", "b"},
};

std::string Operation(std::uint32_t address, const Fields& f, bool& unknown)
{
    if (f.cls <= 9) {
        const char carry = (f.cls == 1 || f.cls == 3) ? 'c' : ' ';
        if (f.immediate)
            return Format("\t%si%c\tR%02u,0x%02X\n", kAluNames[f.cls], carry, f.rd, f.imm8);
        return Format("\t%s%c\tR%02u,R%02u\n", kAluNames[f.cls], carry, f.rd, f.rb);
    }
    if (f.cls == 10)
        return Format("\t%s\tR%02u,R%02u\n", kRotateNames[f.sub & 3], f.rd, f.rb);
    if (f.cls == 11) {
        if (f.immediate) {
            const bool in = f.sub & 1;
            const char* name = (f.sub & 4) ? (in ? "lsp" : "ssp") : (in ? "import" : "export");
            if (f.sub & 2)
                return Format("\t%si\tR%02u,R%02u\n", name, f.rd, f.rb);
            return Format("\t%s\tR%02u,%u\n", name, f.rd, f.rb);
        }
        static const char kFlag[3] = {'c', 'z', 'i'};
        // Sub-operations 6 and 7 do nothing and have no name; the line still ends.
        if (f.sub >= 6)
            return "\n";
        return Format("\t%s%c\n", (f.sub & 1) ? "set" : "clr", kFlag[f.sub >> 1]);
    }
    if (f.cls <= 14) {
        const auto target = address + static_cast<std::uint32_t>(f.offset);
        return Format("\t%s\t0x%0x\n", kBranchNames[f.cls - 12][f.cond], target);
    }
    unknown = true;
    return "\n";
}

} // namespace

Disassembly disass(std::uint32_t address, std::uint32_t word)
{
    Disassembly d;
    if (word == 0)
        return d;
    const std::uint32_t low = word & kWordMask;
    d.text = Format("0x%05X\t0x%05X", address, low);
    d.text += Operation(address, Decode(low), d.unknown);
    return d;
}

std::string Bits18(std::uint32_t word)
{
    std::string bits(18, '0');
    for (int i = 0; i < 18; ++i)
        if (word & (1u << (17 - i)))
            bits[i] = '1';
    return bits;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = base::FormatTextV(format, args);
    va_end(args);
    return text;
}

} // namespace pelto8
