/*
 * Checks a BSDL description against itself while it is being read: the methods compare what they
 * are given with what dev already holds and pass a code and a text to BsdlReport. Order matters.
 * Checks for repeats search the earlier entries, so they have to run before the new entry is
 * stored, while RegisterUse and CapturesPattern work on the last register, which
 * FindOrCreateRegister puts there. Checks of completeness, such as PinMapsComplete and
 * MandatoryProcedures, need the finished lists. A few methods also change dev by filling in
 * registers or assumed lengths.
 */
#include "ieee1532/BsdlChecks.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "ieee1532/BsNames.h"
#include "ieee1532/BsdlParser.h"

namespace {

// Up to 511 characters fit the stack buffer; a longer text is formatted again into a vector of the
// exact size. A formatting error, a negative n, gives an empty string.
std::string Fmt(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char small[512];
    // The first vsnprintf uses up the list it is given, so it gets a copy and args stays fresh for
    // the second.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string out;
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        out = small;
    } else if (n >= 0) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, args);
        out = big.data();
    }
    va_end(args);
    return out;
}

std::string Lower(const std::string& s)
{
    std::string out(s);
    // tolower is undefined for most negative values, so the char has to go through unsigned char.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The index is part of the identity: D(1) and D(2) are different ports, and so are D and D(1).
bool Same(const BsPortId& a, const BsPortId& b)
{
    return BsSameName(a.name, b.name) && a.index == b.index;
}

// In the order of the array in TapPorts: an index i has to mean the same attribute in both.
const char* const kTapNames[5] = {"TAP_SCAN_IN", "TAP_SCAN_OUT", "TAP_SCAN_CLOCK", "TAP_SCAN_MODE", "TAP_SCAN_RESET"};

const BsPortId* TapPorts(const BsTapScanPorts& t, int i)
{
    const BsPortId* ports[5] = {&t.in, &t.out, &t.clock, &t.mode, &t.reset};
    return ports[i];
}

std::string PortText(const BsPortId& p)
{
    return p.index >= 0 ? Fmt("%s(%d)", p.name.c_str(), p.index) : p.name;
}

} // namespace

void BsdlChecks::Report(int code, const std::string& text)
{
    BsdlReport(s, code, text);
}

// Finds the declared port a reference means. D(3) matches a port D, or a port named D3, in which
// case joined is set for DimensionMismatch. Ports are tried in declaration order and the first
// match of either form wins. Null comes back after report 4119, so callers test the result.
const BsPort* BsdlChecks::Resolve(const BsPortId& ref, bool& joined)
{
    joined = false;
    const std::string withIndex = ref.index >= 0 ? ref.name + std::to_string(ref.index) : std::string();
    for (const BsPort& p : dev.GetPorts()) {
        if (BsSameName(p.name, ref.name))
            return &p;
        if (ref.index >= 0 && BsSameName(p.name, withIndex)) {
            joined = true;
            return &p;
        }
    }
    Report(4119, Fmt("port '%s' is not declared in logical port description", ref.name.c_str()));
    return nullptr;
}

// Tells whether a reference fits the declaration. Without an index a bit_vector (kind 2) does not
// fit. With one, a single bit (kind 1) fits if Resolve joined name and index; otherwise the index
// must lie in low to high: for 0 to 7, D(7) fits and D(8) does not.
bool BsdlChecks::DimensionMismatch(const BsPort& port, const BsPortId& ref, bool joined) const
{
    if (ref.index < 0)
        return port.kind == 2;
    if (port.kind == 1)
        return !joined;
    return port.low > ref.index || port.high < ref.index;
}

// Makes the named register the last in the list, where RegisterUse and CapturesPattern look for
// it. A length of -1 means not known and is filled in from the argument; a known length is kept.
// The erase and push_back move elements, so references and pointers to registers taken before this
// call must not be used after it.
BsRegister& BsdlChecks::FindOrCreateRegister(const std::string& name, int length)
{
    std::vector<BsRegister>& regs = dev.GetRegisters();
    for (size_t i = 0; i < regs.size(); ++i) {
        if (!BsSameName(regs[i].name, name))
            continue;
        BsRegister r = std::move(regs[i]);
        if (r.length == -1)
            r.length = length;
        regs.erase(regs.begin() + static_cast<long>(i));
        regs.push_back(std::move(r));
        return regs.back();
    }
    BsRegister r;
    r.name = name;
    r.length = length;
    // IEEE 1149.1 fixes these two lengths, so they hold when the description gives none.
    if (length == -1 && BsSameName(name, "DEVICE_ID"))
        r.length = 32;
    if (length == -1 && BsSameName(name, "BYPASS"))
        r.length = 1;
    regs.push_back(std::move(r));
    return regs.back();
}

void BsdlChecks::EntityRef(const std::string& name)
{
    if (!BsSameName(name, dev.GetEntityName()))
        Report(4108, Fmt("incorrect entity name '%s'", name.c_str()));
}

