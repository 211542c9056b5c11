/*
 * Reads instruction and register facts from a BSDL file and merges them into a device description.
 * ReadBsdlFacts fills a BsdlFacts; ApplyBsdlFacts then completes the instructions the board lists
 * and appends the ones it lacks. Both compare names without regard to case and report failure as a
 * text. A failed ApplyBsdlFacts may leave the description partly changed.
 */
#include "sim/BoardBsdl.h"

#include <cctype>
#include <strings.h>

#include "bsdl/BScanParser.h"

namespace sim {

namespace {

bool Same(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// An opcode pattern ('0'/'1', most significant first; 'X' reads as 0).
Bits OpcodeBits(const std::string& pattern)
{
    // "10X" gives elements 0, 0, 1: the last character lands in element 0.
    Bits bits(pattern.size(), 0);
    for (size_t i = 0; i < pattern.size(); ++i)
        bits[pattern.size() - 1 - i] = pattern[i] == '1' ? 1 : 0;
    return bits;
}

} // namespace

// The first match wins. The pointer reaches into `instructions`, so it holds only until that
// vector changes.
const BsdlFacts::Instruction* BsdlFacts::Find(const std::string& name) const
{
    for (const Instruction& i : instructions)
        if (Same(i.name, name))
            return &i;
    return nullptr;
}

std::string ReadBsdlFacts(const std::string& path, BsdlFacts& facts)
{
    BScanParser parser;
    if (parser.Initialize(path.c_str(), "") < 0 || parser.Read() < 0)
        return "cannot read the BSDL file \"" + path + "\"";
    const CInstrRegisterDesc* ir = parser.GetInstructionRegisterDescription();
    if (!ir || ir->GetInstructionLength() < 2)
        return "the BSDL file \"" + path + "\" gives no instruction length";
    // Cleared only once the file has proved readable, so the errors above leave the caller's facts
    // as they were.
    facts = BsdlFacts();
    facts.irLength = ir->GetInstructionLength();
    facts.boundaryLength = parser.GetPinMap() ? parser.GetPinMap()->GetBScanLength() : 0;
    for (int i = 0; i < ir->GetInstructionOpcodeCount(); ++i) {
        const CInstrOpcode* op = ir->GetInstructionOpcode(i);
        // An instruction without an opcode is left out, so a register association that names it
        // below matches nothing.
        if (!op || op->GetOpcodeCount() == 0)
            continue;
        BsdlFacts::Instruction in;
        in.name = op->GetInstruction();
        in.opcode = OpcodeBits(op->GetOpcode(0));
        facts.instructions.push_back(in);
    }
    if (const CRegisterAccessDesc* regs = parser.GetRegisterAccessDescription())
        for (int r = 0; r < regs->GetRegisterCount(); ++r) {
            const CRegister* reg = regs->GetRegister(r);
            std::string name = reg->GetRegisterName();
            int length = 0;
            // "USER [32]" becomes the name "USER" and the length 32. The number is read before the
            // name is cut at the bracket, and the space left at the end is trimmed afterwards.
            // Without a bracket the length stays 0.
            const size_t open = name.find('[');
            if (open != std::string::npos) {
                length = std::atoi(name.c_str() + open + 1);
                name.erase(open);
            }
            while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
                name.pop_back();
            for (int a = 0; a < reg->GetRegisterAssociationCount(); ++a)
                for (BsdlFacts::Instruction& in : facts.instructions)
                    if (Same(in.name, reg->GetRegisterAssocName(a))) {
                        // If several registers name the same instruction, the last one stands.
                        in.reg = name;
                        in.regLength = length;
                    }
        }
    return std::string();
}

namespace {

// The simulated register for a BSDL register: the standard ones by their
// BSDL names, any other a user register of the device.
std::string SimRegister(const BsdlFacts::Instruction& in, DeviceDescription& d, std::string& problem)
{
    if (in.reg.empty() || Same(in.reg, "BYPASS"))
        return kRegBypass;
    if (Same(in.reg, "BOUNDARY"))
        return kRegBoundary;
    // Both instructions share one BSDL register, so the instruction's name decides which simulated
    // register it reads.
    if (Same(in.reg, "DEVICE_ID") || Same(in.reg, "IDCODE"))
        return Same(in.name, "IDCODE") ? kRegIdcode : kRegUsercode;
    // A register already in the description, from the board or from an earlier instruction, is
    // reused with its own spelling and length. Only a new one needs a length from the BSDL.
    for (const RegisterDef& r : d.registers)
        if (Same(r.name, in.reg))
            return r.name;
    if (in.regLength < 1) {
        problem = "the BSDL register \"" + in.reg + "\" has no length";
        return std::string();
    }
    RegisterDef r;
    r.name = in.reg;
    r.length = in.regLength;
    d.registers.push_back(r);
    return r.name;
}

} // namespace

std::string ApplyBsdlFacts(const BsdlFacts& facts, const std::vector<bool>& chosen, DeviceDescription& d)
{
    if (d.boundaryLength == 0)
        d.boundaryLength = facts.boundaryLength;
    std::string problem;
    for (size_t i = 0; i < d.instructions.size(); ++i) {
        InstructionDef& in = d.instructions[i];
        const BsdlFacts::Instruction* f = facts.Find(in.name);
        // `chosen` runs parallel to the board's own instructions, which is why new ones are
        // appended only after this loop. Entries past its end count as not chosen.
        if (!f || (i < chosen.size() && chosen[i]))
            continue;
        switch (in.action) {
        case Action::Address:
            in.reg = kRegFuseAddress;
            // The fuse settings fix this register's size, so the BSDL must agree exactly; a length
            // it does not give counts as 0.
            if (f->regLength != d.fuse.addressLength)
                return "\"" + in.name + "\": the BSDL register is " + std::to_string(f->regLength) +
                       " bits, the fuse address " + std::to_string(d.fuse.addressLength);
            break;
        case Action::Program:
        case Action::Read:
            in.reg = kRegFuseData;
            if (f->regLength != d.fuse.width)
                return "\"" + in.name + "\": the BSDL register is " + std::to_string(f->regLength) +
                       " bits, the fuse rows " + std::to_string(d.fuse.width);
            break;
        // SimRegister may grow d.registers but leaves d.instructions alone, so the reference `in`
        // stays valid.
        default: in.reg = SimRegister(*f, d, problem); break;
        }
        if (!problem.empty())
            return problem;
    }
    for (const BsdlFacts::Instruction& f : facts.instructions) {
        bool listed = false;
        // The search covers instructions appended by earlier rounds too, so a name repeated in the
        // BSDL is added once.
        for (const InstructionDef& in : d.instructions)
            listed = listed || Same(in.name, f.name);
        if (listed)
            continue;
        InstructionDef in;
        in.name = f.name;
        in.opcode = f.opcode;
        in.reg = SimRegister(f, d, problem);
        if (!problem.empty())
            return problem;
        d.instructions.push_back(in);
    }
    return std::string();
}

} // namespace sim
