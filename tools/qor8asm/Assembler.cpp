/*
 * Turns source text into code records and a symbol table, then patches branch offsets and lays the
 * words out as an image. Text goes from Assemble through ReadLine and parse_line to a directive or
 * instruction parser, which consumes the front of a shared cursor. Words and label marks enter
 * through Append, which stamps them with the current address and line. Labels may be used before
 * they are defined, so their offsets wait for Finish, which runs after the last line and before
 * Image. A parser that fails stores its message through Fail, and its callers pass the false
 * straight up.
 */
#include "tools/qor8asm/Assembler.h"

#include <cctype>
#include <utility>

namespace pelto8 {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

void SkipBlanks(std::string_view& s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
}

// The text up to the first character that ends, or the end of the line.
template <class Ends>
std::string Take(std::string_view& s, Ends ends)
{
    std::size_t n = 0;
    while (n < s.size() && !ends(s[n]))
        ++n;
    std::string word(s.substr(0, n));
    s.remove_prefix(n);
    return word;
}

std::string TakeName(std::string_view& s)
{
    return Take(s, IsBlank);
}

// Hexadecimal letters count as digits here whatever the base, so that parse_number can refuse 12a
// as a bad digit instead of stopping quietly before the a.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Returns false so that a parser can fail in one return statement. A line of -1 stands for the
// line being read; the checks of Finish pass the record's own line, because line_no has by then
// reached the last one.
bool Assembler::Fail(std::string message, int line)
{
    m_error = std::move(message);
    m_errorLine = line < 0 ? line_no : line;
    return false;
}

bool Assembler::Assemble(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!ReadLine(line))
            return false;
    }
    return true;
}

bool Assembler::ReadLine(std::string_view line)
{
    // Counted before any check, so that an error in this line, even its length, is reported under
    // its own number.
    ++line_no;
    if (line.size() > static_cast<std::size_t>(kMaxLineLength))
        return Fail(Format("line longer than %d characters", kMaxLineLength));
    // As C text, a line ends at its first NUL byte.
    line = line.substr(0, line.find('\0'));
    return parse_line(line);
}

// Serves whole lines and also what follows a label: parse_instr strips the label and comes back
// here with the rest, so a: b: nop and a label before a directive both work.
bool Assembler::parse_line(Cursor& s)
{
    SkipBlanks(s);
    if (s.empty() || s.front() == ';')
        return true;
    if (s.front() == '.')
        return parse_direct(s);
    return parse_instr(s);
}

bool Assembler::parse_direct(Cursor& s)
{
    s.remove_prefix(1);
    const std::string name = Take(s, [](char c) { return IsBlank(c) || c == ','; });
    using Handler = bool (Assembler::*)(Cursor&);
    struct Directive {
        const char* name;
        Handler handler;
    };
    static const Directive dirtab_array[] = {
        {"org", &Assembler::dparse_org},   {"equ", &Assembler::dparse_equ},   {"data", &Assembler::dparse_data},
        {"ebr", &Assembler::dparse_ebr},   {"prom", &Assembler::dparse_prom},
    };
    const std::string lower = Lower(name);
    for (const Directive& d : dirtab_array) {
        if (lower == d.name) {
            SkipBlanks(s);
            return (this->*d.handler)(s);
        }
    }
    return Fail(Format("unrecognized directive %s", name.c_str()));
}

// Moves the location counter without adding records, so skipped addresses stay 0 in the image. The
// current address is accepted, but going back is refused, which keeps two words from claiming one
// address.
bool Assembler::dparse_org(Cursor& s)
{
    int value = 0;
    if (!parse_const(s, value))
        return false;
    if (value < loc_counter)
        return Fail(Format(".org overlays previous code; curr pc %d , new pc %d", loc_counter, value));
    loc_counter = value;
    return true;
}

bool Assembler::dparse_equ(Cursor& s)
{
    const std::string name = Take(s, [](char c) { return IsBlank(c) || c == ','; });
    SkipBlanks(s);
    if (s.empty() || s.front() != ',')
        return Fail("invalid syntax for equate. expecting ','");
    s.remove_prefix(1);
    SkipBlanks(s);
    // Looked up before the value is parsed, while the symbol is added after it: .equ A,A fails on
    // an unknown A, and a bad constant leaves no symbol behind.
    if (FindSymbol(name, Symbol::kEquate) >= 0)
        return Fail(Format("redifinition of .equ symbol %s", name.c_str()));
    int value = 0;
    if (!parse_const(s, value))
        return false;
    symbols[static_cast<std::size_t>(AddSymbol(name, Symbol::kEquate))].value = value;
    return true;
}