// Tests and records in one step: insert reports false for a name already in the set. The keys are
// lower case, so CLK after clk is a repeat.
void BsdlChecks::PortName(const std::string& name)
{
    if (!m_portNames.insert(Lower(name)).second)
        Report(4111, Fmt("duplicated port name '%s'", name.c_str()));
}

void BsdlChecks::PortRange(const BsPort& port)
{
    if (port.kind == 2 && port.high < port.low)
        Report(4112, "incorrect bit_vector range");
}

// Has to run before the package is added to dev, or the name would be found as its own duplicate.
void BsdlChecks::PackageName(const std::string& name)
{
    for (const BsPackage& p : dev.GetPackages())
        if (BsSameName(p.name, name)) {
            Report(4114, Fmt("duplicated package name '%s'", name.c_str()));
            return;
        }
}

// The reverse of PinMapEntries: it starts from the declared ports and reports those a map leaves
// out. Linkage ports (mode 5) may be left out. The set is built anew per map, since the maps have
// to be complete one by one.
void BsdlChecks::PinMapsComplete()
{
    for (const BsPackage& map : dev.GetPackages()) {
        std::unordered_set<std::string> named;
        for (const BsPinMapEntry& e : map.entries)
            named.insert(Lower(e.port));
        for (const BsPort& p : dev.GetPorts())
            if (p.mode != 5 && !named.count(Lower(p.name)))
                Report(4118, Fmt("port '%s' in logical port description is not referenced in pin mapping '%s'",
                                 p.name.c_str(), map.name.c_str()));
    }
}

void BsdlChecks::PairPort(const BsPortId& ref)
{
    bool joined = false;
    const BsPort* port = Resolve(ref, joined);
    if (!port)
        return;
    if (DimensionMismatch(*port, ref, joined))
        Report(4117,
               Fmt("port '%s' does not match the port dimension in logical port description", PortText(ref).c_str()));
    // A differential pair of linkage ports carries no boundary-scan cell.
    if (port->mode == 5)
        Report(4120, Fmt("port '%s' is declared as linkage in logical port description", ref.name.c_str()));
}

// Indexes play no part, so D(0) and D(1) of one vector lead to the same port. A name that matches
// no port is reported like a difference of mode.
void BsdlChecks::PairDirections(const BsDiffPair& pair)
{
    const BsPort* a = nullptr;
    const BsPort* b = nullptr;
    for (const BsPort& p : dev.GetPorts()) {
        if (!a && BsSameName(p.name, pair.first.name))
            a = &p;
        if (!b && BsSameName(p.name, pair.second.name))
            b = &p;
    }
    if (!a || !b || a->mode != b->mode)
        Report(4121,
               Fmt("port '%s' and '%s' have different pin type", pair.first.name.c_str(), pair.second.name.c_str()));
}

// With out set the port must have mode 2, otherwise mode 1. The search for repeats covers the five
// TAP ports, so it has to run before ref is stored in its own slot; the attribute in the text is
// the one that already holds the port.
void BsdlChecks::TapPort(const BsPortId& ref, bool out)
{
    bool joined = false;
    if (const BsPort* port = Resolve(ref, joined)) {
        if (DimensionMismatch(*port, ref, joined))
            Report(4117,
                   Fmt("port '%s' does not match the port dimension in logical port description", ref.name.c_str()));
        if (port->mode != (out ? 2 : 1))
            Report(4122, Fmt("port '%s' is not declared as %s in logical port description", ref.name.c_str(),
                             out ? "OUT" : "IN"));
    }
    for (int i = 0; i < 5; ++i)
        if (Same(*TapPorts(dev.GetTapScanPorts(), i), ref))
            Report(4123, Fmt("duplicated port '%s' in %s attribute", ref.name.c_str(), kTapNames[i]));
}

// Must run before ref joins the compliance list, or it would meet itself. The checks for repeats,
// TAP use, declaration and grouping are independent, so one port can draw several reports.
void BsdlChecks::CompliancePort(const BsPortId& ref)
{
    for (const BsPortId& p : dev.GetCompliancePorts())
        if (Same(p, ref)) {
            Report(4124, Fmt("port '%s' occurs more than once in compliance port list", PortText(ref).c_str()));
            break;
        }
    for (int i = 0; i < 5; ++i)
        if (Same(*TapPorts(dev.GetTapScanPorts(), i), ref))
            Report(4125, Fmt("port '%s' also appears in %s attribute", PortText(ref).c_str(), kTapNames[i]));
    bool joined = false;
    if (const BsPort* port = Resolve(ref, joined)) {
        if (DimensionMismatch(*port, ref, joined))
            Report(4117, Fmt("port '%s' does not match the port dimension in logical port description",
                             PortText(ref).c_str()));
        if (port->mode != 1)
            Report(4126, Fmt("port '%s' is not declared as 'IN' in logical port description", ref.name.c_str()));
    }
    for (int list : {1, 0})
        for (const BsDiffPair& pair : dev.GetPortGroupings()[list])
            if (Same(pair.first, ref) || Same(pair.second, ref)) {
                Report(4125, Fmt("port '%s' also appears in grouped port identification", PortText(ref).c_str()));
                return;
            }
}

