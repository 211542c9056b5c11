#include "tools/pelto8/Machine.h"

#include <utility>

namespace pelto8 {

Machine::Machine(std::vector<std::uint32_t> words, int stack, int g, std::vector<std::uint8_t> scratchpad)
    : prom(std::move(words)), stacksize(stack), pagepointer(g), xsp(std::move(scratchpad))
{
    if (xsp.empty())
        xsp.assign(std::size_t{1} << g, 0);
    callstack.reserve(static_cast<std::size_t>(stack));
}

std::uint32_t Machine::Address(unsigned rb) const
{
    const auto low = static_cast<std::uint32_t>(regfile[rb] & 0xFF);
    if (pagepointer <= 8)
        return low;
    const auto page = static_cast<std::uint32_t>(regfile[14] & 0xFF);
    if (pagepointer <= 16)
        return page * 256 + low;
    return static_cast<std::uint32_t>(regfile[15] & 0xFF) * 65536 + page * 256 + low;
}

StepEnd Machine::Transfer(const Fields& f, Console& console)
{
    const std::uint32_t address = (f.sub & 2) ? Address(f.rb) : f.rb;
    const bool in = f.sub & 1;
    if (f.sub & 4) {
        if (address >= xsp.size()) {
            m_badAddress = address;
            return StepEnd::kScratchpadOutOfRange;
        }
        if (in)
            regfile[f.rd] = xsp[address];
        else
            xsp[address] = static_cast<std::uint8_t>(regfile[f.rd]);
        return StepEnd::kGoOn;
    }
    if (in) {
        std::uint8_t value = 0;
        if (!console.Input(address, value)) {
            m_badPort = address;
            return StepEnd::kEndOfInput;
        }
        regfile[f.rd] = value;
    } else {
        console.Output(address, static_cast<std::uint8_t>(regfile[f.rd]));
    }
    return StepEnd::kGoOn;
}

StepEnd Machine::Branch(const Fields& f, bool& jumped)
{
    const bool conditions[4] = {zero == 1, zero == 0, carry == 1, carry == 0};
    bool call = false;
    bool go = true;
    if (f.cls == 12 || f.cls == 13) {
        go = conditions[f.cond];
        call = f.cls == 13;
    } else if (f.cond == 0) {
        call = true;
    } else if (f.cond == 1 || f.cond == 2) {
        if (callstack.empty())
            return StepEnd::kStackUnderflow;
        cpc = callstack.back();
        callstack.pop_back();
        if (f.cond == 2) {
            carry = carry_i;
            zero = zero_i;
        }
        jumped = true;
        return StepEnd::kGoOn;
    }
    if (!go)
        return StepEnd::kGoOn;
    if (call) {
        if (static_cast<int>(callstack.size()) + 1 > stacksize)
            return StepEnd::kStackOverflow;
        callstack.push_back(cpc + 1);
    }
    cpc += f.offset;
    jumped = true;
    return StepEnd::kGoOn;
}

StepEnd Machine::exec_i(Console& console, bool trace)
{
    if (cpc < 0 || cpc >= static_cast<int>(prom.size())) {
        m_badPc = cpc;
        return StepEnd::kPcOutOfRange;
    }
    const std::uint32_t word = prom[static_cast<std::size_t>(cpc)];
    const Fields f = Decode(word);
    if (trace) {
        const Disassembly d = disass(static_cast<std::uint32_t>(cpc), word);
        console.Trace(d.text);
        if (d.unknown)
            console.Note(Format("unknown instruction @pc = 0x%x\n", cpc));
    }
    m_badPc = cpc;
    int& rd = regfile[f.rd];
    const int src = f.immediate ? static_cast<int>(f.imm8) : regfile[f.rb];
    bool jumped = false;
    StepEnd end = StepEnd::kGoOn;
    switch (f.cls) {
    case 0:
    case 1:
        rd = rd - src - (f.cls == 1 ? carry : 0);
        carry = (rd < 0 || rd > 255) ? 1 : 0;
        zero = (rd & 0xFF) == 0 ? 1 : 0;
        break;
    case 2:
    case 3:
        rd = rd + src + (f.cls == 3 ? carry : 0);
        carry = rd > 255 ? 1 : 0;
        zero = (rd & 0xFF) == 0 ? 1 : 0;
        break;
    case 4: rd = src; break;
    case 5:
    case 6:
    case 7:
        rd = f.cls == 5 ? (rd & src) : f.cls == 6 ? (rd | src) : (rd ^ src);
        zero = rd == 0 ? 1 : 0;
        break;
    case 8:
        carry = rd < src ? 1 : 0;
        zero = rd == src ? 1 : 0;
        break;
    case 9: zero = (rd & src) == 0 ? 1 : 0; break;
    case 10: {
        const int value = regfile[f.rb] & 0xFF;
        switch (f.sub & 3) {
        case 0: rd = (value >> 1) | ((value & 1) << 7); break;
        case 1: rd = ((value << 1) & 0xFF) | (value >> 7); break;
        case 2:
            rd = (value >> 1) | (carry << 7);
            carry = value & 1;
            break;
        default:
            rd = ((value << 1) & 0xFF) | carry;
            carry = value >> 7;
            break;
        }
        zero = rd == 0 ? 1 : 0;
        break;
    }
    case 11:
        if (f.immediate) {
            end = Transfer(f, console);
        } else {
            const int bit = static_cast<int>(word & 1);
            switch (f.sub) {
            case 0:
            case 1: carry = bit; break;
            case 2:
            case 3: zero = bit; break;
            case 4:
            case 5: ie = bit; break;
            default: break;
            }
        }
        break;
    case 12:
    case 13:
    case 14: end = Branch(f, jumped); break;
    default: console.Note(Format("unknown instruction @pc = 0x%x\n", cpc)); break;
    }
    if (end != StepEnd::kGoOn)
        return end;
    if (trace) {
        std::string changes;
        if (carry != carry_o)
            changes += Format("\tCY=%d,", carry);
        if (zero != zero_o)
            changes += Format("\tZR=%d,", zero);
        if (rd != oregfile[f.rd])
            changes += Format("\tR%02u = 0x%02X", f.rd, static_cast<unsigned>(rd & 0xFF));
        if (!changes.empty())
            console.Trace(changes + "\n");
    }
    if (regfile[31] == 0xDE && regfile[30] == 0xAD && regfile[29] == 0xBE && regfile[28] == 0xEF)
        return StepEnd::kStopped;
    rd &= 0xFF;
    oregfile[f.rd] = rd;
    carry_o = carry;
    zero_o = zero;
    if (!jumped)
        ++cpc;
    return StepEnd::kGoOn;
}

std::string Machine::EndMessage(StepEnd end) const
{
    switch (end) {
    case StepEnd::kStackOverflow: return Format("stack overflow @pc = 0x%x\n", m_badPc);
    case StepEnd::kStackUnderflow: return Format("stack underflow @pc = 0x%x\n", m_badPc);
    case StepEnd::kPcOutOfRange:
        return Format("program counter %d outside the prom of %zu words\n", m_badPc, prom.size());
    case StepEnd::kScratchpadOutOfRange:
        return Format("scratchpad address 0x%x outside the scratchpad of 0x%zx bytes @pc = 0x%x\n", m_badAddress,
                      xsp.size(), m_badPc);
    case StepEnd::kEndOfInput: return Format("end of input at port #(%u) @pc = 0x%x\n", m_badPort, m_badPc);
    default: return {};
    }
}

} // namespace pelto8