// A string gives several words: for .data "AB" at address 0, parse_const appends 0x41 there and
// returns 0x42, which is appended here at address 1.
bool Assembler::dparse_data(Cursor& s)
{
    int value = 0;
    if (!parse_const(s, value))
        return false;
    if (value < 0 || value > static_cast<int>(kWordMask))
        return Fail(Format(".data value cannot exceed 0x3ffff, value is 0x%X", static_cast<unsigned>(value)));
    CodeRecord r;
    r.kind = CodeRecord::kData;
    r.word = static_cast<std::uint32_t>(value);
    return Append(r);
}

// Overrides the output form given to the constructor, so a caller has to read omode after the
// source has been assembled.
bool Assembler::dparse_ebr(Cursor& s)
{
    int value = 0;
    if (!parse_const(s, value))
        return false;
    if (value == 8)
        omode = kHex8;
    else if (value == 18)
        omode = kHex18;
    else
        return Fail(Format("Invalid .ebr value only 8 or 18 supported, value is %d", value));
    return true;
}

// The size holds for the whole source wherever the directive stands, since code is compared with
// prom_size in Finish. Two instructions followed by .prom 1 are refused there, under the line of
// the second.
bool Assembler::dparse_prom(Cursor& s)
{
    int value = 0;
    if (!parse_const(s, value))
        return false;
    if (value < 1 || value > kMaxPromSize)
        return Fail(Format("invalid .prom size %d; it must be from 1 to %d words", value, kMaxPromSize));
    prom_size = value;
    return true;
}

// The first word is a label if a colon follows it, with blanks allowed between; otherwise it is
// looked up as a mnemonic. The row's operand kinds then steer the loop, which ORs the operand bits
// into the base word. Text after the last operand is not looked at.
bool Assembler::parse_instr(Cursor& s)
{
    const std::string word = Take(s, [](char c) { return IsBlank(c) || c == ':'; });
    SkipBlanks(s);
    if (!s.empty() && s.front() == ':') {
        s.remove_prefix(1);
        if (!parse_label_def(word))
            return false;
        // What follows the label is a statement of its own.
        return parse_line(s);
    }
    const InstructionRow* row = itab_find(word);
    if (row == nullptr)
        return Fail(Format("unrecognized instruction mnemonic '%s'", word.c_str()));
    CodeRecord r;
    r.row = row;
    r.word = row->base;
    for (int i = 0; i < row->count; ++i) {
        if (i > 0) {
            SkipBlanks(s);
            if (s.empty() || s.front() != ',')
                return Fail("expected ',' after first operand");
            s.remove_prefix(1);
        }
        SkipBlanks(s);
        const int kind = row->kinds[i];
        int value = 0;
        bool ok = false;
        // The record keeps the operand as written while the word gets its encoded bits: movi
        // R1,0x1FF leaves 0x1FF in imm8 but makes the word 0x121FF.
        switch (kind) {
        case kRd: ok = parse_reg(s, r.rd); value = r.rd; break;
        case kRb: ok = parse_reg(s, r.rb); value = r.rb; break;
        case kLabel: ok = parse_label_ref(s, r.target); break;
        case kImm8: ok = parse_const(s, r.imm8); value = r.imm8; break;
        default: ok = parse_const(s, r.addr5); value = r.addr5; break;
        }
        if (!ok)
            return false;
        if (kind != kLabel)
            r.word |= OperandBits(kind, value);
    }
    return Append(r);
}

// An earlier branch may already have created the symbol with address -1. Filling in that same
// entry lets the branch's record keep its index; any other address means a second definition. The
// mark takes no word.
bool Assembler::parse_label_def(const std::string& name)
{
    int index = FindSymbol(name, Symbol::kLabel);
    if (index >= 0 && symbols[static_cast<std::size_t>(index)].address != -1)
        return Fail(Format("multiple definition of label %s", name.c_str()));
    if (index < 0)
        index = AddSymbol(name, Symbol::kLabel);
    symbols[static_cast<std::size_t>(index)].address = loc_counter;
    CodeRecord r;
    r.kind = CodeRecord::kLabelMark;
    r.defined = index;
    return Append(r);
}