// Needs the finished compliance list: a pattern has one character per port, so with three ports
// 010 passes and 01 draws 4127.
void BsdlChecks::CompliancePattern(const std::string& pattern)
{
    if (pattern.size() != dev.GetCompliancePorts().size())
        Report(4127, Fmt("the number of bits in pattern '%s' is not equal the number of port id", pattern.c_str()));
}

void BsdlChecks::InstructionLength(int length)
{
    if (length <= 1)
        Report(4128, "instruction length is less than 2");
    else if (length > kBsdlMaxBits)
        Report(4128, Fmt("instruction length is greater than %d", kBsdlMaxBits));
}

// Looks for opcodes of other instructions that the new pattern can coincide with, where at least
// one side has an x. Two patterns clash if no position holds differing fixed bits: 0X1 and 011
// clash, as the middle is skipped and the rest agree, while 0X1 and 110 differ at the first
// character. An instruction may have several opcodes, so its own are passed over.
void BsdlChecks::Opcode(const std::string& instruction, const std::string& pattern)
{
    const BsInstructionRegister& ir = dev.GetInstructionRegister();
    // A pattern of the wrong length cannot be compared position by position, so the check ends
    // here.
    if (static_cast<int>(pattern.size()) != ir.length) {
        Report(4129, Fmt("instruction opcode '%s' is not equal to instruction length", pattern.c_str()));
        return;
    }
    const auto hasX = [](const std::string& p) { return p.find_first_of("xX") != std::string::npos; };
    for (const BsInstruction& other : ir.instructions)
        for (const std::string& op : other.opcodes) {
            if (!hasX(op) && !hasX(pattern))
                continue;
            if (op.size() != pattern.size() || BsSameName(other.name, instruction))
                continue;
            bool differ = false;
            for (size_t i = 0; i < op.size() && !differ; ++i) {
                const char a = op[i], b = pattern[i];
                if (a == 'x' || a == 'X' || b == 'x' || b == 'X')
                    continue;
                differ = a != b;
            }
            if (!differ)
                Report(4130, Fmt("instruction '%s' opcode '%s' conflicts with instruction '%s' opcode '%s'",
                                 instruction.c_str(), pattern.c_str(), other.name.c_str(), op.c_str()));
        }
}

void BsdlChecks::SampleDefined()
{
    if (!Defined("SAMPLE"))
        Report(4131, "instruction 'SAMPLE' is not defined");
}

void BsdlChecks::CapturePattern(const std::string& pattern)
{
    if (static_cast<int>(pattern.size()) != dev.GetInstructionRegister().length) {
        Report(4132, "instruction capture length is not equal to instruction length");
        return;
    }
    // The rightmost character is the lowest bit. The size test comes first because size() - 2
    // would wrap around for a shorter pattern and compare would throw.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, "01") != 0)
        Report(4133, Fmt("the two least significant bits of capture pattern '%s' is not '01'", pattern.c_str()));
}

void BsdlChecks::PrivateInstruction(const std::string& name)
{
    if (!Defined(name))
        Report(4134, Fmt("instruction '%s' is not defined in instruction register desciption", name.c_str()));
    for (const std::string& p : dev.GetInstructionRegister().privates)
        if (BsSameName(p, name)) {
            Report(4135, Fmt("duplicated private instruction '%s'", name.c_str()));
            return;
        }
}

// The last character is the lowest bit, which IEEE 1149.1 fixes at 1. An empty pattern is caught
// first, as back() needs a character.
void BsdlChecks::Idcode(const std::string& pattern)
{
    if (pattern.empty() || pattern.back() != '1')
        Report(4136, Fmt("the least significant bit of IDCODE pattern '%s' is not '1'", pattern.c_str()));
}

// Checks that the IDCODE and USERCODE instructions and their attributes come in pairs. A mismatch
// on the IDCODE side ends the check, so USERCODE is looked at once IDCODE has both parts or
// neither.
void BsdlChecks::IdentificationCodes()
{
    const bool idDefined = Defined("IDCODE");
    const bool ucDefined = Defined("USERCODE");
    const bool ids = !dev.GetIdcodes().empty();
    const bool ucs = !dev.GetUsercodes().empty();
    const char* undefined = "instruction '%s' is not defined in instruction register desciption";
    bool reported = false;
    if (!idDefined && ids) {
        Report(4134, Fmt(undefined, "IDCODE"));
        reported = true;
    }
    if (idDefined && !ids) {
        Report(4137, "IDCODE_REGISTER attribute is not defined");
        reported = true;
    }
    if (reported)
        return;
    if (!ucDefined && ucs)
        Report(4134, Fmt(undefined, "USERCODE"));
    // Without an IDCODE instruction there are no idcodes either at this point, but user codes
    // still call for it: with neither instruction defined they give 4134 twice.
    if (!idDefined && ucs)
        Report(4134, Fmt(undefined, "IDCODE"));
    if (ucDefined && !ucs)
        Report(4138, "USERCODE_REGISTER attribute is not defined");
}

// A length of -1 means none was written. For a known register it may be left out or must agree;
// for a new one it may be missing just for the three names listed. Runs before
// FindOrCreateRegister, after which the register would count as known.
void BsdlChecks::RegisterLength(const std::string& name, int length)
{
    if (const BsRegister* r = dev.FindRegister(name)) {
        if (length != -1 && length != r->length)
            Report(4143, Fmt("register '%s' has been defined with different length", name.c_str()));
        return;
    }
    if (length == 0)
        Report(4144, "register length less than 1");
    else if (length > kBsdlMaxBits)
        Report(4144, Fmt("register length greater than %d", kBsdlMaxBits));
    else if (length == -1 && !BsSameName(name, "BOUNDARY") && !BsSameName(name, "BYPASS") &&
             !BsSameName(name, "DEVICE_ID"))
        Report(4145, "register length is not specified");
}

// Must run after FindOrCreateRegister has put the register last and before the use is recorded, or
// 4139 would report the new tie itself.
void BsdlChecks::RegisterUse(const std::string& instruction)
{
    if (!Defined(instruction))
        Report(4134, Fmt("instruction '%s' is not defined in instruction register desciption", instruction.c_str()));
    if (const BsRegister* r = dev.FindRegisterOfInstruction(instruction))
        Report(4139, Fmt("instruction '%s' has already been associated with register '%s'", instruction.c_str(),
                         r->name.c_str()));
    const std::string& reg = dev.GetRegisters().back().name;
    const auto is = [&](const char* a, const char* b = nullptr) {
        return BsSameName(reg, a) || (b && BsSameName(reg, b));
    };
    const auto name = [&](const char* n) { return BsSameName(instruction, n); };
    const char* text = nullptr;
    // The rules name different instructions, so at most one of them sets the text. An instruction
    // that is not listed may use a register of its choice.
    if ((name("ISC_ENABLE") || name("ISC_DISABLE")) && !is("ISC_Config", "ISC_Default"))
        text = "instruction '%s' is not associated with register 'ISC_Config' or 'ISC_Default'";
    else if (name("ISC_NOOP") && !is("ISC_Default"))
        text = "instruction '%s' is not associated with register 'ISC_Default'";
    else if (name("ISC_PROGRAM") && !is("ISC_Pdata", "ISC_Default"))
        text = "instruction '%s' is not associated with register 'ISC_Pdata' or 'ISC_Default'";
    else if ((name("SAMPLE") || name("PRELOAD")) && !is("BOUNDARY"))
        text = "instruction '%s' is not associated with boundary scan register";
    else if (name("IDCODE") && !is("DEVICE_ID"))
        text = "instruction '%s' is not associated with register 'DEVICE_ID'";
    if (text)
        Report(16388, Fmt(text, instruction.c_str()));
}

void BsdlChecks::CapturesPattern(const std::string& pattern)
{
    const BsRegister& r = dev.GetRegisters().back();
    if (static_cast<int>(pattern.size()) != r.length)
        Report(4140, Fmt("the number of bits of pattern '%s' is not equal to the length of register '%s'",
                         pattern.c_str(), r.name.c_str()));
}

// Gives a register to public instructions that have none: DEVICE_ID for the identification group,
// ISC_DEFAULT for the ISC group, and report 4141 for the rest. It belongs after the associations
// have been read, since one still to come would look missing.
void BsdlChecks::InstructionsWithoutRegister()
{
    // IEEE 1149.1 ties these to the bypass or boundary register, so they need no association.
    static const char* const skipped[] = {"BYPASS", "CLAMP", "EXTEST", "HIGHZ", "INTEST", "SAMPLE", "PRELOAD"};
    static const char* const deviceId[] = {"IDCODE", "USERCODE", "ISC_PROGRAM_USERCODE"};
    static const char* const iscDefault[] = {"ISC_NOOP",  "ISC_ENABLE",    "ISC_DISABLE",
                                             "ISC_ERASE", "ISC_DISCHARGE", "ISC_PROGRAM_SECURITY"};
    const auto in = [](const std::string& n, const auto& list) {
        for (const char* x : list)
            if (BsSameName(n, x))
                return true;
        return false;
    };
    const std::vector<BsInstruction> instructions = dev.GetInstructionRegister().instructions;
    for (const BsInstruction& i : instructions) {
        if (!dev.GetInstructionRegister().IsPublic(i.name) || in(i.name, skipped) ||
            dev.FindRegisterOfInstruction(i.name))
            continue;
        const char* reg = nullptr;
        int length = 0;
        if (in(i.name, deviceId)) {
            reg = "DEVICE_ID";
            length = 32;
        } else if (in(i.name, iscDefault)) {
            reg = "ISC_DEFAULT";
            length = 1;
        } else {
            Report(4141, Fmt("no associated test data register for instruction '%s'", i.name.c_str()));
            continue;
        }
        // The length counts for a new register or one of unknown length: an ISC_DEFAULT declared
        // with 8 bits keeps them, and the text below prints 8. r is good until the next
        // FindOrCreateRegister call.
        BsRegister& r = FindOrCreateRegister(reg, length);
        BsRegisterUse use;
        use.instruction = i.name;
        r.uses.push_back(use);
        Report(16391, Fmt("no associated test data register for instruction '%s', assuming register '%s[%d]'",
                          i.name.c_str(), r.name.c_str(), r.length));
    }
}