// The digits flag tells a bare R from R0. A negative or oversized number comes back out of range,
// so the one range check below refuses both.
bool Assembler::parse_reg(Cursor& s, int& reg)
{
    if (s.empty() || (s.front() != 'r' && s.front() != 'R'))
        return Fail("excpected register");
    s.remove_prefix(1);
    bool digits = false;
    if (!parse_number(s, false, reg, digits))
        return false;
    if (!digits)
        return Fail("excpected register");
    if (reg < 0 || reg >= kRegisterCount)
        return Fail(Format("invalid register number : expected reg number < R%d", kRegisterCount - 1));
    return true;
}

// Register numbers take a decimal digit at its value whatever the base (R08
// is 8, as the disassembler writes it); constants refuse a digit beyond
// their base. Letters count only in hexadecimal.
bool Assembler::parse_number(Cursor& s, bool strict, int& value, bool& digits)
{
    const Cursor start = s;
    const auto token = [&] {
        Cursor t = start;
        return Take(t, [](char c) { return IsBlank(c) || c == ','; });
    };
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    std::uint64_t base = 10;
    digits = false;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (!s.empty() && s[0] == '0') {
        base = 8;
        s.remove_prefix(1);
        digits = true;
    }
    constexpr std::uint64_t kLimit = 0xFFFFFFFFu;
    std::uint64_t v = 0;
    for (int d; !s.empty() && (d = DigitValue(s.front())) >= 0; s.remove_prefix(1)) {
        if (strict && static_cast<std::uint64_t>(d) >= base)
            return Fail(Format("invalid digit '%c' in constant %s", s.front(), token().c_str()));
        if (!strict && d >= 10 && base != 16)
            return Fail(Format("invalid digit '%c' in register number R%s", s.front(), token().c_str()));
        v = v * base + static_cast<std::uint64_t>(d);
        // Holding v at 2^32 or less before the next digit keeps v * base + d far inside 64 bits,
        // however long the number is.
        if (v > kLimit) {
            if (strict)
                return Fail(Format("constant %s is too large", token().c_str()));
            v = kLimit + 1; // stays out of any register's range
        }
        digits = true;
    }
    if (strict && !digits)
        return Fail(Format("expected constant or equated symbol, found %s", token().c_str()));
    if (v > kLimit) {
        value = negative ? -kRegisterCount : kRegisterCount;
        return true;
    }
    // Constants are 32-bit patterns, so 0xFFFFFFFF and -1 both give -1. Negating the unsigned
    // value avoids signed overflow.
    const auto low = static_cast<std::uint32_t>(negative ? (0 - v) : v);
    value = static_cast<int>(low);
    return true;
}

// The first character decides the form: number, character, string, $ or .equ name. A string has a
// side effect, since it appends data records: movi R1,"AB" puts 0x41 at one address and the
// instruction holding 0x42 at the next.
bool Assembler::parse_const(Cursor& s, int& value)
{
    if (s.empty())
        return Fail("expected constant or equated symbol, found ");
    const char c = s.front();
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-') {
        bool digits = false;
        return parse_number(s, true, value, digits);
    }
    if (c == '\'') {
        s.remove_prefix(1);
        if (s.empty())
            return Fail("invalid character constant");
        char ch = s.front();
        s.remove_prefix(1);
        if (ch == '\\') {
            if (s.empty())
                return Fail("invalid character constant");
            const char e = s.front();
            s.remove_prefix(1);
            ch = e == 'r' ? '\r' : e == 't' ? '\t' : e == 'n' ? '\n' : e;
        }
        if (s.empty() || s.front() != '\'')
            return Fail("invalid character constant");
        s.remove_prefix(1);
        value = static_cast<unsigned char>(ch);
        return true;
    }
    if (c == '"') {
        s.remove_prefix(1);
        std::string text;
        for (;;) {
            if (s.empty())
                return Fail("string constant too long");
            const char ch = s.front();
            // The first character is taken even if it is a quote, so text is not empty when
            // text.back() is read below. A lone "" therefore lacks its closing quote and fails.
            if (!text.empty() && ch == '"') {
                s.remove_prefix(1);
                break;
            }
            if (text.size() == 255)
                return Fail("string constant too long");
            text += ch;
            s.remove_prefix(1);
        }
        // Every character but the last is a data word of its own.
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            CodeRecord r;
            r.kind = CodeRecord::kData;
            r.word = static_cast<unsigned char>(text[i]);
            if (!Append(r))
                return false;
        }
        value = static_cast<unsigned char>(text.back());
        return true;
    }
    if (c == '$') {
        s.remove_prefix(1);
        // Within an instruction this is its own address, because its record is appended after the
        // operands are parsed.
        value = loc_counter;
        return true;
    }
    const std::string name = TakeName(s);
    const int index = FindSymbol(name, Symbol::kEquate);
    if (index < 0)
        return Fail(Format("expected constant or equated symbol, found %s", name.c_str()));
    value = symbols[static_cast<std::size_t>(index)].value;
    return true;
}