void BsdlChecks::BoundaryLength(int length)
{
    if (length <= 0)
        Report(4146, "boundary length is less than 1");
    else if (length > kBsdlMaxBits)
        Report(4146, Fmt("boundary length is greater than %d", kBsdlMaxBits));
}

void BsdlChecks::CellNumber(int number)
{
    const int length = dev.GetBoundaryRegister().length;
    if (number < 0 || number > length - 1)
        Report(4147, Fmt("cell number %d is not in the range from 0 to %d(boundary length - 1)", number, length - 1));
}

// Checks that the cell numbers fill 0 to length - 1. A number may occur more than once but counts
// once, so distinct is what is compared with the length.
void BsdlChecks::BoundaryCells()
{
    const int length = dev.GetBoundaryRegister().length;
    std::set<int> outside; // numbers beyond the length (C23 reported them)
    std::vector<bool> seen(static_cast<size_t>(length > 0 && length <= kBsdlMaxBits ? length : 0), false);
    size_t distinct = 0;
    for (int n : cellNumbers) {
        if (n >= 0 && static_cast<size_t>(n) < seen.size()) {
            distinct += seen[static_cast<size_t>(n)] ? 0 : 1;
            seen[static_cast<size_t>(n)] = true;
        } else {
            distinct += outside.insert(n).second ? 1 : 0;
        }
    }
    if (static_cast<int>(distinct) != length) {
        Report(4148,
               Fmt("boundary length is %d, but %d cells are defined", length, static_cast<int>(cellNumbers.size())));
        return;
    }
    // Equal counts do not prove that the range is full: with length 4 and cells 0, 1, 2 and 7,
    // distinct is 4, yet cell 3 is missing and is reported here.
    for (int n = length - 1; n >= 0; --n)
        if (!seen[static_cast<size_t>(n)])
            Report(4149, Fmt("cell number %d is not defined", n));
}

void BsdlChecks::Time(double seconds)
{
    // The negated comparison catches NaN too, which seconds <= 0 would let through.
    if (!(seconds > 0))
        Report(4109, "time is not greater than 0");
}

void BsdlChecks::ClockCount(int count)
{
    if (count <= 0)
        Report(4110, "clock count is not greater than 0");
}

// A fixed pin has to be a linkage port (mode 5). A bare name means the whole port, so a vector
// without an index is accepted here, unlike in TapPort or CompliancePort.
void BsdlChecks::FixedPin(const BsPortId& ref)
{
    bool joined = false;
    if (const BsPort* port = Resolve(ref, joined)) {
        if (ref.index >= 0 && DimensionMismatch(*port, ref, joined))
            Report(4117, Fmt("port '%s(%d)' does not match the port dimension in logical port description",
                             ref.name.c_str(), ref.index));
        if (port->mode != 5)
            Report(4162, Fmt("port '%s' is not declared as 'LINKAGE' in logical port description", ref.name.c_str()));
    }
    // A bare D collides with D(3); D(2) does not, as a given index has to agree too.
    const auto matches = [&](const BsPortId& p) {
        return BsSameName(p.name, ref.name) && (ref.index < 0 || p.index == ref.index);
    };
    for (const BsPortId& p : dev.GetCompliancePorts())
        if (matches(p)) {
            Report(4163, Fmt("port '%s' occurs in compliance port list", PortText(ref).c_str()));
            break;
        }
    for (int i = 0; i < 5; ++i)
        if (matches(*TapPorts(dev.GetTapScanPorts(), i)))
            Report(4163, Fmt("port '%s' also appears in %s attribute", PortText(ref).c_str(), kTapNames[i]));
}

// Silent unless ISC_PROGRAM_SECURITY is defined and tied to ISC_PData: otherwise there is no range
// to test, and Security reports those cases. For 8 bits the values 0 to 7 pass.
void BsdlChecks::SecurityBit(int value)
{
    const BsRegister* r = dev.FindRegisterOfInstruction("ISC_PROGRAM_SECURITY");
    if (!Defined("ISC_PROGRAM_SECURITY") || !r || !BsSameName(r->name, "ISC_PData"))
        return;
    if (value < 0 || value > r->length - 1)
        Report(4165, Fmt("bit value is not in the range from 0 to %d", r->length - 1));
}

// The higher bit comes first: 7 and 0 pass, 0 and 7 draw 4166, and equal bits are a range of one.
void BsdlChecks::KeyRange(int first, int second)
{
    if (first < second)
        Report(4166, "incorrect bit range");
}

void BsdlChecks::Security()
{
    if (!Defined("ISC_PROGRAM_SECURITY"))
        Report(16395, "instruction 'ISC_PROGRAM_SECURITY' is not defined in instruction register desciption");
    const BsRegister* r = dev.FindRegisterOfInstruction("ISC_PROGRAM_SECURITY");
    if (!r) {
        Report(16391, "no associated test data register for instruction 'ISC_PROGRAM_SECURITY'");
        return;
    }
    if (!BsSameName(r->name, "ISC_PData")) {
        Report(16388, "instruction 'ISC_PROGRAM_SECURITY' is not associated with register 'ISC_PData'");
        return;
    }
    // A value of -1 stands for "*". The extension and its security part must exist by now, as they
    // are dereferenced directly.
    int read, program, erase, first, last;
    dev.GetIscExtension()->GetSecurity()->Get(read, program, erase, first, last);
    if (read == -1 && program == -1 && erase == -1 && first == -1)
        Report(16396, "all the bit spec and/or bit range are '*'");
}

// A flow is known by name and data name together, so one name may serve several data names and
// also stand once without data. Runs before the new flow is added to the list.
void BsdlChecks::FlowDescriptor(const std::string& name, const std::string& data)
{
    for (const auto& f : dev.GetIscExtension()->GetFlows()) {
        if (!BsSameName(f->name, name))
            continue;
        if (!data.empty() && BsSameName(f->dataName, data))
            Report(4177, Fmt("duplicated flow descriptor '%s(%s)'", name.c_str(), data.c_str()));
        else if (data.empty() && f->dataName.empty())
            Report(4177, Fmt("duplicated flow descriptor '%s'", name.c_str()));
    }
}

void BsdlChecks::LoopCount(int count)
{
    if (count <= 0)
        Report(4167, "loop count is not greater than 0");
}

void BsdlChecks::ActivityInstruction(const std::string& name)
{
    if (!Defined(name))
        Report(4134, Fmt("instruction '%s' is not defined in instruction register desciption", name.c_str()));
}

void BsdlChecks::FieldWidth(int width)
{
    if (width <= 0)
        Report(4168, "field width is not greater than 0");
    else if (width > kBsdlMaxBits)
        Report(4168, Fmt("field width is greater than %d", kBsdlMaxBits));
}

// Looks for an assignment in what has been read of the current flow, which must already be the
// last in the list. A literal or an input operator counts, in an update field or in the expected
// value or mask of a capture. The order of the text decides, not that of execution.
void BsdlChecks::VariableAssigned(const std::string& variable)
{
    const BsFlow& flow = *dev.GetIscExtension()->GetFlows().back();
    const auto assigns = [&](const BsFieldValue& v) {
        return v.variable && BsSameName(v.variable->name, variable) &&
               (!v.literal.empty() || v.op == kOpInput || v.op == kOpInputOutput);
    };
    for (const BsFlowBlock& b : flow.blocks)
        for (const auto& a : b.activities) {
            for (const BsUpdateField& u : a->updates)
                if (assigns(u.value))
                    return;
            for (const BsCaptureField& c : a->captures)
                if (assigns(c.expected) || assigns(c.mask))
                    return;
        }
    Report(4178,
           Fmt("variable '%s' must be assigned value before using in flow '%s'", variable.c_str(), flow.name.c_str()));
}

// Has to run while s.pending still holds the field and once its width is known. The tests are
// independent, so one field can fail several.
void BsdlChecks::FieldData(int width)
{
    const BsdlParseState::PendingField& p = s.pending;
    const BsFlow& flow = *dev.GetIscExtension()->GetFlows().back();
    const bool input = p.op == 1 || p.op == 3;
    if (input && flow.dataName.empty())
        Report(4171, Fmt("input operator exists, but no data name in flow '%s'", flow.name.c_str()));
    // The width is compared when the field gives the variable a value, by literal or by input; a
    // plain use is not compared.
    if (!p.variable.empty() && (!p.hex.empty() || input))
        for (const auto& v : flow.variables)
            if (BsSameName(v->name, p.variable) && v->width != width) {
                Report(4172, Fmt("the variable '%s' has different assignment width than the original one",
                                 p.variable.c_str()));
                break;
            }
    // For a width of 8 the operand is 1 to 7; a width of 1 leaves no valid one.
    if ((p.op == 7 || p.op == 8) && (p.operand < 1 || p.operand > width - 1))
        Report(4173,
               Fmt("the operand value '%d' is not in the range from 1 to %d(field width - 1)", p.operand, width - 1));
    // A width of 4 allows up to 15, and 16 is reported. From width 31 on the test is skipped: 1 <<
    // 31 does not fit an int, and an int operand has no value bit above position 30.
    if ((p.op == 4 || p.op == 5) && width < 31 && p.operand >= (1 << width))
        Report(4173, Fmt("the operand value '%d' does not have bit position in the range from 0 to %d(field width - 1)",
                         p.operand, width - 1));
    if (!p.hex.empty() && !BsHexFitsWidth(p.hex, width))
        Report(4174, Fmt("the hex string '%s' has significant bit exceeds the range from 0 to %d(field width - 1)",
                         p.hex.c_str(), width - 1));
}