// An unknown name is no error yet: it gets a symbol with address -1, which resolve_labels reports
// if no definition has followed.
bool Assembler::parse_label_ref(Cursor& s, int& symbol)
{
    const std::string name = TakeName(s);
    symbol = FindSymbol(name, Symbol::kLabel);
    if (symbol < 0)
        symbol = AddSymbol(name, Symbol::kLabel);
    return true;
}

// The bound is the largest possible PROM, not prom_size, which a later .prom may still change. A
// label mark leaves the counter alone and so shares its address with the word that follows
// directly.
bool Assembler::Append(CodeRecord record)
{
    if (loc_counter < 0 || loc_counter >= kMaxPromSize)
        return Fail(Format("address %d is beyond the largest prom of %d words", loc_counter, kMaxPromSize));
    record.address = loc_counter;
    record.line = line_no;
    if (record.kind != CodeRecord::kLabelMark)
        ++loc_counter;
    code.push_back(record);
    return true;
}

int Assembler::FindSymbol(const std::string& name, int type) const
{
    const auto& table = type == Symbol::kLabel ? m_labels : m_equates;
    const auto it = table.find(name);
    return it == table.end() ? -1 : it->second;
}

// Hands out an index rather than a reference, because the symbols move when the vector grows.
// Callers look the name up first, as this does not check for duplicates.
int Assembler::AddSymbol(const std::string& name, int type)
{
    Symbol sym;
    sym.name = name;
    sym.type = type;
    symbols.push_back(sym);
    const int index = static_cast<int>(symbols.size()) - 1;
    (type == Symbol::kLabel ? m_labels : m_equates)[name] = index;
    return index;
}

// Offsets count from the branch's own address: b loop at 1 with loop at 0 gives -1, stored as
// 0xFFF in the word 0x3BFFF. The field has 12 bits, hence the range. A repeated call ORs in the
// same bits.
bool Assembler::resolve_labels()
{
    for (CodeRecord& r : code) {
        if (r.target < 0)
            continue;
        const Symbol& target = symbols[static_cast<std::size_t>(r.target)];
        if (target.address == -1)
            return Fail(Format("undefined label %s", target.name.c_str()), r.line);
        const int offset = target.address - r.address;
        if (offset < -2048 || offset > 2047)
            return Fail("branch out of range; must be within +2047/-2048 instructions", r.line);
        r.word |= OffsetBits(offset);
    }
    return true;
}

// Labels come first, so a branch out of range is reported before code past the PROM. Label marks
// are exempt from the size check, since a label may stand just behind the last word.
bool Assembler::Finish()
{
    if (!resolve_labels())
        return false;
    for (const CodeRecord& r : code) {
        if (r.kind != CodeRecord::kLabelMark && r.address >= prom_size)
            return Fail(Format("address %d is past the end of the prom of %d words", r.address, prom_size), r.line);
    }
    return true;
}

// Addresses without a record stay 0. Records at or past prom_size are passed over, which keeps the
// index in bounds even if Finish has not succeeded.
std::vector<std::uint32_t> Assembler::Image() const
{
    std::vector<std::uint32_t> image(static_cast<std::size_t>(prom_size), 0);
    for (const CodeRecord& r : code)
        if (r.kind != CodeRecord::kLabelMark && r.address < prom_size)
            image[static_cast<std::size_t>(r.address)] = r.word;
    return image;
}

} // namespace pelto8