// Without a register there is nothing to compare with, so after report 16391 the field width is
// handed to dev as the assumed length. CaptureWidth does the same for captures.
void BsdlChecks::UpdateWidth(const BsActivity& a)
{
    const BsRegister* r = dev.FindRegisterOfInstruction(a.instruction);
    if (!r) {
        Report(16391, Fmt("no associated test data register for instruction '%s'", a.instruction.c_str()));
        dev.SetAssumedRegisterLength(a.instruction, a.updateWidth);
        return;
    }
    if (r->length != a.updateWidth)
        Report(4170,
               Fmt("the update field width is not equal to the length of the register targeted by instruction '%s'",
                   a.instruction.c_str()));
}

// A wait may name the TAP clock alone, index included. An empty clock name means TAP_SCAN_CLOCK
// has not been given, and gets its own report.
void BsdlChecks::WaitClock(const BsPortId& port)
{
    const BsPortId& clock = dev.GetTapScanPorts().clock;
    if (clock.name.empty()) {
        Report(4175, Fmt("port '%s' is not defined in TAP_SCAN_CLOCK attribute", port.name.c_str()));
        return;
    }
    if (!Same(clock, port))
        Report(4176,
               Fmt("port '%s' is different from the port defined in TAP_SCAN_CLOCK attribute", port.name.c_str()));
}

void BsdlChecks::CaptureWidth(const BsActivity& a)
{
    const BsRegister* r = dev.FindRegisterOfInstruction(a.instruction);
    if (!r) {
        Report(16391, Fmt("no associated test data register for instruction '%s'", a.instruction.c_str()));
        dev.SetAssumedRegisterLength(a.instruction, a.captureWidth);
        return;
    }
    if (r->length != a.captureWidth)
        Report(4170,
               Fmt("the capture field width is not equal to the length of the register targeted by instruction '%s'",
                   a.instruction.c_str()));
}

void BsdlChecks::FlowHasActivity(const BsFlow& flow)
{
    for (const BsFlowBlock& b : flow.blocks)
        if (!b.activities.empty())
            return;
    Report(4169, Fmt("no activity exists in flow '%s'", flow.name.c_str()));
}

void BsdlChecks::Procedure(const std::string& name, const std::string& data)
{
    for (const auto& p : dev.GetIscExtension()->GetProcedures()) {
        if (!BsSameName(p->name, name))
            continue;
        if (!data.empty() && BsSameName(p->dataName, data)) {
            Report(4179, Fmt("duplicated procedure '%s(%s)'", name.c_str(), data.c_str()));
            return;
        }
        if (data.empty() && p->dataName.empty()) {
            Report(4179, Fmt("duplicated procedure '%s'", name.c_str()));
            return;
        }
    }
}

void BsdlChecks::FlowRef(const std::string& name, const std::string& data)
{
    for (const auto& f : dev.GetIscExtension()->GetFlows())
        if (BsSameName(f->name, name) && BsSameName(f->dataName, data))
            return;
    if (!data.empty())
        Report(4181, Fmt("flow '%s(%s)' is not defined", name.c_str(), data.c_str()));
    else
        Report(4181, Fmt("flow '%s' is not defined", name.c_str()));
}

// Belongs after the last procedure has been read. The name alone decides, whatever data name goes
// with it, and the two are reported separately.
void BsdlChecks::MandatoryProcedures()
{
    for (const char* mandatory : {"proc_error_exit", "proc_program_done"}) {
        bool found = false;
        for (const auto& p : dev.GetIscExtension()->GetProcedures())
            found = found || BsSameName(p->name, mandatory);
        if (!found)
            Report(4180, Fmt("the mandatory procedure '%s' is not defined", mandatory));
    }
}

void BsdlChecks::ProcedureRef(const std::string& name)
{
    for (const auto& p : dev.GetIscExtension()->GetProcedures())
        if (BsSameName(p->name, name))
            return;
    Report(4182, Fmt("procedure '%s' is not defined", name.c_str()));
}

// One procedure has to carry both names: the name in one and the data in another do not count.
void BsdlChecks::ProcedureRefData(const std::string& name, const std::string& data)
{
    for (const auto& p : dev.GetIscExtension()->GetProcedures())
        if (BsSameName(p->name, name) && BsSameName(p->dataName, data))
            return;
    Report(4183, Fmt("data name '%s' does not appear in procedure '%s' description", data.c_str(), name.c_str()));
}

void BsdlChecks::IllegalExit(const std::string& name)
{
    ActivityInstruction(name);
}

// Applies to devices with an ISC extension. Either edition of a standard is enough, and the two
// standards are reported apart.
void BsdlChecks::LibraryUse()
{
    if (!dev.GetIscExtension())
        return;
    bool std1149 = false, std1532 = false;
    for (const std::string& u : dev.GetUseClauses()) {
        std1149 = std1149 || BsSameName(u, "STD_1149_1_1994") || BsSameName(u, "STD_1149_1_2001");
        std1532 = std1532 || BsSameName(u, "STD_1532_2001") || BsSameName(u, "STD_1532_2002");
    }
    // Goes to BsdlReport directly, since Report has no way to pass the extra false.
    if (!std1149)
        BsdlReport(s, 4113, "No library call to STD_1149_1_1994.all or STD_1149_1_2001.all", false);
    if (!std1532)
        BsdlReport(s, 4113, "No library call to STD_1532_2001.all or STD_1532_2002.all", false);
}

// Checks one map from its own side: ports must be declared, appear once, have as many pins as
// bits, and share no pin. An undeclared port ends its entry, as its width is unknown; a repeated
// port is reported and its pins are still checked.
void BsdlChecks::PinMapEntries(const BsPackage& map)
{
    std::unordered_map<std::string, std::string> pinOwner; // lower-case pin to the port that has it
    std::unordered_set<std::string> mapped;
    for (const BsPinMapEntry& e : map.entries) {
        const BsPort* port = nullptr;
        for (const BsPort& p : dev.GetPorts())
            if (BsSameName(p.name, e.port)) {
                port = &p;
                break;
            }
        if (!port) {
            Report(4150, Fmt("port '%s' in pin mapping '%s' is not declared in logical port description",
                             e.port.c_str(), map.name.c_str()));
            continue;
        }
        if (!mapped.insert(Lower(e.port)).second)
            Report(4151, Fmt("port '%s' occurs more than once in pin mapping '%s'", e.port.c_str(), map.name.c_str()));
        // A vector from 0 to 7 has 8 elements. The cast comes before the subtraction, so it is
        // carried out in long.
        const long width = port->kind == 2 ? static_cast<long>(port->high) - port->low + 1 : 1;
        // A linkage bit (a supply) may stand for several pins: no cell drives them.
        const bool supply = port->mode == 5 && port->kind == 1;
        if (static_cast<long>(e.pins.size()) != width && !supply)
            Report(4152, Fmt("port '%s' has %ld element(s), but %zu pin(s) in pin mapping '%s'", e.port.c_str(), width,
                             e.pins.size(), map.name.c_str()));
        for (const std::string& pin : e.pins) {
            // emplace keeps the owner already stored, so a pin used three times is reported twice,
            // both times against the first port.
            const auto [held, added] = pinOwner.emplace(Lower(pin), e.port);
            if (!added)
                Report(4153, Fmt("pin '%s' is given to port '%s' and port '%s' in pin mapping '%s'", pin.c_str(),
                                 held->second.c_str(), e.port.c_str(), map.name.c_str()));
        }
    }
}

// Takes two passes, because a cell may name a control cell that comes later in the list: the first
// gathers the control cells and checks the ports, the second looks up the control cells that are
// named.
void BsdlChecks::CellBindings(const std::vector<BsBoundaryCell>& cells)
{
    constexpr int kOutput2 = 2, kControl = 4, kControlR = 5;
    std::unordered_set<int> controls;
    std::unordered_map<int, const BsPortId*> served;
    for (const BsBoundaryCell& c : cells) {
        if (c.function == kControl || c.function == kControlR)
            controls.insert(c.number);
        if (c.port.name.empty())
            continue;
        bool joined = false;
        const BsPort* port = Resolve(c.port, joined);
        if (port && DimensionMismatch(*port, c.port, joined))
            Report(4117, Fmt("port '%s' does not match the port dimension in logical port description",
                             PortText(c.port).c_str()));
        // served keeps pointers into cells, which stays unchanged here. A number listed twice with
        // the same port passes; a report needs two different ports.
        const auto [held, added] = served.emplace(c.number, &c.port);
        if (!added && !Same(*held->second, c.port))
            Report(4154, Fmt("cell %d is given to port '%s' and port '%s'", c.number, PortText(*held->second).c_str(),
                             PortText(c.port).c_str()));
    }
    // A two-state output may name itself: its own level turns it off.
    for (const BsBoundaryCell& c : cells)
        if (c.control >= 0 && !controls.count(c.control) && !(c.control == c.number && c.function == kOutput2))
            Report(4155,
                   Fmt("cell %d names cell %d as its control cell, which is not a control cell", c.number, c.control));
}
